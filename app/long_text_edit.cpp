/*
 * Implements LongTextEdit, a scrolling text field over a LongText that lays out every character in
 * a fixed-width cell and wraps lines at a column count taken from the viewport width. Every change
 * to the text goes through Replace, which calls Apply to change the text, repaint and tell
 * assistive technology, then Record to keep a size-bounded undo history that merges runs of
 * typing, Backspace and Delete. NotifyCaret then scrolls the caret into view, restarts its blink,
 * emits the caret and selection signals and refreshes the input method. The caret state in
 * m_caret, m_anchor, m_caretAtRowEnd and m_goalColumn is shared by keys, mouse, drops and undo,
 * and each of them resets or keeps it explicitly. An accessibility factory, installed on first
 * construction, gives assistive technology text and editable-text interfaces over the same
 * positions.
 */
#include "app/long_text_edit.h"

#include "app/error_report.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace rz {

namespace {

using Pos = LongText::Pos;

// Space between the frame and the text.
constexpr int kMargin = 4;
// Characters the undo history holds at most, removed and inserted texts together.
constexpr std::size_t kHistoryBytes = 64u << 20;
// Changes up to this size tell assistive technology their texts; larger ones only move the caret.
constexpr Pos kAccessibleChangeChars = 1 << 16;

// While non-null, accessibility events are handed to this hook rather than delivered through the
// platform.
LongTextEdit::AccessibleUpdate g_accessibleUpdate = nullptr;

// Whether anything hears of accessibility events: assistive technology, or a test.
bool Heard() {
    // Callers build accessibility events only when this is true, because building them copies text
    // out of the buffer.
    return g_accessibleUpdate != nullptr || QAccessible::isActive();
}

// With a hook set by SetAccessibleUpdate, the event goes to that hook.
void Announce(QAccessibleEvent& event) {
    if (g_accessibleUpdate != nullptr) {
        g_accessibleUpdate(&event);
    } else {
        Announce(event);
    }
}

// An empty text counts as Latin-1; text that fails this test is refused whole by the callers, not
// converted.
bool IsLatin1(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() <= 0xFF; });
}

// The text as ISO 8859-1 with CR LF and a lone CR turned into '\n'; '?' for a character
// outside the set.
template <class Ch> std::size_t ToLineFeeds(const Ch* p, std::size_t n, char* out) {
    // Each input unit yields at most one output byte, so out needs no more than n bytes; for
    // example "a\r\nb\rc" (6 units) becomes "a\nb\nc" (5 bytes).
    char* o = out;
    for (std::size_t i = 0; i < n; ++i) {
        const auto ch = static_cast<unsigned>(p[i]);
        if (ch == '\r') {
            *o++ = '\n';
            // Consuming the LF after a CR keeps a CR LF pair as one line break instead of two.
            if (i + 1 < n && static_cast<unsigned>(p[i + 1]) == '\n') {
                ++i;
            }
        } else {
            *o++ = ch > 0xFF ? '?' : static_cast<char>(ch);
        }
    }
    // The number of bytes written, which is n less one for each CR LF pair.
    return static_cast<std::size_t>(o - out);
}

std::string LineFeedBytes(const QString& text) {
    // Sized for the worst case of one byte per UTF-16 unit, then shrunk to what ToLineFeeds wrote.
    std::string out(static_cast<std::size_t>(text.size()), '\0');
    out.resize(ToLineFeeds(text.utf16(), out.size(), out.data()));
    return out;
}

// The byte is read as a Latin-1 code point, so accented letters such as 0xE9 count as word
// characters; the underscore is added to letters and digits.
bool IsWordChar(char ch) {
    return QChar(static_cast<uchar>(ch)).isLetterOrNumber() || ch == '_';
}

// C0 controls, DEL and the C1 range 0x80–0x9F; the painter shows these as boxes.
bool IsControl(unsigned char ch) {
    return ch < 0x20 || (ch >= 0x7F && ch < 0xA0);
}

// What assistive technology reads and edits: the text interfaces over the field's positions.
class LongTextEditAccessible final : public QAccessibleWidget,
                                     public QAccessibleTextInterface,
                                     public QAccessibleEditableTextInterface {
public:
    // Registered with the EditableText role; the widget it wraps is always a LongTextEdit, as the
    // factory checks.
    explicit LongTextEditAccessible(LongTextEdit* edit)
        : QAccessibleWidget(edit, QAccessible::EditableText) {}

    // Both text interfaces are this object itself, cast to the base that Qt asks for.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        if (t == QAccessible::EditableTextInterface) {
            return static_cast<QAccessibleEditableTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(t);
    }

    // Read-only and editable are recomputed on each query, so a setReadOnly call shows up without
    // any event.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.multiLine = true;
        s.editable = !Edit()->isReadOnly();
        s.readOnly = Edit()->isReadOnly();
        s.selectableText = true;
        return s;
    }

    // The Value text is the whole field, converted to a QString on each request.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            return Edit()->toPlainText();
        }
        return QAccessibleWidget::text(t);
    }

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        // The field has at most one selection, so only index 0 reports offsets; any other index
        // gets 0, 0.
        if (selectionIndex == 0 && Edit()->hasSelection()) {
            *startOffset = static_cast<int>(Edit()->selectionStart());
            *endOffset = static_cast<int>(Edit()->selectionEnd());
        }
    }
    int selectionCount() const override { return Edit()->hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    // Drops the selection by placing the caret again at its current position.
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0) {
            Edit()->setCursorPosition(Edit()->cursorPosition());
        }
    }
    // Both offsets are clamped into [0, characterCount]; the start offset becomes the anchor and
    // the end offset the caret.
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0) {
            Edit()->setSelection(Clamp(startOffset), Clamp(endOffset));
        }
    }
    int cursorPosition() const override { return static_cast<int>(Edit()->cursorPosition()); }
    void setCursorPosition(int position) override { Edit()->setCursorPosition(Clamp(position)); }
    // The end is raised to the start, so a reversed range yields empty text rather than a negative
    // length.
    QString text(int startOffset, int endOffset) const override {
        const Pos from = Clamp(startOffset);
        return Edit()->textRange(from, std::max(from, Clamp(endOffset)));
    }
    // Finds the unit holding the offset, then the unit holding the character just before it; for
    // "foo bar" at word boundaries, offset 5 gives [4,7), and At(3) returns the space [3,4).
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override {
        const auto [start, end] = Range(Clamp(offset), boundaryType);
        // In the first unit there is nothing before it, which Qt expects as offsets -1 and empty
        // text.
        if (start <= 0) {
            *startOffset = *endOffset = -1;
            return {};
        }
        return At(start - 1, boundaryType, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override {
        const auto [start, end] = Range(Clamp(offset), boundaryType);
        // A unit ending at the text's end has nothing after it, reported as -1 offsets.
        if (end >= Edit()->characterCount()) {
            *startOffset = *endOffset = -1;
            return {};
        }
        // The next unit starts where this one ends; std::max keeps the step at least one
        // character, so the search always moves forward.
        return At(std::max(end, start + 1), boundaryType, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override {
        return At(Clamp(offset), boundaryType, startOffset, endOffset);
    }
    int characterCount() const override { return static_cast<int>(Edit()->characterCount()); }
    // characterRect is in viewport coordinates; assistive technology expects screen coordinates.
    QRect characterRect(int offset) const override {
        const QRect r = Edit()->characterRect(Clamp(offset));
        return QRect(Edit()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    // Points outside the viewport give -1 instead of the clamped position positionAt would give.
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = Edit()->viewport()->mapFromGlobal(point);
        if (!Edit()->viewport()->rect().contains(local)) {
            return -1;
        }
        return static_cast<int>(Edit()->positionAt(local));
    }
    // The end is made visible first and the start last, so when the range is taller than the view
    // its start is what stays shown.
    void scrollToSubstring(int startIndex, int endIndex) override {
        Edit()->ensureVisible(Clamp(endIndex));
        Edit()->ensureVisible(Clamp(startIndex));
    }
    // The field has no text attributes: an empty run at the clamped offset.
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = Clamp(offset);
        return {};
    }

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, {}); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    // Text with a character beyond 0xFF is dropped whole with no report; breaks are turned into
    // '\n', and replaceRange refuses the change when the field is read-only.
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        if (!IsLatin1(text)) {
            return;
        }
        const Pos from = Clamp(startOffset);
        Edit()->replaceRange(from, std::max(from, Clamp(endOffset)), LineFeedBytes(text));
    }

private:
    LongTextEdit* Edit() const { return static_cast<LongTextEdit*>(widget()); }
    // Qt passes int offsets; clamping keeps them inside the text before they reach LongText.
    Pos Clamp(int offset) const { return std::clamp<Pos>(offset, 0, Edit()->characterCount()); }

    // The [start, end) of the unit of the given kind that holds the position.
    std::pair<Pos, Pos> Range(Pos pos, QAccessible::TextBoundaryType type) const {
        const Pos size = Edit()->characterCount();
        switch (type) {
        case QAccessible::CharBoundary:
            return {pos, std::min(pos + 1, size)};
        case QAccessible::WordBoundary: {
            // The word of the character at the offset, or that character alone.
            if (pos < size && IsWordChar(Edit()->text().at(pos))) {
                return Edit()->wordRange(pos);
            }
            return {pos, std::min(pos + 1, size)};
        }
        // The wrapped row, plus its break when the row ends the line; with 10 columns and a
        // 25-character line starting at 0, position 22 gives [20,25) and the break makes it
        // [20,26).
        case QAccessible::LineBoundary: {
            // The row, with the line break after it.
            const auto [start, end] = Edit()->rowRange(pos);
            return {start, end < size && Edit()->text().at(end) == '\n' ? end + 1 : end};
        }
        case QAccessible::NoBoundary:
            return {0, size};
        // The line and its break; the last line has no break to include.
        default: {
            // Sentences and paragraphs: the line.
            const LongText::Line l = Edit()->text().lineAt(pos);
            return {l.start, l.start + l.length + (l.start + l.length < size ? 1 : 0)};
        }
        }
    }
    // Fills Qt's out parameters with the unit's bounds and returns its text.
    QString At(Pos pos, QAccessible::TextBoundaryType type, int* startOffset, int* endOffset) const {
        const auto [start, end] = Range(pos, type);
        *startOffset = static_cast<int>(start);
        *endOffset = static_cast<int>(end);
        return Edit()->textRange(start, end);
    }
};

// Qt offers each factory the object's meta-object class name; null for any other class lets the
// other factories answer.
QAccessibleInterface* AccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("rz::LongTextEdit") && object->isWidgetType()) {
        return new LongTextEditAccessible(static_cast<LongTextEdit*>(object));
    }
    return nullptr;
}

} // namespace

// Passing null returns events to the platform path.
void LongTextEdit::SetAccessibleUpdate(AccessibleUpdate update) {
    g_accessibleUpdate = update;
}

LongTextEdit::LongTextEdit(QString fieldName, QWidget* parent)
    : QAbstractScrollArea(parent), m_fieldName(std::move(fieldName)) {
    // A function-local static runs its initializer once, so the factory is installed on the first
    // construction only.
    static const bool factory = [] {
        QAccessible::installFactory(AccessibleFactory);
        return true;
    }();
    (void)factory;
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // While the mouse is held outside the viewport, this re-runs ExtendSelection every 50 ms at
    // the last pointer position; MoveCaret's EnsureVisible scrolls one step each time.
    m_autoScroll = new QTimer(this);
    m_autoScroll->setInterval(50);
    connect(m_autoScroll, &QTimer::timeout, this, [this] { ExtendSelection(m_lastMouse); });
    m_blink = new QTimer(this);
    // Each tick flips the caret and repaints only its cell.
    connect(m_blink, &QTimer::timeout, this, [this] {
        m_caretShown = !m_caretShown;
        UpdateCaret();
    });
    // Row height, cell width and wrap columns must exist before any geometry or scroll bar is
    // computed.
    UpdateMetrics();
}

LongTextEdit::~LongTextEdit() = default;

QSize LongTextEdit::sizeHint() const {
    return {256, 192};
}

QSize LongTextEdit::minimumSizeHint() const {
    return {64, heightForRows(1)};
}

// For example 3 rows of 16 pixels with a 1-pixel frame: 48 + 8 + 2 = 58.
int LongTextEdit::heightForRows(int rows) const {
    return rows * m_rowHeight + 2 * kMargin + 2 * frameWidth();
}

void LongTextEdit::setLineWrap(bool wrap) {
    m_wrap = wrap;
    // Wrapped rows never extend past the view, so the horizontal bar is hidden; UpdateMetrics then
    // recomputes the wrap columns from the viewport width.
    setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    UpdateMetrics();
}

void LongTextEdit::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    // With input methods off, a read-only field is not offered composition.
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
    viewport()->update();
}

// ---- Text ----

QString LongTextEdit::toPlainText() const {
    return textRange(0, characterCount());
}

std::string LongTextEdit::latin1Text(std::string_view lineBreak) const {
    return m_text.joined(lineBreak);
}

QString LongTextEdit::textRange(Pos from, Pos to) const {
    // The QString is sized from the range and each byte becomes the code point of the same value.
    QString out(to - from, Qt::Uninitialized);
    std::string bytes = m_text.slice(from, to);
    QChar* o = out.data();
    for (const char ch : bytes) {
        *o++ = QChar(static_cast<uchar>(ch));
    }
    return out;
}

void LongTextEdit::setPlainText(const QString& text) {
    // UTF-16 units above 0xFF become '?' in ToLineFeeds.
    Assign(text.utf16(), static_cast<std::size_t>(text.size()));
}

void LongTextEdit::setLatin1Text(std::string_view text) {
    Assign(text.data(), text.size());
}

template <class Ch> void LongTextEdit::Assign(const Ch* p, std::size_t n) {
    // One copy, with room after the text for the edits to come.
    std::string buffer(n + std::max<std::size_t>(4096, n / 64), '\0');
    const auto length = static_cast<Pos>(ToLineFeeds(p, n, buffer.data()));
    // The old and new texts are both copied for assistive technology only when together they come
    // to at most 65536 characters.
    const bool tell = Heard() && characterCount() + length <= kAccessibleChangeChars;
    const QString oldText = tell ? toPlainText() : QString();
    // The first length bytes become the text and the rest of the buffer the gap.
    m_text.assign(std::move(buffer), length);
    // The history holds positions in the old text, so it cannot survive a new one.
    ClearHistory();
    const Pos oldCaret = m_caret;
    const Pos oldAnchor = m_anchor;
    m_caret = m_anchor = 0;
    m_goalColumn = -1;
    m_caretAtRowEnd = false;
    // Counts text changes; Apply increments it as well.
    ++m_revision;
    UpdateScrollBars();
    // A new text is shown from its top-left corner.
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    if (tell) {
        QAccessibleTextUpdateEvent update(this, 0, oldText, toPlainText());
        Announce(update);
    }
    // Passing the old caret and anchor lets NotifyCaret emit its signals only for what actually
    // moved.
    NotifyCaret(oldCaret, oldAnchor);
    emit textChanged();
}

void LongTextEdit::insertPlainText(const QString& text) {
    Replace(selectionStart(), selectionEnd(), LineFeedBytes(text), EditKind::Other);
}

bool LongTextEdit::replaceRange(Pos from, Pos to, std::string_view latin1) {
    // The public entry refuses edits in a read-only field and reports that by returning false;
    // accepted edits are recorded as Other and are never merged.
    if (m_readOnly) {
        return false;
    }
    Replace(from, to, latin1, EditKind::Other);
    return true;
}

// The one place the text changes: Replace, undo and redo all pass through here, and only Replace
// then records the change.
void LongTextEdit::Apply(Pos from, Pos to, std::string_view latin1) {
    // Both sides of the change must be at most 65536 characters, since both are copied into the
    // event.
    const bool tell = Heard() && to - from <= kAccessibleChangeChars &&
                      static_cast<Pos>(latin1.size()) <= kAccessibleChangeChars;
    const QString removed = tell ? textRange(from, to) : QString();
    m_text.replace(from, to, latin1);
    ++m_revision;
    UpdateScrollBars();
    viewport()->update();
    if (tell) {
        const QString inserted = QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
        // An empty removed text makes an insertion event, an empty inserted text a removal event,
        // and both non-empty an update.
        if (removed.isEmpty()) {
            QAccessibleTextInsertEvent e(this, static_cast<int>(from), inserted);
            Announce(e);
        } else if (inserted.isEmpty()) {
            QAccessibleTextRemoveEvent e(this, static_cast<int>(from), removed);
            Announce(e);
        } else {
            QAccessibleTextUpdateEvent e(this, static_cast<int>(from), removed, inserted);
            Announce(e);
        }
    }
}

void LongTextEdit::Replace(Pos from, Pos to, std::string_view latin1, EditKind kind) {
    // Replacing nothing with nothing changes nothing and records nothing.
    if (from == to && latin1.empty()) {
        return;
    }
    Edit edit;
    edit.pos = from;
    // The removed text must be read before Apply overwrites it, as undo puts it back.
    edit.removed = m_text.slice(from, to);
    edit.inserted = std::string(latin1);
    edit.caretBefore = m_caret;
    edit.anchorBefore = m_anchor;
    edit.kind = kind;
    const Pos oldCaret = m_caret;
    const Pos oldAnchor = m_anchor;
    Apply(from, to, latin1);
    // The caret lands after the inserted text with the selection collapsed; for a removal that is
    // the start of the removed range.
    m_caret = m_anchor = from + static_cast<Pos>(latin1.size());
    m_caretAtRowEnd = false;
    m_goalColumn = -1;
    // Record reads m_mergeable before it is set below, so an edit merges only when the previous
    // action was also an edit: any caret move in between clears the flag and starts a new undo
    // step.
    Record(std::move(edit));
    m_mergeable = true;
    NotifyCaret(oldCaret, oldAnchor);
    emit textChanged();
}

// Drops the redo entries, then merges the edit into the last undo entry or appends it, and trims
// the oldest entries to keep the history within kHistoryBytes.
void LongTextEdit::Record(Edit edit) {
    const bool hadUndo = !m_undo.empty();
    const bool hadRedo = !m_redo.empty();
    // Redo entries are counted in m_historyBytes, so their bytes must leave the count when they
    // are dropped.
    for (const Edit& e : m_redo) {
        m_historyBytes -= e.removed.size() + e.inserted.size();
    }
    m_redo.clear();
    const std::size_t bytes = edit.removed.size() + edit.inserted.size();
    Edit* last = m_undo.empty() ? nullptr : &m_undo.back();
    const auto lastEnd = [last] { return last->pos + static_cast<Pos>(last->inserted.size()); };
    // Only Typing, Backspace and Delete merge, and only with an entry of the same kind.
    if (m_mergeable && last != nullptr && edit.kind != EditKind::Other && last->kind == edit.kind) {
        // Typing "a" then "b" at 10: the first entry is pos 10, inserted "a"; the second starts at
        // 11, the first's end, so the entry becomes "ab".
        if (edit.kind == EditKind::Typing && edit.removed.empty() && edit.pos == lastEnd()) {
            last->inserted += edit.inserted;
            m_historyBytes += bytes;
            return;
        }
        // Backspace at 12 removes "b" at 11; Backspace again removes "a" at 10, and 10 + 1 == 11,
        // so the entry becomes pos 10, removed "ab".
        if (edit.kind == EditKind::Backspace &&
            edit.pos + static_cast<Pos>(edit.removed.size()) == last->pos && last->inserted.empty()) {
            last->removed.insert(0, edit.removed);
            last->pos = edit.pos;
            m_historyBytes += bytes;
            return;
        }
        // Forward Delete keeps its position: deleting "x" then "y" at 10 gives one entry at 10
        // with removed "xy".
        if (edit.kind == EditKind::Delete && edit.pos == last->pos && last->inserted.empty()) {
            last->removed += edit.removed;
            m_historyBytes += bytes;
            return;
        }
    }
    // One change above 64 MiB is not kept; since the entries before it no longer describe the text
    // it will be applied to, they go too.
    if (bytes > kHistoryBytes) {
        // Too large to keep: this change cannot be undone, nor those before it.
        ClearHistory();
    } else {
        m_undo.push_back(std::move(edit));
        m_historyBytes += bytes;
        // Oldest entries go first until the total fits.
        while (m_historyBytes > kHistoryBytes) {
            m_historyBytes -= m_undo.front().removed.size() + m_undo.front().inserted.size();
            m_undo.pop_front();
        }
    }
    // The signal is emitted only when the undo history goes from empty to non-empty or back.
    if (hadUndo != !m_undo.empty()) {
        emit undoAvailable(!m_undo.empty());
    }
    if (hadRedo) {
        emit redoAvailable(false);
    }
}

void LongTextEdit::ClearHistory() {
    const bool hadUndo = !m_undo.empty();
    const bool hadRedo = !m_redo.empty();
    m_undo.clear();
    m_redo.clear();
    m_historyBytes = 0;
    m_mergeable = false;
    if (hadUndo) {
        emit undoAvailable(false);
    }
    if (hadRedo) {
        emit redoAvailable(false);
    }
}

void LongTextEdit::undo() {
    if (m_undo.empty() || m_readOnly) {
        return;
    }
    // Undo puts the removed text back in place of the inserted one and restores the caret and
    // anchor from before the edit.
    Edit e = std::move(m_undo.back());
    m_undo.pop_back();
    const Pos oldCaret = m_caret;
    const Pos oldAnchor = m_anchor;
    Apply(e.pos, e.pos + static_cast<Pos>(e.inserted.size()), e.removed);
    m_caret = e.caretBefore;
    m_anchor = e.anchorBefore;
    m_goalColumn = -1;
    m_caretAtRowEnd = false;
    // Cleared so that the next edit cannot merge into the entry now on top of the undo history.
    m_mergeable = false;
    m_redo.push_back(std::move(e));
    if (m_undo.empty()) {
        emit undoAvailable(false);
    }
    // A size of one means redo has just become available.
    if (m_redo.size() == 1) {
        emit redoAvailable(true);
    }
    NotifyCaret(oldCaret, oldAnchor);
    emit textChanged();
}

void LongTextEdit::redo() {
    if (m_redo.empty() || m_readOnly) {
        return;
    }
    Edit e = std::move(m_redo.back());
    m_redo.pop_back();
    const Pos oldCaret = m_caret;
    const Pos oldAnchor = m_anchor;
    // Redo replays the edit; the caret goes after the inserted text, as Replace left it.
    Apply(e.pos, e.pos + static_cast<Pos>(e.removed.size()), e.inserted);
    m_caret = m_anchor = e.pos + static_cast<Pos>(e.inserted.size());
    m_goalColumn = -1;
    m_caretAtRowEnd = false;
    m_mergeable = false;
    m_undo.push_back(std::move(e));
    if (m_redo.empty()) {
        emit redoAvailable(false);
    }
    if (m_undo.size() == 1) {
        emit undoAvailable(true);
    }
    NotifyCaret(oldCaret, oldAnchor);
    emit textChanged();
}

// ---- Clipboard ----

void LongTextEdit::copy() {
    // Without a selection the clipboard is left untouched.
    if (hasSelection()) {
        QGuiApplication::clipboard()->setText(selectedText());
    }
}

void LongTextEdit::cut() {
    if (hasSelection() && !m_readOnly) {
        // The text reaches the clipboard before it is removed.
        copy();
        Replace(selectionStart(), selectionEnd(), {}, EditKind::Other);
    }
}

void LongTextEdit::paste() {
    if (!m_readOnly) {
        InsertMime(QGuiApplication::clipboard()->mimeData());
    }
}

// Data with no text is refused with false, which tells drop and paste callers nothing was
// inserted.
bool LongTextEdit::InsertMime(const QMimeData* source) {
    if (source == nullptr || !source->hasText()) {
        return false;
    }
    return InsertFromUser(source->text(), true, EditKind::Other);
}

// Pastes and drops pass report true and get an error naming the field; typed keys pass false and
// only beep. Either way nothing is inserted.
bool LongTextEdit::InsertFromUser(const QString& text, bool report, EditKind kind) {
    if (m_readOnly) {
        return false;
    }
    if (!IsLatin1(text)) {
        if (report) {
            ReportError(
                this,
                ("The " + m_fieldName + " field cannot take a character outside ISO 8859-1").toStdString());
        } else {
            QApplication::beep();
        }
        return false;
    }
    Replace(selectionStart(), selectionEnd(), LineFeedBytes(text), kind);
    return true;
}

// ---- Caret and selection ----

void LongTextEdit::setCursorPosition(Pos pos, bool keepAnchor) {
    // Out-of-range positions are clamped to the text rather than refused.
    MoveCaret(std::clamp<Pos>(pos, 0, characterCount()), keepAnchor);
}

// Anchor and caret are clamped independently, so the anchor may lie after the caret; a selection
// set this way never ends at a row's end.
void LongTextEdit::setSelection(Pos anchor, Pos caret) {
    const Pos oldCaret = m_caret;
    const Pos oldAnchor = m_anchor;
    m_anchor = std::clamp<Pos>(anchor, 0, characterCount());
    m_caret = std::clamp<Pos>(caret, 0, characterCount());
    m_goalColumn = -1;
    m_caretAtRowEnd = false;
    m_mergeable = false;
    NotifyCaret(oldCaret, oldAnchor);
}

void LongTextEdit::selectAll() {
    setSelection(0, characterCount());
}

// The position is not clamped here; callers pass positions inside the text. The goal column is
// left for the caller to keep or reset.
void LongTextEdit::MoveCaret(Pos pos, bool keepAnchor, bool atRowEnd) {
    const Pos oldCaret = m_caret;
    const Pos oldAnchor = m_anchor;
    m_caret = pos;
    m_caretAtRowEnd = atRowEnd;
    if (!keepAnchor) {
        m_anchor = pos;
    }
    m_mergeable = false;
    NotifyCaret(oldCaret, oldAnchor);
}

void LongTextEdit::NotifyCaret(Pos oldCaret, Pos oldAnchor) {
    // The caret is brought into view and made visible before any signal, so handlers see the
    // scrolled view.
    EnsureVisible(CaretRow(), CaretColumn());
    RestartBlink();
    viewport()->update();
    const bool hadSelection = oldCaret != oldAnchor;
    // The selection counts as moved when there was or is one and its bounds differ; caret 5 and
    // anchor 5 moving to caret 8 gives true, while moving an empty caret from 5 to 6 gives false.
    const bool selectionMoved =
        (hadSelection || hasSelection()) && (std::min(oldCaret, oldAnchor) != selectionStart() ||
                                             std::max(oldCaret, oldAnchor) != selectionEnd());
    if (oldCaret != m_caret) {
        if (Heard()) {
            QAccessibleTextCursorEvent e(this, static_cast<int>(m_caret));
            Announce(e);
        }
        emit cursorPositionChanged();
    }
    if (selectionMoved) {
        if (Heard()) {
            QAccessibleTextSelectionEvent e(this, static_cast<int>(selectionStart()),
                                            static_cast<int>(selectionEnd()));
            Announce(e);
        }
        emit selectionChanged();
    }
    if (hadSelection != hasSelection()) {
        emit copyAvailable(hasSelection());
    }
    // The input method's context is the caret's row, so it is refreshed on each caret move.
    QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImCursorPosition |
                                           Qt::ImAnchorPosition | Qt::ImSurroundingText |
                                           Qt::ImCurrentSelection);
}

// The [start, end) of the wrapped row holding the position, with no line break included.
std::pair<Pos, Pos> LongTextEdit::rowRange(Pos pos) const {
    const LongText::Line l = m_text.lineAt(pos);
    const Pos cols = columns();
    if (cols <= 0) {
        return {l.start, l.start + l.length};
    }
    // A position at the line's end belongs to the last row: with 10 columns and a 20-character
    // line, position 20 gives 20/10 = 2, clamped to row 1, so [10,20).
    const Pos row = std::min((pos - l.start) / cols, m_text.rowsOf(l.length) - 1);
    const Pos start = l.start + row * cols;
    return {start, std::min(start + cols, l.start + l.length)};
}

// Grows outward from the position over word characters; between two non-word characters it gives
// the empty range [pos, pos).
std::pair<Pos, Pos> LongTextEdit::wordRange(Pos pos) const {
    const Pos size = characterCount();
    Pos start = pos;
    Pos end = pos;
    while (start > 0 && IsWordChar(m_text.at(start - 1))) {
        --start;
    }
    while (end < size && IsWordChar(m_text.at(end))) {
        ++end;
    }
    return {start, end};
}

// Skips non-word characters, then the word before them: in "foo  bar" from position 5 it skips the
// spaces to 3 and then "foo" to 0.
Pos LongTextEdit::WordLeft(Pos pos) const {
    while (pos > 0 && !IsWordChar(m_text.at(pos - 1))) {
        --pos;
    }
    while (pos > 0 && IsWordChar(m_text.at(pos - 1))) {
        --pos;
    }
    return pos;
}

// Skips the rest of the current word and the gap after it, landing at the start of the next word
// or the text's end.
Pos LongTextEdit::WordRight(Pos pos) const {
    const Pos size = characterCount();
    while (pos < size && IsWordChar(m_text.at(pos))) {
        ++pos;
    }
    while (pos < size && !IsWordChar(m_text.at(pos))) {
        ++pos;
    }
    return pos;
}

// The position at a column of a wrapped row, with the row clamped to the text's rows and the
// column clamped to the row.
Pos LongTextEdit::PositionInRow(Pos row, Pos column, bool* atRowEnd) const {
    row = std::clamp<Pos>(row, 0, m_text.rowCount() - 1);
    const LongText::Line l = m_text.lineOfRow(row);
    const Pos cols = columns();
    const Pos start = l.start + (cols > 0 ? (row - l.firstRow) * cols : 0);
    const Pos lineEnd = l.start + l.length;
    // Without wrapping each line is one row, which is always its last.
    const bool lastRow = cols <= 0 || row - l.firstRow == m_text.rowsOf(l.length) - 1;
    const Pos rowEnd = lastRow ? lineEnd : start + cols;
    // A line of 25 at 100 with 10 columns: row firstRow + 1, column 15 gives start 110 and row end
    // 120; the row is not the last, so the result is 120 with atRowEnd true.
    const Pos pos = std::min(start + std::max<Pos>(column, 0), rowEnd);
    if (atRowEnd != nullptr) {
        // The end of a row the line goes on after is the next row's start, shown at this row's end.
        *atRowEnd = !lastRow && pos == rowEnd;
    }
    return pos;
}

Pos LongTextEdit::CaretRow() const {
    // rowOf puts a row-end position at the start of the next row; the flag keeps the caret drawn
    // at the end of the row it was placed on.
    return m_text.rowOf(m_caret) - (m_caretAtRowEnd ? 1 : 0);
}

Pos LongTextEdit::CaretColumn() const {
    // At a row's end the caret sits in the cell just after the row's last column.
    return m_caretAtRowEnd ? columns() : m_text.columnOf(m_caret);
}

// Rows are counted from the top shown row and columns shift by the horizontal scroll, so the rect
// is in viewport coordinates and may lie outside it.
QRect LongTextEdit::CellRect(Pos row, Pos column) const {
    const qreal x = kMargin + static_cast<qreal>(column) * m_cellWidth - HorizontalOffset();
    const Pos shown = row - verticalScrollBar()->value();
    return QRectF(x, static_cast<qreal>(kMargin + shown * m_rowHeight), m_cellWidth, m_rowHeight)
        .toAlignedRect();
}

// ---- Geometry ----

void LongTextEdit::UpdateMetrics() {
    // Rows move when the width or the font changes (a scroll bar showing up narrows the view too):
    // the text at the top stays at the top, and a caret that was in view stays in view.
    QScrollBar* v = verticalScrollBar();
    // Visibility and the top position are taken with the old metrics, before wrap columns change.
    const Pos caretRow = CaretRow();
    const bool caretShown = caretRow >= v->value() && caretRow < v->value() + VisibleRows();
    const Pos top = PositionInRow(v->value(), 0, nullptr);
    // The row boundary this flag refers to may move, so the caret is placed at the next row's
    // start.
    m_caretAtRowEnd = false;
    const QFontMetricsF fm(font());
    // Every character is laid out in a cell as wide as '0'; the floor of 1 keeps divisions by the
    // width finite.
    m_cellWidth = std::max<qreal>(1, fm.horizontalAdvance(QLatin1Char('0')));
    m_rowHeight = std::max(1, static_cast<int>(std::ceil(fm.height())));
    m_ascent = static_cast<int>(std::ceil(fm.ascent()));
    // The margins and one pixel for a caret after the last cell come off the viewport width.
    const int width = viewport()->width() - 2 * kMargin - 1;
    // For example a 400-pixel viewport and 8-pixel cells: (400 - 8 - 1) / 8 gives 48 columns.
    m_text.setWrapColumns(m_wrap ? std::max<Pos>(1, static_cast<Pos>(width / m_cellWidth)) : 0);
    UpdateScrollBars();
    // The row that now holds the old top position becomes the top row.
    v->setValue(static_cast<int>(m_text.rowOf(top)));
    if (caretShown) {
        EnsureVisible(CaretRow(), CaretColumn());
    }
    viewport()->update();
}

Pos LongTextEdit::VisibleRows() const {
    // For example 200 pixels at 16 per row: (200 - 4) / 16 gives 12 rows; a partly shown row is
    // not counted.
    return std::max<Pos>(1, (viewport()->height() - kMargin) / m_rowHeight);
}

void LongTextEdit::UpdateScrollBars() {
    const Pos rows = m_text.rowCount();
    const Pos visible = VisibleRows();
    QScrollBar* v = verticalScrollBar();
    // The last value puts the last row at the view's bottom; text shorter than the view gives the
    // range 0 to 0.
    v->setRange(0, static_cast<int>(std::max<Pos>(0, rows - visible)));
    v->setPageStep(static_cast<int>(visible));
    v->setSingleStep(1);
    QScrollBar* h = horizontalScrollBar();
    if (m_wrap) {
        h->setRange(0, 0);
        return;
    }
    // One cell beyond the longest line, for the caret at its end.
    const Pos over = m_text.longestLine() + 1 - VisibleColumns();
    h->setRange(0, static_cast<int>(std::clamp<Pos>(over, 0, INT32_MAX)));
    h->setPageStep(static_cast<int>(VisibleColumns()));
    h->setSingleStep(4);
}

qreal LongTextEdit::HorizontalOffset() const {
    // In pixels; wrapping never scrolls sideways.
    return m_wrap ? 0 : static_cast<qreal>(horizontalScrollBar()->value()) * m_cellWidth;
}

Pos LongTextEdit::VisibleColumns() const {
    return std::max<Pos>(1, static_cast<Pos>((viewport()->width() - 2 * kMargin - 1) / m_cellWidth));
}

QRect LongTextEdit::characterRect(Pos pos) const {
    return CellRect(m_text.rowOf(pos), m_text.columnOf(pos));
}

Pos LongTextEdit::positionAt(const QPoint& point) const {
    return PositionAt(point, nullptr);
}

// Maps a viewport point to the nearest position between cells; atRowEnd is set only when the point
// lands at the end of a row its line continues past.
Pos LongTextEdit::PositionAt(const QPoint& point, bool* atRowEnd) const {
    if (atRowEnd != nullptr) {
        *atRowEnd = false;
    }
    // Integer division truncates toward zero, so points in the top margin would give row 0;
    // subtracting one sends them to the row above, and above the text that yields position 0.
    const Pos row =
        verticalScrollBar()->value() + (point.y() - kMargin) / m_rowHeight - (point.y() < kMargin ? 1 : 0);
    const qreal x = point.x() - kMargin + HorizontalOffset();
    // Rounds to the nearest boundary: with 8-pixel cells, x = 11 gives floor(1.375 + 0.5) = 1 and
    // x = 13 gives 2.
    const auto column = static_cast<Pos>(std::floor(x / m_cellWidth + 0.5));
    if (row < 0) {
        return 0;
    }
    // Below the last row the position is the text's end.
    if (row >= m_text.rowCount()) {
        return characterCount();
    }
    return PositionInRow(row, column, atRowEnd);
}

void LongTextEdit::ensureVisible(Pos pos) {
    EnsureVisible(m_text.rowOf(pos), m_text.columnOf(pos));
}

// Scrolls by as little as possible vertically; horizontally, when the column leaves the view, it
// is brought back a quarter of the width in from the edge.
void LongTextEdit::EnsureVisible(Pos row, Pos column) {
    QScrollBar* v = verticalScrollBar();
    const Pos visible = VisibleRows();
    if (row < v->value()) {
        v->setValue(static_cast<int>(row));
    } else if (row >= v->value() + visible) {
        v->setValue(static_cast<int>(row - visible + 1));
    }
    if (!m_wrap) {
        QScrollBar* h = horizontalScrollBar();
        const Pos width = VisibleColumns() - 1;
        Pos first = h->value();
        if (column < first) {
            first = std::max<Pos>(0, column - width / 4);
        } else if (column > first + width) {
            // With 80 visible columns (width 79) at 0 and column 100: first becomes 100 - 79 + 19
            // = 40, leaving the column 60 cells into the view.
            first = column - width + width / 4;
        }
        h->setValue(static_cast<int>(std::min<Pos>(first, INT32_MAX)));
    }
}

// ---- Painting ----

void LongTextEdit::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(viewport());
    p.setFont(font());
    const QPalette& pal = palette();
    // Disabled wins over active and inactive when choosing palette colours.
    const QPalette::ColorGroup group = !isEnabled()       ? QPalette::Disabled
                                       : isActiveWindow() ? QPalette::Active
                                                          : QPalette::Inactive;
    const QColor text = pal.color(group, QPalette::Text);
    const Pos top = verticalScrollBar()->value();
    const Pos cols = columns();
    const qreal hOffset = HorizontalOffset();
    const Pos firstColumn = m_wrap ? 0 : horizontalScrollBar()->value();
    // Two extra cells cover the partial cells at both edges of the view.
    const Pos shownColumns = static_cast<Pos>(viewport()->width() / m_cellWidth) + 2;
    // One extra row covers the partly shown row at the bottom.
    const Pos rows = VisibleRows() + 1;
    const Pos selStart = selectionStart();
    const Pos selEnd = selectionEnd();
    const Pos size = characterCount();

    // The clamp keeps lineOfRow within the text when the scroll value is past the last row.
    LongText::Line l = m_text.lineOfRow(std::min(top, m_text.rowCount() - 1));
    // Every line takes at least one row, so as many lines as rows are enough to fill the view.
    const std::vector<Pos> lengths = m_text.lineLengths(l.number, rows);
    Pos row = top;
    std::size_t li = 0;
    // Which of the line's wrapped rows is drawn first.
    Pos sub = top - l.firstRow;
    std::string bytes;
    QString shown;
    for (Pos r = 0; r < rows && li < lengths.size(); ++r, ++row) {
        const Pos length = lengths[li];
        // Without wrapping cols is 0, so each line's only row starts at the line's start.
        const Pos rowStart = l.start + sub * std::max<Pos>(cols, 0);
        const Pos lineEnd = l.start + length;
        const Pos rowEnd = cols > 0 ? std::min(lineEnd, rowStart + cols) : lineEnd;
        // Without wrapping the shown part starts at the first scrolled-to column and is clamped to
        // the row, so rows shorter than the scroll are empty.
        const Pos from = std::min(rowStart + firstColumn, rowEnd);
        const Pos to = std::min(from + shownColumns, rowEnd);
        const qreal y = kMargin + static_cast<qreal>(r * m_rowHeight);
        // x0 is the pixel position of from; xOf converts any position in the row to its x.
        const qreal x0 = kMargin - hOffset + static_cast<qreal>(from - rowStart) * m_cellWidth;
        const auto xOf = [&](Pos pos) { return x0 + static_cast<qreal>(pos - from) * m_cellWidth; };

        // The selection, with a cell for the line break it holds.
        const Pos selFrom = std::max(selStart, from);
        // The break belongs to the line's last row, only for lines that have one, and only when
        // the selection runs over it.
        const bool breakSelected =
            rowEnd == lineEnd && lineEnd < size && selStart <= lineEnd && selEnd > lineEnd;
        const Pos selTo = std::min(selEnd, to);
        if (selFrom < selTo || breakSelected) {
            const qreal left = xOf(std::min(selFrom, to));
            // A selected break shows as half a cell after the row's text.
            const qreal right = xOf(std::max(selFrom, selTo)) + (breakSelected ? m_cellWidth / 2 : 0);
            p.fillRect(QRectF(left, y, right - left, m_rowHeight), pal.brush(group, QPalette::Highlight));
        }

        // The byte buffer and QString are reused from row to row.
        bytes.resize(static_cast<std::size_t>(to - from));
        m_text.copy(from, to, bytes.data());
        shown.resize(static_cast<qsizetype>(bytes.size()));
        bool controls = false;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto ch = static_cast<unsigned char>(bytes[i]);
            controls = controls || IsControl(ch);
            // Control characters are drawn as spaces, keeping every cell's width, and boxed
            // afterwards.
            shown[static_cast<qsizetype>(i)] = IsControl(ch) ? QLatin1Char(' ') : QChar(ch);
        }
        const auto draw = [&](Pos a, Pos b, const QColor& color) {
            if (a < b) {
                p.setPen(color);
                p.drawText(QPointF(xOf(a), y + m_ascent), shown.mid(a - from, b - a));
            }
        };
        // Text is drawn in three runs, so the selected run uses the highlighted-text colour.
        const Pos s0 = std::clamp(selStart, from, to);
        const Pos s1 = std::clamp(selEnd, from, to);
        draw(from, s0, text);
        draw(s0, s1, pal.color(group, QPalette::HighlightedText));
        draw(s1, to, text);
        if (controls) {
            // A control character: a small box in its cell.
            p.setPen(pal.color(group, QPalette::PlaceholderText));
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                if (IsControl(static_cast<unsigned char>(bytes[i]))) {
                    const qreal x = xOf(from + static_cast<Pos>(i));
                    p.drawRect(QRectF(x + 1.5, y + 3.5, m_cellWidth - 3, m_rowHeight - 7));
                }
            }
        }

        ++sub;
        // After a line's last row the next line starts past its break.
        if (sub >= m_text.rowsOf(length)) {
            sub = 0;
            l.start = lineEnd + 1;
            ++l.number;
            ++li;
        }
    }

    const auto caretAt = [&](const QRect& r) { p.fillRect(QRect(r.left(), r.top(), 1, r.height()), text); };
    // Text being composed covers the caret's cell and those after it, on the base colour and
    // underlined.
    if (hasFocus() && !m_preedit.isEmpty()) {
        const QRect at = CellRect(CaretRow(), CaretColumn());
        const QRectF area(at.left(), at.top(), static_cast<qreal>(m_preedit.size()) * m_cellWidth,
                          at.height());
        p.fillRect(area, pal.brush(group, QPalette::Base));
        p.setPen(text);
        p.drawText(QPointF(area.left(), area.top() + m_ascent), m_preedit);
        p.drawLine(QPointF(area.left(), area.bottom() - 1), QPointF(area.right(), area.bottom() - 1));
    }
    // A read-only field shows no caret.
    if (hasFocus() && m_caretShown && !m_readOnly) {
        caretAt(CellRect(CaretRow(), CaretColumn()));
    }
    // The drop caret is drawn whatever the focus, during a drag over the field.
    if (m_dropCaret >= 0) {
        caretAt(characterRect(m_dropCaret));
    }
}

void LongTextEdit::RestartBlink() {
    // The caret is shown on each restart, so it never blinks out during typing or moves.
    m_caretShown = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flash > 0) {
        // The timer fires every half of the platform's flash period; a period of 0 means no
        // blinking.
        m_blink->start(flash / 2);
    } else {
        m_blink->stop();
    }
}

void LongTextEdit::UpdateCaret() {
    // Only the caret's cell, widened by 2 pixels each side, is repainted.
    viewport()->update(CellRect(CaretRow(), CaretColumn()).adjusted(-2, 0, 2, 0));
}

void LongTextEdit::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateMetrics();
}

// Painting reads the scroll bar values itself, so any scroll repaints the whole viewport.
void LongTextEdit::scrollContentsBy(int /*dx*/, int /*dy*/) {
    viewport()->update();
}

void LongTextEdit::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        UpdateMetrics();
    } else if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange) {
        viewport()->update();
    }
}

void LongTextEdit::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    RestartBlink();
    viewport()->update();
}

void LongTextEdit::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    // Losing focus cancels a drag that was waiting for the pointer to move.
    m_dragPending = false;
    m_blink->stop();
    viewport()->update();
}

// ---- Keys ----

bool LongTextEdit::event(QEvent* event) {
    // Accepting the override sends the key here as a key press instead of triggering a window
    // shortcut with the same keys.
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys the field handles itself go to it before the window's shortcuts.
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool plain = mods == Qt::NoModifier || mods == Qt::ShiftModifier;
        // Printable text typed with at most Shift.
        const bool text = plain && !key->text().isEmpty() && key->text().at(0).unicode() >= 0x20;
        const bool standard = key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) ||
                              key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Undo) ||
                              key->matches(QKeySequence::Redo) || key->matches(QKeySequence::SelectAll) ||
                              key->matches(QKeySequence::Delete) ||
                              key->matches(QKeySequence::DeleteStartOfWord) ||
                              key->matches(QKeySequence::DeleteEndOfWord);
        const bool moving =
            (mods & ~(Qt::ShiftModifier | Qt::ControlModifier)) == Qt::NoModifier &&
            (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Up ||
             key->key() == Qt::Key_Down || key->key() == Qt::Key_Home || key->key() == Qt::Key_End ||
             key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown);
        // Ctrl+Y is claimed as redo even where it is not the platform's redo key.
        if (text || standard || moving || (key->key() == Qt::Key_Y && mods == Qt::ControlModifier)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void LongTextEdit::keyPressEvent(QKeyEvent* event) {
    // A key producing a character beyond 0xFF beeps and is consumed, so it cannot reach other
    // widgets.
    if (!IsLatin1(event->text())) {
        QApplication::beep();
        event->accept();
        return;
    }
    // Movement is tried first; a key neither handler takes is ignored and goes to the parent.
    if (HandleMoveKey(event) || HandleEditKey(event)) {
        event->accept();
        return;
    }
    event->ignore();
}

bool LongTextEdit::HandleMoveKey(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Alt or Meta combinations are not movement keys.
    if ((mods & ~(Qt::ShiftModifier | Qt::ControlModifier)) != Qt::NoModifier) {
        return false;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return true;
    }
    const bool shift = mods.testFlag(Qt::ShiftModifier);
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const Pos size = characterCount();
    const Pos cols = columns();
    Pos target = m_caret;
    bool atRowEnd = false;
    bool vertical = false;
    switch (event->key()) {
    case Qt::Key_Left:
        // Left with a selection and no Shift collapses it to its start instead of moving one
        // character.
        target = ctrl                         ? WordLeft(m_caret)
                 : (hasSelection() && !shift) ? selectionStart()
                                              : std::max<Pos>(0, m_caret - 1);
        break;
    case Qt::Key_Right:
        target = ctrl                         ? WordRight(m_caret)
                 : (hasSelection() && !shift) ? selectionEnd()
                                              : std::min(size, m_caret + 1);
        break;
    case Qt::Key_Home:
        // Home goes to the start of the wrapped row, not the line.
        target = ctrl ? 0 : PositionInRow(CaretRow(), 0, nullptr);
        break;
    case Qt::Key_End:
        // End asks for column cols, the row's end: on a row the line continues past, that is the
        // next row's start, drawn at this row's end.
        target = ctrl ? size : PositionInRow(CaretRow(), cols > 0 ? cols : size, &atRowEnd);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        if (ctrl) {
            // Ctrl+Up and Ctrl+Down scroll a row, the caret staying where it is.
            const bool up = event->key() == Qt::Key_Up;
            // Ctrl+PageUp and Ctrl+PageDown are left to others.
            if (!up && event->key() != Qt::Key_Down) {
                return false;
            }
            verticalScrollBar()->setValue(verticalScrollBar()->value() + (up ? -1 : 1));
            return true;
        }
        vertical = true;
        const Pos row = CaretRow();
        // The goal column is taken on the first vertical move and kept across the next ones, so
        // moving through a short line returns to the same column after it.
        if (m_goalColumn < 0) {
            m_goalColumn = CaretColumn();
        }
        const Pos page = VisibleRows();
        const Pos step = event->key() == Qt::Key_Up       ? -1
                         : event->key() == Qt::Key_Down   ? 1
                         : event->key() == Qt::Key_PageUp ? -page
                                                          : page;
        const Pos to = row + step;
        // Up on the first row or Down on the last stays put; a page step instead goes to the
        // text's start or end.
        if (to < 0 || to >= m_text.rowCount()) {
            // Beyond the first or last row: to the start or the end, as far as a page goes.
            if (std::abs(step) > 1) {
                target = to < 0 ? 0 : size;
            }
            break;
        }
        if (std::abs(step) > 1) {
            // Paging scrolls the view by the same number of rows the caret moves.
            verticalScrollBar()->setValue(verticalScrollBar()->value() + static_cast<int>(step));
        }
        target = PositionInRow(to, m_goalColumn, &atRowEnd);
        break;
    }
    default:
        return false;
    }
    // The goal is kept across vertical moves and cleared by any other move.
    const Pos goal = m_goalColumn;
    MoveCaret(target, shift, atRowEnd);
    if (vertical) {
        m_goalColumn = goal;
    } else {
        m_goalColumn = -1;
    }
    return true;
}

bool LongTextEdit::HandleEditKey(QKeyEvent* event) {
    // The standard sequences are checked before raw keys, so the platform's bindings win.
    if (event->matches(QKeySequence::Undo)) {
        undo();
        return true;
    }
    if (event->matches(QKeySequence::Redo) ||
        (event->key() == Qt::Key_Y && event->modifiers() == Qt::ControlModifier) ||
        (event->key() == Qt::Key_Z && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier))) {
        redo();
        return true;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return true;
    }
    if (event->matches(QKeySequence::Cut)) {
        cut();
        return true;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return true;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    switch (event->key()) {
    case Qt::Key_Backspace:
        // Read-only fields consume Backspace without changing anything.
        if (m_readOnly) {
            return true;
        }
        if (hasSelection()) {
            Replace(selectionStart(), selectionEnd(), {}, EditKind::Other);
        } else if (m_caret > 0) {
            // Ctrl+Backspace removes a word as Other, which never merges with single-character
            // deletions.
            Replace(ctrl ? WordLeft(m_caret) : m_caret - 1, m_caret, {},
                    ctrl ? EditKind::Other : EditKind::Backspace);
        }
        return true;
    case Qt::Key_Delete:
        // Shift+Delete is left unhandled so it can reach other handlers; read-only fields consume
        // Delete.
        if (m_readOnly || mods.testFlag(Qt::ShiftModifier)) {
            return m_readOnly;
        }
        if (hasSelection()) {
            Replace(selectionStart(), selectionEnd(), {}, EditKind::Other);
        } else if (m_caret < characterCount()) {
            Replace(m_caret, ctrl ? WordRight(m_caret) : m_caret + 1, {},
                    ctrl ? EditKind::Other : EditKind::Delete);
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Shift+Enter starts a line as Enter does.
        if ((mods & ~Qt::ShiftModifier) != Qt::NoModifier) {
            return false;
        }
        if (!m_readOnly) {
            Replace(selectionStart(), selectionEnd(), "\n", EditKind::Other);
        }
        return true;
    default:
        break;
    }
    const QString text = event->text();
    // Ctrl or Meta combinations and text with control characters are not typing.
    if (text.isEmpty() || ctrl || mods.testFlag(Qt::MetaModifier) ||
        std::any_of(text.begin(), text.end(),
                    [](QChar ch) { return ch.unicode() < 0x20 || ch.unicode() == 0x7F; })) {
        return false;
    }
    if (!m_readOnly) {
        // Typed text is reported by a beep, not an error dialog.
        InsertFromUser(text, false, EditKind::Typing);
    }
    return true;
}

void LongTextEdit::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    // Committed text beyond 0xFF is refused whole with a beep; the preedit is not updated either.
    if (!IsLatin1(commit)) {
        QApplication::beep();
        event->accept();
        return;
    }
    if (!m_readOnly && (!commit.isEmpty() || event->replacementLength() > 0)) {
        Pos from = selectionStart();
        Pos to = selectionEnd();
        // The replacement range is relative to the caret and replaces the selection; both ends are
        // clamped into the text.
        if (event->replacementLength() > 0) {
            from = std::clamp<Pos>(m_caret + event->replacementStart(), 0, characterCount());
            to = std::clamp<Pos>(from + event->replacementLength(), from, characterCount());
        }
        // Committed text counts as typing, so successive commits merge into one undo step.
        Replace(from, to, LineFeedBytes(commit), EditKind::Typing);
    }
    // The text being composed is shown at the caret until it is committed.
    m_preedit = m_readOnly ? QString() : event->preeditString();
    viewport()->update();
    event->accept();
}

QVariant LongTextEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    // The input method sees the caret's wrapped row as the surrounding text, so the positions
    // below are relative to that row's start.
    const auto [rowStart, rowEnd] = rowRange(m_caret);
    switch (query) {
    case Qt::ImEnabled:
        return !m_readOnly;
    case Qt::ImCursorRectangle:
        // The rect is narrowed to one pixel, the caret's width, and moved from viewport to widget
        // coordinates.
        return CellRect(CaretRow(), CaretColumn())
            .adjusted(0, 0, 1 - static_cast<int>(m_cellWidth), 0)
            .translated(viewport()->pos());
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return static_cast<int>(m_caret - rowStart);
    case Qt::ImAnchorPosition:
        // The anchor is clamped into the row, as the input method only sees the row.
        return static_cast<int>(std::clamp(m_anchor, rowStart, rowEnd) - rowStart);
    case Qt::ImSurroundingText:
        return textRange(rowStart, rowEnd);
    case Qt::ImCurrentSelection:
        return textRange(std::clamp(selectionStart(), rowStart, rowEnd),
                         std::clamp(selectionEnd(), rowStart, rowEnd));
    case Qt::ImHints:
        return static_cast<int>(Qt::ImhMultiLine | Qt::ImhNoPredictiveText);
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// ---- Mouse ----

void LongTextEdit::mousePressEvent(QMouseEvent* event) {
    bool atRowEnd = false;
    const QPoint point = event->position().toPoint();
    const Pos pos = PositionAt(point, &atRowEnd);
    // A press soon after a double click, close to where it was, counts as the third click.
    const bool tripleClick =
        m_tripleClick.isValid() &&
        m_tripleClick.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
        (point - m_tripleClickPoint).manhattanLength() < QApplication::startDragDistance();
    // Invalidated so that a fourth click is a plain press.
    m_tripleClick.invalidate();
    if (event->button() == Qt::LeftButton && tripleClick && !event->modifiers().testFlag(Qt::ShiftModifier)) {
        // A third click selects the line, with its break.
        const LongText::Line l = m_text.lineAt(pos);
        const Pos end = l.start + l.length;
        // The last line has no break to include.
        setSelection(l.start, end < characterCount() ? end + 1 : end);
        m_selecting = false;
        event->accept();
        return;
    }
    // Pressing inside the selection keeps it, as the press may start a drag.
    if (event->button() == Qt::LeftButton && !event->modifiers().testFlag(Qt::ShiftModifier) &&
        hasSelection() && pos >= selectionStart() && pos < selectionEnd()) {
        // Pressed in the selection: a drag of its text, or a click once released.
        m_dragPending = true;
        m_dragStart = point;
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // A plain press starts selecting by drag; Shift extends from the current anchor.
        m_selecting = true;
        m_wordSelecting = false;
        MoveCaret(pos, event->modifiers().testFlag(Qt::ShiftModifier), atRowEnd);
        m_goalColumn = -1;
        event->accept();
        return;
    }
    // Middle click inserts the clipboard's selection-mode text at the click, where the platform
    // has one.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection() &&
        !m_readOnly) {
        MoveCaret(pos, false);
        InsertMime(QGuiApplication::clipboard()->mimeData(QClipboard::Selection));
        event->accept();
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void LongTextEdit::mouseMoveEvent(QMouseEvent* event) {
    // The drag starts only once the pointer moves the platform's drag distance; a release before
    // that is a click.
    if (m_dragPending && event->buttons().testFlag(Qt::LeftButton) &&
        (event->position().toPoint() - m_dragStart).manhattanLength() >= QApplication::startDragDistance()) {
        m_dragPending = false;
        StartDrag();
        return;
    }
    if (!m_selecting || !event->buttons().testFlag(Qt::LeftButton)) {
        return;
    }
    m_lastMouse = event->position().toPoint();
    // Held beyond the text, the selection goes on growing as the view scrolls.
    if (viewport()->rect().contains(m_lastMouse)) {
        m_autoScroll->stop();
    } else if (!m_autoScroll->isActive()) {
        m_autoScroll->start();
    }
    ExtendSelection(m_lastMouse);
}

// Moves the caret to the point, keeping the anchor; after a double click it moves by whole words
// instead.
void LongTextEdit::ExtendSelection(const QPoint& point) {
    bool atRowEnd = false;
    const Pos pos = PositionAt(point, &atRowEnd);
    if (!m_wordSelecting) {
        MoveCaret(pos, true, atRowEnd);
        return;
    }
    // A double click's drag selects whole words.
    const auto [start, end] = wordRange(pos);
    // Dragging before the double-clicked word anchors at the word's end and runs to the start of
    // the pointed word; otherwise it runs from the word's start to the later of the two ends.
    if (pos < m_wordAnchorStart) {
        setSelection(m_wordAnchorEnd, start);
    } else {
        setSelection(m_wordAnchorStart, std::max(end, m_wordAnchorEnd));
    }
}

void LongTextEdit::mouseReleaseEvent(QMouseEvent* event) {
    // A press in the selection released without a drag is a click: the selection goes and the
    // caret moves to the point.
    if (event->button() == Qt::LeftButton && m_dragPending) {
        m_dragPending = false;
        bool atRowEnd = false;
        const Pos pos = PositionAt(event->position().toPoint(), &atRowEnd);
        MoveCaret(pos, false, atRowEnd);
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_autoScroll->stop();
        m_selecting = false;
        m_wordSelecting = false;
        // Where the platform has a selection clipboard, the finished selection is put on it.
        if (hasSelection() && QGuiApplication::clipboard()->supportsSelection()) {
            QGuiApplication::clipboard()->setText(selectedText(), QClipboard::Selection);
        }
    }
}

void LongTextEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const auto [start, end] = wordRange(positionAt(event->position().toPoint()));
    // Starts the timer that lets the next press count as a triple click.
    m_tripleClick.start();
    m_tripleClickPoint = event->position().toPoint();
    m_wordAnchorStart = start;
    m_wordAnchorEnd = end;
    m_selecting = true;
    m_wordSelecting = true;
    setSelection(start, end);
}

QMenu* LongTextEdit::CreateContextMenu() {
    auto* menu = new QMenu(this);
    // Each standard action carries its platform shortcut for display, an enabled state and an
    // object name.
    const auto add = [&](const QString& text, QKeySequence::StandardKey key, bool enabled, auto slot,
                         const char* name) {
        QAction* a = menu->addAction(text, this, slot);
        a->setShortcut(QKeySequence(key));
        a->setEnabled(enabled);
        a->setObjectName(QLatin1String(name));
    };
    const bool editable = !m_readOnly;
    add(tr("&Undo"), QKeySequence::Undo, editable && isUndoAvailable(), &LongTextEdit::undo, "edit-undo");
    add(tr("&Redo"), QKeySequence::Redo, editable && isRedoAvailable(), &LongTextEdit::redo, "edit-redo");
    menu->addSeparator();
    add(tr("Cu&t"), QKeySequence::Cut, editable && hasSelection(), &LongTextEdit::cut, "edit-cut");
    add(tr("&Copy"), QKeySequence::Copy, hasSelection(), &LongTextEdit::copy, "edit-copy");
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    add(tr("&Paste"), QKeySequence::Paste, editable && clip != nullptr && clip->hasText(),
        &LongTextEdit::paste, "edit-paste");
    // Delete has no standard shortcut, so it is added without the helper.
    QAction* remove = menu->addAction(
        tr("Delete"), this, [this] { Replace(selectionStart(), selectionEnd(), {}, EditKind::Other); });
    remove->setEnabled(editable && hasSelection());
    remove->setObjectName(QStringLiteral("edit-delete"));
    menu->addSeparator();
    add(tr("Select All"), QKeySequence::SelectAll, characterCount() > 0, &LongTextEdit::selectAll,
        "select-all");
    return menu;
}

void LongTextEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = CreateContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // From the keyboard, the menu opens at the caret.
    const bool atCaret = event->reason() == QContextMenuEvent::Keyboard;
    menu->popup(atCaret ? viewport()->mapToGlobal(CellRect(CaretRow(), CaretColumn()).bottomLeft())
                        : event->globalPos());
}

// ---- Drops ----

void LongTextEdit::dragEnterEvent(QDragEnterEvent* event) {
    if (!m_readOnly && event->mimeData()->hasText()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void LongTextEdit::dragMoveEvent(QDragMoveEvent* event) {
    if (m_readOnly || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    // The drop caret follows the pointer, and the view scrolls to keep it shown.
    m_dropCaret = positionAt(event->position().toPoint());
    ensureVisible(m_dropCaret);
    viewport()->update();
    event->acceptProposedAction();
}

void LongTextEdit::dragLeaveEvent(QDragLeaveEvent* /*event*/) {
    m_dropCaret = -1;
    viewport()->update();
}

// Drags the selected text; the range is remembered so a move can remove it once the drag ends.
void LongTextEdit::StartDrag() {
    auto* mime = new QMimeData;
    mime->setText(selectedText());
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    m_dragFrom = selectionStart();
    m_dragTo = selectionEnd();
    m_movedHere = false;
    // A read-only field offers only a copy, so a move elsewhere cannot take text out of it.
    const Qt::DropActions actions = m_readOnly ? Qt::CopyAction : Qt::CopyAction | Qt::MoveAction;
    // exec runs until the drop ends; a drop on this field runs dropEvent before it returns.
    const Qt::DropAction done = drag->exec(actions, m_readOnly ? Qt::CopyAction : Qt::MoveAction);
    // Moved elsewhere: the text leaves this field.
    if (done == Qt::MoveAction && !m_movedHere && !m_readOnly && m_dragFrom >= 0) {
        Replace(m_dragFrom, m_dragTo, {}, EditKind::Other);
    }
    // Cleared so that a later drop from outside is not taken as an internal move.
    m_dragFrom = m_dragTo = -1;
}

void LongTextEdit::dropEvent(QDropEvent* event) {
    const Pos pos = positionAt(event->position().toPoint());
    m_dropCaret = -1;
    viewport()->update();
    if (m_readOnly || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    // The field's own selection dropped as a move is moved in place rather than inserted from the
    // mime data.
    if (event->source() == this && m_dragFrom >= 0 && event->dropAction() == Qt::MoveAction) {
        // The selection moved within the field.
        event->acceptProposedAction();
        m_movedHere = true;
        const Pos from = m_dragFrom;
        const Pos to = m_dragTo;
        // A drop inside the dragged range, or at its ends, leaves the text unchanged.
        if (pos >= from && pos <= to) {
            return;
        }
        const std::string moved = m_text.slice(from, to);
        const Pos length = to - from;
        // Dragging [2,5) to 9: removing first shifts the drop point by the length 3, so the text
        // goes in at 6 and [6,9) is selected.
        if (pos > to) {
            Replace(from, to, {}, EditKind::Other);
            Replace(pos - length, pos - length, moved, EditKind::Other);
            setSelection(pos - length, pos);
        } else {
            // Dropping before the range: inserting first shifts the range by its length, so [from
            // + length, to + length) is what is removed.
            Replace(pos, pos, moved, EditKind::Other);
            Replace(from + length, to + length, {}, EditKind::Other);
            setSelection(pos, pos + length);
        }
        return;
    }
    event->acceptProposedAction();
    // Outside text is inserted at the drop point, with the caret first placed there.
    MoveCaret(pos, false);
    InsertMime(event->mimeData());
}

} // namespace rz
