/*
 * Binds the DES calculator page's widgets to DesPageModel, serving as its IDesPageView. The
 * constructor builds the widgets, the note labels and the layout, then initializes the model,
 * connects signals and shows the notes. Each user action goes through Run, which calls a model
 * handler under Guarded and then refreshes the notes. The model writes back through the view
 * setters, which block widget signals and restart a zero-interval timer, so the notes are
 * recomputed once after the current event. Encrypt or Decrypt on data of kLargeData characters or
 * more computes on m_worker while the page is disabled. The Data field's note then computes on
 * m_noteWorker after typing pauses, and both threads report back through queued calls that join
 * them on the GUI thread.
 */
#include "app/des_page.h"

#include "app/error_report.h"
#include "app/field_text.h"
#include "app/long_text_edit.h"
#include "core/errors.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <QValidator>
#include <algorithm>
#include <memory>
#include <system_error>

namespace rz {

namespace {

using enum DesControl;

// Key fields take ISO 8859-1 only and turn typed letters into capitals.
class KeyValidator final : public QValidator {
public:
    using QValidator::QValidator;
    // Input containing any character above 0xFF is refused as a whole, so a paste with one such
    // character inserts nothing. Anything else, including empty input, is converted to Latin-1
    // bytes, passed through DesPageModel::UpperCaseTyped and written back, and is always
    // Acceptable. The cursor position is left as it was.
    State validate(QString& input, int& /*pos*/) const override {
        for (const QChar ch : input) {
            if (ch.unicode() > 0xFF) {
                return Invalid;
            }
        }
        const QByteArray latin = input.toLatin1();
        const std::string upper = DesPageModel::UpperCaseTyped(std::string_view(latin.data(), latin.size()));
        input = QString::fromLatin1(upper.data(), static_cast<qsizetype>(upper.size()));
        return Acceptable;
    }
};

// This name becomes each widget's objectName in Make, so the "#name" selector built in
// ShowFieldNote matches exactly that widget.
QString Latin1Name(DesControl c) {
    return FromLatin1(ControlName(c));
}

// The name a user knows a field by, for error messages.
QString FieldName(DesControl c) {
    // Keys, vector and both memos get readable names. Every other control falls back to its
    // control name. The result is passed to ToLatin1 and to the LongTextEdit constructor.
    switch (c) {
    case TextEdit_KeyA:
        return QStringLiteral("Key A");
    case TextEdit_KeyB:
        return QStringLiteral("Key B");
    case TextEdit_KeyC:
        return QStringLiteral("Key C");
    case TextEdit_IV:
        return QStringLiteral("Initial Vector");
    case Memo_Data:
        return QStringLiteral("Data");
    case Memo_Result:
        return QStringLiteral("Result");
    default:
        return Latin1Name(c);
    }
}

} // namespace

// The order matters. Initialize writes through the view, so every control must already exist.
// Connect comes after it, so none of the model's initial writes can reach a connected handler.
// ShowNotes is last, once the model's state is set.
DesPage::DesPage(QWidget* parent) : QWidget(parent), m_model(*this) {
    BuildWidgets();
    BuildNotes();
    BuildLayout();
    m_model.Initialize();
    Connect();
    ShowNotes();
}

DesPage::~DesPage() {
    // A std::thread that is still joinable when destroyed calls std::terminate, so both threads
    // are joined. Their queued calls to this page are never delivered once it is gone.
    for (std::thread* worker : {&m_worker, &m_noteWorker}) {
        if (worker->joinable()) {
            worker->join();
        }
    }
}

template <class W, class... Args> W* DesPage::Make(DesControl c, Args&&... args) {
    // The forwarded arguments come first and the page is the last argument, as the parent, so Qt
    // deletes the widget with the page. For example, LongTextEdit(name, this) or
    // QPushButton(caption, this).
    auto* w = new W(std::forward<Args>(args)..., this);
    w->setObjectName(Latin1Name(c));
    // Indexed by the control's enum value. Control() reads this slot back, and it stays null for
    // any control never made.
    m_controls[static_cast<std::size_t>(c)] = w;
    return w;
}

QCheckBox* DesPage::SaveBox() const {
    // CheckBox2 is the "Save Key A, Key B, Data" box created in BuildWidgets.
    return static_cast<QCheckBox*>(Control(CheckBox2));
}

template <class F> void DesPage::Run(F&& handler) {
    // The notes are refreshed after the guarded handler returns, so labels, frames and tooltips
    // follow whatever the handler changed.
    Guarded(this, std::forward<F>(handler));
    ShowChangedNotes();
}

LongTextEdit* DesPage::Memo(DesControl c) const {
    return static_cast<LongTextEdit*>(Control(c));
}

bool DesPage::DataIsLarge() const {
    // Example: 65535 characters run synchronously, while 65536 (64 * 1024) go to the worker thread
    // and get a delayed Data note.
    return Memo(Memo_Data)->characterCount() >= kLargeData;
}

void DesPage::RunClick(DesControl pressed) {
    // A second click while a worker run is in flight is ignored, so m_worker is never assigned
    // while still joinable.
    if (Running()) {
        return;
    }
    // Small data runs entirely on the GUI thread through the model's click handler.
    if (!DataIsLarge()) {
        Run([this, pressed] { m_model.Button_EncryptClick(pressed); });
        return;
    }
    std::unique_ptr<DesRunInput> input;
    // BeginRun reads the fields on the GUI thread. A null result means there is nothing to
    // compute, and the page stays unlocked.
    Run([&] { input = m_model.BeginRun(pressed); });
    if (!input) {
        return;
    }
    // The page is locked before the thread starts, so no field can change while the worker reads
    // its input.
    SetBusy(true);
    try {
        // The lambda owns the input, and mutable lets it reset that input before reporting.
        // Exceptions are turned into text inside the thread, because an exception leaving a thread
        // function terminates the program.
        m_worker = std::thread([this, input = std::move(input)]() mutable {
            std::string text;
            std::optional<std::string> error;
            try {
                text = DesPageModel::ComputeRun(*input);
            } catch (const std::exception& e) {
                error = e.what();
            } catch (...) {
                error = "Unknown error";
            }
            // The key blocks are wiped here, before the page hears of the end.
            input.reset();
            // The queued call runs RunFinished on the page's own thread, moving the result and
            // error text into it.
            QMetaObject::invokeMethod(
                this,
                [this, text = std::move(text), error = std::move(error)]() mutable {
                    RunFinished(std::move(text), error);
                },
                Qt::QueuedConnection);
        });
    } catch (const std::system_error& e) {
        // The thread never started, so the page is unlocked again and the failure is reported.
        SetBusy(false);
        ReportError(this, std::string("Cannot start the run: ") + e.what());
    }
}

void DesPage::RunFinished(const std::string& resultText, const std::optional<std::string>& error) {
    // Once the queued call arrives the worker has only its return left, so this join is short. It
    // leaves m_worker non-joinable, ready for the next run.
    if (m_worker.joinable()) {
        m_worker.join();
    }
    if (error) {
        // On error the page is unlocked before the report is shown. On success, EndRun writes the
        // result while the page is still locked, and only then unlocks it.
        SetBusy(false);
        Guarded(this, [&] { ReportError(this, *error); });
        ShowChangedNotes();
        return;
    }
    Guarded(this, [&] { m_model.EndRun(resultText); });
    SetBusy(false);
    ShowChangedNotes();
}

void DesPage::SetBusy(bool busy) {
    // m_busy is what Running() returns. It gates RunClick and the data-note timer.
    m_busy = busy;
    if (busy) {
        QWidget* focus = QApplication::focusWidget();
        // Focus is remembered only when it sits inside this page. m_focusBeforeRun is a QPointer,
        // so a widget deleted during the run reads as null.
        m_focusBeforeRun = isAncestorOf(focus) ? focus : nullptr;
        setCursor(Qt::BusyCursor);
        // Disabling the page disables all of its children and moves focus away from them.
        setEnabled(false);
        return;
    }
    setEnabled(true);
    unsetCursor();
    // Focus is restored only if the model left that widget enabled.
    if (m_focusBeforeRun != nullptr && m_focusBeforeRun->isEnabled()) {
        m_focusBeforeRun->setFocus(Qt::OtherFocusReason);
    }
    m_focusBeforeRun = nullptr;
}

void DesPage::BuildNotes() {
    m_kcv = new QLabel(this);
    m_kcv->setObjectName(QStringLiteral("Label_Kcv"));
    m_kcv->setAccessibleName(QStringLiteral("Key check value"));
    m_kcv->setFont(FixedFont());
    // The check value can be selected with the mouse for copying.
    m_kcv->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const std::array<const char*, 3> names = {"A", "B", "C"};
    for (std::size_t i = 0; i < m_parity.size(); ++i) {
        auto* label = new QLabel(this);
        // The names become Label_ParityKeyA, Label_ParityKeyB and Label_ParityKeyC, one for each
        // slot of m_parity.
        label->setObjectName(QStringLiteral("Label_ParityKey") + QLatin1String(names[i]));
        label->setAccessibleName(QStringLiteral("Key %1 parity").arg(QLatin1String(names[i])));
        m_parity[i] = label;
    }
    m_adjustParity = new QPushButton(QStringLiteral("Adjust &parity"), this);
    m_adjustParity->setObjectName(QStringLiteral("Button_AdjustParity"));
    m_adjustParity->setAccessibleName(QStringLiteral("Adjust parity"));
    m_adjustParity->setToolTip(QStringLiteral("Set the lowest bit of every key byte for odd parity"));
    m_adjustParity->setAutoDefault(false);
    m_notesTimer = new QTimer(this);
    // With a zero interval, several view writes in one event each restart this timer, and the
    // notes are computed once when control returns to the event loop.
    m_notesTimer->setSingleShot(true);
    m_notesTimer->setInterval(0);
    connect(m_notesTimer, &QTimer::timeout, this, [this] { ShowChangedNotes(); });
    // Large data is read for its note once typing pauses, and not while a run computes (its end
    // shows the notes again).
    m_dataNotesTimer = new QTimer(this);
    m_dataNotesTimer->setSingleShot(true);
    // Each change restarts the 400 ms wait, so a large Data note is computed only once typing has
    // paused that long.
    m_dataNotesTimer->setInterval(400);
    connect(m_dataNotesTimer, &QTimer::timeout, this, [this] {
        // A run in flight skips the note. RunFinished calls ShowChangedNotes, which starts this
        // timer again.
        if (!Running()) {
            StartDataNote();
        }
    });
}

void DesPage::ShowNotes() {
    // The public overload always includes the Data field's note, computed synchronously.
    ShowNotes(true);
}

void DesPage::ShowChangedNotes() {
    // For large data every note except Data's is shown now, and Data's keeps its old tip and frame
    // until the worker delivers a new one.
    const bool large = DataIsLarge();
    ShowNotes(!large);
    if (large) {
        m_dataNotesTimer->start();
    }
}

void DesPage::StartDataNote() {
    // Only one note worker runs at a time. A request arriving during one marks its outcome stale,
    // and DataNoteFinished then restarts the timer, which leads back here.
    if (m_noteWorker.joinable()) {
        m_noteStale = true;
        return;
    }
    std::function<FieldNote()> source;
    try {
        // DataNoteSource is called on the GUI thread, and the function it returns runs on the
        // worker. If the model cannot build one, no note is started.
        source = m_model.DataNoteSource();
    } catch (const std::exception&) {
        return;
    }
    m_noteStale = false;
    // The revision is compared in DataNoteFinished to detect edits made while the note computed.
    const std::uint64_t revision = Memo(Memo_Data)->revision();
    try {
        m_noteWorker = std::thread([this, source = std::move(source), revision] {
            FieldNote note;
            try {
                // If the source throws, the note stays default-constructed, with no tip and no bad
                // flag.
                note = source();
            } catch (const std::exception&) {
                // A text the model cannot read is reported when an action uses it.
            }
            QMetaObject::invokeMethod(
                this, [this, note = std::move(note), revision] { DataNoteFinished(note, revision); },
                Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        // The thread could not start, so every note, Data's included, is computed here instead.
        ShowNotes(true);
    }
}

void DesPage::DataNoteFinished(const FieldNote& note, std::uint64_t revision) {
    // Joining first leaves m_noteWorker free for StartDataNote.
    if (m_noteWorker.joinable()) {
        m_noteWorker.join();
    }
    // Example: a note started at revision 7 while the user has since typed, giving revision 8, is
    // dropped. With the text still large, the timer then starts a fresh note.
    const bool current = !m_noteStale && revision == Memo(Memo_Data)->revision();
    m_noteStale = false;
    if (current) {
        ShowFieldNote(Memo_Data, note);
    } else if (DataIsLarge()) {
        m_dataNotesTimer->start();
    }
}

void DesPage::ShowNotes(bool withData) {
    // Any pending zero-delay refresh is covered by this call.
    m_notesTimer->stop();
    // A note still computing is now older than the notes shown here, so its result must be
    // discarded.
    m_noteStale = m_noteStale || m_noteWorker.joinable();
    if (withData) {
        // The Data note is computed synchronously below, so a delayed one is not needed.
        m_dataNotesTimer->stop();
    }
    DesPageNotes notes;
    try {
        // If the model throws, the default notes are shown: empty texts hide the labels, and the
        // Adjust parity button is disabled.
        notes = m_model.Notes(withData);
    } catch (const std::exception&) {
        // A text the model cannot read is reported when an action uses it.
    }
    m_kcv->setText(FromLatin1(notes.kcv));
    m_kcv->setVisible(!notes.kcv.empty());
    bool canAdjust = false;
    const std::array<DesControl, 3> keys = {TextEdit_KeyA, TextEdit_KeyB, TextEdit_KeyC};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const FieldNote& note = notes.Of(keys[i]);
        m_parity[i]->setText(FromLatin1(note.parity));
        m_parity[i]->setVisible(!note.parity.empty());
        // The button is enabled if at least one key can be adjusted and is itself enabled by the
        // model. For example, Key C hidden or disabled by the mode does not count.
        canAdjust = canAdjust || (note.canAdjustParity && Enabled(keys[i]));
    }
    m_adjustParity->setEnabled(canAdjust);
    for (const DesControl field : {TextEdit_KeyA, TextEdit_KeyB, TextEdit_KeyC, TextEdit_IV, Memo_Data}) {
        // When withData is false, the Data field keeps its previous note until the note worker
        // delivers one.
        if (field != Memo_Data || withData) {
            ShowFieldNote(field, notes.Of(field));
        }
    }
}

void DesPage::ShowFieldNote(DesControl field, const FieldNote& note) {
    QWidget* w = Control(field);
    const QString tip = FromLatin1(note.tip);
    // The tip doubles as the accessible description, so screen readers get the same message.
    w->setToolTip(tip);
    w->setAccessibleDescription(tip);
    const bool bad = note.bad.has_value();
    // The dynamic property records whether the red frame is on, so the style sheet is replaced
    // only when that state flips and not on every refresh.
    if (w->property("badHex").toBool() != bad) {
        w->setProperty("badHex", bad);
        w->setStyleSheet(bad ? QStringLiteral("#%1 { border: 2px solid #d00000; }").arg(Latin1Name(field))
                             : QString());
    }
}

void DesPage::ShowKeyMenu(DesControl key, const QPoint& at) {
    auto* edit = static_cast<QLineEdit*>(Control(key));
    // The unique_ptr deletes the standard menu once exec returns.
    std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
    menu->addSeparator();
    QAction* adjust = menu->addAction(QStringLiteral("Adjust parity"));
    adjust->setObjectName(QStringLiteral("Action_AdjustParity"));
    bool can = false;
    // The notes are computed fresh for this key alone. If they throw, Guarded handles the error
    // and the action stays disabled.
    Guarded(this, [&] { can = m_model.Notes(false).Of(key).canAdjustParity; });
    adjust->setEnabled(can && edit->isEnabled());
    // exec blocks in its own event loop until the menu closes, and returns the chosen action or
    // null.
    if (menu->exec(edit->mapToGlobal(at)) == adjust) {
        Run([this, key] { m_model.AdjustParity(key); });
    }
}

void DesPage::BuildWidgets() {
    const QFont fixed = FixedFont();
    // The initial vector gets the same validator and 16-character limit as the three keys.
    for (const DesControl key : {TextEdit_KeyA, TextEdit_KeyB, TextEdit_KeyC, TextEdit_IV}) {
        auto* edit = Make<QLineEdit>(key);
        edit->setFont(fixed);
        edit->setValidator(new KeyValidator(edit));
        edit->setMaxLength(16);
        // Room for 16 digits and the frame, and not much more.
        const int digits = QFontMetrics(fixed).horizontalAdvance(QString(16, QLatin1Char('0')));
        // Example: if 16 zeros measure 128 px, the field spans 164 to 192 px.
        edit->setMinimumWidth(digits + 36);
        edit->setMaximumWidth(digits * 3 / 2);
    }
    auto* equalKeyA = Make<QLabel>(Label_equalKeyA);
    equalKeyA->setText(QStringLiteral("= A"));

    // CheckBox2 is read through SaveBox().
    Make<QCheckBox>(CheckBox2)->setText(QStringLiteral("Save Key A, Key B, Data"));

    Make<QRadioButton>(RadioButton_DataHex)->setText(QStringLiteral("Hex"));
    Make<QRadioButton>(RadioButton_DataASCIIText)->setText(QStringLiteral("ASCII Text"));
    auto* length = Make<QLabel>(Label_Length);
    length->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The length label is drawn in grey through its own palette.
    QPalette grey = length->palette();
    grey.setColor(QPalette::WindowText, Qt::gray);
    length->setPalette(grey);

    // Data wraps at the field's edge, while Result lines are not wrapped.
    for (const DesControl memo : {Memo_Data, Memo_Result}) {
        auto* edit = Make<LongTextEdit>(memo, FieldName(memo));
        edit->setFont(fixed);
        // Result lines are laid out 16 bytes each; data wraps at the field's edge, anywhere.
        edit->setLineWrap(memo == Memo_Data);
    }
    auto* dataLabel = Make<QLabel>(Label2);
    dataLabel->setText(QStringLiteral("Data"));
    dataLabel->setBuddy(Control(Memo_Data));
    // The event filter turns a double click on this label into Label2DblClick.
    dataLabel->installEventFilter(this);

    // Each row of kModes and kDisabledCaptions yields one radio button with its caption, and its
    // group is decided below by GroupOf.
    for (const ModeInfo& m : kModes) {
        Make<QRadioButton>(m.radio)->setText(FromLatin1(m.caption));
    }
    for (const DisabledCaption& d : kDisabledCaptions) {
        Make<QRadioButton>(d.radio)->setText(FromLatin1(d.caption));
    }
    Make<QCheckBox>(CheckBox_HMAC)->setText(QStringLiteral("HMAC"));
    Make<QCheckBox>(CheckBox_WithLength)->setText(QStringLiteral("+Len"));
    auto* spin = Make<QSpinBox>(SpinEdit_Shift);
    // The shift spans 0 to 32 bits. The event filter catches Enter so it runs the default button.
    spin->setRange(0, 32);
    spin->setSuffix(QStringLiteral(" bits"));
    spin->installEventFilter(this);

    auto* encrypt = Make<QPushButton>(Button_Encrypt);
    encrypt->setText(QStringLiteral("&Encrypt"));
    // Enter in the single-line fields reaches Encrypt through PressDefaultButton. The other
    // buttons are not auto-default.
    encrypt->setDefault(true);
    auto* decrypt = Make<QPushButton>(Button_Dencrypt);
    decrypt->setText(QStringLiteral("&Decrypt"));
    decrypt->setAutoDefault(false);

    Make<QRadioButton>(RadioButton_HexOutput)->setText(QStringLiteral("Hex"));
    Make<QRadioButton>(RadioButton_JavaOutput)->setText(QStringLiteral("Java byte"));
    // Always checked and not changeable by the user.
    auto* formatted = Make<QCheckBox>(CheckBox1);
    formatted->setText(QStringLiteral("Formatted Result"));
    // The box ignores the mouse and never takes focus, so no user input can toggle it.
    formatted->setAttribute(Qt::WA_TransparentForMouseEvents);
    formatted->setFocusPolicy(Qt::NoFocus);

    const auto tool = [this](DesControl c, const QString& caption, const QString& hint) {
        // The page becomes the parent after the caption, via Make.
        auto* b = Make<QPushButton>(c, caption);
        b->setToolTip(hint);
        b->setAutoDefault(false);
        return b;
    };
    tool(Button_DataO_Copy2Clipboard, QStringLiteral("I+O"),
         QStringLiteral("Trim Result and copy into Clipboard"));
    tool(Button_O_Copy2Clipboard, QStringLiteral("O"), QStringLiteral("Trim Result and copy into Clipboard"));
    tool(Button_Copy2Data, QString::fromUtf8("O \u2192 Data"),
         QStringLiteral("Trim Result and insert to Data"));
    tool(Button_Paste2Data, QString::fromUtf8("Clipboard \u2192 Data"),
         QStringLiteral("Trim Clipboard and insert to Data"));
    // The button has no caption, so the accessible name gives it one. It is a fixed 18x18 square
    // that Tab skips.
    auto* testButton = tool(Button_Test, QString(), QStringLiteral("for TEST purposes only"));
    testButton->setAccessibleName(QStringLiteral("Test"));
    testButton->setFixedSize(18, 18);
    testButton->setFocusPolicy(Qt::NoFocus);
    testButton->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid gray; background: palette(button); }"
                       "QPushButton:hover { background: red; }"));

    // Exclusive groups: data form, output form, operation mode.
    for (std::size_t i = 0; i < kDesControlCount; ++i) {
        // Every control whose GroupOf is not None must be a QAbstractButton for the cast below.
        // Each group is created on first use, one per RadioGroup value.
        const auto c = static_cast<DesControl>(i);
        const RadioGroup group = GroupOf(c);
        if (group == RadioGroup::None) {
            continue;
        }
        QButtonGroup*& g = m_groups[static_cast<std::size_t>(group)];
        if (g == nullptr) {
            // A new QButtonGroup is exclusive by default, so checking one member unchecks the
            // others.
            g = new QButtonGroup(this);
        }
        g->addButton(static_cast<QAbstractButton*>(Control(c)));
    }
}

void DesPage::BuildLayout() {
    auto* page = new QVBoxLayout(this);

    // Keys and initial vector.
    auto* keys = new QGroupBox(QStringLiteral("Keys"), this);
    // Columns: 0 holds the labels, 1 the edits, 2 the "= A" note, 3 the parity labels and 4 the
    // save box and Adjust parity.
    auto* keyGrid = new QGridLayout(keys);
    const std::array<std::pair<DesControl, const char*>, 4> keyRows = {{{TextEdit_KeyA, "Key &A"},
                                                                        {TextEdit_KeyB, "Key &B"},
                                                                        {TextEdit_KeyC, "Key &C"},
                                                                        {TextEdit_IV, "Initial &Vector"}}};
    // The check value of the keys goes on a row of its own between Key C and the vector.
    for (int row = 0; row < static_cast<int>(keyRows.size()); ++row) {
        QWidget* edit = Control(keyRows[static_cast<std::size_t>(row)].first);
        // Keys A to C fill rows 0 to 2, row 3 stays free for the check value, and the vector at
        // index 3 goes to row 4.
        const int gridRow = row < 3 ? row : 4;
        keyGrid->addWidget(
            FieldLabel(QString::fromLatin1(keyRows[static_cast<std::size_t>(row)].second), edit), gridRow, 0);
        keyGrid->addWidget(edit, gridRow, 1);
    }
    // "= A" sits beside Key C, in row 2.
    keyGrid->addWidget(Control(Label_equalKeyA), 2, 2);
    for (int row = 0; row < 3; ++row) {
        keyGrid->addWidget(m_parity[static_cast<std::size_t>(row)], row, 3);
    }
    // The check value spans columns 1 to 3 of row 3, between Key C and the vector.
    keyGrid->addWidget(m_kcv, 3, 1, 1, 3);
    keyGrid->addWidget(Control(CheckBox2), 0, 4, Qt::AlignRight | Qt::AlignTop);
    keyGrid->addWidget(m_adjustParity, 2, 4, Qt::AlignRight);
    keyGrid->setColumnMinimumWidth(2, 24);
    keyGrid->setColumnStretch(3, 1);
    page->addWidget(keys);

    // Data with its form and length.
    auto* dataRow = new QHBoxLayout;
    // The Data label, its two form buttons and the length label share one row above the field.
    dataRow->addWidget(Control(Label2));
    dataRow->addSpacing(12);
    dataRow->addWidget(Control(RadioButton_DataHex));
    dataRow->addWidget(Control(RadioButton_DataASCIIText));
    dataRow->addStretch(1);
    dataRow->addWidget(Control(Label_Length));
    page->addLayout(dataRow);
    // Data and Result share the extra height in a 2 to 3 ratio.
    page->addWidget(Control(Memo_Data), 2);

    // Operation modes in three columns, each option beside the modes it belongs to.
    auto* modes = new QGroupBox(QStringLiteral("Operation"), this);
    auto* modeGrid = new QGridLayout(modes);
    modeGrid->setVerticalSpacing(2);
    // Wraps an option, and an optional second widget, in a row indented 20 px, so it sits under
    // the modes it belongs to.
    const auto indented = [this](QWidget* w, QWidget* extra = nullptr) {
        auto* box = new QWidget(this);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(20, 0, 0, 0);
        row->addWidget(w);
        if (extra != nullptr) {
            row->addWidget(extra);
        }
        row->addStretch(1);
        return box;
    };
    auto* shiftLabel = FieldLabel(QStringLiteral("Shift"), Control(SpinEdit_Shift));
    // The columns hold 10, 9 and 8 widgets. Each widget takes the next row of its own column.
    const std::array<std::vector<QWidget*>, 3> columns = {{
        {Control(RadioButton_DesEcb), Control(RadioButton_DesCbc), Control(RadioButton_3DesECB),
         Control(RadioButton_3DesCBC), Control(RadioButton_AES128_ECB), Control(RadioButton_AES128_CBC),
         Control(RadioButton_Blowfish), Control(RadioButton_GOST28147), Control(RadioButton_GOST34310),
         Control(RadioButton_DSTU4145)},
        {Control(RadioButton_EMVMAC), Control(RadioButton_AESCMAC), Control(RadioButton_DesSignature),
         Control(RadioButton_SHA1), Control(RadioButton_SHA256), Control(RadioButton_MD5),
         indented(Control(CheckBox_HMAC)), Control(RadioButton_Crc32), Control(RadioButton_Crc16)},
        {Control(RadioButton_XOR), Control(RadioButton_ASCII), Control(RadioButton_GSM_Pack),
         indented(Control(CheckBox_WithLength)), Control(RadioButton_LeftShift),
         Control(RadioButton_RightShift), indented(shiftLabel, Control(SpinEdit_Shift)),
         Control(RadioButton_SwapNibbles)},
    }};
    for (int col = 0; col < 3; ++col) {
        int row = 0;
        for (QWidget* w : columns[static_cast<std::size_t>(col)]) {
            modeGrid->addWidget(w, row++, col);
        }
        // Equal stretch keeps the three columns the same width.
        modeGrid->setColumnStretch(col, 1);
    }
    page->addWidget(modes);

    // Run buttons and the transfer tools.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Control(Button_Encrypt));
    buttons->addWidget(Control(Button_Dencrypt));
    buttons->addStretch(1);
    buttons->addWidget(Control(Button_DataO_Copy2Clipboard));
    buttons->addWidget(Control(Button_O_Copy2Clipboard));
    buttons->addWidget(Control(Button_Copy2Data));
    buttons->addWidget(Control(Button_Paste2Data));
    page->addLayout(buttons);

    // Result with its presentation.
    auto* resultRow = new QHBoxLayout;
    resultRow->addWidget(FieldLabel(QStringLiteral("&Result"), Control(Memo_Result)));
    resultRow->addSpacing(12);
    resultRow->addWidget(Control(RadioButton_HexOutput));
    resultRow->addWidget(Control(RadioButton_JavaOutput));
    resultRow->addStretch(1);
    resultRow->addWidget(Control(CheckBox1));
    resultRow->addWidget(Control(Button_Test));
    page->addLayout(resultRow);
    page->addWidget(Control(Memo_Result), 3);

    // Tab order: keys, data, operation (column by column, each option after its modes), run,
    // tools, result presentation, result. Every radio button has its place, since Tab stops at
    // whichever of a group is checked.
    QList<QWidget*> order;
    // The order runs keys, vector, save box, then Adjust parity, and continues in the list below
    // before ChainTabOrder applies it.
    for (const DesControl c : {TextEdit_KeyA, TextEdit_KeyB, TextEdit_KeyC, TextEdit_IV, CheckBox2}) {
        order << Control(c);
    }
    order << m_adjustParity;
    for (const DesControl c : {RadioButton_DataHex,
                               RadioButton_DataASCIIText,
                               Memo_Data,
                               RadioButton_DesEcb,
                               RadioButton_DesCbc,
                               RadioButton_3DesECB,
                               RadioButton_3DesCBC,
                               RadioButton_AES128_ECB,
                               RadioButton_AES128_CBC,
                               RadioButton_Blowfish,
                               RadioButton_GOST28147,
                               RadioButton_GOST34310,
                               RadioButton_DSTU4145,
                               RadioButton_EMVMAC,
                               RadioButton_AESCMAC,
                               RadioButton_DesSignature,
                               RadioButton_SHA1,
                               RadioButton_SHA256,
                               RadioButton_MD5,
                               CheckBox_HMAC,
                               RadioButton_Crc32,
                               RadioButton_Crc16,
                               RadioButton_XOR,
                               RadioButton_ASCII,
                               RadioButton_GSM_Pack,
                               CheckBox_WithLength,
                               RadioButton_LeftShift,
                               RadioButton_RightShift,
                               SpinEdit_Shift,
                               RadioButton_SwapNibbles,
                               Button_Encrypt,
                               Button_Dencrypt,
                               Button_DataO_Copy2Clipboard,
                               Button_O_Copy2Clipboard,
                               Button_Copy2Data,
                               Button_Paste2Data,
                               RadioButton_HexOutput,
                               RadioButton_JavaOutput,
                               CheckBox1,
                               Button_Test,
                               Memo_Result}) {
        order << Control(c);
    }
    ChainTabOrder(order);
}

void DesPage::Connect() {
    for (const DesControl key : {TextEdit_KeyA, TextEdit_KeyB, TextEdit_KeyC, TextEdit_IV}) {
        auto* edit = static_cast<QLineEdit*>(Control(key));
        // Only signals that are not blocked reach here. The model's memo, check and spin writes
        // are blocked in the setters below.
        connect(edit, &QLineEdit::textChanged, this,
                [this] { Run([this] { m_model.TextEdit2PropertiesChange(); }); });
        connect(edit, &QLineEdit::returnPressed, this, [this] { PressDefaultButton(); });
        // Keys A to C get the menu with Adjust parity, while the vector keeps the standard menu.
        if (key != TextEdit_IV) {
            edit->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(edit, &QWidget::customContextMenuRequested, this,
                    [this, key](const QPoint& at) { ShowKeyMenu(key, at); });
        }
    }
    connect(m_adjustParity, &QAbstractButton::clicked, this,
            [this] { Run([this] { m_model.Button_AdjustParityClick(); }); });
    // Key presses in Key A go to TextEdit_KeyAKeyDown first, through eventFilter.
    Control(TextEdit_KeyA)->installEventFilter(this);
    // Every user edit of Data runs Memo_DataPropertiesChange, and Run then shows the changed
    // notes.
    connect(Memo(Memo_Data), &LongTextEdit::textChanged, this,
            [this] { Run([this] { m_model.Memo_DataPropertiesChange(); }); });

    // The page follows a radio button's checked state however it changes: mouse, keyboard, an
    // assistive technology's toggle action. The model's own changes block the signals.
    const auto modeUpdate = [this](bool checked) {
        // In an exclusive group one click toggles two buttons, one off and one on. Acting only on
        // the checked one runs the handler once per change.
        if (checked) {
            Run([this] { m_model.RadioButton_3DesECBClick(); });
        }
    };
    for (const ModeInfo& m : kModes) {
        connect(static_cast<QAbstractButton*>(Control(m.radio)), &QAbstractButton::toggled, this, modeUpdate);
    }
    for (const DesControl c : {RadioButton_DataHex, RadioButton_DataASCIIText}) {
        connect(static_cast<QAbstractButton*>(Control(c)), &QAbstractButton::toggled, this, modeUpdate);
    }
    // HMAC answers clicked, which only user activation emits, so the model's SetChecked never runs
    // this handler.
    connect(static_cast<QAbstractButton*>(Control(CheckBox_HMAC)), &QAbstractButton::clicked, this,
            [this] { Run([this] { m_model.CheckBox_HMACClick(); }); });
    for (const DesControl c : {Button_Encrypt, Button_Dencrypt}) {
        connect(static_cast<QAbstractButton*>(Control(c)), &QAbstractButton::clicked, this,
                [this, c] { RunClick(c); });
    }
    // Each tool button is bound to a member function pointer, and all of them run through the same
    // Run wrapper.
    const std::pair<DesControl, void (DesPageModel::*)()> tools[] = {
        {Button_DataO_Copy2Clipboard, &DesPageModel::Button_DataO_Copy2ClipboardClick},
        {Button_O_Copy2Clipboard, &DesPageModel::Button_O_Copy2ClipboardClick},
        {Button_Copy2Data, &DesPageModel::Button_Copy2DataClick},
        {Button_Paste2Data, &DesPageModel::Button_Paste2DataClick},
        {Button_Test, &DesPageModel::Button_TestClick},
    };
    for (const auto& [button, handler] : tools) {
        connect(static_cast<QAbstractButton*>(Control(button)), &QAbstractButton::clicked, this,
                [this, h = handler] { Run([this, h] { (m_model.*h)(); }); });
    }
}

void DesPage::PressDefaultButton() {
    auto* encrypt = static_cast<QPushButton*>(Control(Button_Encrypt));
    // click() emits clicked, which runs RunClick. A disabled Encrypt does nothing.
    if (encrypt->isEnabled()) {
        encrypt->click();
    }
}

bool DesPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Control(TextEdit_KeyA) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        // Only printable ASCII codes 0x20 to 0x7E are passed. Qt reports letter keys by their
        // capital code, so Ctrl+V arrives as 'V', while arrows, function keys and the like arrive
        // as '\0'.
        const char code = (key->key() >= 0x20 && key->key() < 0x7F) ? static_cast<char>(key->key()) : '\0';
        bool spread = false;
        Run([&] {
            spread = m_model.TextEdit_KeyAKeyDown(code, mods.testFlag(Qt::ControlModifier),
                                                  mods.testFlag(Qt::ShiftModifier),
                                                  mods.testFlag(Qt::AltModifier));
        });
        // The field's own paste would add the clipboard a second time to the text just set.
        return spread;
    }
    // The double click is consumed after the model's handler runs.
    if (watched == Control(Label2) && event->type() == QEvent::MouseButtonDblClick) {
        Run([this] { m_model.Label2DblClick(); });
        return true;
    }
    if (watched == Control(SpinEdit_Shift) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Both Return and Enter run the default button and stop there, so the spin box does not
        // see them.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            PressDefaultButton();
            return true;
        }
    }
    // All other events continue to the base filter.
    return QWidget::eventFilter(watched, event);
}

// ---- IDesPageView ----

std::string DesPage::Text(DesControl c) const {
    // Memo lines are joined with CRLF. Line edits go through EditText, and any other control
    // yields its caption.
    if (const auto* memo = qobject_cast<const LongTextEdit*>(Control(c))) {
        return memo->latin1Text("\r\n");
    }
    if (const std::optional<QString> text = EditText(Control(c))) {
        return ToLatin1(*text, FieldName(c));
    }
    return Caption(c);
}

std::function<std::string()> DesPage::TextSource(DesControl c) const {
    // The copy is taken on the calling thread, while the joining happens wherever the returned
    // function is called. Other controls use the base behavior.
    if (const auto* memo = qobject_cast<const LongTextEdit*>(Control(c))) {
        // A copy of the field's own text; the lines are joined when it is called.
        return [text = memo->text()] { return text.joined("\r\n"); };
    }
    return IDesPageView::TextSource(c);
}

std::size_t DesPage::CharactersBesideLineBreaks(DesControl c) const {
    if (const auto* memo = qobject_cast<const LongTextEdit*>(Control(c))) {
        // One break is subtracted per gap between lines. Example: three lines counted as 20
        // characters give 18.
        return static_cast<std::size_t>(memo->characterCount() - (memo->lineCount() - 1));
    }
    return IDesPageView::CharactersBesideLineBreaks(c);
}

void DesPage::SetText(DesControl c, const std::string& text) {
    // Whatever the model changes, the notes refresh once after the current event.
    m_notesTimer->start();
    if (auto* memo = qobject_cast<LongTextEdit*>(Control(c))) {
        // Signals are blocked, so the model's own write does not rerun Memo_DataPropertiesChange.
        const QSignalBlocker block(memo);
        memo->setLatin1Text(UpToNul(text));
        return;
    }
    // Controls without editable text get the whole string as their caption, and the caption is not
    // cut by UpToNul.
    if (!SetEditText(Control(c), FromLatin1(UpToNul(text)))) {
        const QSignalBlocker block(Control(c));
        SetCaption(c, text);
    }
}

bool DesPage::Enabled(DesControl c) const {
    // WA_ForceDisabled is set only by setEnabled(false) on the widget itself. A page disabled for
    // a run therefore leaves each control's enabled state, as the model sees it, unchanged.
    return !Control(c)->testAttribute(Qt::WA_ForceDisabled);
}

void DesPage::SetEnabled(DesControl c, bool on) {
    m_notesTimer->start();
    // Enabled state feeds the notes: Adjust parity depends on it.
    Control(c)->setEnabled(on);
}

bool DesPage::Checked(DesControl c) const {
    auto* b = qobject_cast<QAbstractButton*>(Control(c));
    // Controls that are not buttons always read as unchecked.
    return b != nullptr && b->isChecked();
}

void DesPage::SetChecked(DesControl c, bool on) {
    auto* b = qobject_cast<QAbstractButton*>(Control(c));
    if (b == nullptr) {
        return;
    }
    m_notesTimer->start();
    // Blocking keeps toggled from reaching modeUpdate, so the model's writes run no handler.
    const QSignalBlocker block(b);
    QButtonGroup* group = b->group();
    // Unchecking the checked button of an exclusive group would otherwise be ignored, so
    // exclusivity is switched off just for this write.
    if (!on && group != nullptr && group->exclusive()) {
        // An exclusive group does not let its checked button be cleared.
        group->setExclusive(false);
        b->setChecked(false);
        group->setExclusive(true);
        return;
    }
    b->setChecked(on);
}

void DesPage::SetMaxLength(DesControl c, int length) {
    if (auto* edit = qobject_cast<QLineEdit*>(Control(c))) {
        const QSignalBlocker block(edit);
        // A length of zero or less restores 32767, QLineEdit's default maximum.
        edit->setMaxLength(length > 0 ? length : 32767);
    }
}

int DesPage::MaxLength(DesControl c) const {
    if (auto* edit = qobject_cast<QLineEdit*>(Control(c))) {
        return edit->maxLength();
    }
    // Controls that are not line edits report 0.
    return 0;
}

bool DesPage::Visible(DesControl c) const {
    // isHidden reflects the widget's own flag, so a control reads as visible even while the page
    // itself is not shown.
    return !Control(c)->isHidden();
}

void DesPage::SetVisible(DesControl c, bool on) {
    Control(c)->setVisible(on);
}

void DesPage::SetCaption(DesControl c, const std::string& caption) {
    QWidget* w = Control(c);
    const QString text = FromLatin1(caption);
    // Only labels and buttons have captions. Other widgets are left unchanged.
    if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(text);
    }
}

std::string DesPage::Caption(DesControl c) const {
    QWidget* w = Control(c);
    QString text;
    if (auto* label = qobject_cast<QLabel*>(w)) {
        text = label->text();
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        text = button->text();
    }
    // Widgets that are neither labels nor buttons give an empty caption, converted with the
    // field's readable name.
    return ToLatin1(text, FieldName(c));
}

int DesPage::Value(DesControl c) const {
    auto* spin = qobject_cast<QSpinBox*>(Control(c));
    // Controls that are not spin boxes read as 0, and SetValue ignores them.
    return spin != nullptr ? spin->value() : 0;
}

void DesPage::SetValue(DesControl c, int value) {
    if (auto* spin = qobject_cast<QSpinBox*>(Control(c))) {
        const QSignalBlocker block(spin);
        // The spin box clamps the value to its range of 0 to 32.
        spin->setValue(value);
    }
}

void DesPage::FocusAndSelect(DesControl c, int start, int length) {
    QWidget* w = Control(c);
    w->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setSelection(start, length);
    } else if (auto* memo = qobject_cast<LongTextEdit*>(w)) {
        // LongTextEdit takes a start and an end position, while QLineEdit takes a start and a
        // length. Example: start 4 and length 2 select 4 to 6.
        memo->setSelection(start, start + length);
    }
}

void DesPage::ShowErrorBox(const std::string& text, const std::string& title) {
    // Text and title are converted from Latin-1 and shown with the page as the parent.
    rz::ShowErrorBox(this, FromLatin1(text), FromLatin1(title));
}

std::string DesPage::ClipboardText() const {
    // Characters outside ISO 8859-1 become '?', as a conversion to the 8-bit set does; none of
    // them is a hexadecimal digit, so the trimming tools drop them.
    const QString text = QGuiApplication::clipboard()->text();
    // One byte per UTF-16 unit, so a character outside the Basic Multilingual Plane yields two
    // '?'.
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar ch : text) {
        out += ch.unicode() > 0xFF ? '?' : static_cast<char>(ch.unicode());
    }
    return out;
}

void DesPage::SetClipboardText(const std::string& text) {
    // The text is read as Latin-1, so each byte becomes one character.
    QGuiApplication::clipboard()->setText(FromLatin1(text));
}

} // namespace rz
