// Placeholder until the operations land; every call reports that they are not available.
#include "core/errors.h"
#include "digests/sha1.h"

namespace rz {

void Sha1Start(Sha1State&) { throw RzError("This operation is not available yet"); }
void Sha1Add(Sha1State&, Bytes) { throw RzError("This operation is not available yet"); }
ByteString Sha1Finish(Sha1State&) { throw RzError("This operation is not available yet"); }
ByteString Sha1Of(Bytes) { throw RzError("This operation is not available yet"); }
} // namespace rz
