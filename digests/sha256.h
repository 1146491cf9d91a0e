#pragma once

#include "core/bytestring.h"

namespace rz {

ByteString Sha256Of(Bytes bytes);

} // namespace rz
