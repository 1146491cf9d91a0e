// Padding, block count, key roles and chaining value of the EMV MAC and the DES signature.

#include "ciphers/des.h"
#include "ciphers/mac.h"
#include "core/hex.h"
#include "tests/des/des_operations.h"
#include "tests/support/pieces.h"

#include <gtest/gtest.h>

namespace rz::test {
namespace {

const ByteString kA = HexToBytes("0123456789ABCDEF");
const ByteString kB = HexToBytes("FEDCBA9876543210");
const ByteString kAB = Concat(kA, kB);
const std::string kZeroIv = "0000000000000000";

ByteString Data(std::size_t length) {
    ByteString data(length);
    for (std::size_t i = 0; i < length; ++i) {
        data[i] = static_cast<std::uint8_t>(0xA5 ^ (13 * i));
    }
    return data;
}

ByteString Xor(const ByteString& a, const ByteString& b) {
    ByteString out(a);
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] ^= b[i];
    }
    return out;
}

ByteString Mac(const ByteString& data, const ByteString& key16, const std::string& icv = kZeroIv) {
    return EmvMac(data, FixedKey<8>(ByteString(key16.begin(), key16.begin() + 8)), FixedKey<16>(key16), icv);
}

const ByteString kPadBlock = HexToBytes("8000000000000000");

TEST(EmvMac, PadsWithAtLeastOneByte) {
    // Empty data is the one block 80 00 ... 00.
    EXPECT_EQ(BytesToHex(Mac({}, kAB)), BytesToHex(TripleDesEcb2Key(kPadBlock, FixedKey<16>(kAB), true)));
    // Seven bytes and 80 fill one block.
    const ByteString seven = Data(7);
    EXPECT_EQ(BytesToHex(Mac(seven, kAB)),
              BytesToHex(TripleDesEcb2Key(Concat(seven, HexToBytes("80")), FixedKey<16>(kAB), true)));
    // Eight bytes take a whole block of padding after them.
    const ByteString eight = Data(8);
    const ByteString chain = DesEcb(eight, FixedKey<8>(kA), true);
    EXPECT_EQ(BytesToHex(Mac(eight, kAB)),
              BytesToHex(TripleDesEcb2Key(Xor(kPadBlock, chain), FixedKey<16>(kAB), true)));
}

TEST(EmvMac, WithKeyBEqualToKeyAIsTheDesSignatureOfThePaddedData) {
    for (std::size_t length = 0; length <= 17; ++length) {
        SCOPED_TRACE("length " + std::to_string(length));
        const ByteString data = Data(length);
        EXPECT_EQ(BytesToHex(Mac(data, Concat(kA, kA))),
                  BytesToHex(DesSignature(Concat(data, HexToBytes("80")), FixedKey<8>(kA))));
    }
}

// Key B enters only the final step: undoing that step leaves the single-DES chain under Key A.
TEST(EmvMac, KeyBChangesOnlyTheFinalStep) {
    const ByteString otherB = HexToBytes("1122334455667788");
    for (const std::size_t length : {0u, 8u, 15u, 16u, 23u, 40u}) {
        SCOPED_TRACE("length " + std::to_string(length));
        ByteString padded = Concat(Data(length), HexToBytes("80"));
        padded.resize((padded.size() + 7) / 8 * 8, 0);
        const ByteString head(padded.begin(), padded.end() - 8);
        const ByteString last(padded.end() - 8, padded.end());
        const ByteString chain = DesSignature(head, FixedKey<8>(kA));
        for (const ByteString& b : {kB, otherB}) {
            const ByteString key = Concat(kA, b);
            const ByteString undone = TripleDesEcb2Key(Mac(Data(length), key), FixedKey<16>(key), false);
            EXPECT_EQ(BytesToHex(Xor(undone, last)), BytesToHex(chain));
        }
        EXPECT_NE(Mac(Data(length), kAB), Mac(Data(length), Concat(kA, otherB)));
    }
}

// Exactly 16 characters are read as lenient pairs; any other text is the zero value.
TEST(EmvMac, InitialChainingValueFromItsText) {
    const std::pair<const char*, const char*> cases[] = {
        {"1234567890ABCDEF", "1234567890ABCDEF"},
        {"1234567890abcdef", "1234567890ABCDEF"},
        {"", "0000000000000000"},
        {"1234567890ABCDE", "0000000000000000"},
        {"1234567890ABCDEF0", "0000000000000000"},
        {"G234567890ABCDEF", "0034567890ABCDEF"},
        {"12345678ZZABCDEF", "1234567800ABCDEF"},
    };
    for (const auto& [text, bytes] : cases) {
        SCOPED_TRACE(std::string("ICV text \"") + text + "\"");
        EXPECT_EQ(BytesToHex(Mac({}, kAB, text)),
                  BytesToHex(TripleDesEcb2Key(Xor(kPadBlock, HexToBytes(bytes)), FixedKey<16>(kAB), true)));
    }
}

// Pieces cut anywhere in messages of up to three blocks and a bit give the one-call MAC: a cut
// inside a block, at a block's end, empty pieces.
TEST(MacStates, AnySplitEqualsOneCall) {
    const auto key8 = std::span<const std::uint8_t, 8>(kA.data(), 8);
    const auto key16 = std::span<const std::uint8_t, 16>(kAB.data(), 16);
    const std::array<std::uint8_t, 8> icv = {1, 2, 3, 4, 5, 6, 7, 8};
    for (std::size_t n = 0; n <= 27; ++n) {
        const ByteString m = Data(n);
        const ByteString emv = EmvMac(m, key8, key16, icv);
        const ByteString signature = DesSignature(m, key8);
        for (std::size_t i = 0; i <= n; ++i) {
            for (std::size_t j = i; j <= n; ++j) {
                ASSERT_EQ(FinishedInPieces(EmvMacState(key8, key16, icv), m, i, j), emv)
                    << n << " " << i << " " << j;
                ASSERT_EQ(FinishedInPieces(DesSignatureState(key8), m, i, j), signature)
                    << n << " " << i << " " << j;
            }
        }
    }
}

TEST(DesSignature, EmptyDataProcessesNoBlock) {
    EXPECT_EQ(BytesToHex(DesSignature({}, FixedKey<8>(kA))), "0000000000000000");
}

TEST(DesSignature, OneBlockIsTheDesEcbOfTheData) {
    for (std::size_t length = 1; length <= 8; ++length) {
        SCOPED_TRACE("length " + std::to_string(length));
        EXPECT_EQ(BytesToHex(DesSignature(Data(length), FixedKey<8>(kA))),
                  BytesToHex(DesEcb(Data(length), FixedKey<8>(kA), true)));
    }
}

// The last block of single-DES CBC (two-key triple DES with K1 = K2) under a zero vector.
TEST(DesSignature, IsTheLastBlockOfCbcEncryption) {
    for (const std::size_t length : {9u, 16u, 21u, 64u}) {
        SCOPED_TRACE("length " + std::to_string(length));
        const ByteString cbc = TripleDesCbc2Key(Data(length), FixedKey<16>(Concat(kA, kA)), true, kZeroIv);
        EXPECT_EQ(BytesToHex(DesSignature(Data(length), FixedKey<8>(kA))),
                  BytesToHex(ByteString(cbc.end() - 8, cbc.end())));
    }
}

} // namespace
} // namespace rz::test
