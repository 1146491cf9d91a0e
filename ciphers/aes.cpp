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

    std::array<std::uint8_t, kBlock> chain{};
    if (encrypt) {
        for (std::size_t i = 0; i < blocks; ++i) {
            std::uint8_t* block = out.data() + i * kBlock;
            XorInto(block, chain.data());
            AesBlock(context, std::span<std::uint8_t, kBlock>(block, kBlock));
            std::copy(block, block + kBlock, chain.begin());
        }
    } else {
        // Each output block is its deciphered input XOR the previous input block (the chain);
        // the inputs of a batch are kept before they are deciphered in place.
        std::array<std::uint8_t, kBatch * kBlock> kept{};
        for (std::size_t first = 0; first < blocks; first += kBatch) {
            const std::size_t count = std::min(kBatch, blocks - first);
            std::uint8_t* batch = out.data() + first * kBlock;
            std::copy(batch, batch + count * kBlock, kept.begin());
            AesBlocks(context, batch, count);
            XorInto(batch, chain.data());
            for (std::size_t i = 1; i < count; ++i) {
                XorInto(batch + i * kBlock, kept.data() + (i - 1) * kBlock);
            }
            std::copy(kept.begin() + static_cast<std::ptrdiff_t>((count - 1) * kBlock),
                      kept.begin() + static_cast<std::ptrdiff_t>(count * kBlock), chain.begin());
        }
        WipeBytes(kept.data(), static_cast<std::ptrdiff_t>(kept.size()));
    }
    WipeBytes(chain.data(), static_cast<std::ptrdiff_t>(chain.size()));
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
