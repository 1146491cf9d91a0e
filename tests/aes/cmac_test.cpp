#include "ciphers/aes.h"
#include "ciphers/cmac.h"
#include "core/hex.h"
#include "tests/aes/aes_path.h"
#include "tests/support/pieces.h"
#include "tests/support/vecfile.h"

#include <gtest/gtest.h>

namespace rz::test {
namespace {

struct Subkeys {
    std::array<std::uint8_t, 16> key;
    ByteString l;
    ByteString k1;
    ByteString k2;
};

Subkeys PublishedSubkeys() {
    for (const VecRecord& r : ReadVecFile("aes/cmac.vec")) {
        if (r.section == "Subkeys") {
            return {Key16(r.Hex("Key")), r.Hex("L"), r.Hex("K1"), r.Hex("K2")};
        }
    }
    throw std::runtime_error("cmac.vec has no subkeys");
}

// The last block that went into the final encryption: the tag deciphered, XOR the chain value.
ByteString LastBlockInput(const ByteString& tag, const std::array<std::uint8_t, 16>& key,
                          const ByteString& x) {
    return XorPadded(AesEcb(tag, key, false), x);
}

using CmacTest = AesPathTest;

TEST_P(CmacTest, KnownAnswers) {
    int seen = 0;
    for (const VecRecord& r : ReadVecFile("aes/cmac.vec")) {
        if (r.section != "Cmac") {
            continue;
        }
        ++seen;
        SCOPED_TRACE("cmac.vec line " + std::to_string(r.line));
        EXPECT_EQ(BytesToHex(AesCmac(r.Hex("In"), Key16(r.Hex("Key")))), BytesToHex(r.Hex("Tag")));
    }
    EXPECT_EQ(seen, 4);
}

TEST_P(CmacTest, SubkeyGenerationStartsFromTheEncipheredZeroBlock) {
    const Subkeys s = PublishedSubkeys();
    EXPECT_EQ(BytesToHex(AesEcb(ByteString(16, 0), s.key, true)), BytesToHex(s.l));
}

// A complete one-block message takes K1; an empty, short or overlong one is padded and takes K2.
TEST_P(CmacTest, LastBlockTakesK1OnlyWhenComplete) {
    const Subkeys s = PublishedSubkeys();
    ByteString message(17);
    for (std::size_t i = 0; i < message.size(); ++i) {
        message[i] = static_cast<std::uint8_t>(0xA0 + i);
    }

    const ByteString sixteen(message.begin(), message.begin() + 16);
    EXPECT_EQ(LastBlockInput(AesCmac(sixteen, s.key), s.key, {}), XorPadded(sixteen, s.k1));

    ByteString padded = HexToBytes("80000000000000000000000000000000");
    EXPECT_EQ(LastBlockInput(AesCmac({}, s.key), s.key, {}), XorPadded(padded, s.k2));

    ByteString fifteen(message.begin(), message.begin() + 15);
    fifteen.push_back(0x80);
    EXPECT_EQ(LastBlockInput(AesCmac(Bytes(message).first(15), s.key), s.key, {}), XorPadded(fifteen, s.k2));

    // 17 bytes: X is the enciphered first block, the last is the 17th byte, 80 and zeros, XOR K2.
    const ByteString x = AesEcb(sixteen, s.key, true);
    padded[0] = message[16];
    padded[1] = 0x80;
    EXPECT_EQ(LastBlockInput(AesCmac(message, s.key), s.key, x), XorPadded(padded, s.k2));
}

TEST_P(CmacTest, TagHasSixteenBytesForEveryLength) {
    const Subkeys s = PublishedSubkeys();
    const ByteString data(200, 0x5A);
    for (std::size_t length = 0; length <= data.size(); ++length) {
        EXPECT_EQ(AesCmac(Bytes(data).first(length), s.key).size(), 16u) << "length " << length;
    }
}

// The last block is held back until more data comes: a message of whole blocks cut at a block's
// end still takes K1 for its last block, and an empty last piece changes nothing.
TEST_P(CmacTest, AnySplitEqualsOneCall) {
    const std::array<std::uint8_t, 16> key = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                                              0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
    for (std::size_t n = 0; n <= 50; ++n) {
        ByteString m(n);
        for (std::size_t k = 0; k < n; ++k) {
            m[k] = static_cast<std::uint8_t>(k * 37 + 5);
        }
        const ByteString whole = AesCmac(m, key);
        for (std::size_t i = 0; i <= n; ++i) {
            for (std::size_t j = i; j <= n; ++j) {
                ASSERT_EQ(FinishedInPieces(AesCmacState(key), m, i, j), whole) << n << " " << i << " " << j;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, CmacTest, ::testing::Bool(), AesPathName);

} // namespace
} // namespace rz::test
