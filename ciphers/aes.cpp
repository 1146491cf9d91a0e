// Placeholder until the operations land; every call reports that they are not available.
#include "core/errors.h"
#include "ciphers/aes.h"

namespace rz {

ByteString AesEcb(Bytes, std::span<const std::uint8_t, 16>, bool) { throw RzError("This operation is not available yet"); }
ByteString AesCbc(Bytes, std::span<const std::uint8_t, 16>, bool) { throw RzError("This operation is not available yet"); }
} // namespace rz
