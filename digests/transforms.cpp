// Placeholder until the operations land; every call reports that they are not available.
#include "core/errors.h"
#include "digests/transforms.h"

namespace rz {

ByteString XorKeyTexts(std::string_view, std::string_view) { throw RzError("This operation is not available yet"); }
ByteString PackSeptets(std::string_view, bool) { throw RzError("This operation is not available yet"); }
std::string UnpackSeptets(std::string_view, bool) { throw RzError("This operation is not available yet"); }
ByteString ShiftDataLeft(std::string_view, std::size_t) { throw RzError("This operation is not available yet"); }
ByteString ShiftDataRight(std::string_view, std::size_t) { throw RzError("This operation is not available yet"); }
} // namespace rz
