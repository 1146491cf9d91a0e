#include "model/des_key_notes.h"

#include "ciphers/key_check.h"
#include "core/errors.h"
#include "core/hex.h"
#include "core/wipe.h"
#include "model/des_page_view.h"

#include <algorithm>

namespace rz {

namespace {

using enum DesControl;

constexpr std::size_t kKeyDigits = 16;
constexpr std::size_t kNoteCount = 5;

bool IsNoted(DesControl c) {
    return static_cast<std::size_t>(c) < kNoteCount;
}

FieldNote& NoteOf(DesPageNotes& notes, DesControl c) {
    return notes.fields[static_cast<std::size_t>(c)];
}

bool IsWholeKey(std::string_view text) {
    return text.size() == kKeyDigits && std::all_of(text.begin(), text.end(), IsHexDigit);
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// "characters 5-6" in a line edit; "line 2, column 5" in the multi-line data.
std::string Where(std::string_view text, const BadPair& bad, bool lines) {
    if (lines) {
        const std::string_view before = text.substr(0, bad.start);
        const std::size_t line = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
        const std::size_t lineStart = before.rfind('\n');
        const std::size_t column =
            lineStart == std::string_view::npos ? bad.start + 1 : bad.start - lineStart;
        return "line " + std::to_string(line) + ", column " + std::to_string(column);
    }
    if (bad.length == 1) {
        return "character " + std::to_string(bad.start + 1);
    }
    return "characters " + std::to_string(bad.start + 1) + "-" + std::to_string(bad.start + bad.length);
}

void Flag(FieldNote& note, std::string_view text, const BadPair& bad, bool lines, const std::string& effect) {
    note.tip = "Pair " + std::to_string(bad.pair) + " " + Quoted(bad.text) + " (" + Where(text, bad, lines) +
               ") is not hexadecimal: " + effect;
    note.bad = bad;
}

std::string StopsWithConversionError(const BadPair& bad) {
    return "a run stops with " + std::string(ConversionError(bad.text).what());
}

const std::string kReadAsZero = "a run reads it as 00";

// Key A followed directly by Key B, read strictly as the HMAC key: the pair named is marked in
// the field where it starts.
void NoteHmacKey(DesPageNotes& notes, const std::string& a, const std::string& b) {
    const std::optional<BadPair> bad = FirstBadPair(a + b);
    if (!bad) {
        return;
    }
    BadPair inField = *bad;
    DesControl field = TextEdit_KeyA;
    if (bad->start >= a.size()) {
        field = TextEdit_KeyB;
        inField.start -= a.size();
    } else {
        inField.length = std::min(inField.length, a.size() - inField.start);
    }
    Flag(NoteOf(notes, field), field == TextEdit_KeyA ? a : b, inField, false,
         StopsWithConversionError(*bad));
}

// The check value of the operation's key, and each DES key's own check value and parity.
void NoteKeys(DesPageNotes& notes, const IDesPageView& page, KeyRole role) {
    const std::array<DesControl, 3> fields = {TextEdit_KeyA, TextEdit_KeyB, TextEdit_KeyC};
    const std::array<const char*, 3> names = {"Key A", "Key B", "Key C"};
    std::array<Wiped<ByteString>, 3> keys;
    std::array<bool, 3> whole{};
    std::array<std::string, 3> texts;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        texts[i] = page.Text(fields[i]);
        whole[i] = IsWholeKey(texts[i]);
        if (whole[i]) {
            keys[i].value = HexToBytes(texts[i]);
        }
    }
    const std::size_t used = role == KeyRole::Des                                   ? 1
                             : (role == KeyRole::TwoKeyDes || role == KeyRole::Aes) ? 2
                                                                                    : 3;
    for (std::size_t i = 0; i < used && role != KeyRole::Aes; ++i) {
        FieldNote& note = NoteOf(notes, fields[i]);
        if (whole[i] && !note.bad) {
            note.tip = KcvCaption(keys[i].value, KeyRole::Des) + " of " + names[i] + " alone";
            note.parity = ParityCaption(keys[i].value);
            note.canAdjustParity = CountEvenParityBytes(keys[i].value) != 0;
        }
    }

    Wiped<ByteString> key;
    for (std::size_t i = 0; i < used; ++i) {
        // An empty Key C selects two-key triple DES.
        if (i == 2 && texts[2].empty()) {
            break;
        }
        if (!whole[i]) {
            return;
        }
        key.value.insert(key.value.end(), keys[i].value.begin(), keys[i].value.end());
    }
    notes.kcv = KcvCaption(key.value, role);
}

} // namespace

const FieldNote& DesPageNotes::Of(DesControl field) const {
    static const FieldNote kNone;
    return IsNoted(field) ? fields[static_cast<std::size_t>(field)] : kNone;
}

std::string KcvCaption(Bytes key, KeyRole role) {
    if (role == KeyRole::Aes) {
        if (key.size() != 16) {
            throw RzError("An AES-128 key has 16 bytes, not " + std::to_string(key.size()));
        }
        const std::span<const std::uint8_t, 16> aes(key.data(), 16);
        return "KCV CMAC " + BytesToHex(AesCmacKcv(aes)) + ", zero block " + BytesToHex(AesZeroBlockKcv(aes));
    }
    const TripleDesKeyOrder order =
        role == KeyRole::TripleDesEcb ? TripleDesKeyOrder::ThirdKeyFirst : TripleDesKeyOrder::FirstKeyFirst;
    return "KCV " + BytesToHex(DesKcv(key, order));
}

std::string ParityCaption(Bytes key) {
    const std::size_t even = CountEvenParityBytes(key);
    if (even == 0) {
        return "odd parity";
    }
    return "even parity: " + std::to_string(even) + (even == 1 ? " byte" : " bytes");
}

std::optional<BadPair> FirstBadPair(std::string_view text) {
    for (std::size_t start = 0; start < text.size(); start += 2) {
        const std::string_view pair = text.substr(start, 2);
        if (!std::all_of(pair.begin(), pair.end(), IsHexDigit)) {
            return BadPair{start / 2 + 1, start, pair.size(), std::string(pair)};
        }
    }
    return std::nullopt;
}

std::optional<BadPair> FirstBadDataPair(std::string_view text, bool keepBlanks) {
    // One pass over the text the run converts (line breaks skipped, blanks and tabs too unless
    // kept), two kept characters a pair, with where the pair's first character stood.
    std::size_t pairs = 0;
    std::size_t first = 0;
    bool open = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n' || (!keepBlanks && (c == ' ' || c == '\t'))) {
            continue;
        }
        if (!open) {
            first = i;
            open = true;
            continue;
        }
        open = false;
        ++pairs;
        if (!IsHexDigit(text[first]) || !IsHexDigit(c)) {
            return BadPair{pairs, first, i - first + 1, std::string{text[first], c}};
        }
    }
    if (open && !IsHexDigit(text[first])) {
        return BadPair{pairs + 1, first, 1, std::string(1, text[first])};
    }
    return std::nullopt;
}

std::function<FieldNote()> DataNoteSource(const IDesPageView& page, const ModeInfo& mode) {
    const bool hexForm = page.Checked(RadioButton_DataHex);
    if (!hexForm || (mode.data != DataForm::ByForm && !mode.hexTextInHexForm)) {
        return [] { return FieldNote{}; };
    }
    return [text = page.TextSource(Memo_Data), keepBlanks = mode.keepsBlanks] {
        FieldNote note;
        const std::string data = text();
        if (const std::optional<BadPair> bad = FirstBadDataPair(data, keepBlanks)) {
            Flag(note, data, *bad, true, StopsWithConversionError(*bad));
        }
        return note;
    };
}

DesPageNotes NotesOf(const IDesPageView& page, const ModeInfo& mode, bool withData) {
    DesPageNotes notes;
    const Wiped<std::string> keyA(page.Text(TextEdit_KeyA));
    const Wiped<std::string> keyB(page.Text(TextEdit_KeyB));
    const std::string& a = keyA.value;
    const std::string& b = keyB.value;
    const bool hmac = mode.hmac && page.Checked(CheckBox_HMAC);

    // The run checks Key A's eight pairs whenever Key A is enabled (with the HMAC box checked too),
    // before anything else reads a key.
    const bool checkKeyA = page.Enabled(TextEdit_KeyA) && !mode.keyTextsOnly;
    const std::optional<BadPair> badA = checkKeyA ? FirstBadPair(a.substr(0, kKeyDigits)) : std::nullopt;
    if (badA) {
        Flag(NoteOf(notes, TextEdit_KeyA), a, *badA, false,
             "Encrypt and Decrypt stop with \"Wrong (non Hexa) Key Code\"");
    }
    if (hmac) {
        if (!badA) {
            NoteHmacKey(notes, a, b);
        }
    } else {
        // The other fields, and Key A in the XOR of the key texts, are read leniently.
        for (const DesControl field : {TextEdit_KeyA, TextEdit_KeyB, TextEdit_KeyC, TextEdit_IV}) {
            if (!page.Enabled(field) || (field == TextEdit_KeyA && checkKeyA)) {
                continue;
            }
            const std::string text = page.Text(field);
            if (const std::optional<BadPair> bad = FirstBadPair(text)) {
                Flag(NoteOf(notes, field), text, *bad, false, kReadAsZero);
            }
        }
    }

    if (withData) {
        NoteOf(notes, Memo_Data) = DataNoteSource(page, mode)();
    }

    if (mode.key != KeyRole::None && !hmac) {
        NoteKeys(notes, page, mode.key);
    }
    return notes;
}

std::optional<std::string> OddParityKeyText(std::string_view text) {
    if (!IsWholeKey(text)) {
        return std::nullopt;
    }
    const Wiped<ByteString> bytes(HexToBytes(text));
    const Wiped<ByteString> adjusted(OddParityAdjusted(bytes.value));
    return BytesToHex(adjusted.value);
}

} // namespace rz
