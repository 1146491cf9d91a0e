// The field for very long lines: its text index and wrapped rows against a plain string, editing
// by keys on short and very long lines, undo, the clipboard, the ISO 8859-1 refusals and what
// assistive technology reads and edits.
#include "app/error_report.h"
#include "app/field_text.h"
#include "app/long_text.h"
#include "app/long_text_edit.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace rz::test {
namespace {

using Pos = LongText::Pos;

// Every line's start and length, and every position's row and column, from the text itself.
void ExpectIndexOf(const LongText& t, const std::string& text, Pos columns) {
    ASSERT_EQ(t.size(), static_cast<Pos>(text.size()));
    ASSERT_EQ(t.slice(0, t.size()), text);
    std::vector<std::pair<Pos, Pos>> lines; // start, length
    Pos start = 0;
    for (Pos i = 0; i <= static_cast<Pos>(text.size()); ++i) {
        if (i == static_cast<Pos>(text.size()) || text[static_cast<std::size_t>(i)] == '\n') {
            lines.emplace_back(start, i - start);
            start = i + 1;
        }
    }
    ASSERT_EQ(t.lineCount(), static_cast<Pos>(lines.size()));
    Pos row = 0;
    Pos longest = 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const auto [s, length] = lines[n];
        const LongText::Line l = t.line(static_cast<Pos>(n));
        ASSERT_EQ(l.start, s) << "line " << n;
        ASSERT_EQ(l.length, length) << "line " << n;
        ASSERT_EQ(l.firstRow, row) << "line " << n;
        ASSERT_EQ(t.lineAt(s + length).number, static_cast<Pos>(n));
        ASSERT_EQ(t.lineOfRow(row).number, static_cast<Pos>(n));
        const Pos rows = columns > 0 ? std::max<Pos>(1, (length + columns - 1) / columns) : 1;
        ASSERT_EQ(t.lineOfRow(row + rows - 1).number, static_cast<Pos>(n));
        row += rows;
        longest = std::max(longest, length);
    }
    EXPECT_EQ(t.rowCount(), row);
    EXPECT_EQ(t.longestLine(), longest);
}

TEST(LongTextTest, RowsOfWrappedLinesAtTheEdges) {
    // Four columns: a line of exactly four characters is one row, of five two; a position at a
    // row's width starts the next row except at the line's end.
    LongText t;
    t.assign("abcd\nabcde\n\nabcdefgh\nab");
    t.setWrapColumns(4);
    struct Case {
        Pos pos;
        Pos row;
        Pos column;
    };
    const Case cases[] = {
        {0, 0, 0},  {3, 0, 3},  {4, 0, 4},  // "abcd": its end stays on its only row
        {5, 1, 0},  {9, 2, 0},  {10, 2, 1}, // "abcde": the fifth character starts row 2
        {11, 3, 0},                         // the empty line has a row
        {12, 4, 0}, {16, 5, 0}, {20, 5, 4}, // "abcdefgh": two full rows, its end on the second
        {21, 6, 0}, {23, 6, 2},             // the last line, without a break after it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.rowOf(c.pos), c.row) << "position " << c.pos;
        EXPECT_EQ(t.columnOf(c.pos), c.column) << "position " << c.pos;
    }
    EXPECT_EQ(t.rowCount(), 7);
    ExpectIndexOf(t, "abcd\nabcde\n\nabcdefgh\nab", 4);
    // Without wrapping every line is one row.
    t.setWrapColumns(0);
    EXPECT_EQ(t.rowCount(), 5);
    EXPECT_EQ(t.rowOf(20), 3);
    EXPECT_EQ(t.columnOf(20), 8);
    // A text that ends with a break ends with an empty line.
    t.assign("ab\n");
    EXPECT_EQ(t.lineCount(), 2);
    EXPECT_EQ(t.lineAt(3).number, 1);
    EXPECT_EQ(t.joined("\r\n"), "ab\r\n");
}

TEST(LongTextTest, EditsKeepTheIndexOfAFreshText) {
    // Edits inside a line, across lines, across chunks of the index, at both ends, with and
    // without wrapping, checked against the same edits of a plain string.
    std::mt19937 random(12);
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        text += std::string(static_cast<std::size_t>(random() % 40), static_cast<char>('a' + i % 26)) + "\n";
    }
    LongText t;
    t.assign(text);
    t.setWrapColumns(7);
    const std::string pieces[] = {
        "", "x", "\n", "12\n34", std::string(2000, '\n'), "long line without break"};
    for (int i = 0; i < 400; ++i) {
        const auto from = static_cast<Pos>(random() % (text.size() + 1));
        const Pos span = i % 10 == 0 ? static_cast<Pos>(random() % 40000) : static_cast<Pos>(random() % 30);
        const Pos to = std::min<Pos>(static_cast<Pos>(text.size()), from + span);
        const std::string& with = pieces[random() % std::size(pieces)];
        text.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), with);
        t.replace(from, to, with);
        if (i % 50 == 0) {
            t.setWrapColumns(i % 100 == 0 ? 0 : 7);
            SCOPED_TRACE(i);
            ExpectIndexOf(t, text, t.wrapColumns());
        }
    }
    t.setWrapColumns(7);
    ExpectIndexOf(t, text, 7);
    EXPECT_EQ(t.joined("\r\n").size(), text.size() + static_cast<std::size_t>(t.lineCount() - 1));
    t.replace(0, t.size(), "");
    ExpectIndexOf(t, "", 7);
}

// A field in a window, with its label as buddy.
class LongTextEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        edit = new LongTextEdit(QStringLiteral("Data"));
        edit->setFont(FixedFont());
        layout->addWidget(FieldLabel(QStringLiteral("&Data"), edit));
        layout->addWidget(edit);
        m_window->resize(400, 300);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        edit->setFocus();
        SetErrorBoxFunction([this](QWidget*, const QString& text, const QString&) { boxes.push_back(text); });
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override {
        SetErrorBoxFunction({});
        m_window.reset();
    }

    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(edit, static_cast<Qt::Key>(key), mods);
    }

    LongTextEdit* edit = nullptr;
    std::vector<QString> boxes;

private:
    std::unique_ptr<QWidget> m_window;
};

// One key or typed text.
struct Stroke {
    int key = 0;
    Qt::KeyboardModifiers mods{};
    const char* typed = nullptr;
};
Stroke K(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    return {key, mods, nullptr};
}
Stroke T(const char* text) {
    return {0, {}, text};
}
constexpr auto kShift = Qt::ShiftModifier;
constexpr auto kCtrl = Qt::ControlModifier;

struct EditCase {
    const char* name;
    const char* text;
    Pos anchor;
    Pos caret;
    std::vector<Stroke> keys;
    const char* expected;
    Pos expectedAnchor;
    Pos expectedCaret;
};

TEST_F(LongTextEditTest, KeysEditAndMoveOnShortLines) {
    const EditCase cases[] = {
        {"typing", "", 0, 0, {T("abc")}, "abc", 3, 3},
        {"typing replaces the selection", "abcd", 1, 3, {T("X")}, "aXd", 2, 2},
        {"Backspace", "abcd", 2, 2, {K(Qt::Key_Backspace)}, "acd", 1, 1},
        {"Backspace at the start", "ab", 0, 0, {K(Qt::Key_Backspace)}, "ab", 0, 0},
        {"Backspace joins lines", "ab\ncd", 3, 3, {K(Qt::Key_Backspace)}, "abcd", 2, 2},
        {"Delete", "abcd", 1, 1, {K(Qt::Key_Delete)}, "acd", 1, 1},
        {"Delete at the end", "ab", 2, 2, {K(Qt::Key_Delete)}, "ab", 2, 2},
        {"Delete of a selection", "abcd", 3, 1, {K(Qt::Key_Delete)}, "ad", 1, 1},
        {"Enter", "ab", 1, 1, {K(Qt::Key_Return)}, "a\nb", 2, 2},
        {"Shift+Enter as Enter", "ab", 1, 1, {K(Qt::Key_Return, kShift), K(Qt::Key_Enter)}, "a\n\nb", 3, 3},
        {"Shift+Left selects",
         "abcd",
         4,
         4,
         {K(Qt::Key_Left, kShift), K(Qt::Key_Left, kShift), T("X")},
         "abX",
         3,
         3},
        {"Left ends a selection at its start", "abcd", 3, 1, {K(Qt::Key_Left)}, "abcd", 1, 1},
        {"Right ends a selection at its end", "abcd", 3, 1, {K(Qt::Key_Right)}, "abcd", 3, 3},
        {"Right over a line break", "ab\ncd", 2, 2, {K(Qt::Key_Right)}, "ab\ncd", 3, 3},
        {"Home and Shift+End",
         "abc\ndefg",
         5,
         5,
         {K(Qt::Key_Home), K(Qt::Key_End, kShift)},
         "abc\ndefg",
         4,
         8},
        {"Shift+Home", "abc\ndefg", 6, 6, {K(Qt::Key_Home, kShift)}, "abc\ndefg", 6, 4},
        {"Ctrl+Home, Ctrl+Shift+End",
         "ab\ncd\nef",
         4,
         4,
         {K(Qt::Key_Home, kCtrl), K(Qt::Key_End, kCtrl | kShift)},
         "ab\ncd\nef",
         0,
         8},
        {"Up and Down keep the column",
         "abcdef\nab\nabcdef",
         5,
         5,
         {K(Qt::Key_Down), K(Qt::Key_Down)},
         "abcdef\nab\nabcdef",
         15,
         15},
        {"Down through a short line",
         "abcdef\nab\nabcdef",
         5,
         5,
         {K(Qt::Key_Down)},
         "abcdef\nab\nabcdef",
         9,
         9},
        {"Up on the first line stays", "abc\nd", 2, 2, {K(Qt::Key_Up)}, "abc\nd", 2, 2},
        {"Shift+Down selects", "abc\ndef", 1, 1, {K(Qt::Key_Down, kShift)}, "abc\ndef", 1, 5},
        {"Ctrl+Left by words",
         "one two  three",
         14,
         14,
         {K(Qt::Key_Left, kCtrl), K(Qt::Key_Left, kCtrl)},
         "one two  three",
         4,
         4},
        {"Ctrl+Right by words",
         "one two three",
         0,
         0,
         {K(Qt::Key_Right, kCtrl), K(Qt::Key_Right, kCtrl)},
         "one two three",
         8,
         8},
        {"Ctrl+Shift+Right selects a word",
         "one two",
         0,
         0,
         {K(Qt::Key_Right, kCtrl | kShift)},
         "one two",
         0,
         4},
        {"Ctrl+Backspace deletes a word", "one two", 7, 7, {K(Qt::Key_Backspace, kCtrl)}, "one ", 4, 4},
        {"Ctrl+A and typing", "abc\ndef", 2, 2, {K(Qt::Key_A, kCtrl), T("x")}, "x", 1, 1},
        {"PageDown from the first row", "a\nb\nc", 0, 0, {K(Qt::Key_PageDown)}, "a\nb\nc", 5, 5},
        {"ISO 8859-1 letters are typed", "", 0, 0, {T("\xC3\xA4\xC3\xBF")}, "\xE4\xFF", 2, 2},
        {"a character outside ISO 8859-1 is refused", "ab", 1, 1, {T("\xE2\x82\xAC")}, "ab", 1, 1},
        {"Tab is not typed", "ab", 1, 1, {K(Qt::Key_Tab)}, "ab", 1, 1},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        edit->setFocus();
        edit->setPlainText(QString::fromLatin1(c.text));
        edit->setSelection(c.anchor, c.caret);
        for (const Stroke& s : c.keys) {
            if (s.typed != nullptr) {
                for (const QChar ch : QString::fromUtf8(s.typed)) {
                    QTest::sendKeyEvent(QTest::Click, edit, static_cast<Qt::Key>(ch.toUpper().unicode()),
                                        QString(ch), Qt::NoModifier);
                }
            } else {
                Key(s.key, s.mods);
            }
        }
        EXPECT_EQ(edit->latin1Text("\n"), c.expected);
        EXPECT_EQ(edit->anchorPosition(), c.expectedAnchor);
        EXPECT_EQ(edit->cursorPosition(), c.expectedCaret);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LongTextEditTest, KeysOnAVeryLongWrappedLine) {
    const Pos length = Pos{1} << 22;
    const std::string line(static_cast<std::size_t>(length), '7');
    edit->setLatin1Text(line);
    const Pos w = edit->columns();
    ASSERT_GT(w, 4);
    ASSERT_EQ(edit->text().rowCount(), (length + w - 1) / w);

    // Typing in the middle, and Backspace there.
    edit->setCursorPosition(length / 2);
    QTest::keyClicks(edit, "AB");
    EXPECT_EQ(edit->cursorPosition(), length / 2 + 2);
    EXPECT_EQ(edit->textRange(length / 2 - 1, length / 2 + 3), "7AB7");
    Key(Qt::Key_Backspace);
    EXPECT_EQ(edit->characterCount(), length + 1);

    // Home and End of a wrapped row: End goes after the row's last character, which is also the
    // next row's start, and the caret stays shown at the end of the row; Down keeps it there.
    const auto caretTop = [this] {
        return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().top() - edit->viewport()->y();
    };
    edit->setCursorPosition(w + 2);
    Key(Qt::Key_Home);
    EXPECT_EQ(edit->cursorPosition(), w);
    Key(Qt::Key_End);
    EXPECT_EQ(edit->cursorPosition(), 2 * w);
    EXPECT_EQ(caretTop(), edit->characterRect(2 * w - 1).top());
    Key(Qt::Key_Down);
    EXPECT_EQ(edit->cursorPosition(), 3 * w);
    EXPECT_EQ(caretTop(), edit->characterRect(3 * w - 1).top());
    Key(Qt::Key_Home);
    EXPECT_EQ(edit->cursorPosition(), 2 * w);
    EXPECT_EQ(caretTop(), edit->characterRect(2 * w).top());
    Key(Qt::Key_End);
    QTest::keyClicks(edit, "Z");
    EXPECT_EQ(edit->textRange(3 * w - 1, 3 * w + 2), "7Z7");
    Key(Qt::Key_Backspace);
    Key(Qt::Key_End, kCtrl);
    EXPECT_EQ(edit->cursorPosition(), length + 1);
    Key(Qt::Key_Up);
    EXPECT_EQ(edit->text().rowOf(edit->cursorPosition()), edit->text().rowOf(length + 1) - 1);
    // The view follows the caret.
    EXPECT_GE(edit->text().rowOf(edit->cursorPosition()), edit->verticalScrollBar()->value());
    const int scrolled = edit->verticalScrollBar()->value();
    const Pos caret = edit->cursorPosition();
    Key(Qt::Key_Up, kCtrl);
    Key(Qt::Key_Up, kCtrl);
    EXPECT_EQ(edit->verticalScrollBar()->value(), scrolled - 2) << "Ctrl+Up scrolls";
    EXPECT_EQ(edit->cursorPosition(), caret) << "and leaves the caret";
    Key(Qt::Key_PageUp);
    Key(Qt::Key_Home, kCtrl);
    EXPECT_EQ(edit->cursorPosition(), 0);
    EXPECT_EQ(edit->verticalScrollBar()->value(), 0);
    Key(Qt::Key_Delete);
    EXPECT_EQ(edit->characterCount(), length);
    EXPECT_EQ(edit->textRange(0, 1), "7");
}

// Rows move when the view's width changes; the first to change it is often the vertical scroll bar
// that a long paste brings up. A caret in view stays in view, and otherwise the text at the top
// stays at the top.
TEST_F(LongTextEditTest, TheViewKeepsItsPlaceWhenTheWidthChanges) {
    const auto caretShown = [this] {
        const Pos row = edit->text().rowOf(edit->cursorPosition());
        const Pos top = edit->verticalScrollBar()->value();
        const Pos rows = edit->viewport()->height() / edit->rowHeight();
        return row >= top && row < top + rows;
    };
    const std::string line(std::size_t{1} << 20, '5');
    QGuiApplication::clipboard()->setText(
        QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())));
    Key(Qt::Key_V, kCtrl);
    QApplication::processEvents();
    ASSERT_EQ(edit->characterCount(), static_cast<Pos>(line.size()));
    ASSERT_TRUE(edit->verticalScrollBar()->isVisible());
    EXPECT_TRUE(caretShown()) << "after the paste brought up the scroll bar";

    struct Case {
        const char* name;
        int width;
    };
    const Case widths[] = {{"narrower", 250}, {"wider", 520}, {"back", 400}};
    for (const Case& c : widths) {
        edit->window()->resize(c.width, 300);
        QApplication::processEvents();
        EXPECT_TRUE(caretShown()) << c.name;
    }

    // Scrolled away from the caret: the text at the top stays in the top rows.
    edit->verticalScrollBar()->setValue(1000);
    const Pos topText = 1000 * edit->columns();
    for (const Case& c : widths) {
        edit->window()->resize(c.width, 300);
        QApplication::processEvents();
        const Pos top = edit->verticalScrollBar()->value();
        EXPECT_GE(edit->text().rowOf(topText), top) << c.name;
        EXPECT_LE(edit->text().rowOf(topText), top + 1) << c.name;
    }
}

// Without wrap, a line wider than an int's worth of pixels (here a large font stands for a very long
// line) still scrolls to its end, and the caret is shown there.
TEST_F(LongTextEditTest, AnUnwrappedLineBeyondAnIntOfPixelsScrollsToItsEnd) {
    edit->setLineWrap(false);
    QFont big = edit->font();
    big.setPixelSize(1200);
    edit->setFont(big);
    const Pos length = Pos{1} << 22;
    edit->setLatin1Text(std::string(static_cast<std::size_t>(length), 'E'));
    ASSERT_GT(static_cast<double>(length) * (edit->characterRect(1).left() - edit->characterRect(0).left()),
              2147483647.0);
    const auto caretInView = [this] {
        const QRect cell = edit->characterRect(edit->cursorPosition());
        return cell.left() >= 0 && cell.left() < edit->viewport()->width();
    };
    struct Step {
        const char* name;
        Qt::Key key;
        Pos caret;
    };
    const Step steps[] = {{"End", Qt::Key_End, length},
                          {"Left", Qt::Key_Left, length - 1},
                          {"Home", Qt::Key_Home, 0},
                          {"End again", Qt::Key_End, length}};
    for (const Step& step : steps) {
        Key(step.key);
        EXPECT_EQ(edit->cursorPosition(), step.caret) << step.name;
        EXPECT_TRUE(caretInView()) << step.name;
    }
    EXPECT_EQ(edit->positionAt(edit->characterRect(length - 1).center()), length - 1);
}

// A field made as high as some rows shows exactly those rows, whatever its font's size: one
// more needs scrolling. The vertical scroll bar, always shown, leaves the wrapping to the rest.
TEST_F(LongTextEditTest, HeightForRowsShowsThoseRowsAndNoMore) {
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (const int pointSize : {7, 10, 15}) {
        QFont font = FixedFont();
        font.setPointSize(pointSize);
        edit->setFont(font);
        for (const int rows : {1, 3, 6}) {
            SCOPED_TRACE(testing::Message() << pointSize << " points, " << rows << " rows");
            edit->setFixedHeight(edit->heightForRows(rows));
            QApplication::processEvents();
            const Pos w = edit->columns();
            ASSERT_GT(w, 1);
            // Rows of the width of a row: they wrap into exactly `rows` rows.
            edit->setLatin1Text(std::string(static_cast<std::size_t>(w * rows), '5'));
            EXPECT_EQ(edit->text().rowCount(), rows);
            EXPECT_EQ(edit->verticalScrollBar()->maximum(), 0);
            EXPECT_GE(edit->viewport()->height(), edit->characterRect(w * rows - 1).bottom());
            edit->setLatin1Text(std::string(static_cast<std::size_t>(w * rows + 1), '5'));
            EXPECT_EQ(edit->verticalScrollBar()->maximum(), 1);
        }
    }
}

TEST_F(LongTextEditTest, UndoAndRedoFollowTheUsersSteps) {
    edit->setPlainText(QStringLiteral("start"));
    EXPECT_FALSE(edit->isUndoAvailable()) << "a text set by code is not undone";
    edit->setCursorPosition(5);
    QTest::keyClicks(edit, " one");
    Key(Qt::Key_Left);
    Key(Qt::Key_Right);
    QTest::keyClicks(edit, " two");
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Backspace);
    QGuiApplication::clipboard()->setText(QStringLiteral("P\r\nQ"));
    Key(Qt::Key_V, kCtrl);
    EXPECT_EQ(edit->toPlainText(), "start one tP\nQ");
    // Each step: the paste, the Backspace run, the typed run after the caret moved, the first run.
    const char* const steps[] = {"start one t", "start one two", "start one", "start"};
    for (const char* step : steps) {
        Key(Qt::Key_Z, kCtrl);
        EXPECT_EQ(edit->toPlainText(), step);
    }
    Key(Qt::Key_Z, kCtrl);
    EXPECT_EQ(edit->toPlainText(), "start") << "nothing more to undo";
    EXPECT_EQ(edit->cursorPosition(), 5);
    Key(Qt::Key_Y, kCtrl);
    EXPECT_EQ(edit->toPlainText(), "start one");
    Key(Qt::Key_Z, kCtrl | kShift);
    EXPECT_EQ(edit->toPlainText(), "start one two");
    EXPECT_EQ(edit->cursorPosition(), 13);
    // A new edit drops what could be redone.
    QTest::keyClicks(edit, "!");
    EXPECT_FALSE(edit->isRedoAvailable());
    Key(Qt::Key_Y, kCtrl);
    EXPECT_EQ(edit->toPlainText(), "start one two!");

    // A huge paste is kept as long as it fits the history's bound.
    const QString big(1 << 22, QLatin1Char('5'));
    QGuiApplication::clipboard()->setText(big);
    Key(Qt::Key_A, kCtrl);
    Key(Qt::Key_V, kCtrl);
    EXPECT_EQ(edit->characterCount(), big.size());
    Key(Qt::Key_Z, kCtrl);
    EXPECT_EQ(edit->toPlainText(), "start one two!");
}

TEST_F(LongTextEditTest, ClipboardRoundTripAndRefusals) {
    edit->setPlainText(QStringLiteral("ab\r\ncd\xA0"));
    edit->setSelection(1, 6);
    Key(Qt::Key_C, kCtrl);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("b\ncd\xA0"));
    Key(Qt::Key_X, kCtrl);
    EXPECT_EQ(edit->toPlainText(), "a");
    Key(Qt::Key_V, kCtrl);
    Key(Qt::Key_V, kCtrl);
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("ab\ncd\xA0") + QStringLiteral("b\ncd\xA0"));
    EXPECT_EQ(edit->latin1Text("\r\n"), "ab\r\ncd\xA0"
                                        "b\r\ncd\xA0");
    // A lone CR from the clipboard ends a line too.
    edit->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("1\r2\r\n3\n"));
    Key(Qt::Key_V, kCtrl);
    EXPECT_EQ(edit->latin1Text("\n"), "1\n2\n3\n");
    EXPECT_EQ(edit->lineCount(), 4);

    // Outside ISO 8859-1: the paste is refused with the report naming the field; the text stays.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("x\u20ACy"));
    Key(Qt::Key_V, kCtrl);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "The Data field cannot take a character outside ISO 8859-1.");
    EXPECT_EQ(edit->latin1Text("\n"), "1\n2\n3\n");

    // Read-only: nothing is typed, pasted or undone, but the text can be selected and copied.
    edit->setReadOnly(true);
    QGuiApplication::clipboard()->setText(QStringLiteral("z"));
    Key(Qt::Key_V, kCtrl);
    QTest::keyClicks(edit, "q");
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Z, kCtrl);
    EXPECT_EQ(edit->latin1Text("\n"), "1\n2\n3\n");
    Key(Qt::Key_A, kCtrl);
    Key(Qt::Key_C, kCtrl);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "1\n2\n3\n");
}

TEST_F(LongTextEditTest, MouseClicksPlaceTheCaretAndSelect) {
    edit->setPlainText(QStringLiteral("alpha beta\ngamma"));
    const auto at = [this](Pos pos) {
        return edit->characterRect(pos).center() - QPoint(edit->characterRect(pos).width() / 2, 0);
    };
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, at(7));
    EXPECT_EQ(edit->cursorPosition(), 7);
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(13));
    EXPECT_EQ(edit->anchorPosition(), 7);
    EXPECT_EQ(edit->cursorPosition(), 13);
    QTest::mouseDClick(edit->viewport(), Qt::LeftButton, {}, at(8));
    EXPECT_EQ(edit->selectedText(), "beta");
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, at(8));
    EXPECT_EQ(edit->selectedText(), "alpha beta\n") << "a third click selects the line";
    // Beyond the end of a line: its end.
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(edit->viewport()->width() - 5, at(0).y()));
    EXPECT_EQ(edit->cursorPosition(), 10);
}

TEST_F(LongTextEditTest, DropsInsertWhereTheyFallAndRefuseOtherCharacters) {
    edit->setPlainText(QStringLiteral("abcd"));
    const auto drop = [this](const QString& text, Pos at) {
        QMimeData mime;
        mime.setText(text);
        const QPoint point = edit->characterRect(at).topLeft() + QPoint(1, 2);
        QDragEnterEvent enter(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit->viewport(), &enter);
        QDropEvent dropped(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit->viewport(), &dropped);
        return dropped.isAccepted();
    };
    EXPECT_TRUE(drop(QStringLiteral("X\r\nY"), 2));
    EXPECT_EQ(edit->toPlainText(), "abX\nYcd");
    EXPECT_EQ(edit->cursorPosition(), 5);
    drop(QString::fromUtf8("\u20AC"), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "The Data field cannot take a character outside ISO 8859-1.");
    EXPECT_EQ(edit->toPlainText(), "abX\nYcd");
    edit->setReadOnly(true);
    EXPECT_FALSE(drop(QStringLiteral("Z"), 0));
    EXPECT_EQ(edit->toPlainText(), "abX\nYcd");
}

// The accessible text: what a screen reader reads and edits, and the events that tell it of
// changes.
std::vector<QAccessible::Event> g_events;

TEST_F(LongTextEditTest, AssistiveTechnologyReadsAndEditsTheText) {
    edit->setPlainText(QStringLiteral("one two\nthree"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(edit);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    EXPECT_EQ(iface->text(QAccessible::Name), "Data") << "the label's text";
    EXPECT_TRUE(iface->state().multiLine);
    EXPECT_TRUE(iface->state().editable);
    QAccessibleTextInterface* text = iface->textInterface();
    QAccessibleEditableTextInterface* editable = iface->editableTextInterface();
    ASSERT_NE(text, nullptr);
    ASSERT_NE(editable, nullptr);

    EXPECT_EQ(text->characterCount(), 13);
    EXPECT_EQ(text->text(4, 11), "two\nthr");
    struct Boundary {
        int offset;
        QAccessible::TextBoundaryType type;
        const char* at;
        int start;
        int end;
    };
    const Boundary boundaries[] = {
        {5, QAccessible::CharBoundary, "w", 5, 6},         {5, QAccessible::WordBoundary, "two", 4, 7},
        {0, QAccessible::WordBoundary, "one", 0, 3},       {3, QAccessible::WordBoundary, " ", 3, 4},
        {10, QAccessible::LineBoundary, "three", 8, 13},   {2, QAccessible::LineBoundary, "one two\n", 0, 8},
        {7, QAccessible::LineBoundary, "one two\n", 0, 8},
    };
    for (const Boundary& b : boundaries) {
        int start = -1;
        int end = -1;
        EXPECT_EQ(text->textAtOffset(b.offset, b.type, &start, &end), b.at) << b.offset;
        EXPECT_EQ(start, b.start) << b.offset;
        EXPECT_EQ(end, b.end) << b.offset;
    }
    int start = -1;
    int end = -1;
    EXPECT_EQ(text->textAfterOffset(5, QAccessible::WordBoundary, &start, &end), "\n");
    EXPECT_EQ(text->textBeforeOffset(5, QAccessible::WordBoundary, &start, &end), " ");
    EXPECT_EQ(text->textAfterOffset(2, QAccessible::LineBoundary, &start, &end), "three");

    // Caret and selection both ways.
    text->setCursorPosition(9);
    EXPECT_EQ(edit->cursorPosition(), 9);
    edit->setSelection(4, 7);
    EXPECT_EQ(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 7);
    text->setSelection(0, 0, 3);
    EXPECT_EQ(edit->selectedText(), "one");
    text->removeSelection(0);
    EXPECT_EQ(text->selectionCount(), 0);
    EXPECT_EQ(text->characterRect(0).size(), edit->characterRect(0).size());

    // Edits, and the events that announce them.
    g_events.clear();
    LongTextEdit::SetAccessibleUpdate([](QAccessibleEvent* e) { g_events.push_back(e->type()); });
    editable->insertText(0, QStringLiteral("zero "));
    editable->deleteText(0, 5);
    editable->replaceText(0, 3, QStringLiteral("ONE"));
    editable->insertText(0, QString::fromUtf8("\u20AC"));
    edit->setCursorPosition(2);
    edit->setSelection(2, 4);
    LongTextEdit::SetAccessibleUpdate(nullptr);
    EXPECT_EQ(edit->toPlainText(), "ONE two\nthree") << "a character outside ISO 8859-1 is not inserted";
    const auto has = [](QAccessible::Event type) {
        return std::find(g_events.begin(), g_events.end(), type) != g_events.end();
    };
    EXPECT_TRUE(has(QAccessible::TextInserted));
    EXPECT_TRUE(has(QAccessible::TextRemoved));
    EXPECT_TRUE(has(QAccessible::TextUpdated));
    EXPECT_TRUE(has(QAccessible::TextCaretMoved));
    EXPECT_TRUE(has(QAccessible::TextSelectionChanged));
}

} // namespace
} // namespace rz::test
