// The program's version data, in a section of its own that the About window
// reads back from the executable file.
#include "platform/versionresource.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace {

// Views carry their lengths, so the translation value is stored as four raw bytes with no
// terminator.
struct Entry {
    std::string_view key;
    std::string_view value;
};

using namespace std::string_view_literals;

// Language 0x0419, code page 0x04E3: the one string table and its translation entry.
constexpr Entry Entries[] = {
    {"\\VarFileInfo\\Translation"sv, "\x19\x04\xE3\x04"sv},
    {"\\StringFileInfo\\041904E3\\CompanyName"sv, "Vantrel"sv},
    {"\\StringFileInfo\\041904E3\\FileDescription"sv, "MerloDisc movie player"sv},
    {"\\StringFileInfo\\041904E3\\FileVersion"sv, "3.0.0.0"sv},
    {"\\StringFileInfo\\041904E3\\LegalCopyright"sv, "Copyright \xC2\xA9 1999\xE2\x80\x93" "2025"sv},
    {"\\StringFileInfo\\041904E3\\ProductName"sv, "MerloDisc"sv},
};

// Must add up exactly what block() writes, since it fixes the array's size: the magic without its
// last byte, then four length bytes, key and value for each entry. The translation entry takes 4 +
// 24 + 4 = 32 bytes.
constexpr std::size_t blockSize()
{
    std::size_t n = sizeof VersionBlockMagic - 1;
    for (const Entry& e : Entries)
        n += 4 + e.key.size() + e.value.size();
    return n;
}

constexpr std::array<unsigned char, blockSize()> block()
{
    std::array<unsigned char, blockSize()> out{};
    std::size_t at = 0;
    for (std::size_t i = 0; i + 1 < sizeof VersionBlockMagic; ++i)
        out[at++] = static_cast<unsigned char>(VersionBlockMagic[i]);
    for (const Entry& e : Entries) {
        // Lengths are 16-bit, low byte first, key before value: 24 and 4 become 18 00 04 00 in
        // hexadecimal.
        out[at++] = static_cast<unsigned char>(e.key.size() & 0xff);
        out[at++] = static_cast<unsigned char>(e.key.size() >> 8);
        out[at++] = static_cast<unsigned char>(e.value.size() & 0xff);
        out[at++] = static_cast<unsigned char>(e.value.size() >> 8);
        for (const char c : e.key)
            out[at++] = static_cast<unsigned char>(c);
        for (const char c : e.value)
            out[at++] = static_cast<unsigned char>(c);
    }
    return out;
}

} // namespace

// The block is computed at compile time, so its bytes lie ready in the executable; the used
// attribute keeps it although no code here refers to it.
[[gnu::used, gnu::section(".merlo_version")]] const std::array<unsigned char, blockSize()> MerloVersionBlock = block();
