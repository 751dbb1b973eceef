#include "model/fileuri.h"

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Up to the query or the fragment, which name no part of a file.
QByteArray withoutQuery(const QByteArray& text)
{
    qsizetype end = text.size();
    for (const char c : {'?', '#'}) {
        const qsizetype at = text.indexOf(c);
        if (at >= 0 && at < end)
            end = at;
    }
    return text.left(end);
}

} // namespace

QByteArray FileUri(const QByteArray& path)
{
    return "file://" + path.toPercentEncoding("/");
}

QByteArray RelativeUriReference(const QByteArray& path)
{
    // ":" is escaped too, so no first part reads as a scheme.
    return path.toPercentEncoding("/");
}

QByteArray UriScheme(const QByteArray& text)
{
    // RFC 3986: a letter, then letters, digits, "+", "-" or ".", then ":".
    if (text.isEmpty() || !isAlpha(text[0]))
        return {};
    qsizetype i = 1;
    while (i < text.size() && (isAlpha(text[i]) || isDigit(text[i]) || text[i] == '+' || text[i] == '-' || text[i] == '.'))
        ++i;
    if (i >= text.size() || text[i] != ':' || i == 1)
        return {};
    return text.left(i).toLower();
}

std::optional<QByteArray> FileUriPath(const QByteArray& uri)
{
    if (UriScheme(uri) != "file")
        return std::nullopt;
    QByteArray rest = withoutQuery(uri.mid(5));
    if (rest.startsWith("//")) {
        // An authority: this machine's, or the address is another's.
        const qsizetype slash = rest.indexOf('/', 2);
        const QByteArray host = rest.mid(2, (slash < 0 ? rest.size() : slash) - 2);
        if (!host.isEmpty() && host.compare("localhost", Qt::CaseInsensitive) != 0)
            return std::nullopt;
        rest = slash < 0 ? QByteArray() : rest.mid(slash);
    }
    // "file:/path" has no authority and is as good.
    if (!rest.startsWith('/'))
        return std::nullopt;
    return QByteArray::fromPercentEncoding(rest);
}

QByteArray UriReferencePath(const QByteArray& reference)
{
    return QByteArray::fromPercentEncoding(withoutQuery(reference));
}
