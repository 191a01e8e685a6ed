// The access-code question: letters turn upper case as typed, blanks around
// the code are ignored, a wrong code keeps the dialog open without a word,
// Cancel answers no.
#include "setup/forms/dlg_Password.h"

#include "platform/ui/UiService.h"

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

} // namespace
