// Placing, focus and Enter that every form shares (InstallFormBehaviour).
#include "platform/forms/FormRoutines.h"
#include "shell/forms/dlg_MessageDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The settings are written as left, top, width and height, and any of them may be left unset, as
// {{}, {}, 800, {}} sets the width alone.
struct RectCase {
    const char *name;
    TScreenSettings settings;
    QRect screen;
    QRect expected;
};
// GoogleTest finds this by the type of its argument and prints the case's name on a failure
// instead of the raw bytes of the struct.
void PrintTo(const RectCase &c, std::ostream *os) { *os << c.name; }
class FullScreenForm : public ::testing::TestWithParam<RectCase> {};

} // namespace

TEST_P(FullScreenForm, Rect) {
    const RectCase &c = GetParam();
    EXPECT_EQ(FullScreenFormRect(c.settings, c.screen), c.expected);
}

// The size is settled before the place. In PlacePastTheEdgeIsPulledBack 500 + 1024 = 1524 runs
// past 1366, so the left becomes 1366 - 1024 = 342, and a height of 768 leaves only 0 for the top.
// The case names become test names, so they must be unique and hold no blanks.
INSTANTIATE_TEST_SUITE_P(
    FormBehaviour, FullScreenForm,
    ::testing::Values(
        // A wide screen with no size set: no band beside the form.
        RectCase{"NothingSetFillsTheScreen", {}, QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 768)},
        RectCase{"SetRectIsKept", {0, 0, 1024, 768}, QRect(0, 0, 1366, 768), QRect(0, 0, 1024, 768)},
        RectCase{"OnlyTheWidthSet", {{}, {}, 800, {}}, QRect(0, 0, 1366, 768), QRect(0, 0, 800, 768)},
        RectCase{"LargerThanTheScreenIsCut", {0, 0, 1280, 1024}, QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768)},
        RectCase{
            "PlacePastTheEdgeIsPulledBack", {500, 100, 1024, 768}, QRect(0, 0, 1366, 768), QRect(342, 0, 1024, 768)},
        RectCase{"ZeroSizeMeansNotSet", {0, 0, 0, 0}, QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 768)},
        RectCase{"SecondScreenFilled", {}, QRect(1366, 0, 1920, 1080), QRect(1366, 0, 1920, 1080)},
        RectCase{"PanelAtTheTopKeptFree", {}, QRect(0, 28, 1366, 740), QRect(0, 28, 1366, 740)}),
    [](const ::testing::TestParamInfo<RectCase> &info) { return std::string(info.param.name); });

TEST(FormBehaviour, CentredRect) {
    // Half of the free space goes on either side: (1366 - 300) / 2 = 533 and (768 - 200) / 2 =
    // 284. The next case adds the area's own origin: 1366 + 810 = 2176 and 30 + 425 = 455.
    EXPECT_EQ(CentredRect(QSize(300, 200), QRect(0, 0, 1366, 768)), QRect(533, 284, 300, 200));
    EXPECT_EQ(CentredRect(QSize(300, 200), QRect(1366, 30, 1920, 1050)), QRect(2176, 455, 300, 200));
    // Larger than the area: from its top left, never off the screen.
    EXPECT_EQ(CentredRect(QSize(1400, 800), QRect(0, 0, 1366, 768)).topLeft(), QPoint(0, 0));
}

namespace {
// A small dialog: a label-less edit pair and two buttons.
struct TTestDialog : QDialog {
    explicit TTestDialog(QWidget *owner = nullptr) : QDialog(owner) {
        auto *v = new QVBoxLayout(this);
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        check = new QCheckBox(QStringLiteral("Remember"), this);
        ok = new QPushButton(QStringLiteral("OK"), this);
        // Buttons in a QDialog are auto-default unless told otherwise, and the dialog could then
        // click OK for an Enter pressed in another field. That would hide what the Enter test is
        // after.
        ok->setAutoDefault(false);
        for (QWidget *w : {static_cast<QWidget *>(first), static_cast<QWidget *>(second), static_cast<QWidget *>(check),
                           static_cast<QWidget *>(ok)})
            v->addWidget(w);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    }
    // The dialog is the parent of all four widgets and deletes them; tests only borrow these
    // pointers.
    QLineEdit *first, *second;
    QCheckBox *check;
    QPushButton *ok;
};

// Delivers the key press at once and straight to the widget, so its effect can be checked on the
// next line. The event stays on the stack because sendEvent does not take it over.
void Enter(QWidget *to) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(to, &press);
}
} // namespace

TEST(FormBehaviour, ADialogOpensCentredWithTheFocusOnItsFirstField) {
    // Several tests make this call, so when they run in one process it has to bear repeating.
    InstallFormBehaviour();
    QMainWindow owner; // not shown yet, at the top left
    owner.setGeometry(0, 0, 1024, 768);
    TTestDialog d(&owner);
    d.show();
    QApplication::processEvents();
    const QRect screen = d.screen()->availableGeometry();
    // The frame counts as part of the dialog, and up to 2 pixels are allowed for rounding.
    EXPECT_LE((d.frameGeometry().center() - screen.center()).manhattanLength(), 2);
    EXPECT_TRUE(d.first->hasFocus());
}

TEST(FormBehaviour, EnterPressesTheFocusedPushButtonOnly) {
    InstallFormBehaviour();
    TTestDialog d;
    d.show();
    d.activateWindow();
    QApplication::processEvents();
    d.check->setFocus();
    Enter(d.check);
    EXPECT_FALSE(d.check->isChecked()) << "Enter is no Space for a check box";
    // A fresh dialog's result is 0 as well, so this says that Enter on the check box did not
    // accept it.
    EXPECT_EQ(d.result(), 0);
    d.ok->setFocus();
    ASSERT_TRUE(d.ok->hasFocus());
    Enter(d.ok);
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST(FormBehaviour, AFormThatTakesEnterItselfKeepsIt) {
    // The program's own message box: Enter is OK, even on the Cancel button.
    TdlgMessageDlg box;
    // Execute does not return until the box is closed, so the key press is queued first and runs
    // inside the box's own event loop.
    QTimer::singleShot(0, &box, [&box] {
        box.btnCancel->setFocus();
        Enter(box.btnCancel);
    });
    EXPECT_EQ(box.Execute(QStringLiteral("Sure ?"), QStringLiteral("mtConfirmation")), 1);
}

TEST(FormBehaviour, AClosedDialogGivesTheFocusBackToItsOwner) {
    InstallFormBehaviour();
    QMainWindow menu;
    auto *field = new QLineEdit(&menu);
    menu.setCentralWidget(field);
    menu.show();
    QApplication::processEvents();
    TTestDialog d(&menu);
    QTimer::singleShot(0, &d, [&d] { d.ok->click(); });
    d.exec();
    // The second round handles what the first one may have queued, before the focus is checked.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &menu);
    EXPECT_TRUE(field->hasFocus());
}
