#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace rz {

namespace detail {

// Entry n: n shifted right eight times, XORed with the reflected CRC-32 polynomial EDB88320 after
// each shift that drops a 1 bit.
constexpr std::array<std::uint32_t, 256> MakeCrc32Table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t r = n;
        for (int bit = 0; bit < 8; ++bit) {
            r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
        }
        table[n] = r;
    }
    return table;
}

// Slice k gives the effect of a byte followed by k zero bytes, for checksumming 16 bytes a step.
constexpr std::array<std::array<std::uint32_t, 256>, 16> MakeCrc32Slices() {
    std::array<std::array<std::uint32_t, 256>, 16> slices{};
    slices[0] = MakeCrc32Table();
    for (std::size_t k = 1; k < slices.size(); ++k) {
        for (std::size_t n = 0; n < 256; ++n) {
            const std::uint32_t previous = slices[k - 1][n];
            slices[k][n] = (previous >> 8) ^ slices[0][previous & 0xFF];
        }
    }
    return slices;
}

// CRC-16 with polynomial 1021, most significant bit first: entry n is the register after the
// byte n has been shifted through it from a zero register.
constexpr std::array<std::uint16_t, 256> MakeCrc16Table() {
    std::array<std::uint16_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t r = n << 8;
        for (int bit = 0; bit < 8; ++bit) {
            r = (r & 0x8000) ? (r << 1) ^ 0x1021 : r << 1;
        }
        table[n] = static_cast<std::uint16_t>(r);
    }
    return table;
}

} // namespace detail

// The table of the reflected CRC-32 polynomial (04C11DB7, reflected EDB88320).
inline constexpr std::array<std::uint32_t, 256> Crc32Table = detail::MakeCrc32Table();
static_assert(Crc32Table[1] == 0x77073096u && Crc32Table[255] == 0x2D02EF8Du);

inline constexpr std::array<std::array<std::uint32_t, 256>, 16> Crc32Slices = detail::MakeCrc32Slices();
static_assert(Crc32Slices[0] == Crc32Table);

inline constexpr std::array<std::uint16_t, 256> Crc16Table = detail::MakeCrc16Table();
static_assert(Crc16Table[1] == 0x1021);

} // namespace rz
