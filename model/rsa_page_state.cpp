#include "model/rsa_page_state.h"

namespace rz {

std::string RsaPageState::Text(RsaControl c) const {
    return At(c).text;
}

std::size_t RsaPageState::TextLength(RsaControl c) const {
    return At(c).text.size();
}

void RsaPageState::SetText(RsaControl c, const std::string& text) {
    ReplaceWiped(At(c).text, text);
}

void RsaPageState::AppendLine(RsaControl memo, const std::string& line) {
    std::string& text = At(memo).text;
    Wiped<std::string> longer;
    longer.value.reserve(text.size() + 2 + line.size());
    longer.value.append(text);
    if (!text.empty()) {
        longer.value += "\r\n";
    }
    longer.value += line;
    ReplaceWiped(text, longer.value);
}

int RsaPageState::ItemIndex(RsaControl combo) const {
    return At(combo).itemIndex;
}

void RsaPageState::SetItemIndex(RsaControl combo, int index) {
    const std::size_t items =
        combo == RsaControl::ComboBox_KeySize ? kKeySizeItems.size() : kHashItems.size();
    At(combo).itemIndex = index >= 0 && static_cast<std::size_t>(index) < items ? index : -1;
}

bool RsaPageState::Checked(RsaControl c) const {
    return At(c).checked;
}

void RsaPageState::SetChecked(RsaControl c, bool on) {
    At(c).checked = on;
    if (on && c == RsaControl::RadioButton_RsaText) {
        At(RsaControl::RadioButton_RsaHex).checked = false;
    } else if (on && c == RsaControl::RadioButton_RsaHex) {
        At(RsaControl::RadioButton_RsaText).checked = false;
    }
}

bool RsaPageState::Enabled(RsaControl c) const {
    return At(c).enabled;
}

void RsaPageState::SetEnabled(RsaControl c, bool on) {
    At(c).enabled = on;
}

void RsaPageState::SetStatusText(const std::string& text) {
    status = text;
}

void RsaPageState::SetStatusColor(StatusColor color) {
    statusColor = color;
}

void RsaPageState::SetBusyCursor(bool busy) {
    busyDepth += busy ? 1 : -1;
}

void RsaPageState::Repaint() {
    ++repaints;
}

void RsaPageState::SetClipboardText(const std::string& text) {
    clipboard = text;
}

} // namespace rz
