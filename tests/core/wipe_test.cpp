#include "core/wipe.h"

#include <gtest/gtest.h>

#include <array>

namespace rz {
namespace {

TEST(WipeBytes, LeavesZerosAndIgnoresEmptyCounts) {
    std::array<std::uint8_t, 5> buf{1, 2, 3, 4, 5};
    WipeBytes(buf.data(), 3);
    EXPECT_EQ(buf, (std::array<std::uint8_t, 5>{0, 0, 0, 4, 5}));
    WipeBytes(buf.data(), 0);
    WipeBytes(nullptr, 4);
    EXPECT_EQ(buf[3], 4);
}

} // namespace
} // namespace rz
