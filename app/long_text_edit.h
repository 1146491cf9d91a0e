#pragma once

#include "app/long_text.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QString>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

class QAccessibleEvent;
class QMenu;
class QMimeData;
class QTimer;

namespace rz {

// A plain-text field for very long lines: ISO 8859-1 characters in the system's fixed-pitch
// font, one cell each, so that every wrapped row follows from arithmetic and typing, painting and
// scrolling cost what is shown, whatever the length of the text or of its lines.
//
// Its API follows QPlainTextEdit's where they share a function. Positions count characters,
// each line break one. A character outside ISO 8859-1 is refused when typed (a beep) and when
// pasted or dropped (the error report names the field); a text set by code holds '?' in its
// place. Tab moves the focus; a tab or control character in the text takes one cell.
class LongTextEdit final : public QAbstractScrollArea {
    Q_OBJECT
public:
    using Pos = LongText::Pos;

    LongTextEdit(QString fieldName, QWidget* parent = nullptr);
    // Where the fields' accessibility events go in place of QAccessible::updateAccessibility,
    // which drops them while no assistive technology listens; nullptr restores it. For tests.
    using AccessibleUpdate = void (*)(QAccessibleEvent* event);
    static void SetAccessibleUpdate(AccessibleUpdate update);
    ~LongTextEdit() override;

    // Lines wrap at the field's edge, anywhere, or not at all.
    void setLineWrap(bool wrap);
    bool lineWrap() const { return m_wrap; }
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    const QString& fieldName() const { return m_fieldName; }

    // The whole text, lines joined by '\n'.
    QString toPlainText() const;
    // The whole text as ISO 8859-1 bytes, lines joined by the break given.
    std::string latin1Text(std::string_view lineBreak) const;
    // Sets the text: CR LF, a lone CR and LF end lines. Clears the undo history, puts the caret
    // at the start and emits textChanged.
    void setPlainText(const QString& text);
    void setLatin1Text(std::string_view text);
    void clear() { setLatin1Text({}); }
    // Inserts at the caret in place of the selection, as typing does (one undo step).
    void insertPlainText(const QString& text);

    // Characters, line breaks included.
    Pos characterCount() const { return m_text.size(); }
    Pos lineCount() const { return m_text.lineCount(); }
    // Changes with every change of the text.
    std::uint64_t revision() const { return m_revision; }
    const LongText& text() const { return m_text; }
    // [from, to) as a string; '\n' between lines.
    QString textRange(Pos from, Pos to) const;

    Pos cursorPosition() const { return m_caret; }
    Pos anchorPosition() const { return m_anchor; }
    void setCursorPosition(Pos pos, bool keepAnchor = false);
    void setSelection(Pos anchor, Pos caret);
    bool hasSelection() const { return m_anchor != m_caret; }
    Pos selectionStart() const { return std::min(m_anchor, m_caret); }
    Pos selectionEnd() const { return std::max(m_anchor, m_caret); }
    QString selectedText() const { return textRange(selectionStart(), selectionEnd()); }
    // Replaces [from, to) by the text (ISO 8859-1, '\n' between lines) as an edit of the user's:
    // undoable, the caret after it. False when read-only.
    bool replaceRange(Pos from, Pos to, std::string_view latin1);

    bool isUndoAvailable() const { return !m_undo.empty(); }
    bool isRedoAvailable() const { return !m_redo.empty(); }

    // Where the character at the position is shown, in the viewport's coordinates; and the
    // position nearest to a point of the viewport.
    QRect characterRect(Pos pos) const;
    Pos positionAt(const QPoint& viewportPoint) const;
    // The columns of a row, and its height in pixels.
    Pos columns() const { return m_text.wrapColumns(); }
    int rowHeight() const { return m_rowHeight; }
    // The field's height that shows the given number of rows in its font, without a horizontal
    // scroll bar.
    int heightForRows(int rows) const;
    // Scrolls as little as needed to show the position.
    void ensureVisible(Pos pos);
    // A line's worth of text around the position: the wrapped row holding it, [start, end).
    std::pair<Pos, Pos> rowRange(Pos pos) const;
    // The word around the position ([start, end) of letters and digits; empty between words).
    std::pair<Pos, Pos> wordRange(Pos pos) const;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void selectAll();

signals:
    void textChanged();
    void cursorPositionChanged();
    void selectionChanged();
    void undoAvailable(bool available);
    void redoAvailable(bool available);
    void copyAvailable(bool available);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class EditKind { Other, Typing, Backspace, Delete };
    struct Edit {
        Pos pos = 0;
        std::string removed;
        std::string inserted;
        Pos caretBefore = 0;
        Pos anchorBefore = 0;
        EditKind kind = EditKind::Other;
    };

    // Sets the whole text: CR LF, a lone CR and LF end lines; '?' for a character outside
    // ISO 8859-1.
    template <class Ch> void Assign(const Ch* p, std::size_t n);
    // Replaces [from, to) and records the edit for undo; the caret goes after the text.
    void Replace(Pos from, Pos to, std::string_view latin1, EditKind kind);
    // The change of text itself, shared by edits, undo and redo.
    void Apply(Pos from, Pos to, std::string_view latin1);
    void Record(Edit edit);
    void ClearHistory();
    // Inserts a text from the user (typed, pasted, dropped, an input method's): false, with the
    // report or the beep, when it holds a character outside ISO 8859-1.
    bool InsertFromUser(const QString& text, bool report, EditKind kind);
    bool InsertMime(const QMimeData* source);
    void MoveCaret(Pos pos, bool keepAnchor, bool atRowEnd = false);
    bool HandleMoveKey(QKeyEvent* event);
    bool HandleEditKey(QKeyEvent* event);
    Pos WordLeft(Pos pos) const;
    Pos WordRight(Pos pos) const;
    // Position of the column in the row (the row's end when the row is shorter); atRowEnd tells
    // whether it is the end of a row the line goes on after.
    Pos PositionInRow(Pos row, Pos column, bool* atRowEnd) const;
    Pos PositionAt(const QPoint& viewportPoint, bool* atRowEnd) const;
    // Where the caret is shown: at the end of a row, or at the next row's start, for the same
    // position.
    Pos CaretRow() const;
    Pos CaretColumn() const;
    QRect CellRect(Pos row, Pos column) const;
    void EnsureVisible(Pos row, Pos column);
    Pos VisibleRows() const;
    // Without wrap the view scrolls sideways by whole cells: pixels would overflow an int on lines
    // of a few hundred million characters. The offset of the first cell shown, in pixels.
    qreal HorizontalOffset() const;
    Pos VisibleColumns() const;
    void UpdateMetrics();
    void UpdateScrollBars();
    void RestartBlink();
    void UpdateCaret();
    void NotifyCaret(Pos oldCaret, Pos oldAnchor);
    QMenu* CreateContextMenu();
    // Drags the selection's text out: moved (the selection removed) or copied.
    void StartDrag();
    // Moves the caret to the point, keeping the anchor (by words after a double click).
    void ExtendSelection(const QPoint& viewportPoint);

    QString m_fieldName;
    LongText m_text;
    Pos m_caret = 0;
    Pos m_anchor = 0;
    // The column Up and Down keep, in cells; -1 when the caret moved otherwise.
    Pos m_goalColumn = -1;
    // The caret at a wrap point is shown at the end of the row before (after End or a click
    // beyond a row's end) rather than at the next row's start.
    bool m_caretAtRowEnd = false;
    bool m_wrap = true;
    bool m_readOnly = false;
    std::uint64_t m_revision = 0;
    std::deque<Edit> m_undo;
    std::deque<Edit> m_redo;
    std::size_t m_historyBytes = 0;
    // An edit may merge with the one before only while the caret has not moved in between.
    bool m_mergeable = false;
    qreal m_cellWidth = 8;
    int m_rowHeight = 16;
    int m_ascent = 12;
    QTimer* m_blink = nullptr;
    bool m_caretShown = true;
    bool m_selecting = false;
    bool m_wordSelecting = false;
    Pos m_wordAnchorStart = 0;
    Pos m_wordAnchorEnd = 0;
    Pos m_dropCaret = -1;
    QTimer* m_autoScroll = nullptr;
    // A press in the selection that has not yet moved far enough to drag.
    bool m_dragPending = false;
    QPoint m_dragStart;
    // The dragged selection while its drag runs; -1 otherwise.
    Pos m_dragFrom = -1;
    Pos m_dragTo = -1;
    bool m_movedHere = false;
    // What an input method is composing, shown at the caret.
    QString m_preedit;
    QPoint m_lastMouse;
    // Since the last double click, for a third click that selects the line.
    QElapsedTimer m_tripleClick;
    QPoint m_tripleClickPoint;
};

} // namespace rz
