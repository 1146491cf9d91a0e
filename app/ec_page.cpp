#include "app/ec_page.h"

#include "app/error_report.h"
#include "app/field_text.h"
#include "app/long_text_edit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <system_error>

namespace rz {

namespace {

using enum EcControl;

QString ObjectName(EcControl c) {
    const std::string_view name = EcControlName(c);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// The items keep their texts exactly, line feed included; they are shown without it, on one line.
QString OneLine(QString text) {
    while (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    return text;
}

class CurveDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = OneLine(option->text);
    }
};

class CurveComboBox final : public QComboBox {
public:
    explicit CurveComboBox(QWidget* parent) : QComboBox(parent) { setItemDelegate(new CurveDelegate(this)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        option.currentText = OneLine(option.currentText);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

} // namespace

EcPage::EcPage(QWidget* parent) : QWidget(parent), m_model(*this) {
    BuildWidgets();
    BuildLayout();
    m_model.Initialize();
    ShowFolder();
    connect(static_cast<QPushButton*>(Control(Button1)), &QPushButton::clicked, this,
            [this] { Button1Click(); });
}

EcPage::~EcPage() {
    m_cancel = true;
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void EcPage::BuildWidgets() {
    const auto make = [this](EcControl c, QWidget* w) {
        w->setObjectName(ObjectName(c));
        m_controls[static_cast<std::size_t>(c)] = w;
    };
    make(Label14, new QLabel(this));

    auto* curves = new CurveComboBox(this);
    curves->setEditable(false);
    for (std::size_t i = 0; i < kEcCurves.size(); ++i) {
        curves->addItem(FromLatin1(EcCurveItem(i)));
    }
    curves->setAccessibleName(QStringLiteral("Curve"));
    curves->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    curves->setMinimumContentsLength(24);
    make(ComboBox1, curves);

    auto* generate = new QPushButton(QStringLiteral("Generate Key Pair"), this);
    generate->setAccessibleName(QStringLiteral("Generate Key Pair"));
    make(Button1, generate);

    auto* result = new QLabel(this);
    result->setAccessibleName(QStringLiteral("Run result"));
    result->setMinimumWidth(result->fontMetrics().horizontalAdvance(QStringLiteral("Done")) + 4);
    make(Label_res, result);

    auto* parameters = new QLabel(this);
    parameters->setFont(FixedFont());
    parameters->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    parameters->setAccessibleName(QStringLiteral("Curve parameters"));
    make(Label27, parameters);

    for (const auto& [memo, name] : {std::pair{Memo_EC_Private, "Private key"},
                                     {Memo_EC_Public_X, "Public key X"},
                                     {Memo_EC_Public_Y, "Public key Y"}}) {
        // Fields for long text: whatever is pasted into them, however long its lines, costs what is shown.
        auto* edit = new LongTextEdit(QString::fromLatin1(name), this);
        edit->setFont(FixedFont());
        edit->setAccessibleName(QString::fromLatin1(name));
        // Room for the longest key, 72 bytes, in a few lines.
        edit->setFixedHeight(edit->heightForRows(4));
        make(memo, edit);
    }

    m_folderLabel = new QLabel(this);
    m_folderLabel->setObjectName(QStringLiteral("Label_EC_Folder"));
    m_folderLabel->setWordWrap(true);
    m_folderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPalette grey = m_folderLabel->palette();
    grey.setColor(QPalette::WindowText, Qt::darkGray);
    m_folderLabel->setPalette(grey);
}

void EcPage::BuildLayout() {
    auto* top = new QHBoxLayout;
    auto* caption = static_cast<QLabel*>(Control(Label14));
    caption->setBuddy(Control(ComboBox1));
    top->addWidget(caption);
    top->addWidget(Control(ComboBox1), 1);
    top->addWidget(Control(Button1));
    top->addWidget(Control(Label_res));

    auto* grid = new QGridLayout;
    auto* parametersCaption = new QLabel(QStringLiteral("Curve parameters:"), this);
    parametersCaption->setBuddy(Control(Label27));
    grid->addWidget(parametersCaption, 0, 0);
    grid->addWidget(Control(Label27), 0, 1);
    int row = 1;
    for (const auto& [memo, caption] : {std::pair{Memo_EC_Private, "&Private key:"},
                                        {Memo_EC_Public_X, "Public key &X:"},
                                        {Memo_EC_Public_Y, "Public key &Y:"}}) {
        auto* label = new QLabel(QString::fromLatin1(caption), this);
        label->setBuddy(Control(memo));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(label, row, 0);
        grid->addWidget(Control(memo), row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addLayout(top);
    page->addLayout(grid);
    page->addWidget(m_folderLabel);
    page->addStretch(1);
}

void EcPage::ShowFolder() {
    const QString folder = QString::fromStdString(m_model.Folder().string());
    m_folderLabel->setText(QStringLiteral("The tool's files stay in %1").arg(folder));
    const QString tip =
        QStringLiteral("Runs the OpenSSL tool in %1; its PEM and DER files stay there").arg(folder);
    Control(Button1)->setToolTip(tip);
    Control(Label_res)->setToolTip(tip);
}

void EcPage::SetTool(const std::string& tool) {
    m_model.SetTool(tool);
}

std::string EcPage::Text(EcControl c) const {
    const QWidget* w = Control(c);
    const QString name = w->accessibleName();
    if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
        return ToLatin1(combo->currentText(), name);
    }
    if (const auto* memo = qobject_cast<const LongTextEdit*>(w)) {
        return memo->latin1Text("\n");
    }
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        return ToLatin1(label->text(), name);
    }
    return ToLatin1(static_cast<const QPushButton*>(w)->text(), name);
}

void EcPage::SetText(EcControl c, const std::string& text) {
    QWidget* w = Control(c);
    const QString value = FromLatin1(text);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        combo->setCurrentIndex(combo->findText(value, Qt::MatchExactly));
    } else if (auto* memo = qobject_cast<LongTextEdit*>(w)) {
        memo->setLatin1Text(text);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(value);
    } else {
        static_cast<QPushButton*>(w)->setText(value);
    }
}

bool EcPage::Enabled(EcControl c) const {
    return Control(c)->isEnabled();
}

void EcPage::SetEnabled(EcControl c, bool on) {
    Control(c)->setEnabled(on);
}

void EcPage::Button1Click() {
    Guarded(this, [this] {
        std::optional<EcRun> run = m_model.BeginRun();
        if (!run) {
            return;
        }
        if (m_worker.joinable()) {
            m_worker.join();
        }
        m_cancel = false;
        setCursor(Qt::BusyCursor);
        try {
            m_worker = std::thread([this, run = std::move(*run)] {
                EcRunOutcome outcome = EcPageModel::RunCommands(run, &m_cancel);
                QMetaObject::invokeMethod(
                    this, [this, outcome = std::move(outcome)]() mutable { RunFinished(std::move(outcome)); },
                    Qt::QueuedConnection);
            });
        } catch (const std::system_error& e) {
            RunFinished({std::string("Cannot start the run: ") + e.what(), {}});
        }
    });
}

void EcPage::RunFinished(EcRunOutcome outcome) {
    if (m_worker.joinable()) {
        m_worker.join();
    }
    unsetCursor();
    Guarded(this, [&] { m_model.FinishRun(std::move(outcome)); });
}

} // namespace rz
