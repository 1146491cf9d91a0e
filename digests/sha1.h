#pragma once

#include "core/bytestring.h"

#include <array>
#include <cstdint>

namespace rz {

// A SHA-1 computation in progress.
struct Sha1State {
    std::uint64_t bitCount = 0;
    std::array<std::uint32_t, 5> h{};
    std::array<std::uint8_t, 64> block{};
    std::size_t fill = 0;
};

void Sha1Start(Sha1State& state);
void Sha1Add(Sha1State& state, Bytes bytes);
// The digest of everything added since Sha1Start; the state is left filled with zero bytes.
ByteString Sha1Finish(Sha1State& state);
ByteString Sha1Of(Bytes bytes);

} // namespace rz
