// Figures of the "DES" page as a user meets them, on Qt's offscreen platform: pasting one unbroken
// hexadecimal line, one keystroke in large data, the transfer tools, and a run of triple DES CBC
// and AES ECB, with the event loop's longest stall during the run measured by a 10 ms timer's
// heartbeat. The RSA pages: pasting one line into the "Crypt 'n'Sign" Data field and the N field,
// a keystroke at the end of such a line in Data, and Encrypt, Sign and Verify of that data under
// a 1024-bit key. The fields are driven through the pages and QWidget alone, whatever widget they
// are.
//
//   bench_window [paste] [keystroke] [keystroke-line] [tools] [run] [rsa-paste] [rsa-keystroke]
//                [rsa-run] [sizes in KiB of data bytes...]
//
// Without names every part runs; without sizes 1024 and 10240 KiB.
//
// Data of n bytes is 2n hexadecimal digits. Run and keystroke data are lines of 32 bytes; the
// paste and keystroke-line data are one line without a break.
#include "app/des_page.h"
#include "app/error_report.h"
#include "app/main_window.h"
#include "app/rsa_pages.h"
#include "model/des_controls.h"
#include "rsa/asym_keys.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using rz::DesControl;
using rz::RsaControl;

constexpr double kStallMs = 100;

QString HexDigits(std::size_t bytes, std::size_t bytesPerLine) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(static_cast<qsizetype>(bytes * 2 + bytes / std::max<std::size_t>(bytesPerLine, 1) * 2 + 2));
    for (std::size_t i = 0; i < bytes; ++i) {
        const auto b = static_cast<unsigned>((i * 131 + (i >> 8)) & 0xFF);
        text += QLatin1Char(kDigits[b >> 4]);
        text += QLatin1Char(kDigits[b & 15]);
        if (bytesPerLine != 0 && (i + 1) % bytesPerLine == 0 && i + 1 < bytes) {
            text += QLatin1Char('\n');
        }
    }
    return text;
}

class Bench {
public:
    explicit Bench(const QString& ini) : m_form(ini.toStdString()) {
        m_form.resize(900, 900);
        m_form.show();
        if (!QTest::qWaitForWindowExposed(&m_form)) {
            std::fprintf(stderr, "the window was not shown\n");
            std::exit(1);
        }
        rz::SetErrorBoxFunction([](QWidget*, const QString& text, const QString&) {
            std::fprintf(stderr, "error box: %s\n", qPrintable(text));
        });
    }

    rz::DesPage& Page() { return m_form.Des(); }
    QWidget* Control(DesControl c) { return Page().Control(c); }
    std::size_t Characters(DesControl c) { return Page().CharactersBesideLineBreaks(c); }

    // Handles what is pending (objects left for deletion too, as the main event loop would) and
    // paints the Data and Result fields and the field that has the focus.
    void Settle() {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<QAbstractScrollArea*> fields;
        for (const DesControl c : {DesControl::Memo_Data, DesControl::Memo_Result}) {
            fields << static_cast<QAbstractScrollArea*>(Control(c));
        }
        auto* focused = qobject_cast<QAbstractScrollArea*>(QApplication::focusWidget());
        if (focused != nullptr && !fields.contains(focused)) {
            fields << focused;
        }
        for (QAbstractScrollArea* field : fields) {
            field->viewport()->repaint();
        }
        QApplication::processEvents();
    }

    // The slowest of six keystrokes into the field, alternately A and Backspace; after each, the
    // check is called with the keystroke's number.
    template <class F> double SlowestKeystroke(QWidget* field, F&& check) {
        double worst = 0;
        for (int i = 0; i < 6; ++i) {
            QElapsedTimer t;
            t.start();
            QTest::keyClick(field, i % 2 == 0 ? Qt::Key_A : Qt::Key_Backspace);
            Settle();
            worst = std::max(worst, Ms(t));
            check(i);
        }
        return worst;
    }

    void SetData(const QString& text) {
        Page().Model().TypeText(DesControl::Memo_Data, text.toStdString());
        Settle();
    }

    // Ctrl+V of one unbroken line into the empty Data field, and the "Clipboard to Data" button.
    std::pair<double, double> Paste(std::size_t bytes) {
        const QString line = HexDigits(bytes, 0);
        QGuiApplication::clipboard()->setText(line);
        SetData(QString());
        QWidget* data = Control(DesControl::Memo_Data);
        data->setFocus();
        QElapsedTimer t;
        t.start();
        QTest::keyClick(data, Qt::Key_V, Qt::ControlModifier);
        Settle();
        const double keys = Ms(t);
        Check(Characters(DesControl::Memo_Data) == static_cast<std::size_t>(line.size()),
              "Ctrl+V pasted the line");
        SetData(QString());
        t.start();
        static_cast<QAbstractButton*>(Control(DesControl::Button_Paste2Data))->click();
        Settle();
        const double button = Ms(t);
        Check(Characters(DesControl::Memo_Data) == static_cast<std::size_t>(line.size()),
              "the button pasted the line");
        return {keys, button};
    }

    // The slowest of a few keystrokes typed at the start, in the middle and at the end of the
    // data, and the longest stall of the event loop in the 1.5 s after the last (the Data field's
    // note).
    std::pair<double, double> Keystroke(std::size_t bytes, std::size_t bytesPerLine, int where) {
        SetData(HexDigits(bytes, bytesPerLine));
        QWidget* data = Control(DesControl::Memo_Data);
        data->setFocus();
        // Positions count a line break as one character.
        const std::string text = Page().Text(DesControl::Memo_Data);
        const auto size = static_cast<int>(
            text.size() - static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r')));
        Page().FocusAndSelect(DesControl::Memo_Data, where == 0 ? 0 : where == 1 ? size / 2 : size, 0);
        Settle();
        // Whatever the new text started (the Data field's note) ends before the typing.
        LongestStall(1500);
        const double worst = SlowestKeystroke(data, [](int) {});
        const double notes = LongestStall(1500);
        const QString shown = static_cast<QLabel*>(Control(DesControl::Label_Length))->text();
        Check(shown.startsWith(QString::number(bytes) + QLatin1Char('B')),
              "the length label follows the typing");
        return {worst, notes};
    }

    // One click on a transfer tool with the Data field holding the data in lines of 32 bytes,
    // the Result field its spaced form in lines of 16, and the clipboard the data as one line.
    double Tool(DesControl button, std::size_t bytes) {
        SetData(HexDigits(bytes, 32));
        QString spaced = HexDigits(bytes, 16);
        QString result;
        result.reserve(spaced.size() * 3 / 2);
        for (qsizetype i = 0; i < spaced.size(); ++i) {
            result += spaced[i];
            if (i % 2 == 1 && i + 1 < spaced.size() && spaced[i + 1] != QLatin1Char('\n') &&
                spaced[i] != QLatin1Char('\n')) {
                result += QLatin1Char(' ');
            }
        }
        Page().SetText(DesControl::Memo_Result, result.toStdString());
        QGuiApplication::clipboard()->setText(HexDigits(bytes, 0));
        Settle();
        LongestStall(600);
        QElapsedTimer t;
        t.start();
        static_cast<QAbstractButton*>(Control(button))->click();
        Settle();
        return Ms(t);
    }

    struct RunFigures {
        double total = 0;  // click to result shown, buttons free again
        double stall = 0;  // longest gap between heartbeats, apart from the one writing the result
        double result = 0; // the gap holding the write of the result
    };

    RunFigures Run(DesControl mode, std::size_t bytes) {
        rz::DesPageModel& model = Page().Model();
        model.ClickRadio(mode);
        model.TypeText(DesControl::TextEdit_KeyA, "0123456789ABCDEF");
        model.TypeText(DesControl::TextEdit_KeyB, "FEDCBA9876543210");
        model.TypeText(DesControl::TextEdit_KeyC, "");
        model.TypeText(DesControl::TextEdit_IV, "0011223344556677");
        Page().ShowNotes();
        SetData(HexDigits(bytes, 32));
        model.ShowResult({});
        Settle();
        LongestStall(600);

        auto* encrypt = static_cast<QAbstractButton*>(Control(DesControl::Button_Encrypt));
        Check(encrypt->isEnabled(), "Encrypt is enabled");

        QElapsedTimer clock;
        std::vector<std::pair<qint64, qint64>> gaps; // (from, to) in ns
        qint64 lastBeat = 0;
        bool clicked = false;
        QTimer beat;
        beat.setInterval(10);
        beat.setTimerType(Qt::PreciseTimer);
        QEventLoop loop;
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            gaps.emplace_back(lastBeat, now);
            lastBeat = now;
            // The result is written in the gap before the first beat that finds the page free.
            if (clicked && !Page().Running() && encrypt->isEnabled() &&
                QApplication::overrideCursor() == nullptr) {
                loop.quit();
            }
        });
        clock.start();
        beat.start();
        QTimer::singleShot(0, [&] {
            clicked = true;
            encrypt->click();
        });
        loop.exec();
        beat.stop();
        RunFigures f;
        f.total = static_cast<double>(gaps.back().second) / 1e6;
        f.result = static_cast<double>(gaps.back().second - gaps.back().first) / 1e6;
        for (std::size_t i = 0; i + 1 < gaps.size(); ++i) {
            f.stall = std::max(f.stall, static_cast<double>(gaps[i].second - gaps[i].first) / 1e6);
        }
        Check(Characters(DesControl::Memo_Result) > bytes * 2, "the result is shown");
        return f;
    }

    rz::RsaPages& Rsa() { return m_form.Rsa(); }
    QWidget* Control(RsaControl c) { return Rsa().Control(c); }

    // Shows the main page (and the "RSA" page's sub-page) holding the control.
    void ShowPageOf(QWidget* w) {
        for (auto* tabs : m_form.findChildren<QTabWidget*>()) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->widget(i)->isAncestorOf(w)) {
                    tabs->setCurrentIndex(i);
                }
            }
        }
        Settle();
    }

    // Ctrl+V of one unbroken line into an empty memo of the RSA pages, until it is painted.
    double RsaPaste(RsaControl memo, std::size_t bytes) {
        const QString line = HexDigits(bytes, 0);
        QGuiApplication::clipboard()->setText(line);
        Rsa().SetText(memo, "");
        QWidget* field = Control(memo);
        ShowPageOf(field);
        field->setFocus();
        Settle();
        QElapsedTimer t;
        t.start();
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        Settle();
        const double ms = Ms(t);
        Check(Rsa().TextLength(memo) == static_cast<std::size_t>(line.size()), "Ctrl+V pasted the line");
        return ms;
    }

    // The slowest of a few keystrokes typed at the end of one line in the Data field.
    double RsaKeystroke(std::size_t bytes) {
        Rsa().SetText(RsaControl::Memo_RsaData, HexDigits(bytes, 0).toStdString());
        QWidget* data = Control(RsaControl::Memo_RsaData);
        ShowPageOf(data);
        data->setFocus();
        QTest::keyClick(data, Qt::Key_End, Qt::ControlModifier);
        Settle();
        const auto* length = static_cast<QLabel*>(Control(RsaControl::Label_RsaPlainLength));
        return SlowestKeystroke(data, [&](int i) {
            Check(length->text().startsWith(QString::number(bytes + (i % 2 == 0 ? 1 : 0)) + QLatin1Char(' ')),
                  "the length label follows the typing");
        });
    }

    struct RsaRunFigures {
        double encrypt = 0;
        double sign = 0;
        double verify = 0;
    };

    // Encrypt, Sign and Verify, each from its click until its result is painted, of one line of
    // hexadecimal data pasted into the Data field, under a 1024-bit key generated once (its 128-byte blocks
    // hold every 64-byte chunk).
    RsaRunFigures RsaRun(std::size_t bytes) {
        if (!m_rsaKeys) {
            auto* size = static_cast<QComboBox*>(Control(RsaControl::ComboBox_KeySize));
            size->setCurrentIndex(size->findText(QStringLiteral("1024")));
            ShowPageOf(size);
            Click("Button2");
            m_rsaKeys = true;
        }
        RsaPaste(RsaControl::Memo_RsaData, bytes);
        RsaRunFigures f;
        f.encrypt = Timed("Button8");
        Check(Rsa().TextLength(RsaControl::Memo_RsaEncrypted) > bytes * 2, "the enciphered data is shown");
        f.sign = Timed("Button_RsaSign");
        Check(Rsa().TextLength(RsaControl::Memo_RsaSignature) > 0, "the signature is shown");
        f.verify = Timed("Button_RsaVerify");
        Check(m_form.findChild<QLabel*>(QStringLiteral("dxStatusBar1Panel1"))->text().contains("PASSED"),
              "the signature verifies");
        return f;
    }

    // Runs the event loop for the time given with a 10 ms heartbeat; the longest gap between beats.
    static double LongestStall(int ms) {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        double longest = 0;
        QTimer beat;
        beat.setInterval(10);
        beat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, static_cast<double>(now - last) / 1e6);
            last = now;
        });
        beat.start();
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        return longest;
    }

private:
    void Click(const char* button) {
        m_form.findChild<QAbstractButton*>(QString::fromLatin1(button))->click();
        Settle();
    }
    double Timed(const char* button) {
        QElapsedTimer t;
        t.start();
        Click(button);
        for (QAbstractScrollArea* memo :
             m_form.Rsa().CryptAndSignPage()->findChildren<QAbstractScrollArea*>()) {
            memo->viewport()->repaint();
        }
        return Ms(t);
    }
    static double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }
    static void Check(bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "failed: %s\n", what);
            std::exit(1);
        }
    }

    rz::TMainForm m_form;
    bool m_rsaKeys = false;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    std::vector<std::size_t> sizes;
    std::vector<std::string> parts;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!arg.empty() && arg.find_first_not_of("0123456789") == std::string::npos) {
            sizes.push_back(static_cast<std::size_t>(std::stoull(arg)) * 1024);
        } else {
            parts.push_back(arg);
        }
    }
    const auto wanted = [&parts](const char* part) {
        return parts.empty() || std::find(parts.begin(), parts.end(), part) != parts.end();
    };
    if (sizes.empty()) {
        sizes = {1024 * 1024, 10 * 1024 * 1024};
    }
    QTemporaryDir dir;
    // Key files of a folder of their own: none at the start, the user's left alone.
    rz::SetKeyFileBase(std::filesystem::path(dir.filePath(QStringLiteral("keys")).toStdString()));
    Bench bench(dir.filePath(QStringLiteral("bench.ini")));

    for (const std::size_t bytes : sizes) {
        const double kib = static_cast<double>(bytes) / 1024;
        if (wanted("paste")) {
            const auto [keys, button] = bench.Paste(bytes);
            std::printf("paste %6.0f KiB, one line: Ctrl+V %9.1f ms, Clipboard to Data %9.1f ms\n", kib, keys,
                        button);
            std::fflush(stdout);
        }
        if (wanted("keystroke")) {
            const auto [typed, notes] = bench.Keystroke(bytes, 32, 2);
            std::printf(
                "keystroke %6.0f KiB in lines, at the end: slowest %7.1f ms; longest stall once typing "
                "pauses %6.1f ms\n",
                kib, typed, notes);
            std::fflush(stdout);
        }
        if (wanted("keystroke-line")) {
            for (const auto& [where, name] :
                 {std::pair{0, "start "}, std::pair{1, "middle"}, std::pair{2, "end   "}}) {
                const auto [typed, notes] = bench.Keystroke(bytes, 0, where);
                std::printf(
                    "keystroke %6.0f KiB one line, at the %s: slowest %7.1f ms; longest stall once typing "
                    "pauses %6.1f ms\n",
                    kib, name, typed, notes);
                std::fflush(stdout);
            }
        }
        if (wanted("tools")) {
            for (const auto& [button, name] :
                 {std::pair{DesControl::Button_DataO_Copy2Clipboard, "I+O           "},
                  std::pair{DesControl::Button_O_Copy2Clipboard, "O             "},
                  std::pair{DesControl::Button_Copy2Data, "O to Data     "},
                  std::pair{DesControl::Button_Paste2Data, "Clipboard to Data"}}) {
                std::printf("tool %s %6.0f KiB: %8.1f ms\n", name, kib, bench.Tool(button, bytes));
                std::fflush(stdout);
            }
        }
        if (wanted("rsa-paste")) {
            for (const auto& [memo, name] :
                 {std::pair{RsaControl::Memo_RsaData, "Data"}, std::pair{RsaControl::Memo_Modulus, "N   "}}) {
                std::printf("rsa paste %6.0f KiB of text, one line, into %s: %9.1f ms\n", kib * 2, name,
                            bench.RsaPaste(memo, bytes));
                std::fflush(stdout);
            }
        }
        if (wanted("rsa-keystroke")) {
            std::printf("rsa keystroke %6.0f KiB of text, one line, at its end in Data: slowest %8.1f ms\n",
                        kib * 2, bench.RsaKeystroke(bytes));
            std::fflush(stdout);
        }
        if (wanted("rsa-run")) {
            const Bench::RsaRunFigures f = bench.RsaRun(bytes);
            std::printf(
                "rsa run %6.0f KiB of text, one line: Encrypt %9.1f ms, Sign %8.1f ms, Verify %8.1f ms\n",
                kib * 2, f.encrypt, f.sign, f.verify);
            std::fflush(stdout);
        }
        if (!wanted("run")) {
            continue;
        }
        for (const auto& [mode, name] : {std::pair{DesControl::RadioButton_3DesCBC, "3DES CBC"},
                                         std::pair{DesControl::RadioButton_AES128_ECB, "AES ECB "}}) {
            const Bench::RunFigures f = bench.Run(mode, bytes);
            std::printf("run %s %6.0f KiB: shown after %7.1f ms, longest stall %7.1f ms%s, writing the "
                        "result %6.1f ms\n",
                        name, kib, f.total, f.stall, f.stall > kStallMs ? " (over 100 ms)" : "", f.result);
            std::fflush(stdout);
        }
    }
    return 0;
}
