#pragma once
// The list table of the playback control, VCD/LOT.VCD (SVCD/LOT.SVD): 32
// sectors; after two reserved bytes, for each list number from 1 its
// descriptor's offset in the PSD file, big-endian, in the unit INFO names;
// 0xFFFF for a number no list has.
#include <QByteArray>
#include <QList>

#include <cstdint>
#include <optional>

constexpr std::uint16_t noListOffset = 0xFFFF;
constexpr qsizetype lotFileBytes = 32 * 2048;

// The offsets of lists 1 to `lists`; nullopt when the bytes cannot hold
// that many, or hold more than a LOT file.
std::optional<QList<std::uint16_t>> ParseLotFile(const QByteArray& bytes, std::uint16_t lists);
