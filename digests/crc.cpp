#include "digests/crc.h"

#include "core/byte_order.h"
#include "core/cpu_features.h"
#include "core/hex.h"
#include "digests/crc_table.h"

#include <algorithm>

namespace rz {

namespace {

// Sixteen bytes a step through the slice tables; the same register as the byte loop.
std::uint32_t Crc32Tables(std::uint32_t r, const std::uint8_t* p, std::size_t n) {
    const auto& t = Crc32Slices;
    for (; n >= 16; n -= 16, p += 16) {
        const std::uint32_t w0 = LoadLe32(p) ^ r;
        const std::uint32_t w1 = LoadLe32(p + 4);
        const std::uint32_t w2 = LoadLe32(p + 8);
        const std::uint32_t w3 = LoadLe32(p + 12);
        r = t[15][w0 & 0xFF] ^ t[14][(w0 >> 8) & 0xFF] ^ t[13][(w0 >> 16) & 0xFF] ^ t[12][w0 >> 24] ^
            t[11][w1 & 0xFF] ^ t[10][(w1 >> 8) & 0xFF] ^ t[9][(w1 >> 16) & 0xFF] ^ t[8][w1 >> 24] ^
            t[7][w2 & 0xFF] ^ t[6][(w2 >> 8) & 0xFF] ^ t[5][(w2 >> 16) & 0xFF] ^ t[4][w2 >> 24] ^
            t[3][w3 & 0xFF] ^ t[2][(w3 >> 8) & 0xFF] ^ t[1][(w3 >> 16) & 0xFF] ^ t[0][w3 >> 24];
    }
    for (; n > 0; --n, ++p) {
        r = Crc32Table[(r ^ *p) & 0xFF] ^ (r >> 8);
    }
    return r;
}

// The folding kernel where the processor multiplies without carries, the tables elsewhere and
// for what is too short to fold.
std::uint32_t Crc32Update(std::uint32_t r, const std::uint8_t* p, std::size_t n) {
#ifdef RZ_X86_KERNELS
    if (n >= 64 && CpuHas(CpuFeature::Clmul)) {
        std::uint8_t folded[16];
        const std::size_t done = detail::Crc32X86Fold(r, p, n, folded);
        return Crc32Tables(Crc32Tables(0, folded, sizeof folded), p + done, n - done);
    }
#endif
    return Crc32Tables(r, p, n);
}

} // namespace

// Any length is checksummed; a count beyond the bytes stops at their end.
std::uint32_t Crc32Of(Bytes bytes, std::size_t count, std::uint32_t initial) {
    const std::size_t n = std::min(count, bytes.size());
    return ~Crc32Update(~initial, bytes.data(), n);
}

std::uint16_t Crc16Add(std::uint16_t crc, Bytes bytes) {
    std::uint32_t r = crc;
    for (const std::uint8_t b : bytes) {
        r = ((r << 8) ^ Crc16Table[((r >> 8) ^ b) & 0xFF]) & 0xFFFF;
    }
    return static_cast<std::uint16_t>(r);
}

std::uint16_t Crc16OfHexText(std::string_view text) {
    std::uint16_t r = 0;
    std::size_t digits = 0;
    int value = 0;
    auto addByte = [&r](int b) {
        const auto byte = static_cast<std::uint8_t>(b);
        r = Crc16Add(r, Bytes(&byte, 1));
    };
    for (const char c : text) {
        if (c == ' ') {
            continue;
        }
        const int d = HexDigitValue(c);
        if (d < 0) {
            return 0;
        }
        value = value * 16 + d;
        if (++digits % 2 == 0) {
            addByte(value);
            value = 0;
        }
    }
    // An odd count of digits: the last pair is the last digit alone.
    if (digits % 2 == 1) {
        addByte(value);
    }
    return r;
}

ByteString Crc32Result(Bytes data, std::uint32_t initial) {
    ByteString result(4);
    StoreBigEndian(result.data(), Crc32Of(data, data.size(), initial));
    return result;
}

ByteString Crc32Result(Bytes data, std::string_view ivText) {
    return Crc32Result(data, HexValue32OrZero(ivText));
}

ByteString Crc16Result(std::string_view hexText) {
    ByteString result(2);
    StoreBigEndian(result.data(), Crc16OfHexText(hexText));
    return result;
}

} // namespace rz
