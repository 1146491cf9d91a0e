#include "ciphers/des_block.h"

#include "core/byte_order.h"
#include "core/wipe.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <span>
#include <utility>

namespace rz {

namespace {

// FIPS 46-3: bits are numbered from 1 at the most significant end of the block, the key or the word.

// Permuted choice 1 (56 of the 64 key bits; the parity bits 8, 16, ..., 64 are never read).
constexpr std::uint8_t kPc1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
    35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
    46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4,
};

// Permuted choice 2 (48 of the 56 bits of C and D).
constexpr std::uint8_t kPc2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32,
};

// Left rotations of C and D before each round.
constexpr std::uint8_t kRotations[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// Primitive permutation P.
constexpr std::uint8_t kP[32] = {
    16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25,
};

// Selection functions S1 to S8, four rows of sixteen columns each.
constexpr std::uint8_t kSBoxes[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4, 9,  7,  2, 13, 12, 0,  5,  10, 3,  13, 4,  7, 15, 2,
     8,  14, 12, 0,  1,  10, 6,  9, 11, 5,  0, 14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,
     9,  3,  2,  15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0,  8,  13, 3, 12, 9,  7, 5,  10, 6,  1,  13, 0,  11, 7,  4, 9,
     1, 10, 14, 3,  5,  12, 2,  15, 8, 6,  1,  4, 11, 13, 12, 3,  7,  14, 10, 15, 6, 8,
     0, 5,  9,  2,  6,  11, 13, 8,  1, 4,  10, 7, 9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2, 8,  4, 6, 15, 11, 1,  10, 9,  3, 14, 5,  0,  12, 7,  1,  15, 13, 8, 10, 3,
     7,  4, 12, 5, 6, 11, 0,  14, 9,  2,  7, 11, 4,  1,  9,  12, 14, 2,  0,  6, 10, 13,
     15, 3, 5,  8, 2, 1,  14, 7,  4,  10, 8, 13, 15, 12, 9,  0,  3,  5,  6,  11},
};

constexpr bool EveryRowIsAPermutation() {
    for (const auto& box : kSBoxes) {
        for (int row = 0; row < 4; ++row) {
            unsigned seen = 0;
            for (int col = 0; col < 16; ++col) {
                seen |= 1u << box[row * 16 + col];
            }
            if (seen != 0xFFFFu) {
                return false;
            }
        }
    }
    return true;
}
static_assert(EveryRowIsAPermutation());

constexpr std::uint32_t PermuteP(std::uint32_t x) {
    std::uint32_t out = 0;
    for (int i = 0; i < 32; ++i) {
        out = (out << 1) | ((x >> (32 - kP[i])) & 1u);
    }
    return out;
}

using SpTables = std::array<std::array<std::uint32_t, 64>, 8>;

// Entry v of table j is P applied to the output of S(j+1) for the six-bit input v (first bit
// most significant), placed in its nibble of the 32-bit word. The halves are kept rotated left by
// one bit during the rounds (see Rounds), so the entries are rotated the same way.
constexpr SpTables MakeSpTables() {
    SpTables sp{};
    for (int box = 0; box < 8; ++box) {
        for (int v = 0; v < 64; ++v) {
            const int row = ((v >> 4) & 2) | (v & 1);
            const int col = (v >> 1) & 15;
            const std::uint32_t s = kSBoxes[box][row * 16 + col];
            sp[box][v] = std::rotl(PermuteP(s << (28 - 4 * box)), 1);
        }
    }
    return sp;
}

// During the rounds a half is held in both of the forms the expansion needs, in one word: rotated
// left by one bit in the low 32 bits, where groups 2, 4, 6 and 8 sit in bytes 3, 2, 1 and 0, and
// rotated right by four more bits in the high 32 bits, where groups 1, 3, 5 and 7 sit in bytes 7, 6,
// 5 and 4 (the six low bits of each byte). A round key holds its groups at the same places.
constexpr std::uint64_t Widened(std::uint32_t half) {
    return (std::uint64_t{std::rotr(half, 4)} << 32) | half;
}

// The S-box of each byte of a widened half.
constexpr int kBoxOfByte[8] = {7, 5, 3, 1, 6, 4, 2, 0};

using WideSpTables = std::array<std::array<std::uint64_t, 256>, 8>;

// Table j is read at byte j of the widened half XOR the round key, all eight bits: the entries
// repeat for the two top bits, which belong to the neighbouring groups. Each entry is an SP value
// widened, so that the XOR into the other half keeps both of its forms.
constexpr WideSpTables MakeWideSpTables() {
    const SpTables sp = MakeSpTables();
    WideSpTables wide{};
    for (int j = 0; j < 8; ++j) {
        for (int v = 0; v < 256; ++v) {
            wide[j][v] = Widened(sp[kBoxOfByte[j]][v & 63]);
        }
    }
    return wide;
}

alignas(64) constexpr WideSpTables kSp = MakeWideSpTables();

// Exchanges the bits of b selected by mask with the bits of a selected by mask << shift.
inline void ExchangeBits(std::uint32_t& a, std::uint32_t& b, int shift, std::uint32_t mask) {
    const std::uint32_t t = ((a >> shift) ^ b) & mask;
    b ^= t;
    a ^= t << shift;
}

// Initial permutation as five exchanges of bit groups; leaves L0 and R0 rotated left by one bit.
inline void InitialPermutation(std::uint32_t& l, std::uint32_t& r) {
    ExchangeBits(l, r, 4, 0x0F0F0F0Fu);
    ExchangeBits(l, r, 16, 0x0000FFFFu);
    ExchangeBits(r, l, 2, 0x33333333u);
    ExchangeBits(r, l, 8, 0x00FF00FFu);
    ExchangeBits(l, r, 1, 0x55555555u);
    l = std::rotl(l, 1);
    r = std::rotl(r, 1);
}

// Inverse of InitialPermutation, applied to the preoutput R16 L16.
inline void FinalPermutation(std::uint32_t& l, std::uint32_t& r) {
    l = std::rotr(l, 1);
    r = std::rotr(r, 1);
    ExchangeBits(l, r, 1, 0x55555555u);
    ExchangeBits(r, l, 8, 0x00FF00FFu);
    ExchangeBits(r, l, 2, 0x33333333u);
    ExchangeBits(l, r, 16, 0x0000FFFFu);
    ExchangeBits(l, r, 4, 0x0F0F0F0Fu);
}

// The block at p as widened halves after the initial permutation.
inline void LoadBlock(const std::uint8_t* p, std::uint64_t& l, std::uint64_t& r) {
    std::uint32_t a = LoadBe32(p);
    std::uint32_t b = LoadBe32(p + 4);
    InitialPermutation(a, b);
    l = Widened(a);
    r = Widened(b);
}

// The preoutput in widened halves through the final permutation to p.
inline void StoreBlock(std::uint64_t l, std::uint64_t r, std::uint8_t* p) {
    auto a = static_cast<std::uint32_t>(l);
    auto b = static_cast<std::uint32_t>(r);
    FinalPermutation(a, b);
    StoreBe32(p, a);
    StoreBe32(p + 4, b);
}

// Empty assembly statements the compiler must take as changing the values: they keep the XORs of a
// round in the tree written below, which the compiler would otherwise reassociate into one
// dependent line.
inline void Opaque(std::uint64_t& value) {
#if defined(__GNUC__)
    asm("" : "+r"(value));
#endif
}
template <typename... T> inline void Opaque(T&... values) {
    (Opaque(values), ...);
}

// The eight SP entries of one round for x, a widened half XOR the round key. Bytes 0, 1 and 7 take
// one step to reach, the others two.
struct SpEntries {
    std::uint64_t e[8];
};
inline SpEntries Entries(std::uint64_t x) {
    const std::uint64_t x16 = x >> 16;
    const std::uint64_t x32 = x >> 32;
    return {{kSp[0][x & 0xFF], kSp[1][(x >> 8) & 0xFF], kSp[2][x16 & 0xFF], kSp[3][(x16 >> 8) & 0xFF],
             kSp[4][x32 & 0xFF], kSp[5][(x32 >> 8) & 0xFF], kSp[6][(x >> 48) & 0xFF], kSp[7][x >> 56]}};
}

// l XOR f(r, K) in widened halves, for blocks side by side: the order of the XORs is left to the
// compiler.
inline std::uint64_t Round(std::uint64_t l, std::uint64_t r, std::uint64_t k) {
    const SpEntries s = Entries(r ^ k);
    return l ^ s.e[0] ^ s.e[1] ^ s.e[2] ^ s.e[3] ^ s.e[4] ^ s.e[5] ^ s.e[6] ^ s.e[7];
}

// y XOR f(x), x a widened half already XOR its round key, for a block on its own, which waits for
// every step of the round: the XORs form a tree of depth three after the last loads, the values
// that come early (y and bytes 0, 1, 7) joined first.
inline std::uint64_t ShortRound(std::uint64_t y, std::uint64_t x) {
    SpEntries s = Entries(x);
    Opaque(s.e[0], s.e[1], s.e[2], s.e[3], s.e[4], s.e[5], s.e[6], s.e[7]);
    std::uint64_t a = y ^ s.e[0];
    std::uint64_t b = s.e[1] ^ s.e[7];
    std::uint64_t c = s.e[2] ^ s.e[3];
    std::uint64_t d = s.e[4] ^ s.e[5];
    Opaque(a, b, c, d);
    std::uint64_t ab = a ^ b;
    Opaque(ab);
    std::uint64_t abe = ab ^ s.e[6];
    std::uint64_t cd = c ^ d;
    Opaque(abe, cd);
    return abe ^ cd;
}

// Two rounds of a block on its own; x is r XOR the first round's key on entry and r XOR next on
// return. The half a round writes comes out XOR the next round's key (the key joins the old half
// while the round's loads are on their way), so that no XOR with a key waits in the chain; the
// half itself is recovered beside it.
inline void ShortRounds(std::uint64_t& l, std::uint64_t& r, std::uint64_t& x, std::uint64_t k1,
                        std::uint64_t next) {
    const std::uint64_t xl = ShortRound(l ^ k1, x);
    l = xl ^ k1;
    x = ShortRound(r ^ next, xl);
    r = x ^ next;
}

// Sixteen rounds of one DES over B blocks side by side; leaves the halves exchanged (the
// preoutput), which is also the input form the next DES of a triple transform expects, since its
// initial permutation undoes the final one. Inlined wherever it is used, so that the halves of
// every block stay in registers.
template <std::size_t B, std::size_t... I>
[[gnu::always_inline]] inline void Rounds(const DesContext& context, std::uint64_t* l, std::uint64_t* r,
                                          std::index_sequence<I...>) {
    const std::uint64_t* k = context.subkeys.data();
    if constexpr (B == 1) {
        std::uint64_t x = r[0] ^ k[0];
        for (int round = 0; round < 14; round += 2) {
            ShortRounds(l[0], r[0], x, k[round + 1], k[round + 2]);
        }
        ShortRounds(l[0], r[0], x, k[15], 0);
    } else {
        for (int round = 0; round < 16; round += 2) {
            ((l[I] = Round(l[I], r[I], k[round])), ...);
            ((r[I] = Round(r[I], l[I], k[round + 1])), ...);
        }
    }
    (std::swap(l[I], r[I]), ...);
}

// Every stage's rounds over B blocks.
template <std::size_t B>
[[gnu::always_inline]] inline void StageRounds(std::span<const DesContext> stages, std::uint64_t* l,
                                               std::uint64_t* r) {
    for (const DesContext& stage : stages) {
        Rounds<B>(stage, l, r, std::make_index_sequence<B>());
    }
}

// Groups of this many independent blocks run side by side, so that their rounds overlap.
constexpr std::size_t kSideBySide = 4;

template <std::size_t B>
[[gnu::always_inline]] inline void BlocksOf(std::span<const DesContext> stages, const std::uint8_t* in,
                                            std::uint8_t* out) {
    std::uint64_t l[B];
    std::uint64_t r[B];
    for (std::size_t b = 0; b < B; ++b) {
        LoadBlock(in + 8 * b, l[b], r[b]);
    }
    StageRounds<B>(stages, l, r);
    for (std::size_t b = 0; b < B; ++b) {
        StoreBlock(l[b], r[b], out + 8 * b);
    }
}

// Independent blocks through one or three DES (ECB).
void StagesBlocks(std::span<const DesContext> stages, const std::uint8_t* in, std::uint8_t* out,
                  std::size_t count) {
    std::size_t i = 0;
    for (; i + kSideBySide <= count; i += kSideBySide) {
        BlocksOf<kSideBySide>(stages, in + 8 * i, out + 8 * i);
    }
    for (; i < count; ++i) {
        BlocksOf<1>(stages, in + 8 * i, out + 8 * i);
    }
}

// chain = E(chain XOR block) for each block. The permutations are linear, so the chain stays in
// the permuted, widened form from block to block: each block is permuted on its own and joins it by
// one XOR, and only the output goes back through the final permutation.
void StagesChain(std::span<const DesContext> stages, std::uint8_t* chain, const std::uint8_t* in,
                 std::uint8_t* out, std::size_t count) {
    std::uint64_t l[1];
    std::uint64_t r[1];
    LoadBlock(chain, l[0], r[0]);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t bl = 0;
        std::uint64_t br = 0;
        LoadBlock(in + 8 * i, bl, br);
        l[0] ^= bl;
        r[0] ^= br;
        StageRounds<1>(stages, l, r);
        if (out != nullptr) {
            StoreBlock(l[0], r[0], out + 8 * i);
        }
    }
    StoreBlock(l[0], r[0], chain);
}

// CBC decryption by groups of blocks side by side: out[i] = D(in[i]) XOR in[i - 1]. Each group's
// input is read before its output is written, so out may equal in.
template <std::size_t B>
inline void CbcDecryptOf(std::span<const DesContext> stages, std::uint8_t* chain, const std::uint8_t* in,
                         std::uint8_t* out) {
    std::uint64_t previous[B + 1];
    std::memcpy(previous, chain, 8);
    std::memcpy(previous + 1, in, 8 * B);
    BlocksOf<B>(stages, in, out);
    for (std::size_t b = 0; b < B; ++b) {
        std::uint64_t block = 0;
        std::memcpy(&block, out + 8 * b, 8);
        block ^= previous[b];
        std::memcpy(out + 8 * b, &block, 8);
    }
    std::memcpy(chain, previous + B, 8);
}

void StagesCbcDecrypt(std::span<const DesContext> stages, std::uint8_t* chain, const std::uint8_t* in,
                      std::uint8_t* out, std::size_t count) {
    std::size_t i = 0;
    for (; i + kSideBySide <= count; i += kSideBySide) {
        CbcDecryptOf<kSideBySide>(stages, chain, in + 8 * i, out + 8 * i);
    }
    for (; i < count; ++i) {
        CbcDecryptOf<1>(stages, chain, in + 8 * i, out + 8 * i);
    }
}

} // namespace

DesContext::~DesContext() {
    WipeBytes(subkeys.data(), static_cast<std::ptrdiff_t>(sizeof subkeys));
}

DesContext DesInit(std::span<const std::uint8_t, 8> key, Direction direction) {
    const bool encrypt = direction == Direction::Encrypt;
    const auto bits = LoadBigEndian<std::uint64_t>(key.data());
    std::uint32_t c = 0;
    std::uint32_t d = 0;
    for (int i = 0; i < 28; ++i) {
        c = (c << 1) | static_cast<std::uint32_t>((bits >> (64 - kPc1[i])) & 1u);
        d = (d << 1) | static_cast<std::uint32_t>((bits >> (64 - kPc1[i + 28])) & 1u);
    }
    DesContext context;
    context.direction = direction;
    for (int round = 0; round < 16; ++round) {
        const int n = kRotations[round];
        c = ((c << n) | (c >> (28 - n))) & 0x0FFFFFFFu;
        d = ((d << n) | (d >> (28 - n))) & 0x0FFFFFFFu;
        const std::uint64_t cd = (std::uint64_t{c} << 28) | d;
        std::uint32_t groups[8] = {};
        for (int g = 0; g < 8; ++g) {
            for (int i = 0; i < 6; ++i) {
                groups[g] =
                    (groups[g] << 1) | static_cast<std::uint32_t>((cd >> (56 - kPc2[g * 6 + i])) & 1u);
            }
        }
        const int slot = encrypt ? round : 15 - round;
        const std::uint32_t odd = (groups[0] << 24) | (groups[2] << 16) | (groups[4] << 8) | groups[6];
        const std::uint32_t even = (groups[1] << 24) | (groups[3] << 16) | (groups[5] << 8) | groups[7];
        context.subkeys[static_cast<std::size_t>(slot)] = (std::uint64_t{odd} << 32) | even;
    }
    return context;
}

void DesBlock(const DesContext& context, std::span<std::uint8_t, 8> block) {
    context.Blocks(block.data(), block.data(), 1);
}

TripleDesContext TripleDesInit(std::span<const std::uint8_t, 16> key, Direction direction) {
    TripleDesContext context;
    context.direction = direction;
    context.stages[0] = DesInit(key.first<8>(), direction);
    context.stages[1] = DesInit(key.last<8>(), Reversed(direction));
    context.stages[2] = context.stages[0];
    return context;
}

TripleDesContext TripleDesInit(std::span<const std::uint8_t, 24> key, Direction direction,
                               TripleDesKeyOrder order) {
    const bool encrypt = direction == Direction::Encrypt;
    // first = the key applied first when encrypting; decryption runs the keys the other way round.
    auto first = key.subspan<0, 8>();
    auto last = key.subspan<16, 8>();
    if (order == TripleDesKeyOrder::ThirdKeyFirst) {
        std::swap(first, last);
    }
    TripleDesContext context;
    context.direction = direction;
    context.stages[0] = DesInit(encrypt ? first : last, direction);
    context.stages[1] = DesInit(key.subspan<8, 8>(), Reversed(direction));
    context.stages[2] = DesInit(encrypt ? last : first, direction);
    return context;
}

void TripleDesBlock(const TripleDesContext& context, std::span<std::uint8_t, 8> block) {
    context.Blocks(block.data(), block.data(), 1);
}

void TripleDesCbcBlock(const TripleDesContext& context, std::span<const std::uint8_t, 8> chain,
                       std::span<std::uint8_t, 8> block) {
    if (context.direction == Direction::Encrypt) {
        detail::XorBlock<8>(block.data(), chain.data());
        TripleDesBlock(context, block);
    } else {
        TripleDesBlock(context, block);
        detail::XorBlock<8>(block.data(), chain.data());
    }
}

void DesContext::Blocks(const std::uint8_t* in, std::uint8_t* out, std::size_t count) const {
    StagesBlocks({this, 1}, in, out, count);
}

void DesContext::Chain(std::uint8_t* chain, const std::uint8_t* in, std::uint8_t* out,
                       std::size_t count) const {
    StagesChain({this, 1}, chain, in, out, count);
}

void DesContext::CbcDecrypt(std::uint8_t* chain, const std::uint8_t* in, std::uint8_t* out,
                            std::size_t count) const {
    StagesCbcDecrypt({this, 1}, chain, in, out, count);
}

void TripleDesContext::Blocks(const std::uint8_t* in, std::uint8_t* out, std::size_t count) const {
    StagesBlocks(stages, in, out, count);
}

void TripleDesContext::Chain(std::uint8_t* chain, const std::uint8_t* in, std::uint8_t* out,
                             std::size_t count) const {
    StagesChain(stages, chain, in, out, count);
}

void TripleDesContext::CbcDecrypt(std::uint8_t* chain, const std::uint8_t* in, std::uint8_t* out,
                                  std::size_t count) const {
    StagesCbcDecrypt(stages, chain, in, out, count);
}

} // namespace rz
