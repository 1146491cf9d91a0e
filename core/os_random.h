#pragma once

#include <cstddef>
#include <cstdint>

namespace rz {

// n bytes from the operating system's entropy source (getrandom, or /dev/urandom on kernels
// without it); raises RzError("Random source not available") when neither gives them.
void OsRandomBytes(std::uint8_t* buffer, std::size_t n);

} // namespace rz
