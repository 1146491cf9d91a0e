// The SHA-1 and SHA-256 compressions on the SHA extensions; chosen through CpuHas(CpuFeature::Sha).
#include "core/cpu_features.h"
#include "digests/sha1.h"
#include "digests/sha256.h"

#ifdef RZ_X86_KERNELS

#include <immintrin.h>

#include <utility>

namespace rz::detail {

#define RZ_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))

namespace {

// Sixteen message bytes as four words in the order the instructions take, loaded unrolled so that
// they stay in registers.
RZ_SHA_TARGET __attribute__((always_inline)) inline __m128i LoadSwapped(const std::uint8_t* p,
                                                                        __m128i order) {
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), order);
}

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

// One block: the chaining value abcd and the next block's E (in the top lane of eStart).
RZ_SHA_TARGET __attribute__((always_inline)) inline void Sha1NiBlock(__m128i& abcd, __m128i& eStart,
                                                                     const std::uint8_t* p, __m128i order) {
    const __m128i abcdSaved = abcd;
    const __m128i eSaved = eStart;
    __m128i m[4] = {LoadSwapped(p, order), LoadSwapped(p + 16, order), LoadSwapped(p + 32, order),
                    LoadSwapped(p + 48, order)};
    __m128i e[2] = {eStart, _mm_setzero_si128()};
    Sha1NiGroups(std::make_integer_sequence<int, 20>{}, abcd, e, m);
    // After group 19 the next E sits in e[0].
    eStart = _mm_sha1nexte_epu32(e[0], eSaved);
    abcd = _mm_add_epi32(abcd, abcdSaved);
}

} // namespace

RZ_SHA_TARGET void Sha1CompressShaNi(std::array<std::uint32_t, 5>& h, const std::uint8_t* blocks,
                                     std::size_t count) {
    // Words are big-endian in the message; the instructions want A in the top lane.
    const __m128i byteSwap = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h.data())), 0x1B);
    __m128i eStart = _mm_set_epi32(static_cast<int>(h[4]), 0, 0, 0);
    for (; count >= 2; count -= 2, blocks += 128) {
        Sha1NiBlock(abcd, eStart, blocks, byteSwap);
        Sha1NiBlock(abcd, eStart, blocks + 64, byteSwap);
    }
    if (count != 0) {
        Sha1NiBlock(abcd, eStart, blocks, byteSwap);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h.data()), _mm_shuffle_epi32(abcd, 0x1B));
    h[4] = static_cast<std::uint32_t>(_mm_extract_epi32(eStart, 3));
}

namespace {

// Rounds 4g to 4g+3 with the SHA instructions; the four message registers rotate, and each group
// advances the schedule of the groups one and three ahead of it.
template <int G>
RZ_SHA_TARGET __attribute__((always_inline)) inline void Sha256NiGroup(__m128i& abef, __m128i& cdgh,
                                                                       __m128i (&m)[4]) {
    __m128i words = _mm_add_epi32(
        m[G % 4], _mm_load_si128(reinterpret_cast<const __m128i*>(kSha256RoundConstants.data() + 4 * G)));
    cdgh = _mm_sha256rnds2_epu32(cdgh, abef, words);
    if constexpr (G >= 3 && G <= 14) {
        const __m128i shifted = _mm_alignr_epi8(m[G % 4], m[(G + 3) % 4], 4);
        m[(G + 1) % 4] = _mm_sha256msg2_epu32(_mm_add_epi32(m[(G + 1) % 4], shifted), m[G % 4]);
    }
    words = _mm_shuffle_epi32(words, 0x0E);
    abef = _mm_sha256rnds2_epu32(abef, cdgh, words);
    if constexpr (G >= 1 && G <= 12) {
        m[(G + 3) % 4] = _mm_sha256msg1_epu32(m[(G + 3) % 4], m[G % 4]);
    }
}

template <int... G>
RZ_SHA_TARGET __attribute__((always_inline)) inline void
Sha256NiGroups(std::integer_sequence<int, G...>, __m128i& abef, __m128i& cdgh, __m128i (&m)[4]) {
    (Sha256NiGroup<G>(abef, cdgh, m), ...);
}

} // namespace

RZ_SHA_TARGET void Sha256CompressShaNi(std::array<std::uint32_t, 8>& h, const std::uint8_t* blocks,
                                       std::size_t count) {
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    // The instructions keep the state as the lane groups ABEF and CDGH.
    const __m128i cdab = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h.data())), 0xB1);
    const __m128i efgh =
        _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h.data() + 4)), 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
    for (; count > 0; --count, blocks += 64) {
        const __m128i abefSaved = abef;
        const __m128i cdghSaved = cdgh;
        __m128i m[4] = {LoadSwapped(blocks, byteSwap), LoadSwapped(blocks + 16, byteSwap),
                        LoadSwapped(blocks + 32, byteSwap), LoadSwapped(blocks + 48, byteSwap)};
        Sha256NiGroups(std::make_integer_sequence<int, 16>{}, abef, cdgh, m);
        abef = _mm_add_epi32(abef, abefSaved);
        cdgh = _mm_add_epi32(cdgh, cdghSaved);
    }
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h.data()), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h.data() + 4), _mm_alignr_epi8(dchg, feba, 8));
}

#undef RZ_SHA_TARGET

} // namespace rz::detail

#else

namespace rz::detail {

void Sha1CompressShaNi(std::array<std::uint32_t, 5>& h, const std::uint8_t* blocks, std::size_t count) {
    Sha1CompressPortable(h, blocks, count);
}

void Sha256CompressShaNi(std::array<std::uint32_t, 8>& h, const std::uint8_t* blocks, std::size_t count) {
    Sha256CompressPortable(h, blocks, count);
}

} // namespace rz::detail

#endif
