#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rz {

// A counted run of bytes with value semantics; any byte value may occur.
using ByteString = std::vector<std::uint8_t>;
using Bytes = std::span<const std::uint8_t>;

// Texts inside the program are ISO 8859-1: one char is one byte.
inline ByteString BytesFromText(std::string_view text) {
    return ByteString(text.begin(), text.end());
}

inline std::string TextFromBytes(Bytes bytes) {
    return std::string(bytes.begin(), bytes.end());
}

} // namespace rz
