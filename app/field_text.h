#pragma once

// Text between the page models (ISO 8859-1, one char a byte, memo lines joined by CR LF) and the
// widgets, shared by every page of the window.
#include <QFont>
#include <QList>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

class QLabel;
class QWidget;

namespace rz {

QString FromLatin1(std::string_view text);
// The text as ISO 8859-1 bytes; RzError naming the field when a character is outside the set.
std::string ToLatin1(const QString& text, const QString& fieldName);

// A line edit's text, or a memo's raw text (no-break spaces kept) with its lines joined by CR LF;
// nothing for any other widget.
std::optional<QString> EditText(const QWidget* w);
// A memo's raw document text with its lines joined by CR LF.
QString JoinedLines(const QString& raw);
// The text with CR LF and a lone CR turned into LF, the memos' line break.
QString WithLineFeeds(const QString& text);
// Sets a line edit's or memo's text without running its handlers; CR LF and a lone CR end a memo
// line. False for any other widget.
bool SetEditText(QWidget* w, const QString& text);

// The system's fixed-pitch font, for keys, data and numbers.
QFont FixedFont();
// A field's label, with the field as its buddy (its mnemonic focuses the field).
QLabel* FieldLabel(const QString& caption, QWidget* buddy);

// Makes Tab visit the widgets in the order given.
void ChainTabOrder(const QList<QWidget*>& order);

} // namespace rz
