#include "model/displaytext.h"

#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <map>
#include <string>

namespace {

struct Language {
    const char* code;
    const char* codePage;
};

// Windows' ANSI code pages by language.
const Language languages[] = {
    {"cs", "CP1250"}, {"hu", "CP1250"}, {"pl", "CP1250"}, {"ro", "CP1250"}, {"hr", "CP1250"},
    {"sk", "CP1250"}, {"sl", "CP1250"}, {"sq", "CP1250"}, {"bs", "CP1250"},
    {"ru", "CP1251"}, {"uk", "CP1251"}, {"be", "CP1251"}, {"bg", "CP1251"}, {"mk", "CP1251"},
    {"sr", "CP1251"}, {"kk", "CP1251"}, {"ky", "CP1251"}, {"tt", "CP1251"}, {"mn", "CP1251"},
    {"tg", "CP1251"},
    {"el", "CP1253"},
    {"tr", "CP1254"}, {"az", "CP1254"},
    {"he", "CP1255"}, {"yi", "CP1255"},
    {"ar", "CP1256"}, {"fa", "CP1256"}, {"ur", "CP1256"}, {"ps", "CP1256"},
    {"et", "CP1257"}, {"lv", "CP1257"}, {"lt", "CP1257"},
    {"vi", "CP1258"},
    {"th", "CP874"},
    {"ja", "CP932"},
    {"ko", "CP949"},
};

// Windows-1252 above 0x7F, for a system without the iconv module: 0x80-0x9F
// differ from Latin-1, the rest is the same.
const char16_t cp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

QString builtinCp1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const uchar b = uchar(c);
        out.append(b >= 0x80 && b < 0xA0 ? QChar(cp1252High[b - 0x80]) : QChar(b));
    }
    return out;
}

// Converters are opened once per code page and kept for the run.
iconv_t converter(const QByteArray& codePage)
{
    static std::map<std::string, iconv_t> open;
    const std::string key = codePage.toStdString();
    const auto it = open.find(key);
    if (it != open.end())
        return it->second;
    const iconv_t cd = iconv_open("UTF-8", key.c_str());
    open.emplace(key, cd);
    return cd;
}

} // namespace

QByteArray LegacyCodePageFor(const QByteArray& localeName)
{
    QByteArray name = localeName;
    const qsizetype at = name.indexOf('@');
    const QByteArray modifier = at >= 0 ? name.mid(at + 1) : QByteArray();
    if (at >= 0)
        name.truncate(at);
    const qsizetype dot = name.indexOf('.');
    if (dot >= 0)
        name.truncate(dot);
    const qsizetype underscore = name.indexOf('_');
    const QByteArray language = (underscore >= 0 ? name.left(underscore) : name).toLower();
    const QByteArray country = underscore >= 0 ? name.mid(underscore + 1).toUpper() : QByteArray();
    if (language == "zh")
        return country == "TW" || country == "HK" || country == "MO" ? "CP950" : "CP936";
    if (language == "sr" && modifier == "latin")
        return "CP1250";
    for (const Language& l : languages)
        if (language == l.code)
            return l.codePage;
    return "CP1252";
}

QByteArray LegacyCodePage()
{
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const QByteArray value = qgetenv(variable);
        if (!value.isEmpty())
            return LegacyCodePageFor(value);
    }
    return "CP1252";
}

QString DecodeCodePage(const QByteArray& bytes, const QByteArray& codePage)
{
    const iconv_t cd = converter(codePage);
    if (cd == iconv_t(-1))
        return builtinCp1252(bytes);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    QByteArray utf8;
    utf8.resize(bytes.size() * 4 + 16);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* out = utf8.data();
    size_t outLeft = size_t(utf8.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &out, &outLeft) != size_t(-1))
            break;
        if (errno == E2BIG)
            break;   // cannot happen: four bytes out per byte in
        // A byte the code page does not define (or a cut double-byte
        // character): show the replacement character and go on.
        static const char replacement[] = "\xEF\xBF\xBD";
        if (outLeft < 3)
            break;
        memcpy(out, replacement, 3);
        out += 3;
        outLeft -= 3;
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv(cd, nullptr, nullptr, &out, &outLeft);
    utf8.truncate(out - utf8.constData());
    return QString::fromUtf8(utf8);
}

QString DisplayText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return DecodeCodePage(bytes, LegacyCodePage());
}

QString ShownTitle(const QByteArray& title)
{
    // No character takes more than four bytes: only those that can be shown
    // are decoded. Whether the title reads as UTF-8 is told by all of it,
    // as bytes cut anywhere might read otherwise.
    constexpr qsizetype room = ShownTitleLength * 4;
    QString text;
    if (title.size() <= room) {
        text = DisplayText(title);
    } else if (QByteArrayView(title).isValidUtf8()) {
        qsizetype end = room;
        while (end > 0 && (uchar(title[end]) & 0xC0) == 0x80)
            --end;
        text = QString::fromUtf8(title.constData(), end);
    } else {
        text = DecodeCodePage(title.first(room), LegacyCodePage());
    }
    if (text.size() > ShownTitleLength) {
        qsizetype end = ShownTitleLength;
        // Never half of a character beyond the Basic Multilingual Plane.
        if (text.at(end - 1).isHighSurrogate())
            --end;
        text.truncate(end);
    }
    return text;
}
