// Placeholder until the operations land; every call reports that they are not available.
#include "core/errors.h"
#include "ciphers/mac.h"

namespace rz {

ByteString EmvMac(Bytes, std::span<const std::uint8_t, 8>, std::span<const std::uint8_t, 16>, std::string_view) { throw RzError("This operation is not available yet"); }
ByteString DesSignature(Bytes, std::span<const std::uint8_t, 8>) { throw RzError("This operation is not available yet"); }
} // namespace rz
