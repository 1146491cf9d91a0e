#pragma once

#include "core/bytestring.h"

#include <array>
#include <cstddef>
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

// The MD5 compression function (RFC 1321, section 3.4) over count consecutive 64-byte blocks;
// shared by the incremental primitives and the digest classes.
void Md5CompressBlocks(std::array<std::uint32_t, 4>& h, const std::uint8_t* blocks, std::size_t count);

// RFC 1321, section 3.3.
inline constexpr std::array<std::uint32_t, 4> kMd5InitialValues{0x67452301, 0xEFCDAB89, 0x98BADCFE,
                                                                0x10325476};

} // namespace rz
