#pragma once

#include "model/des_page_model.h"
#include "model/des_page_view.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;

namespace rz {

class LongTextEdit;

// The "DES" page: the calculator's widgets, bound to DesPageModel through IDesPageView. User
// actions (typing, clicking) run the model's handlers through one guard that turns every error
// into the general error report; the model's own writes to the widgets run no handler.
//
// A run on large data computes on a worker thread: the page is locked under a busy cursor until
// the result is written, and the rest of the window keeps answering.
class DesPage final : public QWidget, public IDesPageView {
    Q_OBJECT
public:
    // Data of at least this many characters runs on the worker thread.
    static constexpr int kLargeData = 64 * 1024;

    explicit DesPage(QWidget* parent = nullptr);
    // Waits for a run (and a note) that is still computing; its result is dropped.
    ~DesPage() override;

    DesPageModel& Model() { return m_model; }
    QWidget* Control(DesControl c) const { return m_controls[static_cast<std::size_t>(c)]; }
    // "Save Key A, Key B, Data": read by the window when it closes.
    QCheckBox* SaveBox() const;
    // Shows the model's notes now: check values, parity, red frames and tooltips of bad pairs.
    // Changes made through the view show them after the current event.
    void ShowNotes();
    // True from the start of a run on the worker thread until its result or error is shown.
    bool Running() const { return m_busy; }

    // IDesPageView
    std::string Text(DesControl c) const override;
    std::function<std::string()> TextSource(DesControl c) const override;
    std::size_t CharactersBesideLineBreaks(DesControl c) const override;
    void SetText(DesControl c, const std::string& text) override;
    bool Enabled(DesControl c) const override;
    void SetEnabled(DesControl c, bool on) override;
    bool Checked(DesControl c) const override;
    void SetChecked(DesControl c, bool on) override;
    void SetMaxLength(DesControl c, int length) override;
    int MaxLength(DesControl c) const override;
    bool Visible(DesControl c) const override;
    void SetVisible(DesControl c, bool on) override;
    void SetCaption(DesControl c, const std::string& caption) override;
    std::string Caption(DesControl c) const override;
    int Value(DesControl c) const override;
    void SetValue(DesControl c, int value) override;
    void FocusAndSelect(DesControl c, int start, int length) override;
    void ShowErrorBox(const std::string& text, const std::string& title) override;
    std::string ClipboardText() const override;
    void SetClipboardText(const std::string& text) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Creates the control's widget, named by its row in kDesControls.
    template <class W, class... Args> W* Make(DesControl c, Args&&... args);
    template <class F> void Run(F&& handler);
    void BuildWidgets();
    void BuildLayout();
    void Connect();
    // Enter in a single-line field presses the default button.
    void PressDefaultButton();
    void BuildNotes();
    void ShowNotes(bool withData);
    void ShowFieldNote(DesControl field, const FieldNote& note);
    // The Data field's note for large data, computed on a thread of its own once typing pauses.
    void StartDataNote();
    void DataNoteFinished(const FieldNote& note, std::uint64_t revision);
    // After a change: every note now, the Data field's later when its text is large.
    void ShowChangedNotes();
    bool DataIsLarge() const;
    // The Data or Result field.
    LongTextEdit* Memo(DesControl c) const;
    // Encrypt or Decrypt: large data on the worker thread, the rest at once.
    void RunClick(DesControl pressed);
    void RunFinished(const std::string& resultText, const std::optional<std::string>& error);
    // Locks the page under a busy cursor while a run computes, and unlocks it.
    void SetBusy(bool busy);
    void ShowKeyMenu(DesControl key, const QPoint& at);

    DesPageModel m_model;
    std::array<QWidget*, kDesControlCount> m_controls{};
    std::array<QButtonGroup*, 4> m_groups{}; // by RadioGroup
    // Beside the keys: the operation's check value, each key's parity, "Adjust parity".
    QLabel* m_kcv = nullptr;
    std::array<QLabel*, 3> m_parity{};
    QPushButton* m_adjustParity = nullptr;
    QTimer* m_notesTimer = nullptr;
    QTimer* m_dataNotesTimer = nullptr;
    std::thread m_worker;
    bool m_busy = false;
    std::thread m_noteWorker;
    // Set when the notes changed while the Data note was computed: its outcome is stale.
    bool m_noteStale = false;
    QPointer<QWidget> m_focusBeforeRun;
};

} // namespace rz
