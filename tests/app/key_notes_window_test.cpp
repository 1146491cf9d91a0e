// Check values, parity and bad pairs beside the "DES" page's fields, as a user sees them.

#include "window_fixture.h"

#include <QMenu>
#include <QTimer>

namespace rz::test {
namespace {

class KeyNotesWindowTest : public WindowTest {
protected:
    QLabel* Kcv() { return Find<QLabel>("Label_Kcv"); }
    QLabel* Parity(const char* key) { return Find<QLabel>((std::string("Label_ParityKey") + key).c_str()); }
    // The red frame is detected by the word "border" in the widget's style sheet.
    static bool Framed(QWidget* w) { return w->styleSheet().contains(QStringLiteral("border")); }
    void SelectMode(const char* radio) {
        Click(radio);
        // Gives queued events a turn before the labels are checked.
        QCoreApplication::processEvents();
    }
};

TEST_F(KeyNotesWindowTest, CheckValueFollowsTheTypedKeyAndTheKeyRoles) {
    Open();
    EXPECT_TRUE(Kcv()->isHidden());
    // Fourteen digits are not a whole key, so the check value stays hidden until two more digits
    // make 16.
    Type(Edit("TextEdit_KeyA"), "80010101010101");
    EXPECT_TRUE(Kcv()->isHidden()) << "not a whole key yet";
    Type(Edit("TextEdit_KeyA"), "00");
    EXPECT_FALSE(Kcv()->isHidden());
    EXPECT_EQ(Kcv()->text(), "KCV 95A8D7");
    EXPECT_EQ(Parity("A")->text(), "even parity: 1 byte");
    EXPECT_EQ(Edit("TextEdit_KeyA")->toolTip(), "KCV 95A8D7 of Key A alone");

    // 3DES ECB also uses Key B, so the check value hides until both keys are whole.
    SelectMode("RadioButton_3DesECB");
    EXPECT_TRUE(Kcv()->isHidden()) << "Key B is still empty";
    Edit("TextEdit_KeyA")->clear();
    Type(Edit("TextEdit_KeyA"), "0123456789abcdef");
    Type(Edit("TextEdit_KeyB"), "fedcba9876543210");
    EXPECT_EQ(Kcv()->text(), "KCV 08D7B4");
    EXPECT_EQ(Parity("A")->text(), "odd parity");
    EXPECT_EQ(Parity("B")->text(), "odd parity");

    SelectMode("RadioButton_AES128_ECB");
    // Only the first nine characters are compared, as the CMAC value itself is not checked.
    EXPECT_EQ(Kcv()->text().left(9), "KCV CMAC ");
    EXPECT_TRUE(Parity("A")->isHidden()) << "AES keys have no parity";

    SelectMode("RadioButton_SHA1");
    EXPECT_TRUE(Kcv()->isHidden());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(KeyNotesWindowTest, BadPairGetsARedFrameNamingIt) {
    Open();
    auto* keyA = Edit("TextEdit_KeyA");
    // The 'g' falls in the third pair, characters 5-6. The tooltip shows it uppercased.
    Type(keyA, "01230g6789abcdef");
    EXPECT_TRUE(Framed(keyA));
    EXPECT_TRUE(keyA->toolTip().contains(QStringLiteral("Pair 3 \"0G\" (characters 5-6)")))
        << keyA->toolTip().toStdString();
    EXPECT_TRUE(Kcv()->isHidden());
    // The run still shows its own box, selecting the same pair.
    Click("Button_Encrypt");
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].text, "Wrong (non Hexa) Key Code");
    // The selection starts at 4, the zero-based form of the 1-based characters 5-6 named in the
    // tooltip.
    EXPECT_EQ(keyA->selectionStart(), 4);
    EXPECT_EQ(keyA->selectedText(), "0G");
    boxes.clear();

    keyA->clear();
    Type(keyA, "0123456789ABCDEF");
    EXPECT_FALSE(Framed(keyA));

    auto* data = LongMemo("Memo_Data");
    data->setFocus();
    QTest::keyClicks(data, "01 02");
    QTest::keyClick(data, Qt::Key_Return);
    EXPECT_FALSE(Framed(data)) << "blanks and line breaks are removed by the run";
    QTest::keyClicks(data, "0x");
    EXPECT_TRUE(Framed(data));
    EXPECT_TRUE(data->toolTip().contains(QStringLiteral("\"0x\" (line 2, column 1)")))
        << data->toolTip().toStdString();
    LongMemo("Memo_Result")->setPlainText(QStringLiteral("before"));
    Click("Button_Encrypt");
    ASSERT_EQ(boxes.size(), 1U);
    // The general error report ends the message with a full stop.
    EXPECT_EQ(boxes[0].text, "'$0x' is not a valid integer value.");
    EXPECT_TRUE(data->toolTip().contains(QStringLiteral("'$0x' is not a valid integer value")));
    // A failed run leaves the Result memo untouched.
    EXPECT_EQ(ResultText(), "before");

    Click("RadioButton_DataASCIIText");
    EXPECT_FALSE(Framed(data)) << "any character is data in text form";
}

TEST_F(KeyNotesWindowTest, AdjustParityByButtonAndByMenu) {
    Open();
    auto* adjust = Button("Button_AdjustParity");
    EXPECT_FALSE(adjust->accessibleName().isEmpty());
    // Enabled only while some key byte lacks odd parity, as the checks before and after the click
    // show.
    EXPECT_FALSE(adjust->isEnabled());
    Click("RadioButton_3DesCBC");
    Type(Edit("TextEdit_KeyA"), "8001010101010100");
    Type(Edit("TextEdit_KeyB"), "0022446688AACCEE");
    const QString kcv = Kcv()->text();
    ASSERT_FALSE(kcv.isEmpty());
    EXPECT_TRUE(adjust->isEnabled());

    Click(adjust);
    // Adjusting sets each byte's low bit where needed. Here the last 00 becomes 01, and 80 already
    // has odd parity.
    EXPECT_EQ(Edit("TextEdit_KeyA")->text(), "8001010101010101");
    // Worked example: 00 becomes 01, 22 becomes 23 and EE becomes EF, giving 0123456789ABCDEF.
    EXPECT_EQ(Edit("TextEdit_KeyB")->text(), "0123456789ABCDEF");
    EXPECT_EQ(Kcv()->text(), kcv) << "DES ignores the parity bits";
    EXPECT_EQ(Parity("B")->text(), "odd parity");
    EXPECT_FALSE(adjust->isEnabled());

    // The key field's context menu holds the same action for that field alone.
    auto* keyC = Edit("TextEdit_KeyC");
    Type(keyC, "0000000000000000");
    EXPECT_EQ(Parity("C")->text(), "even parity: 8 bytes");
    // The checks after the emit expect the key to have changed already, so the menu must close
    // within the emit. The zero timer fires from the event loop the open menu waits in and picks
    // the action by keyboard. Inside the lambda, ASSERT_NE returns only from the lambda.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        auto* action = menu->findChild<QAction*>(QStringLiteral("Action_AdjustParity"));
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isEnabled());
        menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    emit keyC->customContextMenuRequested(QPoint(4, 4));
    EXPECT_EQ(keyC->text(), "0101010101010101");
    // Key A is unchanged, so the menu's action works only on the field it was opened on.
    EXPECT_EQ(Edit("TextEdit_KeyA")->text(), "8001010101010101");
    EXPECT_TRUE(boxes.empty());
}

} // namespace
} // namespace rz::test
