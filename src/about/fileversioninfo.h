#pragma once
#include <QByteArray>
#include <cstdint>

// The version data of one executable file.
class TFileVersionInfo {
public:
    explicit TFileVersionInfo(const QByteArray& fileName);

    // The first language (low 16 bits) and code page (high 16 bits), 0 when
    // there is none.
    std::uint32_t GetTranslation() const;
    // The value of name in the string table of that translation, or empty.
    QByteArray GetValue(const QByteArray& name) const;

    bool Valid = false;

private:
    QByteArray fileName_;
    std::uint32_t size_ = 0;
    std::uint32_t handle_ = 0;
    QByteArray buffer_;
};
