#pragma once

#include "app/des_page.h"
#include "app/error_report.h"
#include "app/link_label.h"
#include "app/long_text_edit.h"
#include "app/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace rz::test {

// One box a user would have seen.
struct Box {
    QString text;
    QString title;
};

// A window with its own settings file in a temporary folder; error boxes and opened addresses
// are captured instead of shown.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_ini = std::filesystem::path(m_dir.path().toStdString()) / "rizazovi.ini";
        SetErrorBoxFunction([this](QWidget*, const QString& text, const QString& title) {
            boxes.push_back({text, title});
        });
        LinkLabel::SetUrlOpener([this](const QUrl& url) { opened.push_back(url); });
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override {
        m_form.reset();
        SetErrorBoxFunction({});
        LinkLabel::SetUrlOpener({});
        std::error_code ec;
        std::filesystem::permissions(m_ini, std::filesystem::perms::owner_all, ec);
    }

    // Starts the window as the program does.
    TMainForm& Open() {
        m_form = std::make_unique<TMainForm>(m_ini);
        m_form->ShowVersion(ProgramVersion());
        m_form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_form.get()));
        return *m_form;
    }
    // Closes it; false when it stayed open.
    bool Close() {
        const bool closed = m_form->close();
        if (closed) {
            m_form.reset();
        }
        return closed;
    }
    TMainForm& Form() { return *m_form; }

    template <class W = QWidget> W* Find(const char* name) {
        W* w = m_form->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit* Edit(const char* name) { return Find<QLineEdit>(name); }
    QPlainTextEdit* Memo(const char* name) { return Find<QPlainTextEdit>(name); }
    // The fields for long text: the "DES" page's Data and Result, the memos of the "RSA",
    // "Crypt 'n'Sign" and "Elliptic Curves" pages.
    LongTextEdit* LongMemo(const char* name) { return Find<LongTextEdit>(name); }
    QAbstractButton* Button(const char* name) { return Find<QAbstractButton>(name); }
    QString ResultText() { return LongMemo("Memo_Result")->toPlainText(); }

    void Type(QWidget* w, const QString& text) {
        w->setFocus();
        QTest::keyClicks(w, text);
    }
    // Clicks a radio button or check box on its indicator, a push button in its middle.
    void Click(QAbstractButton* b) {
        const bool indicator = b->inherits("QRadioButton") || b->inherits("QCheckBox");
        QTest::mouseClick(b, Qt::LeftButton, {}, indicator ? QPoint(8, b->height() / 2) : QPoint());
    }
    void Click(const char* name) { Click(Button(name)); }

    void WriteIni(const std::string& text) {
        std::ofstream out(m_ini, std::ios::binary);
        out << text;
    }
    std::string ReadIni() const {
        std::ifstream in(m_ini, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    const std::filesystem::path& IniPath() const { return m_ini; }

    std::vector<Box> boxes;
    std::vector<QUrl> opened;

private:
    QTemporaryDir m_dir;
    std::filesystem::path m_ini;
    std::unique_ptr<TMainForm> m_form;
};

} // namespace rz::test

// Readable failures for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
