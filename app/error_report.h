#pragma once

#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace rz {

// The application title, also the title of the general error report.
inline constexpr char kApplicationTitle[] = "Rizazovi";

// Shows a modal box with the error icon and an OK button. Tests replace it to capture what a user
// would read without running a modal loop.
using ErrorBoxFunction = std::function<void(QWidget* parent, const QString& text, const QString& title)>;
// Installs f; an empty function restores the modal QMessageBox.
void SetErrorBoxFunction(ErrorBoxFunction f);

// A box with the error icon and exactly this text and title.
void ShowErrorBox(QWidget* parent, const QString& text, const QString& title);

// The message as the report shows it: a full stop is appended when the last character comes
// after "." in character order.
QString ErrorReportText(const QString& message);

// The general error report: the message in a box titled "Rizazovi".
void ReportError(QWidget* parent, const std::string& message);

// Runs f and reports whatever it throws: the one boundary between Qt's event handling and the
// program's code. Nothing escapes it.
template <class F> void Guarded(QWidget* parent, F&& f) noexcept {
    try {
        try {
            std::forward<F>(f)();
        } catch (const std::exception& e) {
            ReportError(parent, e.what());
        } catch (...) {
            ReportError(parent, "Unknown error");
        }
    } catch (...) {
        // The report itself failed (out of memory): nothing more can be shown.
    }
}

} // namespace rz
