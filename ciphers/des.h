#pragma once

#include "core/bytestring.h"

#include <span>
#include <string_view>

namespace rz {

// DES and triple DES over data of any length. Each cuts the data into 8-byte blocks, completes
// the last one with zero bytes in both directions and never removes padding; parity bits are
// ignored. The result length is the input length rounded up to a multiple of 8.
ByteString DesEcb(Bytes data, std::span<const std::uint8_t, 8> key, bool encrypt);
// Two-key triple DES (K1 = key[0..7], K2 = key[8..15], K3 = K1).
ByteString TripleDesEcb2Key(Bytes data, std::span<const std::uint8_t, 16> key, bool encrypt);
// Three-key ECB: encryption is E(K1, D(K2, E(K3, x))), so K3 is applied first.
ByteString TripleDesEcb3Key(Bytes data, std::span<const std::uint8_t, 24> key, bool encrypt);
// CBC; the IV is read from ivText when it has exactly 16 characters (lenient pairs), else zero.
ByteString TripleDesCbc2Key(Bytes data, std::span<const std::uint8_t, 16> key, bool encrypt,
                            std::string_view ivText);
// Three-key CBC: encryption is E(K3, D(K2, E(K1, x))).
ByteString TripleDesCbc3Key(Bytes data, std::span<const std::uint8_t, 24> key, bool encrypt,
                            std::string_view ivText);

} // namespace rz
