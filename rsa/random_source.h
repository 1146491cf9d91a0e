#pragma once

#include "core/bytestring.h"
#include "core/os_random.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace rz {

// A 32-bit linear feedback shift register (taps 31, 6, 4, 2, 1, 0). Seeded from the clock and a
// process-wide counter it is predictable, so it only ever adds to an operating-system seed.
class TLfsrRandom {
public:
    // Seeded from the local time and the process-wide counter.
    TLfsrRandom();
    // A known register value (0 is replaced by 1: the register must not be zero).
    explicit TLfsrRandom(std::uint32_t seed);

    // Shifts once; the output is bit 0 of the new register.
    bool NextBit();
    // Eight output bits, the first one most significant.
    std::uint8_t NextByte();
    std::uint32_t Register() const { return m_register; }

private:
    std::uint32_t m_register;
};

// The random source of the prime search: MD5 blocks over a 16-byte seed and a block counter.
// The seed comes from the operating system's entropy source, stirred with a TLfsrRandom.
class TRandomGenerator {
public:
    TRandomGenerator();
    // A known seed with counter 0, for reproducing a stream.
    explicit TRandomGenerator(const std::array<std::uint8_t, 16>& seed);
    TRandomGenerator(const TRandomGenerator&) = delete;
    TRandomGenerator& operator=(const TRandomGenerator&) = delete;
    ~TRandomGenerator();

    // Consecutive blocks MD5(seed || counter as 4 bytes, least significant first), the counter
    // rising by one per block; the last block is cut to what is still needed.
    void FillRandom(std::uint8_t* buffer, std::ptrdiff_t n);
    void FillRandom(std::span<std::uint8_t> buffer) {
        FillRandom(buffer.data(), static_cast<std::ptrdiff_t>(buffer.size()));
    }
    ByteString RandomBytes(std::size_t n);

private:
    std::array<std::uint8_t, 16> m_seed{};
    std::uint32_t m_counter = 0;
};

} // namespace rz
