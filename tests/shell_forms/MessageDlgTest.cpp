#include "shell/forms/dlg_MessageDlg.h"
#include "shell/forms/dlg_ProgressLog.h"
#include "shell/forms/QtUiService.h"
#include "shell/u_SysUtil.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QDir>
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

// Whether the box shows its whole message: the box is at least as large as
// its layout asks, the message lies inside the box, and the wrapped text
// fits the message's place.
QStringList WholeMessageFaults(const TdlgMessageDlg &d) {
    QStringList faults;
    const QSize hint = d.sizeHint();
    if (d.width() < hint.width() || d.height() < hint.height())
        faults << QStringLiteral("the box is %1x%2 of the %3x%4 it asks")
                      .arg(d.width())
                      .arg(d.height())
                      .arg(hint.width())
                      .arg(hint.height());
    const QLabel *l = d.lblMessage;
    if (!d.rect().contains(l->geometry())) faults << QStringLiteral("the message lies outside the box");
    const QRect room = l->contentsRect();
    const QRect text = l->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000),
                                                     Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, l->text());
    if (text.width() > room.width() || text.height() > room.height())
        faults << QStringLiteral("the text needs %1x%2 of a place of %3x%4")
                      .arg(text.width())
                      .arg(text.height())
                      .arg(room.width())
                      .arg(room.height());
    return faults;
}

// A settings file garbled by a power loss is told at start in the program's
// box; the message names the file and its kept copy by their paths, and it
// shows whole.
TEST(MessageDlg, TheDamagedSettingsMessageShowsWhole) {
    TempDir dir;
    const QString folder = dir.File(QStringLiteral("GavoPOS/Store-0001-Kuala-Lumpur-Central/Counter-01"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString kelv = folder + QStringLiteral("/Kelv.ini");
    QFile f(kelv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[FRONT POS SETTING]\r\nENABLE_BIR=0\r\nNUMBER WITH DEC\r\n[RECEIPT SETTING]\r\nRECEIPT COLUMN=40\r\n");
    f.close();

    ui::QtUiService service;
    ui::IUiService *before = ui::Install(&service);
    QString shown;
    QStringList faults{QStringLiteral("no box was shown")};
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TdlgMessageDlg *>(w); d && d->isVisible()) {
                shown = d->lblMessage->text();
                faults = WholeMessageFaults(*d);
                d->btnErrorOK->click();
            }
    });
    CheckSettingsFile(kelv);
    ui::Install(before);
    EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(kelv))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("check them in the POS setup."))) << shown.toStdString();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
}

// A short message keeps the box's design size; a long one grows it until
// the text shows whole.
TEST(MessageDlg, TheBoxGrowsOnlyForAMessageThatNeedsIt) {
    const QString longWord = QStringLiteral("/srv/gavo-pos/Store-0001-Kuala-Lumpur-Central/Counter-01/Kelv.ini");
    const struct {
        const char *name;
        QString message;
        bool designSize;
    } cases[] = {
        {"short", QStringLiteral("Item not found\n\rPLU 123"), true},
        {"long path", QStringLiteral("Cannot read ") + longWord, false},
        {"many lines", QStringLiteral("Line of the message.\n").repeated(14), false},
        {"long text", QStringLiteral("The settings that were lost take their default values. ").repeated(12), false},
    };
    for (const auto &c : cases) {
        TdlgMessageDlg d;
        d.Prepare(c.message, QStringLiteral("mtConfirmation"));
        d.show();
        QApplication::processEvents();
        const QStringList faults = WholeMessageFaults(d);
        EXPECT_TRUE(faults.isEmpty()) << c.name << ": " << faults.join(QStringLiteral("; ")).toStdString();
        if (c.designSize) {
            EXPECT_EQ(d.size(), QSize(313, 214)) << c.name;
        }
        EXPECT_GE(d.width(), 313) << c.name;
        EXPECT_GE(d.height(), 214) << c.name;
        EXPECT_EQ(d.lblMessage->x(), 76) << c.name << ": the message stands beside the picture";
        // The buttons lie under the message, inside the box.
        for (const QPushButton *b : {d.btnOK, d.btnCancel}) {
            EXPECT_TRUE(d.rect().contains(b->geometry())) << c.name;
            EXPECT_GE(b->y(), d.lblMessage->geometry().bottom()) << c.name;
        }
        d.hide();
    }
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

// The window keeps its place unless that covers what the caller keeps in
// sight; then it goes beside it, or below or above it where the screen has
// no room beside, and off the screen only when nowhere else is clear.
TEST(ProgressLog, PlacedClearOfWhatTheCashierReads) {
    const QSize size(200, 80);
    const QRect screen(0, 0, 800, 600);
    const struct {
        QRect keep;
        QPoint place;
    } cases[] = {
        {QRect(300, 0, 200, 600), QPoint(0, 98)},   // its own place is clear
        {QRect(10, 80, 220, 450), QPoint(234, 80)}, // beside the list
        {QRect(10, 80, 700, 200), QPoint(10, 284)}, // too wide to go beside: below
        {QRect(10, 90, 700, 510), QPoint(10, 6)},   // no room beside nor below: above
        {QRect(250, 0, 550, 600), QPoint(0, 98)},   // a list on the right leaves its place clear
        {QRect(0, 0, 800, 600), QPoint(804, 0)},    // the whole screen: beside it, off the screen
    };
    for (const auto &c : cases) {
        const QPoint at = ProgressLogPlace(size, c.keep, screen);
        EXPECT_EQ(at, c.place) << c.keep.x() << "," << c.keep.y() << " " << c.keep.width() << "x" << c.keep.height();
        EXPECT_FALSE(QRect(at, size).intersects(c.keep));
    }
}

// A dialog the cashier answers while the step waits stays in front: the
// window goes beside it, out of sight while the dialog fills the screen, and
// back to its place when the dialog is gone.
TEST(ProgressLog, KeepsOffADialogTheCashierAnswers) {
    ShowProgressLog(QStringLiteral("... Search in progress ..."), false);
    ASSERT_NE(dlgProgressLog, nullptr);
    TdlgProgressLog *window = dlgProgressLog;
    EXPECT_EQ(window->pos(), QPoint(0, 98));

    QDialog question;
    question.setGeometry(20, 60, 300, 200);
    question.show();
    QApplication::processEvents();
    KeepProgressLogOff(&question);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->frameGeometry().intersects(question.frameGeometry())) << window->x() << "," << window->y();

    QDialog price;
    price.setGeometry(price.screen()->availableGeometry());
    price.show();
    QApplication::processEvents();
    KeepProgressLogOff(&price);
    EXPECT_FALSE(window->isVisible()) << "no room beside a dialog that fills the screen";
    ShowProgressLog(QStringLiteral("... still ..."), false);
    EXPECT_EQ(dlgProgressLog, window);
    EXPECT_FALSE(window->isVisible()) << "a new text does not bring it over the dialog";
    EXPECT_EQ(window->pnlText->text(), QStringLiteral("... still ..."));

    price.hide();
    KeepProgressLogOff(nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->pos(), QPoint(0, 98));

    // The next step's window is not kept off the dialog of this one.
    KeepProgressLogOff(&question);
    CloseProgressLog();
    ShowProgressLog(QStringLiteral("Next"), false);
    ASSERT_NE(dlgProgressLog, nullptr);
    EXPECT_EQ(dlgProgressLog->pos(), QPoint(0, 98));
    CloseProgressLog();
}
