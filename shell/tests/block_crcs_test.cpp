#include "core/block_crcs.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using qvn::core::block_count;
using qvn::core::block_crcs;
using qvn::core::kBlockCrcBytes;

std::vector<std::uint8_t> bytes(std::size_t n) {
    std::vector<std::uint8_t> b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 131 + (i >> 9)) & 255);
    return b;
}

std::uint32_t crc_of(const std::uint8_t* data, std::size_t n) {
    return static_cast<std::uint32_t>(crc32_z(crc32_z(0L, Z_NULL, 0), data, n));
}

TEST(BlockCrcs, EachBlockHasItsOwnChecksumAndTheLastOneEndsWithTheFile) {
    const std::size_t size = 3 * kBlockCrcBytes + 100;
    const auto data = bytes(size);
    ASSERT_EQ(block_count(size), 4u);
    std::vector<std::uint32_t> crcs(block_count(size));
    // In two stretches, as the reading threads do.
    block_crcs(data.data(), 0, 2 * kBlockCrcBytes, crcs.data());
    block_crcs(data.data(), 2 * kBlockCrcBytes, size, crcs.data());
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(crcs[k], crc_of(data.data() + k * kBlockCrcBytes, kBlockCrcBytes)) << k;
    EXPECT_EQ(crcs[3], crc_of(data.data() + 3 * kBlockCrcBytes, 100));
}

TEST(BlockCrcs, AStretchCutShortChecksumsItsLastBlockAsFarAsItGoes) {
    const auto data = bytes(2 * kBlockCrcBytes);
    std::vector<std::uint32_t> crcs(2, 0);
    block_crcs(data.data(), 0, kBlockCrcBytes + 7, crcs.data());
    EXPECT_EQ(crcs[1], crc_of(data.data() + kBlockCrcBytes, 7));
    EXPECT_EQ(block_count(0), 0u);
    EXPECT_EQ(block_count(kBlockCrcBytes), 1u);
    EXPECT_EQ(block_count(kBlockCrcBytes + 1), 2u);
}

} // namespace
