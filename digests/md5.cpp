// Placeholder until the operations land; every call reports that they are not available.
#include "core/errors.h"
#include "digests/md5.h"

namespace rz {

void Md5Start(Md5State&) { throw RzError("This operation is not available yet"); }
void Md5Add(Md5State&, Bytes) { throw RzError("This operation is not available yet"); }
ByteString Md5Finish(Md5State&) { throw RzError("This operation is not available yet"); }
ByteString Md5Of(Bytes) { throw RzError("This operation is not available yet"); }
} // namespace rz
