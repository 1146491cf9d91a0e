#include "digests/transforms.h"

#include "core/errors.h"
#include "core/hex.h"

#include <algorithm>

namespace rz {

namespace {

// The whole digit pairs of a text, leniently read: a bad pair is a zero byte, a lone last digit
// is ignored.
ByteString WholePairs(std::string_view hexText) {
    ByteString bytes(hexText.size() / 2);
    for (std::size_t p = 1; p <= bytes.size(); ++p) {
        bytes[p - 1] = HexPairValue(hexText, p);
    }
    return bytes;
}

constexpr std::size_t kMaxLengthPrefixed = 255;

} // namespace

ByteString XorKeyTexts(std::string_view a, std::string_view b) {
    const std::size_t pairs = (std::max(a.size(), b.size()) + 1) / 2;
    ByteString out(pairs);
    for (std::size_t p = 1; p <= pairs; ++p) {
        out[p - 1] = static_cast<std::uint8_t>(HexPairValue(a, p) ^ HexPairValue(b, p));
    }
    return out;
}

// GSM 7-bit packing (3GPP TS 23.038 section 6.1.2.1.1) of the characters' own codes: septet k
// fills bits 7k to 7k+6 of the octet stream, least significant bit first, and every octet is
// written, 00 included. Codes of 80 or more keep their eighth bit, which lands in the same
// octet as the next character's bits.
ByteString PackSeptets(std::string_view text, bool withLength) {
    const std::size_t length = text.size();
    if (withLength && length > kMaxLengthPrefixed) {
        throw RzError("GSM packing with length takes at most 255 characters");
    }
    ByteString out;
    out.reserve((7 * length + 7) / 8 + 1);
    if (withLength) {
        out.push_back(static_cast<std::uint8_t>(length));
    }
    if (length == 0) {
        return out;
    }
    auto code = [&](std::size_t k) -> unsigned {
        return k < length ? static_cast<unsigned char>(text[k]) : 0u;
    };
    unsigned shift = 7;
    unsigned carry = code(0);
    std::size_t i = 0;
    do {
        ++i;
        const unsigned next = code(i);
        out.push_back(static_cast<std::uint8_t>((carry | (next << shift)) & 0xFF));
        carry = next >> (8 - shift);
        if (--shift == 0) {
            shift = 7;
            ++i;
            carry = code(i);
        }
    } while (i < length);
    return out;
}

// Inverse of the packing: seven octets give eight characters. When the packed text ended on
// seven fill bits, the last group's eighth character is made of fill alone and is dropped: when
// the length prefix says the text ends before it, or, without a length that tells either way,
// when its code is 0.
std::string UnpackSeptets(std::string_view hexText, bool withLength) {
    int declaredLength = -1;
    if (withLength) {
        if (hexText.size() >= 2 && IsHexDigit(hexText[0]) && IsHexDigit(hexText[1])) {
            declaredLength = HexDigitValue(hexText[0]) * 16 + HexDigitValue(hexText[1]);
        }
        hexText.remove_prefix(std::min<std::size_t>(2, hexText.size()));
    }
    const ByteString octets = HexToBytes(hexText.substr(0, hexText.size() / 2 * 2));

    std::string text;
    text.reserve(octets.size() + octets.size() / 7);
    unsigned acc = 0;
    for (std::size_t j = 1; j <= octets.size(); ++j) {
        acc |= static_cast<unsigned>(octets[j - 1]) << ((j - 1) % 7);
        text += static_cast<char>(acc & 0x7F);
        acc >>= 7;
        if (j % 7 == 0) {
            text += static_cast<char>(acc & 0x7F);
            acc = 0;
        }
    }

    const bool endsOnGroup = !octets.empty() && octets.size() % 7 == 0;
    if (endsOnGroup) {
        const auto declared = static_cast<std::size_t>(declaredLength);
        const bool lengthDecides =
            declaredLength >= 0 && (text.size() == declared || text.size() == declared + 1);
        const bool fillOnly = lengthDecides ? text.size() == declared + 1 : text.back() == '\0';
        if (fillOnly) {
            text.pop_back();
        }
    }
    return text;
}

ByteString ShiftDataLeft(std::string_view hexText, std::size_t n) {
    return ShiftLeftBits(WholePairs(hexText), n);
}

ByteString ShiftDataRight(std::string_view hexText, std::size_t n) {
    return ShiftRightBits(WholePairs(hexText), n);
}

} // namespace rz
