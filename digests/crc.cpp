// Placeholder until the operations land; every call reports that they are not available.
#include "core/errors.h"
#include "digests/crc.h"

namespace rz {

std::uint32_t Crc32Of(Bytes, std::size_t, std::uint32_t) { throw RzError("This operation is not available yet"); }
std::uint16_t Crc16OfHexText(std::string_view) { throw RzError("This operation is not available yet"); }
ByteString Crc32Result(Bytes, std::string_view) { throw RzError("This operation is not available yet"); }
ByteString Crc16Result(std::string_view) { throw RzError("This operation is not available yet"); }
} // namespace rz
