/*
 * Checks that the main window writes its place, size, pages and shift value to its settings file
 * on close, and reads them back on the next start. When the save box is checked, it also keeps the
 * DES page's keys, operation and data. Each test either drives the window and then reads the file
 * with SettingsFile, or writes a file with WriteIni and checks what Open restores from it.
 * Unreadable and out-of-range numbers, case-insensitive names, a read-only file and an installed
 * program's per-user file are covered too.
 */
#include "window_fixture.h"

#include "app/settings_file.h"
#include "core/program_paths.h"

#include <QTabWidget>

namespace rz::test {
namespace {

using SettingsWindowTest = WindowTest;

// Every kept setting is changed through the widgets first, so both the file written by Close and
// the window built by the second Open can be compared against these same values.
TEST_F(SettingsWindowTest, SettingsComeBackAtTheNextStart) {
    TMainForm& form = Open();
    form.move(120, 130);
    form.resize(640, 860);
    // The shift spin box starts disabled, and picking the left-shift operation is what lets it
    // take the 5 typed below; selectAll makes that keystroke replace the old value.
    Click("RadioButton_LeftShift");
    auto* spin = Find<QSpinBox>("SpinEdit_Shift");
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, "5");
    Click("RadioButton_3DesECB");
    Type(Edit("TextEdit_KeyA"), "0123456789ABCDEF");
    Type(Edit("TextEdit_KeyB"), "fedcba9876543210");
    // The '\r' is typed as a Return press, so the memo holds a line break that the saved Data
    // drops.
    Type(LongMemo("Memo_Data"), "0123 4567\r89ab");
    // CheckBox2 is the 'Save Key A, Key B, Data' box; only with it checked does the [default]
    // section get OnOff=1 and the DES values.
    Click("CheckBox2");
    Find<QTabWidget>("PageControl2")->setCurrentIndex(1);
    Find<QTabWidget>("PageControl1")->setCurrentIndex(3);
    ASSERT_TRUE(Close());

    const SettingsFile ini(IniPath());
    EXPECT_EQ(ini.ReadInteger("Main", "Left", 0), 120);
    EXPECT_EQ(ini.ReadInteger("Main", "Top", 0), 130);
    EXPECT_EQ(ini.ReadInteger("Main", "Width", 0), 640);
    EXPECT_EQ(ini.ReadInteger("Main", "Height", 0), 860);
    EXPECT_EQ(ini.ReadInteger("Interface", "MainPage", 0), 3);
    EXPECT_EQ(ini.ReadInteger("Interface", "RSAPage", 0), 1);
    EXPECT_EQ(ini.ReadInteger("Interface", "ShiftValue", 0), 5);
    EXPECT_EQ(ini.Value("default", "OnOff"), "1");
    // Key B was typed in lower case; it is stored as the field shows it, in upper case.
    EXPECT_EQ(ini.Value("default", "KeyB"), "FEDCBA9876543210");
    EXPECT_EQ(ini.Value("default", "Algo"), "3");
    EXPECT_EQ(ini.Value("default", "Data"), "0123 456789ab") << "saved without its line break";

    // Close destroyed the first form, so this one is built only from the file.
    TMainForm& again = Open();
    EXPECT_EQ(again.pos(), QPoint(120, 130));
    EXPECT_EQ(again.size(), QSize(640, 860));
    EXPECT_EQ(Find<QTabWidget>("PageControl1")->currentIndex(), 3);
    EXPECT_EQ(Find<QTabWidget>("PageControl2")->currentIndex(), 1);
    EXPECT_EQ(Find<QSpinBox>("SpinEdit_Shift")->value(), 5);
    EXPECT_TRUE(Button("RadioButton_3DesECB")->isChecked());
    // Key C is enabled only for triple DES, so this shows that restoring Algo=3 also ran the
    // mode's enable rules, not just checked the radio button.
    EXPECT_TRUE(Edit("TextEdit_KeyC")->isEnabled()) << "the mode update ran";
    EXPECT_EQ(Edit("TextEdit_KeyA")->text(), "0123456789ABCDEF");
    EXPECT_EQ(Edit("TextEdit_KeyB")->text(), "FEDCBA9876543210");
    EXPECT_TRUE(Button("Button_Encrypt")->isEnabled()) << "the run-button rule ran";
    EXPECT_EQ(LongMemo("Memo_Data")->toPlainText(), "0123 456789ab");
    // The 13 characters of the hex Data, the blank counted as a digit, round up to 7 bytes, which
    // is 56 bits.
    EXPECT_EQ(Find<QLabel>("Label_Length")->text(), "7B, 56b");
    // OnOff=1 restored the values, yet the save box itself starts unchecked at each start.
    EXPECT_FALSE(Button("CheckBox2")->isChecked()) << "the box is not stored";
    EXPECT_TRUE(boxes.empty());
}

// Algo=9 selects MD5. The operation picked last, SHA-256, writes no Algo number, so the old 9
// stays, while Key A, saved through the checked box, becomes 11.
TEST_F(SettingsWindowTest, OperationWithoutNumberKeepsTheSavedOne) {
    WriteIni("[default]\nOnOff=1\nAlgo=9\n");
    Open();
    EXPECT_TRUE(Button("RadioButton_MD5")->isChecked());
    Click("RadioButton_DesEcb");
    Type(Edit("TextEdit_KeyA"), "11");
    Click("RadioButton_SHA256");
    Click("CheckBox2");
    ASSERT_TRUE(Close());
    EXPECT_EQ(SettingsFile(IniPath()).Value("default", "Algo"), "9");
    EXPECT_EQ(SettingsFile(IniPath()).Value("default", "KeyA"), "11");

    Open();
    EXPECT_TRUE(Button("RadioButton_MD5")->isChecked());
}

TEST_F(SettingsWindowTest, AlgoNumbersSelectTheirOperation) {
    struct Case {
        const char* algo;
        const char* radio;
    };
    // A number with an operation selects it; an empty value, a non-number, and 0, -1 and 15 all
    // leave the starting DES ECB selection.
    const Case cases[] = {
        {"1", "RadioButton_DesEcb"},     {"3", "RadioButton_3DesECB"}, {"8", "RadioButton_EMVMAC"},
        {"12", "RadioButton_AESCMAC"},   {"14", "RadioButton_Crc16"},  {"", "RadioButton_DesEcb"},
        {"three", "RadioButton_DesEcb"}, {"15", "RadioButton_DesEcb"}, {"0", "RadioButton_DesEcb"},
        {"-1", "RadioButton_DesEcb"},
    };
    for (const Case& c : cases) {
        WriteIni(std::string("[default]\nOnOff=1\nAlgo=") + c.algo + "\n");
        Open();
        EXPECT_TRUE(Button(c.radio)->isChecked()) << "Algo=" << c.algo;
        // Each case closes the window so that the next WriteIni and Open start fresh.
        ASSERT_TRUE(Close());
    }
    // Without "Algo" at all, DES ECB stays selected.
    WriteIni("[default]\nOnOff=1\n");
    Open();
    EXPECT_TRUE(Button("RadioButton_DesEcb")->isChecked());
}

// Algo=2 checks the DES CBC radio button although that button stays disabled, and it enables the
// IV field.
TEST_F(SettingsWindowTest, AlgoTwoSelectsTheDisabledDesCbc) {
    WriteIni("[default]\nOnOff=1\nKeyA=0123456789ABCDEF\nAlgo=2\nData=01\n");
    Open();
    auto* desCbc = Button("RadioButton_DesCbc");
    EXPECT_TRUE(desCbc->isChecked());
    EXPECT_FALSE(desCbc->isEnabled());
    EXPECT_TRUE(Edit("TextEdit_IV")->isEnabled());
    // Encrypt kept the state Key A gave it before the mode changed.
    EXPECT_TRUE(Button("Button_Encrypt")->isEnabled());
    LongMemo("Memo_Result")->setPlainText("before");
    // Running with this selection empties Result and reports nothing.
    Click("Button_Encrypt");
    EXPECT_EQ(ResultText(), "");
    EXPECT_TRUE(boxes.empty());
}

// OnOff is read as an integer, and any nonzero value restores the saved fields; 'yes' reads like
// '0', so Key A stays empty.
TEST_F(SettingsWindowTest, OnOffIsAnInteger) {
    const std::pair<const char*, bool> cases[] = {{"2", true}, {"1", true}, {"0", false}, {"yes", false}};
    for (const auto& [onOff, restored] : cases) {
        WriteIni(std::string("[default]\nOnOff=") + onOff + "\nKeyA=ABCD\n");
        Open();
        EXPECT_EQ(Edit("TextEdit_KeyA")->text(), restored ? "ABCD" : "") << "OnOff=" << onOff;
        ASSERT_TRUE(Close());
    }
}

// Each bad value falls back on its own: Left 'left' gives 100 while the valid Top 150 is kept, an
// empty Width gives 600, and Height '12x' gives 900. Page indexes 9 and -1 give page 0, and
// ShiftValue 99 ends at the spin box maximum of 32.
TEST_F(SettingsWindowTest, UnreadableNumbersGiveTheDefaults) {
    WriteIni("[Main]\nLeft=left\nTop=150\nWidth=\nHeight=12x\n[Interface]\nMainPage=9\nRSAPage=-"
             "1\nShiftValue=99\n");
    TMainForm& form = Open();
    EXPECT_EQ(form.pos(), QPoint(100, 150));
    EXPECT_EQ(form.size(), QSize(600, 900));
    EXPECT_EQ(Find<QTabWidget>("PageControl1")->currentIndex(), 0);
    EXPECT_EQ(Find<QTabWidget>("PageControl2")->currentIndex(), 0);
    EXPECT_EQ(Find<QSpinBox>("SpinEdit_Shift")->value(), 32);
}

TEST_F(SettingsWindowTest, WindowOffEveryScreenComesBackToTheDefaultPlace) {
    // A position far off every screen is replaced by the default 100,100, while the stored size
    // 700x880 is kept.
    WriteIni("[Main]\nLeft=30000\nTop=-30000\nWidth=700\nHeight=880\n");
    TMainForm& form = Open();
    EXPECT_EQ(form.pos(), QPoint(100, 100));
    EXPECT_EQ(form.size(), QSize(700, 880));
}

// The file mixes CRLF line ends, a comment line, upper-case section names, lower-case keys and an
// unknown section.
TEST_F(SettingsWindowTest, ProfileNamesIgnoreCaseAndTheRestOfTheFileSurvives) {
    WriteIni(
        "; my notes\r\n[MAIN]\r\nleft=150\r\n[Other]\r\nkeep=this\r\n[DEFAULT]\r\nonoff=1\r\nkeya=ABCD\r\n");
    TMainForm& form = Open();
    EXPECT_EQ(form.pos().x(), 150);
    EXPECT_EQ(Edit("TextEdit_KeyA")->text(), "ABCD");
    ASSERT_TRUE(Close());
    const std::string text = ReadIni();
    // The rewritten file starts with the untouched comment and the existing 'left' key in its own
    // spelling, and the missing Top is added right after it in the same section.
    EXPECT_EQ(text.rfind("; my notes\r\n[MAIN]\r\nleft=150\r\nTop=100\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("[Other]\r\nkeep=this\r\n"), std::string::npos) << text;
    // The save box was left unchecked, so the [DEFAULT] section is kept exactly as read.
    EXPECT_NE(text.find("[DEFAULT]\r\nonoff=1\r\nkeya=ABCD\r\n"), std::string::npos) << text;
}

// With the save box unchecked, changing the operation and Key A leaves the file's DES values
// alone, and the next start restores Key A, Algo 7 as SHA-1, and Data AA.
TEST_F(SettingsWindowTest, UncheckedBoxLeavesTheSavedValues) {
    WriteIni("[default]\nOnOff=1\nKeyA=1111111111111111\nAlgo=7\nData=AA\n");
    Open();
    auto* keyA = Edit("TextEdit_KeyA");
    EXPECT_EQ(keyA->text(), "1111111111111111");
    EXPECT_TRUE(Button("RadioButton_SHA1")->isChecked());
    Click("RadioButton_DesEcb");
    keyA->setFocus();
    keyA->selectAll();
    QTest::keyClicks(keyA, "22");
    ASSERT_TRUE(Close());
    Open();
    EXPECT_EQ(Edit("TextEdit_KeyA")->text(), "1111111111111111");
    EXPECT_TRUE(Button("RadioButton_SHA1")->isChecked());
    EXPECT_EQ(LongMemo("Memo_Data")->toPlainText(), "AA");
}

TEST_F(SettingsWindowTest, ReadOnlyFileKeepsTheWindowOpenWithTheReport) {
    const std::string original = "[Main]\nLeft=110\n";
    WriteIni(original);
    // Only the owner may read the file, so writing it on close fails.
    std::filesystem::permissions(IniPath(), std::filesystem::perms::owner_read);
    Open();
    // A failed save keeps the window open and reports the path in a titled box, leaving the file
    // as it was.
    EXPECT_FALSE(Close());
    EXPECT_TRUE(Form().isVisible());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QString::fromStdString("Unable to write to " + IniPath().string() +
                                                    ": the file is read-only."));
    EXPECT_EQ(boxes[0].title, "Rizazovi");
    EXPECT_EQ(ReadIni(), original);

    // The window still works, and a second close ends it after telling again.
    Type(Edit("TextEdit_KeyA"), "0123456789ABCDEF");
    EXPECT_TRUE(Button("Button_Encrypt")->isEnabled());
    // The second close goes through even though the save fails again, and it adds a second box.
    EXPECT_TRUE(Close());
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(ReadIni(), original);
}

// An installed program keeps its settings in the user's configuration folder, which the first
// close creates for its owner alone; the next start reads them from there.
TEST_F(SettingsWindowTest, InstalledProgramKeepsSettingsInTheUsersFolder) {
    // The configuration folder is placed under the test's temporary folder.
    const std::filesystem::path home = IniPath().parent_path() / "home";
    const std::string config = (home / "cfg").string();
    // An executable under /usr/bin, with only XDG_CONFIG_HOME set, makes the program non-portable,
    // so its settings go into a rizazovi folder under that configuration folder.
    const ProgramPaths paths = ResolveProgramPaths("/usr/bin/rizazovi", [&](const char* name) -> const char* {
        return std::string(name) == "XDG_CONFIG_HOME" ? config.c_str() : nullptr;
    });
    ASSERT_FALSE(paths.portable);
    ASSERT_EQ(paths.settingsFile, home / "cfg" / "rizazovi" / "rizazovi.ini");
    {
        // The form is built directly on that path and is destroyed at the end of the block, so the
        // second form below reads only what the first one saved.
        TMainForm form(paths.settingsFile);
        form.show();
        form.move(140, 150);
        form.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(2);
        ASSERT_TRUE(form.close());
    }
    ASSERT_TRUE(std::filesystem::exists(paths.settingsFile));
    // The created folder grants every permission to the owner and none to group or others.
    EXPECT_EQ(std::filesystem::status(paths.settingsFile.parent_path()).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    TMainForm again(paths.settingsFile);
    EXPECT_EQ(again.pos(), QPoint(140, 150));
    EXPECT_EQ(again.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->currentIndex(), 2);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
} // namespace rz::test
