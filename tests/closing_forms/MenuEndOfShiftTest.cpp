// The main menu's way into the end of shift: F4 opens the screen, a closed
// shift may bring the day end after it and the next login, and the command
// line's POSEOS ends with the shift's result.
#include "ClosingFormsFixture.h"
#include "platform/Latin1.h"
#include "platform/data/TableRows.h"

#include "closing/CloseOut.h"
#include "closing/forms/EosDeclarationPanel.h"
#include "closing/forms/frm_EOSClose.h"
#include "devices/TillContext.h"
#include "devices/dm_DeviceMgR.h"
#include "platform/clock/Clock.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "app/ProgramForms.h"
#include "shell/dm_FBackend.h"
#include "shell/forms/frm_MainMenu.h"
#include "shell/forms/frm_SystemLogin.h"
#include "shell/u_SysUtil.h"
#include "support/EscPos.h"
#include "support/MenuFixture.h"
#include "support/SmtpTestServer.h"
#include "support/TempDir.h"
#include "support/TestHome.h"
#include "support/TillHarness.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>

using menutest::WithModal;

namespace {

// The keyboard login: the cashier and password, shift MORNING, OK.
void LoginAs(const QString &cashier, const QString &password, int *logins) {
    WithModal<TfrmSystemLogin>([=](TfrmSystemLogin &form) {
        ++*logins;
        form.edCashier->setText(cashier);
        form.edPassword->setText(password);
        form.cbShift->setCurrentIndex(form.cbShift->findText(S("MORNING")));
        form.OKClick();
    });
}

// The menu's forms with the screens standing in: the end of shift closes
// the shift or not, as the run would (writing what the run writes); the
// day end notes how it was asked for.
struct FakeMenuForms : menutest::TNullMenuForms {
    void RunStockDocument(QWidget *, QChar type) override { stockDocuments += type; }
    bool RunDayEnd(QWidget *, bool automatic, bool print, const QDate &closeDate) override {
        dayEnds.push_back({automatic, print, closeDate});
        return true;
    }
    bool RunEndOfShift(QWidget *menu) override {
        ++endOfShifts;
        parent = menu;
        if (!closeShift.isEmpty()) {
            TIniFile kelv(SysSettings().Paths.AppPath + S("Kelv.ini"));
            kelv.WriteString(S("EOS"), S("EOS_SHIFT_CLOSED"), closeShift);
            kelv.WriteBool(S("EOS"), S("EOS_SHIFT_RESET"), true);
        }
        return !closeShift.isEmpty();
    }
    void SendMailOut(QWidget *) override { ++mailOuts; }
    struct DayEnd {
        bool automatic, print;
        QDate date;
    };
    QString closeShift; // the shift the run closes; empty: none
    int endOfShifts = 0;
    int mailOuts = 0;
    QString stockDocuments; // the types of the stock screens opened, in order
    QWidget *parent = nullptr;
    std::vector<DayEnd> dayEnds;
};

class MenuEndOfShift : public menutest::MenuHomeTest {
protected:
    MenuEndOfShift() { SetMenuForms(&fake); }
    // The day end after the last shift, "EVENING", without its print.
    void LastShiftIsEvening() {
        TIniFile kelv = Kelv();
        kelv.WriteString("FRONT POS SETTING", "AUTO_EOD_AFTER_EOS", "1");
        kelv.WriteString("FRONT POS SETTING", "EOS_SHIFT", " evening ");
        kelv.WriteString("FRONT POS SETTING", "PRINT_EOD_AFTER_EOS", "0");
        kelv.WriteString("FRONT POS SETTING", "CUTOFF_TIME", "23:59:59");
    }
    TCommandLine CommandLine(const char *function) {
        return TCommandLine{true, "S01", "x", "ADMIN", "1234", "S1", function};
    }

    FakeMenuForms fake;
};

} // namespace

// F4 opens the end-of-shift screen over the menu; Close leaves the shift
// open and nothing follows.
TEST_F(MenuEndOfShift, F4OpensTheScreenAndCloseClosesNoShift) {
    SetMenuForms(&menuForms);
    TfrmMainMenu menu(CommandLine("POSLGI"), startUp);
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();
    QAction *eos = menu.MenuAction(TMenuFunction::EndOfShift);
    ASSERT_TRUE(eos->isEnabled());
    EXPECT_EQ(eos->shortcut(), QKeySequence(S("F4")));

    bool opened = false;
    WithModal<TfrmEOSClose>([&](TfrmEOSClose &form) {
        opened = true;
        EXPECT_EQ(form.parentWidget(), &menu);
        EXPECT_EQ(form.windowTitle(), S("EOS Closing"));
        EXPECT_FALSE(form.dxButton3->isEnabled());
        form.btnCancel->click();
    });
    menu.ShiftClosed = true;
    eos->trigger();
    EXPECT_TRUE(opened);
    EXPECT_FALSE(menu.ShiftClosed);
    EXPECT_TRUE(Tov().contains(S("Login To EOS Closing-ADMIN"))) << Tov().toStdString();
    EXPECT_NE(Kelv().ReadString("EOS", "EOS_SHIFT_RESET", ""), S("1"));
    menu.close();
}

// A cashier's whole end of shift from the menu: a cash sale, F4, the
// drawer counted on the touch pad, OK. The shift closes, its reading reaches
// the receipt printer, and the activity row and the next X number are kept.
TEST_F(MenuEndOfShift, F4ClosesTheShiftCountedOnThePad) {
    Kelv().WriteString("FRONT POS SETTING", "ENABLE TOUCHSCREEN", "1");
    {
        // The sale as the payment screen concludes it, before the login.
        su.reset();
        TillOptions options;
        options.home = home;
        options.makeHome = false;
        TillHarness till(options.DemoCashier());
        till.ConcludeCashSale({12.50}, 20.00);
    }
    su = std::make_unique<TSysUtil>(home);
    const QString printer = QDir(home).filePath("printer.txt");
    QFile::remove(printer);
    const int xNumber = Kelv().ReadInteger("EOS", "EOS_NEXT_NO", 1);

    SetMenuForms(&menuForms);
    TfrmMainMenu menu(LoginOf("C01", "1111"), startUp);
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();

    QStringList reading;
    bool opened = false;
    WithModal<TfrmEOSClose>([&](TfrmEOSClose &f) {
        opened = true;
        TEosDeclarationPanel &d = f.Declaration();
        // The morning's takings whatever the hour: its shift, the cashier's.
        f.cbAllShift->setChecked(false);
        f.DBLCShift->setCurrentIndex(f.DBLCShift->findText(S("MORNING")));
        f.CheckBox1->setChecked(false);
        EXPECT_TRUE(d.panel_TS_Numpad->isVisible());
        auto count = [&](int row, std::initializer_list<int> digits) {
            QTest::mouseClick(d.CountEdit(1, row), Qt::LeftButton);
            for (int digit : digits) {
                QTest::mouseClick(d.imgTS_key[size_t(digit)], Qt::LeftButton);
                EXPECT_TRUE(QTest::qWaitFor([&] { return !d.timer_KeyCalculator->isActive(); }));
            }
        };
        const QStringList rows{d.RowCaption(1, 5)->text(), d.RowCaption(1, 6)->text(), d.RowCaption(1, 7)->text()};
        if (rows != QStringList{S("1.00"), S("5.00"), S("10.00")}) {
            ADD_FAILURE() << "the demo's notes: " << rows.join(S(" ")).toStdString();
            f.btnCancel->click();
            return;
        }
        count(7, {1});
        count(5, {1, 2}); // twelve ones
        count(6, {1});
        EXPECT_EQ(d.RowAmount(1, 5)->text(), S("12.00"));
        EXPECT_EQ(d.LabelD->text(), S("27.00"));
        f.dxButton1->click();
        reading = f.Memo1->toPlainText().split(QLatin1Char('\n'));
        f.btnCancel->click();
    });
    menu.MenuAction(TMenuFunction::EndOfShift)->trigger();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(menu.ShiftClosed) << script.Texts().join(" | ").toStdString();
    EXPECT_TRUE(script.Texts().contains(S("Shift End Closing Completed !")))
        << script.Texts().join(" | ").toStdString();

    auto lineWith = [&](const QString &start) {
        for (const QString &l : reading)
            if (l.simplified().startsWith(start)) return l.simplified();
        return QString();
    };
    EXPECT_EQ(lineWith(S("CASH DECLARED")), S("CASH DECLARED 27.00")) << reading.join(S("\n")).toStdString();
    EXPECT_EQ(lineWith(S("OVER / SHORT")), S("OVER / SHORT 14.50")) << reading.join(S("\n")).toStdString();
    QFile port(printer);
    ASSERT_TRUE(port.open(QIODevice::ReadOnly));
    const QStringList printed = escpos::Decode(port.readAll());
    ASSERT_GT(reading.size(), 2);
    // The first line only asks the driver for large print; the rest is text.
    for (const QString &line : reading.mid(1)) {
        if (!line.trimmed().isEmpty()) {
            EXPECT_TRUE(printed.contains(S("TEXT ") + line)) << line.toStdString();
        }
    }

    const auto rows = SelectRows(
        dmFBackEnd->DBGavo,
        S("Select OR_ITEMNETPRICE, OR_ITEMDISCAMT, OR_TRANSNO, OR_SHIFT from POS_ACTIVITIES Where OR_CODE = 'EOS'"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0][0].toDouble(), 27.00);
    EXPECT_DOUBLE_EQ(rows[0][1].toDouble(), 14.50);
    EXPECT_EQ(rows[0][2].toInt(), xNumber);
    EXPECT_EQ(rows[0][3].toString().trimmed(), S("S1"));
    EXPECT_EQ(Kelv().ReadInteger("EOS", "EOS_NEXT_NO", 0), xNumber + 1);
    menu.close();
}

// The day's last shift closed: the day end follows by itself for the
// business date; another shift, or none closed, brings nothing.
TEST_F(MenuEndOfShift, ClosingTheLastShiftStartsTheAutomaticDayEnd) {
    LastShiftIsEvening();
    TfrmMainMenu menu(CommandLine("POSLGI"), startUp);
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();

    fake.closeShift.clear();
    EXPECT_FALSE(menu.EosClosing());
    EXPECT_FALSE(menu.ShiftClosed);
    EXPECT_EQ(fake.parent, &menu);
    EXPECT_TRUE(fake.dayEnds.empty());

    fake.closeShift = S("MORNING");
    EXPECT_TRUE(menu.EosClosing());
    EXPECT_TRUE(menu.ShiftClosed);
    EXPECT_TRUE(fake.dayEnds.empty()) << "not the day's last shift";

    fake.closeShift = S("Evening");
    menu.MenuAction(TMenuFunction::EndOfShift)->trigger();
    EXPECT_EQ(fake.endOfShifts, 3);
    EXPECT_TRUE(menu.ShiftClosed);
    ASSERT_EQ(fake.dayEnds.size(), 1u);
    EXPECT_TRUE(fake.dayEnds[0].automatic);
    EXPECT_FALSE(fake.dayEnds[0].print) << "PRINT_EOD_AFTER_EOS is off";
    EXPECT_EQ(fake.dayEnds[0].date, menu.BusinessDate);
    menu.close();
}

// Without the setting the day stays open after its last shift.
TEST_F(MenuEndOfShift, NoDayEndFollowsWithoutTheSetting) {
    LastShiftIsEvening();
    Kelv().WriteString("FRONT POS SETTING", "AUTO_EOD_AFTER_EOS", "0");
    TfrmMainMenu menu(CommandLine("POSLGI"), startUp);
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc));
    fake.closeShift = S("EVENING");
    EXPECT_TRUE(menu.EosClosing());
    EXPECT_TRUE(fake.dayEnds.empty());
    menu.close();
}

// A closed shift ends the cashier's session at the counter: the next one
// logs in. Without a closed shift nobody is asked.
TEST_F(MenuEndOfShift, AClosedShiftAsksForTheNextLogin) {
    int logins = 0;
    TfrmMainMenu menu(TCommandLine{}, startUp);
    LoginAs(S("C01"), S("1111"), &logins);
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();
    ASSERT_EQ(logins, 1);
    EXPECT_EQ(Kelv().ReadString("EOS", "EOS_SHIFT_RESET", ""), S("0")) << "the login sets the request back";

    fake.closeShift.clear();
    menu.EosClosing();
    EXPECT_EQ(logins, 1);

    fake.closeShift = S("MORNING");
    LoginAs(S("ADMIN"), S("1234"), &logins);
    EXPECT_TRUE(menu.EosClosing());
    EXPECT_EQ(logins, 2);
    EXPECT_EQ(su->UserID, S("ADMIN"));
    EXPECT_EQ(Kelv().ReadString("EOS", "EOS_SHIFT_RESET", ""), S("0"));
    menu.close();
}

// POSEOS on the command line: the screen, then the end of the program with
// 0 when a shift was closed and 1 when not; no login follows.
TEST_F(MenuEndOfShift, CommandLineEndOfShiftEndsWithTheShiftsResult) {
    struct Case {
        QString closeShift;
        int exitCode;
    };
    for (const Case &c : {Case{S("MORNING"), 0}, Case{QString(), 1}}) {
        fake.closeShift = c.closeShift;
        fake.endOfShifts = 0;
        TfrmMainMenu menu(CommandLine("POSEOS"), startUp);
        int rc = -1;
        EXPECT_FALSE(menu.FormCreate(&rc));
        EXPECT_EQ(fake.endOfShifts, 1);
        EXPECT_EQ(rc, c.exitCode) << script.Texts().join(" | ").toStdString();
        EXPECT_EQ(Kelv().ReadString("TERMINAL SETTING", "TERMINAL UNPROPER SHUTDOWN", ""), S("0"));
        delete dmFBackEnd;
    }
    // The program's own screen: Close leaves the shift open.
    SetMenuForms(&menuForms);
    script.Clear();
    TfrmMainMenu menu(CommandLine("POSEOS"), startUp);
    bool opened = false;
    WithModal<TfrmEOSClose>([&](TfrmEOSClose &form) {
        opened = true;
        form.btnCancel->click();
    });
    int rc = -1;
    EXPECT_FALSE(menu.FormCreate(&rc));
    EXPECT_TRUE(opened);
    EXPECT_EQ(rc, 1) << script.Texts().join(" | ").toStdString();
}

// The screen that cannot be made (its log folder cannot be): the menu tells
// why and shows no screen.
TEST_F(MenuEndOfShift, AScreenThatCannotBeMadeIsToldAndNotShown) {
    SetMenuForms(&menuForms);
    TfrmMainMenu menu(CommandLine("POSLGI"), startUp);
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();
    QDir().mkpath(QDir(home).filePath("Log"));
    QFile blocker(QDir(home).filePath("Log/EOS"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    bool shown = false;
    QTimer::singleShot(0, [&] {
        if (auto *form = qobject_cast<TfrmEOSClose *>(QApplication::activeModalWidget())) {
            shown = true;
            form->reject();
        }
    });
    script.Clear();
    EXPECT_FALSE(menu.EosClosing());
    EXPECT_FALSE(shown);
    ASSERT_EQ(script.messages.size(), 1u) << script.Texts().join(" | ").toStdString();
    EXPECT_EQ(script.messages[0].type, ui::MsgType::Error);
    EXPECT_TRUE(script.LastText().startsWith(S("Cannot create "))) << script.LastText().toStdString();
    menu.close();
}

// The scheduled e-mail: at the time set on the menu the report files
// waiting in the mail-out folder go to the mail server and into "Sent", and
// the menu notes when.
TEST_F(MenuEndOfShift, TheScheduledEmailSendsTheMailOutFolder) {
    TempDir serverDir;
    const QString cert = serverDir.File("cert.pem"), key = serverDir.File("key.pem");
    QString error;
    ASSERT_TRUE(smtptest::MakeCertificate(cert, key, &error)) << error.toStdString();
    smtptest::MailServer server(serverDir.File("received"), S("till7"), S("Pw-9d7Kq2x!"), cert, key, false);
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    const QString folder = dir.File("SendMail");
    QDir().mkpath(folder);
    QFile report(folder + S("/EOD Dated 26-03-10 (S01) Main #C01.txt"));
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    report.write("<p><font face=\"Lucida Console\" size=\"2\">\r\nZ&nbsp;1<br>\r\n</font></p>\r\n");
    report.close();
    {
        TIniFile kelv = Kelv();
        const std::pair<const char *, QString> settings[] = {
            {"SMTP", S("127.0.0.1")},
            {"SMTP_PORT", QString::number(server.Port())},
            {"Server_Security", S("STARTTLS")},
            {"CA_File", cert},
            {"USER_NAME", S("till7")},
            {"PASSWORD", S("Pw-9d7Kq2x!")},
            {"REQUIRE_PASSWORD_AUTHENTICATION", S("T")},
            {"EMAIL", S("store@shop.example")},
            {"SEND_TO", S("owner@shop.example")},
            {"DATE_FILE", folder},
        };
        for (const auto &[k, v] : settings) kelv.WriteString("SEND_MAIL", k, v);
        kelv.WriteString("TERMINAL SETTING", "SENT_TIME", "21:30:00");
    }
    Clock::Set(QDateTime(QDate(2026, 3, 10), QTime(21, 30, 0)));

    SetMenuForms(&menuForms);
    TfrmMainMenu menu(CommandLine("POSLGI"), startUp);
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();
    menu.FormShow(); // starts the menu's clock
    menu.SendEmailBox()->setChecked(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.Messages() > 0 && !report.exists(); }, 10000));
    Clock::Set({});

    ASSERT_EQ(server.Messages(), 1) << script.Texts().join(" | ").toStdString();
    const QByteArray eml = server.Record(S("1.eml"));
    EXPECT_TRUE(eml.contains("Subject: EOD Dated 26-03-10 (S01) Main #C01\r\n")) << eml.toStdString();
    EXPECT_TRUE(eml.contains("Content-Type: text/html")) << eml.toStdString();
    EXPECT_FALSE(report.exists());
    EXPECT_TRUE(QFile::exists(folder + S("/Sent/2026-03-10/EOD Dated 26-03-10 (S01) Main #C01.txt")));
    EXPECT_TRUE(Kelv().ReadString("TERMINAL SETTING", "SENT_LAST", "").startsWith(S("Last Sent at ")));
    menu.SendEmailBox()->setChecked(false);
    menu.close();
}
