#include "core/wipe.h"

#include <cstring>

namespace rz {

void WipeBytes(void* buffer, std::ptrdiff_t count) {
    if (buffer == nullptr || count <= 0) {
        return;
    }
    for (const int fill : {0xFF, 0xAA, 0x55, 0x00}) {
        std::memset(buffer, fill, static_cast<std::size_t>(count));
        // The empty asm claims to read the buffer, so no fill can be dropped as a dead store.
        asm volatile("" : : "r"(buffer) : "memory");
    }
}

} // namespace rz
