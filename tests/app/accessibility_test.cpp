// The window as assistive technology drives it: through QAccessible interfaces, as a screen
// reader's user would, and checked by what the page computes.
#include "window_fixture.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QTabWidget>

namespace rz::test {
namespace {

using AccessibilityTest = WindowTest;

QAccessibleInterface* Accessible(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    EXPECT_NE(iface, nullptr) << w->objectName().toStdString();
    return iface;
}

void DoAction(QWidget* w, const QString& action) {
    QAccessibleActionInterface* actions = Accessible(w)->actionInterface();
    ASSERT_NE(actions, nullptr) << w->objectName().toStdString();
    ASSERT_TRUE(actions->actionNames().contains(action)) << w->objectName().toStdString();
    actions->doAction(action);
}

void InsertText(QWidget* w, const QString& text) {
    QAccessibleEditableTextInterface* edit = Accessible(w)->editableTextInterface();
    ASSERT_NE(edit, nullptr) << w->objectName().toStdString();
    edit->insertText(0, text);
}

// Finding: "DES ECB" picked with the mouse, then "SHA256" through its accessible toggle action:
// the radio showed SHA256 and "Encrypt" gave the DES ECB result. The page follows the checked
// state however it changes.
TEST_F(AccessibilityTest, ARadioToggledThroughItsActionRunsTheModeUpdate) {
    Open();
    Click("RadioButton_DesEcb");
    InsertText(Edit("TextEdit_KeyA"), QStringLiteral("0123456789ABCDEF"));
    InsertText(LongMemo("Memo_Data"), QStringLiteral("616263"));
    Click("Button_Encrypt");
    const QString des = ResultText();

    DoAction(Button("RadioButton_SHA256"), QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(Button("RadioButton_SHA256")->isChecked());
    DoAction(Button("Button_Encrypt"), QAccessibleActionInterface::pressAction());
    // The press action clicks after a short animation.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ResultText() != des; }, 2000)) << "still the DES ECB result";
    const QString byAction = ResultText();

    Click("RadioButton_DesEcb");
    Click("RadioButton_SHA256");
    Click("Button_Encrypt");
    EXPECT_EQ(byAction, ResultText());
    EXPECT_TRUE(ResultText().startsWith(QStringLiteral("BA 78 16 BF"))) << ResultText().toStdString();

    // The data form through its action too: the same three characters as text.
    DoAction(Button("RadioButton_DataASCIIText"), QAccessibleActionInterface::toggleAction());
    LongMemo("Memo_Data")->clear();
    InsertText(LongMemo("Memo_Data"), QStringLiteral("abc"));
    Click("Button_Encrypt");
    EXPECT_EQ(byAction, ResultText());
    EXPECT_TRUE(boxes.empty());
}

// A screen reader's walk over every page: each control a user can act on has a name to announce.
// The walk is printed when a name is missing.
TEST_F(AccessibilityTest, EveryActionableControlHasAName) {
    Open();
    QString walk;
    QStringList unnamed;
    for (QWidget* w : Form().findChildren<QWidget*>()) {
        const bool actionable = w->inherits("QAbstractButton") || w->inherits("QLineEdit") ||
                                w->inherits("QPlainTextEdit") || w->inherits("rz::LongTextEdit") ||
                                w->inherits("QAbstractSpinBox") || w->inherits("QComboBox");
        // Parts of a composite control (the spin box's editor, a tab bar's scroll buttons) are
        // announced through it.
        QWidget* parent = w->parentWidget();
        const bool part = parent != nullptr && (parent->inherits("QAbstractSpinBox") ||
                                                parent->inherits("QComboBox") || parent->inherits("QTabBar"));
        if (!actionable || part || w->objectName().isEmpty()) {
            continue;
        }
        QAccessibleInterface* iface = Accessible(w);
        const QString name = iface->text(QAccessible::Name).trimmed();
        walk += QStringLiteral("%1 [role %2] \"%3\"\n")
                    .arg(w->objectName())
                    .arg(static_cast<int>(iface->role()))
                    .arg(name);
        if (name.isEmpty()) {
            unnamed << w->objectName();
        }
    }
    EXPECT_TRUE(unnamed.isEmpty()) << "unnamed: " << unnamed.join(", ").toStdString() << "\n"
                                   << walk.toStdString();
    EXPECT_FALSE(walk.isEmpty());
}

// A page's controls in the order Tab visits them: the focus chain from the page, keeping the
// controls a user can reach (shown, enabled, taking Tab focus) and not the parts of a composite.
QWidgetList TabWalk(QWidget* page) {
    QWidgetList walk;
    for (QWidget* w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain()) {
        QWidget* parent = w->parentWidget();
        const bool part =
            parent != nullptr && (parent->inherits("QAbstractSpinBox") || parent->inherits("QComboBox"));
        if (page->isAncestorOf(w) && w->isVisibleTo(page) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) != 0 && !part && !walk.contains(w)) {
            walk << w;
        }
    }
    return walk;
}

// Tab follows the reading order of each page: from one control to the next it goes right along a
// line, down, or up only into the next column of the same group; never back left on a line, never
// up and to the left.
TEST_F(AccessibilityTest, TabFollowsTheReadingOrderOfEachPage) {
    Open();
    QStringList faults;
    QString walks;
    const auto visit = [&](QTabWidget* tabs, int index) {
        tabs->setCurrentIndex(index);
        QWidget* page = tabs->widget(index);
        const QWidgetList walk = TabWalk(page);
        walks += tabs->tabText(index) + QStringLiteral(":");
        for (qsizetype i = 0; i < walk.size(); ++i) {
            walks += QStringLiteral(" ") + walk[i]->objectName();
            if (i == 0) {
                continue;
            }
            const QRect a(walk[i - 1]->mapTo(page, QPoint()), walk[i - 1]->size());
            const QRect b(walk[i]->mapTo(page, QPoint()), walk[i]->size());
            const bool sameLine = b.top() < a.bottom() && a.top() < b.bottom();
            const bool backOnLine = sameLine && b.right() <= a.left();
            const bool nextColumn =
                b.left() >= a.right() - 4 && walk[i]->parentWidget() == walk[i - 1]->parentWidget();
            const bool upward = !sameLine && b.center().y() < a.top() && !nextColumn;
            if (backOnLine || upward) {
                faults << walk[i - 1]->objectName() + QStringLiteral(" -> ") + walk[i]->objectName();
            }
        }
        walks += QStringLiteral("\n");
    };
    for (QTabWidget* tabs : Form().findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            visit(tabs, i);
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral(", ")).toStdString() << "\n"
                                  << walks.toStdString();
}

// Where a field has a label beside it (to its left on the same line) or just above it, that label
// is its buddy, so that a screen reader announces it and its mnemonic reaches the field.
TEST_F(AccessibilityTest, EveryLabelledFieldIsItsLabelsBuddy) {
    Open();
    QStringList faults;
    const auto fields = Form().findChildren<QWidget*>();
    const auto labels = Form().findChildren<QLabel*>();
    for (QWidget* field : fields) {
        const bool isField = field->inherits("QLineEdit") || field->inherits("QPlainTextEdit") ||
                             field->inherits("rz::LongTextEdit") || field->inherits("QComboBox") ||
                             field->inherits("QAbstractSpinBox");
        QWidget* parent = field->parentWidget();
        if (!isField || field->objectName().isEmpty() || parent == nullptr ||
            parent->inherits("QAbstractSpinBox") || parent->inherits("QComboBox")) {
            continue;
        }
        const QRect f(field->mapTo(&Form(), QPoint()), field->size());
        QLabel* nearest = nullptr;
        int distance = 1 << 30;
        for (QLabel* label : labels) {
            if (label->text().trimmed().isEmpty() || label->parentWidget() != parent) {
                continue;
            }
            const QRect l(label->mapTo(&Form(), QPoint()), label->size());
            const bool left =
                l.right() <= f.left() && l.center().y() >= f.top() && l.center().y() <= f.bottom();
            const bool above = l.bottom() <= f.top() && f.top() - l.bottom() < 12 &&
                               l.left() >= f.left() - 4 && l.left() < f.right();
            const int d = left ? f.left() - l.right() : above ? f.top() - l.bottom() : 1 << 30;
            if (d < distance && (left ? d < 160 : above)) {
                nearest = label;
                distance = d;
            }
        }
        if (nearest != nullptr && nearest->buddy() != field) {
            faults << QStringLiteral("%1 beside \"%2\" (buddy %3)")
                          .arg(field->objectName(), nearest->text(),
                               nearest->buddy() != nullptr ? nearest->buddy()->objectName()
                                                           : QStringLiteral("none"));
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
}

} // namespace
} // namespace rz::test
