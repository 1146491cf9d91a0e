#include "core/byte_order.h"
#include "core/cpu_features.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace rz {
namespace {

// Eight bytes with distinct values, read at an odd address so that no load may assume alignment.
constexpr std::array<std::uint8_t, 9> kBytes = {0xEE, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

TEST(ByteOrder, LoadsMostOrLeastSignificantByteFirst) {
    const std::uint8_t* p = kBytes.data() + 1;
    EXPECT_EQ(LoadBigEndian<std::uint16_t>(p), 0x0123u);
    EXPECT_EQ(LoadLittleEndian<std::uint16_t>(p), 0x2301u);
    EXPECT_EQ(LoadBe32(p), 0x01234567u);
    EXPECT_EQ(LoadLe32(p), 0x67452301u);
    EXPECT_EQ(LoadBigEndian<std::uint64_t>(p), 0x0123456789ABCDEFull);
    EXPECT_EQ(LoadLittleEndian<std::uint64_t>(p), 0xEFCDAB8967452301ull);
}

TEST(ByteOrder, StoresAreTheInverseOfLoadsAndTouchNothingElse) {
    std::array<std::uint8_t, 10> big{};
    std::array<std::uint8_t, 10> little{};
    StoreBigEndian<std::uint64_t>(big.data() + 1, 0x0123456789ABCDEFull);
    StoreLittleEndian<std::uint64_t>(little.data() + 1, 0xEFCDAB8967452301ull);
    EXPECT_EQ(big, little);
    EXPECT_EQ(big, (std::array<std::uint8_t, 10>{0, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0}));

    std::array<std::uint8_t, 4> word{};
    StoreBe32(word.data(), 0x01020304u);
    EXPECT_EQ(word, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
    StoreLe32(word.data(), 0x01020304u);
    EXPECT_EQ(word, (std::array<std::uint8_t, 4>{4, 3, 2, 1}));
}

TEST(CpuFeatures, SwitchedOffUntilSwitchedBackAndNeverOnWithoutTheProcessor) {
    for (const CpuFeature feature :
         {CpuFeature::Aes, CpuFeature::Sha, CpuFeature::MulxAdx, CpuFeature::Clmul, CpuFeature::Avx2}) {
        EXPECT_EQ(CpuHas(feature), CpuSupports(feature));
        const bool previous = CpuUse(feature, false);
        EXPECT_EQ(previous, CpuSupports(feature));
        EXPECT_FALSE(CpuHas(feature));
        EXPECT_FALSE(CpuUse(feature, true));
        EXPECT_EQ(CpuHas(feature), CpuSupports(feature));
    }
}

} // namespace
} // namespace rz
