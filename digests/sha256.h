#pragma once

#include "core/bytestring.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace rz {

// The SHA-256 digest of the bytes, computed through a TSHA256 object.
ByteString Sha256Of(Bytes bytes);

// The SHA-256 compression function (FIPS 180-4, section 6.2.2) over count consecutive 64-byte
// blocks; uses the processor's SHA instructions when it has them.
void Sha256CompressBlocks(std::array<std::uint32_t, 8>& h, const std::uint8_t* blocks, std::size_t count);

// FIPS 180-4, section 5.3.3.
inline constexpr std::array<std::uint32_t, 8> kSha256InitialValues{
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

namespace detail {
// The two implementations behind Sha256CompressBlocks, exposed so that tests can compare them.
void Sha256CompressPortable(std::array<std::uint32_t, 8>& h, const std::uint8_t* blocks, std::size_t count);
void Sha256CompressShaNi(std::array<std::uint32_t, 8>& h, const std::uint8_t* blocks, std::size_t count);
} // namespace detail

} // namespace rz
