#pragma once

#include "core/bytestring.h"

#include <array>
#include <cstdint>

namespace rz {

// An MD5 computation in progress.
struct Md5State {
    std::uint64_t bitCount = 0;
    std::array<std::uint32_t, 4> h{};
    std::array<std::uint8_t, 64> block{};
};

void Md5Start(Md5State& state);
void Md5Add(Md5State& state, Bytes bytes);
// The digest of everything added since Md5Start; the state is wiped afterwards.
ByteString Md5Finish(Md5State& state);
ByteString Md5Of(Bytes bytes);

} // namespace rz
