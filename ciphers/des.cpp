// Placeholder until the operations land; every call reports that they are not available.
#include "core/errors.h"
#include "ciphers/des.h"

namespace rz {

ByteString DesEcb(Bytes, std::span<const std::uint8_t, 8>, bool) { throw RzError("This operation is not available yet"); }
ByteString TripleDesEcb2Key(Bytes, std::span<const std::uint8_t, 16>, bool) { throw RzError("This operation is not available yet"); }
ByteString TripleDesEcb3Key(Bytes, std::span<const std::uint8_t, 24>, bool) { throw RzError("This operation is not available yet"); }
ByteString TripleDesCbc2Key(Bytes, std::span<const std::uint8_t, 16>, bool, std::string_view) { throw RzError("This operation is not available yet"); }
ByteString TripleDesCbc3Key(Bytes, std::span<const std::uint8_t, 24>, bool, std::string_view) { throw RzError("This operation is not available yet"); }
} // namespace rz
