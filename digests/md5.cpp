#include "digests/md5.h"

#include "core/byte_order.h"
#include "core/wipe.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace rz {

namespace {

// One step of each round, written so that the newest word b enters as late as possible: the message
// word, the constant and every term without b are added to a first, so that the chain through b is
// only the terms with b, the rotation and the final addition. F, G, H and I as in RFC 1321.
#define RZ_MD5_STEP(f, a, b, c, d, x, t, s)                                                                  \
    a += (x) + (t);                                                                                          \
    f(a, b, c, d);                                                                                           \
    a = std::rotl(a, s) + b;

// F = (b & c) | (~b & d) = d ^ (b & (c ^ d)).
#define RZ_MD5_F(a, b, c, d) a += (d) ^ ((b) & ((c) ^ (d)));
// G = (b & d) | (c & ~d): the two terms never share a bit, so each is added on its own and the one
// without b goes first.
#define RZ_MD5_G(a, b, c, d)                                                                                 \
    a += (c) & ~(d);                                                                                         \
    a += (b) & (d);
// H = b ^ c ^ d with c ^ d formed ahead of b.
#define RZ_MD5_H(a, b, c, d) a += (b) ^ ((c) ^ (d));
// I = c ^ (b | ~d).
#define RZ_MD5_I(a, b, c, d) a += (c) ^ ((b) | ~(d));

} // namespace

void Md5CompressBlocks(std::array<std::uint32_t, 4>& h, const std::uint8_t* blocks, std::size_t count) {
    std::uint32_t x[16];
    for (; count > 0; --count, blocks += 64) {
        for (int i = 0; i < 16; ++i) {
            x[i] = LoadLe32(blocks + 4 * i);
        }
        std::uint32_t a = h[0];
        std::uint32_t b = h[1];
        std::uint32_t c = h[2];
        std::uint32_t d = h[3];

        RZ_MD5_STEP(RZ_MD5_F, a, b, c, d, x[0], 0xd76aa478, 7)
        RZ_MD5_STEP(RZ_MD5_F, d, a, b, c, x[1], 0xe8c7b756, 12)
        RZ_MD5_STEP(RZ_MD5_F, c, d, a, b, x[2], 0x242070db, 17)
        RZ_MD5_STEP(RZ_MD5_F, b, c, d, a, x[3], 0xc1bdceee, 22)
        RZ_MD5_STEP(RZ_MD5_F, a, b, c, d, x[4], 0xf57c0faf, 7)
        RZ_MD5_STEP(RZ_MD5_F, d, a, b, c, x[5], 0x4787c62a, 12)
        RZ_MD5_STEP(RZ_MD5_F, c, d, a, b, x[6], 0xa8304613, 17)
        RZ_MD5_STEP(RZ_MD5_F, b, c, d, a, x[7], 0xfd469501, 22)
        RZ_MD5_STEP(RZ_MD5_F, a, b, c, d, x[8], 0x698098d8, 7)
        RZ_MD5_STEP(RZ_MD5_F, d, a, b, c, x[9], 0x8b44f7af, 12)
        RZ_MD5_STEP(RZ_MD5_F, c, d, a, b, x[10], 0xffff5bb1, 17)
        RZ_MD5_STEP(RZ_MD5_F, b, c, d, a, x[11], 0x895cd7be, 22)
        RZ_MD5_STEP(RZ_MD5_F, a, b, c, d, x[12], 0x6b901122, 7)
        RZ_MD5_STEP(RZ_MD5_F, d, a, b, c, x[13], 0xfd987193, 12)
        RZ_MD5_STEP(RZ_MD5_F, c, d, a, b, x[14], 0xa679438e, 17)
        RZ_MD5_STEP(RZ_MD5_F, b, c, d, a, x[15], 0x49b40821, 22)

        RZ_MD5_STEP(RZ_MD5_G, a, b, c, d, x[1], 0xf61e2562, 5)
        RZ_MD5_STEP(RZ_MD5_G, d, a, b, c, x[6], 0xc040b340, 9)
        RZ_MD5_STEP(RZ_MD5_G, c, d, a, b, x[11], 0x265e5a51, 14)
        RZ_MD5_STEP(RZ_MD5_G, b, c, d, a, x[0], 0xe9b6c7aa, 20)
        RZ_MD5_STEP(RZ_MD5_G, a, b, c, d, x[5], 0xd62f105d, 5)
        RZ_MD5_STEP(RZ_MD5_G, d, a, b, c, x[10], 0x02441453, 9)
        RZ_MD5_STEP(RZ_MD5_G, c, d, a, b, x[15], 0xd8a1e681, 14)
        RZ_MD5_STEP(RZ_MD5_G, b, c, d, a, x[4], 0xe7d3fbc8, 20)
        RZ_MD5_STEP(RZ_MD5_G, a, b, c, d, x[9], 0x21e1cde6, 5)
        RZ_MD5_STEP(RZ_MD5_G, d, a, b, c, x[14], 0xc33707d6, 9)
        RZ_MD5_STEP(RZ_MD5_G, c, d, a, b, x[3], 0xf4d50d87, 14)
        RZ_MD5_STEP(RZ_MD5_G, b, c, d, a, x[8], 0x455a14ed, 20)
        RZ_MD5_STEP(RZ_MD5_G, a, b, c, d, x[13], 0xa9e3e905, 5)
        RZ_MD5_STEP(RZ_MD5_G, d, a, b, c, x[2], 0xfcefa3f8, 9)
        RZ_MD5_STEP(RZ_MD5_G, c, d, a, b, x[7], 0x676f02d9, 14)
        RZ_MD5_STEP(RZ_MD5_G, b, c, d, a, x[12], 0x8d2a4c8a, 20)

        RZ_MD5_STEP(RZ_MD5_H, a, b, c, d, x[5], 0xfffa3942, 4)
        RZ_MD5_STEP(RZ_MD5_H, d, a, b, c, x[8], 0x8771f681, 11)
        RZ_MD5_STEP(RZ_MD5_H, c, d, a, b, x[11], 0x6d9d6122, 16)
        RZ_MD5_STEP(RZ_MD5_H, b, c, d, a, x[14], 0xfde5380c, 23)
        RZ_MD5_STEP(RZ_MD5_H, a, b, c, d, x[1], 0xa4beea44, 4)
        RZ_MD5_STEP(RZ_MD5_H, d, a, b, c, x[4], 0x4bdecfa9, 11)
        RZ_MD5_STEP(RZ_MD5_H, c, d, a, b, x[7], 0xf6bb4b60, 16)
        RZ_MD5_STEP(RZ_MD5_H, b, c, d, a, x[10], 0xbebfbc70, 23)
        RZ_MD5_STEP(RZ_MD5_H, a, b, c, d, x[13], 0x289b7ec6, 4)
        RZ_MD5_STEP(RZ_MD5_H, d, a, b, c, x[0], 0xeaa127fa, 11)
        RZ_MD5_STEP(RZ_MD5_H, c, d, a, b, x[3], 0xd4ef3085, 16)
        RZ_MD5_STEP(RZ_MD5_H, b, c, d, a, x[6], 0x04881d05, 23)
        RZ_MD5_STEP(RZ_MD5_H, a, b, c, d, x[9], 0xd9d4d039, 4)
        RZ_MD5_STEP(RZ_MD5_H, d, a, b, c, x[12], 0xe6db99e5, 11)
        RZ_MD5_STEP(RZ_MD5_H, c, d, a, b, x[15], 0x1fa27cf8, 16)
        RZ_MD5_STEP(RZ_MD5_H, b, c, d, a, x[2], 0xc4ac5665, 23)

        RZ_MD5_STEP(RZ_MD5_I, a, b, c, d, x[0], 0xf4292244, 6)
        RZ_MD5_STEP(RZ_MD5_I, d, a, b, c, x[7], 0x432aff97, 10)
        RZ_MD5_STEP(RZ_MD5_I, c, d, a, b, x[14], 0xab9423a7, 15)
        RZ_MD5_STEP(RZ_MD5_I, b, c, d, a, x[5], 0xfc93a039, 21)
        RZ_MD5_STEP(RZ_MD5_I, a, b, c, d, x[12], 0x655b59c3, 6)
        RZ_MD5_STEP(RZ_MD5_I, d, a, b, c, x[3], 0x8f0ccc92, 10)
        RZ_MD5_STEP(RZ_MD5_I, c, d, a, b, x[10], 0xffeff47d, 15)
        RZ_MD5_STEP(RZ_MD5_I, b, c, d, a, x[1], 0x85845dd1, 21)
        RZ_MD5_STEP(RZ_MD5_I, a, b, c, d, x[8], 0x6fa87e4f, 6)
        RZ_MD5_STEP(RZ_MD5_I, d, a, b, c, x[15], 0xfe2ce6e0, 10)
        RZ_MD5_STEP(RZ_MD5_I, c, d, a, b, x[6], 0xa3014314, 15)
        RZ_MD5_STEP(RZ_MD5_I, b, c, d, a, x[13], 0x4e0811a1, 21)
        RZ_MD5_STEP(RZ_MD5_I, a, b, c, d, x[4], 0xf7537e82, 6)
        RZ_MD5_STEP(RZ_MD5_I, d, a, b, c, x[11], 0xbd3af235, 10)
        RZ_MD5_STEP(RZ_MD5_I, c, d, a, b, x[2], 0x2ad7d2bb, 15)
        RZ_MD5_STEP(RZ_MD5_I, b, c, d, a, x[9], 0xeb86d391, 21)

        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
    }
    WipeBytes(x, sizeof(x));
}

#undef RZ_MD5_STEP
#undef RZ_MD5_F
#undef RZ_MD5_G
#undef RZ_MD5_H
#undef RZ_MD5_I

} // namespace rz
