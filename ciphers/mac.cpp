#include "ciphers/mac.h"

#include "ciphers/des_block.h"
#include "core/wipe.h"

#include <algorithm>
#include <cstddef>

namespace rz {

namespace {

// chain = E(K, block XOR chain) for each whole 8-byte block of message, in order.
void ChainBlocks(const DesContext& context, Bytes message, DesBlockBytes& chain) {
    for (std::size_t offset = 0; offset + 8 <= message.size(); offset += 8) {
        for (std::size_t i = 0; i < 8; ++i) {
            chain[i] ^= message[offset + i];
        }
        DesBlock(context, chain);
    }
}

} // namespace

ByteString EmvMac(Bytes data, std::span<const std::uint8_t, 8> key8, std::span<const std::uint8_t, 16> key16,
                  std::string_view icvText) {
    Wiped<DesBlockBytes> chain(InitialVectorFromText(icvText));
    // Padding: one byte 80, then zero bytes up to a whole block; the last block is kept apart.
    const std::size_t whole = data.size() / 8 * 8;
    Wiped<DesBlockBytes> last;
    std::copy(data.begin() + static_cast<std::ptrdiff_t>(whole), data.end(), last.value.begin());
    last.value[data.size() - whole] = 0x80;

    const Wiped<DesContext> single(DesInit(key8, true));
    ChainBlocks(single.value, data.first(whole), chain.value);
    for (std::size_t i = 0; i < 8; ++i) {
        chain.value[i] ^= last.value[i];
    }
    const Wiped<TripleDesContext> triple(TripleDesInit(key16, true));
    TripleDesBlock(triple.value, chain.value);
    return ByteString(chain.value.begin(), chain.value.end());
}

ByteString DesSignature(Bytes data, std::span<const std::uint8_t, 8> key8) {
    // Zero padding up to a whole block; empty data processes no block.
    Wiped<DesBlockBytes> chain;
    const std::size_t whole = data.size() / 8 * 8;
    const Wiped<DesContext> single(DesInit(key8, true));
    ChainBlocks(single.value, data.first(whole), chain.value);
    if (whole < data.size()) {
        for (std::size_t i = whole; i < data.size(); ++i) {
            chain.value[i - whole] ^= data[i];
        }
        DesBlock(single.value, chain.value);
    }
    return ByteString(chain.value.begin(), chain.value.end());
}

} // namespace rz
