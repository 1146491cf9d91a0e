#include "app/rsa_pages.h"

#include "app/error_report.h"
#include "app/field_text.h"
#include "app/long_text_edit.h"
#include "core/errors.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace rz {

namespace {

using enum RsaControl;
using Handler = void (RsaPageModel::*)();

QString Name(RsaControl c) {
    return FromLatin1(ControlName(c));
}

// The name a user knows a field by, for error messages.
QString FieldName(RsaControl c) {
    switch (c) {
    case Memo_RsaData:
        return QStringLiteral("Data");
    case Memo_RsaEncrypted:
        return QStringLiteral("Encrypted");
    case Memo_RsaDecrypted:
        return QStringLiteral("Decrypted");
    case Memo_RsaSignature:
        return QStringLiteral("Sign");
    case Memo_Modulus:
        return QStringLiteral("N");
    case Memo_PrivateD:
        return QStringLiteral("D");
    case Memo_PublicE:
        return QStringLiteral("E");
    case TextEdit_PassPhrase:
        return QStringLiteral("pass phrase");
    case TextEdit_Iterations:
        return QStringLiteral("Prime Test Iterations");
    default:
        return Name(c).section(QLatin1Char('_'), 1).remove(QStringLiteral("Raw"));
    }
}

QLabel* MakeLabel(const char* name, const QString& caption, QWidget* page, QWidget* buddy = nullptr) {
    auto* label = new QLabel(caption, page);
    label->setObjectName(QString::fromLatin1(name));
    if (buddy != nullptr) {
        label->setBuddy(buddy);
    }
    return label;
}

QLabel* Heading(const char* name, const QString& caption, QWidget* page) {
    QLabel* label = MakeLabel(name, caption, page);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// Icons of the icon buttons: two sheets for a copy, an equals sign for a computation.
QIcon PaintedIcon(bool copy) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink(QStringLiteral("#303840"));
    if (copy) {
        painter.setPen(QPen(ink, 1.2));
        painter.setBrush(QColor(QStringLiteral("#d8e4f0")));
        painter.drawRect(QRectF(1.5, 1.5, 9, 10));
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(5.5, 4.5, 9, 10));
    } else {
        painter.setPen(QPen(ink, 2.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(3, 5.5), QPointF(13, 5.5));
        painter.drawLine(QPointF(3, 10.5), QPointF(13, 10.5));
    }
    return QIcon(pixmap);
}

// A row of a caption at the left and a length label at the right.
QHBoxLayout* CaptionRow(QWidget* caption, QWidget* length) {
    auto* row = new QHBoxLayout;
    row->addWidget(caption);
    row->addStretch(1);
    row->addWidget(length);
    return row;
}

} // namespace

RsaPages::RsaPages(QLabel* statusPanel, QWidget* parent)
    : QObject(parent), m_model(*this), m_status(statusPanel) {
    BuildRsaPage();
    BuildSignPage();
    BuildTheoryPage();
    m_model.Initialize();
    Connect();
}

template <class W, class... Args> W* RsaPages::Make(RsaControl c, QWidget* page, Args&&... args) {
    auto* w = new W(std::forward<Args>(args)..., page);
    w->setObjectName(Name(c));
    m_controls[static_cast<std::size_t>(c)] = w;
    return w;
}

template <class F> void RsaPages::Run(F&& handler) {
    Guarded(m_rsaPage->window(), std::forward<F>(handler));
}

// Numbers and data wrap at the field's edge, anywhere: a long unbroken line costs what is shown.
LongTextEdit* RsaPages::MakeMemo(RsaControl c, QWidget* page) {
    auto* memo = Make<LongTextEdit>(c, page, FieldName(c));
    memo->setFont(FixedFont());
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return memo;
}

QToolButton* RsaPages::MakeIconButton(const char* name, bool copy, const QString& what, QWidget* page) {
    auto* button = new QToolButton(page);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(PaintedIcon(copy));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(what);
    // A tooltip does not name a button for assistive technology.
    button->setAccessibleName(what);
    button->setAutoRaise(false);
    return button;
}

void RsaPages::BuildRsaPage() {
    m_rsaPage = new QWidget;
    m_rsaPage->setObjectName(QStringLiteral("TabSheet2"));
    auto* layout = new QVBoxLayout(m_rsaPage);

    auto* keySize = Make<QComboBox>(ComboBox_KeySize, m_rsaPage);
    for (const std::string_view item : kKeySizeItems) {
        keySize->addItem(QString::fromLatin1(item.data(), static_cast<qsizetype>(item.size())));
    }
    auto* iterations = Make<QLineEdit>(TextEdit_Iterations, m_rsaPage);
    iterations->setMaximumWidth(60);
    auto* generate = new QPushButton(QStringLiteral("Generate Key Pair"), m_rsaPage);
    generate->setObjectName(QStringLiteral("Button2"));
    auto* top = new QHBoxLayout;
    top->addWidget(MakeLabel("Label8", QStringLiteral("Key Size"), m_rsaPage, keySize));
    top->addWidget(keySize);
    top->addSpacing(16);
    top->addWidget(MakeLabel("Label7", QStringLiteral("Prime Test Iterations"), m_rsaPage, iterations));
    top->addWidget(iterations);
    top->addStretch(1);
    top->addWidget(generate);
    layout->addLayout(top);

    auto* passPhrase = Make<QLineEdit>(TextEdit_PassPhrase, m_rsaPage);
    passPhrase->setAccessibleName(QStringLiteral("Pass phrase of the key files"));
    passPhrase->setToolTip(
        QStringLiteral("Pass phrase handed to the keys (the key files are not enciphered)"));
    auto* load = new QPushButton(QStringLiteral("Load Key Pair"), m_rsaPage);
    load->setObjectName(QStringLiteral("Button11"));
    auto* save = new QPushButton(QStringLiteral("Save Key Pair"), m_rsaPage);
    save->setObjectName(QStringLiteral("Button12"));
    auto* files = new QHBoxLayout;
    files->addWidget(passPhrase, 1);
    files->addWidget(load);
    files->addWidget(save);
    layout->addLayout(files);

    m_subPages = new QTabWidget(m_rsaPage);
    m_subPages->setObjectName(QStringLiteral("PageControl2"));
    layout->addWidget(m_subPages, 1);

    // "Final Key Data": N, D and E, each with its length and its buttons.
    auto* final = new QWidget(m_subPages);
    final->setObjectName(QStringLiteral("TabSheet4"));
    auto* finalLayout = new QVBoxLayout(final);
    // Each number's memo holds a 1024-bit number at the default width in at most `lines` lines.
    const auto number = [this](QVBoxLayout* into, QWidget* page, RsaControl memo, const char* labelName,
                               const QString& caption, RsaControl length, const QList<QToolButton*>& buttons,
                               int lines) {
        LongTextEdit* edit = MakeMemo(memo, page);
        edit->setFixedHeight(edit->heightForRows(lines));
        QLabel* label = MakeLabel(labelName, caption, page, edit);
        auto* lengthLabel = Make<QLabel>(length, page);
        QPalette grey = lengthLabel->palette();
        grey.setColor(QPalette::WindowText, Qt::gray);
        lengthLabel->setPalette(grey);
        into->addLayout(CaptionRow(label, lengthLabel));
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        auto* column = new QVBoxLayout;
        for (QToolButton* b : buttons) {
            column->addWidget(b);
        }
        column->setAlignment(Qt::AlignTop);
        row->addLayout(column);
        into->addLayout(row);
        // The buttons were made first; Tab reaches them after their memo.
        QList<QWidget*> order{edit};
        order.append(QList<QWidget*>(buttons.begin(), buttons.end()));
        ChainTabOrder(order);
    };
    QToolButton* copyN = MakeIconButton("Button3", true, QStringLiteral("Copy N to the clipboard"), final);
    QToolButton* computeN =
        MakeIconButton("Button6", false, QStringLiteral("Compute N = P*Q from P and Q"), final);
    QToolButton* copyD = MakeIconButton("Button4", true, QStringLiteral("Copy D to the clipboard"), final);
    QToolButton* copyE = MakeIconButton("Button10", true, QStringLiteral("Copy E to the clipboard"), final);
    finalLayout->addWidget(
        Heading("Label17", QStringLiteral("Modulus (common for Private and Public keys)"), final));
    number(finalLayout, final, Memo_Modulus, "Label11", QStringLiteral("N"), Label_LenModulus,
           {copyN, computeN}, 6);
    finalLayout->addWidget(Heading("Label9", QStringLiteral("Private Key"), final));
    number(finalLayout, final, Memo_PrivateD, "Label12", QStringLiteral("D"), Label_LenPrivateD, {copyD}, 6);
    finalLayout->addWidget(Heading("Label10", QStringLiteral("Public Key"), final));
    number(finalLayout, final, Memo_PublicE, "Label24", QStringLiteral("E"), Label_LenPublicE, {copyE}, 3);
    finalLayout->addStretch(1);
    m_subPages->addTab(final, QStringLiteral("Final Key Data"));

    // "Raw Key Data": the primes and the components of the Chinese remainder form.
    auto* raw = new QWidget(m_subPages);
    raw->setObjectName(QStringLiteral("TabSheet6"));
    auto* rawLayout = new QVBoxLayout(raw);
    QToolButton* computeP1Q1 =
        MakeIconButton("Button5", false, QStringLiteral("Compute P1Q1 = (P-1)*(Q-1) from P and Q"), raw);
    const struct {
        RsaControl memo;
        const char* label;
        const char* caption;
        RsaControl length;
        int lines;
    } rows[] = {
        {Memo_RawP, "Label15", "P", Label_LenRawP, 3},
        {Memo_RawQ, "Label13", "Q", Label_LenRawQ, 3},
        {Memo_RawPQ, "Label26", "PQ", Label_LenRawPQ, 3},
        {Memo_RawDP1, "Label28", "DP1", Label_LenRawDP1, 3},
        {Memo_RawDQ1, "Label30", "DQ1", Label_LenRawDQ1, 3},
        {Memo_RawP1Q1, "Label16", "P1Q1", Label_LenRawP1Q1, 5},
    };
    for (const auto& r : rows) {
        number(rawLayout, raw, r.memo, r.label, QString::fromLatin1(r.caption), r.length,
               r.memo == Memo_RawP1Q1 ? QList<QToolButton*>{computeP1Q1} : QList<QToolButton*>{}, r.lines);
    }
    rawLayout->addStretch(1);
    m_subPages->addTab(raw, QStringLiteral("Raw Key Data"));

    // Always checked: the copy buttons reverse the byte order.
    auto* reversed = Make<QCheckBox>(CheckBox_CopyReversed, m_rsaPage);
    reversed->setText(QStringLiteral("Copy Reversed"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(reversed);
    layout->addLayout(bottom);

    const std::pair<QAbstractButton*, Handler> handlers[] = {
        {generate, &RsaPageModel::Button2Click}, {load, &RsaPageModel::Button11Click},
        {save, &RsaPageModel::Button12Click},    {copyN, &RsaPageModel::Button3Click},
        {copyD, &RsaPageModel::Button4Click},    {copyE, &RsaPageModel::Button10Click},
        {computeN, &RsaPageModel::Button6Click}, {computeP1Q1, &RsaPageModel::Button5Click},
    };
    for (const auto& [button, handler] : handlers) {
        connect(button, &QAbstractButton::clicked, this,
                [this, h = handler] { Run([this, h] { (m_model.*h)(); }); });
    }
}

void RsaPages::BuildSignPage() {
    m_signPage = new QWidget;
    m_signPage->setObjectName(QStringLiteral("TabSheet5"));
    auto* layout = new QVBoxLayout(m_signPage);
    const auto lengthLabel = [this](RsaControl c) {
        auto* label = Make<QLabel>(c, m_signPage);
        QPalette grey = label->palette();
        grey.setColor(QPalette::WindowText, Qt::gray);
        label->setPalette(grey);
        return label;
    };

    LongTextEdit* data = MakeMemo(Memo_RsaData, m_signPage);
    auto* text = Make<QRadioButton>(RadioButton_RsaText, m_signPage);
    text->setText(QStringLiteral("Text"));
    auto* hex = Make<QRadioButton>(RadioButton_RsaHex, m_signPage);
    hex->setText(QStringLiteral("Hex"));
    auto* form = new QButtonGroup(this);
    form->addButton(text);
    form->addButton(hex);
    auto* dataRow = CaptionRow(MakeLabel("Label18", QStringLiteral("Data"), m_signPage, data),
                               lengthLabel(Label_RsaPlainLength));
    dataRow->insertSpacing(1, 12);
    dataRow->insertWidget(2, text);
    dataRow->insertWidget(3, hex);
    layout->addLayout(dataRow);
    layout->addWidget(data, 3);

    const auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, m_signPage);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    QPushButton* encrypt = button("Button8", QStringLiteral("Encrypt"));
    QPushButton* decrypt = button("Button9", QStringLiteral("Decrypt"));
    QPushButton* sign = button("Button_RsaSign", QStringLiteral("Sign"));
    QPushButton* verify = button("Button_RsaVerify", QStringLiteral("Verify"));
    auto* hash = Make<QComboBox>(ComboBox_Hash, m_signPage);
    for (const std::string_view item : kHashItems) {
        hash->addItem(QString::fromLatin1(item.data(), static_cast<qsizetype>(item.size())));
    }
    auto* actions = new QHBoxLayout;
    actions->addWidget(encrypt);
    actions->addWidget(decrypt);
    actions->addStretch(1);
    actions->addWidget(MakeLabel("Label22", QStringLiteral("Hash"), m_signPage, hash));
    actions->addWidget(hash);
    actions->addWidget(sign);
    actions->addWidget(verify);
    layout->addLayout(actions);
    ChainTabOrder({text, hex, data});
    ChainTabOrder({decrypt, hash});

    const struct {
        RsaControl memo;
        const char* label;
        const char* caption;
        RsaControl length;
        int stretch;
    } outputs[] = {
        {Memo_RsaEncrypted, "Label19", "Encrypted", Label_RsaEncLength, 3},
        {Memo_RsaDecrypted, "Label21", "Decrypted", Label_RsaDecLength, 2},
        {Memo_RsaSignature, "Label20", "Sign", Label_RsaSignLength, 3},
    };
    for (const auto& o : outputs) {
        LongTextEdit* memo = MakeMemo(o.memo, m_signPage);
        layout->addLayout(CaptionRow(MakeLabel(o.label, QString::fromLatin1(o.caption), m_signPage, memo),
                                     lengthLabel(o.length)));
        layout->addWidget(memo, o.stretch);
    }

    const std::pair<QAbstractButton*, Handler> handlers[] = {
        {encrypt, &RsaPageModel::Button8Click},
        {decrypt, &RsaPageModel::Button9Click},
        {sign, &RsaPageModel::Button_RsaSignClick},
        {verify, &RsaPageModel::Button_RsaVerifyClick},
    };
    for (const auto& [b, handler] : handlers) {
        connect(b, &QAbstractButton::clicked, this,
                [this, h = handler] { Run([this, h] { (m_model.*h)(); }); });
    }
    // Text and Hex follow their checked state however it changes.
    for (QAbstractButton* b : {text, hex}) {
        connect(b, &QAbstractButton::toggled, this, [this](bool checked) {
            if (checked) {
                Run([this] { m_model.RadioButton_RsaTextClick(); });
            }
        });
    }
}

void RsaPages::BuildTheoryPage() {
    m_theoryPage = new QWidget;
    m_theoryPage->setObjectName(QStringLiteral("TabSheet3"));
    auto* layout = new QVBoxLayout(m_theoryPage);
    // The explanation is partly in Russian: a text document of Qt's, read-only and not wrapped.
    auto* memo = Make<QPlainTextEdit>(Memo1, m_theoryPage);
    memo->setFont(FixedFont());
    memo->setTabChangesFocus(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setAccessibleName(QStringLiteral("RSA theory: explanation and demonstration"));
    QPalette tip = memo->palette();
    tip.setColor(QPalette::Base, tip.color(QPalette::ToolTipBase));
    tip.setColor(QPalette::Text, tip.color(QPalette::ToolTipText));
    memo->setPalette(tip);
    layout->addWidget(memo, 1);
    auto* test = Make<QPushButton>(Button7, m_theoryPage);
    test->setText(QStringLiteral("Test"));
    test->setToolTip(QStringLiteral("Append a numeric demonstration of the example key"));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(test);
    layout->addLayout(row);
    connect(test, &QPushButton::clicked, this, [this] { Run([this] { m_model.Button7Click(); }); });
}

void RsaPages::Connect() {
    for (const MemoLength& m : kMemoLengths) {
        connect(static_cast<LongTextEdit*>(Control(m.memo)), &LongTextEdit::textChanged, this,
                [this] { Run([this] { m_model.MemoPropertiesChange(); }); });
    }
}

// ---- IRsaPageView ----

QString RsaPages::RawText(RsaControl c) const {
    QWidget* w = Control(c);
    if (std::optional<QString> text = EditText(w)) {
        return *std::move(text);
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
        return label->text();
    }
    return {};
}

std::string RsaPages::Text(RsaControl c) const {
    if (const auto* memo = qobject_cast<const LongTextEdit*>(Control(c))) {
        return memo->latin1Text("\r\n");
    }
    const QString text = RawText(c);
    if (c == Memo1) {
        return text.toStdString();
    }
    return ToLatin1(text, FieldName(c));
}

std::size_t RsaPages::TextLength(RsaControl c) const {
    if (const auto* memo = qobject_cast<const LongTextEdit*>(Control(c))) {
        // Line breaks count two, as CR LF in the text.
        return static_cast<std::size_t>(memo->characterCount() + memo->lineCount() - 1);
    }
    return static_cast<std::size_t>(RawText(c).size());
}

void RsaPages::SetText(RsaControl c, const std::string& text) {
    const std::string_view shown = UpToNul(text);
    if (auto* memo = qobject_cast<LongTextEdit*>(Control(c))) {
        const QSignalBlocker block(memo);
        memo->setLatin1Text(shown);
        return;
    }
    // Memo1 holds UTF-8.
    const QString value = c == Memo1 ? QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()))
                                     : FromLatin1(shown);
    if (!SetEditText(Control(c), value)) {
        if (auto* label = qobject_cast<QLabel*>(Control(c))) {
            const QSignalBlocker block(label);
            label->setText(value);
        }
    }
}

void RsaPages::AppendLine(RsaControl memo, const std::string& line) {
    if (auto* edit = qobject_cast<QPlainTextEdit*>(Control(memo))) {
        const QSignalBlocker block(edit);
        edit->appendPlainText(memo == Memo1 ? QString::fromStdString(line) : FromLatin1(line));
    }
}

int RsaPages::ItemIndex(RsaControl combo) const {
    auto* box = qobject_cast<QComboBox*>(Control(combo));
    return box != nullptr ? box->currentIndex() : -1;
}

void RsaPages::SetItemIndex(RsaControl combo, int index) {
    if (auto* box = qobject_cast<QComboBox*>(Control(combo))) {
        const QSignalBlocker block(box);
        box->setCurrentIndex(index);
    }
}

bool RsaPages::Checked(RsaControl c) const {
    auto* b = qobject_cast<QAbstractButton*>(Control(c));
    return b != nullptr && b->isChecked();
}

void RsaPages::SetChecked(RsaControl c, bool on) {
    if (auto* b = qobject_cast<QAbstractButton*>(Control(c))) {
        const QSignalBlocker block(b);
        b->setChecked(on);
    }
}

bool RsaPages::Enabled(RsaControl c) const {
    return !Control(c)->testAttribute(Qt::WA_ForceDisabled);
}

void RsaPages::SetEnabled(RsaControl c, bool on) {
    Control(c)->setEnabled(on);
}

void RsaPages::SetStatusText(const std::string& text) {
    m_status->setText(FromLatin1(text));
}

void RsaPages::SetStatusColor(StatusColor color) {
    QPalette palette = m_status->palette();
    palette.setColor(QPalette::WindowText, color == StatusColor::Red ? Qt::red : Qt::black);
    m_status->setPalette(palette);
}

void RsaPages::SetBusyCursor(bool busy) {
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void RsaPages::Repaint() {
    // Paints what changed; user input waits until the action is over.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void RsaPages::SetClipboardText(const std::string& text) {
    QGuiApplication::clipboard()->setText(FromLatin1(text));
}

} // namespace rz
