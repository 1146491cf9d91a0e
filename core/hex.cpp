/*
 * Converts between bytes and hexadecimal or bit text. The scalar code is table-driven; when built
 * with RZ_X86_KERNELS and the processor reports AVX2, the vector kernels of hex_x86 take the long
 * runs. Decoding goes through HexDecoder, whose per-character class table decides which characters
 * are digits, skipped or bad, and HexToBytes is that decoder run once over a whole text. Encoding
 * copies from a 256-entry table of digit pairs; the spaced form presets every character to a blank
 * so only digit pairs need writing. The remaining helpers read digit pairs leniently through
 * HexPairValue or work bit by bit on byte strings.
 */
#include "core/hex.h"

#include "core/cpu_features.h"
#include "core/errors.h"
#include "core/hex_x86.h"

#include <algorithm>
#include <cstring>

namespace rz {

namespace {

// Upper-case digits; the pair table and BitTextToHex take their letters from here.
constexpr char kDigits[] = "0123456789ABCDEF";

// Digit values by character code; kNotDigit for every other character.
constexpr std::uint8_t kNotDigit = 0xFF;
// Built at compile time. Each entry starts as kNotDigit, so only the 22 digit characters, both
// cases of A-F included, get a value.
constexpr std::array<std::uint8_t, 256> MakeDigitValues() {
    std::array<std::uint8_t, 256> values{};
    for (unsigned c = 0; c < 256; ++c) {
        values[c] = kNotDigit;
        if (c >= '0' && c <= '9') {
            values[c] = static_cast<std::uint8_t>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            values[c] = static_cast<std::uint8_t>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            values[c] = static_cast<std::uint8_t>(c - 'a' + 10);
        }
    }
    return values;
}
constexpr std::array<std::uint8_t, 256> kDigitValues = MakeDigitValues();

inline unsigned DigitValue(char c) {
    // The cast keeps negative char values in 128-255 instead of indexing before the table.
    return kDigitValues[static_cast<unsigned char>(c)];
}

// Both digits of every byte from one table, two characters a load.
constexpr std::array<std::array<char, 2>, 256> MakeDigitPairs() {
    std::array<std::array<char, 2>, 256> pairs{};
    for (unsigned b = 0; b < 256; ++b) {
        // Entry b holds the high digit, then the low one: 0x3C gives '3','C'. A byte is therefore
        // written with one two-character copy.
        pairs[b] = {kDigits[b >> 4], kDigits[b & 0x0F]};
    }
    return pairs;
}
constexpr std::array<std::array<char, 2>, 256> kDigitPairs = MakeDigitPairs();

#ifdef RZ_X86_KERNELS
// The vector kernels where the processor has them.
bool UseAvx2() {
    return CpuHas(CpuFeature::Avx2);
}
#endif

} // namespace

bool IsHexDigit(char c) {
    return DigitValue(c) != kNotDigit;
}

int HexDigitValue(char c) {
    const unsigned d = DigitValue(c);
    return d == kNotDigit ? -1 : static_cast<int>(d);
}

namespace {

// Character classes of the decoder: a digit's value, or one of two marks.
constexpr std::uint8_t kSkipped = 0x40;
// Both marks exceed 0x0F, so OR-ing the classes of two characters gives a value above 0x0F exactly
// when either one is not a digit; a pair is tested with one comparison.
constexpr std::uint8_t kBad = 0x80;

constexpr std::array<std::uint8_t, 256> MakeClasses(HexSkip skip) {
    std::array<std::uint8_t, 256> classes{};
    for (unsigned c = 0; c < 256; ++c) {
        const std::uint8_t d = kDigitValues[c];
        const bool lineBreak = c == '\r' || c == '\n';
        const bool blank = c == ' ' || c == '\t';
        const bool skipped =
            (skip != HexSkip::Nothing && lineBreak) || (skip == HexSkip::LineBreaksAndBlanks && blank);
        // A digit keeps its value in every table. Whitespace is skipped only in the tables that
        // allow it and is bad otherwise, as is every other character.
        classes[c] = d != kNotDigit ? d : skipped ? kSkipped : kBad;
    }
    return classes;
}
// Indexed by the HexSkip value, so the entries must stay in the enum's order: Nothing, LineBreaks,
// LineBreaksAndBlanks.
constexpr std::array<std::array<std::uint8_t, 256>, 3> kClasses = {MakeClasses(HexSkip::Nothing),
                                                                   MakeClasses(HexSkip::LineBreaks),
                                                                   MakeClasses(HexSkip::LineBreaksAndBlanks)};

} // namespace

// Only the table pointer depends on skip, and it points into static storage.
HexDecoder::HexDecoder(HexSkip skip) : m_classes(&kClasses[static_cast<std::size_t>(skip)]) {}

// Runs of digits go through the vector kernel and pairs of digits through the fast branch; anything
// else takes the careful one, which finds the pair's second character past skipped ones and names the
// pair when either is bad.
std::size_t HexDecoder::Add(std::string_view piece, std::uint8_t* out) {
    const std::array<std::uint8_t, 256>& classes = *m_classes;
    const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
    const auto* const end = p + piece.size();
    std::uint8_t* o = out;
    // Returns the first character at or after from that is not skipped, or end.
    const auto secondOf = [&](const unsigned char* from) {
        while (from < end && classes[*from] == kSkipped) {
            ++from;
        }
        return from;
    };
    const auto pair = [&](unsigned char first, unsigned char second) {
        const unsigned high = classes[first];
        const unsigned low = classes[second];
        // One test covers both characters through the marks' high bits. The error text holds the
        // two characters as read, without the skipped ones between them.
        if ((high | low) > 0x0F) {
            throw ConversionError(std::string{static_cast<char>(first), static_cast<char>(second)});
        }
        *o++ = static_cast<std::uint8_t>(high << 4 | low);
    };
    // A first character left over from the previous piece is joined here with the first
    // non-skipped character. A piece of only skipped characters leaves it waiting and writes
    // nothing.
    if (m_pending) {
        p = secondOf(p);
        if (p == end) {
            return 0;
        }
        // m_first may itself be a bad character; its error is raised only now, once its partner is
        // known, or by Finish.
        pair(static_cast<unsigned char>(m_first), *p++);
        m_pending = false;
    }
#ifdef RZ_X86_KERNELS
    const bool useKernel = UseAvx2();
    // Where the kernel may be tried again: a short run of digits leaves the next few to the loop, so
    // that text with frequent blanks does not pay for a kernel call per pair.
    const unsigned char* kernelFrom = p;
#endif
    while (p < end) {
#ifdef RZ_X86_KERNELS
        // With 32 characters left there is room for the kernel's 16-byte stores.
        if (useKernel && p >= kernelFrom && end - p >= 32) {
            // The kernel returns an even count of characters, so o advances by whole bytes. It
            // stops at the first step holding a non-digit, which the branches below then handle.
            const std::size_t used = detail::DecodeHexAvx2(p, static_cast<std::size_t>(end - p), o);
            p += used;
            o += used / 2;
            // A run of 16 or more leaves kernelFrom as it was, so the kernel is tried again right
            // after the character that stopped it.
            if (used < 16) {
                kernelFrom = p + 16;
            }
            if (p == end) {
                break;
            }
        }
#endif
        // Fast branch: two adjacent digits with nothing skipped between them.
        if (end - p >= 2) {
            const unsigned high = classes[p[0]];
            const unsigned low = classes[p[1]];
            if ((high | low) <= 0x0F) {
                *o++ = static_cast<std::uint8_t>(high << 4 | low);
                p += 2;
                continue;
            }
        }
        // A skipped character between pairs is dropped on its own.
        if (classes[*p] == kSkipped) {
            ++p;
            continue;
        }
        // Careful branch: *p is a digit or bad, and its partner is the next non-skipped character,
        // possibly several characters on.
        const unsigned char* second = secondOf(p + 1);
        // With no partner in this piece, the character waits for the next Add or for Finish, even
        // when it is bad.
        if (second == end) {
            m_pending = true;
            m_first = static_cast<char>(*p);
            break;
        }
        pair(*p, *second);
        p = second + 1;
    }
    return static_cast<std::size_t>(o - out);
}

std::size_t HexDecoder::Finish(std::uint8_t* out) {
    if (!m_pending) {
        return 0;
    }
    m_pending = false;
    // With no more input the lone character stands alone. A digit becomes a byte of its own value
    // ('C' gives 0x0C); anything else is raised by itself.
    const unsigned last = (*m_classes)[static_cast<unsigned char>(m_first)];
    if (last > 0x0F) {
        throw ConversionError(std::string(1, m_first));
    }
    *out = static_cast<std::uint8_t>(last);
    return 1;
}

// The output is sized once for the whole text.
ByteString HexToBytes(std::string_view text) {
    // (size + 1) / 2 is exact, because with nothing skipped every character is a digit or the call
    // throws. 'ABC' gives 2 bytes: 0xAB from Add, then 0x0C from Finish.
    ByteString out((text.size() + 1) / 2);
    HexDecoder decoder(HexSkip::Nothing);
    const std::size_t n = decoder.Add(text, out.data());
    decoder.Finish(out.data() + n);
    return out;
}

std::string BytesToHex(Bytes bytes) {
    // Every character is overwritten below, so the fill value is never seen.
    std::string out(bytes.size() * 2, '0');
    char* o = out.data();
    std::size_t i = 0;
#ifdef RZ_X86_KERNELS
    if (UseAvx2()) {
        // The kernel takes the largest multiple of 16 bytes and the table loop the rest: 37 bytes
        // give 32 vector bytes and 5 scalar ones.
        i = bytes.size() / 16 * 16;
        detail::EncodeHexAvx2(bytes.data(), i, o);
    }
#endif
    for (; i < bytes.size(); ++i) {
        std::memcpy(o + 2 * i, kDigitPairs[bytes[i]].data(), 2);
    }
    return out;
}

namespace {

// Where byte k of a line starts: three characters a byte, one more blank after every fourth byte
// and another after every eighth.
constexpr std::size_t SpacedOffset(std::size_t k) {
    // For k = 5: 15 + 1 + 0 = 16, which is also the length of a partial line of five bytes,
    // trailing blank included.
    return 3 * k + k / 4 + k / 8;
}
// A full line therefore ends in three blanks: the last byte's own blank and the two extra ones
// counted for k = 16.
constexpr std::size_t kSpacedLine = SpacedOffset(16); // 54
constexpr std::array<std::uint8_t, 16> MakeSpacedOffsets() {
    std::array<std::uint8_t, 16> offsets{};
    for (std::size_t k = 0; k < 16; ++k) {
        offsets[k] = static_cast<std::uint8_t>(SpacedOffset(k));
    }
    return offsets;
}
constexpr std::array<std::uint8_t, 16> kSpacedOffsets = MakeSpacedOffsets();

} // namespace

// Every line is blanks first with the digit pairs put at their offsets; the text is sized once.
std::string BytesToSpacedHex(Bytes bytes, std::string_view lineBreak) {
    const std::size_t whole = bytes.size() / 16;
    const std::size_t rest = bytes.size() % 16;
    const std::size_t lines = whole + (rest != 0 ? 1 : 0);
    // The size is the full lines, the last partial line and one break between each two lines. 20
    // bytes with "\n" give 54 + 13 + 1 = 68 characters; no bytes give 0.
    const std::size_t size =
        whole * kSpacedLine + SpacedOffset(rest) + (lines > 0 ? lines - 1 : 0) * lineBreak.size();
    // Presetting blanks lets every writer below copy only digit pairs.
    std::string out(size, ' ');
    char* o = out.data();
    const std::uint8_t* b = bytes.data();
    std::size_t line = 0;
#ifdef RZ_X86_KERNELS
    if (UseAvx2() && lines > 1) {
        // Lines followed by another, each with room for the kernel's 64-character store.
        const std::size_t step = kSpacedLine + lineBreak.size();
        // The last line is left out because it has no break. Lines are then dropped from the end
        // while a 64-character store from the last one would pass the end of out. 20 bytes: one
        // line, since 0 + 64 ≤ 68. 17 bytes: size 58, so none.
        std::size_t vectorLines = lines - 1;
        while (vectorLines > 0 && (vectorLines - 1) * step + 64 > size) {
            --vectorLines;
        }
        detail::SpacedHexLinesAvx2(b, vectorLines, lineBreak, o);
        line = vectorLines;
        b += 16 * vectorLines;
        // b and o now point at the first line left to the loop; each vector line took one step,
        // break included.
        o += step * vectorLines;
    }
#endif
    for (; line < lines; ++line, b += 16) {
        // Only the last line can be partial, holding rest bytes.
        const std::size_t n = line < whole ? 16 : rest;
        for (std::size_t k = 0; k < n; ++k) {
            std::memcpy(o + kSpacedOffsets[k], kDigitPairs[b[k]].data(), 2);
        }
        o += SpacedOffset(n);
        if (line + 1 < lines) {
            std::memcpy(o, lineBreak.data(), lineBreak.size());
            o += lineBreak.size();
        }
    }
    return out;
}

std::uint8_t HexPairValue(std::string_view text, std::size_t p) {
    // Pair p starts at character 2(p - 1); p = 0 or a start past the text gives 0.
    if (p == 0 || 2 * (p - 1) >= text.size()) {
        return 0;
    }
    int value = 0;
    // At the end of an odd-length text substr gives one character, so the lone last digit is read
    // alone: in 'ABC', pair 2 is 0x0C.
    for (const char c : text.substr(2 * (p - 1), 2)) {
        const int d = HexDigitValue(c);
        if (d < 0) {
            return 0;
        }
        value = value * 16 + d;
    }
    return static_cast<std::uint8_t>(value);
}

std::string ByteToBitText(std::uint8_t value) {
    std::string out(8, '0');
    for (int bit = 0; bit < 8; ++bit) {
        // 0x80 >> bit walks down from the most significant bit, so 0x05 gives 00000101.
        if (value & (0x80 >> bit)) {
            out[bit] = '1';
        }
    }
    return out;
}

std::string HexToBitText(std::string_view text) {
    std::string out;
    // Whole pairs only, so a lone last digit adds nothing.
    const std::size_t pairs = text.size() / 2;
    out.reserve(pairs * 8);
    for (std::size_t p = 1; p <= pairs; ++p) {
        out += ByteToBitText(HexPairValue(text, p));
    }
    return out;
}

std::string BitTextToHex(std::string_view bits) {
    std::string out;
    out.reserve((bits.size() + 7) / 8 * 2);
    for (std::size_t i = 0; i < bits.size(); i += 8) {
        unsigned value = 0;
        for (std::size_t k = 0; k < 8; ++k) {
            value <<= 1;
            // A short last group is padded with zeros at its low end: '101' gives 10100000, that
            // is 'A0'.
            if (i + k < bits.size() && bits[i + k] == '1') {
                value |= 1;
            }
        }
        out += kDigits[value >> 4];
        out += kDigits[value & 0x0F];
    }
    return out;
}

std::string FilterHexDigits(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Lower case is raised first so that a-f pass the test below; all other letters are
        // dropped.
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) {
            out += c;
        }
    }
    return out;
}

std::string SwapDigitPairs(std::string_view text) {
    std::string out(text);
    // The test i + 1 < size leaves an odd last character where it is.
    for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
        std::swap(out[i], out[i + 1]);
    }
    return out;
}

ByteString XorPadded(Bytes a, Bytes b) {
    // The output is as long as the longer input. Each missing byte of the shorter one acts as 0,
    // so the longer one's tail comes out unchanged.
    ByteString out(std::max(a.size(), b.size()), 0);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::uint8_t x = i < a.size() ? a[i] : 0;
        const std::uint8_t y = i < b.size() ? b[i] : 0;
        out[i] = static_cast<std::uint8_t>(x ^ y);
    }
    return out;
}

namespace {

// Nothing of the input survives a shift of n bits or more: n zero bits, rounded up to whole bytes.
ByteString ZeroBits(std::size_t n) {
    return ByteString(n / 8 + (n % 8 != 0 ? 1 : 0), 0);
}

} // namespace

ByteString ShiftLeftBits(Bytes bytes, std::size_t n) {
    if (n >= bytes.size() * 8) {
        return ZeroBits(n);
    }
    ByteString out(bytes.size(), 0);
    const std::size_t byteShift = n / 8;
    const unsigned bitShift = static_cast<unsigned>(n % 8);
    // Byte i takes byte i + byteShift shifted up and, when there is a bit shift, the top bits of
    // the byte after that. The last byteShift bytes stay zero. {0x12, 0x34} shifted by 4 gives
    // {0x23, 0x40}.
    for (std::size_t i = 0; i + byteShift < bytes.size(); ++i) {
        unsigned v = static_cast<unsigned>(bytes[i + byteShift]) << bitShift;
        if (bitShift != 0 && i + byteShift + 1 < bytes.size()) {
            v |= bytes[i + byteShift + 1] >> (8 - bitShift);
        }
        // The cast drops the bits shifted past the byte.
        out[i] = static_cast<std::uint8_t>(v);
    }
    return out;
}

ByteString ShiftRightBits(Bytes bytes, std::size_t n) {
    if (n >= bytes.size() * 8) {
        return ZeroBits(n);
    }
    ByteString out(bytes.size(), 0);
    const std::size_t byteShift = n / 8;
    const unsigned bitShift = static_cast<unsigned>(n % 8);
    // Mirror of ShiftLeftBits: the first byteShift bytes stay zero, and each byte takes the low
    // bits of the byte before its source. {0x12, 0x34} shifted by 4 gives {0x01, 0x23}.
    for (std::size_t i = byteShift; i < bytes.size(); ++i) {
        unsigned v = static_cast<unsigned>(bytes[i - byteShift]) >> bitShift;
        if (bitShift != 0 && i > byteShift) {
            v |= static_cast<unsigned>(bytes[i - byteShift - 1]) << (8 - bitShift);
        }
        out[i] = static_cast<std::uint8_t>(v);
    }
    return out;
}

bool HexTextToBuffer(std::string_view text, std::uint8_t* buffer, std::ptrdiff_t size) {
    // A size of zero or less writes nothing and counts as success.
    if (size <= 0) {
        return true;
    }
    // Non-digits are dropped before pairing, so separators between pairs do not matter.
    std::string digits;
    for (const char c : text) {
        if (IsHexDigit(c)) {
            digits += c;
        }
    }
    // Zeroing first means that, when false is returned, bytes after the point where the digits ran
    // out read as 0.
    std::fill(buffer, buffer + size, std::uint8_t{0});
    const std::ptrdiff_t n = std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(text.size()), size);
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        if (static_cast<std::size_t>(2 * i) >= digits.size()) {
            return false;
        }
        // Through HexPairValue an odd digit count gives the lone last digit as its own byte:
        // digits 'ABC' into two bytes give 0xAB, 0x0C.
        buffer[i] = HexPairValue(digits, static_cast<std::size_t>(i) + 1);
    }
    return true;
}

bool BuffersEqual(const std::uint8_t* a, const std::uint8_t* b, std::ptrdiff_t count) {
    if (count <= 0) {
        return false;
    }
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

std::array<std::uint8_t, 8> InitialVectorFromText(std::string_view text) {
    std::array<std::uint8_t, 8> iv{};
    if (text.size() == 16) {
        for (std::size_t p = 1; p <= 8; ++p) {
            iv[p - 1] = HexPairValue(text, p);
        }
    }
    return iv;
}

std::uint32_t HexValue32OrZero(std::string_view text) {
    // std::all_of rejects any non-digit, so signs, prefixes and blanks give 0.
    if (text.empty() || !std::all_of(text.begin(), text.end(), IsHexDigit)) {
        return 0;
    }
    const std::size_t first = text.find_first_not_of('0');
    // Leading zeros do not count toward the eight digits, so '000000001' gives 1, while nine
    // significant digits give 0. An all-zero text has no other digit and gives 0, its value.
    if (first == std::string_view::npos || text.size() - first > 8) {
        return 0;
    }
    std::uint32_t value = 0;
    for (const char c : text.substr(first)) {
        // There are at most eight digits, so the shifts never lose a set bit.
        value = value << 4 | static_cast<std::uint32_t>(HexDigitValue(c));
    }
    return value;
}

} // namespace rz
