// Block cutting, zero completion, chaining, key roles and initial-vector text of the DES family.

#include "ciphers/aes_block.h"
#include "ciphers/des.h"
#include "ciphers/des_block.h"
#include "core/hex.h"
#include "tests/des/des_operations.h"

#include <gtest/gtest.h>

namespace rz::test {
namespace {

const ByteString kKeys = HexToBytes("0123456789ABCDEF"
                                    "FEDCBA9876543210"
                                    "89ABCDEF01234567");
const std::string kIv = "1234567890ABCDEF";
const std::string kZeroIv = "0000000000000000";

ByteString Key(std::size_t size) {
    return ByteString(kKeys.begin(), kKeys.begin() + static_cast<std::ptrdiff_t>(size));
}

ByteString Data(std::size_t length) {
    ByteString data(length);
    for (std::size_t i = 0; i < length; ++i) {
        data[i] = static_cast<std::uint8_t>(0x31 + 7 * i);
    }
    return data;
}

ByteString ZeroCompleted(ByteString data) {
    data.resize((data.size() + 7) / 8 * 8, 0);
    return data;
}

ByteString Slice(const ByteString& bytes, std::size_t from, std::size_t count) {
    return ByteString(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                      bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

class EachDesOperation : public ::testing::TestWithParam<DesOperation> {};

TEST_P(EachDesOperation, EmptyDataGivesEmptyResult) {
    const DesOperation& op = GetParam();
    EXPECT_TRUE(op.run({}, Key(op.keySize), true, kIv).empty());
    EXPECT_TRUE(op.run({}, Key(op.keySize), false, kIv).empty());
}

// The last partial block is completed with zero bytes in both directions; nothing is removed.
TEST_P(EachDesOperation, CompletesTheLastBlockWithZerosInBothDirections) {
    const DesOperation& op = GetParam();
    for (const std::size_t length : {1u, 7u, 8u, 9u, 12u, 17u}) {
        for (const bool encrypt : {true, false}) {
            SCOPED_TRACE("length " + std::to_string(length) + (encrypt ? " encrypt" : " decrypt"));
            const ByteString data = Data(length);
            const ByteString result = op.run(data, Key(op.keySize), encrypt, kIv);
            EXPECT_EQ(result.size(), (length + 7) / 8 * 8);
            EXPECT_EQ(BytesToHex(result),
                      BytesToHex(op.run(ZeroCompleted(data), Key(op.keySize), encrypt, kIv)));
        }
    }
}

TEST_P(EachDesOperation, DecryptionUndoesEncryption) {
    const DesOperation& op = GetParam();
    for (const std::size_t length : {8u, 16u, 40u}) {
        const ByteString data = Data(length);
        const ByteString cipher = op.run(data, Key(op.keySize), true, kIv);
        EXPECT_NE(cipher, data);
        EXPECT_EQ(BytesToHex(op.run(cipher, Key(op.keySize), false, kIv)), BytesToHex(data));
    }
    // Partial data comes back followed by the zeros that completed it.
    const ByteString cipher = op.run(Data(13), Key(op.keySize), true, kIv);
    EXPECT_EQ(BytesToHex(op.run(cipher, Key(op.keySize), false, kIv)), BytesToHex(ZeroCompleted(Data(13))));
}

TEST_P(EachDesOperation, IgnoresKeyParityBits) {
    const DesOperation& op = GetParam();
    ByteString flipped = Key(op.keySize);
    for (auto& b : flipped) {
        b ^= 0x01;
    }
    for (const bool encrypt : {true, false}) {
        EXPECT_EQ(op.run(Data(24), flipped, encrypt, kIv), op.run(Data(24), Key(op.keySize), encrypt, kIv));
    }
    // Any other key bit matters.
    ByteString changed = Key(op.keySize);
    changed[op.keySize - 1] ^= 0x02;
    EXPECT_NE(op.run(Data(24), changed, true, kIv), op.run(Data(24), Key(op.keySize), true, kIv));
}

// ECB blocks are independent; CBC carries the chaining value from block to block within one call,
// and keeps nothing from one call to the next.
TEST_P(EachDesOperation, ChainsOnlyInCbcAndOnlyWithinOneCall) {
    const DesOperation& op = GetParam();
    const ByteString block = Data(8);
    const ByteString twice = Concat(block, block);
    for (const bool encrypt : {true, false}) {
        SCOPED_TRACE(encrypt ? "encrypt" : "decrypt");
        const ByteString out = op.run(twice, Key(op.keySize), encrypt, kIv);
        EXPECT_EQ(out, op.run(twice, Key(op.keySize), encrypt, kIv));
        if (!op.cbc) {
            EXPECT_EQ(Slice(out, 0, 8), Slice(out, 8, 8));
            continue;
        }
        EXPECT_NE(Slice(out, 0, 8), Slice(out, 8, 8));
        // The second block runs with the chaining value left by the first: the first output block
        // when encrypting, the first input block when decrypting.
        const ByteString chain = encrypt ? Slice(out, 0, 8) : block;
        EXPECT_EQ(BytesToHex(op.run(block, Key(op.keySize), encrypt, BytesToHex(chain))),
                  BytesToHex(Slice(out, 8, 8)));
    }
}

INSTANTIATE_TEST_SUITE_P(All, EachDesOperation, ::testing::ValuesIn(AllDesOperations()),
                         [](const auto& info) { return std::string(info.param.name); });

std::span<const std::uint8_t, 8> K8(const ByteString& k) {
    return FixedKey<8>(k);
}
std::span<const std::uint8_t, 16> K16(const ByteString& k) {
    return FixedKey<16>(k);
}
std::span<const std::uint8_t, 24> K24(const ByteString& k) {
    return FixedKey<24>(k);
}

const ByteString kA = HexToBytes("0123456789ABCDEF");
const ByteString kB = HexToBytes("FEDCBA9876543210");
const ByteString kC = HexToBytes("89ABCDEF01234567");

// Three-key ECB applies Key C first and Key A last; three-key CBC applies Key A first.
TEST(TripleDesKeyRoles, MatchSingleDesCompositions) {
    const ByteString x = Data(8);
    auto e = [](const ByteString& d, const ByteString& k) { return DesEcb(d, K8(k), true); };
    auto d = [](const ByteString& v, const ByteString& k) { return DesEcb(v, K8(k), false); };
    const ByteString abc = Concat(kA, kB, kC);
    EXPECT_EQ(TripleDesEcb3Key(x, K24(abc), true), e(d(e(x, kC), kB), kA));
    EXPECT_EQ(TripleDesEcb3Key(x, K24(abc), false), d(e(d(x, kA), kB), kC));
    EXPECT_EQ(TripleDesCbc3Key(x, K24(abc), true, kZeroIv), e(d(e(x, kA), kB), kC));
    EXPECT_EQ(TripleDesCbc3Key(x, K24(abc), false, kZeroIv), d(e(d(x, kC), kB), kA));
    const ByteString ab = Concat(kA, kB);
    EXPECT_EQ(TripleDesEcb2Key(x, K16(ab), true), e(d(e(x, kA), kB), kA));
    EXPECT_EQ(TripleDesEcb2Key(x, K16(ab), false), d(e(d(x, kA), kB), kA));
}

TEST(TripleDesKeyRoles, Equivalences) {
    const ByteString data = Data(24);
    const ByteString block = Data(8);
    const ByteString ab = Concat(kA, kB);
    const ByteString aba = Concat(kA, kB, kA);
    for (const bool enc : {true, false}) {
        SCOPED_TRACE(enc ? "encrypt" : "decrypt");
        // Two-key with K1 = K2 is single DES.
        EXPECT_EQ(TripleDesEcb2Key(data, K16(Concat(kA, kA)), enc), DesEcb(data, K8(kA), enc));
        // Key C equal to Key A gives the two-key form.
        EXPECT_EQ(TripleDesEcb3Key(data, K24(aba), enc), TripleDesEcb2Key(data, K16(ab), enc));
        EXPECT_EQ(TripleDesCbc3Key(data, K24(aba), enc, kIv), TripleDesCbc2Key(data, K16(ab), enc, kIv));
        // One block with the zero initial vector: CBC against ECB.
        EXPECT_EQ(TripleDesCbc3Key(block, K24(Concat(kA, kB, kC)), enc, kZeroIv),
                  TripleDesEcb3Key(block, K24(Concat(kC, kB, kA)), enc));
        EXPECT_EQ(TripleDesCbc2Key(block, K16(ab), enc, kZeroIv), TripleDesEcb2Key(block, K16(ab), enc));
    }
}

struct IvCase {
    const char* text;
    const char* bytes;
};

// Exactly 16 characters are read as lenient pairs; any other length gives the zero vector.
// Encrypting a zero block in CBC gives the ECB transform of the initial vector itself.
TEST(TripleDesInitialVector, ReadFromItsText) {
    const IvCase cases[] = {
        {"1234567890ABCDEF", "1234567890ABCDEF"},
        {"1234567890abcdef", "1234567890ABCDEF"},
        {"", "0000000000000000"},
        {"1234567890ABCDE", "0000000000000000"},
        {"1234567890ABCDEF0", "0000000000000000"},
        {"G234567890ABCDEF", "0034567890ABCDEF"},
        {"1G34567890ABCDEF", "0034567890ABCDEF"},
        {"1234567890ABCD G", "1234567890ABCD00"},
        {"1234567890ABCDEF\n", "0000000000000000"},
    };
    const ByteString zero(8, 0);
    for (const IvCase& c : cases) {
        SCOPED_TRACE(std::string("IV text \"") + c.text + "\"");
        const ByteString iv = HexToBytes(c.bytes);
        EXPECT_EQ(BytesToHex(TripleDesCbc2Key(zero, K16(Concat(kA, kB)), true, c.text)),
                  BytesToHex(TripleDesEcb2Key(iv, K16(Concat(kA, kB)), true)));
        EXPECT_EQ(BytesToHex(TripleDesCbc3Key(zero, K24(Concat(kA, kB, kC)), true, c.text)),
                  BytesToHex(TripleDesEcb3Key(iv, K24(Concat(kC, kB, kA)), true)));
        // Decrypting XORs the vector into the first block.
        const ByteString plain = TripleDesCbc2Key(TripleDesEcb2Key(zero, K16(Concat(kA, kB)), true),
                                                  K16(Concat(kA, kB)), false, c.text);
        EXPECT_EQ(BytesToHex(plain), BytesToHex(iv));
    }
}

} // namespace
} // namespace rz::test

namespace rz::test {
namespace {

// ECB or CBC of a prepared cipher over data in three pieces cut at i and j, through BlockStream.
template <BlockCipher C>
ByteString StreamedInPieces(BlockStream<C> stream, const ByteString& data, std::size_t i, std::size_t j) {
    constexpr std::size_t N = C::kBlockSize;
    ByteString out;
    ByteString buffer(data.size() + N);
    for (const auto& [from, to] : {std::pair{std::size_t{0}, i}, {i, j}, {j, data.size()}}) {
        const std::size_t n = stream.Add(Bytes(data).subspan(from, to - from), buffer.data());
        out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
    }
    const std::size_t n = stream.Finish(buffer.data());
    out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
    return out;
}

// Every cut of the data gives what the whole data gives: the chain and the bytes of an unfinished
// block carry over from piece to piece, and only the last block is completed with zeros.
template <BlockCipher C>
void ExpectEveryCutGivesTheWhole(const C& cipher, std::span<const std::uint8_t, C::kBlockSize> iv) {
    for (const std::size_t length : {std::size_t{0}, std::size_t{1}, C::kBlockSize, 3 * C::kBlockSize + 5}) {
        const ByteString data = Data(length);
        const ByteString ecb = EcbBytes(cipher, data);
        const ByteString cbc = CbcBytes(cipher, data, iv);
        for (std::size_t i = 0; i <= length; ++i) {
            for (std::size_t j = i; j <= length; ++j) {
                ASSERT_EQ(StreamedInPieces(BlockStream(cipher), data, i, j), ecb)
                    << length << " cut " << i << ", " << j;
                ASSERT_EQ(StreamedInPieces(BlockStream(cipher, iv), data, i, j), cbc)
                    << length << " cut " << i << ", " << j;
            }
        }
    }
}

// The contexts' own loops (blocks side by side, then one at a time) give the same bytes in place as
// into another buffer, and leave the same chain; a chain without output ends where it would with it.
template <class C> void ExpectInPlaceAsApart(const C& cipher) {
    for (std::size_t blocks = 0; blocks <= 9; ++blocks) {
        SCOPED_TRACE(std::to_string(blocks) + " blocks");
        const ByteString data = Data(8 * blocks);
        const ByteString iv = HexToBytes("1234567890ABCDEF");
        ByteString apart(data.size());
        ByteString inPlace = data;
        cipher.Blocks(data.data(), apart.data(), blocks);
        cipher.Blocks(inPlace.data(), inPlace.data(), blocks);
        EXPECT_EQ(inPlace, apart);

        ByteString chainApart = iv;
        ByteString chainInPlace = iv;
        inPlace = data;
        cipher.CbcDecrypt(chainApart.data(), data.data(), apart.data(), blocks);
        cipher.CbcDecrypt(chainInPlace.data(), inPlace.data(), inPlace.data(), blocks);
        EXPECT_EQ(inPlace, apart);
        EXPECT_EQ(chainInPlace, chainApart);

        ByteString chainAlone = iv;
        chainApart = iv;
        cipher.Chain(chainApart.data(), data.data(), apart.data(), blocks);
        cipher.Chain(chainAlone.data(), data.data(), nullptr, blocks);
        EXPECT_EQ(chainAlone, chainApart);
        if (blocks > 0) {
            EXPECT_EQ(chainApart, Slice(apart, apart.size() - 8, 8));
        }
    }
}

TEST(DesContexts, RunInPlaceAsIntoAnotherBuffer) {
    const std::span<const std::uint8_t, 24> keys(kKeys.data(), 24);
    for (const Direction direction : {Direction::Encrypt, Direction::Decrypt}) {
        ExpectInPlaceAsApart(DesInit(keys.first<8>(), direction));
        ExpectInPlaceAsApart(TripleDesInit(keys, direction, TripleDesKeyOrder::ThirdKeyFirst));
    }
}

TEST(BlockStream, EveryCutGivesTheWholeDataResult) {
    const std::span<const std::uint8_t, 24> keys(kKeys.data(), 24);
    const ByteString iv = HexToBytes("1234567890ABCDEF1122334455667788");
    for (const Direction direction : {Direction::Encrypt, Direction::Decrypt}) {
        SCOPED_TRACE(direction == Direction::Encrypt ? "encrypt" : "decrypt");
        ExpectEveryCutGivesTheWhole(DesInit(keys.first<8>(), direction),
                                    std::span<const std::uint8_t, 8>(iv.data(), 8));
        ExpectEveryCutGivesTheWhole(TripleDesInit(keys, direction, TripleDesKeyOrder::FirstKeyFirst),
                                    std::span<const std::uint8_t, 8>(iv.data(), 8));
        ExpectEveryCutGivesTheWhole(AesInit(keys.first<16>(), direction),
                                    std::span<const std::uint8_t, 16>(iv.data(), 16));
    }
}

} // namespace
} // namespace rz::test
