#pragma once

// What the "DES" page shows beside its fields without running anything: the check value of the
// key the selected operation uses, each key's parity and own check value, and the first pair of a
// field that a run would reject or misread.

#include "core/bytestring.h"
#include "model/des_controls.h"
#include "model/des_modes.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace rz {

class IDesPageView;

// The first digit pair of a text that is not two hexadecimal digits (a lone last character is a
// pair of its own). `start` counts characters of the field's text from 0.
struct BadPair {
    std::size_t pair = 0; // from 1
    std::size_t start = 0;
    std::size_t length = 0;
    std::string text;
};

// The notes of one field.
struct FieldNote {
    std::optional<BadPair> bad; // the field gets a red frame
    std::string tip;            // its tooltip: what is wrong, or the key's own check value
    std::string parity;         // beside a key field; empty when not shown
    bool canAdjustParity = false;
};

// The notes of the page; fields without one are left as they are.
struct DesPageNotes {
    std::string kcv; // beside the keys; empty when the operation has no whole key
    std::array<FieldNote, 5> fields{};

    const FieldNote& Of(DesControl field) const;
};

// The check values of a key as the page shows them: "KCV 08D7B4" for a DES key of 8, 16 or 24
// bytes, "KCV CMAC BB1D6929E9, zero block 7DF76B" for an AES-128 key. RzError for another length.
std::string KcvCaption(Bytes key, KeyRole role);
// "odd parity", or how many bytes have even parity.
std::string ParityCaption(Bytes key);

// The first pair of the text (taken as it is) that is not two hexadecimal digits.
std::optional<BadPair> FirstBadPair(std::string_view text);
// The pair HexToBytes would name in the data text once the run has removed line breaks, and
// blanks and tabs unless keepBlanks; `start` and `length` point into the text as typed.
std::optional<BadPair> FirstBadDataPair(std::string_view text, bool keepBlanks);

// The Data field's note for its text under the mode and data form, as a function that computes
// it later, possibly on another thread.
std::function<FieldNote()> DataNoteSource(const IDesPageView& page, const ModeInfo& mode);

// The notes for the page's current field texts under the selected operation mode; without the
// Data field's note unless withData.
DesPageNotes NotesOf(const IDesPageView& page, const ModeInfo& mode, bool withData = true);

// The key text with every byte's lowest bit set for odd parity; nullopt unless the text is
// exactly 16 hexadecimal digits.
std::optional<std::string> OddParityKeyText(std::string_view text);

} // namespace rz
