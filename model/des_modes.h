#pragma once

#include "core/bytestring.h"
#include "core/hex.h"
#include "model/des_controls.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rz {

class IDesPageView;

// When a mode enables Encrypt; "16" means a field's text has exactly 16 characters.
enum class RunRule : std::uint8_t {
    Always,
    Unchanged,   // left as it was
    KeyA,        // Key A 16
    KeysAB,      // Key A 16 and Key B 16
    KeysABC,     // Key A 16, Key B 16, and Key C 16 or empty
    KeysABCAndIV // as KeysABC, and IV 16
};

// The key fields a mode enables.
enum KeyFields : std::uint8_t { kNoKeys = 0, kKeyA = 1, kKeyB = 2, kKeyC = 4 };

// The key a mode's operation runs under, for its check value: single DES under Key A, two-key
// triple DES under Key A and Key B, triple DES with Key C optional (three-key ECB applies Key C
// first), AES-128 under Key A and Key B.
enum class KeyRole : std::uint8_t { None, Des, TwoKeyDes, TripleDes, TripleDesEcb, Aes };

// How a mode reads the data text.
enum class DataForm : std::uint8_t {
    ByForm,   // hexadecimal digits in "Hex" form, the characters in "ASCII Text" form
    Text,     // the characters, whatever the form
    FixedText // the characters; the form buttons are disabled and Decrypt shows the result as text
};

// The Data text of one run, in pieces: the window hands its whole text as one piece, the command
// line a file or standard input piece by piece.
class DataText {
public:
    virtual ~DataText() = default;
    // The next piece, valid until the next call; an empty piece at the end. A read error raises
    // RzError.
    virtual std::string_view NextPiece() = 0;
    // The whole text's length when it is known before reading, else 0; it only sizes buffers.
    virtual std::size_t SizeHint() const { return 0; }
    // Whether the text can be read once more from its beginning (a file can, a pipe cannot), and
    // the start of that reading: the next piece is the first again.
    virtual bool CanReadAgain() const { return false; }
    virtual void ReadAgain() {}
};

// A text that is one piece.
class WholeDataText final : public DataText {
public:
    explicit WholeDataText(std::string_view text) : m_whole(text), m_text(text) {}
    std::string_view NextPiece() override;
    std::size_t SizeHint() const override { return m_whole.size(); }
    bool CanReadAgain() const override { return true; }
    void ReadAgain() override { m_text = m_whole; }

private:
    std::string_view m_whole;
    std::string_view m_text;
};

// How a run reads its data text.
enum class DataReading : std::uint8_t {
    Characters,         // one byte a character; line breaks dropped
    CharactersNoBlanks, // the same, blanks and tabs dropped too
    HexDigits,          // HexToBytes of the text with line breaks dropped
    HexDigitsNoBlanks   // HexToBytes of the text with line breaks, blanks and tabs dropped
};

// Where the bytes of a run go, piece by piece.
using ByteSink = std::function<void(Bytes)>;

// The data bytes of a run handed over in pieces of at most kPieceBytes.
class ByteSource {
public:
    static constexpr std::size_t kPieceBytes = 32 * 1024;

    virtual ~ByteSource() = default;
    // Hands the bytes to add in pieces, up to the end of the data.
    virtual void ForEachPiece(const ByteSink& add) = 0;
};

// Every byte another source hands over, kept in chunks (no buffer grows by copying) and handed over
// again in pieces.
class KeptBytes final : public ByteSource {
public:
    explicit KeptBytes(ByteSource& source);
    void ForEachPiece(const ByteSink& add) override;

private:
    static constexpr std::size_t kChunk = 32 * kPieceBytes;
    std::vector<ByteString> m_chunks;
};

// The data of one run read from its text as it comes: piece by piece for the operations that
// work incrementally, or all at once into a buffer sized once when the text's length is known.
// Bad hexadecimal text raises the ConversionError HexToBytes gives for the whole text.
class DataReader final : public ByteSource {
public:
    DataReader(DataText& text, DataReading reading);

    void ForEachPiece(const ByteSink& add) override;
    ByteString ReadAll();
    std::string ReadAllText();

private:
    template <class Buffer> void AppendAll(Buffer& out);
    // Reads text into out, which has room for text.size() bytes; returns the count written.
    std::size_t Read(std::string_view text, std::uint8_t* out);
    std::size_t Finish(std::uint8_t* out);

    DataText& m_text;
    DataReading m_reading;
    HexDecoder m_decoder;
};

// What one run hands to a mode's operation: the direction, the data text (line breaks removed,
// blanks too where the form asks) for modes that read it as text, the data bytes for the others,
// Key A, Key B and Key C as 24 bytes, and the page for the fields an operation reads itself.
struct ModeRun {
    bool encrypt;
    const std::string& text;
    const ByteString& data;
    std::span<const std::uint8_t, 24> keys;
    const IDesPageView& page;
};

// One operation mode of the "DES" page.
struct ModeInfo {
    int mode = 0;
    DesControl radio = DesControl::RadioButton_DesEcb;
    std::string_view caption;
    int algo = 0;                      // the settings file's number ("Algo"), 0 for none
    bool offered = true;               // its radio button is enabled
    std::uint8_t keys = kNoKeys;       // KeyFields enabled
    bool iv = false;                   // IV enabled
    int ivLength = 16;                 // the IV field's maximum length
    RunRule encrypt = RunRule::Always; // when Encrypt is enabled
    bool decrypt = true;               // Decrypt follows Encrypt; otherwise it is disabled
    bool hmac = false;                 // the HMAC box is enabled
    DataForm data = DataForm::ByForm;  // how the data text is read
    bool keepsBlanks = false;          // blanks and tabs stay in the data text in "Hex" form too
    bool hexTextInHexForm = false;     // reads its text form strictly as hex digits in "Hex" form
    KeyRole key = KeyRole::None;       // the key the operation runs under
    bool shift = false;                // the shift spin edit is enabled
    bool withLength = false;           // the "+Len" box is enabled
    bool javaOutput = false;           // "Java byte" output is allowed
    // The result comes from the key texts alone: the key blocks and data are not read.
    bool keyTextsOnly = false;
    // The operation over the whole data, or (for digests, MACs and checksums) over the data read
    // piece by piece, or a cipher below; a mode has one of the three.
    ByteString (*run)(const ModeRun&) = nullptr;
    ByteString (*stream)(const ModeRun&, DataReader&) = nullptr;
    // A cipher in ECB or CBC over data read as bytes ("ByForm"): the result bytes handed on as the
    // data comes, so that a run of any size keeps a few pieces in memory.
    void (*cipher)(const ModeRun&, ByteSource&, const ByteSink&) = nullptr;
};

// The nineteen modes in the order the mode update tests their radio buttons.
extern const std::array<ModeInfo, 19> kModes;

// The five captions without a mode, always disabled.
struct DisabledCaption {
    DesControl radio;
    std::string_view caption;
};
inline constexpr std::array<DisabledCaption, 5> kDisabledCaptions = {{
    {DesControl::RadioButton_Blowfish, "Blowfish"},
    {DesControl::RadioButton_DSTU4145, "DSTU 4145-2002"},
    {DesControl::RadioButton_GOST28147, "GOST 28147-89"},
    {DesControl::RadioButton_GOST34310, "GOST 34.310-95"},
    {DesControl::RadioButton_SwapNibbles, "Swap Nibbles"},
}};

const ModeInfo* ModeByNumber(int mode);
const ModeInfo* ModeByAlgo(int algo);
const ModeInfo* ModeByCaption(std::string_view caption); // case-insensitive

} // namespace rz
