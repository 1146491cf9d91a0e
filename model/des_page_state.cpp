#include "model/des_page_state.h"

namespace rz {

DesPageState::DesPageState() {
    for (std::size_t i = 0; i < kDesControlCount; ++i) {
        m_controls[i].caption = std::string(ControlName(static_cast<DesControl>(i)));
    }
}

std::string DesPageState::Text(DesControl c) const {
    return At(c).text;
}

void DesPageState::SetText(DesControl c, const std::string& text) {
    Control& ctl = At(c);
    ReplaceWiped(ctl.text, text);
    if (ctl.maxLength > 0 && ctl.text.size() > static_cast<std::size_t>(ctl.maxLength)) {
        ctl.text.resize(static_cast<std::size_t>(ctl.maxLength));
    }
}

bool DesPageState::Enabled(DesControl c) const {
    return At(c).enabled;
}
void DesPageState::SetEnabled(DesControl c, bool on) {
    At(c).enabled = on;
}
bool DesPageState::Checked(DesControl c) const {
    return At(c).checked;
}

void DesPageState::SetChecked(DesControl c, bool on) {
    const RadioGroup group = GroupOf(c);
    if (on && group != RadioGroup::None) {
        for (std::size_t i = 0; i < kDesControlCount; ++i) {
            if (GroupOf(static_cast<DesControl>(i)) == group) {
                m_controls[i].checked = false;
            }
        }
    }
    At(c).checked = on;
}

void DesPageState::SetMaxLength(DesControl c, int length) {
    At(c).maxLength = length;
    SetText(c, At(c).text);
}

int DesPageState::MaxLength(DesControl c) const {
    return At(c).maxLength;
}
bool DesPageState::Visible(DesControl c) const {
    return At(c).visible;
}
void DesPageState::SetVisible(DesControl c, bool on) {
    At(c).visible = on;
}
void DesPageState::SetCaption(DesControl c, const std::string& caption) {
    At(c).caption = caption;
}
std::string DesPageState::Caption(DesControl c) const {
    return At(c).caption;
}
int DesPageState::Value(DesControl c) const {
    return At(c).value;
}
void DesPageState::SetValue(DesControl c, int value) {
    At(c).value = value;
}

void DesPageState::FocusAndSelect(DesControl c, int start, int length) {
    focused = c;
    selectionStart = start;
    selectionLength = length;
}

void DesPageState::ShowErrorBox(const std::string& text, const std::string& title) {
    lastError = ErrorBox{true, text, title};
}

std::string DesPageState::ClipboardText() const {
    return m_clipboard;
}
void DesPageState::SetClipboardText(const std::string& text) {
    m_clipboard = text;
}

} // namespace rz
