// Figures of the "DES" page as a user meets them, on Qt's offscreen platform: pasting one unbroken
// hexadecimal line, one keystroke in large data, and a run of triple DES CBC and AES ECB, with the
// event loop's longest stall during the run measured by a 10 ms timer's heartbeat.
//
//   bench_window [paste] [keystroke] [run] [sizes in KiB of data bytes...]
//
// Without names every part runs; without sizes 1024 and 10240 KiB.
//
// Data of n bytes is 2n hexadecimal digits. Run and keystroke data are lines of 32 bytes; the
// paste is one line without a break.
#include "app/des_page.h"
#include "app/error_report.h"
#include "app/main_window.h"
#include "model/des_controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace {

using rz::DesControl;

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

    QWidget* Control(DesControl c) { return m_form.Des().Control(c); }
    QPlainTextEdit* Memo(DesControl c) { return static_cast<QPlainTextEdit*>(Control(c)); }

    // Handles what is pending (objects left for deletion too, as the main event loop would) and
    // paints the Data and Result fields.
    void Settle() {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Memo(DesControl::Memo_Data)->viewport()->repaint();
        Memo(DesControl::Memo_Result)->viewport()->repaint();
        QApplication::processEvents();
    }

    void SetData(const QString& text) {
        m_form.Des().Model().TypeText(DesControl::Memo_Data, text.toStdString());
        Settle();
    }

    // Ctrl+V of one unbroken line into the empty Data field, and the "Clipboard to Data" button.
    std::pair<double, double> Paste(std::size_t bytes) {
        const QString line = HexDigits(bytes, 0);
        QGuiApplication::clipboard()->setText(line);
        SetData(QString());
        QPlainTextEdit* data = Memo(DesControl::Memo_Data);
        data->setFocus();
        QElapsedTimer t;
        t.start();
        QTest::keyClick(data, Qt::Key_V, Qt::ControlModifier);
        Settle();
        const double keys = Ms(t);
        Check(data->document()->characterCount() == line.size() + 1, "Ctrl+V pasted the line");
        SetData(QString());
        t.start();
        static_cast<QAbstractButton*>(Control(DesControl::Button_Paste2Data))->click();
        Settle();
        const double button = Ms(t);
        Check(data->document()->characterCount() == line.size() + 1, "the button pasted the line");
        return {keys, button};
    }

    // The slowest of a few keystrokes typed at the end of the data and in its middle, and the
    // longest stall of the event loop in the 1.5 s after the last (the Data field's note).
    std::pair<double, double> Keystroke(std::size_t bytes, std::size_t bytesPerLine) {
        SetData(HexDigits(bytes, bytesPerLine));
        QPlainTextEdit* data = Memo(DesControl::Memo_Data);
        data->setFocus();
        double worst = 0;
        for (int middle = 0; middle < 2; ++middle) {
            QTextCursor cursor = data->textCursor();
            if (middle != 0) {
                cursor.setPosition(data->document()->characterCount() / 2);
            } else {
                cursor.movePosition(QTextCursor::End);
            }
            data->setTextCursor(cursor);
            Settle();
            // Whatever the new text started (the Data field's note) ends before the typing.
            LongestStall(1500);
            for (int i = 0; i < 5; ++i) {
                QElapsedTimer t;
                t.start();
                QTest::keyClick(data, i % 2 == 0 ? Qt::Key_A : Qt::Key_Backspace);
                Settle();
                worst = std::max(worst, Ms(t));
            }
        }
        const double notes = LongestStall(1500);
        const QString shown = static_cast<QLabel*>(Control(DesControl::Label_Length))->text();
        Check(shown.startsWith(QString::number(bytes) + QLatin1Char('B')) ||
                  shown.startsWith(QString::number(bytes + 1) + QLatin1Char('B')),
              "the length label follows the typing");
        return {worst, notes};
    }

    struct RunFigures {
        double total = 0;  // click to result shown, buttons free again
        double stall = 0;  // longest gap between heartbeats, apart from the one writing the result
        double result = 0; // the gap holding the write of the result
    };

    RunFigures Run(DesControl mode, std::size_t bytes) {
        rz::DesPageModel& model = m_form.Des().Model();
        model.ClickRadio(mode);
        model.TypeText(DesControl::TextEdit_KeyA, "0123456789ABCDEF");
        model.TypeText(DesControl::TextEdit_KeyB, "FEDCBA9876543210");
        model.TypeText(DesControl::TextEdit_KeyC, "");
        model.TypeText(DesControl::TextEdit_IV, "0011223344556677");
        m_form.Des().ShowNotes();
        SetData(HexDigits(bytes, 32));
        model.ShowResult({});
        Settle();

        QTextDocument* result = Memo(DesControl::Memo_Result)->document();
        auto* encrypt = static_cast<QAbstractButton*>(Control(DesControl::Button_Encrypt));
        Check(encrypt->isEnabled(), "Encrypt is enabled");

        QElapsedTimer clock;
        std::vector<std::pair<qint64, qint64>> gaps; // (from, to) in ns
        qint64 lastBeat = 0;
        qint64 resultWritten = -1;
        bool clicked = false;
        const QMetaObject::Connection written = QObject::connect(
            result, &QTextDocument::contentsChanged, [&] { resultWritten = clock.nsecsElapsed(); });
        QTimer beat;
        beat.setInterval(10);
        beat.setTimerType(Qt::PreciseTimer);
        QEventLoop loop;
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            gaps.emplace_back(lastBeat, now);
            lastBeat = now;
            if (clicked && resultWritten >= 0 && encrypt->isEnabled() &&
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
        QObject::disconnect(written);
        RunFigures f;
        f.total = static_cast<double>(resultWritten) / 1e6;
        for (const auto& [from, to] : gaps) {
            const double ms = static_cast<double>(to - from) / 1e6;
            if (resultWritten > from && resultWritten <= to) {
                f.result = ms;
            } else {
                f.stall = std::max(f.stall, ms);
            }
        }
        Check(result->characterCount() > static_cast<int>(bytes * 3), "the result is shown");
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
    static double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }
    static void Check(bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "failed: %s\n", what);
            std::exit(1);
        }
    }

    rz::TMainForm m_form;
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
    Bench bench(dir.filePath(QStringLiteral("bench.ini")));

    for (const std::size_t bytes : sizes) {
        const double kib = static_cast<double>(bytes) / 1024;
        if (wanted("paste")) {
            const auto [keys, button] = bench.Paste(bytes);
            std::printf("paste %6.0f KiB, one line: Ctrl+V %9.1f ms, Clipboard to Data %9.1f ms\n", kib, keys,
                        button);
            std::fflush(stdout);
        }
        for (const auto& [part, bytesPerLine, shape] :
             {std::tuple{"keystroke", std::size_t{32}, "in lines"},
              std::tuple{"keystroke-line", std::size_t{0}, "one line"}}) {
            if (wanted(part)) {
                const auto [typed, notes] = bench.Keystroke(bytes, bytesPerLine);
                std::printf(
                    "keystroke %6.0f KiB %s: slowest %7.1f ms; longest stall once typing pauses %6.1f ms\n",
                    kib, shape, typed, notes);
                std::fflush(stdout);
            }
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
