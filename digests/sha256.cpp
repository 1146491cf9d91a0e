// Placeholder until the operations land; every call reports that they are not available.
#include "core/errors.h"
#include "digests/sha256.h"

namespace rz {

ByteString Sha256Of(Bytes) { throw RzError("This operation is not available yet"); }
} // namespace rz
