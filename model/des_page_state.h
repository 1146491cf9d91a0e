#pragma once

#include "core/wipe.h"
#include "model/des_page_view.h"

#include <array>
#include <string>

namespace rz {

// The page as plain state, for tests and the command line: behaves as the window's controls do
// (radio groups, length limits) without any toolkit.
class DesPageState final : public IDesPageView {
public:
    DesPageState();

    std::string Text(DesControl c) const override;
    void SetText(DesControl c, const std::string& text) override;
    bool Enabled(DesControl c) const override;
    void SetEnabled(DesControl c, bool on) override;
    bool Checked(DesControl c) const override;
    void SetChecked(DesControl c, bool on) override;
    void SetMaxLength(DesControl c, int length) override;
    int MaxLength(DesControl c) const override;
    bool Visible(DesControl c) const override;
    void SetVisible(DesControl c, bool on) override;
    void SetCaption(DesControl c, const std::string& caption) override;
    std::string Caption(DesControl c) const override;
    int Value(DesControl c) const override;
    void SetValue(DesControl c, int value) override;
    void FocusAndSelect(DesControl c, int start, int length) override;
    void ShowErrorBox(const std::string& text, const std::string& title) override;
    std::string ClipboardText() const override;
    void SetClipboardText(const std::string& text) override;

    // What the last error box showed, and where focus and selection went.
    struct ErrorBox {
        bool shown = false;
        std::string text;
        std::string title;
    };
    ErrorBox lastError;
    DesControl focused = DesControl::Count;
    int selectionStart = -1;
    int selectionLength = 0;

private:
    struct Control : WipedText {
        std::string caption;
        bool enabled = true;
        bool checked = false;
        bool visible = true;
        int maxLength = 0; // 0: no limit
        int value = 0;
    };
    Control& At(DesControl c) { return m_controls[static_cast<std::size_t>(c)]; }
    const Control& At(DesControl c) const { return m_controls[static_cast<std::size_t>(c)]; }

    std::array<Control, kDesControlCount> m_controls;
    std::string m_clipboard;
};

} // namespace rz
