// The access-code question: letters turn upper case as typed, blanks around
// the code are ignored, the code is typed at once, a wrong or empty code is
// told and cleared, Cancel answers no.
#include "setup/forms/dlg_Password.h"

#include "platform/ui/ScriptedUi.h"
#include "platform/ui/UiService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

bool IsCode(const QString &typed) { return typed == QLatin1String("KLOMBRAVITEXU"); }

TEST(PasswordDialogTest, LowerCaseTypedCodeWithBlanksOpens) {
    TdlgPassword dialog(IsCode);
    bool stayedOpenOnWrong = false;
    QTimer::singleShot(0, &dialog, [&] {
        QTest::keyClicks(dialog.edPassword, QStringLiteral("wrong"));
        QTest::keyClick(dialog.edPassword, Qt::Key_Return);
        stayedOpenOnWrong = dialog.isVisible();
        dialog.edPassword->clear();
        QTest::keyClicks(dialog.edPassword, QStringLiteral(" klombravitexu "));
        EXPECT_EQ(dialog.edPassword->text(), QStringLiteral(" KLOMBRAVITEXU "));
        EXPECT_EQ(dialog.edPassword->echoMode(), QLineEdit::Password);
        dialog.findChild<QPushButton *>(QStringLiteral("bbtnOK"))->click();
    });
    EXPECT_TRUE(dialog.AskPassword());
    EXPECT_TRUE(stayedOpenOnWrong);
}

TEST(PasswordDialogTest, CancelAnswersNo) {
    TdlgPassword dialog(IsCode);
    QTimer::singleShot(0, &dialog, [&] {
        QTest::keyClicks(dialog.edPassword, QStringLiteral("KLOMBRAVITEXU"));
        dialog.findChild<QPushButton *>(QStringLiteral("bbtnCancel"))->click();
    });
    EXPECT_FALSE(dialog.AskPassword());
}

// A keyboard-only counter: every key goes where the focus is.
TEST(PasswordDialogTest, TheCodeIsTypedAtOnceAndAWrongOrEmptyCodeIsToldAndCleared) {
    ui::ScriptedUi cashier;
    TdlgPassword dialog(IsCode);
    QWidget *focusAtOpen = nullptr;
    QStringList toldEmpty, toldWrong;
    QString leftAfterWrong = QStringLiteral("(not seen)");
    bool openAfterWrong = false;
    // Where the next key goes.
    auto focus = [&dialog]() -> QWidget * {
        QWidget *w = QApplication::focusWidget();
        return w ? w : &dialog;
    };
    QTimer::singleShot(0, &dialog, [&] {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        focusAtOpen = QApplication::focusWidget();
        QTest::keyClick(focus(), Qt::Key_Return);
        toldEmpty = cashier.Texts();
        cashier.Clear();
        QTest::keyClicks(focus(), QStringLiteral("klombravi"));
        QTest::keyClick(focus(), Qt::Key_Return);
        toldWrong = cashier.Texts();
        leftAfterWrong = dialog.edPassword->text();
        openAfterWrong = dialog.isVisible();
        QTest::keyClicks(focus(), QStringLiteral("klombravitexu"));
        QTest::keyClick(focus(), Qt::Key_Return);
    });
    // Keys lost elsewhere leave the dialog open: it is closed after a while.
    QTimer::singleShot(5000, &dialog, &QDialog::reject);
    EXPECT_TRUE(dialog.AskPassword());
    EXPECT_EQ(focusAtOpen, dialog.edPassword);
    EXPECT_EQ(toldEmpty, QStringList{QStringLiteral("Access Code Cannot Be Empty !")});
    EXPECT_EQ(toldWrong, QStringList{QStringLiteral("Invalid Access Code !")});
    EXPECT_EQ(leftAfterWrong, QString());
    EXPECT_TRUE(openAfterWrong);
}

// One way out besides OK: Cancel.
TEST(PasswordDialogTest, HasOkAndCancelOnly) {
    TdlgPassword dialog(IsCode);
    QStringList buttons;
    for (const QAbstractButton *b : dialog.findChildren<QAbstractButton *>())
        if (b->objectName() != QLatin1String("imgKeyboard")) buttons << b->text();
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("OK")}));
}

} // namespace
