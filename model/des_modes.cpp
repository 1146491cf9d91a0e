#include "model/des_modes.h"

#include "ciphers/aes_block.h"
#include "ciphers/cmac.h"
#include "ciphers/des_block.h"
#include "ciphers/mac.h"
#include "core/byte_order.h"
#include "core/errors.h"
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
#include <utility>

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

ByteString RunNothing(const ModeRun&) {
    return {};
}
// A prepared cipher over the data as it comes: each piece's completed blocks are handed on.
template <BlockCipher C> void CipherPieces(BlockStream<C> stream, ByteSource& data, const ByteSink& out) {
    ByteString buffer(ByteSource::kPieceBytes + C::kBlockSize);
    data.ForEachPiece([&](Bytes piece) {
        if (const std::size_t n = stream.Add(piece, buffer.data()); n > 0) {
            out(Bytes(buffer.data(), n));
        }
    });
    if (const std::size_t n = stream.Finish(buffer.data()); n > 0) {
        out(Bytes(buffer.data(), n));
    }
}
void CipherDesEcb(const ModeRun& r, ByteSource& data, const ByteSink& out) {
    const DesContext cipher = DesInit(KeyBlock8(r), DirectionOf(r.encrypt));
    CipherPieces(BlockStream(cipher), data, out);
}
// Two-key triple DES, or three-key with Key C applied first.
void CipherTripleDesEcb(const ModeRun& r, ByteSource& data, const ByteSink& out) {
    const Direction direction = DirectionOf(r.encrypt);
    const TripleDesContext cipher = ThreeKeys(r)
                                        ? TripleDesInit(r.keys, direction, TripleDesKeyOrder::ThirdKeyFirst)
                                        : TripleDesInit(KeyBlock16(r), direction);
    CipherPieces(BlockStream(cipher), data, out);
}
void CipherTripleDesCbc(const ModeRun& r, ByteSource& data, const ByteSink& out) {
    const Wiped<std::array<std::uint8_t, 8>> iv(InitialVectorFromText(r.page.Text(TextEdit_IV)));
    const Direction direction = DirectionOf(r.encrypt);
    const TripleDesContext cipher = ThreeKeys(r)
                                        ? TripleDesInit(r.keys, direction, TripleDesKeyOrder::FirstKeyFirst)
                                        : TripleDesInit(KeyBlock16(r), direction);
    CipherPieces(BlockStream(cipher, std::span<const std::uint8_t, 8>(iv.value)), data, out);
}
ByteString RunXor(const ModeRun& r) {
    const Wiped<std::string> a(r.page.Text(TextEdit_KeyA));
    const Wiped<std::string> b(r.page.Text(TextEdit_KeyB));
    return XorKeyTexts(a.value, b.value);
}
ByteString RunExpandAscii(const ModeRun& r) {
    return r.encrypt ? r.data : HexToBytes(r.text);
}
// The HMAC key: Key A's text followed directly by Key B's, read as hexadecimal digits. Bad key text
// is reported once the data text has been read, so that bad data is named first, as when the data
// is converted before the operation runs.
ByteString HmacKey(const ModeRun& r, DataReader& data) {
    const Wiped<std::string> a(r.page.Text(TextEdit_KeyA));
    const Wiped<std::string> b(r.page.Text(TextEdit_KeyB));
    Wiped<std::string> text;
    text.value.reserve(a.value.size() + b.value.size());
    text.value.append(a.value).append(b.value);
    try {
        return HexToBytes(text.value);
    } catch (const ConversionError&) {
        data.ForEachPiece([](Bytes) {});
        throw;
    }
}
// The plain digest, or with the HMAC box checked the HMAC under the key above.
template <typename Algorithm, DigestId kAlgorithm> ByteString RunDigest(const ModeRun& r, DataReader& data) {
    if (!r.page.Checked(CheckBox_HMAC)) {
        DigestState<Algorithm> state;
        DigestStart(state);
        data.ForEachPiece([&state](Bytes piece) { DigestAdd(state, piece); });
        return DigestFinish(state);
    }
    const Wiped<ByteString> key(HmacKey(r, data));
    KeyedDigestState state(key.value, kAlgorithm);
    data.ForEachPiece([&state](Bytes piece) { state.Add(piece); });
    return state.Finish();
}
// Any of the incremental MACs over the data.
template <class State> ByteString MacOf(State& state, DataReader& data) {
    data.ForEachPiece([&state](Bytes piece) { state.Add(piece); });
    return state.Finish();
}
// The initial chaining value is always zero, whatever the IV field holds.
ByteString RunEmvMac(const ModeRun& r, DataReader& data) {
    EmvMacState state(KeyBlock8(r), KeyBlock16(r), std::array<std::uint8_t, 8>{});
    return MacOf(state, data);
}
void CipherAesEcb(const ModeRun& r, ByteSource& data, const ByteSink& out) {
    const AesContext cipher = AesInit(KeyBlock16(r), DirectionOf(r.encrypt));
    CipherPieces(BlockStream(cipher), data, out);
}
// The IV field is not used: the chain starts at zero.
void CipherAesCbc(const ModeRun& r, ByteSource& data, const ByteSink& out) {
    const AesContext cipher = AesInit(KeyBlock16(r), DirectionOf(r.encrypt));
    constexpr std::array<std::uint8_t, 16> kZero{};
    CipherPieces(BlockStream(cipher, std::span<const std::uint8_t, 16>(kZero)), data, out);
}
ByteString RunDesSignature(const ModeRun& r, DataReader& data) {
    DesSignatureState state(KeyBlock8(r));
    return MacOf(state, data);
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
ByteString RunAesCmac(const ModeRun& r, DataReader& data) {
    AesCmacState state(KeyBlock16(r));
    return MacOf(state, data);
}
// Each piece continues the checksum of those before it.
ByteString RunCrc32(const ModeRun& r, DataReader& data) {
    std::uint32_t crc = HexValue32OrZero(r.page.Text(TextEdit_IV));
    data.ForEachPiece([&crc](Bytes piece) { crc = Crc32Of(piece, piece.size(), crc); });
    return Crc32Result({}, crc);
}
// CRC16 reads hexadecimal text, which "ASCII Text" data becomes first, so the checksum runs over
// the data bytes either way; a bad pair gives zero.
ByteString RunCrc16(const ModeRun&, DataReader& data) {
    std::uint16_t crc = 0;
    try {
        data.ForEachPiece([&crc](Bytes piece) { crc = Crc16Add(crc, piece); });
    } catch (const ConversionError&) {
        crc = 0;
    }
    ByteString result(2);
    StoreBigEndian(result.data(), crc);
    return result;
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

std::string_view WholeDataText::NextPiece() {
    return std::exchange(m_text, {});
}

KeptBytes::KeptBytes(ByteSource& source) {
    source.ForEachPiece([this](Bytes piece) {
        if (m_chunks.empty() || m_chunks.back().size() + piece.size() > kChunk) {
            m_chunks.emplace_back().reserve(std::max(kChunk, piece.size()));
        }
        m_chunks.back().insert(m_chunks.back().end(), piece.begin(), piece.end());
    });
}

void KeptBytes::ForEachPiece(const ByteSink& add) {
    for (const ByteString& chunk : m_chunks) {
        for (Bytes rest = chunk; !rest.empty();) {
            const Bytes piece = rest.first(std::min(rest.size(), kPieceBytes));
            rest = rest.subspan(piece.size());
            add(piece);
        }
    }
}

namespace {

bool HexReading(DataReading reading) {
    return reading == DataReading::HexDigits || reading == DataReading::HexDigitsNoBlanks;
}

// Copies text to out without line breaks, and without blanks and tabs when asked, in one pass:
// every character is written, and the write position moves on only past the kept ones.
std::size_t CopyKept(std::string_view text, std::uint8_t* out, bool blanksToo) {
    std::uint8_t* o = out;
    for (const char c : text) {
        *o = static_cast<std::uint8_t>(c);
        const bool dropped = c == '\r' || c == '\n' || (blanksToo && (c == ' ' || c == '\t'));
        o += dropped ? 0 : 1;
    }
    return static_cast<std::size_t>(o - out);
}

} // namespace

DataReader::DataReader(DataText& text, DataReading reading)
    : m_text(text), m_reading(reading),
      m_decoder(reading == DataReading::HexDigitsNoBlanks ? HexSkip::LineBreaksAndBlanks
                                                          : HexSkip::LineBreaks) {}

std::size_t DataReader::Read(std::string_view text, std::uint8_t* out) {
    if (HexReading(m_reading)) {
        return m_decoder.Add(text, out);
    }
    return CopyKept(text, out, m_reading == DataReading::CharactersNoBlanks);
}

std::size_t DataReader::Finish(std::uint8_t* out) {
    return HexReading(m_reading) ? m_decoder.Finish(out) : 0;
}

void DataReader::ForEachPiece(const ByteSink& add) {
    ByteString buffer(kPieceBytes);
    for (std::string_view piece = m_text.NextPiece(); !piece.empty(); piece = m_text.NextPiece()) {
        while (!piece.empty()) {
            const std::string_view part = piece.substr(0, kPieceBytes);
            piece.remove_prefix(part.size());
            if (const std::size_t n = Read(part, buffer.data()); n > 0) {
                add(Bytes(buffer.data(), n));
            }
        }
    }
    if (const std::size_t n = Finish(buffer.data()); n > 0) {
        add(Bytes(buffer.data(), n));
    }
}

// Each piece is read straight into the room after the bytes so far; a known length sizes the
// buffer once.
template <class Buffer> void DataReader::AppendAll(Buffer& out) {
    const bool hex = HexReading(m_reading);
    const auto room = [hex](std::size_t text) { return hex ? text / 2 + 1 : text; };
    out.reserve(room(m_text.SizeHint()) + 1);
    for (std::string_view piece = m_text.NextPiece(); !piece.empty(); piece = m_text.NextPiece()) {
        const std::size_t at = out.size();
        out.resize(at + room(piece.size()));
        out.resize(at + Read(piece, reinterpret_cast<std::uint8_t*>(out.data()) + at));
    }
    const std::size_t at = out.size();
    out.resize(at + 1);
    out.resize(at + Finish(reinterpret_cast<std::uint8_t*>(out.data()) + at));
}

ByteString DataReader::ReadAll() {
    ByteString out;
    AppendAll(out);
    return out;
}

std::string DataReader::ReadAllText() {
    std::string out;
    AppendAll(out);
    return out;
}

constexpr std::array<ModeInfo, 19> kModes = {{
    {.mode = 0,
     .radio = RadioButton_DesEcb,
     .caption = "DES ECB",
     .algo = 1,
     .keys = kKeyA,
     .encrypt = RunRule::KeyA,
     .key = KeyRole::Des,
     .cipher = CipherDesEcb},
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
     .cipher = CipherTripleDesEcb},
    {.mode = 3,
     .radio = RadioButton_3DesCBC,
     .caption = "Triple DES CBC",
     .algo = 4,
     .keys = kABC,
     .iv = true,
     .encrypt = RunRule::KeysABCAndIV,
     .key = KeyRole::TripleDes,
     .cipher = CipherTripleDesCbc},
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
     .stream = RunDigest<Sha1Algorithm, DigestId::Sha1>},
    {.mode = 7,
     .radio = RadioButton_SHA256,
     .caption = "SHA256",
     .hmac = true,
     .stream = RunDigest<Sha256Algorithm, DigestId::Sha256>},
    {.mode = 8,
     .radio = RadioButton_MD5,
     .caption = "MD5",
     .algo = 9,
     .decrypt = false,
     .hmac = true,
     .stream = RunDigest<Md5Algorithm, DigestId::Md5>},
    {.mode = 12,
     .radio = RadioButton_DesSignature,
     .caption = "Des Signature",
     .algo = 11,
     .keys = kKeyA,
     .encrypt = RunRule::KeyA,
     .decrypt = false,
     .key = KeyRole::Des,
     .stream = RunDesSignature},
    {.mode = 9,
     .radio = RadioButton_EMVMAC,
     .caption = "EMV MAC",
     .algo = 8,
     .keys = kAB,
     .iv = true,
     .encrypt = RunRule::KeysAB,
     .decrypt = false,
     .key = KeyRole::TwoKeyDes,
     .stream = RunEmvMac},
    {.mode = 16,
     .radio = RadioButton_AESCMAC,
     .caption = "AES CMAC",
     .algo = 12,
     .keys = kAB,
     .encrypt = RunRule::KeysAB,
     .decrypt = false,
     .key = KeyRole::Aes,
     .stream = RunAesCmac},
    {.mode = 10,
     .radio = RadioButton_AES128_ECB,
     .caption = "AES 128 ECB",
     .algo = 10,
     .keys = kAB,
     .encrypt = RunRule::KeysAB,
     .key = KeyRole::Aes,
     .cipher = CipherAesEcb},
    {.mode = 11,
     .radio = RadioButton_AES128_CBC,
     .caption = "AES 128 CBC",
     .keys = kAB,
     .encrypt = RunRule::KeysAB,
     .key = KeyRole::Aes,
     .cipher = CipherAesCbc},
    {.mode = 17,
     .radio = RadioButton_Crc32,
     .caption = "CRC32",
     .algo = 13,
     .iv = true,
     .ivLength = 8,
     .decrypt = false,
     .data = DataForm::Text,
     .hexTextInHexForm = true,
     .stream = RunCrc32},
    {.mode = 18,
     .radio = RadioButton_Crc16,
     .caption = "CRC16",
     .algo = 14,
     .decrypt = false,
     .data = DataForm::Text,
     .stream = RunCrc16},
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
