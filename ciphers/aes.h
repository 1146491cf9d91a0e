#pragma once

#include "core/bytestring.h"

#include <span>

namespace rz {

// AES-128 over data of any length, 16-byte blocks completed with zero bytes in both directions.
ByteString AesEcb(Bytes data, std::span<const std::uint8_t, 16> key, bool encrypt);
// CBC whose chain starts at sixteen zero bytes (there is no IV input).
ByteString AesCbc(Bytes data, std::span<const std::uint8_t, 16> key, bool encrypt);

} // namespace rz
