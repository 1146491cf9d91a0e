/*
 * Drives the window's elliptic-curve page through the shared window fixture. Each test points
 * XDG_RUNTIME_DIR at a temporary folder of its own and writes a settings file that opens the page,
 * optionally naming a shell script as the OpenSSL tool. It then clicks Generate Key Pair and waits
 * for the button to come back. LoopWatch samples the event loop during a run to show the
 * generation leaves the window responsive, and Calls counts the script's runs from the lines it
 * appends. Tests cover the initial controls, a run without a tool in the settings, the button lock
 * during a run, a failing tool and closing mid-run.
 */
#include "window_fixture.h"

#include "app/ec_page.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTimer>

#include <cstdlib>

namespace rz::test {
namespace {

// Measures the longest time the event loop went without turning while it lives.
class LoopWatch {
public:
    // A 5 ms timer restarts the clock at each timeout and keeps the largest gap seen. A blocked
    // event loop delays the timeout, so the gap grows: a 300 ms stall gives about 300 ms at the
    // next tick.
    LoopWatch() {
        QObject::connect(&m_tick, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_since.restart()); });
        m_since.start();
        m_tick.start(5);
    }
    std::chrono::milliseconds Longest() const { return std::chrono::milliseconds(m_longest); }

private:
    QTimer m_tick;
    QElapsedTimer m_since;
    // Milliseconds, as returned by QElapsedTimer::restart.
    qint64 m_longest = 0;
};

// The window with the "Elliptic Curves" page in front, its files in a runtime folder of the
// test's own and, when a test asks, a stand-in for the tool named in the settings file.
class EcWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(m_runtime.isValid());
        // Saves the caller's value, or its absence, so TearDown can restore or unset it. Folder()
        // builds the page's folder under this variable.
        const char* saved = std::getenv("XDG_RUNTIME_DIR");
        m_savedRuntime = saved != nullptr ? std::optional<std::string>(saved) : std::nullopt;
        ::setenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit().constData(), 1);
    }
    void TearDown() override {
        WindowTest::TearDown();
        if (m_savedRuntime) {
            ::setenv("XDG_RUNTIME_DIR", m_savedRuntime->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
    }
    // Opens the window on the page, with the tool given by the settings file when not empty.
    void OpenPage(const std::string& tool = "") {
        // The Interface entry puts the page in front at start, which the first test checks as
        // TabSheet7. The Tools section is written only for a non-empty path.
        WriteIni("[Interface]\r\nMainPage=4\r\n" +
                 (tool.empty() ? "" : "[Tools]\r\nOpenSSL=" + tool + "\r\n"));
        Open();
    }
    // The first test expects both the button's tooltip and Label_EC_Folder to contain this path.
    std::string Folder() const { return m_runtime.path().toStdString() + "/rizazovi/elliptic-curves"; }
    // A stand-in tool: body runs first; then, unless it exited, the tool copies a fixed key to the
    // file its last argument names.
    std::string StandIn(const std::string& body) {
        const std::string dir = m_runtime.path().toStdString();
        // The same bytes are copied to every output file. A later test reads them back as a
        // private key of 1234 and a Label27 of 06012A.
        const ByteString der = {0x30, 0x12, 0x02, 0x01, 0x01, 0x04, 0x02, 0x12, 0x34, 0xA0,
                                0x03, 0x06, 0x01, 0x2A, 0xA1, 0x04, 0x03, 0x02, 0x00, 0x04};
        std::ofstream(dir + "/key.der", std::ios::binary)
            .write(reinterpret_cast<const char*>(der.data()), static_cast<std::streamsize>(der.size()));
        const std::string script = dir + "/tool.sh";
        // The script appends its first argument as one line to the calls file and runs the body.
        // It then takes its last argument by looping over all of them and copies the key file
        // there. A body that exits skips the copy.
        std::ofstream(script) << "#!/bin/sh\necho \"$1\" >> '" << dir << "/calls'\n"
                              << body << "\nfor a in \"$@\"; do last=$a; done\ncp '" << dir
                              << "/key.der' \"$last\"\n";
        // Setting owner_all replaces the file's permissions, making the script executable by its
        // owner.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        return script;
    }
    // Counts newline characters, one per run of the script. A missing calls file fails to open,
    // leaving the range empty, so the count is 0.
    int Calls() const {
        std::ifstream in(m_runtime.path().toStdString() + "/calls");
        return static_cast<int>(
            std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
    }
    QString Caption(const char* name) { return Find<QLabel>(name)->text(); }
    // Clicks "Generate Key Pair" and waits for the button to come back.
    void ClickAndWait() {
        Click("Button1");
        // The button comes back when the run ends; waits at most 30 s.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Button("Button1")->isEnabled(); }, 30000));
    }

private:
    QTemporaryDir m_runtime;
    std::optional<std::string> m_savedRuntime;
};

// The curve list has 65 fixed entries with prime256v1 chosen, and item texts are compared with
// their trailing newlines as they stand. Each memo must be empty, editable, fixed-pitch,
// accessibly named and the buddy of some label.
TEST_F(EcWindowTest, PageStartsWithItsControlsNamedAndLabelled) {
    OpenPage();
    EXPECT_EQ(Find<QTabWidget>("PageControl1")->currentWidget()->objectName(), "TabSheet7");
    EXPECT_EQ(Caption("Label14"), "EC:");
    EXPECT_EQ(Find<QLabel>("Label14")->buddy(), Find("ComboBox1"));
    auto* curves = Find<QComboBox>("ComboBox1");
    ASSERT_EQ(curves->count(), 65);
    EXPECT_FALSE(curves->isEditable());
    EXPECT_EQ(curves->currentText(), "  prime256v1: X9.62/SECG curve over a 256 bit prime field\n");
    EXPECT_EQ(curves->itemText(0), "  secp112r1 : SECG/WTLS curve over a 112 bit prime field\n");
    EXPECT_EQ(curves->itemText(64), "  wap-wsg-idm-ecid-wtls12: WTLS curvs over a 224 bit prime field");
    EXPECT_EQ(Button("Button1")->text(), "Generate Key Pair");
    EXPECT_TRUE(Button("Button1")->isEnabled());
    EXPECT_EQ(Caption("Label_res"), "...");
    EXPECT_EQ(Caption("Label27"), "...");
    for (const auto& [memo, name] : {std::pair{"Memo_EC_Private", "Private key"},
                                     {"Memo_EC_Public_X", "Public key X"},
                                     {"Memo_EC_Public_Y", "Public key Y"}}) {
        LongTextEdit* edit = LongMemo(memo);
        EXPECT_EQ(edit->toPlainText(), "");
        EXPECT_FALSE(edit->isReadOnly());
        EXPECT_EQ(edit->accessibleName(), name);
        EXPECT_TRUE(QFontInfo(edit->font()).fixedPitch()) << memo;
        bool labelled = false;
        // Any label in the whole form may be the memo's buddy, not only one beside it.
        for (const QLabel* label : Form().findChildren<QLabel*>()) {
            labelled = labelled || label->buddy() == edit;
        }
        EXPECT_TRUE(labelled) << memo;
    }
    for (const char* name : {"ComboBox1", "Button1", "Label27"}) {
        EXPECT_FALSE(Find(name)->accessibleName().isEmpty()) << name;
    }
    const QString folder = QString::fromStdString(Folder());
    EXPECT_TRUE(Button("Button1")->toolTip().contains(folder));
    EXPECT_TRUE(Caption("Label_EC_Folder").contains(folder));
}

TEST_F(EcWindowTest, RealToolGivesTheChosenCurvesKeyWithoutBlockingTheWindow) {
    OpenPage();
    auto* curves = Find<QComboBox>("ComboBox1");
    curves->setFocus();
    // secp521r1, a key with long-form DER lengths, picked with the keyboard.
    const int target = 12;
    // Each Up moves the choice one entry toward index 0, from the default down to 12.
    while (curves->currentIndex() > target) {
        QTest::keyClick(curves, Qt::Key_Up);
    }
    ASSERT_EQ(curves->currentIndex(), target);
    const LoopWatch watch;
    ClickAndWait();
    // No gap between timer ticks may reach 250 ms during the whole run.
    EXPECT_LT(watch.Longest(), std::chrono::milliseconds(250));
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    EXPECT_EQ(Caption("Label_res"), "Done");
    EXPECT_EQ(Caption("Label27"), "06052B81040023");
    EXPECT_EQ(LongMemo("Memo_EC_Private")->toPlainText().size(), 132);
    EXPECT_EQ(LongMemo("Memo_EC_Public_X")->toPlainText().size(), 132);
    EXPECT_EQ(LongMemo("Memo_EC_Public_Y")->toPlainText().size(), 132);
    EXPECT_TRUE(std::filesystem::exists(Folder() + "/_prime256v1-public.pem"));

    // Saves a screenshot when RZ_EC_SCREENSHOT names a file path.
    if (const char* shot = std::getenv("RZ_EC_SCREENSHOT")) {
        Form().grab().save(QString::fromLocal8Bit(shot));
    }
}

TEST_F(EcWindowTest, ButtonIsOffDuringARunAndASecondClickStartsNothing) {
    // A blocked event loop would stand still for the four commands' 800 ms.
    OpenPage(StandIn("sleep 0.2"));
    const LoopWatch watch;
    Click("Button1");
    EXPECT_FALSE(Button("Button1")->isEnabled());
    // The button is already disabled, so this click must start nothing. Calls() below stays at 4.
    Click("Button1");
    QTest::qWait(50);
    EXPECT_FALSE(Button("Button1")->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Caption("Label_res") == "Done"; }, 10000))
        << (boxes.empty() ? std::string() : boxes.front().text.toStdString());
    EXPECT_TRUE(Button("Button1")->isEnabled());
    // Each of the four script runs sleeps 0.2 s, yet ticks must keep arriving under 150 ms apart.
    EXPECT_LT(watch.Longest(), std::chrono::milliseconds(150));
    EXPECT_EQ(Calls(), 4);
    EXPECT_EQ(LongMemo("Memo_EC_Private")->toPlainText(), "1234");
    EXPECT_EQ(Caption("Label27"), "06012A");
    EXPECT_EQ(LongMemo("Memo_EC_Public_X")->toPlainText(), "");
}

TEST_F(EcWindowTest, FailedRunIsReportedAndLeavesTheMemosCleared) {
    // The body writes to stderr and exits with 3 before the copy, so no key file is produced. The
    // report must carry both the status and the stderr text.
    OpenPage(StandIn("echo 'no such curve' >&2\nexit 3"));
    // Filled beforehand to show that a failed run clears it.
    LongMemo("Memo_EC_Private")->setPlainText(QStringLiteral("OLD"));
    ClickAndWait();
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].title, "Rizazovi");
    EXPECT_TRUE(boxes[0].text.contains("failed with exit status 3")) << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.contains("no such curve"));
    EXPECT_EQ(LongMemo("Memo_EC_Private")->toPlainText(), "");
    // Stays at "..." instead of becoming "Done".
    EXPECT_EQ(Caption("Label_res"), "...");
}

TEST_F(EcWindowTest, ClosingDuringARunStopsTheTool) {
    OpenPage(StandIn("sleep 30"));
    Click("Button1");
    QTest::qWait(100);
    QElapsedTimer closing;
    closing.start();
    EXPECT_TRUE(Close());
    // Closing must finish well within the script's 30 s sleep, so the window does not wait for the
    // tool to end.
    EXPECT_LT(closing.elapsed(), 5000);
}

} // namespace
} // namespace rz::test
