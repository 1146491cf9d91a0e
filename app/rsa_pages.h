#pragma once

#include "model/rsa_page_model.h"
#include "model/rsa_page_view.h"

#include <QObject>

#include <array>

class QLabel;
class QTabWidget;
class QToolButton;
class QWidget;

namespace rz {

class LongTextEdit;

// The "RSA", "Crypt 'n'Sign" and "RSA theory" pages: their widgets, bound to RsaPageModel through
// IRsaPageView. User actions run the model's handlers through one guard that turns every error
// into the general error report; the model's own writes to the widgets run no handler. Progress
// and outcomes go to the status panel given.
class RsaPages final : public QObject, public IRsaPageView {
    Q_OBJECT
public:
    RsaPages(QLabel* statusPanel, QWidget* parent);

    QWidget* RsaPage() const { return m_rsaPage; }           // TabSheet2
    QWidget* CryptAndSignPage() const { return m_signPage; } // TabSheet5
    QWidget* TheoryPage() const { return m_theoryPage; }     // TabSheet3
    QTabWidget* SubPages() const { return m_subPages; }      // PageControl2
    RsaPageModel& Model() { return m_model; }
    QWidget* Control(RsaControl c) const { return m_controls[static_cast<std::size_t>(c)]; }

    // IRsaPageView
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

private:
    template <class W, class... Args> W* Make(RsaControl c, QWidget* page, Args&&... args);
    template <class F> void Run(F&& handler);
    void BuildRsaPage();
    void BuildSignPage();
    void BuildTheoryPage();
    LongTextEdit* MakeMemo(RsaControl c, QWidget* page);
    QToolButton* MakeIconButton(const char* name, bool copy, const QString& what, QWidget* page);
    void Connect();
    QString RawText(RsaControl c) const;

    RsaPageModel m_model;
    QLabel* m_status;
    QWidget* m_rsaPage = nullptr;
    QWidget* m_signPage = nullptr;
    QWidget* m_theoryPage = nullptr;
    QTabWidget* m_subPages = nullptr;
    std::array<QWidget*, kRsaControlCount> m_controls{};
};

} // namespace rz
