// Large data on the "DES" page: a run computes on the worker thread while the page is locked, and
// the length label follows every kind of edit without reading the text.
#include "model/des_page_model.h"
#include "model/des_page_state.h"
#include "window_fixture.h"

namespace rz::test {
namespace {

using enum DesControl;

// Hexadecimal data of the given number of characters, in lines of 64 digits.
std::string LargeHex(int characters) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < characters; ++i) {
        out += kDigits[(i * 7 + i / 16) % 16];
        if (i % 64 == 63) {
            out += "\r\n";
        }
    }
    return out;
}

struct RunCase {
    const char* name;
    DesControl mode;
    const char* keyA;
    const char* keyB;
    DesControl button;
};

class LargeDataTest : public WindowTest {
protected:
    DesPage& Page() { return Form().Des(); }

    // Fills the page as a user would for the case, with data typed through the model.
    void Prepare(const RunCase& c, const std::string& data) {
        Click(ControlName(c.mode).data());
        Edit("TextEdit_KeyA")->setText(QString::fromLatin1(c.keyA));
        Edit("TextEdit_KeyB")->setText(QString::fromLatin1(c.keyB));
        Page().Model().TypeText(Memo_Data, data);
    }

    // The Result text the same clicks give on plain state, where every run is direct.
    static std::string DirectResult(const RunCase& c, const std::string& data) {
        DesPageState state;
        DesPageModel model(state);
        model.Initialize();
        model.ClickRadio(c.mode);
        model.TypeText(TextEdit_KeyA, c.keyA);
        model.TypeText(TextEdit_KeyB, c.keyB);
        model.TypeText(Memo_Data, data);
        model.Button_EncryptClick(c.button);
        EXPECT_FALSE(state.lastError.shown) << state.lastError.text;
        return state.Text(Memo_Result);
    }

    bool WaitForTheRun() {
        return QTest::qWaitFor([this] { return !Page().Running(); }, 120000);
    }

    // The page is locked while its run computes: no field, choice or run button takes input.
    void ExpectLocked(bool locked) {
        EXPECT_EQ(Page().Running(), locked);
        for (const char* name :
             {"Button_Encrypt", "Button_Dencrypt", "Memo_Data", "Memo_Result", "TextEdit_KeyA",
              "TextEdit_KeyB", "RadioButton_DesEcb", "Button_Paste2Data"}) {
            EXPECT_EQ(Find(name)->isEnabled(), !locked && Page().Enabled(DesControlByName(name))) << name;
        }
        EXPECT_EQ(Page().testAttribute(Qt::WA_SetCursor) && Page().cursor().shape() == Qt::BusyCursor,
                  locked);
    }

    static DesControl DesControlByName(const char* name) {
        for (std::size_t i = 0; i < kDesControlCount; ++i) {
            if (ControlName(static_cast<DesControl>(i)) == name) {
                return static_cast<DesControl>(i);
            }
        }
        ADD_FAILURE() << name;
        return DesControl::Count;
    }
};

TEST_F(LargeDataTest, LargeRunsComputeOnTheWorkerAndGiveTheDirectResult) {
    Open();
    const std::string data = LargeHex(DesPage::kLargeData + 100);
    const RunCase cases[] = {
        {"3DES CBC encrypt", RadioButton_3DesCBC, "0123456789ABCDEF", "FEDCBA9876543210", Button_Encrypt},
        {"AES ECB decrypt", RadioButton_AES128_ECB, "2B7E151628AED2A6", "ABF7158809CF4F3C", Button_Dencrypt},
        {"SHA-256", RadioButton_SHA256, "", "", Button_Encrypt},
        {"Expand ASCII", RadioButton_ASCII, "", "", Button_Encrypt},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(c, data);
        LongMemo("Memo_Result")->setPlainText("before");
        ASSERT_TRUE(Button(ControlName(c.button).data())->isEnabled());
        Click(ControlName(c.button).data());
        // The click returns while the run computes; its end is shown by the event loop.
        ExpectLocked(true);
        EXPECT_EQ(ResultText(), "before");
        ASSERT_TRUE(WaitForTheRun());
        ExpectLocked(false);
        EXPECT_EQ(Page().Text(Memo_Result), DirectResult(c, data));
        EXPECT_TRUE(boxes.empty());
    }
    // Small data keeps the direct run: the result is there when the click returns.
    const RunCase small = cases[0];
    Prepare(small, "0123456789ABCDEF");
    Click("Button_Encrypt");
    EXPECT_FALSE(Page().Running());
    EXPECT_EQ(Page().Text(Memo_Result), DirectResult(small, "0123456789ABCDEF"));
}

TEST_F(LargeDataTest, ErrorsOfALargeRunGoToTheReportAndLeaveTheResult) {
    Open();
    const RunCase c{"AES ECB", RadioButton_AES128_ECB, "2B7E151628AED2A6", "ABF7158809CF4F3C",
                    Button_Encrypt};
    Prepare(c, LargeHex(DesPage::kLargeData) + "0G");
    LongMemo("Memo_Result")->setPlainText("before");
    Click("Button_Encrypt");
    ASSERT_TRUE(WaitForTheRun());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "'$0G' is not a valid integer value.");
    EXPECT_EQ(boxes[0].title, "Rizazovi");
    EXPECT_EQ(ResultText(), "before");
    ExpectLocked(false);

    // The key-code check ends the run before anything is computed.
    Prepare({"AES ECB", RadioButton_AES128_ECB, "2B7E15162XAED2A6", "ABF7158809CF4F3C", Button_Encrypt},
            LargeHex(DesPage::kLargeData));
    Click("Button_Encrypt");
    EXPECT_FALSE(Page().Running());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Wrong (non Hexa) Key Code");
    EXPECT_EQ(ResultText(), "before");
}

TEST_F(LargeDataTest, ASecondClickDuringARunStartsNothing) {
    Open();
    const RunCase c{"3DES CBC", RadioButton_3DesCBC, "0123456789ABCDEF", "FEDCBA9876543210", Button_Encrypt};
    const std::string data = LargeHex(DesPage::kLargeData * 2);
    Prepare(c, data);
    LongMemo("Memo_Result")->setPlainText("before");
    const std::uint64_t before = LongMemo("Memo_Result")->revision();
    Click("Button_Encrypt");
    ASSERT_TRUE(Page().Running());
    // Every way to run again: the buttons, Enter in a key field, and the buttons' own click.
    Click("Button_Encrypt");
    Click("Button_Dencrypt");
    Edit("TextEdit_KeyA")->setFocus();
    QTest::keyClick(Edit("TextEdit_KeyA"), Qt::Key_Return);
    Button("Button_Encrypt")->click();
    Button("Button_Dencrypt")->click();
    ASSERT_TRUE(WaitForTheRun());
    QTest::qWait(50);
    EXPECT_FALSE(Page().Running());
    EXPECT_EQ(LongMemo("Memo_Result")->revision(), before + 1) << "one run wrote the Result field";
    EXPECT_EQ(Page().Text(Memo_Result), DirectResult(c, data));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LargeDataTest, ClosingTheWindowDuringARunIsSafe) {
    Open();
    Prepare({"3DES CBC", RadioButton_3DesCBC, "0123456789ABCDEF", "FEDCBA9876543210", Button_Encrypt},
            LargeHex(DesPage::kLargeData * 4));
    Click("Button_Encrypt");
    ASSERT_TRUE(Form().Des().Running());
    ASSERT_TRUE(Close());
    EXPECT_TRUE(boxes.empty());
    // The settings were written as at any close.
    EXPECT_NE(ReadIni().find("[Main]"), std::string::npos);
}

TEST_F(LargeDataTest, TheDataNoteOfLargeDataFollowsOnceTypingPauses) {
    Open();
    auto* data = LongMemo("Memo_Data");
    Page().Model().TypeText(Memo_Data, LargeHex(DesPage::kLargeData * 2));
    data->setCursorPosition(data->characterCount());
    Type(data, "0G");
    const auto noted = [data](bool bad) {
        return QTest::qWaitFor(
            [data, bad] {
                return data->property("badHex").toBool() == bad && data->toolTip().isEmpty() != bad;
            },
            60000);
    };
    ASSERT_TRUE(noted(true));
    EXPECT_TRUE(data->toolTip().contains(QStringLiteral("\"0G\""))) << data->toolTip().toStdString();
    QTest::keyClick(data, Qt::Key_Backspace);
    EXPECT_TRUE(noted(false));
    // A form that reads Data as characters has no note.
    Type(data, "X");
    ASSERT_TRUE(noted(true));
    Click("RadioButton_DataASCIIText");
    EXPECT_TRUE(noted(false));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LargeDataTest, LengthLabelFollowsEveryEdit) {
    Open();
    auto* data = LongMemo("Memo_Data");
    auto* label = Find<QLabel>("Label_Length");
    // What the label shows for the Data text now, counted from the text itself.
    const auto expected = [this](bool textForm) {
        const std::string text = Page().Text(Memo_Data);
        const auto n = static_cast<std::size_t>(
            std::count_if(text.begin(), text.end(), [](char ch) { return ch != '\r' && ch != '\n'; }));
        const std::size_t bytes = textForm ? n : (n + 1) / 2;
        return QString::fromStdString(std::to_string(bytes) + "B, " + std::to_string(bytes * 8) + "b");
    };
    for (const bool textForm : {false, true}) {
        SCOPED_TRACE(textForm ? "ASCII Text" : "Hex");
        Click(textForm ? "RadioButton_DataASCIIText" : "RadioButton_DataHex");
        data->clear();
        Type(data, "01 02");
        EXPECT_EQ(label->text(), expected(textForm));
        QTest::keyClick(data, Qt::Key_Return, Qt::ShiftModifier);
        Type(data, "0A");
        EXPECT_EQ(label->text(), expected(textForm)) << "Shift+Enter starts a line";
        QTest::keyClick(data, Qt::Key_Return);
        QTest::keyClick(data, Qt::Key_Backspace);
        QTest::keyClick(data, Qt::Key_Backspace);
        EXPECT_EQ(label->text(), expected(textForm));
        QGuiApplication::clipboard()->setText(QStringLiteral("\r0B\r\n0C\n\t0D"));
        QTest::keyClick(data, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(label->text(), expected(textForm)) << "pasted line breaks";
        QTest::keyClick(data, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(label->text(), expected(textForm)) << "undone";
        data->selectAll();
        QTest::keyClick(data, Qt::Key_Delete);
        EXPECT_TRUE(label->isHidden());
    }
    // Large data, and an edit in its middle.
    Click("RadioButton_DataHex");
    Page().Model().TypeText(Memo_Data, LargeHex(DesPage::kLargeData * 2));
    EXPECT_EQ(label->text(), expected(false));
    data->setCursorPosition(DesPage::kLargeData);
    Type(data, "ABC");
    QTest::keyClick(data, Qt::Key_Return);
    EXPECT_EQ(label->text(), expected(false));
}

} // namespace
} // namespace rz::test
