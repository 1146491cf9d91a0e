// Storage, the byte count rules and the hexadecimal text of TBigInt.
#include "core/errors.h"
#include "rsa/bigint.h"
#include "tests/support/error_of.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace rz {
namespace {

TBigInt Loaded(const ByteString& bytes) {
    return TBigInt::FromByteString(bytes);
}

TEST(BigIntStorage, NewAndClearedNumbersAreEmptyNotZero) {
    TBigInt a;
    EXPECT_EQ(a.Size(), 0);
    EXPECT_EQ(a.Capacity(), 64);
    EXPECT_EQ(a.Sign(), 1);
    EXPECT_EQ(a.ToHexText(), "");
    EXPECT_FALSE(a.IsZero());
    EXPECT_EQ(TBigInt(-5).Capacity(), 64);
    EXPECT_GE(TBigInt(100).Capacity(), 100);

    TBigInt b = TBigInt::FromNumber(0x1234);
    b.Negate();
    b.Clear();
    EXPECT_EQ(b.Size(), 0);
    EXPECT_EQ(b.Sign(), 1);
    // Clearing zeroes the digits: a later append starts from clean bytes.
    b.AppendByte(7);
    EXPECT_EQ(b.ToHexText(), "07");
}

TEST(BigIntStorage, ValidatingOperationsRejectEmptyNumbers) {
    const TBigInt five = TBigInt::FromNumber(5);
    const std::vector<std::pair<const char*, std::function<void(TBigInt&)>>> cases = {
        {"Multiply", [&](TBigInt& e) { e.Multiply(five); }},
        {"Multiply by empty", [&](TBigInt& e) { TBigInt(five).Multiply(e); }},
        {"MultiplyByte", [](TBigInt& e) { e.MultiplyByte(3); }},
        {"AddByte", [](TBigInt& e) { e.AddByte(1); }},
        {"SubtractByte", [](TBigInt& e) { e.SubtractByte(1); }},
        {"Normalize", [](TBigInt& e) { e.Normalize(); }},
        {"Compare", [&](TBigInt& e) { (void)TBigInt::Compare(e, five); }},
        {"Compare other", [&](TBigInt& e) { (void)TBigInt::Compare(five, e); }},
        {"ShiftRight", [](TBigInt& e) { e.ShiftRight(1); }},
        {"ByteAt", [](TBigInt& e) { (void)e.ByteAt(1); }},
        {"Divide dividend", [&](TBigInt& e) { (void)TBigInt::Quotient(e, five); }},
        {"Divide divisor", [&](TBigInt& e) { (void)TBigInt::Remainder(five, e); }},
        {"ModPower base", [&](TBigInt& e) { (void)TBigInt::ModPower(e, five, five); }},
        {"ModPower modulus", [&](TBigInt& e) { (void)TBigInt::ModPower(five, five, e); }},
        {"ModInverse",
         [&](TBigInt& e) {
             TBigInt r;
             (void)TBigInt::ModInverse(e, five, r);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        TBigInt empty;
        EXPECT_EQ(test::ErrorOf([&] { c.second(empty); }), "No Number");
    }
}

TEST(BigIntStorage, NonValidatingOperationsAcceptEmptyNumbers) {
    TBigInt empty;
    TBigInt x;
    EXPECT_NO_THROW(x.CopyFrom(empty));
    EXPECT_EQ(x.Size(), 0);
    EXPECT_NO_THROW(x.Append(empty));
    EXPECT_EQ(x.Size(), 0);
    std::uint8_t buffer[4] = {9, 9, 9, 9};
    EXPECT_EQ(empty.ToBytes(buffer, 4), 0);
    EXPECT_EQ(buffer[0], 9);
    EXPECT_NO_THROW(x.CopyFirst(empty, 0));
    EXPECT_NO_THROW(x.FromBytes(nullptr, 0));
    EXPECT_EQ(x.Size(), 0);
}

TEST(BigIntStorage, LoadingKeepsHighZeroBytes) {
    const TBigInt a = Loaded({0x01, 0x00});
    EXPECT_EQ(a.Size(), 2);
    EXPECT_EQ(a.ToHexText(), "0100");
    const TBigInt b = TBigInt::FromNumber(0x0201);
    EXPECT_EQ(b.Size(), 2);
    EXPECT_EQ(b.ToHexText(), "0102");

    // A 64-byte block with zero top bytes keeps its 64 bytes through copy and append.
    ByteString block(64, 0);
    block[0] = 0x11;
    TBigInt c = Loaded(block);
    EXPECT_EQ(c.Size(), 64);
    TBigInt d;
    d.CopyFrom(c);
    EXPECT_EQ(d.Size(), 64);
    EXPECT_EQ(d.ToHexText(), "11" + std::string(126, '0'));
    d.Append(c);
    EXPECT_EQ(d.Size(), 128);
    d.Normalize();
    EXPECT_EQ(d.Size(), 65); // 11h + 11h * 256^64
}

TEST(BigIntStorage, ToBytesCopiesOnlyUsedBytes) {
    const TBigInt a = Loaded({0xA1, 0xB2, 0xC3});
    std::uint8_t buffer[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(a.ToBytes(buffer, 5), 3);
    EXPECT_EQ(ByteString(buffer, buffer + 5), (ByteString{0xA1, 0xB2, 0xC3, 0xEE, 0xEE}));
    EXPECT_EQ(a.ToBytes(buffer, 2), 2);
    EXPECT_EQ(a.ToBytes(6), (ByteString{0xA1, 0xB2, 0xC3, 0, 0, 0}));
    EXPECT_EQ(a.ToBytes(2), (ByteString{0xA1, 0xB2}));
    EXPECT_EQ(a.ToBytes(), (ByteString{0xA1, 0xB2, 0xC3}));
}

TEST(BigIntStorage, CopyFirstAppendAndByteAt) {
    const TBigInt a = Loaded({0x01, 0x02, 0x03, 0x04});
    TBigInt b;
    b.CopyFirst(a, 2);
    EXPECT_EQ(b.ToHexText(), "0102");
    b.CopyFirst(a, 6);
    EXPECT_EQ(b.ToHexText(), "010203040000");
    b.CopyFirst(b, 3);
    EXPECT_EQ(b.ToHexText(), "010203");

    TBigInt c = Loaded({0xFF, 0x00});
    c.Append(Loaded({0x05}));
    EXPECT_EQ(c.ToHexText(), "FF0005");
    c.Append(c);
    EXPECT_EQ(c.ToHexText(), "FF0005FF0005");
    c.AppendByte(0);
    EXPECT_EQ(c.Size(), 7);

    EXPECT_EQ(a.ByteAt(1), 0x01);
    EXPECT_EQ(a.ByteAt(4), 0x04);
    EXPECT_EQ(a.ByteAt(5), 0x00);
    EXPECT_EQ(a.ByteAt(0), 0x00);
    EXPECT_TRUE(a.Bit(0));
    EXPECT_TRUE(a.Bit(9));
    EXPECT_FALSE(a.Bit(8));
    EXPECT_FALSE(a.Bit(400));
}

TEST(BigIntStorage, AppendingManyBytesGrowsTheBuffer) {
    TBigInt a(1);
    for (int i = 0; i < 1000; ++i) {
        a.AppendByte(static_cast<std::uint8_t>(i));
    }
    EXPECT_EQ(a.Size(), 1000);
    EXPECT_GE(a.Capacity(), 1000);
    EXPECT_EQ(a.ByteAt(1000), static_cast<std::uint8_t>(999));
    EXPECT_EQ(a.ByteAt(257), static_cast<std::uint8_t>(256));
}

TEST(BigIntStorage, NormalizeDropsHighZerosAndKeepsOneForZero) {
    struct Case {
        ByteString in;
        std::string hex;
    };
    const std::vector<Case> cases = {
        {{0x05, 0x00, 0x00}, "05"},
        {{0x00, 0x00, 0x00}, "00"},
        {{0x00}, "00"},
        {{0x00, 0x01, 0x00}, "0001"},
        {ByteString(20, 0xFF), std::string(40, 'F')},
    };
    for (const auto& c : cases) {
        TBigInt a = Loaded(c.in);
        a.Normalize();
        EXPECT_EQ(a.ToHexText(), c.hex);
    }
}

TEST(BigIntStorage, CopiesAndMovesKeepTheBytes) {
    const TBigInt a = Loaded({0x12, 0x00, 0x00});
    TBigInt b(a);
    EXPECT_EQ(b.ToHexText(), "120000");
    TBigInt c = std::move(b);
    EXPECT_EQ(c.ToHexText(), "120000");
    // A moved-from number is empty and still usable.
    EXPECT_EQ(b.Size(), 0); // NOLINT(bugprone-use-after-move)
    b.AppendByte(0x34);
    EXPECT_EQ(b.ToHexText(), "34");
    TBigInt d;
    d = c;
    // Moving a number onto itself keeps it (reached through a reference, as real code would).
    TBigInt& alias = d;
    d = std::move(alias);
    EXPECT_EQ(d.ToHexText(), "120000");
}

TEST(BigIntHexText, FromHexTextReadsPairsLeastSignificantFirst) {
    struct Case {
        std::string text;
        std::int32_t length;
        std::string hex; // ToHexText afterwards
    };
    const std::string digits200 = [] {
        std::string s;
        for (int i = 0; i < 200; ++i) {
            s += "0123456789ABCDEF"[i % 16];
        }
        return s;
    }();
    const std::vector<Case> cases = {
        {"ABC", 64, "AB0C"},                       // a final lone digit is its own byte: 0CABh
        {"", 64, "00"},                            // empty text gives zero
        {"0102", 64, "0102"},                      // 0201h
        {"0100", 64, "01"},                        // normalized
        {"ab cd\r\n-ef", 64, "ABCDEF"},            // only hexadecimal digits count, either case
        {"ABCDEF", 2, "ABCD"},                     // digits beyond 2L are ignored
        {digits200, 64, digits200.substr(0, 128)}, // 200 digits, L 64: the first 128
        {"000000", 64, "00"},
        {"FF", 0, "00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + std::to_string(c.length));
        TBigInt a;
        a.FromHexText(c.text, c.length);
        EXPECT_EQ(a.ToHexText(), c.hex);
        EXPECT_EQ(a.Sign(), 1);
    }
    EXPECT_EQ(TBigInt::FromHex("ABC", 64), TBigInt::FromNumber(0x0CAB));
}

} // namespace
} // namespace rz
