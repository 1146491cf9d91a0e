#include "ciphers/cmac.h"

#include "ciphers/aes_block.h"
#include "core/hex.h"
#include "core/wipe.h"

#include <algorithm>
#include <array>

namespace rz {

namespace {

constexpr std::size_t kBlock = 16;
using Block = std::array<std::uint8_t, kBlock>;

// Rb of the subkey generation for 128-bit blocks.
constexpr Block kRb = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x87};

// One doubling step of the subkey generation: shift left by one bit, add Rb when a bit fell out.
ByteString NextSubkey(Bytes value) {
    if ((value[0] & 0x80) == 0) {
        return ShiftLeftBits(value, 1);
    }
    return XorPadded(Wiped<ByteString>(ShiftLeftBits(value, 1)).value, kRb);
}

} // namespace

// AES-CMAC (RFC 4493 section 2.4). The key is expanded once and serves every block; every value
// derived from it is wiped on the way out.
AesCmacState::AesCmacState(std::span<const std::uint8_t, 16> key) : m_context(key, Direction::Encrypt) {}

void AesCmacState::Add(Bytes piece) {
    m_chain.Add(m_context, piece);
}

ByteString AesCmacState::Finish() {
    // Subkeys K1 and K2 from L, the enciphered zero block.
    Wiped<Block> l;
    AesBlock(m_context, l.value);
    const Wiped<ByteString> k1(NextSubkey(l.value));
    const Wiped<ByteString> k2(NextSubkey(k1.value));

    // The chain holds back the last block. A complete one is a whole block (so the message is not
    // empty); any other, the empty one included, gets 80 and zero bytes and takes K2 in place of K1.
    const Bytes rest = m_chain.Rest();
    const bool complete = rest.size() == kBlock;
    Wiped<Block> last;
    std::copy(rest.begin(), rest.end(), last.value.begin());
    if (!complete) {
        last.value[rest.size()] = 0x80;
    }
    detail::XorBlock<kBlock>(last.value.data(), complete ? k1.value.data() : k2.value.data());
    ChainBlocks(m_context, m_chain.Chain(), last.value.data(), nullptr, 1);
    return ByteString(m_chain.Chain().begin(), m_chain.Chain().end());
}

ByteString AesCmac(Bytes data, std::span<const std::uint8_t, 16> key) {
    AesCmacState state(key);
    state.Add(data);
    return state.Finish();
}

} // namespace rz
