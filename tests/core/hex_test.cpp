#include "core/cpu_features.h"
#include "core/errors.h"
#include "core/hex.h"
#include "tests/support/cpu_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rz {
namespace {

ByteString B(std::initializer_list<int> v) {
    ByteString out;
    for (const int x : v) {
        out.push_back(static_cast<std::uint8_t>(x));
    }
    return out;
}

TEST(HexToBytes, ConvertsPairsAndALoneLastDigit) {
    const struct {
        std::string text;
        ByteString bytes;
    } cases[] = {
        {"", {}},         {"ABC", B({0xAB, 0x0C})}, {"ab", B({0xAB})}, {"00ff7F", B({0x00, 0xFF, 0x7F})},
        {"7", B({0x07})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HexToBytes(c.text), c.bytes) << c.text;
    }
}

TEST(HexToBytes, RaisesTheConversionErrorNamingThePair) {
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"0G", "'$0G' is not a valid integer value"},
        {"01 2", "'$ 2' is not a valid integer value"},
        {"0x12", "'$0x' is not a valid integer value"},
        {"123Z", "'$3Z' is not a valid integer value"},
        {"12Z", "'$Z' is not a valid integer value"},
        {"12\r\n", "'$\\x0d\\x0a' is not a valid integer value"},
        // Control characters shown escaped: a NUL does not end the message.
        {std::string("AB\0C", 4), "'$\\x00C' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        try {
            HexToBytes(c.text);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

// What the decoder gives for text cut into pieces at the given positions: the bytes, or the
// message of the error it raised.
std::string DecodedInPieces(std::string_view text, HexSkip skip, const std::vector<std::size_t>& cuts) {
    HexDecoder decoder(skip);
    ByteString out;
    try {
        std::size_t from = 0;
        for (std::size_t i = 0; i <= cuts.size(); ++i) {
            const std::size_t to = i < cuts.size() ? cuts[i] : text.size();
            const std::string_view piece = text.substr(from, to - from);
            ByteString room((piece.size() + 1) / 2);
            room.resize(decoder.Add(piece, room.data()));
            out.insert(out.end(), room.begin(), room.end());
            from = to;
        }
        std::uint8_t last = 0;
        if (decoder.Finish(&last) == 1) {
            out.push_back(last);
        }
    } catch (const ConversionError& e) {
        return e.what();
    }
    return BytesToHex(out);
}

// HexToBytes of the text with the skipped characters taken out first, or its error's message.
std::string DecodedWhole(std::string_view text, HexSkip skip) {
    std::string kept;
    for (const char c : text) {
        const bool lineBreak = c == '\r' || c == '\n';
        const bool blank = c == ' ' || c == '\t';
        if (!((skip != HexSkip::Nothing && lineBreak) || (skip == HexSkip::LineBreaksAndBlanks && blank))) {
            kept += c;
        }
    }
    try {
        return BytesToHex(HexToBytes(kept));
    } catch (const ConversionError& e) {
        return e.what();
    }
}

// Pieces cut anywhere, in two or three, give the bytes or the error of the whole text with the
// skipped characters taken out: an odd digit or a bad first character at a piece's end, a CR LF
// split, blanks between the two digits of a pair.
TEST(HexDecoder, AgreesWithHexToBytesWhereverThePiecesEnd) {
    const std::string texts[] = {
        "",
        "A",
        "ABC",
        "0a1B2c\r\n3D4e5F",
        "A\r\nB",
        "0 1\t2\r\n3 ",
        "\r\n\r\n",
        "1\r",
        "\n1",
        "AB CD EF 0",
        " 1 2 3 4 5 ",
        "0G",
        "G0",
        "1 G",
        "12Z",
        "1\r\n2G3",
        "12\r\n34\r\nZ",
        "12 3\r\n4x",
        std::string("AB\0C", 4),
        "x",
        "1\t\t\t",
    };
    for (const HexSkip skip : {HexSkip::Nothing, HexSkip::LineBreaks, HexSkip::LineBreaksAndBlanks}) {
        for (const std::string& text : texts) {
            const std::string whole = DecodedWhole(text, skip);
            const auto where = [&](const std::vector<std::size_t>& cuts) {
                std::string s =
                    "text \"" + Printable(text) + "\" skip " + std::to_string(static_cast<int>(skip));
                for (const std::size_t c : cuts) {
                    s += " cut " + std::to_string(c);
                }
                return s;
            };
            EXPECT_EQ(DecodedInPieces(text, skip, {}), whole) << where({});
            for (std::size_t i = 0; i <= text.size(); ++i) {
                for (std::size_t j = i; j <= text.size(); ++j) {
                    EXPECT_EQ(DecodedInPieces(text, skip, {i, j}), whole) << where({i, j});
                }
            }
        }
    }
}

TEST(HexDecoder, NamesTheSamePairAsHexToBytes) {
    EXPECT_EQ(DecodedInPieces("01 2", HexSkip::Nothing, {2}), "'$ 2' is not a valid integer value");
    EXPECT_EQ(DecodedInPieces("0\r\n1 G", HexSkip::LineBreaksAndBlanks, {1, 3}),
              "'$G' is not a valid integer value");
    EXPECT_EQ(DecodedInPieces("01\r\nG 2", HexSkip::LineBreaks, {3}), "'$G ' is not a valid integer value");
    EXPECT_EQ(DecodedInPieces("01\r\nG 2", HexSkip::LineBreaksAndBlanks, {5}),
              "'$G2' is not a valid integer value");
}

// Digits of both cases, long enough for two steps of the vector kernel and a tail.
std::string MixedDigits(std::size_t n) {
    constexpr std::string_view kCycle = "0123456789abcdefABCDEF";
    std::string text(n, '0');
    for (std::size_t i = 0; i < n; ++i) {
        text[i] = kCycle[(i * 7) % kCycle.size()];
    }
    return text;
}

// With AVX2 on and off the decoder gives the bytes and errors of the whole text decoded on the
// portable path: every character that is not a digit (skipped or bad by the mode) at every position
// of the first two 32-character steps, and digits of every run length.
TEST(HexDecoder, VectorAndPortablePathsAgree) {
    const std::string base = MixedDigits(80);
    std::vector<std::string> texts;
    for (std::size_t n = 0; n <= base.size(); ++n) {
        texts.push_back(base.substr(0, n));
    }
    for (unsigned c = 0; c < 256; ++c) {
        if (IsHexDigit(static_cast<char>(c))) {
            continue;
        }
        for (std::size_t i = 0; i < 72; ++i) {
            std::string text = base;
            text[i] = static_cast<char>(c);
            texts.push_back(text);
        }
    }
    for (const HexSkip skip : {HexSkip::Nothing, HexSkip::LineBreaks, HexSkip::LineBreaksAndBlanks}) {
        std::vector<std::string> expected;
        {
            const test::CpuFeatureSetting portable(CpuFeature::Avx2, false);
            for (const std::string& text : texts) {
                expected.push_back(DecodedWhole(text, skip));
            }
        }
        for (const bool avx2 : {false, true}) {
            const test::CpuFeatureSetting setting(CpuFeature::Avx2, avx2);
            for (std::size_t t = 0; t < texts.size(); ++t) {
                ASSERT_EQ(DecodedInPieces(texts[t], skip, {}), expected[t])
                    << "AVX2 " << avx2 << " skip " << static_cast<int>(skip) << " text \""
                    << Printable(texts[t]) << "\"";
            }
        }
    }
}

// Runs of digits broken by line breaks and blanks, cut in two anywhere: the kernel stops at each
// break and a piece's end, and the loop takes over with a pair possibly pending.
TEST(HexDecoder, VectorPathAgreesAcrossBreaksAndPieces) {
    std::string text;
    for (std::size_t run = 1; run <= 70; run += 3) {
        text += MixedDigits(run) + (run % 2 == 0 ? "\r\n" : " ");
    }
    for (const HexSkip skip : {HexSkip::LineBreaks, HexSkip::LineBreaksAndBlanks}) {
        const std::string whole = DecodedWhole(text, skip);
        for (const bool avx2 : {false, true}) {
            const test::CpuFeatureSetting setting(CpuFeature::Avx2, avx2);
            EXPECT_EQ(DecodedInPieces(text, skip, {}), whole);
            for (std::size_t cut = 0; cut <= text.size(); ++cut) {
                ASSERT_EQ(DecodedInPieces(text, skip, {cut}), whole)
                    << "AVX2 " << avx2 << " skip " << static_cast<int>(skip) << " cut " << cut;
            }
        }
    }
}

// The AVX2 writers give the portable text for every length up to a few lines and every byte value,
// whatever the line break.
TEST(HexWriters, VectorAndPortablePathsAgree) {
    ByteString bytes(300);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        const Bytes some(bytes.data(), n);
        for (const std::string_view lineBreak : {"", "\n", "\r\n", "|\r\n"}) {
            std::string portable;
            std::string vector;
            {
                const test::CpuFeatureSetting setting(CpuFeature::Avx2, false);
                portable = BytesToSpacedHex(some, lineBreak);
            }
            {
                const test::CpuFeatureSetting setting(CpuFeature::Avx2, true);
                vector = BytesToSpacedHex(some, lineBreak);
            }
            ASSERT_EQ(vector, portable)
                << n << " bytes, line break \"" << Printable(std::string(lineBreak)) << "\"";
        }
        std::string portable;
        {
            const test::CpuFeatureSetting setting(CpuFeature::Avx2, false);
            portable = BytesToHex(some);
        }
        ASSERT_EQ(BytesToHex(some), portable) << n << " bytes";
        ASSERT_EQ(HexToBytes(portable), ByteString(some.begin(), some.end())) << n << " bytes";
    }
}

TEST(BytesToHex, WritesUpperCaseDigits) {
    EXPECT_EQ(BytesToHex(B({0x00, 0x0A, 0xFF})), "000AFF");
    EXPECT_EQ(BytesToHex({}), "");
    ByteString all(256);
    for (int i = 0; i < 256; ++i) {
        all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    }
    EXPECT_EQ(HexToBytes(BytesToHex(all)), all);
}

// Spaced hex against the layout rule taken byte by byte: "XX " for each byte, one more blank after
// every fourth and another after every eighth, a line break after every sixteenth but the last.
TEST(BytesToSpacedHex, LaysOutEveryLengthByTheRule) {
    for (std::size_t n = 0; n <= 49; ++n) {
        ByteString bytes(n);
        std::string expected;
        for (std::size_t i = 1; i <= n; ++i) {
            bytes[i - 1] = static_cast<std::uint8_t>(0xF0 + i);
            expected += BytesToHex(Bytes(&bytes[i - 1], 1)) + " ";
            expected += i % 4 == 0 ? " " : "";
            expected += i % 8 == 0 ? " " : "";
            expected += i % 16 == 0 && i < n ? "|\r\n" : "";
        }
        EXPECT_EQ(BytesToSpacedHex(bytes, "|\r\n"), expected) << n << " bytes";
    }
}

TEST(HexPairValue, IsLenient) {
    const struct {
        std::string text;
        std::size_t pair;
        int value;
    } cases[] = {
        {"1F2", 1, 0x1F}, {"1F2", 2, 0x2}, {"1F2", 3, 0}, {"ZZ", 1, 0},
        {"1Z", 1, 0},     {"", 1, 0},      {"AB", 0, 0},  {"ffEE", 2, 0xEE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HexPairValue(c.text, c.pair), c.value) << c.text << " pair " << c.pair;
    }
}

TEST(BitText, ConvertsBothWays) {
    EXPECT_EQ(ByteToBitText(5), "00000101");
    EXPECT_EQ(ByteToBitText(0x80), "10000000");
    EXPECT_EQ(HexToBitText("81F"), "10000001");
    EXPECT_EQ(HexToBitText("G1FF"), "0000000011111111");
    EXPECT_EQ(BitTextToHex("1"), "80");
    EXPECT_EQ(BitTextToHex("111111111"), "FF80");
    EXPECT_EQ(BitTextToHex("1x1-0000"), "A0");
    EXPECT_EQ(BitTextToHex(""), "");
    EXPECT_EQ(BitTextToHex("00000001"), "01");
}

TEST(FilterAndSwap, KeepOnlyDigitsAndSwapPairs) {
    EXPECT_EQ(FilterHexDigits("0a 1b-zz"), "0A1B");
    EXPECT_EQ(FilterHexDigits("(byte)'A', (byte)'B'"), "BEABEB");
    EXPECT_EQ(FilterHexDigits("\xE9\xC9"), "");
    EXPECT_EQ(SwapDigitPairs("1234"), "2143");
    EXPECT_EQ(SwapDigitPairs("12345"), "21435");
    EXPECT_EQ(SwapDigitPairs(""), "");
}

TEST(XorPadded, ResultHasTheLongerLength) {
    EXPECT_EQ(XorPadded(B({1, 2, 3}), B({0xFF})), B({0xFE, 2, 3}));
    EXPECT_EQ(XorPadded(B({0xFF}), B({1, 2, 3})), B({0xFE, 2, 3}));
    EXPECT_EQ(XorPadded({}, {}), ByteString{});
}

TEST(ShiftLeftBits, MovesBitsTowardsTheFirstByte) {
    const struct {
        ByteString in;
        std::size_t n;
        ByteString out;
    } cases[] = {
        {B({0x80, 0x01}), 0, B({0x80, 0x01})},
        {B({0x80, 0x01}), 1, B({0x00, 0x02})},
        {B({0x40, 0x81}), 1, B({0x81, 0x02})},
        {B({0x12, 0x34, 0x56}), 4, B({0x23, 0x45, 0x60})},
        {B({0x12, 0x34, 0x56}), 12, B({0x45, 0x60, 0x00})},
        {B({0x80, 0x01}), 15, B({0x80, 0x00})},
        {B({0x80, 0x01}), 16, B({0x00, 0x00})},
        {B({0x80, 0x01}), 17, B({0x00, 0x00, 0x00})},
        {{}, 0, {}},
        {{}, 3, B({0x00})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShiftLeftBits(c.in, c.n), c.out) << BytesToHex(c.in) << " << " << c.n;
    }
}

TEST(ShiftLeftBits, AgreesWithTheBitTextDefinition) {
    // The definition: shift the bit text, then convert back.
    ByteString in = B({0xDE, 0xAD, 0xBE, 0xEF, 0x01});
    for (std::size_t n = 0; n <= 50; ++n) {
        std::string bits = HexToBitText(BytesToHex(in));
        bits = (n < bits.size() ? bits.substr(n) : std::string()) + std::string(n, '0');
        EXPECT_EQ(ShiftLeftBits(in, n), HexToBytes(BitTextToHex(bits))) << n;
    }
}

TEST(HexTextToBuffer, FillsAndReportsWhetherDigitsSufficed) {
    std::uint8_t buf[4];
    EXPECT_TRUE(HexTextToBuffer("0102", buf, 2));
    EXPECT_EQ(ByteString(buf, buf + 2), B({1, 2}));
    EXPECT_FALSE(HexTextToBuffer("0102", buf, 4));
    EXPECT_EQ(ByteString(buf, buf + 4), B({1, 2, 0, 0}));
    // Non-digits are dropped, but the count of bytes filled follows the text's own length.
    EXPECT_TRUE(HexTextToBuffer("01-02-03", buf, 3));
    EXPECT_EQ(ByteString(buf, buf + 3), B({1, 2, 3}));
    // An empty text asks for no bytes: the buffer is cleared and nothing ran short.
    EXPECT_TRUE(HexTextToBuffer("", buf, 4));
    EXPECT_EQ(ByteString(buf, buf + 4), B({0, 0, 0, 0}));
}

TEST(BuffersEqual, ComparesCountBytes) {
    const std::uint8_t a[] = {1, 2, 3};
    const std::uint8_t b[] = {1, 2, 4};
    EXPECT_TRUE(BuffersEqual(a, b, 2));
    EXPECT_FALSE(BuffersEqual(a, b, 3));
    EXPECT_FALSE(BuffersEqual(a, a, 0));
    EXPECT_FALSE(BuffersEqual(a, a, -1));
}

TEST(HexConversions, AreLinearOnLargeData) {
    // A megabyte round trip; a quadratic implementation would not finish in a test's time.
    ByteString big(1 << 20);
    for (std::size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<std::uint8_t>(i * 131);
    }
    EXPECT_EQ(HexToBytes(BytesToHex(big)), big);
}

} // namespace
} // namespace rz
