#include "app/link_label.h"

#include <QDesktopServices>
#include <QMouseEvent>

namespace rz {

namespace {

LinkLabel::UrlOpener& Opener() {
    static LinkLabel::UrlOpener opener;
    return opener;
}

} // namespace

LinkLabel::LinkLabel(const QString& caption, const QUrl& address, QWidget* parent)
    : QLabel(caption, parent), m_address(address) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(address.toString());
    SetLook(Qt::gray, false);
}

void LinkLabel::SetUrlOpener(UrlOpener opener) {
    Opener() = std::move(opener);
}

void LinkLabel::SetLook(const QColor& colour, bool underline) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
    QFont f = font();
    f.setUnderline(underline);
    setFont(f);
}

void LinkLabel::Label23MouseEnter() {
    SetLook(Qt::blue, true);
}

void LinkLabel::Label23MouseLeave() {
    SetLook(Qt::gray, false);
}

void LinkLabel::Label23Click() {
    if (Opener()) {
        Opener()(m_address);
    } else {
        QDesktopServices::openUrl(m_address);
    }
}

void LinkLabel::enterEvent(QEnterEvent* event) {
    Label23MouseEnter();
    QLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent* event) {
    Label23MouseLeave();
    QLabel::leaveEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Label23Click();
    }
    QLabel::mouseReleaseEvent(event);
}

} // namespace rz
