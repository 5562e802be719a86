// CRC-32 of each block of kBlockCrcBytes of a file as it is read, counted from
// the file's start. The page checks a stored ZIP entry's checksum from the
// blocks it covers and the two part blocks at its ends: zlib's CRC here runs
// many times faster than the page's own, and on the threads that read.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace qvn::core {

inline constexpr std::size_t kBlockCrcBytes = 4096;

/** Blocks of a file of `size` bytes; the last one may be shorter. */
constexpr std::size_t block_count(std::size_t size) {
    return (size + kBlockCrcBytes - 1) / kBlockCrcBytes;
}

/**
 * Puts into `crcs` the CRC-32 of each block within [from, to) of `data` (the
 * whole file's bytes); `from` is a multiple of the block size, and a block
 * cut by `to` is taken as far as `to`.
 */
inline void block_crcs(const std::uint8_t* data, std::size_t from, std::size_t to, std::uint32_t* crcs) {
    for (std::size_t at = from; at < to; at += kBlockCrcBytes) {
        const std::size_t n = std::min(kBlockCrcBytes, to - at);
        crcs[at / kBlockCrcBytes] = static_cast<std::uint32_t>(crc32_z(crc32_z(0L, Z_NULL, 0), data + at, n));
    }
}

} // namespace qvn::core
