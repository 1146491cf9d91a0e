#pragma once

#include "core/bytestring.h"

#include <span>

namespace rz {

// AES-CMAC with the full 16-byte tag.
ByteString AesCmac(Bytes data, std::span<const std::uint8_t, 16> key);

} // namespace rz
