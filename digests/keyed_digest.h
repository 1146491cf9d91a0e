#pragma once

#include "core/bytestring.h"

#include <cstdint>

namespace rz {

// HMAC of message under key with the digest numbered algorithm (0 SHA-1, 1 MD5, 3 SHA-256, ...;
// only the low seven bits count). Raises "Algorithm not supported" for a number without a class.
ByteString KeyedDigest(Bytes key, Bytes message, std::uint8_t algorithm);

} // namespace rz
