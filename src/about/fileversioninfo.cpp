/*
 * Reads an executable's version data once, in the constructor, and answers lookups from that
 * private copy. GetValue uses GetTranslation to find the string table, and both give 0 or empty
 * text when Valid is false.
 */
#include "about/fileversioninfo.h"

#include "platform/versionresource.h"

#include <cstring>

TFileVersionInfo::TFileVersionInfo(const QByteArray& fileName) : fileName_(fileName)
{
    size_ = GetFileVersionInfoSize(fileName_, &handle_);
    if (size_ == 0)
        return;
    buffer_ = QByteArray(qsizetype(size_), '\0');
    Valid = GetFileVersionInfo(fileName_, handle_, size_, buffer_.data());
    if (!Valid)
        buffer_.clear();
}

std::uint32_t TFileVersionInfo::GetTranslation() const
{
    const char* value = nullptr;
    std::uint32_t length = 0;
    if (!Valid || !VerQueryValue(buffer_.constData(), size_, "\\VarFileInfo\\Translation", &value, &length)
        || length < 4)
        return 0;
    // Joined byte by byte, lowest first, so neither alignment nor the machine's byte order
    // matters.
    const auto* p = reinterpret_cast<const unsigned char*>(value);
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

QByteArray TFileVersionInfo::GetValue(const QByteArray& name) const
{
    if (!Valid)
        return {};
    // The low half comes first in the path: 0x04E40409 gives the table name 040904E4.
    const std::uint32_t t = GetTranslation();
    const QByteArray path = QByteArray("\\StringFileInfo\\")
                            + QByteArray::number(t & 0xffff, 16).toUpper().rightJustified(4, '0')
                            + QByteArray::number(t >> 16, 16).toUpper().rightJustified(4, '0') + '\\' + name;
    const char* value = nullptr;
    std::uint32_t length = 0;
    if (!VerQueryValue(buffer_.constData(), size_, path, &value, &length))
        return {};
    const QByteArray text(value, qsizetype(length));
    // Cut at the first zero byte, so a terminator counted in length never reaches the caller.
    const qsizetype zero = text.indexOf('\0');
    return zero < 0 ? text : text.left(zero);
}
