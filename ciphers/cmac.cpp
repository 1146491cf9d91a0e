#include "ciphers/cmac.h"

#include "ciphers/aes_block.h"
#include "core/hex.h"
#include "core/wipe.h"

#include <algorithm>
#include <array>

namespace rz {

namespace {

constexpr std::size_t kBlock = 16;
constexpr char kZeroBlock[] = "00000000000000000000000000000000";
// Rb of the subkey generation for 128-bit blocks.
constexpr char kRb[] = "00000000000000000000000000000087";

// One doubling step of the subkey generation: shift left by one bit, add Rb when a bit fell out.
ByteString NextSubkey(const ByteString& value, const ByteString& rb) {
    ByteString shifted = ShiftLeftBits(value, 1);
    if ((value[0] & 0x80) == 0) {
        return shifted;
    }
    ByteString subkey = XorPadded(shifted, rb);
    WipeBytes(shifted);
    return subkey;
}

} // namespace

// AES-CMAC (RFC 4493 section 2.4). The key is expanded once and serves every block.
ByteString AesCmac(Bytes data, std::span<const std::uint8_t, 16> key) {
    const AesContext context = AesInit(key, true);
    const ByteString rb = HexToBytes(kRb);

    // Subkeys K1 and K2 from L, the enciphered zero block.
    ByteString l = HexToBytes(kZeroBlock);
    AesBlock(context, std::span<std::uint8_t, kBlock>(l.data(), kBlock));
    ByteString k1 = NextSubkey(l, rb);
    ByteString k2 = NextSubkey(k1, rb);

    // A complete message is at least one block long and a multiple of 16; any other, the empty
    // one included, gets 80 and zero bytes, and its last block takes K2 in place of K1.
    const bool complete = !data.empty() && data.size() % kBlock == 0;
    const std::size_t blocks = complete ? data.size() / kBlock : data.size() / kBlock + 1;
    const std::size_t lastStart = (blocks - 1) * kBlock;

    std::array<std::uint8_t, kBlock> last{};
    const std::size_t tail = data.size() - lastStart;
    std::copy(data.begin() + static_cast<std::ptrdiff_t>(lastStart), data.end(), last.begin());
    if (!complete) {
        last[tail] = 0x80;
    }
    const ByteString& subkey = complete ? k1 : k2;
    for (std::size_t k = 0; k < kBlock; ++k) {
        last[k] ^= subkey[k];
    }

    // X = E(block XOR X) over every block but the last, then the tag from the last one.
    std::array<std::uint8_t, kBlock> x{};
    AesChain(context, x, data.data(), nullptr, blocks - 1);
    for (std::size_t k = 0; k < kBlock; ++k) {
        x[k] ^= last[k];
    }
    AesBlock(context, x);
    const ByteString tag(x.begin(), x.end());

    WipeBytes(l);
    WipeBytes(k1);
    WipeBytes(k2);
    WipeBytes(last.data(), static_cast<std::ptrdiff_t>(last.size()));
    WipeBytes(x.data(), static_cast<std::ptrdiff_t>(x.size()));
    return tag;
}

} // namespace rz
