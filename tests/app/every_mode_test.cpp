/*
 * Replays the page model's end-to-end records through the real window. WindowDriver implements
 * DesPageDriver by mapping each DesControl to its widget's object name and acting on that widget
 * with the fixture's helpers. RunEndToEndRecords then drives it. Fields are cleared before typing,
 * so a record's text replaces the old text instead of adding to it.
 */
#include "model/des_modes.h"
#include "tests/support/des_page_records.h"
#include "window_fixture.h"

#include <type_traits>

namespace rz::test {
namespace {

using EveryModeWindowTest = WindowTest;

// Each byte becomes one character. The length comes from size(), so embedded zero bytes are kept.
QString FromLatin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The same runs as the page model's end-to-end table, typed and clicked in the window.
TEST_F(EveryModeWindowTest, RunsEveryModeAsAUserWould) {
    // The fixture's helpers are reached through the test itself.
    using Test = std::remove_reference_t<decltype(*this)>;
    class WindowDriver final : public DesPageDriver {
    public:
        explicit WindowDriver(Test& test) : m_test(test) {}

        void Open() override { m_test.Open(); }
        // Boxes collected so far are dropped, so ErrorShown after a reopen reports only new ones.
        bool Close() override {
            m_test.boxes.clear();
            return m_test.Close();
        }
        void Click(DesControl c) override { m_test.Click(Name(c).c_str()); }
        void SelectMode(int mode) override {
            const ModeInfo* info = ModeByNumber(mode);
            // Inside this void member, ASSERT_NE ends only SelectMode on failure, not the whole
            // test.
            ASSERT_NE(info, nullptr);
            Click(info->radio);
        }
        void SetShift(int bits) override { m_test.Find<QSpinBox>("SpinEdit_Shift")->setValue(bits); }
        void Type(DesControl field, const std::string& text) override {
            QWidget* w = m_test.Find(Name(field).c_str());
            if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                edit->clear();
            } else if (auto* memo = qobject_cast<LongTextEdit*>(w)) {
                memo->clear();
            }
            m_test.Type(w, FromLatin1(text));
        }
        void SetResult(const std::string& text) override {
            m_test.LongMemo("Memo_Result")->setPlainText(FromLatin1(text));
        }
        bool Enabled(DesControl c) override { return m_test.Find(Name(c).c_str())->isEnabled(); }
        void Press(DesControl button) override { m_test.Click(Name(button).c_str()); }
        std::string Result() override { return m_test.ResultText().toStdString(); }
        // Only the first box is reported, even when several were shown.
        std::optional<std::string> ErrorShown() override {
            if (m_test.boxes.empty()) {
                return std::nullopt;
            }
            return m_test.boxes.front().text.toStdString();
        }

    private:
        static std::string Name(DesControl c) { return std::string(ControlName(c)); }
        Test& m_test;
    };

    WindowDriver page(*this);
    RunEndToEndRecords(page);
}

} // namespace
} // namespace rz::test
