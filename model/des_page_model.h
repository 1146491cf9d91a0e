#pragma once

#include "core/bytestring.h"
#include "core/wipe.h"
#include "model/des_key_notes.h"
#include "model/des_modes.h"
#include "model/des_page_view.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace rz {

// What a run reads from the page when it starts. The operation then computes on these values
// alone, so a window may run it on another thread; the key blocks are wiped when it goes.
struct DesRunInput {
    bool encrypt = true;
    const ModeInfo* mode = nullptr;
    // The page's keys, choices and values as they were (its texts of key material wiped when it
    // goes); Data and Result read as empty.
    std::unique_ptr<const IDesPageView> page;
    // Data's text, converted when called.
    std::function<std::string()> dataText;
    Wiped<std::array<std::uint8_t, 24>> keys;
};

// Where a run's Result text goes, piece by piece.
using TextSink = std::function<void(std::string_view)>;

// The behaviour of the "DES" page: enabling rules, the run of one operation, the result's
// presentation and the transfer tools. It knows nothing of the window toolkit; it reads and writes
// the page through IDesPageView. Handlers that fail raise RzError for the general error report and
// leave the fields they would have written as they were.
class DesPageModel {
public:
    explicit DesPageModel(IDesPageView& view);

    // Puts every control into its start state.
    void Initialize();

    std::uint8_t OperationMode() const { return m_operationMode; }

    // Mode update: click handler of every mode radio button and of the two data-form buttons.
    void RadioButton_3DesECBClick();
    // Change handler of Key A, Key B, Key C and IV.
    void TextEdit2PropertiesChange();
    void CheckBox_HMACClick();
    // The run; `pressed` is Button_Encrypt (encrypt) or Button_Dencrypt (decrypt).
    void Button_EncryptClick(DesControl pressed);
    // The same run with the Data text read from `data` in place of the field's (the command line's
    // files and standard input); digests, MACs and checksums read it piece by piece.
    void Button_EncryptClick(DesControl pressed, DataText& data);
    // The same run handing its Result text to `out` as it is formed, in place of the Result field:
    // the ciphers write their text while they read the data. An error of the data is raised before
    // any text is handed on (a text that can be read again is checked first, any other is read whole
    // first).
    void Button_EncryptClick(DesControl pressed, DataText& data, const TextSink& out);
    // The run in three steps, for a window that computes away from its own thread. BeginRun reads
    // the page; nullptr when the run ended there (the key-code box was shown). ComputeRun touches
    // no view: it gives the Result field's new text or raises the run's error. EndRun writes it.
    std::unique_ptr<DesRunInput> BeginRun(DesControl pressed);
    static std::string ComputeRun(const DesRunInput& input);
    // The computation with the Data text read from `data` in place of the one BeginRun took.
    static std::string ComputeRun(const DesRunInput& input, DataText& data);
    static void ComputeRun(const DesRunInput& input, DataText& data, const TextSink& out);
    void EndRun(const std::string& resultText);
    // Change handler of the Data text.
    void Memo_DataPropertiesChange();

    void UpdateRunButtons();
    void UpdateLengthLabel();
    void ShowResult(Bytes bytes);

    // Transfer tools around Data and Result.
    void Button_DataO_Copy2ClipboardClick();
    void Button_O_Copy2ClipboardClick();
    void Button_Copy2DataClick();
    void Button_Paste2DataClick();
    // Key press in Key A; Ctrl+V (no Shift, no Alt) spreads the clipboard over the key fields.
    // Returns true when it did so (the key press is still not consumed).
    bool TextEdit_KeyAKeyDown(char key, bool ctrl, bool shift, bool alt);
    void Button_TestClick();

    // What the page shows beside its fields for their texts now: check values, parity, bad pairs;
    // the Data field's note only when withData.
    DesPageNotes Notes(bool withData = true) const;
    // The Data field's note, computed when the function is called (on any thread).
    std::function<FieldNote()> DataNoteSource() const;
    // "Adjust parity" of one key field: a whole key of 16 digits gets odd parity in every byte
    // (its check value stays, as DES ignores those bits); any other text stays as it is.
    void AdjustParity(DesControl field);
    // The "Adjust parity" button: every enabled key field.
    void Button_AdjustParityClick();
    void Label2DblClick();

    // Helpers that act as a user would: select a radio button and run its click handler, type a
    // text into a field (upper case and the length limit apply to key fields), tick a box.
    void ClickRadio(DesControl radio);
    void SelectMode(int mode);
    void TypeText(DesControl field, std::string_view text);
    void ClickHmac(bool checked);

    // Upper-cases a typed text as the key fields do (a-z and the ISO 8859-1 letters).
    static std::string UpperCaseTyped(std::string_view text);

private:
    // The computation; with checkFirst, an error of the data comes before any text is handed on.
    static void Compute(const DesRunInput& input, DataText& data, const TextSink& out, bool checkFirst);
    // BeginRun without taking the Data text.
    std::unique_ptr<DesRunInput> ReadRun(DesControl pressed);
    // The row of OperationMode.
    const ModeInfo& Mode() const;

    IDesPageView& m_view;
    std::uint8_t m_operationMode = 0;
};

} // namespace rz
