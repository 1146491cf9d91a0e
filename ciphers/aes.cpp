#include "ciphers/aes.h"

#include "ciphers/aes_block.h"
#include "core/wipe.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace rz {

namespace {

constexpr std::size_t kBlock = 16;
// Blocks handed to the block function at once, so that independent blocks can overlap.
constexpr std::size_t kBatch = 64;

enum class Chaining { Ecb, Cbc };

void XorInto(std::uint8_t* target, const std::uint8_t* source) {
    std::uint64_t t[2];
    std::uint64_t s[2];
    std::memcpy(t, target, kBlock);
    std::memcpy(s, source, kBlock);
    t[0] ^= s[0];
    t[1] ^= s[1];
    std::memcpy(target, t, kBlock);
}

// The block loop of both modes: data cut into 16-byte blocks, the last one completed with zero
// bytes in either direction, and no padding removed. The CBC chain starts at zero every time.
ByteString AesBlockLoop(Bytes data, std::span<const std::uint8_t, 16> key, bool encrypt, Chaining chaining) {
    const std::size_t blocks = (data.size() + kBlock - 1) / kBlock;
    ByteString out;
    out.reserve(blocks * kBlock);
    out.assign(data.begin(), data.end());
    out.resize(blocks * kBlock, 0);
    const AesContext context = AesInit(key, encrypt);

    if (chaining == Chaining::Ecb) {
        AesBlocks(context, out.data(), blocks);
        return out;
    }

    if (encrypt) {
        // Each block is enciphered XOR the chain, which starts at zero, and the chain becomes the
        // output block.
        std::array<std::uint8_t, kBlock> chain{};
        AesChain(context, chain, out.data(), out.data(), blocks);
        WipeBytes(chain.data(), static_cast<std::ptrdiff_t>(chain.size()));
        return out;
    }

    // Each output block is its deciphered input XOR the chain, which starts at zero and then is
    // the previous input block. Only the last input block can be partial and it never serves as
    // a chain, so the chain is read from the data itself.
    for (std::size_t first = 0; first < blocks; first += kBatch) {
        const std::size_t count = std::min(kBatch, blocks - first);
        AesBlocks(context, out.data() + first * kBlock, count);
        for (std::size_t i = std::max<std::size_t>(first, 1); i < first + count; ++i) {
            XorInto(out.data() + i * kBlock, data.data() + (i - 1) * kBlock);
        }
    }
    return out;
}

} // namespace

ByteString AesEcb(Bytes data, std::span<const std::uint8_t, 16> key, bool encrypt) {
    return AesBlockLoop(data, key, encrypt, Chaining::Ecb);
}

ByteString AesCbc(Bytes data, std::span<const std::uint8_t, 16> key, bool encrypt) {
    return AesBlockLoop(data, key, encrypt, Chaining::Cbc);
}

} // namespace rz
