#pragma once

#include "core/bytestring.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rz {

// True for 0-9, A-F and a-f.
bool IsHexDigit(char c);
// Value of a hexadecimal digit; -1 for any other character.
int HexDigitValue(char c);

// Strict reader: two digits a byte, a lone last digit its own value; any other character raises
// ConversionError naming the pair.
ByteString HexToBytes(std::string_view text);

// Which characters a HexDecoder passes over as if they were not there.
enum class HexSkip : std::uint8_t {
    Nothing,            // as HexToBytes
    LineBreaks,         // CR and LF
    LineBreaksAndBlanks // CR, LF, blank and tab
};

// The strict reader over a text given in pieces: the bytes are those HexToBytes gives for the
// whole text with the skipped characters taken out, and a bad pair raises the same ConversionError.
// A pair may straddle pieces and skipped characters; its first character waits for the next piece.
class HexDecoder {
public:
    explicit HexDecoder(HexSkip skip);

    // Decodes piece into out, which has room for (piece.size() + 1) / 2 bytes; returns the count
    // of bytes written.
    std::size_t Add(std::string_view piece, std::uint8_t* out);
    // After the last piece: a lone last digit gives one byte (returns 1), otherwise nothing (0).
    std::size_t Finish(std::uint8_t* out);

private:
    const std::array<std::uint8_t, 256>* m_classes;
    bool m_pending = false;
    char m_first = 0; // the first character of a pair that waits for its second
};
// Upper-case digits, two a byte, no separators.
std::string BytesToHex(Bytes bytes);
// Lines of sixteen bytes, each byte as two digits and a space, one more space after every fourth
// byte and another after every eighth; lines joined by lineBreak, none after the last.
std::string BytesToSpacedHex(Bytes bytes, std::string_view lineBreak);
// Lenient value of digit pair p (from 1): a bad or missing pair gives 0.
std::uint8_t HexPairValue(std::string_view text, std::size_t p);
// Eight characters 0/1, most significant bit first.
std::string ByteToBitText(std::uint8_t value);
// Eight bit characters per whole pair; a bad pair gives eight zeros, a lone last digit is ignored.
std::string HexToBitText(std::string_view text);
// Bits padded with 0 to whole bytes; any character but 1 counts as 0.
std::string BitTextToHex(std::string_view bits);
// Keeps the hexadecimal digits, upper-cased.
std::string FilterHexDigits(std::string_view text);
// Exchanges the two characters of every whole pair.
std::string SwapDigitPairs(std::string_view text);
// XOR of a and b, the shorter completed with zero bytes.
ByteString XorPadded(Bytes a, Bytes b);
// Shifts the whole string left by n bits; see the notes in hex.cpp for n beyond the length.
ByteString ShiftLeftBits(Bytes bytes, std::size_t n);
// The same towards the last byte: zero bits enter at the first byte's most significant end.
ByteString ShiftRightBits(Bytes bytes, std::size_t n);
// Fills buffer from the hex digits of text; false when the digits ran out before the buffer.
bool HexTextToBuffer(std::string_view text, std::uint8_t* buffer, std::ptrdiff_t size);
// Eight-byte initial vector from its text: exactly 16 characters give eight lenient digit pairs (a
// pair that is not hexadecimal gives 0); any other length gives eight zero bytes.
std::array<std::uint8_t, 8> InitialVectorFromText(std::string_view text);
// The text read as one hexadecimal number of at most 32 bits; an empty or invalid text, or a value
// that does not fit in 32 bits, gives 0.
std::uint32_t HexValue32OrZero(std::string_view text);
// True when the first count bytes agree; a count of 0 or less gives false.
bool BuffersEqual(const std::uint8_t* a, const std::uint8_t* b, std::ptrdiff_t count);

} // namespace rz
