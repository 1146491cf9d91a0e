/*
 * Drives the main window's DES page and its surroundings through the fixture. Each test opens the
 * window and works its widgets by object name with typed keys, mouse clicks and the clipboard. It
 * then checks enabled states, the Result text, the length label and the boxes the fixture
 * captured. Results are compared with known values, mostly the FIPS 81 DES example defined at the
 * top. The last tests check the error report helpers alone: how ErrorReportText ends a message,
 * and how Guarded turns any exception into one box.
 */
#include "window_fixture.h"

#include <QEnterEvent>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>

namespace rz::test {
namespace {

// FIPS 81 example: "Now is the time for all " under the key 0123456789ABCDEF.
const QString kFipsKey = QStringLiteral("0123456789abcdef");
// The example's plain text in hex form, with a blank and a line break inside to show how Data
// treats each.
const QString kFipsPlainHex = QStringLiteral("4E6F772069732074 68652074696D6520\n666F7220616C6C20");
// Result shows each byte followed by a blank, with one more blank after every fourth byte, two
// more after every eighth, and a line break after every sixteenth.
const QString kFipsCipherShown = QStringLiteral("3F A4 0E 8A  98 4D 48 15   6A 27 17 87  AB 88 83 F9   \n"
                                                "89 3D 51 EC  4B 56 3B 53   ");

using DesWindowTest = WindowTest;

TEST_F(DesWindowTest, WindowHasItsTitlePagesAndStatusBar) {
    TMainForm& form = Open();
    EXPECT_EQ(form.windowTitle(), "Rizazovi");
    auto* pages = Find<QTabWidget>("PageControl1");
    ASSERT_EQ(pages->count(), 6);
    const QStringList captions = {"DES", "RSA", "Crypt 'n'Sign", "RSA theory", "Elliptic Curves", "Payments"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pages->tabText(i), captions[i]);
    }
    EXPECT_EQ(pages->currentIndex(), 0);
    auto* rsaPages = Find<QTabWidget>("PageControl2");
    ASSERT_EQ(rsaPages->count(), 2);
    EXPECT_EQ(rsaPages->tabText(0), "Final Key Data");
    EXPECT_EQ(rsaPages->tabText(1), "Raw Key Data");

    EXPECT_NE(Find<QStatusBar>("dxStatusBar1"), nullptr);
    // Status panel 2 holds the version after a leading blank, as four dot-separated numbers.
    EXPECT_EQ(form.StatusText(2), " " + QStringLiteral(RZ_VERSION_TEXT));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ \\d+\\.\\d+\\.\\d+\\.\\d+$"))
                    .match(form.StatusText(2))
                    .hasMatch());
    EXPECT_EQ(form.StatusText(1), "");

    // No settings file: the default place and size.
    EXPECT_EQ(form.pos(), QPoint(100, 100));
    // Without a settings file the window takes the default place and size.
    EXPECT_EQ(form.size(), QSize(600, 900));
}

// Only Key A, the data fields and the data-form and output choices start enabled, since no key has
// been typed yet and DES ECB uses Key A alone.
TEST_F(DesWindowTest, DesPageStartsInItsStartState) {
    Open();
    struct State {
        const char* name;
        bool enabled;
    };
    const State states[] = {
        {"TextEdit_KeyA", true},
        {"TextEdit_KeyB", false},
        {"TextEdit_KeyC", false},
        {"TextEdit_IV", false},
        {"Memo_Data", true},
        {"Memo_Result", true},
        {"RadioButton_DataHex", true},
        {"RadioButton_DataASCIIText", true},
        {"CheckBox_HMAC", false},
        {"CheckBox_WithLength", false},
        {"SpinEdit_Shift", false},
        {"Button_Encrypt", false},
        {"Button_Dencrypt", false},
        {"RadioButton_HexOutput", true},
        {"RadioButton_JavaOutput", false},
        {"RadioButton_DesEcb", true},
        {"RadioButton_DesCbc", false},
        {"CheckBox2", true},
    };
    for (const State& s : states) {
        EXPECT_EQ(Find(s.name)->isEnabled(), s.enabled) << s.name;
    }
    // The IV starts as sixteen zero digits even while it is disabled.
    EXPECT_EQ(Edit("TextEdit_IV")->text(), "0000000000000000");
    EXPECT_EQ(Edit("TextEdit_KeyA")->maxLength(), 16);
    EXPECT_TRUE(Button("RadioButton_DesEcb")->isChecked());
    EXPECT_TRUE(Button("RadioButton_DataHex")->isChecked());
    EXPECT_TRUE(Button("RadioButton_HexOutput")->isChecked());
    EXPECT_TRUE(Button("CheckBox_WithLength")->isChecked());
    EXPECT_TRUE(Button("CheckBox1")->isChecked());
    EXPECT_FALSE(Button("CheckBox_HMAC")->isChecked());
    EXPECT_FALSE(Button("CheckBox2")->isChecked());
    EXPECT_EQ(Button("CheckBox2")->text(), "Save Key A, Key B, Data");
    auto* spin = Find<QSpinBox>("SpinEdit_Shift");
    EXPECT_EQ(spin->value(), 1);
    EXPECT_EQ(spin->minimum(), 0);
    EXPECT_EQ(spin->maximum(), 32);
    EXPECT_TRUE(Find<QLabel>("Label_Length")->isHidden());
    EXPECT_FALSE(Find<QLabel>("Label_equalKeyA")->isHidden());
    EXPECT_EQ(Find<QLabel>("Label_equalKeyA")->text(), "= A");
    // As the default button, Encrypt is what Return in a key field triggers.
    EXPECT_TRUE(Find<QPushButton>("Button_Encrypt")->isDefault());

    // Every mode has its radio button and caption; the five extra captions stay disabled.
    for (const ModeInfo& m : kModes) {
        // Each mode's radio button is found by the name ControlName gives for its entry, and its
        // caption must match the table.
        auto* radio = Button(ControlName(m.radio).data());
        EXPECT_EQ(radio->text().toStdString(), m.caption);
    }
    for (const DisabledCaption& d : kDisabledCaptions) {
        auto* radio = Button(ControlName(d.radio).data());
        EXPECT_EQ(radio->text().toStdString(), d.caption);
        EXPECT_FALSE(radio->isEnabled());
    }
    // The tools and their hints.
    const std::pair<const char*, const char*> hints[] = {
        {"Button_DataO_Copy2Clipboard", "Trim Result and copy into Clipboard"},
        {"Button_O_Copy2Clipboard", "Trim Result and copy into Clipboard"},
        {"Button_Copy2Data", "Trim Result and insert to Data"},
        {"Button_Paste2Data", "Trim Clipboard and insert to Data"},
        {"Button_Test", "for TEST purposes only"},
    };
    for (const auto& [name, hint] : hints) {
        EXPECT_EQ(Button(name)->toolTip(), hint) << name;
    }
    EXPECT_EQ(Button("Button_DataO_Copy2Clipboard")->text(), "I+O");
    EXPECT_EQ(Button("Button_O_Copy2Clipboard")->text(), "O");
    EXPECT_EQ(Button("Button_Test")->text(), "");
    EXPECT_EQ(Find<QLabel>("Label2")->text(), "Data");
}

// Fifteen characters keep both run buttons off; the sixteenth enables them, and the extra '0' is
// dropped by the 16-character limit.
TEST_F(DesWindowTest, TypedKeyIsUpperCaseAndEnterRunsDesEcb) {
    Open();
    Type(Edit("TextEdit_KeyA"), kFipsKey.left(15));
    EXPECT_FALSE(Button("Button_Encrypt")->isEnabled());
    Type(Edit("TextEdit_KeyA"), kFipsKey.right(1) + "0");
    EXPECT_EQ(Edit("TextEdit_KeyA")->text(), "0123456789ABCDEF") << "upper case, at most 16 characters";
    EXPECT_TRUE(Button("Button_Encrypt")->isEnabled());
    EXPECT_TRUE(Button("Button_Dencrypt")->isEnabled());

    LongMemo("Memo_Data")->setFocus();
    LongMemo("Memo_Data")->insertPlainText(kFipsPlainHex);
    // Blanks count as digits in the length; the line break does not.
    EXPECT_EQ(Find<QLabel>("Label_Length")->text(), "25B, 200b");
    EXPECT_FALSE(Find<QLabel>("Label_Length")->isHidden());

    Edit("TextEdit_KeyA")->setFocus();
    // Return in Key A presses the default Encrypt button.
    QTest::keyClick(Edit("TextEdit_KeyA"), Qt::Key_Return);
    EXPECT_EQ(ResultText(), kFipsCipherShown);
    EXPECT_TRUE(boxes.empty());

    // Decrypt turns the result, fed back as data, into the plain text again.
    Click("Button_Copy2Data");
    Click("Button_Dencrypt");
    EXPECT_EQ(ResultText(),
              "4E 6F 77 20  69 73 20 74   68 65 20 74  69 6D 65 20   \n66 6F 72 20  61 6C 6C 20   ");
}

TEST_F(DesWindowTest, TextDataRunsOnItsCharacters) {
    Open();
    Type(Edit("TextEdit_KeyA"), kFipsKey);
    Click("RadioButton_DataASCIIText");
    Type(LongMemo("Memo_Data"), QStringLiteral("Now is the time for all "));
    // In text form each character is one byte: 24 characters make 192 bits.
    EXPECT_EQ(Find<QLabel>("Label_Length")->text(), "24B, 192b");
    Click("Button_Encrypt");
    EXPECT_EQ(ResultText(), kFipsCipherShown);
}

TEST_F(DesWindowTest, LengthLabelCountsBytesOfTheDataForm) {
    Open();
    struct Case {
        const char* data;
        bool text;
        const char* shown; // nullptr: hidden
    };
    // Hex form counts characters halved and rounded up: 'ABC' gives 2 and '01 02' gives 3. Text
    // form counts bytes: 5 for '01 02', and 4 for '01' and '02' around a line break. Empty Data
    // hides the label.
    const Case cases[] = {
        {"ABC", false, "2B, 16b"},   {"01 02", false, "3B, 24b"}, {"01 02", true, "5B, 40b"},
        {"01\n02", true, "4B, 32b"}, {"", false, nullptr},
    };
    for (const Case& c : cases) {
        Click(c.text ? "RadioButton_DataASCIIText" : "RadioButton_DataHex");
        LongMemo("Memo_Data")->clear();
        // The line break is typed as '\r', a Return press in the memo.
        Type(LongMemo("Memo_Data"), QString::fromLatin1(c.data).replace('\n', '\r'));
        auto* label = Find<QLabel>("Label_Length");
        if (c.shown == nullptr) {
            EXPECT_TRUE(label->isHidden()) << c.data;
        } else {
            EXPECT_FALSE(label->isHidden()) << c.data;
            EXPECT_EQ(label->text(), c.shown) << c.data;
        }
    }
}

TEST_F(DesWindowTest, TripleDesTakesTwoOrThreeKeys) {
    Open();
    // Triple DES ECB also needs Key B, so Key A alone keeps Encrypt off.
    Click("RadioButton_3DesECB");
    EXPECT_TRUE(Edit("TextEdit_KeyB")->isEnabled());
    EXPECT_TRUE(Edit("TextEdit_KeyC")->isEnabled());
    EXPECT_FALSE(Edit("TextEdit_IV")->isEnabled());
    Type(Edit("TextEdit_KeyA"), "0123456789ABCDEF");
    EXPECT_FALSE(Button("Button_Encrypt")->isEnabled());
    Type(Edit("TextEdit_KeyB"), "FEDCBA9876543210");
    EXPECT_TRUE(Button("Button_Encrypt")->isEnabled());
    Type(LongMemo("Memo_Data"), "0123456789ABCDE7");

    Click("Button_Encrypt");
    // With Key C empty, this is the two-key result.
    EXPECT_EQ(ResultText(), "7F 1D 0A 77  82 6B 8A FF   ");

    // Three keys: the standard's first key is Key C in ECB, so Key C = Key A is the two-key case.
    Type(Edit("TextEdit_KeyC"), "01234");
    EXPECT_FALSE(Button("Button_Encrypt")->isEnabled()) << "Key C of 1 to 15 characters";
    // Any text in Key C hides the '= A' mark, which shows only while Key C is empty.
    EXPECT_TRUE(Find<QLabel>("Label_equalKeyA")->isHidden());
    Type(Edit("TextEdit_KeyC"), "56789ABCDEF");
    EXPECT_TRUE(Button("Button_Encrypt")->isEnabled());
    Click("Button_Encrypt");
    // Key C typed equal to Key A gives the same result as the two-key run.
    EXPECT_EQ(ResultText(), "7F 1D 0A 77  82 6B 8A FF   ");
    auto* keyA = Edit("TextEdit_KeyA");
    keyA->setFocus();
    keyA->selectAll();
    QTest::keyClicks(keyA, "89ABCDEF01234567");
    Click("Button_Encrypt");
    // Changing Key A alone now changes the result, since Key C no longer follows it.
    EXPECT_EQ(ResultText(), "DE 0B 7C 06  AE 5E 0E D5   ");
}

// The 'G' makes Key A invalid. The box has no title, focus returns to Key A with 'G5', the digit
// pair around the bad character, selected, and Result stays as it was.
TEST_F(DesWindowTest, WrongKeyCodeHasItsOwnBoxAndSelectsThePair) {
    Open();
    Type(Edit("TextEdit_KeyA"), "0123G56789ABCDEF");
    Type(LongMemo("Memo_Data"), "01");
    LongMemo("Memo_Result")->setPlainText("before");
    Click("Button_Encrypt");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Wrong (non Hexa) Key Code");
    EXPECT_EQ(boxes[0].title, "");
    EXPECT_TRUE(Edit("TextEdit_KeyA")->hasFocus());
    EXPECT_EQ(Edit("TextEdit_KeyA")->selectedText(), "G5");
    EXPECT_EQ(ResultText(), "before");
}

TEST_F(DesWindowTest, ErrorsOfARunGoToTheReportAndLeaveTheResult) {
    Open();
    Type(Edit("TextEdit_KeyA"), kFipsKey);
    LongMemo("Memo_Result")->setPlainText("before");
    Type(LongMemo("Memo_Data"), "010G");
    Click("Button_Encrypt");
    ASSERT_EQ(boxes.size(), 1u);
    // Data '010G' splits into the pairs '01' and '0G'; the second fails to convert, and the
    // message shows it with a '$' in front.
    EXPECT_EQ(boxes[0].text, "'$0G' is not a valid integer value.");
    EXPECT_EQ(boxes[0].title, "Rizazovi");
    EXPECT_EQ(ResultText(), "before");

    // A character the program's 8-bit texts cannot hold is refused on paste.
    Click("RadioButton_DataASCIIText");
    auto* data = LongMemo("Memo_Data");
    data->clear();
    // U+20AC lies outside ISO 8859-1, so the paste is refused with a box and Data stays empty.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("price \u20AC"));
    data->setFocus();
    QTest::keyClick(data, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "The Data field cannot take a character outside ISO 8859-1.");
    EXPECT_EQ(data->toPlainText(), "");
    // The Data and Result fields hold ISO 8859-1 only: such a character set by code is a '?'.
    LongMemo("Memo_Result")->setPlainText(QString::fromUtf8("\u20AC"));
    EXPECT_EQ(ResultText(), "?");

    // Characters up to U+00FF are fine.
    LongMemo("Memo_Result")->setPlainText("before");
    QGuiApplication::clipboard()->setText(QString::fromUtf8("\u00E4\u00FF\u00A0"));
    QTest::keyClick(data, Qt::Key_V, Qt::ControlModifier);
    // Des().Text gives the field's 8-bit bytes, so the three pasted characters arrive as the bytes
    // E4, FF and A0.
    EXPECT_EQ(Form().Des().Text(DesControl::Memo_Data), "\xE4\xFF\xA0") << "the no-break space stays";
    Click("Button_Encrypt");
    // Text-form Data made of those bytes encrypts without a new box, and the label counts 3 bytes.
    EXPECT_EQ(boxes.size(), 2u) << boxes.back().text.toStdString();
    EXPECT_NE(ResultText(), "before");
    EXPECT_EQ(Find<QLabel>("Label_Length")->text(), "3B, 24b");
}

// CRC-32 sets the IV limit to 8 characters, cuts the 16-character IV to its first 8, and leaves
// decrypt off.
TEST_F(DesWindowTest, CrcCutsTheInitialVectorToEightCharacters) {
    Open();
    Click("RadioButton_3DesCBC");
    auto* iv = Edit("TextEdit_IV");
    EXPECT_TRUE(iv->isEnabled());
    iv->setFocus();
    iv->selectAll();
    QTest::keyClicks(iv, "00000000FFFFFFFF");
    Click("RadioButton_Crc32");
    EXPECT_EQ(iv->maxLength(), 8);
    EXPECT_EQ(iv->text(), "00000000");
    EXPECT_TRUE(Button("Button_Encrypt")->isEnabled());
    EXPECT_FALSE(Button("Button_Dencrypt")->isEnabled());
    // CRC-32 of "123456789" with the initial value 0 is CBF43926.
    Click("RadioButton_DataASCIIText");
    Type(LongMemo("Memo_Data"), "123456789");
    Click("Button_Encrypt");
    EXPECT_EQ(ResultText(), "CB F4 39 26  ");
    Click("RadioButton_3DesCBC");
    EXPECT_EQ(iv->maxLength(), 16);
    // Going back to 3DES CBC raises the limit to 16, but the IV keeps its cut 8 characters.
    EXPECT_EQ(iv->text(), "00000000");
}

// The ASCII operation enables 'Java byte' output and disables the hex data choice; the raw decrypt
// result stops at the 00 byte, dropping the three bytes after it.
TEST_F(DesWindowTest, RawResultEndsAtTheFirstZeroCharacter) {
    Open();
    Click("RadioButton_ASCII");
    EXPECT_FALSE(Button("RadioButton_DataHex")->isEnabled());
    EXPECT_TRUE(Button("RadioButton_JavaOutput")->isEnabled());
    Type(LongMemo("Memo_Data"), "41424300444546");
    Click("Button_Dencrypt");
    EXPECT_EQ(ResultText(), "ABC");

    // Leaving the mode with "Java byte" selected brings "Hex" back.
    Click("RadioButton_JavaOutput");
    Click("RadioButton_SHA1");
    EXPECT_TRUE(Button("RadioButton_HexOutput")->isChecked());
    EXPECT_FALSE(Button("RadioButton_JavaOutput")->isEnabled());
}

// SHA-1 disables Key A until HMAC is checked. The box then enables Keys A and B, and it keeps its
// check through a switch to DES ECB and back.
TEST_F(DesWindowTest, HmacBoxEnablesTheKeysAndStaysChecked) {
    Open();
    Click("RadioButton_SHA1");
    EXPECT_FALSE(Edit("TextEdit_KeyA")->isEnabled());
    EXPECT_TRUE(Button("CheckBox_HMAC")->isEnabled());
    Click("CheckBox_HMAC");
    EXPECT_TRUE(Button("CheckBox_HMAC")->isChecked());
    EXPECT_TRUE(Edit("TextEdit_KeyA")->isEnabled());
    EXPECT_TRUE(Edit("TextEdit_KeyB")->isEnabled());
    Click("RadioButton_DesEcb");
    EXPECT_FALSE(Edit("TextEdit_KeyB")->isEnabled());
    Click("RadioButton_SHA1");
    EXPECT_TRUE(Edit("TextEdit_KeyA")->isEnabled());
    EXPECT_TRUE(Edit("TextEdit_KeyB")->isEnabled());
}

TEST_F(DesWindowTest, CtrlVInKeyASpreadsTheClipboardOverTheKeys) {
    Open();
    auto* keyA = Edit("TextEdit_KeyA");
    // The 40-character clipboard text is split as 16, 16 and 8 characters over Keys A, B and C and
    // upper-cased; Key C's text hides '= A'.
    QGuiApplication::clipboard()->setText(QStringLiteral("0123456789abcdefFEDCBA987654321089ABCDEF"));
    keyA->setFocus();
    QTest::keyClick(keyA, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(keyA->text(), "0123456789ABCDEF");
    EXPECT_EQ(Edit("TextEdit_KeyB")->text(), "FEDCBA9876543210");
    EXPECT_EQ(Edit("TextEdit_KeyC")->text(), "89ABCDEF");
    EXPECT_TRUE(Find<QLabel>("Label_equalKeyA")->isHidden());
    EXPECT_TRUE(Button("Button_Encrypt")->isEnabled());

    // A short clipboard text stands in Key A once, and the other keys are emptied.
    QGuiApplication::clipboard()->setText(QStringLiteral("12ab"));
    QTest::keyClick(keyA, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(keyA->text(), "12AB");
    EXPECT_EQ(Edit("TextEdit_KeyB")->text(), "");
    EXPECT_EQ(Edit("TextEdit_KeyC")->text(), "");
    // A 4-character Key A is too short for Encrypt, and the emptied Key C brings back '= A'.
    EXPECT_FALSE(Button("Button_Encrypt")->isEnabled());
    EXPECT_FALSE(Find<QLabel>("Label_equalKeyA")->isHidden());
}

TEST_F(DesWindowTest, TransferToolsTrimToHexDigits) {
    Open();
    QClipboard* clipboard = QGuiApplication::clipboard();
    Type(LongMemo("Memo_Data"), "01 02");
    LongMemo("Memo_Result")->setPlainText("0A 0B  ");
    Click("Button_DataO_Copy2Clipboard");
    // I+O joins the hex digits of Data and Result, with the blanks removed.
    EXPECT_EQ(clipboard->text(), "01020A0B");

    LongMemo("Memo_Result")->setPlainText("(byte)'A', (byte)'z'");
    Click("Button_O_Copy2Clipboard");
    // Only hex digits are kept: b and e from each 'byte', A from 'A' and nothing from 'z',
    // upper-cased to BEABE.
    EXPECT_EQ(clipboard->text(), "BEABE");

    LongMemo("Memo_Result")->setPlainText("de ad\nbe ef");
    Click("Button_Copy2Data");
    // Copy2Data keeps the eight hex digits in upper case, and the label then counts 4 bytes.
    EXPECT_EQ(LongMemo("Memo_Data")->toPlainText(), "DEADBEEF");
    EXPECT_EQ(Find<QLabel>("Label_Length")->text(), "4B, 32b");

    clipboard->setText(QString::fromUtf8("\u2192 12-34 zz"));
    Click("Button_Paste2Data");
    // The arrow, the dash, the blanks and 'zz' are all dropped from the clipboard text.
    EXPECT_EQ(LongMemo("Memo_Data")->toPlainText(), "1234");

    QTest::mouseDClick(Find<QLabel>("Label2"), Qt::LeftButton);
    // Double-clicking the Data caption runs on the Data 1234 and shows 21 43 in Result.
    EXPECT_EQ(ResultText(), "21 43 ");

    Click("Button_Test");
    // Button_Test empties Result.
    EXPECT_EQ(ResultText(), "");

    // The double-click takes the data whole: a blank is not a digit.
    LongMemo("Memo_Data")->setPlainText("12 34");
    LongMemo("Memo_Result")->setPlainText("before");
    QTest::mouseDClick(Find<QLabel>("Label2"), Qt::LeftButton);
    ASSERT_EQ(boxes.size(), 1u);
    // In '12 34' the blank falls inside a digit pair, so the conversion fails with a report and
    // Result keeps 'before'.
    EXPECT_EQ(boxes[0].text, "'$3 ' is not a valid integer value.");
    EXPECT_EQ(ResultText(), "before");
}

// Hovering underlines the maker link and turns it blue, and leaving restores the first colour; a
// click hands the link's address to the fixture's opener.
TEST_F(DesWindowTest, MakerLinkChangesOnHoverAndOpensTheAddress) {
    Open();
    auto* link = Find<LinkLabel>("Label23");
    EXPECT_EQ(link->text(), "Ravizoz Inc");
    // The tooltip shows the same address that the click opens.
    EXPECT_EQ(link->toolTip(), link->Address().toString());
    EXPECT_FALSE(Find<QLabel>("Label3")->text().isEmpty());
    const QColor grey = link->palette().color(QPalette::WindowText);
    EXPECT_FALSE(link->font().underline());

    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(link, &enter);
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(link, &leave);
    EXPECT_FALSE(link->font().underline());
    EXPECT_EQ(link->palette().color(QPalette::WindowText), grey);

    Find<QTabWidget>("PageControl1")->setCurrentIndex(4);
    // The click is tried with another page shown, and the address arrives in the captured opener.
    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], link->Address());
}

// A full stop is added only when the last character sorts after '.' in character order. Letters,
// digits and '/' do; ')', '!', a blank and '.' itself do not, and empty text stays empty.
TEST(ErrorReportTest, FullStopFollowsCharacterOrder) {
    const std::pair<const char*, const char*> cases[] = {
        {"No Number", "No Number."},
        {"Invalid RSA Key.", "Invalid RSA Key."},
        {"Done!", "Done!"},
        {"value 9", "value 9."},
        {"a/b/c", "a/b/c."},
        {"(x)", "(x)"},
        {"ends in blank ", "ends in blank "},
        {"", ""},
    };
    for (const auto& [message, shown] : cases) {
        EXPECT_EQ(ErrorReportText(QString::fromLatin1(message)), QString::fromLatin1(shown)) << message;
    }
}

// Guarded shows a standard exception's message with a full stop under the title Rizazovi, and
// shows any other thrown value as 'Unknown error.'; a call that throws nothing shows no box.
TEST(ErrorReportTest, GuardReportsEveryException) {
    std::vector<Box> shown;
    SetErrorBoxFunction([&](QWidget*, const QString& text, const QString& title) {
        shown.push_back({text, title});
    });
    Guarded(nullptr, [] { throw std::runtime_error("OutBlock size too small"); });
    Guarded(nullptr, [] { throw 42; });
    Guarded(nullptr, [] {});
    SetErrorBoxFunction({});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "OutBlock size too small.");
    EXPECT_EQ(shown[0].title, "Rizazovi");
    EXPECT_EQ(shown[1].text, "Unknown error.");
}

} // namespace
} // namespace rz::test

namespace rz::test {
namespace {

// In 3DES CBC all three keys and the IV are enabled, and Tab visits them in order before the save
// box.
TEST_F(DesWindowTest, TabMovesThroughTheKeysInOrder) {
    Open();
    Click("RadioButton_3DesCBC");
    const char* order[] = {"TextEdit_KeyA", "TextEdit_KeyB", "TextEdit_KeyC", "TextEdit_IV", "CheckBox2"};
    Edit(order[0])->setFocus();
    for (std::size_t i = 1; i < std::size(order); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), order[i]);
    }
    // Enter in a key field presses Encrypt only while it is enabled.
    LongMemo("Memo_Result")->setPlainText("before");
    // With no key typed Encrypt is disabled, so Enter neither changes Result nor shows a box.
    QTest::keyClick(Edit("TextEdit_KeyA"), Qt::Key_Enter);
    EXPECT_EQ(ResultText(), "before");
    EXPECT_TRUE(boxes.empty());
}

} // namespace
} // namespace rz::test
