#include "model/des_modes.h"

#include "ciphers/aes.h"
#include "ciphers/cmac.h"
#include "ciphers/des.h"
#include "ciphers/mac.h"
#include "core/hex.h"
#include "core/wipe.h"
#include "digests/crc.h"
#include "digests/keyed_digest.h"
#include "digests/md5.h"
#include "digests/sha1.h"
#include "digests/sha256.h"
#include "digests/transforms.h"
#include "model/des_page_view.h"

#include <algorithm>
#include <cctype>

namespace rz {

namespace {

using enum DesControl;

std::span<const std::uint8_t, 8> KeyBlock8(const ModeRun& r) {
    return r.keys.first<8>();
}
std::span<const std::uint8_t, 16> KeyBlock16(const ModeRun& r) {
    return r.keys.first<16>();
}
// An empty Key C selects two-key triple DES.
bool ThreeKeys(const ModeRun& r) {
    return !r.page.Text(TextEdit_KeyC).empty();
}
std::size_t ShiftBits(const ModeRun& r) {
    return static_cast<std::size_t>(std::max(0, r.page.Value(SpinEdit_Shift)));
}

ByteString RunDesEcb(const ModeRun& r) {
    return DesEcb(r.data, KeyBlock8(r), DirectionOf(r.encrypt));
}
ByteString RunNothing(const ModeRun&) {
    return {};
}
ByteString RunTripleDesEcb(const ModeRun& r) {
    const Direction direction = DirectionOf(r.encrypt);
    return ThreeKeys(r) ? TripleDesEcb3Key(r.data, r.keys, direction)
                        : TripleDesEcb2Key(r.data, KeyBlock16(r), direction);
}
ByteString RunTripleDesCbc(const ModeRun& r) {
    const Wiped<std::array<std::uint8_t, 8>> iv(InitialVectorFromText(r.page.Text(TextEdit_IV)));
    const Direction direction = DirectionOf(r.encrypt);
    return ThreeKeys(r) ? TripleDesCbc3Key(r.data, r.keys, direction, iv.value)
                        : TripleDesCbc2Key(r.data, KeyBlock16(r), direction, iv.value);
}
ByteString RunXor(const ModeRun& r) {
    const Wiped<std::string> a(r.page.Text(TextEdit_KeyA));
    const Wiped<std::string> b(r.page.Text(TextEdit_KeyB));
    return XorKeyTexts(a.value, b.value);
}
ByteString RunExpandAscii(const ModeRun& r) {
    return r.encrypt ? r.data : HexToBytes(r.text);
}
// The plain digest, or with the HMAC box checked the HMAC under Key A's text followed by Key B's,
// read as hexadecimal digits.
template <ByteString (*Digest)(Bytes), DigestId kAlgorithm> ByteString RunDigest(const ModeRun& r) {
    if (!r.page.Checked(CheckBox_HMAC)) {
        return Digest(r.data);
    }
    const Wiped<std::string> a(r.page.Text(TextEdit_KeyA));
    const Wiped<std::string> b(r.page.Text(TextEdit_KeyB));
    Wiped<std::string> text;
    text.value.reserve(a.value.size() + b.value.size());
    text.value.append(a.value).append(b.value);
    const Wiped<ByteString> key(HexToBytes(text.value));
    return KeyedDigest(key.value, r.data, kAlgorithm);
}
// The initial chaining value is always zero, whatever the IV field holds.
ByteString RunEmvMac(const ModeRun& r) {
    return EmvMac(r.data, KeyBlock8(r), KeyBlock16(r), std::array<std::uint8_t, 8>{});
}
ByteString RunAesEcb(const ModeRun& r) {
    return AesEcb(r.data, KeyBlock16(r), DirectionOf(r.encrypt));
}
// The IV field is not used.
ByteString RunAesCbc(const ModeRun& r) {
    return AesCbc(r.data, KeyBlock16(r), DirectionOf(r.encrypt));
}
ByteString RunDesSignature(const ModeRun& r) {
    return DesSignature(r.data, KeyBlock8(r));
}
ByteString RunGsmPacking(const ModeRun& r) {
    const bool withLength = r.page.Checked(CheckBox_WithLength);
    return r.encrypt ? PackSeptets(r.text, withLength) : BytesFromText(UnpackSeptets(r.text, withLength));
}
ByteString RunLeftShift(const ModeRun& r) {
    return ShiftDataLeft(r.text, ShiftBits(r));
}
ByteString RunRightShift(const ModeRun& r) {
    return ShiftDataRight(r.text, ShiftBits(r));
}
ByteString RunAesCmac(const ModeRun& r) {
    return AesCmac(r.data, KeyBlock16(r));
}
ByteString RunCrc32(const ModeRun& r) {
    return Crc32Result(r.page.Checked(RadioButton_DataHex) ? HexToBytes(r.text) : r.data,
                       HexValue32OrZero(r.page.Text(TextEdit_IV)));
}
// CRC16 takes hexadecimal text.
ByteString RunCrc16(const ModeRun& r) {
    return Crc16Result(r.page.Checked(RadioButton_DataASCIIText) ? BytesToHex(r.data) : r.text);
}

constexpr std::uint8_t kAB = kKeyA | kKeyB;
constexpr std::uint8_t kABC = kKeyA | kKeyB | kKeyC;

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

constexpr std::array<ModeInfo, 19> kModes = {{
    {.mode = 0,
     .radio = RadioButton_DesEcb,
     .caption = "DES ECB",
     .algo = 1,
     .keys = kKeyA,
     .encrypt = RunRule::KeyA,
     .key = KeyRole::Des,
     .run = RunDesEcb},
    {.mode = 1,
     .radio = RadioButton_DesCbc,
     .caption = "DES CBC",
     .algo = 2,
     .offered = false,
     .keys = kKeyA,
     .iv = true,
     .encrypt = RunRule::Unchanged,
     .key = KeyRole::Des,
     .run = RunNothing},
    {.mode = 2,
     .radio = RadioButton_3DesECB,
     .caption = "Triple DES ECB",
     .algo = 3,
     .keys = kABC,
     .encrypt = RunRule::KeysABC,
     .key = KeyRole::TripleDesEcb,
     .run = RunTripleDesEcb},
    {.mode = 3,
     .radio = RadioButton_3DesCBC,
     .caption = "Triple DES CBC",
     .algo = 4,
     .keys = kABC,
     .iv = true,
     .encrypt = RunRule::KeysABCAndIV,
     .key = KeyRole::TripleDes,
     .run = RunTripleDesCbc},
    {.mode = 4,
     .radio = RadioButton_XOR,
     .caption = "Key A XOR Key B",
     .algo = 5,
     .keys = kAB,
     .keyTextsOnly = true,
     .run = RunXor},
    {.mode = 5,
     .radio = RadioButton_ASCII,
     .caption = "Expand ASCII",
     .algo = 6,
     .data = DataForm::FixedText,
     .keepsBlanks = true,
     .javaOutput = true,
     .run = RunExpandAscii},
    {.mode = 6,
     .radio = RadioButton_SHA1,
     .caption = "SHA1",
     .algo = 7,
     .decrypt = false,
     .hmac = true,
     .run = RunDigest<Sha1Of, DigestId::Sha1>},
    {.mode = 7,
     .radio = RadioButton_SHA256,
     .caption = "SHA256",
     .hmac = true,
     .run = RunDigest<Sha256Of, DigestId::Sha256>},
    {.mode = 8,
     .radio = RadioButton_MD5,
     .caption = "MD5",
     .algo = 9,
     .decrypt = false,
     .hmac = true,
     .run = RunDigest<Md5Of, DigestId::Md5>},
    {.mode = 12,
     .radio = RadioButton_DesSignature,
     .caption = "Des Signature",
     .algo = 11,
     .keys = kKeyA,
     .encrypt = RunRule::KeyA,
     .decrypt = false,
     .key = KeyRole::Des,
     .run = RunDesSignature},
    {.mode = 9,
     .radio = RadioButton_EMVMAC,
     .caption = "EMV MAC",
     .algo = 8,
     .keys = kAB,
     .iv = true,
     .encrypt = RunRule::KeysAB,
     .decrypt = false,
     .key = KeyRole::TwoKeyDes,
     .run = RunEmvMac},
    {.mode = 16,
     .radio = RadioButton_AESCMAC,
     .caption = "AES CMAC",
     .algo = 12,
     .keys = kAB,
     .encrypt = RunRule::KeysAB,
     .decrypt = false,
     .key = KeyRole::Aes,
     .run = RunAesCmac},
    {.mode = 10,
     .radio = RadioButton_AES128_ECB,
     .caption = "AES 128 ECB",
     .algo = 10,
     .keys = kAB,
     .encrypt = RunRule::KeysAB,
     .key = KeyRole::Aes,
     .run = RunAesEcb},
    {.mode = 11,
     .radio = RadioButton_AES128_CBC,
     .caption = "AES 128 CBC",
     .keys = kAB,
     .encrypt = RunRule::KeysAB,
     .key = KeyRole::Aes,
     .run = RunAesCbc},
    {.mode = 17,
     .radio = RadioButton_Crc32,
     .caption = "CRC32",
     .algo = 13,
     .iv = true,
     .ivLength = 8,
     .decrypt = false,
     .data = DataForm::Text,
     .hexTextInHexForm = true,
     .run = RunCrc32},
    {.mode = 18,
     .radio = RadioButton_Crc16,
     .caption = "CRC16",
     .algo = 14,
     .decrypt = false,
     .data = DataForm::Text,
     .run = RunCrc16},
    {.mode = 14,
     .radio = RadioButton_LeftShift,
     .caption = "Left shift",
     .decrypt = false,
     .data = DataForm::Text,
     .shift = true,
     .run = RunLeftShift},
    {.mode = 15,
     .radio = RadioButton_RightShift,
     .caption = "Right shift",
     .decrypt = false,
     .data = DataForm::Text,
     .shift = true,
     .run = RunRightShift},
    {.mode = 13,
     .radio = RadioButton_GSM_Pack,
     .caption = "GSM Packing",
     .data = DataForm::FixedText,
     .withLength = true,
     .run = RunGsmPacking},
}};

// Each number from 0 to 18 once, each with a radio button of the mode group. (GCC's sanitizer build
// cannot compare function addresses in constant expressions, so `run` is not checked.)
constexpr bool ModesAreComplete() {
    std::array<int, 19> seen{};
    for (const ModeInfo& m : kModes) {
        if (m.mode < 0 || m.mode >= 19 || GroupOf(m.radio) != RadioGroup::Mode) {
            return false;
        }
        ++seen[static_cast<std::size_t>(m.mode)];
    }
    return std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; });
}
static_assert(ModesAreComplete());

const ModeInfo* ModeByNumber(int mode) {
    for (const auto& m : kModes) {
        if (m.mode == mode) {
            return &m;
        }
    }
    return nullptr;
}

const ModeInfo* ModeByAlgo(int algo) {
    for (const auto& m : kModes) {
        if (m.algo != 0 && m.algo == algo) {
            return &m;
        }
    }
    return nullptr;
}

const ModeInfo* ModeByCaption(std::string_view caption) {
    for (const auto& m : kModes) {
        if (EqualNoCase(m.caption, caption)) {
            return &m;
        }
    }
    return nullptr;
}

} // namespace rz
