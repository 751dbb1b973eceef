/*
 * Keeps numbered texts in a list and merges a section of a profile file over them. With a file
 * named, LoadSection() reads it anew on each call, turns the keys into numbers with StrToInt() and
 * stores through SetString(), so a later entry replaces an earlier one of the same number. No
 * empty text is ever stored, so an empty result from GetString() means that the number is missing.
 */
#include "strings/stringcontainer.h"

#include "platform/profilefile.h"

#include <limits>

TStringContainer StringContainer;

EStringContainerError::EStringContainerError()
    : Exception("File name is not given")
{
}

TStringContainer::TStringContainer() = default;
TStringContainer::~TStringContainer() = default;

void TStringContainer::SetFileName(const QByteArray& fileName)
{
    fileName_ = fileName;
}

void TStringContainer::requireFile() const
{
    if (fileName_.isEmpty())
        throw EStringContainerError();
}

ProfileDocument TStringContainer::readFile() const
{
    return ProfileDocument::read(fileName_);
}

QByteArray TStringContainer::GetString(qint32 number) const
{
    for (const auto& entry : strings_)
        if (entry.first == number)
            return entry.second;
    return QByteArray();
}

void TStringContainer::SetString(qint32 number, const QByteArray& text)
{
    for (qsizetype i = 0; i < strings_.size(); ++i) {
        if (strings_[i].first != number)
            continue;
        // An empty text takes the entry out, so an empty value merged by LoadSection() also
        // removes a built-in text.
        if (text.isEmpty())
            strings_.removeAt(i);
        else
            strings_[i].second = text;
        return;
    }
    if (!text.isEmpty())
        strings_.append({number, text});
}

void TStringContainer::LoadSection(const QByteArray& section)
{
    if (fileName_.isEmpty())
        return;
    const ProfileDocument file = readFile();
    for (const QByteArray& key : file.readKeyNames(section))
        SetString(StrToInt(key), file.readString(section, key));
}

qint32 StrToInt(const QByteArray& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    bool valid = i < text.size();
    qint64 value = 0;
    for (; valid && i < text.size(); ++i) {
        const char c = text[i];
        valid = c >= '0' && c <= '9';
        value = value * 10 + (c - '0');
        // One past the maximum passes here, since 2147483648 is valid after a minus sign; the
        // check below refuses it without one. Stopping at this bound keeps value from overflowing.
        valid = valid && value <= qint64(std::numeric_limits<qint32>::max()) + 1;
    }
    if (negative)
        value = -value;
    if (!valid || value > std::numeric_limits<qint32>::max())
        throw Exception(("'" + text + "' is not a valid integer value").toStdString());
    return qint32(value);
}
