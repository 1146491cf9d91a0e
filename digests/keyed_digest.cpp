// Placeholder until the operations land; every call reports that they are not available.
#include "core/errors.h"
#include "digests/keyed_digest.h"

namespace rz {

ByteString KeyedDigest(Bytes, Bytes, std::uint8_t) { throw RzError("This operation is not available yet"); }
} // namespace rz
