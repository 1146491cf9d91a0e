#include "app/field_text.h"

#include "app/long_text_edit.h"
#include "core/errors.h"

#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextDocument>

#include <algorithm>

namespace rz {

QString FromLatin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToLatin1(const QString& text, const QString& fieldName) {
    std::string out(static_cast<std::size_t>(text.size()), '\0');
    char* o = out.data();
    for (const QChar ch : text) {
        if (ch.unicode() > 0xFF) {
            throw RzError(("The " + fieldName + " field holds a character outside ISO 8859-1").toStdString());
        }
        *o++ = static_cast<char>(ch.unicode());
    }
    return out;
}

std::optional<QString> EditText(const QWidget* w) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
        return edit->text();
    }
    if (const auto* memo = qobject_cast<const LongTextEdit*>(w)) {
        return FromLatin1(memo->latin1Text("\r\n"));
    }
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(w)) {
        // Raw text: toPlainText() would turn a no-break space into a blank.
        return JoinedLines(memo->document()->toRawText());
    }
    return std::nullopt;
}

QString JoinedLines(const QString& raw) {
    // One pass into a string sized once (QString::replace moves the tail at every break).
    const auto isBreak = [](QChar ch) {
        return ch == QLatin1Char('\n') || ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator;
    };
    const auto breaks = std::count_if(raw.begin(), raw.end(), isBreak);
    if (breaks == 0) {
        return raw;
    }
    QString out(raw.size() + breaks, Qt::Uninitialized);
    QChar* o = out.data();
    for (const QChar ch : raw) {
        if (isBreak(ch)) {
            *o++ = QLatin1Char('\r');
            *o++ = QLatin1Char('\n');
        } else {
            *o++ = ch;
        }
    }
    return out;
}

QString WithLineFeeds(const QString& text) {
    if (!text.contains(QLatin1Char('\r'))) {
        return text;
    }
    // One pass: CR LF and a lone CR become LF.
    QString out(text.size(), Qt::Uninitialized);
    QChar* o = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == QLatin1Char('\r')) {
            *o++ = QLatin1Char('\n');
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
                ++i;
            }
        } else {
            *o++ = ch;
        }
    }
    out.truncate(o - out.constData());
    return out;
}

bool SetEditText(QWidget* w, const QString& text) {
    const QSignalBlocker block(w);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(text);
        return true;
    }
    if (auto* memo = qobject_cast<LongTextEdit*>(w)) {
        memo->setPlainText(text);
        return true;
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
        memo->setPlainText(WithLineFeeds(text));
        return true;
    }
    return false;
}

QFont FixedFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    return font;
}

void ChainTabOrder(const QList<QWidget*>& order) {
    for (qsizetype i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
}

QLabel* FieldLabel(const QString& caption, QWidget* buddy) {
    auto* label = new QLabel(caption);
    label->setBuddy(buddy);
    return label;
}

} // namespace rz
