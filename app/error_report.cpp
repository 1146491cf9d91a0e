#include "app/error_report.h"

#include <QMessageBox>

namespace rz {

namespace {

ErrorBoxFunction& BoxFunction() {
    static ErrorBoxFunction f;
    return f;
}

} // namespace

void SetErrorBoxFunction(ErrorBoxFunction f) {
    BoxFunction() = std::move(f);
}

void ShowErrorBox(QWidget* parent, const QString& text, const QString& title) {
    if (BoxFunction()) {
        BoxFunction()(parent, text, title);
        return;
    }
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    box.exec();
}

QString ErrorReportText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) {
        return message + QLatin1Char('.');
    }
    return message;
}

void ReportError(QWidget* parent, const std::string& message) {
    // Messages are ISO 8859-1, like every text of the program.
    ShowErrorBox(parent,
                 ErrorReportText(QString::fromLatin1(message.data(), static_cast<qsizetype>(message.size()))),
                 QString::fromLatin1(kApplicationTitle));
}

} // namespace rz
