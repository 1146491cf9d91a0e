// Hex digits 32 characters or 16 bytes a step in the 128- and 256-bit registers.
#include "core/hex_x86.h"

#include "core/cpu_features.h"

#ifdef RZ_X86_KERNELS

#include <array>
#include <cstring>
#include <immintrin.h>

namespace rz::detail {

namespace {

// The first 16 bytes serve as the _mm_shuffle_epi8 lookup table in Digits.
constexpr char kDigitChars[] = "0123456789ABCDEF";

// Where byte k of a spaced line starts.
constexpr std::size_t LineOffset(std::size_t k) {
    // Must agree with SpacedOffset in hex.cpp, which sizes the text these lines are written into
    // and fills in the remaining lines.
    return 3 * k + k / 4 + k / 8;
}

// For the four 16-character parts of a 64-character store: which of the 32 digits (those of bytes 0-7
// in the first register, of bytes 8-15 in the second) goes where, and the blanks between them.
struct LineLayout {
    std::array<std::array<std::uint8_t, 16>, 4> first{};
    std::array<std::array<std::uint8_t, 16>, 4> second{};
    std::array<std::array<std::uint8_t, 16>, 4> blanks{};
};

constexpr LineLayout MakeLineLayout() {
    LineLayout layout;
    for (std::size_t j = 0; j < 64; ++j) {
        int digit = -1;
        for (std::size_t k = 0; k < 16; ++k) {
            // Output position j holds digit 2k or 2k + 1 when it falls on byte k's two characters;
            // any other position stays -1, a blank. Example: j = 13 is LineOffset(4), so it takes
            // digit 8, the high digit of byte 4.
            if (j >= LineOffset(k) && j < LineOffset(k) + 2) {
                digit = static_cast<int>(2 * k + (j - LineOffset(k)));
            }
        }
        const std::size_t part = j / 16;
        const std::size_t i = j % 16;
        // An index of 0x80 makes _mm_shuffle_epi8 yield a zero byte, so at each position at most
        // one of the three masks contributes and OR-ing them builds the text. Positions 54 to 63
        // lie past the line and become blanks.
        layout.first[part][i] = digit >= 0 && digit < 16 ? static_cast<std::uint8_t>(digit) : 0x80;
        layout.second[part][i] = digit >= 16 ? static_cast<std::uint8_t>(digit - 16) : 0x80;
        layout.blanks[part][i] = digit < 0 ? ' ' : 0;
    }
    return layout;
}
constexpr LineLayout kLineLayout = MakeLineLayout();

__attribute__((target("avx2"))) inline __m128i Load(const std::array<std::uint8_t, 16>& a) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(a.data()));
}

// The digits of sixteen bytes: those of bytes 0-7 in low, of bytes 8-15 in high.
__attribute__((target("avx2"))) inline void Digits(__m128i bytes, __m128i& low, __m128i& high) {
    const __m128i table = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kDigitChars));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    // The 16-bit shift pulls in bits of the neighbouring byte; the 0x0F mask removes them, leaving
    // each byte's high nibble.
    const __m128i hi = _mm_shuffle_epi8(table, _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble));
    const __m128i lo = _mm_shuffle_epi8(table, _mm_and_si128(bytes, nibble));
    // Interleaving puts each byte's high digit before its low one (0x3C as '3','C'); bytes 0-7
    // fill low and bytes 8-15 fill high.
    low = _mm_unpacklo_epi8(hi, lo);
    high = _mm_unpackhi_epi8(hi, lo);
}

} // namespace

__attribute__((target("avx2"))) std::size_t DecodeHexAvx2(const unsigned char* text, std::size_t size,
                                                          std::uint8_t* out) {
    const __m256i nine = _mm256_set1_epi8(9);
    const __m256i five = _mm256_set1_epi8(5);
    const __m256i ten = _mm256_set1_epi8(10);
    const __m256i asciiZero = _mm256_set1_epi8('0');
    const __m256i asciiA = _mm256_set1_epi8('a');
    const __m256i lowerCase = _mm256_set1_epi8(0x20);
    const __m256i weights = _mm256_set1_epi16(0x0110); // 16 for the first digit of a pair, 1 for the second
    std::size_t done = 0;
    while (size - done >= 32) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + done));
        // c - '0' wraps for characters below '0', so the min with 9 equals the value only for 0-9.
        // The same test with 5 on the lower-cased offset from 'a' accepts only a-f and A-F.
        const __m256i d = _mm256_sub_epi8(c, asciiZero);
        const __m256i isDigit = _mm256_cmpeq_epi8(_mm256_min_epu8(d, nine), d);
        const __m256i l = _mm256_sub_epi8(_mm256_or_si256(c, lowerCase), asciiA);
        const __m256i isLetter = _mm256_cmpeq_epi8(_mm256_min_epu8(l, five), l);
        // Letters take l + 10. A non-digit's value is garbage, but it only lands in bytes the
        // return value excludes.
        const __m256i values = _mm256_blendv_epi8(_mm256_add_epi8(l, ten), d, isDigit);
        const auto good =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(isDigit, isLetter)));
        // With weights 16 and 1, each 16-bit lane becomes first * 16 + second, at most 255, so the
        // unsigned pack below never saturates.
        const __m256i pairs = _mm256_maddubs_epi16(values, weights);
        // The pack works per 128-bit lane; moving 64-bit blocks 0 and 2 to the bottom puts all 16
        // bytes in order in the low half.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(pairs, pairs), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done / 2), _mm256_castsi256_si128(packed));
        // The store above has already happened, so out must hold all 16 bytes even on this step. A
        // bad character at index 5 returns done + 4: whole pairs only.
        if (good != 0xFFFFFFFFu) {
            // Whole pairs before the first other character.
            return done + (static_cast<std::size_t>(__builtin_ctz(~good)) & ~std::size_t{1});
        }
        done += 32;
    }
    return done;
}

__attribute__((target("avx2"))) void EncodeHexAvx2(const std::uint8_t* bytes, std::size_t count, char* out) {
    // count must be a multiple of 16; each step turns 16 bytes into 32 characters with two stores.
    for (std::size_t i = 0; i < count; i += 16) {
        __m128i low;
        __m128i high;
        Digits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)), low, high);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 16), high);
    }
}

__attribute__((target("avx2"))) void SpacedHexLinesAvx2(const std::uint8_t* bytes, std::size_t lines,
                                                        std::string_view lineBreak, char* out) {
    constexpr std::size_t kLine = LineOffset(16);
    for (std::size_t line = 0; line < lines; ++line, bytes += 16) {
        __m128i low;
        __m128i high;
        Digits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), low, high);
        for (std::size_t part = 0; part < 4; ++part) {
            const __m128i text =
                _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(low, Load(kLineLayout.first[part])),
                                          _mm_shuffle_epi8(high, Load(kLineLayout.second[part]))),
                             Load(kLineLayout.blanks[part]));
            // Each line writes 64 characters from its start, 10 past its 54, which is why the
            // caller keeps that room.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * part), text);
        }
        // The break is copied after the stores so it overwrites the blanks they left past the
        // line; the next line's stores cover the rest.
        std::memcpy(out + kLine, lineBreak.data(), lineBreak.size());
        out += kLine + lineBreak.size();
    }
}

} // namespace rz::detail

#endif
