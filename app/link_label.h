#pragma once

#include <QLabel>
#include <QUrl>

#include <functional>

namespace rz {

// A label that works as a web link: grey and plain, blue and underlined while the mouse is over
// it; a click asks the desktop to open its address in the default browser.
class LinkLabel final : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString& caption, const QUrl& address, QWidget* parent = nullptr);

    const QUrl& Address() const { return m_address; }

    // Opens an address; tests replace it. An empty function restores QDesktopServices.
    using UrlOpener = std::function<void(const QUrl&)>;
    static void SetUrlOpener(UrlOpener opener);

    void Label23MouseEnter();
    void Label23MouseLeave();
    void Label23Click();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SetLook(const QColor& colour, bool underline);

    QUrl m_address;
};

} // namespace rz
