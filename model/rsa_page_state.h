#pragma once

#include "core/wipe.h"
#include "model/rsa_page_view.h"

#include <array>
#include <string>

namespace rz {

// The RSA pages as plain state, for tests and the command line: behaves as the window's
// controls do (the Text/Hex pair, the combos' fixed lists) without any toolkit.
class RsaPageState final : public IRsaPageView {
public:
    std::string Text(RsaControl c) const override;
    std::size_t TextLength(RsaControl c) const override;
    void SetText(RsaControl c, const std::string& text) override;
    void AppendLine(RsaControl memo, const std::string& line) override;
    int ItemIndex(RsaControl combo) const override;
    void SetItemIndex(RsaControl combo, int index) override;
    bool Checked(RsaControl c) const override;
    void SetChecked(RsaControl c, bool on) override;
    bool Enabled(RsaControl c) const override;
    void SetEnabled(RsaControl c, bool on) override;
    void SetStatusText(const std::string& text) override;
    void SetStatusColor(StatusColor color) override;
    void SetBusyCursor(bool busy) override;
    void Repaint() override;
    void SetClipboardText(const std::string& text) override;

    std::string status;
    StatusColor statusColor = StatusColor::Black;
    // Depth of busy-cursor calls; 0 shows the normal cursor.
    int busyDepth = 0;
    int repaints = 0;
    std::string clipboard;

private:
    struct Control : WipedText {
        bool checked = false;
        bool enabled = true;
        int itemIndex = -1;
    };
    Control& At(RsaControl c) { return m_controls[static_cast<std::size_t>(c)]; }
    const Control& At(RsaControl c) const { return m_controls[static_cast<std::size_t>(c)]; }

    std::array<Control, kRsaControlCount> m_controls;
};

} // namespace rz
