#include "shell/forms/dlg_MessageDlg.h"
#include "shell/forms/dlg_ProgressLog.h"
#include "shell/forms/QtUiService.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QKeyEvent>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Runs the action on the box once it is shown.
int RunBox(const QString &kind, std::function<void(TdlgMessageDlg &)> act) {
    TdlgMessageDlg dlg;
    QTimer::singleShot(0, [&] { act(dlg); });
    return dlg.Execute(QStringLiteral("Item not found\n\rPLU 123"), kind);
}
void Key(QWidget &w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
}
} // namespace

TEST(MessageDlg, LooksByKind) {
    TdlgMessageDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Dialog"));
    dlg.Prepare(QStringLiteral("x"), QStringLiteral("mtError"));
    EXPECT_FALSE(dlg.btnErrorOK->isHidden());
    EXPECT_EQ(dlg.btnErrorOK->text(), QStringLiteral("OK [Esc]"));
    EXPECT_TRUE(dlg.btnOK->isHidden());
    EXPECT_TRUE(dlg.imgConfirm->isHidden());
    EXPECT_FALSE(dlg.imgError->isHidden());
    dlg.Prepare(QStringLiteral("x"), QStringLiteral("MTCONFIRMATION"));
    EXPECT_EQ(dlg.btnOK->text(), QStringLiteral("OK"));
    EXPECT_EQ(dlg.btnCancel->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(dlg.btnOK->isHidden());
    EXPECT_FALSE(dlg.btnCancel->isHidden());
    EXPECT_TRUE(dlg.btnErrorOK->isHidden());
    dlg.Prepare(QStringLiteral("x"), QStringLiteral("mtInformation"));
    for (QWidget *w :
         std::initializer_list<QWidget *>{dlg.btnOK, dlg.btnCancel, dlg.btnErrorOK, dlg.imgError, dlg.imgConfirm})
        EXPECT_TRUE(w->isHidden());
}

TEST(MessageDlg, Answers) {
    struct Case {
        const char *kind;
        std::function<void(TdlgMessageDlg &)> act;
        int answer;
    } cases[] = {
        {"mtError", [](TdlgMessageDlg &d) { Key(d, Qt::Key_Return); }, 1},
        {"mtError", [](TdlgMessageDlg &d) { Key(d, Qt::Key_Escape); }, 1},
        {"mtError", [](TdlgMessageDlg &d) { d.btnErrorOK->click(); }, 1},
        {"mtError", [](TdlgMessageDlg &d) { d.close(); }, 0},
        {"mtConfirmation", [](TdlgMessageDlg &d) { Key(d, Qt::Key_Escape); }, 0},
        {"mtConfirmation", [](TdlgMessageDlg &d) { Key(d, Qt::Key_Enter); }, 1},
        {"mtConfirmation", [](TdlgMessageDlg &d) { d.btnCancel->click(); }, 0},
        {"mtConfirmation", [](TdlgMessageDlg &d) { d.btnOK->click(); }, 1},
    };
    for (auto &c : cases) EXPECT_EQ(RunBox(QString::fromLatin1(c.kind), c.act), c.answer) << c.kind;
}

TEST(MessageDlg, UiServiceUsesTheOwnBoxForErrorsAndOkCancel) {
    ui::QtUiService service;
    QString seen;
    auto answer = [&](bool ok) {
        QTimer::singleShot(0, [&seen, ok] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<TdlgMessageDlg *>(w); d && d->isVisible()) {
                    seen = d->lblMessage->text();
                    (ok ? d->btnOK : d->btnCancel)->click();
                }
        });
    };
    answer(false);
    EXPECT_EQ(service.MessageBox(QStringLiteral("Void All ?"), ui::MsgType::Confirmation, ui::mbOK | ui::mbCancel, {}),
              ui::mbCancel);
    EXPECT_EQ(seen, QStringLiteral("Void All ?"));
    answer(true); // the hidden confirmation OK answers an error box too, as Enter does
    EXPECT_EQ(service.MessageBox(QStringLiteral("Bad"), ui::MsgType::Error, ui::mbOK, {}), ui::mbOK);
    EXPECT_EQ(seen, QStringLiteral("Bad"));
}

TEST(ProgressLog, OneWindowWhoseTextIsReplaced) {
    ShowProgressLog(QStringLiteral("Posting sales ..."), false);
    TdlgProgressLog *first = dlgProgressLog;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->btnClose->isHidden());
    EXPECT_EQ(first->btnClose->text(), QStringLiteral("&Close"));
    const int narrow = first->width();
    ShowProgressLog(QStringLiteral("Printing the receipt, please wait ..."), true);
    EXPECT_EQ(dlgProgressLog, first);
    EXPECT_EQ(first->pnlText->text(), QStringLiteral("Printing the receipt, please wait ..."));
    EXPECT_FALSE(first->btnClose->isHidden());
    EXPECT_GT(first->width(), narrow);
    EXPECT_EQ(first->pos(), QPoint(0, 98));
    first->btnClose->click(); // closes and frees itself
    QApplication::processEvents();
    EXPECT_EQ(dlgProgressLog, nullptr);
    ShowProgressLog(QStringLiteral("Again"), false);
    ASSERT_NE(dlgProgressLog, nullptr);
    CloseProgressLog();
    EXPECT_EQ(dlgProgressLog, nullptr);
}
