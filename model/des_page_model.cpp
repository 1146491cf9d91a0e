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

constexpr int kKeyLength = 16;
constexpr char kLineBreak[] = "\r\n";

// Whether the mode of the selected mode radio button has the property (a member flag or a
// predicate). A radio button's state counts whether or not it is enabled.
template <class Property> bool SelectedModeHas(const IDesPageView& view, Property property) {
    return std::any_of(kModes.begin(), kModes.end(),
                       [&](const ModeInfo& m) { return std::invoke(property, m) && view.Checked(m.radio); });
}

bool FixedForm(const ModeInfo& m) {
    return m.data == DataForm::FixedText;
}

// The text without the characters drop marks, in one pass into a buffer sized once: every
// character is written, and the write position moves on only past the kept ones.
template <class Drop> std::string Without(std::string_view text, Drop drop) {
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
    return Without(text, [tabsToo](char c) { return c == ' ' || (tabsToo && c == '\t'); });
}

// "(byte)'c', " for each byte, without the last separator.
std::string JavaBytes(Bytes bytes) {
    constexpr std::string_view kOpen = "(byte)'";
    constexpr std::string_view kClose = "', ";
    constexpr std::size_t kEach = kOpen.size() + 1 + kClose.size();
    if (bytes.empty()) {
        return {};
    }
    std::string out(bytes.size() * kEach, '\0');
    char* o = out.data();
    for (const std::uint8_t b : bytes) {
        std::memcpy(o, kOpen.data(), kOpen.size());
        o[kOpen.size()] = static_cast<char>(b);
        std::memcpy(o + kOpen.size() + 1, kClose.data(), kClose.size());
        o += kEach;
    }
    out.resize(out.size() - 2);
    return out;
}

std::string LengthCaption(std::size_t bytes) {
    return std::to_string(bytes) + "B, " + std::to_string(bytes * 8) + "b";
}

} // namespace

DesPageModel::DesPageModel(IDesPageView& view) : m_view(view) {}

void DesPageModel::Initialize() {
    for (const DesControl key : {TextEdit_KeyA, TextEdit_KeyB, TextEdit_KeyC, TextEdit_IV}) {
        m_view.SetMaxLength(key, kKeyLength);
        m_view.SetText(key, "");
        m_view.SetEnabled(key, key == TextEdit_KeyA);
    }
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
    if (mode.hmac && m_view.Checked(CheckBox_HMAC)) {
        m_view.SetEnabled(TextEdit_KeyA, true);
        m_view.SetEnabled(TextEdit_KeyB, true);
    }
    m_view.SetEnabled(TextEdit_IV, mode.iv);
    m_view.SetMaxLength(TextEdit_IV, mode.ivLength);
    m_view.SetEnabled(SpinEdit_Shift, mode.shift);
    UpdateLengthLabel();
    UpdateRunButtons();
    const bool dataFormFree = !SelectedModeHas(m_view, FixedForm);
    m_view.SetEnabled(RadioButton_DataHex, dataFormFree);
    m_view.SetEnabled(RadioButton_DataASCIIText, dataFormFree);
}

void DesPageModel::TextEdit2PropertiesChange() {
    UpdateRunButtons();
}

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
    const auto is16 = [this](DesControl c) { return m_view.Text(c).size() == kKeyLength; };
    const auto keysABC = [&] {
        const std::size_t c = m_view.Text(TextEdit_KeyC).size();
        return is16(TextEdit_KeyA) && is16(TextEdit_KeyB) && (c == kKeyLength || c == 0);
    };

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
    const std::string data = m_view.Text(Memo_Data);
    const std::size_t n =
        data.size() - static_cast<std::size_t>(std::count_if(data.begin(), data.end(),
                                                             [](char c) { return c == '\r' || c == '\n'; }));
    m_view.SetVisible(Label_Length, n > 0);
    const bool textForm = SelectedModeHas(m_view, FixedForm) || m_view.Checked(RadioButton_DataASCIIText);
    m_view.SetCaption(Label_Length, LengthCaption(textForm ? n : (n + 1) / 2));
}

void DesPageModel::ShowResult(Bytes bytes) {
    std::string text;
    // A last hex line shorter than sixteen bytes is still open: Java output would continue it.
    bool openLine = false;
    if (m_view.Checked(RadioButton_HexOutput)) {
        text = BytesToSpacedHex(bytes, kLineBreak);
        openLine = bytes.size() % 16 != 0;
    }
    if (m_view.Checked(RadioButton_JavaOutput)) {
        const std::string java = JavaBytes(bytes);
        if (!text.empty() && !openLine && !java.empty()) {
            text += kLineBreak;
        }
        text += java;
    }
    m_view.SetText(Memo_Result, text);
}

void DesPageModel::Button_EncryptClick(DesControl pressed) {
    // The Data field is read only by a run that gets as far as its data.
    class FieldText final : public DataText {
    public:
        explicit FieldText(const IDesPageView& view) : m_view(view) {}
        std::string_view NextPiece() override {
            if (m_read) {
                std::string().swap(m_text);
                return {};
            }
            m_read = true;
            m_text = m_view.Text(Memo_Data);
            return m_text;
        }

    private:
        const IDesPageView& m_view;
        std::string m_text;
        bool m_read = false;
    } text(m_view);
    Button_EncryptClick(pressed, text);
}

void DesPageModel::Button_EncryptClick(DesControl pressed, DataText& dataText) {
    const bool encrypt = pressed == Button_Encrypt;
    const ModeInfo& mode = Mode();
    const Wiped<std::string> keyAText(m_view.Text(TextEdit_KeyA));
    const Wiped<std::string> keyBText(m_view.Text(TextEdit_KeyB));
    const std::string& keyA = keyAText.value;
    const std::string& keyB = keyBText.value;
    Wiped<std::array<std::uint8_t, 24>> keys;

    if (mode.keyTextsOnly) {
        ShowResult(mode.run(ModeRun{encrypt, {}, {}, keys.value, m_view}));
        return;
    }

    // Key blocks are rebuilt from zero at every run and wiped when it ends.
    if (m_view.Enabled(TextEdit_KeyA)) {
        const Wiped<std::string> keyCText(m_view.Text(TextEdit_KeyC));
        const std::string& keyC = keyCText.value;
        for (std::size_t p = 1; p <= 8; ++p) {
            for (std::size_t i = 2 * p - 2; i < 2 * p && i < keyA.size(); ++i) {
                if (!IsHexDigit(keyA[i])) {
                    m_view.FocusAndSelect(TextEdit_KeyA, static_cast<int>(2 * p - 2), 2);
                    m_view.ShowErrorBox("Wrong (non Hexa) Key Code", "");
                    return;
                }
            }
            keys.value[p - 1] = HexPairValue(keyA, p);
            if (keyB.size() == kKeyLength) {
                keys.value[8 + p - 1] = HexPairValue(keyB, p);
            }
            if (keyC.size() == kKeyLength) {
                keys.value[16 + p - 1] = HexPairValue(keyC, p);
            }
        }
    }

    // Line breaks never count; in "Hex" form blanks and tabs do not either, except in the one mode
    // that keeps them. They are passed over while the text is read, not removed from a copy.
    const bool hexForm = m_view.Checked(RadioButton_DataHex);
    const bool noBlanks = hexForm && !SelectedModeHas(m_view, &ModeInfo::keepsBlanks);
    const ByteString result = [&] {
        if (mode.stream != nullptr || mode.data == DataForm::ByForm) {
            const DataReading reading = !hexForm   ? DataReading::Characters
                                        : noBlanks ? DataReading::HexDigitsNoBlanks
                                                   : DataReading::HexDigits;
            DataReader reader(dataText, reading);
            if (mode.stream != nullptr) {
                return mode.stream(ModeRun{encrypt, {}, {}, keys.value, m_view}, reader);
            }
            return mode.run(ModeRun{encrypt, {}, reader.ReadAll(), keys.value, m_view});
        }
        const std::string text =
            DataReader(dataText, noBlanks ? DataReading::CharactersNoBlanks : DataReading::Characters)
                .ReadAllText();
        return mode.run(ModeRun{encrypt, text, BytesFromText(text), keys.value, m_view});
    }();

    if (!encrypt && SelectedModeHas(m_view, FixedForm)) {
        m_view.SetText(Memo_Result, TextFromBytes(result));
    } else {
        ShowResult(result);
    }
}

const ModeInfo& DesPageModel::Mode() const {
    const ModeInfo* mode = ModeByNumber(m_operationMode);
    if (mode == nullptr) {
        throw RzError("Unknown operation mode " + std::to_string(m_operationMode));
    }
    return *mode;
}

void DesPageModel::Button_DataO_Copy2ClipboardClick() {
    std::string data = m_view.Text(Memo_Data);
    if (m_view.Checked(RadioButton_DataASCIIText)) {
        data = BytesToHex(BytesFromText(WithoutBlanks(data, false)));
    }
    m_view.SetClipboardText(FilterHexDigits(data + m_view.Text(Memo_Result)));
}

void DesPageModel::Button_O_Copy2ClipboardClick() {
    m_view.SetClipboardText(FilterHexDigits(m_view.Text(Memo_Result)));
}

void DesPageModel::Button_Copy2DataClick() {
    const std::string digits = FilterHexDigits(m_view.Text(Memo_Result));
    m_view.SetText(Memo_Data, "");
    m_view.SetText(Memo_Data, digits);
    Memo_DataPropertiesChange();
}

void DesPageModel::Button_Paste2DataClick() {
    const std::string digits = FilterHexDigits(m_view.ClipboardText());
    m_view.SetText(Memo_Data, "");
    m_view.SetText(Memo_Data, digits);
    Memo_DataPropertiesChange();
}

bool DesPageModel::TextEdit_KeyAKeyDown(char key, bool ctrl, bool shift, bool alt) {
    if ((key != 'V' && key != 'v') || !ctrl || shift || alt) {
        return false;
    }
    const std::string clip = m_view.ClipboardText();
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
        ShowResult({});
    } catch (...) {
        // The test button never reports anything.
    }
}

DesPageNotes DesPageModel::Notes() const {
    return NotesOf(m_view, Mode());
}

void DesPageModel::AdjustParity(DesControl field) {
    const std::optional<std::string> adjusted = OddParityKeyText(m_view.Text(field));
    if (adjusted && *adjusted != m_view.Text(field)) {
        m_view.SetText(field, *adjusted);
        TextEdit2PropertiesChange();
    }
}

void DesPageModel::Button_AdjustParityClick() {
    for (const DesControl key : {TextEdit_KeyA, TextEdit_KeyB, TextEdit_KeyC}) {
        if (m_view.Enabled(key)) {
            AdjustParity(key);
        }
    }
}

void DesPageModel::Label2DblClick() {
    ShowResult(HexToBytes(SwapDigitPairs(m_view.Text(Memo_Data))));
}

void DesPageModel::ClickRadio(DesControl radio) {
    m_view.SetChecked(radio, true);
    const RadioGroup group = GroupOf(radio);
    if (group == RadioGroup::Mode || group == RadioGroup::DataForm) {
        RadioButton_3DesECBClick();
    }
}

void DesPageModel::SelectMode(int mode) {
    const ModeInfo* info = ModeByNumber(mode);
    if (info == nullptr) {
        throw RzError("There is no operation mode " + std::to_string(mode));
    }
    if (!m_view.Checked(info->radio)) {
        ClickRadio(info->radio);
    }
}

void DesPageModel::TypeText(DesControl field, std::string_view text) {
    if (KindOf(field) == ControlKind::LineEdit) {
        std::string typed = UpperCaseTyped(text);
        const int limit = m_view.MaxLength(field);
        if (limit > 0 && typed.size() > static_cast<std::size_t>(limit)) {
            typed.resize(static_cast<std::size_t>(limit));
        }
        m_view.SetText(field, typed);
        TextEdit2PropertiesChange();
    } else if (field == Memo_Data) {
        m_view.SetText(field, std::string(text));
        Memo_DataPropertiesChange();
    } else {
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
            c = static_cast<char>(u - 0x20);
        }
    }
    return out;
}

} // namespace rz
