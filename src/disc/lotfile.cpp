/*
 * Decodes the list table so that list n stands at index n - 1, with 0xFFFF entries kept as they
 * are.
 */
#include "disc/lotfile.h"

std::optional<QList<std::uint16_t>> ParseLotFile(const QByteArray& bytes, std::uint16_t lists)
{
    // Three lists need 2 + 6 = 8 bytes.
    const qsizetype needed = 2 + 2 * qsizetype(lists);
    if (bytes.size() > lotFileBytes || needed > bytes.size())
        return std::nullopt;
    QList<std::uint16_t> offsets;
    offsets.reserve(lists);
    for (qsizetype i = 0; i < lists; ++i) {
        const qsizetype at = 2 + 2 * i;
        offsets.append(std::uint16_t(static_cast<unsigned char>(bytes[at]) << 8 | static_cast<unsigned char>(bytes[at + 1])));
    }
    return offsets;
}
