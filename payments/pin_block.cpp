#include "payments/pin_block.h"

#include "ciphers/aes_block.h"
#include "core/hex.h"
#include "core/os_random.h"
#include "core/wipe.h"
#include "payments/key_components.h"

#include <algorithm>
#include <array>
#include <span>

namespace rz {

namespace {

// A block as nibbles, most significant first; wiped when it goes.
using Nibbles = Wiped<std::array<std::uint8_t, 32>>;

constexpr std::size_t kMinPin = 4;
constexpr std::size_t kMaxPin = 12;
constexpr std::size_t kMaxPan = 19;

[[noreturn]] void Fail(PinRule rule, const std::string& message) {
    throw PinBlockError(rule, message);
}

std::string FormatName(int format) {
    return "format " + std::to_string(format);
}

std::string Capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
    return text;
}

char NibbleChar(std::uint8_t v) {
    return "0123456789ABCDEF"[v & 0x0F];
}

void CheckFormat(int format) {
    if (format < 0 || format >= kPinBlockFormats) {
        Fail(PinRule::Format,
             "There is no PIN block format " + std::to_string(format) + "; formats are 0 to 4");
    }
}

bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void CheckPin(std::string_view pin) {
    if (!AllDigits(pin)) {
        Fail(PinRule::PinDigits, "The PIN must be decimal digits only");
    }
    if (pin.size() < kMinPin || pin.size() > kMaxPin) {
        Fail(PinRule::PinLength, "The PIN must have 4 to 12 digits, not " + std::to_string(pin.size()));
    }
}

// Formats 0 and 3 take the 12 digits before the check digit, so the PAN needs 13.
void CheckPan(int format, std::string_view pan) {
    if (pan.empty()) {
        Fail(PinRule::PanMissing, Capitalised(FormatName(format)) + " needs the PAN");
    }
    if (!AllDigits(pan)) {
        Fail(PinRule::PanDigits, "The PAN must be decimal digits only");
    }
    const std::size_t least = format == 4 ? 1 : 13;
    if (pan.size() < least || pan.size() > kMaxPan) {
        Fail(PinRule::PanDigits, Capitalised(FormatName(format)) + " takes a PAN of " +
                                     std::to_string(least) + " to 19 digits, not " +
                                     std::to_string(pan.size()));
    }
}

void ToBytes(const std::array<std::uint8_t, 32>& nibbles, std::size_t size, std::uint8_t* out) {
    for (std::size_t i = 0; i < size; ++i) {
        out[i] = static_cast<std::uint8_t>((nibbles[2 * i] << 4) | nibbles[2 * i + 1]);
    }
}

void ToNibbles(Bytes bytes, std::array<std::uint8_t, 32>& nibbles) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        nibbles[2 * i] = static_cast<std::uint8_t>(bytes[i] >> 4);
        nibbles[2 * i + 1] = static_cast<std::uint8_t>(bytes[i] & 0x0F);
    }
}

void XorInto(std::uint8_t* block, Bytes field) {
    for (std::size_t i = 0; i < field.size(); ++i) {
        block[i] ^= field[i];
    }
}

// The fill nibbles to build with: the ones given, or random ones.
std::string FillNibbles(int format, std::size_t count, std::string_view fill) {
    if (count == 0) {
        if (!fill.empty()) {
            Fail(PinRule::Fill, Capitalised(FormatName(format)) + " takes no fill; it fills with F");
        }
        return {};
    }
    const bool fromAtoF = format == 3;
    if (fill.empty()) {
        return RandomFillText(count, fromAtoF);
    }
    if (fill.size() != count) {
        Fail(PinRule::Fill, Capitalised(FormatName(format)) + " takes " + std::to_string(count) +
                                " fill nibbles with this PIN, not " + std::to_string(fill.size()));
    }
    for (const char c : fill) {
        if (!IsHexDigit(c)) {
            Fail(PinRule::Fill, std::string("The fill holds '") + c + "', which is not a hexadecimal digit");
        }
        if (fromAtoF && HexDigitValue(c) < 10) {
            Fail(PinRule::Fill, std::string("Format 3 fills with A to F; the fill holds '") + c + "'");
        }
    }
    return std::string(fill);
}

void CheckKey(int format, Bytes key) {
    if (format == 4 && key.size() != 16) {
        Fail(PinRule::KeyLength,
             "Format 4 takes a 16-byte AES-128 key, not " + std::to_string(key.size()) + " bytes");
    }
    if (format != 4 && key.size() != 16 && key.size() != 24) {
        Fail(PinRule::KeyLength, "Formats 0 to 3 take a 16- or 24-byte triple-DES key, not " +
                                     std::to_string(key.size()) + " bytes");
    }
}

void CheckBlock(int format, Bytes block) {
    CheckFormat(format);
    const std::size_t size = PinBlockSize(format);
    if (block.size() != size) {
        Fail(PinRule::BlockLength, "A " + FormatName(format) + " PIN block has " + std::to_string(size) +
                                       " bytes, not " + std::to_string(block.size()));
    }
}

// Format 4: the block passes the cipher twice with the PAN field added between.
ByteString AesTwoPass(Bytes block, Bytes key, Bytes panField, bool encrypt) {
    const AesContext context =
        AesInit(std::span<const std::uint8_t, 16>(key.data(), 16), DirectionOf(encrypt));
    ByteString out(block.begin(), block.end());
    const std::span<std::uint8_t, 16> b(out.data(), 16);
    AesBlock(context, b);
    XorInto(out.data(), panField);
    AesBlock(context, b);
    return out;
}

ByteString CipherPinBlock(int format, Bytes block, Bytes key, std::string_view pan, bool encrypt) {
    CheckBlock(format, block);
    CheckKey(format, key);
    if (format == 4) {
        return AesTwoPass(block, key, PanField(4, pan), encrypt);
    }
    ByteString out(block.begin(), block.end());
    DesKeyBlock(key, std::span<std::uint8_t, 8>(out.data(), 8), encrypt);
    return out;
}

std::string FillRuleText(int format) {
    switch (format) {
    case 0:
    case 2:
        return FormatName(format) + " fills with F";
    case 3:
        return "format 3 fills with A to F";
    default:
        return "format 4 fills the first half with A";
    }
}

bool FillAllowed(int format, std::uint8_t nibble) {
    switch (format) {
    case 1:
        return true;
    case 3:
        return nibble >= 0x0A;
    case 4:
        return nibble == 0x0A;
    default:
        return nibble == 0x0F;
    }
}

} // namespace

std::size_t PinBlockSize(int format) {
    CheckFormat(format);
    return format == 4 ? 16 : 8;
}

bool PinBlockUsesPan(int format) {
    return format == 0 || format == 3 || format == 4;
}

std::size_t PinBlockFillLength(int format, std::size_t pinLength) {
    CheckFormat(format);
    switch (format) {
    case 1:
    case 3:
        return 14 - std::min(pinLength, std::size_t{14});
    case 4:
        return 16;
    default:
        return 0;
    }
}

ByteString PanField(int format, std::string_view pan) {
    CheckFormat(format);
    if (!PinBlockUsesPan(format)) {
        Fail(PinRule::Format, Capitalised(FormatName(format)) + " has no PAN field");
    }
    CheckPan(format, pan);
    Nibbles field;
    if (format == 4) {
        // M, then the PAN left-padded with zeros to 12 digits, then zeros.
        const std::size_t padded = std::max(pan.size(), std::size_t{12});
        field.value[0] = static_cast<std::uint8_t>(padded - 12);
        for (std::size_t i = 0; i < pan.size(); ++i) {
            field.value[1 + padded - pan.size() + i] = static_cast<std::uint8_t>(pan[i] - '0');
        }
        ByteString out(16);
        ToBytes(field.value, 16, out.data());
        return out;
    }
    // The rightmost 12 digits before the check digit, in nibbles 5 to 16.
    const std::string_view account = pan.substr(pan.size() - 13, 12);
    for (std::size_t i = 0; i < 12; ++i) {
        field.value[4 + i] = static_cast<std::uint8_t>(account[i] - '0');
    }
    ByteString out(8);
    ToBytes(field.value, 8, out.data());
    return out;
}

ByteString BuildPinBlock(int format, std::string_view pin, std::string_view pan, std::string_view fill) {
    CheckFormat(format);
    CheckPin(pin);
    ByteString panField;
    if (format == 0 || format == 3) {
        panField = PanField(format, pan);
    }
    const Wiped<std::string> fillText(FillNibbles(format, PinBlockFillLength(format, pin.size()), fill));

    Nibbles nibbles;
    auto& n = nibbles.value;
    n[0] = static_cast<std::uint8_t>(format);
    n[1] = static_cast<std::uint8_t>(pin.size());
    for (std::size_t i = 0; i < pin.size(); ++i) {
        n[2 + i] = static_cast<std::uint8_t>(pin[i] - '0');
    }
    const std::size_t fillStart = 2 + pin.size();
    const std::uint8_t fixedFill = format == 4 ? 0x0A : 0x0F;
    for (std::size_t i = fillStart; i < 16; ++i) {
        n[i] = fixedFill;
    }
    // Formats 1 and 3 take their fill after the PIN; format 4 in its second half.
    const std::size_t givenStart = format == 4 ? 16 : fillStart;
    for (std::size_t i = 0; i < fillText.value.size(); ++i) {
        n[givenStart + i] = static_cast<std::uint8_t>(HexDigitValue(fillText.value[i]));
    }

    const std::size_t size = PinBlockSize(format);
    ByteString block(size);
    ToBytes(n, size, block.data());
    XorInto(block.data(), panField);
    return block;
}

ByteString EncipherPinBlock(int format, Bytes clearBlock, Bytes key, std::string_view pan) {
    return CipherPinBlock(format, clearBlock, key, pan, true);
}

ByteString DecipherPinBlock(int format, Bytes encipheredBlock, Bytes key, std::string_view pan) {
    return CipherPinBlock(format, encipheredBlock, key, pan, false);
}

std::string ReadPinBlock(int format, Bytes clearBlock, std::string_view pan) {
    CheckBlock(format, clearBlock);
    Wiped<ByteString> plain(ByteString(clearBlock.begin(), clearBlock.end()));
    if (format == 0 || format == 3) {
        XorInto(plain.value.data(), PanField(format, pan));
    }
    Nibbles nibbles;
    auto& n = nibbles.value;
    ToNibbles(plain.value, n);

    if (n[0] != format) {
        Fail(PinRule::Control, std::string("The control nibble is ") + NibbleChar(n[0]) + "; a " +
                                   FormatName(format) + " PIN block starts with " + NibbleChar(format));
    }
    const std::size_t length = n[1];
    if (length < kMinPin || length > kMaxPin) {
        Fail(PinRule::LengthNibble, std::string("The PIN length nibble is ") + NibbleChar(n[1]) +
                                        "; a PIN has 4 to 12 digits (4 to C)");
    }
    Wiped<std::string> pin;
    for (std::size_t i = 2; i < 2 + length; ++i) {
        if (n[i] > 9) {
            Fail(PinRule::BlockDigit, "Nibble " + std::to_string(i + 1) + ", a PIN digit, is " +
                                          NibbleChar(n[i]) + "; PIN digits are 0 to 9");
        }
        pin.value += static_cast<char>('0' + n[i]);
    }
    for (std::size_t i = 2 + length; i < 16; ++i) {
        if (!FillAllowed(format, n[i])) {
            Fail(PinRule::BlockFill, "Nibble " + std::to_string(i + 1) + ", a fill nibble, is " +
                                         NibbleChar(n[i]) + "; " + FillRuleText(format));
        }
    }
    return pin.value;
}

std::string RandomFillText(std::size_t count, bool fromAtoF) {
    std::string text;
    std::uint8_t byte = 0;
    while (text.size() < count) {
        OsRandomBytes(&byte, 1);
        if (!fromAtoF) {
            text += NibbleChar(byte);
        } else if (byte < 252) {
            // 252 is the largest multiple of 6 in a byte: A to F stay equally likely.
            text += NibbleChar(static_cast<std::uint8_t>(10 + byte % 6));
        }
    }
    return text;
}

} // namespace rz
