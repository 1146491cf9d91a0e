#pragma once

#include "model/des_controls.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>

namespace rz {

// What the page model needs from a window: the window binds this to widgets, tests and the
// command line to plain state (DesPageState). Texts are ISO 8859-1, one char per byte; multi-line
// texts join their lines with CR LF.
class IDesPageView {
public:
    virtual ~IDesPageView() = default;

    // A window whose field holds a character outside ISO 8859-1 raises RzError here.
    virtual std::string Text(DesControl c) const = 0;
    // The text as a function that gives it later, possibly on another thread: a window takes a
    // cheap copy now and converts it when called. Same text and errors as Text.
    virtual std::function<std::string()> TextSource(DesControl c) const {
        return [text = Text(c)] { return text; };
    }
    // The number of characters of the text that are neither a carriage return nor a line feed.
    virtual std::size_t CharactersBesideLineBreaks(DesControl c) const {
        const std::string text = Text(c);
        return static_cast<std::size_t>(
            std::count_if(text.begin(), text.end(), [](char ch) { return ch != '\r' && ch != '\n'; }));
    }
    virtual void SetText(DesControl c, const std::string& text) = 0;
    virtual bool Enabled(DesControl c) const = 0;
    virtual void SetEnabled(DesControl c, bool on) = 0;
    // Radio buttons and check boxes. Checking a radio button clears the others of its group and
    // does not run any handler.
    virtual bool Checked(DesControl c) const = 0;
    virtual void SetChecked(DesControl c, bool on) = 0;
    // Cuts a longer text, as a line edit does.
    virtual void SetMaxLength(DesControl c, int length) = 0;
    virtual int MaxLength(DesControl c) const = 0;
    virtual bool Visible(DesControl c) const = 0;
    virtual void SetVisible(DesControl c, bool on) = 0;
    virtual void SetCaption(DesControl c, const std::string& caption) = 0;
    virtual std::string Caption(DesControl c) const = 0;
    // The spin edit's value.
    virtual int Value(DesControl c) const = 0;
    virtual void SetValue(DesControl c, int value) = 0;
    virtual void FocusAndSelect(DesControl c, int start, int length) = 0;
    // A modal error box; the window shows the error icon.
    virtual void ShowErrorBox(const std::string& text, const std::string& title) = 0;
    virtual std::string ClipboardText() const = 0;
    virtual void SetClipboardText(const std::string& text) = 0;
};

} // namespace rz
