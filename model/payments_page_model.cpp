#include "model/payments_page_model.h"

#include "core/errors.h"
#include "core/hex.h"
#include "core/wipe.h"
#include "payments/key_components.h"
#include "payments/luhn.h"
#include "payments/pin_block.h"

#include <algorithm>
#include <vector>

namespace rz {

namespace {

using enum PaymentsControl;

constexpr std::array<std::string_view, 4> kRowNames = {"Component 1", "Component 2", "Component 3",
                                                       "The combined key"};

std::string ParityText(Bytes key) {
    const std::size_t even = EvenParityBytes(key);
    if (even == 0) {
        return "odd";
    }
    return std::to_string(even) + (even == 1 ? " byte" : " bytes") + " even";
}

// Card numbers (ISO/IEC 7812-1) have up to 19 digits.
constexpr std::size_t kMaxCardDigits = 19;

} // namespace

PaymentsPageModel::PaymentsPageModel(IPaymentsPageView& view) : m_view(view) {}

void PaymentsPageModel::Initialize() {
    for (std::size_t i = 0; i < kPaymentsControlCount; ++i) {
        const auto c = static_cast<PaymentsControl>(i);
        if (c != ComboBox_PinFormat && c != ComboBox_ComponentLength) {
            m_view.SetText(c, "");
        }
    }
    m_view.SetChoice(ComboBox_PinFormat, 0);
    m_view.SetChoice(ComboBox_ComponentLength, 1);
    ComboBox_PinFormatChange();
}

std::string PaymentsPageModel::Compact(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            out += c;
        }
    }
    return out;
}

int PaymentsPageModel::PinFormat() const {
    return std::clamp(m_view.Choice(ComboBox_PinFormat), 0, kPinBlockFormats - 1);
}

void PaymentsPageModel::Choose(PaymentsControl combo, int index) {
    m_view.SetChoice(combo, index);
    if (combo == ComboBox_PinFormat) {
        ComboBox_PinFormatChange();
    }
}

void PaymentsPageModel::TypeText(PaymentsControl field, std::string_view text) {
    m_view.SetText(field, std::string(text));
    if (field == Edit_CardNumber) {
        Edit_CardNumberChange();
    }
    for (std::size_t row = 0; row < 3; ++row) {
        if (field == kKeyRows[row].key) {
            Edit_ComponentChange(row);
        }
    }
}

ByteString PaymentsPageModel::ReadHex(PaymentsControl field, std::string_view name) const {
    const Wiped<std::string> fieldText(m_view.Text(field));
    const Wiped<std::string> compact(Compact(fieldText.value));
    const std::string& text = compact.value;
    const auto bad = std::find_if(text.begin(), text.end(), [](char c) { return !IsHexDigit(c); });
    if (bad != text.end()) {
        throw RzError(std::string(name) + " holds '" + *bad + "', which is not a hexadecimal digit");
    }
    if (text.size() % 2 != 0) {
        throw RzError(std::string(name) + " has " + std::to_string(text.size()) +
                      " hexadecimal digits; it needs two for each byte");
    }
    return HexToBytes(text);
}

// PIN block

void PaymentsPageModel::ComboBox_PinFormatChange() {
    const int format = PinFormat();
    m_view.SetEnabled(Edit_Pan, PinBlockUsesPan(format));
    m_view.SetEnabled(Edit_Fill, PinBlockFillLength(format, 4) != 0);
}

void PaymentsPageModel::Button_BuildClick() {
    const int format = PinFormat();
    const Wiped<std::string> pinText(m_view.Text(Edit_Pin));
    const Wiped<std::string> pin(Compact(pinText.value));
    const std::string pan = Compact(m_view.Text(Edit_Pan));
    const std::string fill = Compact(m_view.Text(Edit_Fill));
    const Wiped<ByteString> key(ReadHex(Edit_PinKey, "The PIN key"));
    const Wiped<ByteString> clear(BuildPinBlock(format, pin.value, PinBlockUsesPan(format) ? pan : "", fill));
    std::string enciphered;
    if (!key.value.empty()) {
        enciphered = BytesToHex(EncipherPinBlock(format, clear.value, key.value, pan));
    }
    m_view.SetText(Edit_ClearBlock, BytesToHex(clear.value));
    m_view.SetText(Edit_EncipheredBlock, enciphered);
}

void PaymentsPageModel::Button_EncipherClick() {
    const int format = PinFormat();
    const ByteString clear = ReadHex(Edit_ClearBlock, "The clear block");
    const Wiped<ByteString> key(ReadHex(Edit_PinKey, "The PIN key"));
    const ByteString enciphered = EncipherPinBlock(format, clear, key.value, Compact(m_view.Text(Edit_Pan)));
    m_view.SetText(Edit_EncipheredBlock, BytesToHex(enciphered));
}

void PaymentsPageModel::Button_DecipherClick() {
    const int format = PinFormat();
    const ByteString enciphered = ReadHex(Edit_EncipheredBlock, "The enciphered block");
    const Wiped<ByteString> key(ReadHex(Edit_PinKey, "The PIN key"));
    const ByteString clear = DecipherPinBlock(format, enciphered, key.value, Compact(m_view.Text(Edit_Pan)));
    m_view.SetText(Edit_ClearBlock, BytesToHex(clear));
}

void PaymentsPageModel::Button_ReadClearClick() {
    const int format = PinFormat();
    const ByteString clear = ReadHex(Edit_ClearBlock, "The clear block");
    m_view.SetText(Edit_PinRead, ReadPinBlock(format, clear, Compact(m_view.Text(Edit_Pan))));
}

void PaymentsPageModel::Button_ReadEncipheredClick() {
    const int format = PinFormat();
    const std::string pan = Compact(m_view.Text(Edit_Pan));
    const ByteString enciphered = ReadHex(Edit_EncipheredBlock, "The enciphered block");
    const Wiped<ByteString> key(ReadHex(Edit_PinKey, "The PIN key"));
    const Wiped<ByteString> clear(DecipherPinBlock(format, enciphered, key.value, pan));
    m_view.SetText(Edit_PinRead, ReadPinBlock(format, clear.value, pan));
}

// Card number

void PaymentsPageModel::Edit_CardNumberChange() {
    const std::string number = Compact(m_view.Text(Edit_CardNumber));
    std::string field03;
    std::string field4;
    try {
        field03 = BytesToHex(PanField(0, number));
    } catch (const RzError&) {
    }
    try {
        field4 = BytesToHex(PanField(4, number));
    } catch (const RzError&) {
    }
    m_view.SetText(Edit_PanField, field03);
    m_view.SetText(Edit_PanField4, field4);
}

void PaymentsPageModel::Button_CheckDigitClick() {
    const std::string digits = Compact(m_view.Text(Edit_CardNumber));
    if (digits.size() >= kMaxCardDigits) {
        throw RzError("A card number has at most 19 digits; with its check digit this one would have " +
                      std::to_string(digits.size() + 1));
    }
    const int check = LuhnCheckDigit(digits);
    m_view.SetText(Edit_CardResult,
                   "Check digit " + std::to_string(check) + ": " + digits + static_cast<char>('0' + check));
}

void PaymentsPageModel::Button_ValidateClick() {
    const std::string number = Compact(m_view.Text(Edit_CardNumber));
    if (number.size() > kMaxCardDigits) {
        throw RzError("A card number has at most 19 digits, not " + std::to_string(number.size()));
    }
    const std::string place = std::to_string(number.size());
    if (!LuhnValid(number)) {
        const int check = LuhnCheckDigit(number.substr(0, number.size() - 1));
        throw RzError("The check digit is the last one, digit " + place + ": it is " + number.back() +
                      ", but the Luhn check digit of the " + std::to_string(number.size() - 1) +
                      " digits before it is " + std::to_string(check));
    }
    m_view.SetText(Edit_CardResult, "Valid: the last digit (digit " + place + ", " + number.back() +
                                        ") is the Luhn check digit");
}

// Key components

ByteString PaymentsPageModel::ReadKey(std::size_t row) const {
    ByteString key = ReadHex(kKeyRows.at(row).key, kRowNames.at(row));
    if (key.size() != 8 && key.size() != 16 && key.size() != 24) {
        const std::size_t digits = key.size() * 2;
        WipeBytes(key);
        throw RzError(std::string(kRowNames.at(row)) + " has " + std::to_string(digits) +
                      " hexadecimal digits; a key has 16, 32 or 48");
    }
    return key;
}

void PaymentsPageModel::ShowCheck(std::size_t row, Bytes key) {
    const KeyRow& r = kKeyRows.at(row);
    const bool isKey = key.size() == 8 || key.size() == 16 || key.size() == 24;
    m_view.SetText(r.kcv, isKey ? BytesToHex(KeyCheckValue(key)) : "");
    m_view.SetText(r.parity, isKey ? ParityText(key) : "");
}

void PaymentsPageModel::Edit_ComponentChange(std::size_t row) {
    Wiped<ByteString> key;
    try {
        key.value = ReadHex(kKeyRows.at(row).key, kRowNames.at(row));
    } catch (const RzError&) {
    }
    ShowCheck(row, key.value);
}

void PaymentsPageModel::Button_GenerateClick(std::size_t row) {
    const int choice = std::clamp(m_view.Choice(ComboBox_ComponentLength), 0, 2);
    const Wiped<ByteString> component(RandomComponent(kComponentLengths[static_cast<std::size_t>(choice)]));
    m_view.SetText(kKeyRows.at(row).key, BytesToHex(component.value));
    ShowCheck(row, component.value);
}

void PaymentsPageModel::Button_AdjustParityClick(std::size_t row) {
    const Wiped<ByteString> key(ReadKey(row));
    const Wiped<ByteString> odd(WithOddParity(key.value));
    m_view.SetText(kKeyRows.at(row).key, BytesToHex(odd.value));
    ShowCheck(row, odd.value);
}

void PaymentsPageModel::Button_CombineClick() {
    // The components read so far, wiped however the handler ends.
    struct Components {
        std::vector<ByteString> keys;
        ~Components() {
            for (ByteString& key : keys) {
                WipeBytes(key);
            }
        }
    } components;
    for (std::size_t row = 0; row < 3; ++row) {
        // The third component is optional.
        if (row == 2 && Compact(m_view.Text(kKeyRows[row].key)).empty()) {
            break;
        }
        components.keys.push_back(ReadKey(row));
    }
    const Wiped<ByteString> key(CombineComponents(components.keys));
    m_view.SetText(Edit_CombinedKey, BytesToHex(key.value));
    ShowCheck(3, key.value);
}

} // namespace rz
