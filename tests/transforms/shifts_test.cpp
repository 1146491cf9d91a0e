#include "core/hex.h"
#include "digests/transforms.h"

#include <gtest/gtest.h>

#include <random>

namespace rz {
namespace {

struct XorCase {
    const char* a;
    const char* b;
    const char* expected;
};

TEST(XorKeyTexts, PairsAreReadLeniently) {
    const XorCase cases[] = {
        {"0123456789ABCDEF", "FEDCBA9876543210", "FFFFFFFFFFFFFFFF"},
        {"123", "4", "1603"}, // 12 XOR 04, then the lone 3 XOR nothing
        {"4", "123", "1603"},
        {"1234", "", "1234"},
        {"", "", ""},
        {"12ZZ", "0101", "1301"}, // a pair that is not hexadecimal counts as 00
        {"ab", "01", "AA"},
        {"1", "2", "03"},
    };
    for (const XorCase& c : cases) {
        EXPECT_EQ(BytesToHex(XorKeyTexts(c.a, c.b)), c.expected) << c.a << " XOR " << c.b;
    }
}

struct ShiftCase {
    const char* text;
    std::size_t n;
    const char* left;
    const char* right;
};

TEST(ShiftData, CasesFromTheEdges) {
    const ShiftCase cases[] = {
        {"8001", 1, "0002", "4000"},
        {"8001", 0, "8001", "8001"},
        {"FF", 12, "0000", "0000"}, // more bits than the data: n zero bits in whole bytes
        {"", 1, "00", "00"},
        {"", 0, "", ""},
        {"1", 1, "00", "00"}, // the lone digit is ignored, leaving no bits at all
        {"80011", 1, "0002", "4000"},
        {"ABCDEF", 12, "DEF000", "000ABC"},
        {"ABCDEF", 8, "CDEF00", "00ABCD"},
        {"ABCDEF", 24, "000000", "000000"},
        {"ABCDEF", 25, "00000000", "00000000"},
        {"0102", 32, "00000000", "00000000"},
        {"C3", 7, "80", "01"},
        {"ZZ01", 4, "0010", "0000"}, // a bad pair is read as 00
        {"ab01", 1, "5602", "5580"},
    };
    for (const ShiftCase& c : cases) {
        EXPECT_EQ(BytesToHex(ShiftDataLeft(c.text, c.n)), c.left) << c.text << " << " << c.n;
        EXPECT_EQ(BytesToHex(ShiftDataRight(c.text, c.n)), c.right) << c.text << " >> " << c.n;
    }
}

// The shifts as stated on bit text: the data's bits, cut and filled with zero characters.
ByteString BitTextShift(std::string_view text, std::size_t n, bool left) {
    const std::string bits = HexToBitText(text);
    const std::size_t kept = n < bits.size() ? bits.size() - n : 0;
    const std::string zeros(n, '0');
    const std::string shifted = left ? bits.substr(bits.size() - kept) + zeros : zeros + bits.substr(0, kept);
    return HexToBytes(BitTextToHex(shifted));
}

TEST(ShiftData, AgreesWithTheBitTextForm) {
    const std::uint64_t seed = 20240601;
    std::mt19937_64 random(seed);
    const std::string alphabet = "0123456789ABCDEFabcdef G";
    for (int round = 0; round < 2000; ++round) {
        std::string text(random() % 20, '0');
        for (char& c : text) {
            c = alphabet[random() % alphabet.size()];
        }
        const std::size_t n = random() % 80;
        ASSERT_EQ(ShiftDataLeft(text, n), BitTextShift(text, n, true))
            << "seed " << seed << " '" << text << "' " << n;
        ASSERT_EQ(ShiftDataRight(text, n), BitTextShift(text, n, false))
            << "seed " << seed << " '" << text << "' " << n;
    }
}

} // namespace
} // namespace rz
