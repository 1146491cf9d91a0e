#include "app/payments_page.h"

#include "app/error_report.h"
#include "app/field_text.h"
#include "app/settings_file.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace rz {

namespace {

using enum PaymentsControl;

constexpr char kInterface[] = "Interface";

// Input fields: the characters they take at most and the digits they are sized for.
struct FieldSpec {
    PaymentsControl control;
    int maxLength;
    int digits;
    bool readOnly;
    const char* accessibleName;
};

// Lengths leave room for blanks between digit groups; the actions ignore blanks.
constexpr FieldSpec kFields[] = {
    {Edit_Pin, 12, 12, false, "PIN"},
    {Edit_Pan, 23, 19, false, "PAN"},
    {Edit_Fill, 19, 16, false, "Fill"},
    {Edit_PinKey, 58, 48, false, "PIN key"},
    {Edit_ClearBlock, 39, 32, false, "Clear block"},
    {Edit_EncipheredBlock, 39, 32, false, "Enciphered block"},
    {Edit_PinRead, 12, 12, true, "PIN read"},
    {Edit_CardNumber, 23, 19, false, "Card number"},
    {Edit_CardResult, 80, 48, true, "Card number result"},
    {Edit_PanField, 16, 16, true, "PAN field, formats 0 and 3"},
    {Edit_PanField4, 32, 32, true, "PAN field, format 4"},
    {Edit_Component1, 58, 48, false, "Component 1"},
    {Edit_Component2, 58, 48, false, "Component 2"},
    {Edit_Component3, 58, 48, false, "Component 3"},
    {Edit_CombinedKey, 48, 48, true, "Combined key"},
    {Edit_Kcv1, 6, 6, true, "Check value of component 1"},
    {Edit_Kcv2, 6, 6, true, "Check value of component 2"},
    {Edit_Kcv3, 6, 6, true, "Check value of component 3"},
    {Edit_CombinedKcv, 6, 6, true, "Check value of the combined key"},
    {Edit_Parity1, 16, 13, true, "Parity of component 1"},
    {Edit_Parity2, 16, 13, true, "Parity of component 2"},
    {Edit_Parity3, 16, 13, true, "Parity of component 3"},
    {Edit_CombinedParity, 16, 13, true, "Parity of the combined key"},
};

} // namespace

PaymentsPage::PaymentsPage(QWidget* parent) : QWidget(parent), m_model(*this) {
    BuildWidgets();
    BuildLayout();
    m_model.Initialize();
    Connect();
}

template <class F> void PaymentsPage::Run(F&& handler) {
    Guarded(this, std::forward<F>(handler));
}

QPushButton* PaymentsPage::MakeButton(const char* name, const QString& caption,
                                      const QString& accessibleName) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(accessibleName);
    b->setAutoDefault(false);
    return b;
}

void PaymentsPage::BuildWidgets() {
    const QFont fixed = FixedFont();
    const QFontMetrics metrics(fixed);
    for (const FieldSpec& f : kFields) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(FromLatin1(ControlName(f.control)));
        edit->setFont(fixed);
        edit->setMaxLength(f.maxLength);
        edit->setReadOnly(f.readOnly);
        edit->setAccessibleName(QString::fromLatin1(f.accessibleName));
        const int width = metrics.horizontalAdvance(QString(f.digits, QLatin1Char('0'))) + 16;
        edit->setMinimumWidth(width);
        edit->setMaximumWidth(f.control == Edit_CardResult ? QWIDGETSIZE_MAX : width + width / 4);
        m_controls[static_cast<std::size_t>(f.control)] = edit;
    }
    static_cast<QLineEdit*>(Control(Edit_Fill))->setPlaceholderText(QStringLiteral("random"));
    Control(Edit_Fill)->setToolTip(
        QStringLiteral("Format 1: the digits after the PIN; format 3: the nibbles A to F after the PIN; "
                       "format 4: the 16 nibbles of the second half. Empty: random."));
    static_cast<QLineEdit*>(Control(Edit_Component3))->setPlaceholderText(QStringLiteral("optional"));

    const auto combo = [this](PaymentsControl c, const auto& captions, const char* accessibleName) {
        auto* box = new QComboBox(this);
        box->setObjectName(FromLatin1(ControlName(c)));
        box->setAccessibleName(QString::fromLatin1(accessibleName));
        for (const std::string_view caption : captions) {
            box->addItem(FromLatin1(caption));
        }
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        m_controls[static_cast<std::size_t>(c)] = box;
    };
    combo(ComboBox_PinFormat, kPinFormatCaptions, "PIN block format");
    combo(ComboBox_ComponentLength, kComponentLengthCaptions, "Length of generated components");

    m_build = MakeButton("Button_Build", QStringLiteral("&Build"), QStringLiteral("Build the PIN block"));
    m_encipher = MakeButton("Button_Encipher", QStringLiteral("E&ncipher"),
                            QStringLiteral("Encipher the clear block"));
    m_decipher = MakeButton("Button_Decipher", QStringLiteral("&Decipher"),
                            QStringLiteral("Decipher the enciphered block"));
    m_readClear = MakeButton("Button_ReadClear", QStringLiteral("Read c&lear"),
                             QStringLiteral("Read the PIN of the clear block"));
    m_readEnciphered = MakeButton("Button_ReadEnciphered", QStringLiteral("Read enci&phered"),
                                  QStringLiteral("Read the PIN of the enciphered block"));
    m_checkDigit = MakeButton("Button_CheckDigit", QStringLiteral("C&heck digit"),
                              QStringLiteral("Luhn check digit to append"));
    m_validate = MakeButton("Button_Validate", QStringLiteral("&Validate"),
                            QStringLiteral("Validate the card number"));
    m_combine =
        MakeButton("Button_Combine", QStringLiteral("Co&mbine"), QStringLiteral("Combine the components"));
    for (std::size_t i = 0; i < m_generate.size(); ++i) {
        const QString n = QString::number(i + 1);
        m_generate[i] = MakeButton(("Button_Generate" + std::to_string(i + 1)).c_str(),
                                   QStringLiteral("Generate"), QStringLiteral("Generate component ") + n);
    }
    for (std::size_t i = 0; i < m_adjustParity.size(); ++i) {
        const bool combined = i == 3;
        m_adjustParity[i] =
            MakeButton(combined ? "Button_AdjustParityCombined"
                                : ("Button_AdjustParity" + std::to_string(i + 1)).c_str(),
                       QStringLiteral("Adjust parity"),
                       combined ? QStringLiteral("Adjust the parity of the combined key")
                                : QStringLiteral("Adjust the parity of component ") + QString::number(i + 1));
    }
}

void PaymentsPage::BuildLayout() {
    auto* page = new QVBoxLayout(this);
    // Tab goes through the controls in the order they are placed: line by line, left to right.
    QList<QWidget*> order;
    const auto placed = [&order](QWidget* w) {
        order << w;
        return w;
    };

    auto* pin = new QGroupBox(QStringLiteral("PIN block (ISO 9564-1)"), this);
    auto* pinGrid = new QGridLayout(pin);
    const std::array<std::pair<PaymentsControl, const char*>, 5> inputs = {{{ComboBox_PinFormat, "&Format"},
                                                                            {Edit_Pin, "P&IN"},
                                                                            {Edit_Pan, "P&AN"},
                                                                            {Edit_Fill, "F&ill"},
                                                                            {Edit_PinKey, "PIN &key"}}};
    int row = 0;
    for (const auto& [control, caption] : inputs) {
        pinGrid->addWidget(FieldLabel(QString::fromLatin1(caption), Control(control)), row, 0);
        pinGrid->addWidget(placed(Control(control)), row++, 1, Qt::AlignLeft);
    }
    auto* pinButtons = new QHBoxLayout;
    for (QPushButton* b : {m_build, m_encipher, m_decipher, m_readClear, m_readEnciphered}) {
        pinButtons->addWidget(placed(b));
    }
    pinButtons->addStretch(1);
    pinGrid->addLayout(pinButtons, row++, 0, 1, 2);
    const std::array<std::pair<PaymentsControl, const char*>, 3> outputs = {
        {{Edit_ClearBlock, "&Clear block"},
         {Edit_EncipheredBlock, "&Enciphered block"},
         {Edit_PinRead, "PIN &read"}}};
    for (const auto& [control, caption] : outputs) {
        pinGrid->addWidget(FieldLabel(QString::fromLatin1(caption), Control(control)), row, 0);
        pinGrid->addWidget(placed(Control(control)), row++, 1, Qt::AlignLeft);
    }
    pinGrid->setColumnStretch(1, 1);
    page->addWidget(pin);

    auto* card = new QGroupBox(QStringLiteral("Card number (Luhn)"), this);
    auto* cardGrid = new QGridLayout(card);
    cardGrid->addWidget(FieldLabel(QStringLiteral("N&umber"), Control(Edit_CardNumber)), 0, 0);
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(placed(Control(Edit_CardNumber)));
    numberRow->addWidget(placed(m_checkDigit));
    numberRow->addWidget(placed(m_validate));
    numberRow->addStretch(1);
    cardGrid->addLayout(numberRow, 0, 1);
    const std::array<std::pair<PaymentsControl, const char*>, 3> cardOutputs = {
        {{Edit_CardResult, "Res&ult"}, {Edit_PanField, "PAN field 0, 3"}, {Edit_PanField4, "PAN field 4"}}};
    row = 1;
    for (const auto& [control, caption] : cardOutputs) {
        cardGrid->addWidget(FieldLabel(QString::fromLatin1(caption), Control(control)), row, 0);
        // The result's sentence takes the whole width.
        cardGrid->addWidget(placed(Control(control)), row++, 1,
                            control == Edit_CardResult ? Qt::Alignment() : Qt::AlignLeft);
    }
    cardGrid->setColumnStretch(1, 1);
    page->addWidget(card);

    auto* keys = new QGroupBox(QStringLiteral("Key components"), this);
    auto* keyGrid = new QGridLayout(keys);
    keyGrid->setVerticalSpacing(2);
    const std::array<const char*, 4> rowCaptions = {"Component &1", "Component &2", "Component &3",
                                                    "Combined &key"};
    row = 0;
    for (std::size_t i = 0; i < kKeyRows.size(); ++i) {
        const KeyRow& k = kKeyRows[i];
        if (i == 3) {
            auto* combineRow = new QHBoxLayout;
            combineRow->addWidget(placed(m_combine));
            combineRow->addStretch(1);
            keyGrid->addLayout(combineRow, row++, 1);
        }
        keyGrid->addWidget(FieldLabel(QString::fromLatin1(rowCaptions[i]), Control(k.key)), row, 0);
        keyGrid->addWidget(placed(Control(k.key)), row++, 1, Qt::AlignLeft);
        auto* checks = new QHBoxLayout;
        checks->addWidget(FieldLabel(QStringLiteral("KCV"), Control(k.kcv)));
        checks->addWidget(placed(Control(k.kcv)));
        checks->addSpacing(8);
        checks->addWidget(FieldLabel(QStringLiteral("Parity"), Control(k.parity)));
        checks->addWidget(placed(Control(k.parity)));
        checks->addWidget(placed(m_adjustParity[i]));
        if (i < m_generate.size()) {
            checks->addWidget(placed(m_generate[i]));
        }
        checks->addStretch(1);
        keyGrid->addLayout(checks, row++, 1);
    }
    keyGrid->addWidget(FieldLabel(QStringLiteral("&Generated length"), Control(ComboBox_ComponentLength)),
                       row, 0);
    keyGrid->addWidget(placed(Control(ComboBox_ComponentLength)), row, 1, Qt::AlignLeft);
    keyGrid->setColumnStretch(1, 1);
    page->addWidget(keys);
    page->addStretch(1);
    ChainTabOrder(order);
}

void PaymentsPage::Connect() {
    connect(static_cast<QComboBox*>(Control(ComboBox_PinFormat)), &QComboBox::currentIndexChanged, this,
            [this] { Run([this] { m_model.ComboBox_PinFormatChange(); }); });
    const auto click = [this](QPushButton* b, auto handler) {
        connect(b, &QPushButton::clicked, this,
                [this, handler] { Run([this, handler] { (m_model.*handler)(); }); });
    };
    click(m_build, &PaymentsPageModel::Button_BuildClick);
    click(m_encipher, &PaymentsPageModel::Button_EncipherClick);
    click(m_decipher, &PaymentsPageModel::Button_DecipherClick);
    click(m_readClear, &PaymentsPageModel::Button_ReadClearClick);
    click(m_readEnciphered, &PaymentsPageModel::Button_ReadEncipheredClick);
    click(m_checkDigit, &PaymentsPageModel::Button_CheckDigitClick);
    click(m_validate, &PaymentsPageModel::Button_ValidateClick);
    click(m_combine, &PaymentsPageModel::Button_CombineClick);
    connect(static_cast<QLineEdit*>(Control(Edit_CardNumber)), &QLineEdit::textChanged, this,
            [this] { Run([this] { m_model.Edit_CardNumberChange(); }); });
    for (std::size_t i = 0; i < m_adjustParity.size(); ++i) {
        connect(m_adjustParity[i], &QPushButton::clicked, this,
                [this, i] { Run([this, i] { m_model.Button_AdjustParityClick(i); }); });
    }
    for (std::size_t i = 0; i < m_generate.size(); ++i) {
        connect(m_generate[i], &QPushButton::clicked, this,
                [this, i] { Run([this, i] { m_model.Button_GenerateClick(i); }); });
        connect(static_cast<QLineEdit*>(Control(kKeyRows[i].key)), &QLineEdit::textChanged, this,
                [this, i] { Run([this, i] { m_model.Edit_ComponentChange(i); }); });
    }
}

void PaymentsPage::ReadSettings(const SettingsFile& ini) {
    // A value outside the items leaves the choice as it is.
    const std::array<std::pair<PaymentsControl, const char*>, 2> keys = {
        {{ComboBox_PinFormat, "PinFormat"}, {ComboBox_ComponentLength, "ComponentLength"}}};
    for (const auto& [control, key] : keys) {
        const int index = ini.ReadInteger(kInterface, key, Choice(control));
        if (index >= 0 && index < static_cast<QComboBox*>(Control(control))->count()) {
            m_model.Choose(control, index);
        }
    }
}

void PaymentsPage::WriteSettings(SettingsFile& ini) const {
    ini.WriteInteger(kInterface, "PinFormat", Choice(ComboBox_PinFormat));
    ini.WriteInteger(kInterface, "ComponentLength", Choice(ComboBox_ComponentLength));
}

std::string PaymentsPage::Text(PaymentsControl c) const {
    const std::optional<QString> text = EditText(Control(c));
    return text ? ToLatin1(*text, Control(c)->accessibleName()) : std::string();
}

void PaymentsPage::SetText(PaymentsControl c, const std::string& text) {
    if (SetEditText(Control(c), FromLatin1(text))) {
        // Results show their beginning.
        if (auto* edit = qobject_cast<QLineEdit*>(Control(c))) {
            edit->setCursorPosition(0);
        }
    }
}

int PaymentsPage::Choice(PaymentsControl c) const {
    return static_cast<QComboBox*>(Control(c))->currentIndex();
}

void PaymentsPage::SetChoice(PaymentsControl c, int index) {
    auto* box = static_cast<QComboBox*>(Control(c));
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(index);
}

bool PaymentsPage::Enabled(PaymentsControl c) const {
    return Control(c)->isEnabled();
}

void PaymentsPage::SetEnabled(PaymentsControl c, bool on) {
    Control(c)->setEnabled(on);
}

} // namespace rz
