/*
 * Describes the controls of a page of cipher, digest and bit operations. Each DesControl value
 * indexes a table of control names, and from it come names, lookup by name, control kinds and
 * radio groups. A table of modes links each mode radio button to a mode number, a caption and a
 * settings number. Three lookups search that table by each of these in table order, returning a
 * pointer into it or null.
 */
#include "core/model/des_page_view.h"

#include <algorithm>
#include <cctype>

namespace rz {

namespace {

// Position i is the name of DesControl value i: ControlName indexes the table and ControlByName
// casts the index back, so the order must follow the enum's.
constexpr std::array<std::string_view, kDesControlCount> kNames = {
    "cxTextEdit_KeyA",
    "cxTextEdit_KeyB",
    "cxTextEdit_KeyC",
    "cxTextEdit_IV",
    "cxMemo_Data",
    "cxMemo_Result",
    "cxRadioButton_DataHex",
    "cxRadioButton_DataASCIIText",
    "cxRadioButton_HexOutput",
    "cxRadioButton_JavaOutput",
    "cxRadioButton_DesEcb",
    "cxRadioButton_DesCbc",
    "cxRadioButton_3DesECB",
    "cxRadioButton_3DesCBC",
    "cxRadioButton_XOR",
    "cxRadioButton_ASCII",
    "cxRadioButton_SHA1",
    "cxRadioButton_SHA256",
    "cxRadioButton_MD5",
    "cxRadioButton_DesSignature",
    "cxRadioButton_EMVMAC",
    "cxRadioButton_AESCMAC",
    "cxRadioButton_AES128_ECB",
    "cxRadioButton_AES128_CBC",
    "cxRadioButton_Crc32",
    "cxRadioButton_Crc16",
    "cxRadioButton_LeftShift",
    "cxRadioButton_RightShift",
    "cxRadioButton_GSM_Pack",
    "cxRadioButton_Blowfish",
    "cxRadioButton_DSTU4145",
    "cxRadioButton_GOST28147",
    "cxRadioButton_GOST34310",
    "cxRadioButton_SwapNibbles",
    "cxCheckBox_HMAC",
    "cxCheckBox_WithLength",
    "cxCheckBox1",
    "cxSpinEdit_Shift",
    "cxButton_Encrypt",
    "cxButton_Dencrypt",
    "Label_Length",
    "Label_equalKeyA",
};

// ASCII case-insensitive comparison. Strings of different lengths never match, and each char goes
// through unsigned char before std::tolower.
bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

// Order of testing in the mode update; "Algo" is the settings file's own numbering.
const std::array<ModeInfo, 19> kModes = {{
    {0, DesControl::cxRadioButton_DesEcb, "DES ECB", 1},
    {1, DesControl::cxRadioButton_DesCbc, "DES CBC", 2},
    {2, DesControl::cxRadioButton_3DesECB, "Triple DES ECB", 3},
    {3, DesControl::cxRadioButton_3DesCBC, "Triple DES CBC", 4},
    {4, DesControl::cxRadioButton_XOR, "Key A XOR Key B", 5},
    {5, DesControl::cxRadioButton_ASCII, "Expand ASCII", 6},
    {6, DesControl::cxRadioButton_SHA1, "SHA1", 7},
    {7, DesControl::cxRadioButton_SHA256, "SHA256", 0},
    {8, DesControl::cxRadioButton_MD5, "MD5", 9},
    {12, DesControl::cxRadioButton_DesSignature, "Des Signature", 11},
    {9, DesControl::cxRadioButton_EMVMAC, "EMV MAC", 8},
    {16, DesControl::cxRadioButton_AESCMAC, "AES CMAC", 12},
    {10, DesControl::cxRadioButton_AES128_ECB, "AES 128 ECB", 10},
    {11, DesControl::cxRadioButton_AES128_CBC, "AES 128 CBC", 0},
    {17, DesControl::cxRadioButton_Crc32, "CRC32", 13},
    {18, DesControl::cxRadioButton_Crc16, "CRC16", 14},
    {14, DesControl::cxRadioButton_LeftShift, "Left shift", 0},
    {15, DesControl::cxRadioButton_RightShift, "Right shift", 0},
    {13, DesControl::cxRadioButton_GSM_Pack, "GSM Packing", 0},
}};

// Five more radio buttons with their captions. They have no entry in kModes, yet GroupOf still
// puts them in RadioGroup::Mode.
const std::array<DisabledCaption, 5> kDisabledCaptions = {{
    {DesControl::cxRadioButton_Blowfish, "Blowfish"},
    {DesControl::cxRadioButton_DSTU4145, "DSTU 4145-2002"},
    {DesControl::cxRadioButton_GOST28147, "GOST 28147-89"},
    {DesControl::cxRadioButton_GOST34310, "GOST 34.310-95"},
    {DesControl::cxRadioButton_SwapNibbles, "Swap Nibbles"},
}};

std::string_view ControlName(DesControl c) {
    const auto i = static_cast<std::size_t>(c);
    // An out-of-range value gives an empty view.
    return i < kNames.size() ? kNames[i] : std::string_view{};
}

std::optional<DesControl> ControlByName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        // Exact, case-sensitive match; the first equal name wins.
        if (kNames[i] == name) {
            return static_cast<DesControl>(i);
        }
    }
    return std::nullopt;
}

ControlKind KindOf(DesControl c) {
    using enum DesControl;
    switch (c) {
    case cxTextEdit_KeyA:
    case cxTextEdit_KeyB:
    case cxTextEdit_KeyC:
    case cxTextEdit_IV:
        return ControlKind::LineEdit;
    case cxMemo_Data:
    case cxMemo_Result:
        return ControlKind::Memo;
    case cxCheckBox_HMAC:
    case cxCheckBox_WithLength:
    case cxCheckBox1:
        return ControlKind::CheckBox;
    case cxSpinEdit_Shift:
        return ControlKind::SpinEdit;
    case cxButton_Encrypt:
    case cxButton_Dencrypt:
        return ControlKind::Button;
    case Label_Length:
    case Label_equalKeyA:
        return ControlKind::Label;
    // Every control not listed above is a radio button, so a new control counts as radio until it
    // is listed here.
    default:
        return ControlKind::Radio;
    }
}

RadioGroup GroupOf(DesControl c) {
    using enum DesControl;
    // Non-radio controls belong to no group. Among radio buttons, the two data forms and the two
    // output forms have their own groups, and every other one, those in kDisabledCaptions
    // included, is a mode.
    if (KindOf(c) != ControlKind::Radio) {
        return RadioGroup::None;
    }
    if (c == cxRadioButton_DataHex || c == cxRadioButton_DataASCIIText) {
        return RadioGroup::DataForm;
    }
    if (c == cxRadioButton_HexOutput || c == cxRadioButton_JavaOutput) {
        return RadioGroup::Output;
    }
    return RadioGroup::Mode;
}

const ModeInfo* ModeByNumber(int mode) {
    for (const auto& m : kModes) {
        // Mode numbers do not follow table order (12 sits at position 9), so the search goes by
        // value and returns the first match.
        if (m.mode == mode) {
            return &m;
        }
    }
    return nullptr;
}

const ModeInfo* ModeByAlgo(int algo) {
    for (const auto& m : kModes) {
        // Several modes carry algo 0, meaning no settings number. They are skipped, so 0 never
        // finds a mode.
        if (m.algo != 0 && m.algo == algo) {
            return &m;
        }
    }
    return nullptr;
}

const ModeInfo* ModeByCaption(std::string_view caption) {
    for (const auto& m : kModes) {
        // Captions match regardless of ASCII case, so 'des ecb' finds DES ECB.
        if (EqualNoCase(m.caption, caption)) {
            return &m;
        }
    }
    return nullptr;
}

} // namespace rz
