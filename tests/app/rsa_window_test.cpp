#include "window_fixture.h"

#include "app/rsa_pages.h"
#include "rsa/asym_keys.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QFontInfo>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolButton>

namespace rz::test {
namespace {

// The bytes as upper-case hexadecimal digits in one line.
std::string Hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        out += kDigits[static_cast<unsigned char>(ch) >> 4];
        out += kDigits[static_cast<unsigned char>(ch) & 15];
    }
    return out;
}

const QString kPassed = QStringLiteral("RSA signature verification PASSED OK");
const QString kFailed = QStringLiteral("RSA signature verification FAILED");

// The RSA pages with their key files in a folder of their own.
class RsaWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(m_keys.isValid());
        SetKeyFileBase(std::filesystem::path(m_keys.path().toStdString()) / "rizazovi");
    }
    void TearDown() override {
        WindowTest::TearDown();
        SetKeyFileBase({});
    }

    QLabel* Status() { return Find<QLabel>("dxStatusBar1Panel1"); }
    QColor StatusColour() { return Status()->palette().color(QPalette::WindowText); }
    void ShowPage(int index) { Find<QTabWidget>("PageControl1")->setCurrentIndex(index); }
    // Replaces a memo's text as a user does: select all, then type.
    void Retype(const char* memo, const QString& text) {
        LongTextEdit* m = LongMemo(memo);
        m->setFocus();
        m->selectAll();
        QTest::keyClick(m, Qt::Key_Delete);
        QTest::keyClicks(m, text);
    }
    // Ctrl+V of the text in place of the memo's whole text.
    void PasteInto(LongTextEdit* memo, const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        memo->setFocus();
        memo->selectAll();
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    }
    void Generate512() {
        ShowPage(1);
        auto* size = Find<QComboBox>("ComboBox_KeySize");
        size->setCurrentIndex(size->findText(QStringLiteral("512")));
        const std::size_t shown = boxes.size();
        Click("Button2");
        ASSERT_EQ(boxes.size(), shown) << boxes.back().text.toStdString();
    }

private:
    QTemporaryDir m_keys;
};

TEST_F(RsaWindowTest, PagesHoldEveryControlWithItsStartText) {
    Open();
    const struct {
        const char* name;
        const char* text;
    } captions[] = {
        {"Label8", "Key Size"},
        {"Label7", "Prime Test Iterations"},
        {"Button2", "Generate Key Pair"},
        {"Button11", "Load Key Pair"},
        {"Button12", "Save Key Pair"},
        {"CheckBox_CopyReversed", "Copy Reversed"},
        {"Label17", "Modulus (common for Private and Public keys)"},
        {"Label11", "N"},
        {"Label9", "Private Key"},
        {"Label12", "D"},
        {"Label10", "Public Key"},
        {"Label24", "E"},
        {"Label15", "P"},
        {"Label13", "Q"},
        {"Label26", "PQ"},
        {"Label28", "DP1"},
        {"Label30", "DQ1"},
        {"Label16", "P1Q1"},
        {"Label18", "Data"},
        {"RadioButton_RsaText", "Text"},
        {"RadioButton_RsaHex", "Hex"},
        {"Button8", "Encrypt"},
        {"Button9", "Decrypt"},
        {"Label22", "Hash"},
        {"Button_RsaSign", "Sign"},
        {"Button_RsaVerify", "Verify"},
        {"Label19", "Encrypted"},
        {"Label21", "Decrypted"},
        {"Label20", "Sign"},
        {"Button7", "Test"},
    };
    for (const auto& c : captions) {
        QWidget* w = Find(c.name);
        ASSERT_NE(w, nullptr);
        const QString text = qobject_cast<QLabel*>(w) != nullptr ? static_cast<QLabel*>(w)->text()
                                                                 : static_cast<QAbstractButton*>(w)->text();
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.name;
    }
    EXPECT_EQ(Edit("TextEdit_Iterations")->text(), "20");
    EXPECT_EQ(Edit("TextEdit_PassPhrase")->text(), "BcazbbBtozys");
    auto* reversed = Button("CheckBox_CopyReversed");
    EXPECT_TRUE(reversed->isChecked());
    EXPECT_FALSE(reversed->isEnabled());
    EXPECT_TRUE(Button("RadioButton_RsaHex")->isChecked());
    auto* sizes = Find<QComboBox>("ComboBox_KeySize");
    ASSERT_EQ(sizes->count(), 5);
    EXPECT_EQ(sizes->itemText(0), "128");
    EXPECT_EQ(sizes->itemText(4), "1024");
    EXPECT_EQ(sizes->currentText(), "512");
    auto* hash = Find<QComboBox>("ComboBox_Hash");
    ASSERT_EQ(hash->count(), 2);
    EXPECT_EQ(hash->itemText(0), "MD5");
    EXPECT_EQ(hash->currentText(), "SHA1");

    // Every memo scrolls vertically in a fixed-width font and wraps anywhere, but the explanation;
    // every field has a label as its buddy or a name of its own.
    for (const char* memo : {"Memo_Modulus", "Memo_PrivateD", "Memo_PublicE", "Memo_RawP", "Memo_RawQ",
                             "Memo_RawPQ", "Memo_RawDP1", "Memo_RawDQ1", "Memo_RawP1Q1", "Memo_RsaData",
                             "Memo_RsaEncrypted", "Memo_RsaDecrypted", "Memo_RsaSignature", "Memo1"}) {
        auto* m = Find<QAbstractScrollArea>(memo);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn) << memo;
        EXPECT_TRUE(QFontInfo(m->font()).fixedPitch()) << memo;
        if (auto* edit = qobject_cast<LongTextEdit*>(m)) {
            EXPECT_TRUE(edit->lineWrap()) << memo;
            EXPECT_FALSE(edit->isReadOnly()) << memo;
        } else {
            EXPECT_EQ(Memo(memo)->lineWrapMode(), QPlainTextEdit::NoWrap) << memo;
        }
    }
    QList<QWidget*> buddies;
    for (QLabel* label : Form().findChildren<QLabel*>()) {
        if (label->buddy() != nullptr) {
            buddies.push_back(label->buddy());
        }
    }
    for (const char* field :
         {"ComboBox_KeySize", "TextEdit_Iterations", "Memo_Modulus", "Memo_PrivateD", "Memo_PublicE",
          "Memo_RawP", "Memo_RawQ", "Memo_RawPQ", "Memo_RawDP1", "Memo_RawDQ1", "Memo_RawP1Q1",
          "Memo_RsaData", "ComboBox_Hash", "Memo_RsaEncrypted", "Memo_RsaDecrypted", "Memo_RsaSignature"}) {
        EXPECT_TRUE(buddies.contains(Find(field))) << field;
    }
    for (const char* unlabelled :
         {"TextEdit_PassPhrase", "Memo1", "Button3", "Button4", "Button10", "Button6", "Button5"}) {
        EXPECT_FALSE(Find(unlabelled)->accessibleName().isEmpty()) << unlabelled;
    }
    for (const char* icon : {"Button3", "Button4", "Button10", "Button6", "Button5"}) {
        auto* b = Find<QToolButton>(icon);
        EXPECT_FALSE(b->icon().isNull()) << icon;
        EXPECT_FALSE(b->toolTip().isEmpty()) << icon;
    }
    QPlainTextEdit* theory = Memo("Memo1");
    EXPECT_TRUE(theory->isReadOnly());
    EXPECT_TRUE(
        theory->toPlainText().startsWith(QString::fromUtf8("\nАлгоритм RSA работает следующим образом:")));
    EXPECT_EQ(theory->palette().color(QPalette::Base), theory->palette().color(QPalette::ToolTipBase));

    // Start-up filled the samples; the length labels count them.
    EXPECT_EQ(LongMemo("Memo_RsaData")->toPlainText(), "3021300906052B0E03021A05000414");
    EXPECT_EQ(Find<QLabel>("Label_RsaPlainLength")->text(), "15 B   120 b");
    EXPECT_EQ(LongMemo("Memo_RawP")->toPlainText().size(), 128);
    EXPECT_EQ(Find<QLabel>("Label_LenModulus")->text(), "0 B   0 b");
    EXPECT_EQ(Find<QLabel>("Label_LenModulus")->palette().color(QPalette::WindowText), QColor(Qt::gray));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RsaWindowTest, GenerateEncryptDecryptSignAndVerifyAsAUser) {
    Open();
    Generate512();
    EXPECT_TRUE(Status()->text().startsWith(" Generation time: ")) << Status()->text().toStdString();
    EXPECT_EQ(LongMemo("Memo_Modulus")->toPlainText().size(), 128);
    EXPECT_EQ(Find<QLabel>("Label_LenModulus")->text(), "64 B   512 b");
    EXPECT_FALSE(LongMemo("Memo_PublicE")->toPlainText().isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    ShowPage(2);
    Click("RadioButton_RsaText");
    Retype("Memo_RsaData", QStringLiteral("hello"));
    EXPECT_EQ(Find<QLabel>("Label_RsaPlainLength")->text(), "5 B   40 b");
    Click("Button8");
    EXPECT_EQ(LongMemo("Memo_RsaEncrypted")->toPlainText().size(), 128);
    EXPECT_EQ(Status()->text(), "");
    Click("Button9");
    EXPECT_EQ(LongMemo("Memo_RsaDecrypted")->toPlainText(), "hello");

    Click("Button_RsaSign");
    EXPECT_EQ(Status()->text(), "Done");
    EXPECT_EQ(LongMemo("Memo_RsaSignature")->toPlainText().size(), 128);
    Click("Button_RsaVerify");
    EXPECT_EQ(Status()->text(), kPassed);
    EXPECT_EQ(StatusColour(), QColor(Qt::black));

    // A digit of the shown signature typed over.
    LongTextEdit* signature = LongMemo("Memo_RsaSignature");
    const QString kept = signature->toPlainText();
    signature->setFocus();
    signature->setCursorPosition(0);
    QTest::keyClick(signature, Qt::Key_Delete);
    QTest::keyClicks(signature, kept.startsWith('0') ? "1" : "0");
    Click("Button_RsaVerify");
    EXPECT_EQ(Status()->text(), kFailed);
    EXPECT_EQ(StatusColour(), QColor(Qt::red));
    // The colour stays with the next text.
    Click("Button8");
    EXPECT_EQ(StatusColour(), QColor(Qt::red));
    EXPECT_TRUE(boxes.empty());
}

// Finding: a large hexadecimal blob pasted as one line into a memo froze the window for minutes
// (its layout grew with the square of the line's length). Such a line, 1 MiB of digits, is taken
// whole, counted, run and shown whole.
TEST_F(RsaWindowTest, OneMebibyteLinePastedIsRunWhole) {
    Open();
    Generate512();
    ShowPage(2);
    // Printable bytes below 0x40: each 64-byte chunk is below 2^510, the least modulus of two
    // 256-bit primes, and the deciphered bytes read back as the same characters.
    std::string bytes(std::size_t{512} * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(0x20 + (i * 37 + i / 251) % 32);
    }
    const std::string hex = Hex(bytes);
    LongTextEdit* data = LongMemo("Memo_RsaData");
    PasteInto(data, QString::fromLatin1(hex));
    ASSERT_EQ(data->latin1Text("\r\n"), hex);
    EXPECT_EQ(data->lineCount(), 1);
    EXPECT_EQ(Find<QLabel>("Label_RsaPlainLength")->text(), "524288 B   4194304 b");

    // 8192 chunks, 64 bytes each under a 512-bit key.
    Click("Button8");
    LongTextEdit* encrypted = LongMemo("Memo_RsaEncrypted");
    EXPECT_EQ(encrypted->characterCount(), 8192 * 128);
    EXPECT_EQ(Find<QLabel>("Label_RsaEncLength")->text(), "524288 B   4194304 b");
    Click("Button9");
    EXPECT_TRUE(LongMemo("Memo_RsaDecrypted")->latin1Text("\r\n") == bytes) << "deciphered bytes differ";

    Click("Button_RsaSign");
    EXPECT_EQ(LongMemo("Memo_RsaSignature")->characterCount(), 128);
    Click("Button_RsaVerify");
    EXPECT_EQ(Status()->text(), kPassed);
    // The last digit typed over: the whole line is what is verified.
    data->setFocus();
    QTest::keyClick(data, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(data, Qt::Key_Backspace);
    QTest::keyClicks(data, hex.back() == '0' ? "1" : "0");
    EXPECT_EQ(data->characterCount(), static_cast<LongTextEdit::Pos>(hex.size()));
    Click("Button_RsaVerify");
    EXPECT_EQ(Status()->text(), kFailed);

    // A key memo: the copy button reverses the whole line's bytes.
    ShowPage(1);
    PasteInto(LongMemo("Memo_Modulus"), QString::fromLatin1(hex));
    EXPECT_EQ(Find<QLabel>("Label_LenModulus")->text(), "524288 B   4194304 b");
    Click("Button3");
    EXPECT_TRUE(QGuiApplication::clipboard()->text().toStdString() ==
                Hex(std::string(bytes.rbegin(), bytes.rend())))
        << "the clipboard does not hold the reversed bytes";
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
}

// A character outside ISO 8859-1 never enters a memo: pasted, it is reported naming the field;
// typed, it is refused. The text stays as it was.
TEST_F(RsaWindowTest, MemosRefuseCharactersOutsideIso8859_1) {
    Open();
    const struct {
        const char* memo;
        int page;
        int subPage;
        const char* field;
    } cases[] = {
        {"Memo_RsaData", 2, 0, "Data"}, {"Memo_RsaSignature", 2, 0, "Sign"}, {"Memo_Modulus", 1, 0, "N"},
        {"Memo_PrivateD", 1, 0, "D"},   {"Memo_RawP1Q1", 1, 1, "P1Q1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memo);
        ShowPage(c.page);
        Find<QTabWidget>("PageControl2")->setCurrentIndex(c.subPage);
        LongTextEdit* memo = LongMemo(c.memo);
        memo->setPlainText(QStringLiteral("12\r\n34"));
        const std::size_t shown = boxes.size();
        PasteInto(memo, QString::fromUtf8("56\u20AC78"));
        ASSERT_EQ(boxes.size(), shown + 1);
        EXPECT_EQ(boxes.back().text,
                  QStringLiteral("The %1 field cannot take a character outside ISO 8859-1.").arg(c.field));
        QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("\u0416"));
        QApplication::sendEvent(memo, &typed);
        EXPECT_EQ(memo->latin1Text("\r\n"), "12\r\n34");
        EXPECT_EQ(boxes.size(), shown + 1);
    }
}

TEST_F(RsaWindowTest, CopyButtonsReverseTheBytesOntoTheClipboard) {
    Open();
    ShowPage(1);
    Retype("Memo_Modulus", QStringLiteral("0102A0"));
    EXPECT_EQ(Find<QLabel>("Label_LenModulus")->text(), "3 B   24 b");
    Click("Button3");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "A00201");
    Retype("Memo_PrivateD", QStringLiteral("01 02"));
    Click("Button4");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "0201");
}

// The length labels count every character typed, a line break as two (CR LF), and Data's
// characters in pairs only with "Hex" selected.
TEST_F(RsaWindowTest, LengthLabelsCountLineBreaksAsTwoCharacters) {
    Open();
    const struct {
        const char* memo;
        const char* label;
        const char* form; // the Text/Hex radio button to click first, if any
        const char* typed;
        const char* shown;
    } cases[] = {
        {"Memo_RsaData", "Label_RsaPlainLength", "RadioButton_RsaHex", "41", "1 B   8 b"},
        {"Memo_RsaData", "Label_RsaPlainLength", "RadioButton_RsaText", "41", "2 B   16 b"},
        {"Memo_RsaData", "Label_RsaPlainLength", "RadioButton_RsaText", "A\rB", "4 B   32 b"},
        {"Memo_RsaData", "Label_RsaPlainLength", "RadioButton_RsaHex", "AB\rC", "3 B   24 b"},
        {"Memo_RawPQ", "Label_LenRawPQ", nullptr, "ABC", "2 B   16 b"},
        {"Memo_RawPQ", "Label_LenRawPQ", nullptr, "AB\r\rC", "4 B   32 b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.memo << " " << (c.form != nullptr ? c.form : "") << " "
                                        << QString::fromLatin1(c.typed).replace('\r', "\\r").toStdString());
        ShowPage(c.form != nullptr ? 2 : 1);
        Find<QTabWidget>("PageControl2")->setCurrentIndex(1);
        if (c.form != nullptr) {
            Click(c.form);
        }
        Retype(c.memo, QString::fromLatin1(c.typed));
        EXPECT_EQ(Find<QLabel>(c.label)->text(), c.shown);
    }
}

// The compute buttons read P and Q from their memos: 11 and 13.
TEST_F(RsaWindowTest, ComputeButtonsReadThePrimesFromTheirMemos) {
    Open();
    ShowPage(1);
    auto* sub = Find<QTabWidget>("PageControl2");
    sub->setCurrentIndex(1);
    Retype("Memo_RawP", QStringLiteral("0B"));
    Retype("Memo_RawQ", QStringLiteral("0D"));
    Click("Button5");
    EXPECT_EQ(LongMemo("Memo_RawP1Q1")->toPlainText(), "78");
    sub->setCurrentIndex(0);
    Click("Button6");
    EXPECT_EQ(LongMemo("Memo_Modulus")->toPlainText(), "8F");
    EXPECT_EQ(Find<QLabel>("Label_LenModulus")->text(), "1 B   8 b");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RsaWindowTest, FailuresGoToTheErrorReportAndKeepTheFields) {
    Open();
    ShowPage(2);
    Retype("Memo_RsaData", QStringLiteral("0G"));
    Retype("Memo_RsaEncrypted", QStringLiteral("kept"));
    Click("Button8");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "'$0G' is not a valid integer value.");
    EXPECT_EQ(boxes[0].title, "Rizazovi");
    EXPECT_EQ(LongMemo("Memo_RsaEncrypted")->toPlainText(), "kept");
    EXPECT_EQ(Status()->text(), "");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // "128" is refused without touching the keys.
    Generate512();
    const QString modulus = LongMemo("Memo_Modulus")->toPlainText();
    Find<QComboBox>("ComboBox_KeySize")->setCurrentIndex(0);
    Click("Button2");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Invalid key size for RSASSA.");
    EXPECT_TRUE(Status()->text().startsWith(" Generation time: "));
    EXPECT_EQ(LongMemo("Memo_Modulus")->toPlainText(), modulus);
}

TEST_F(RsaWindowTest, KeysSavedOnThePageComeBackAtTheNextStart) {
    Open();
    Generate512();
    Click("Button12");
    const QString modulus = LongMemo("Memo_Modulus")->toPlainText();
    const QString d = LongMemo("Memo_PrivateD")->toPlainText();
    const QString e = LongMemo("Memo_PublicE")->toPlainText();
    ASSERT_TRUE(Close());

    Open();
    EXPECT_EQ(LongMemo("Memo_Modulus")->toPlainText(), modulus);
    EXPECT_EQ(LongMemo("Memo_PrivateD")->toPlainText(), d);
    EXPECT_EQ(LongMemo("Memo_PublicE")->toPlainText(), e);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RsaWindowTest, DamagedKeyFileIsReportedAtStartUp) {
    for (const std::filesystem::path& name : {PrivateKeyFileName(), PublicKeyFileName()}) {
        std::ofstream(name, std::ios::binary) << '\x31';
    }
    Open();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Invalid RSA Key.");
    EXPECT_EQ(LongMemo("Memo_RsaData")->toPlainText(), "");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(RsaWindowTest, SubPageChosenByClickComesBackAtTheNextStart) {
    Open();
    ShowPage(1);
    auto* sub = Find<QTabWidget>("PageControl2");
    QTabBar* bar = sub->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(sub->currentIndex(), 1);
    ASSERT_TRUE(Close());
    Open();
    EXPECT_EQ(Find<QTabWidget>("PageControl2")->currentIndex(), 1);
    EXPECT_EQ(Find<QTabWidget>("PageControl1")->currentIndex(), 1);
}

TEST_F(RsaWindowTest, TestButtonAppendsItsTableOnce) {
    Open();
    ShowPage(3);
    const int before = Memo("Memo1")->blockCount();
    Click("Button7");
    EXPECT_FALSE(Button("Button7")->isEnabled());
    EXPECT_EQ(Memo("Memo1")->blockCount(), before + 36);
    EXPECT_EQ(Memo("Memo1")->document()->findBlockByNumber(before + 3).text(),
              " 1000      1000     36221      1000      1000");
}

} // namespace
} // namespace rz::test
