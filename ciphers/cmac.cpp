// Placeholder until the operations land; every call reports that they are not available.
#include "core/errors.h"
#include "ciphers/cmac.h"

namespace rz {

ByteString AesCmac(Bytes, std::span<const std::uint8_t, 16>) { throw RzError("This operation is not available yet"); }
} // namespace rz
