#include "core/wipe.h"

namespace rz {

void WipeBytes(void* buffer, std::ptrdiff_t count) {
    if (buffer == nullptr || count <= 0) {
        return;
    }
    // Writes through a volatile pointer are observable, so the compiler keeps every fill.
    volatile auto* p = static_cast<volatile std::uint8_t*>(buffer);
    for (const std::uint8_t fill : {0xFF, 0xAA, 0x55, 0x00}) {
        for (std::ptrdiff_t i = 0; i < count; ++i) {
            p[i] = fill;
        }
    }
}

} // namespace rz
