/*
 * Drives the "DES" page through the view interface: Initialize sets the defaults, a mode or
 * data-form radio click (RadioButton_3DesECBClick) stores the checked mode's number in
 * m_operationMode and enables the fields that kModes gives it, and UpdateRunButtons enables
 * Encrypt and Decrypt by the mode's run rule. A run goes ReadRun (key texts to 24 key bytes, then
 * a snapshot of the page), optionally BeginRun (the Data text source), then ComputeRun, which
 * wraps the data in a DataText, and Compute, which dispatches to the mode's cipher, stream or run.
 * The result is formatted by ResultText, or piece by piece by ResultPieces, and EndRun puts it in
 * the Result memo. The command-line overloads take their data as a DataText and may hand the
 * result text to a sink as it forms.
 */
#include "model/des_page_model.h"

#include "core/errors.h"
#include "core/hex.h"
#include "core/wipe.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

namespace rz {

namespace {

using enum DesControl;

// Characters in a full key or IV text: sixteen hexadecimal digits, that is eight bytes.
constexpr int kKeyLength = 16;
constexpr char kLineBreak[] = "\r\n";

// Whether the mode of the selected mode radio button has the property (a member flag or a
// predicate). A radio button's state counts whether or not it is enabled.
template <class Property> bool SelectedModeHas(const IDesPageView& view, Property property) {
    // Reads the radios themselves, not m_operationMode, so it answers correctly even before the
    // mode number is updated; std::invoke takes either a member pointer such as
    // &ModeInfo::withLength or a function such as FixedForm.
    return std::any_of(kModes.begin(), kModes.end(),
                       [&](const ModeInfo& m) { return std::invoke(property, m) && view.Checked(m.radio); });
}

bool FixedForm(const ModeInfo& m) {
    return m.data == DataForm::FixedText;
}

// The text without the characters drop marks, in one pass into a buffer sized once: every
// character is written, and the write position moves on only past the kept ones.
template <class Drop> std::string Without(std::string_view text, Drop drop) {
    // Example dropping blanks from "a b": 'a' goes to position 0 and o moves to 1, ' ' is written
    // at 1 and o stays, 'b' overwrites position 1 and o moves to 2, so the resize leaves "ab".
    std::string out(text.size(), '\0');
    char* o = out.data();
    for (const char c : text) {
        *o = c;
        o += drop(c) ? 0 : 1;
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

std::string WithoutBlanks(std::string_view text, bool tabsToo) {
    // With tabsToo false only spaces go; tabs stay.
    return Without(text, [tabsToo](char c) { return c == ' ' || (tabsToo && c == '\t'); });
}

// "(byte)'c', " for each byte, without the last separator.
std::string JavaBytes(Bytes bytes) {
    constexpr std::string_view kOpen = "(byte)'";
    constexpr std::string_view kClose = "', ";
    // Eleven characters per byte: seven for the opening, the byte itself, three for the closing.
    constexpr std::size_t kEach = kOpen.size() + 1 + kClose.size();
    if (bytes.empty()) {
        return {};
    }
    std::string out(bytes.size() * kEach, '\0');
    char* o = out.data();
    for (const std::uint8_t b : bytes) {
        std::memcpy(o, kOpen.data(), kOpen.size());
        // The byte is written raw between the quotes, without any escaping.
        o[kOpen.size()] = static_cast<char>(b);
        std::memcpy(o + kOpen.size() + 1, kClose.data(), kClose.size());
        o += kEach;
    }
    // Removes the ", " after the last byte and keeps its closing quote; one byte 'A' gives
    // "(byte)'A', " (11 characters) cut to "(byte)'A'".
    out.resize(out.size() - 2);
    return out;
}

// The formatted result: spaced hexadecimal, Java byte literals, or both as the output choices say.
std::string ResultText(Bytes bytes, const IDesPageView& page) {
    std::string text;
    // A last hex line shorter than sixteen bytes is still open: Java output would continue it.
    bool openLine = false;
    if (page.Checked(RadioButton_HexOutput)) {
        text = BytesToSpacedHex(bytes, kLineBreak);
        // Example: 20 bytes make a full line and one of four bytes, so openLine is true and no
        // line break is added before the Java text; 32 bytes end on a full line, so one is added.
        openLine = bytes.size() % 16 != 0;
    }
    if (page.Checked(RadioButton_JavaOutput)) {
        const std::string java = JavaBytes(bytes);
        // No break when either part is empty, so empty bytes give an empty text.
        if (!text.empty() && !openLine && !java.empty()) {
            text += kLineBreak;
        }
        text += java;
    }
    return text;
}

// The Result text of bytes given in pieces, handed on as it is formed: spaced hexadecimal by whole
// lines (the bytes of an unfinished line wait for more), or Java byte literals. With both output
// choices the bytes are kept for ResultText at the end.
class ResultPieces {
public:
    // The output choices are read once here; later changes on the page do not affect this result.
    ResultPieces(const IDesPageView& page, const TextSink& out)
        : m_page(page), m_out(out), m_hex(page.Checked(RadioButton_HexOutput)),
          m_java(page.Checked(RadioButton_JavaOutput)) {}

    void Add(Bytes bytes) {
        // With both choices the exact layout depends on the total length (see ResultText), so
        // everything is kept and formatted once in Finish.
        if (m_hex && m_java) {
            m_kept.insert(m_kept.end(), bytes.begin(), bytes.end());
        } else if (m_java) {
            if (!bytes.empty()) {
                // Pieces after the first are joined by the separator that JavaBytes leaves off its
                // last byte.
                Put(m_started ? ", " : "");
                Put(JavaBytes(bytes));
            }
        } else if (m_hex) {
            AddHex(bytes);
        }
    }

    // Must be called once after the last Add; it writes whatever is still held back.
    void Finish() {
        if (m_hex && m_java) {
            Put(ResultText(m_kept, m_page));
        } else if (m_hex && !m_line.empty()) {
            PutLines(m_line);
        }
    }

private:
    static constexpr std::size_t kLine = 16;

    void AddHex(Bytes bytes) {
        if (!m_line.empty()) {
            // Completes the pending line first. Example: 10 bytes waiting and 20 added: 6 are
            // taken, the full line of 16 is put out, and the other 14 wait as the new partial
            // line.
            const std::size_t take = std::min(kLine - m_line.size(), bytes.size());
            m_line.insert(m_line.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
            bytes = bytes.subspan(take);
            if (m_line.size() < kLine) {
                return;
            }
            PutLines(m_line);
            m_line.clear();
        }
        // Whole lines only, rounded down: 37 bytes put out 32 and leave 5 waiting.
        const std::size_t whole = bytes.size() / kLine * kLine;
        if (whole > 0) {
            PutLines(bytes.first(whole));
        }
        m_line.assign(bytes.begin() + static_cast<std::ptrdiff_t>(whole), bytes.end());
    }
    // Lines after those before, joined to them by a line break.
    void PutLines(Bytes bytes) {
        // A line break before every batch after the first output, so batches join exactly as one
        // BytesToSpacedHex call would lay them out.
        Put(m_started ? kLineBreak : "");
        Put(BytesToSpacedHex(bytes, kLineBreak));
    }
    void Put(std::string_view text) {
        // Empty text is neither passed on nor counted as a start.
        if (!text.empty()) {
            m_out(text);
            m_started = true;
        }
    }

    const IDesPageView& m_page;
    // Held by reference: the sink must outlive this object.
    const TextSink& m_out;
    bool m_hex;
    bool m_java;
    bool m_started = false;
    ByteString m_line; // an unfinished line of spaced hex
    ByteString m_kept; // everything, with both output choices
};

// The page's single-line fields, choices and values as they were read: what an operation may read
// besides the data. It takes no writes.
class PageSnapshot final : public IDesPageView {
public:
    // Copies each control's state by its kind; controls of any other kind keep only their enabled
    // state and empty defaults.
    explicit PageSnapshot(const IDesPageView& page) {
        for (std::size_t i = 0; i < kDesControlCount; ++i) {
            const auto c = static_cast<DesControl>(i);
            State& s = m_controls[i];
            s.enabled = page.Enabled(c);
            switch (KindOf(c)) {
            case ControlKind::LineEdit:
                s.text = page.Text(c);
                s.maxLength = page.MaxLength(c);
                break;
            case ControlKind::Radio:
            case ControlKind::CheckBox:
                s.checked = page.Checked(c);
                break;
            case ControlKind::SpinEdit:
                s.value = page.Value(c);
                break;
            default:
                break;
            }
        }
    }
    PageSnapshot(const PageSnapshot&) = delete;
    PageSnapshot& operator=(const PageSnapshot&) = delete;
    // The copied texts include the key texts; they are wiped before their memory is released.
    ~PageSnapshot() override {
        for (State& s : m_controls) {
            WipeBytes(s.text.data(), static_cast<std::ptrdiff_t>(s.text.size()));
        }
    }

    std::string Text(DesControl c) const override { return At(c).text; }
    bool Enabled(DesControl c) const override { return At(c).enabled; }
    bool Checked(DesControl c) const override { return At(c).checked; }
    int MaxLength(DesControl c) const override { return At(c).maxLength; }
    // Visibility and captions are not copied; these fixed answers stand in.
    bool Visible(DesControl) const override { return true; }
    std::string Caption(DesControl) const override { return {}; }
    int Value(DesControl c) const override { return At(c).value; }
    std::string ClipboardText() const override { Refuse(); }

    void SetText(DesControl, const std::string&) override { Refuse(); }
    void SetEnabled(DesControl, bool) override { Refuse(); }
    void SetChecked(DesControl, bool) override { Refuse(); }
    void SetMaxLength(DesControl, int) override { Refuse(); }
    void SetVisible(DesControl, bool) override { Refuse(); }
    void SetCaption(DesControl, const std::string&) override { Refuse(); }
    void SetValue(DesControl, int) override { Refuse(); }
    void FocusAndSelect(DesControl, int, int) override { Refuse(); }
    void ShowErrorBox(const std::string&, const std::string&) override { Refuse(); }
    void SetClipboardText(const std::string&) override { Refuse(); }

private:
    struct State {
        std::string text;
        bool enabled = false;
        bool checked = false;
        int maxLength = 0;
        int value = 0;
    };
    // Every write goes here, so an operation that tries to change the page during a run raises
    // RzError.
    [[noreturn]] static void Refuse() { throw RzError("An operation cannot change the page while it runs"); }
    const State& At(DesControl c) const { return m_controls[static_cast<std::size_t>(c)]; }

    // One entry per control, indexed by the DesControl value.
    std::array<State, kDesControlCount> m_controls{};
};

// Example: 8 bytes give "8B, 64b".
std::string LengthCaption(std::size_t bytes) {
    return std::to_string(bytes) + "B, " + std::to_string(bytes * 8) + "b";
}

} // namespace

DesPageModel::DesPageModel(IDesPageView& view) : m_view(view) {}

// Key and IV fields are cleared and limited to 16 characters with only Key A enabled; mode radios
// are captioned and enabled by kModes, the captions without a mode are disabled, and the run
// buttons start disabled.
void DesPageModel::Initialize() {
    for (const DesControl key : {TextEdit_KeyA, TextEdit_KeyB, TextEdit_KeyC, TextEdit_IV}) {
        m_view.SetMaxLength(key, kKeyLength);
        m_view.SetText(key, "");
        m_view.SetEnabled(key, key == TextEdit_KeyA);
    }
    // Must follow the loop, which cleared the IV field along with the keys.
    m_view.SetText(TextEdit_IV, "0000000000000000");
    m_view.SetText(Memo_Data, "");
    m_view.SetEnabled(Memo_Data, true);
    m_view.SetText(Memo_Result, "");
    m_view.SetEnabled(Memo_Result, true);

    m_view.SetChecked(RadioButton_DataHex, true);
    m_view.SetEnabled(RadioButton_DataHex, true);
    m_view.SetEnabled(RadioButton_DataASCIIText, true);
    m_view.SetChecked(RadioButton_HexOutput, true);
    m_view.SetEnabled(RadioButton_HexOutput, true);
    m_view.SetEnabled(RadioButton_JavaOutput, false);

    for (const ModeInfo& m : kModes) {
        m_view.SetCaption(m.radio, std::string(m.caption));
        m_view.SetEnabled(m.radio, m.offered);
    }
    for (const DisabledCaption& d : kDisabledCaptions) {
        m_view.SetCaption(d.radio, std::string(d.caption));
        m_view.SetEnabled(d.radio, false);
    }
    m_view.SetChecked(RadioButton_DesEcb, true);
    // The stored mode number is set directly here; later mode updates take it from whichever mode
    // radio is checked.
    m_operationMode = 0;

    m_view.SetChecked(CheckBox_HMAC, false);
    m_view.SetEnabled(CheckBox_HMAC, false);
    m_view.SetChecked(CheckBox_WithLength, true);
    m_view.SetEnabled(CheckBox_WithLength, false);
    m_view.SetChecked(CheckBox1, true);
    m_view.SetValue(SpinEdit_Shift, 1);
    m_view.SetEnabled(SpinEdit_Shift, false);
    m_view.SetEnabled(Button_Encrypt, false);
    m_view.SetEnabled(Button_Dencrypt, false);
    m_view.SetCaption(Label_Length, "Length");
    m_view.SetVisible(Label_Length, false);
    m_view.SetCaption(Label_equalKeyA, "= A");
    m_view.SetVisible(Label_equalKeyA, true);
}

// Handles any mode or data-form radio click; the loop takes the first checked radio in kModes
// order, and when none is checked m_operationMode keeps its previous value.
void DesPageModel::RadioButton_3DesECBClick() {
    m_view.SetEnabled(CheckBox_WithLength, SelectedModeHas(m_view, &ModeInfo::withLength));

    for (const ModeInfo& m : kModes) {
        if (m_view.Checked(m.radio)) {
            m_operationMode = static_cast<std::uint8_t>(m.mode);
            break;
        }
    }
    const ModeInfo& mode = Mode();

    m_view.SetEnabled(TextEdit_KeyA, (mode.keys & kKeyA) != 0);
    m_view.SetEnabled(TextEdit_KeyB, (mode.keys & kKeyB) != 0);
    m_view.SetEnabled(TextEdit_KeyC, (mode.keys & kKeyC) != 0);
    m_view.SetEnabled(CheckBox_HMAC, mode.hmac);
    // A checked HMAC box turns Key A and Key B on even where the mode's key flags would not.
    if (mode.hmac && m_view.Checked(CheckBox_HMAC)) {
        m_view.SetEnabled(TextEdit_KeyA, true);
        m_view.SetEnabled(TextEdit_KeyB, true);
    }
    m_view.SetEnabled(TextEdit_IV, mode.iv);
    m_view.SetMaxLength(TextEdit_IV, mode.ivLength);
    m_view.SetEnabled(SpinEdit_Shift, mode.shift);
    // Both depend on the mode just chosen: the byte count on whether it reads fixed text, the run
    // buttons on its run rule.
    UpdateLengthLabel();
    UpdateRunButtons();
    const bool dataFormFree = !SelectedModeHas(m_view, FixedForm);
    m_view.SetEnabled(RadioButton_DataHex, dataFormFree);
    m_view.SetEnabled(RadioButton_DataASCIIText, dataFormFree);
}

void DesPageModel::TextEdit2PropertiesChange() {
    UpdateRunButtons();
}

// Overrides the mode's key flags: Key A is on only while the HMAC box is both enabled and checked,
// and Key B follows Key A.
void DesPageModel::CheckBox_HMACClick() {
    const bool keysOn = m_view.Enabled(CheckBox_HMAC) && m_view.Checked(CheckBox_HMAC);
    m_view.SetEnabled(TextEdit_KeyA, keysOn);
    m_view.SetEnabled(TextEdit_KeyB, m_view.Enabled(TextEdit_KeyA));
}

void DesPageModel::Memo_DataPropertiesChange() {
    UpdateLengthLabel();
}

void DesPageModel::UpdateRunButtons() {
    const ModeInfo& mode = Mode();
    // Only the length counts here; whether the characters are hex digits is checked when a run
    // reads the keys.
    const auto is16 = [this](DesControl c) { return m_view.Text(c).size() == kKeyLength; };
    const auto keysABC = [&] {
        const std::size_t c = m_view.Text(TextEdit_KeyC).size();
        return is16(TextEdit_KeyA) && is16(TextEdit_KeyB) && (c == kKeyLength || c == 0);
    };

    // Example for KeysABC: Keys A and B of 16 characters with Key C of 5 leave Encrypt disabled;
    // with Key C empty it is enabled and the "= A" label shows.
    switch (mode.encrypt) {
    case RunRule::Unchanged:
        break;
    case RunRule::Always:
        m_view.SetEnabled(Button_Encrypt, true);
        break;
    case RunRule::KeyA:
        m_view.SetEnabled(Button_Encrypt, is16(TextEdit_KeyA));
        break;
    case RunRule::KeysAB:
        m_view.SetEnabled(Button_Encrypt, is16(TextEdit_KeyA) && is16(TextEdit_KeyB));
        break;
    case RunRule::KeysABC:
        m_view.SetEnabled(Button_Encrypt, keysABC());
        break;
    case RunRule::KeysABCAndIV:
        m_view.SetEnabled(Button_Encrypt, keysABC() && is16(TextEdit_IV));
        break;
    }
    // Evaluated after the switch, so under Unchanged Decrypt follows whatever state Encrypt kept.
    m_view.SetEnabled(Button_Dencrypt, mode.decrypt && m_view.Enabled(Button_Encrypt));
    if (mode.javaOutput) {
        m_view.SetEnabled(RadioButton_JavaOutput, true);
    } else {
        m_view.SetEnabled(RadioButton_JavaOutput, false);
        m_view.SetChecked(RadioButton_HexOutput, true);
    }
    m_view.SetVisible(Label_equalKeyA, m_view.Text(TextEdit_KeyC).empty());
}

void DesPageModel::UpdateLengthLabel() {
    // In hex form two characters make a byte, rounded up: 5 characters give 3 bytes, "3B, 24b"; in
    // text form each character is a byte.
    const std::size_t n = m_view.CharactersBesideLineBreaks(Memo_Data);
    m_view.SetVisible(Label_Length, n > 0);
    const bool textForm = SelectedModeHas(m_view, FixedForm) || m_view.Checked(RadioButton_DataASCIIText);
    m_view.SetCaption(Label_Length, LengthCaption(textForm ? n : (n + 1) / 2));
}

void DesPageModel::ShowResult(Bytes bytes) {
    m_view.SetText(Memo_Result, ResultText(bytes, m_view));
}

// A null input means ReadRun already reported a bad key, so the Result memo is left as it was.
void DesPageModel::Button_EncryptClick(DesControl pressed) {
    if (const std::unique_ptr<DesRunInput> input = BeginRun(pressed)) {
        EndRun(ComputeRun(*input));
    }
}

// The data comes from the caller, not from the Data memo; the result still goes to the Result
// memo.
void DesPageModel::Button_EncryptClick(DesControl pressed, DataText& data) {
    if (const std::unique_ptr<DesRunInput> input = ReadRun(pressed)) {
        EndRun(ComputeRun(*input, data));
    }
}

// The result text goes to out as it is formed, and the Result memo is not touched.
void DesPageModel::Button_EncryptClick(DesControl pressed, DataText& data, const TextSink& out) {
    if (const std::unique_ptr<DesRunInput> input = ReadRun(pressed)) {
        ComputeRun(*input, data, out);
    }
}

std::unique_ptr<DesRunInput> DesPageModel::BeginRun(DesControl pressed) {
    std::unique_ptr<DesRunInput> input = ReadRun(pressed);
    // Modes that use only the key texts get no data source; an empty source reads as empty text.
    if (input != nullptr && !input->mode->keyTextsOnly) {
        input->dataText = m_view.TextSource(Memo_Data);
    }
    return input;
}

std::unique_ptr<DesRunInput> DesPageModel::ReadRun(DesControl pressed) {
    auto input = std::make_unique<DesRunInput>();
    input->encrypt = pressed == Button_Encrypt;
    input->mode = &Mode();

    // Key blocks are rebuilt from zero at every run and wiped when it ends.
    if (!input->mode->keyTextsOnly && m_view.Enabled(TextEdit_KeyA)) {
        // The copies of the key texts are wiped when these wrappers go out of scope, on the error
        // return too.
        const Wiped<std::string> keyA(m_view.Text(TextEdit_KeyA));
        const Wiped<std::string> keyB(m_view.Text(TextEdit_KeyB));
        const Wiped<std::string> keyC(m_view.Text(TextEdit_KeyC));
        std::array<std::uint8_t, 24>& keys = input->keys.value;
        // For each byte p from 1 to 8, digits 2p-2 and 2p-1 of Key A are checked, as far as the
        // text goes. Example: 'G' at index 2 fails at p = 2, selects characters 2 and 3, and the
        // run stops with null.
        for (std::size_t p = 1; p <= 8; ++p) {
            for (std::size_t i = 2 * p - 2; i < 2 * p && i < keyA.value.size(); ++i) {
                if (!IsHexDigit(keyA.value[i])) {
                    m_view.FocusAndSelect(TextEdit_KeyA, static_cast<int>(2 * p - 2), 2);
                    m_view.ShowErrorBox("Wrong (non Hexa) Key Code", "");
                    return nullptr;
                }
            }
            keys[p - 1] = HexPairValue(keyA.value, p);
            // Key B and Key C are decoded only when exactly 16 characters long; otherwise their
            // eight bytes keep the value they started with.
            if (keyB.value.size() == kKeyLength) {
                keys[8 + p - 1] = HexPairValue(keyB.value, p);
            }
            if (keyC.value.size() == kKeyLength) {
                keys[16 + p - 1] = HexPairValue(keyC.value, p);
            }
        }
    }
    // Taken after the keys are read, so the operation sees the page as it was when the run began.
    input->page = std::make_unique<PageSnapshot>(m_view);
    return input;
}

std::string DesPageModel::ComputeRun(const DesRunInput& input) {
    // The Data text taken when the run began, converted only by a run that gets as far as its data.
    class TakenText final : public DataText {
    public:
        explicit TakenText(const std::function<std::string()>& source) : m_source(source) {}
        std::string_view NextPiece() override {
            // The second call releases the text's memory and marks the end; the source is called
            // at most once.
            if (m_read) {
                std::string().swap(m_text);
                return {};
            }
            m_read = true;
            m_text = m_source ? m_source() : std::string();
            return m_text;
        }

    private:
        // A reference to the run input's source, so the input must outlive this text.
        const std::function<std::string()>& m_source;
        std::string m_text;
        bool m_read = false;
    } text(input.dataText);
    return ComputeRun(input, text);
}

// Collects every piece into one string; checkFirst is false because an error raised while reading
// discards the whole string, so no partial output can be seen.
std::string DesPageModel::ComputeRun(const DesRunInput& input, DataText& dataText) {
    std::string text;
    if (input.mode->cipher != nullptr) {
        // Room for the spaced hex of every byte the text may give; untouched room costs nothing.
        text.reserve(4 * dataText.SizeHint() + 64);
    }
    Compute(
        input, dataText, [&text](std::string_view piece) { text.append(piece); }, false);
    return text;
}

void DesPageModel::ComputeRun(const DesRunInput& input, DataText& dataText, const TextSink& out) {
    // Pieces already handed to out cannot be taken back, so bad hex text must be found before the
    // cipher writes any.
    Compute(input, dataText, out, true);
}

void DesPageModel::Compute(const DesRunInput& input, DataText& dataText, const TextSink& out,
                           bool checkFirst) {
    const bool encrypt = input.encrypt;
    const ModeInfo& mode = *input.mode;
    const IDesPageView& page = *input.page;
    const std::span<const std::uint8_t, 24> keys = input.keys.value;
    if (mode.keyTextsOnly) {
        // Modes that use only the key texts run with an empty text and no data.
        out(ResultText(mode.run(ModeRun{encrypt, {}, {}, keys, page}), page));
        return;
    }

    // Line breaks never count; in "Hex" form blanks and tabs do not either, except in the one mode
    // that keeps them. They are passed over while the text is read, not removed from a copy.
    const bool hexForm = page.Checked(RadioButton_DataHex);
    const bool noBlanks = hexForm && !SelectedModeHas(page, &ModeInfo::keepsBlanks);
    const DataReading reading = !hexForm   ? DataReading::Characters
                                : noBlanks ? DataReading::HexDigitsNoBlanks
                                           : DataReading::HexDigits;
    if (mode.cipher != nullptr) {
        ResultPieces result(page, out);
        const auto run = [&](ByteSource& data) {
            mode.cipher(ModeRun{encrypt, {}, {}, keys, page}, data, [&result](Bytes b) { result.Add(b); });
            result.Finish();
        };
        // Characters reading cannot fail, and output collected into a string needs no pre-check.
        if (!checkFirst || !hexForm) {
            DataReader reader(dataText, reading);
            run(reader);
        } else if (dataText.CanReadAgain()) {
            // A first pass whose bytes are dropped only raises any ConversionError before output
            // begins; then the text is rewound for the real run.
            DataReader(dataText, reading).ForEachPiece([](Bytes) {});
            dataText.ReadAgain();
            DataReader reader(dataText, reading);
            run(reader);
        } else {
            DataReader reader(dataText, reading);
            // A pipe cannot be read twice: KeptBytes reads all of reader in its constructor, so
            // any error comes before the cipher starts, and keeps the bytes for the run.
            KeptBytes data(reader);
            run(data);
        }
        return;
    }

    const ByteString result = [&] {
        // Stream modes read the bytes piece by piece; other byte modes take them all at once
        // through ReadAll.
        if (mode.stream != nullptr || mode.data == DataForm::ByForm) {
            DataReader reader(dataText, reading);
            if (mode.stream != nullptr) {
                return mode.stream(ModeRun{encrypt, {}, {}, keys, page}, reader);
            }
            return mode.run(ModeRun{encrypt, {}, reader.ReadAll(), keys, page});
        }
        // Text modes get the characters, with blanks and tabs dropped in hex form unless the mode
        // keeps them, and the same characters again as bytes.
        const std::string text =
            DataReader(dataText, noBlanks ? DataReading::CharactersNoBlanks : DataReading::Characters)
                .ReadAllText();
        return mode.run(ModeRun{encrypt, text, BytesFromText(text), keys, page});
    }();

    // A fixed-text mode's decryption is shown as characters, not formatted as hex.
    if (!encrypt && SelectedModeHas(page, FixedForm)) {
        out(TextFromBytes(result));
    } else {
        out(ResultText(result, page));
    }
}

void DesPageModel::EndRun(const std::string& resultText) {
    m_view.SetText(Memo_Result, resultText);
}

const ModeInfo& DesPageModel::Mode() const {
    const ModeInfo* mode = ModeByNumber(m_operationMode);
    if (mode == nullptr) {
        // Guards against a mode number that ModeByNumber does not know.
        throw RzError("Unknown operation mode " + std::to_string(m_operationMode));
    }
    return *mode;
}

void DesPageModel::Button_DataO_Copy2ClipboardClick() {
    std::string data = m_view.Text(Memo_Data);
    // In text form the data characters become hex first, with spaces dropped and tabs kept: "A B"
    // becomes "AB", then "4142".
    if (m_view.Checked(RadioButton_DataASCIIText)) {
        data = BytesToHex(BytesFromText(WithoutBlanks(data, false)));
    }
    // Data and result are joined and everything but hex digits removed.
    m_view.SetClipboardText(FilterHexDigits(data + m_view.Text(Memo_Result)));
}

void DesPageModel::Button_O_Copy2ClipboardClick() {
    m_view.SetClipboardText(FilterHexDigits(m_view.Text(Memo_Result)));
}

void DesPageModel::Button_Copy2DataClick() {
    const std::string digits = FilterHexDigits(m_view.Text(Memo_Result));
    m_view.SetText(Memo_Data, "");
    m_view.SetText(Memo_Data, digits);
    // Refreshes the length label, which setting the text here does not do by itself.
    Memo_DataPropertiesChange();
}

void DesPageModel::Button_Paste2DataClick() {
    const std::string digits = FilterHexDigits(m_view.ClipboardText());
    m_view.SetText(Memo_Data, "");
    m_view.SetText(Memo_Data, digits);
    Memo_DataPropertiesChange();
}

bool DesPageModel::TextEdit_KeyAKeyDown(char key, bool ctrl, bool shift, bool alt) {
    // Only Ctrl+V with neither Shift nor Alt; returning false leaves any other key to the field.
    if ((key != 'V' && key != 'v') || !ctrl || shift || alt) {
        return false;
    }
    const std::string clip = m_view.ClipboardText();
    // Example: a clipboard of 40 characters fills Key A from 0-15, Key B from 16-31 and Key C with
    // the last 8; one of 16 or fewer clears Keys B and C.
    const auto part = [&clip](std::size_t from) {
        return from < clip.size() ? clip.substr(from, kKeyLength) : std::string();
    };
    for (const auto& [field, from] :
         {std::pair{TextEdit_KeyA, 0}, {TextEdit_KeyB, 16}, {TextEdit_KeyC, 32}}) {
        m_view.SetText(field, UpperCaseTyped(part(static_cast<std::size_t>(from))));
        TextEdit2PropertiesChange();
    }
    return true;
}

void DesPageModel::Button_TestClick() {
    try {
        // Formats empty bytes with the current output choices and shows them; any exception is
        // swallowed.
        ShowResult({});
    } catch (...) {
        // The test button never reports anything.
    }
}

DesPageNotes DesPageModel::Notes(bool withData) const {
    return NotesOf(m_view, Mode(), withData);
}

std::function<FieldNote()> DesPageModel::DataNoteSource() const {
    return rz::DataNoteSource(m_view, Mode());
}

void DesPageModel::AdjustParity(DesControl field) {
    const std::optional<std::string> adjusted = OddParityKeyText(m_view.Text(field));
    // An empty optional leaves the field alone, and an unchanged text causes no update.
    if (adjusted && *adjusted != m_view.Text(field)) {
        m_view.SetText(field, *adjusted);
        TextEdit2PropertiesChange();
    }
}

void DesPageModel::Button_AdjustParityClick() {
    for (const DesControl key : {TextEdit_KeyA, TextEdit_KeyB, TextEdit_KeyC}) {
        // Disabled key fields are left as they are.
        if (m_view.Enabled(key)) {
            AdjustParity(key);
        }
    }
}

void DesPageModel::Label2DblClick() {
    // A ConversionError from HexToBytes is not caught here and reaches the caller.
    ShowResult(HexToBytes(SwapDigitPairs(m_view.Text(Memo_Data))));
}

void DesPageModel::ClickRadio(DesControl radio) {
    m_view.SetChecked(radio, true);
    const RadioGroup group = GroupOf(radio);
    // Only mode and data-form radios need the mode update; output radios do not.
    if (group == RadioGroup::Mode || group == RadioGroup::DataForm) {
        RadioButton_3DesECBClick();
    }
}

void DesPageModel::SelectMode(int mode) {
    const ModeInfo* info = ModeByNumber(mode);
    if (info == nullptr) {
        throw RzError("There is no operation mode " + std::to_string(mode));
    }
    // An already checked radio is not clicked again, so selecting the current mode runs no update.
    if (!m_view.Checked(info->radio)) {
        ClickRadio(info->radio);
    }
}

void DesPageModel::TypeText(DesControl field, std::string_view text) {
    if (KindOf(field) == ControlKind::LineEdit) {
        std::string typed = UpperCaseTyped(text);
        const int limit = m_view.MaxLength(field);
        // A limit of 0 or less means no limit; with 16, a typed text of 20 characters keeps its
        // first 16.
        if (limit > 0 && typed.size() > static_cast<std::size_t>(limit)) {
            typed.resize(static_cast<std::size_t>(limit));
        }
        m_view.SetText(field, typed);
        TextEdit2PropertiesChange();
    } else if (field == Memo_Data) {
        m_view.SetText(field, std::string(text));
        Memo_DataPropertiesChange();
    } else {
        // Other fields take the text as it is and trigger no update.
        m_view.SetText(field, std::string(text));
    }
}

void DesPageModel::ClickHmac(bool checked) {
    m_view.SetChecked(CheckBox_HMAC, checked);
    CheckBox_HMACClick();
}

std::string DesPageModel::UpperCaseTyped(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        // a-z, and the ISO 8859-1 small letters except the division sign and ÿ (whose capital is
        // outside the set); ß has no single capital and stays.
        if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) {
            // The capital lies 0x20 below its small letter in both ranges: 'a' (0x61) becomes 'A'
            // (0x41), 0xE9 becomes 0xC9.
            c = static_cast<char>(u - 0x20);
        }
    }
    return out;
}

} // namespace rz
