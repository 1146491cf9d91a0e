#include "digests/sha1.h"

#include "digests/block_buffer.h"

#include "core/wipe.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define RZ_HAVE_X86_SHA 1
#endif

namespace rz {

namespace {

inline std::uint32_t LoadBe32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
}

inline void StoreBe32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

} // namespace

namespace detail {

// Rolling 16-word message schedule, W[t] computed in place at t mod 16.
#define RZ_SHA1_W(t)                                                                                         \
    (w[(t)&15] = std::rotl(w[((t) + 13) & 15] ^ w[((t) + 8) & 15] ^ w[((t) + 2) & 15] ^ w[(t)&15], 1))

#define RZ_SHA1_R0(a, b, c, d, e, t)                                                                         \
    e += ((b & (c ^ d)) ^ d) + w[t] + 0x5A827999 + std::rotl(a, 5);                                          \
    b = std::rotl(b, 30);
#define RZ_SHA1_R1(a, b, c, d, e, t)                                                                         \
    e += ((b & (c ^ d)) ^ d) + RZ_SHA1_W(t) + 0x5A827999 + std::rotl(a, 5);                                  \
    b = std::rotl(b, 30);
#define RZ_SHA1_R2(a, b, c, d, e, t)                                                                         \
    e += (b ^ c ^ d) + RZ_SHA1_W(t) + 0x6ED9EBA1 + std::rotl(a, 5);                                          \
    b = std::rotl(b, 30);
#define RZ_SHA1_R3(a, b, c, d, e, t)                                                                         \
    e += (((b | c) & d) | (b & c)) + RZ_SHA1_W(t) + 0x8F1BBCDC + std::rotl(a, 5);                            \
    b = std::rotl(b, 30);
#define RZ_SHA1_R4(a, b, c, d, e, t)                                                                         \
    e += (b ^ c ^ d) + RZ_SHA1_W(t) + 0xCA62C1D6 + std::rotl(a, 5);                                          \
    b = std::rotl(b, 30);

// Five steps with the working variables renamed instead of moved.
#define RZ_SHA1_FIVE(R, t)                                                                                   \
    R(a, b, c, d, e, (t) + 0)                                                                                \
    R(e, a, b, c, d, (t) + 1)                                                                                \
    R(d, e, a, b, c, (t) + 2)                                                                                \
    R(c, d, e, a, b, (t) + 3)                                                                                \
    R(b, c, d, e, a, (t) + 4)

void Sha1CompressPortable(std::array<std::uint32_t, 5>& h, const std::uint8_t* blocks, std::size_t count) {
    std::uint32_t w[16];
    for (; count > 0; --count, blocks += 64) {
        for (int i = 0; i < 16; ++i) {
            w[i] = LoadBe32(blocks + 4 * i);
        }
        std::uint32_t a = h[0];
        std::uint32_t b = h[1];
        std::uint32_t c = h[2];
        std::uint32_t d = h[3];
        std::uint32_t e = h[4];

        RZ_SHA1_FIVE(RZ_SHA1_R0, 0)
        RZ_SHA1_FIVE(RZ_SHA1_R0, 5)
        RZ_SHA1_FIVE(RZ_SHA1_R0, 10)
        RZ_SHA1_R0(a, b, c, d, e, 15)
        RZ_SHA1_R1(e, a, b, c, d, 16)
        RZ_SHA1_R1(d, e, a, b, c, 17)
        RZ_SHA1_R1(c, d, e, a, b, 18)
        RZ_SHA1_R1(b, c, d, e, a, 19)
        RZ_SHA1_FIVE(RZ_SHA1_R2, 20)
        RZ_SHA1_FIVE(RZ_SHA1_R2, 25)
        RZ_SHA1_FIVE(RZ_SHA1_R2, 30)
        RZ_SHA1_FIVE(RZ_SHA1_R2, 35)
        RZ_SHA1_FIVE(RZ_SHA1_R3, 40)
        RZ_SHA1_FIVE(RZ_SHA1_R3, 45)
        RZ_SHA1_FIVE(RZ_SHA1_R3, 50)
        RZ_SHA1_FIVE(RZ_SHA1_R3, 55)
        RZ_SHA1_FIVE(RZ_SHA1_R4, 60)
        RZ_SHA1_FIVE(RZ_SHA1_R4, 65)
        RZ_SHA1_FIVE(RZ_SHA1_R4, 70)
        RZ_SHA1_FIVE(RZ_SHA1_R4, 75)

        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    WipeBytes(w, sizeof(w));
}

#undef RZ_SHA1_W
#undef RZ_SHA1_R0
#undef RZ_SHA1_R1
#undef RZ_SHA1_R2
#undef RZ_SHA1_R3
#undef RZ_SHA1_R4
#undef RZ_SHA1_FIVE

#if defined(RZ_HAVE_X86_SHA)

#define RZ_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))

namespace {

// Rounds 4g to 4g+3 with the SHA instructions; the four message registers rotate, and each group
// advances the schedule of the groups one to three ahead of it.
template <int G>
RZ_SHA_TARGET __attribute__((always_inline)) inline void Sha1NiGroup(__m128i& abcd, __m128i (&e)[2],
                                                                     __m128i (&m)[4]) {
    __m128i& current = e[G % 2];
    if constexpr (G == 0) {
        current = _mm_add_epi32(current, m[0]);
    } else {
        current = _mm_sha1nexte_epu32(current, m[G % 4]);
    }
    e[(G + 1) % 2] = abcd;
    if constexpr (G >= 3 && G <= 18) {
        m[(G + 1) % 4] = _mm_sha1msg2_epu32(m[(G + 1) % 4], m[G % 4]);
    }
    abcd = _mm_sha1rnds4_epu32(abcd, current, G / 5);
    if constexpr (G >= 1 && G <= 16) {
        m[(G + 3) % 4] = _mm_sha1msg1_epu32(m[(G + 3) % 4], m[G % 4]);
    }
    if constexpr (G >= 2 && G <= 17) {
        m[(G + 2) % 4] = _mm_xor_si128(m[(G + 2) % 4], m[G % 4]);
    }
}

template <int... G>
RZ_SHA_TARGET __attribute__((always_inline)) inline void
Sha1NiGroups(std::integer_sequence<int, G...>, __m128i& abcd, __m128i (&e)[2], __m128i (&m)[4]) {
    (Sha1NiGroup<G>(abcd, e, m), ...);
}

} // namespace

RZ_SHA_TARGET void Sha1CompressShaNi(std::array<std::uint32_t, 5>& h, const std::uint8_t* blocks,
                                     std::size_t count) {
    // Words are big-endian in the message; the instructions want A in the top lane.
    const __m128i byteSwap = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h.data())), 0x1B);
    __m128i eStart = _mm_set_epi32(static_cast<int>(h[4]), 0, 0, 0);
    for (; count > 0; --count, blocks += 64) {
        const __m128i abcdSaved = abcd;
        const __m128i eSaved = eStart;
        __m128i m[4];
        for (int i = 0; i < 4; ++i) {
            m[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * i)),
                                    byteSwap);
        }
        __m128i e[2] = {eStart, _mm_setzero_si128()};
        Sha1NiGroups(std::make_integer_sequence<int, 20>{}, abcd, e, m);
        // After group 19 the next E sits in e[0].
        eStart = _mm_sha1nexte_epu32(e[0], eSaved);
        abcd = _mm_add_epi32(abcd, abcdSaved);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h.data()), _mm_shuffle_epi32(abcd, 0x1B));
    h[4] = static_cast<std::uint32_t>(_mm_extract_epi32(eStart, 3));
}

#undef RZ_SHA_TARGET

bool CpuHasShaNi() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("sha") && __builtin_cpu_supports("sse4.1") &&
               __builtin_cpu_supports("ssse3");
    }();
    return has;
}

#else

void Sha1CompressShaNi(std::array<std::uint32_t, 5>& h, const std::uint8_t* blocks, std::size_t count) {
    Sha1CompressPortable(h, blocks, count);
}

bool CpuHasShaNi() {
    return false;
}

#endif

} // namespace detail

void Sha1CompressBlocks(std::array<std::uint32_t, 5>& h, const std::uint8_t* blocks, std::size_t count) {
    static const auto compress =
        detail::CpuHasShaNi() ? detail::Sha1CompressShaNi : detail::Sha1CompressPortable;
    compress(h, blocks, count);
}

void Sha1Start(Sha1State& state) {
    state.bitCount = 0;
    state.h = kSha1InitialValues;
    state.block.fill(0);
    state.fill = 0;
}

void Sha1Add(Sha1State& state, Bytes bytes) {
    if (bytes.empty()) {
        return;
    }
    state.bitCount += static_cast<std::uint64_t>(bytes.size()) << 3;
    // A fill position out of range (a state never started) is treated as an empty block.
    const std::size_t fill = state.fill < 64 ? state.fill : 0;
    state.fill = detail::AbsorbBytes(state.block, fill, bytes,
                                     [&state](const std::uint8_t* blocks, std::size_t count) {
                                         Sha1CompressBlocks(state.h, blocks, count);
                                     });
}

ByteString Sha1Finish(Sha1State& state) {
    const std::size_t fill = state.fill < 64 ? state.fill : 0;
    detail::PadLastBlocks(state.block, fill, state.bitCount, true,
                          [&state](const std::uint8_t* blocks, std::size_t count) {
                              Sha1CompressBlocks(state.h, blocks, count);
                          });
    ByteString digest(20);
    for (int i = 0; i < 5; ++i) {
        StoreBe32(digest.data() + 4 * i, state.h[i]);
    }
    // The wipe's last pass writes zeros, so the state ends filled with zero bytes.
    WipeBytes(&state, sizeof(state));
    return digest;
}

ByteString Sha1Of(Bytes bytes) {
    Sha1State state;
    Sha1Start(state);
    Sha1Add(state, bytes);
    return Sha1Finish(state);
}

} // namespace rz
