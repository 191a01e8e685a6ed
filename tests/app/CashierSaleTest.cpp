// A cash sale rung up on the real program, on an X server of its own, typed
// as the cashier types it: the keys go to the window holding the input
// focus, so a key the program loses or a code field without the focus shows
// as a wrong sale. The figures are checked where the till keeps them: its
// tender log and, once it has ended, its database. The receipt printer is
// unplugged before the stop: the question it raises must not hold the stop.
#include "app/XKeys.h"
#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "support/EscPos.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// The windows the program has painted so far, "class/object name" each, from
// the lines GAVO_TRACE_WINDOWS=1 writes to its error output.
QStringList ShownWindows(const QString &errorFile) {
    QFile f(errorFile);
    QStringList shown;
    if (!f.open(QIODevice::ReadOnly)) return shown;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("gavo-pos: shown ")) shown << QString::fromUtf8(line.mid(16, line.indexOf(" after ") - 16));
    return shown;
}

} // namespace

class CashierSale : public TXSessionTest {};

TEST_F(CashierSale, RingsUpASalePaysItInCashAndAStopWithThePrinterGoneVoidsTheNext) {
    const QString display = xs.display;

    TempDir dir;
    const QString home = dir.File("home");
    MakeKeyboardLoginHome(home, "Cashier Sale Test Till");
    // The receipt printer is a device file that goes when the printer is
    // unplugged, as a USB printer's does. The cashier's drawer hangs on it:
    // its kick goes to the printer, ahead of the receipt.
    ASSERT_TRUE(QDir(home).mkpath("usb"));
    const QString printerPort = QStringLiteral("usb/lp0");
    TIniFile(QDir(home).filePath("Kelv.ini")).WriteString("HARDWARE SETTING", "Printer Port", printerPort);
    TIniFile(QDir(home).filePath("Kelv.ini")).WriteString("HARDWARE SETTING", "PORT_DRAWER1", printerPort);

    QProcess till;
    TStopAtEnd stopTill{till};
    QProcessEnvironment env = XEnvironment(display);
    env.insert("GAVO_TRACE_WINDOWS", "1");
    till.setProcessEnvironment(env);
    // To a file, which the test reads while it waits on the X server.
    const QString errors = dir.File("till-errors.txt");
    till.setStandardErrorFile(errors);
    till.start(QStringLiteral(GAVO_POS_BINARY), {"--home", home});
    ASSERT_TRUE(till.waitForStarted(10000));
    auto shown = [&] { return ShownWindows(errors).join(", ").toStdString(); };

    // The demo cashier logs in and opens the sales screen (F1 on the menu).
    const xcb_window_t login =
        x.WaitForFocus([](xcb_window_t, const QString &title) { return title.contains("Security Login"); }, 90000);
    ASSERT_NE(login, 0u) << "the login form never held the keyboard; it went to " << x.FocusText().toStdString();
    ASSERT_TRUE(x.Type("c01\r1111\r"));
    const xcb_window_t menu =
        x.WaitForFocus([login](xcb_window_t w,
                               const QString &title) { return w != login && title.contains("Cashier Sale Test Till"); },
                       60000);
    ASSERT_NE(menu, 0u) << "after the login the keyboard went to " << x.FocusText().toStdString();
    ASSERT_TRUE(x.Key(TXClient::kF1));
    const xcb_window_t screen = x.WaitForFocus(
        [menu](xcb_window_t w, const QString &title) { return w != menu && title.contains("Point Of Sales"); }, 60000);
    ASSERT_NE(screen, 0u) << "F1 did not bring up the sales screen; the keyboard is at " << x.FocusText().toStdString()
                          << "; shown: " << shown();

    // Three bottles of water: the quantity and "*" typed, the bar code
    // scanned (a scanner that works as a keyboard types a fast burst ended
    // by Enter). Then a loaf of bread typed by hand.
    ASSERT_TRUE(x.Type("3*", 150));
    ASSERT_TRUE(x.Type("9555000010012\r", 0));
    ASSERT_TRUE(x.Type("9555000010029\r", 80));
    ASSERT_TRUE(x.Type("9555000010081\r", 80));
    // Each entry the sale takes is written to the TOV log with its quantity.
    auto tov = [&] {
        QFile f(QDir(home).filePath("Log/TOV.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    EXPECT_TRUE(WaitUntil(
        [&] {
            return tov().contains("3x 9555000010012  1.50") && tov().contains("1x 9555000010029  3.20") &&
                   tov().contains("1x 9555000010081  8.00");
        },
        20000))
        << tov().toStdString();

    // Tender (F12 in the demo home): the sale is checked and logged, and the
    // payment screen takes the keyboard with cash highlighted.
    ASSERT_EQ(x.Focus(), screen) << "the keyboard left the sales screen for " << x.FocusText().toStdString();
    ASSERT_TRUE(x.Key(TXClient::kF12));
    const xcb_window_t payment = x.WaitForFocus(
        [screen](xcb_window_t w, const QString &title) { return w != screen && title.startsWith("Payment"); }, 30000);
    ASSERT_NE(payment, 0u) << "F12 did not bring up the payment screen; the keyboard is at "
                           << x.FocusText().toStdString() << "; shown: " << shown();

    // 3 x 1.50 water at the standard rate plus 3.20 bread and an 8.00
    // magazine at the zero rate. The demo's taxes (MAS_TAX, tax mode 1):
    // TAX1 status 150020600001 adds 6 % of the line's net on top, on the
    // items that carry TAX1 (the water only); TAX2 is on no item.
    // 4.50 + 0.27 + 3.20 + 8.00 = 15.97.
    const QString expectedTotal = QStringLiteral("15.97");
    const QString log = DemoTenderLog(home);
    static const QRegularExpression subtotalLine(QStringLiteral(R"(=== SUBTOTAL: S01/C01/(\d+) \[Total:([^\]]*)\])"));
    const QRegularExpressionMatch subtotal = subtotalLine.match(log);
    ASSERT_TRUE(subtotal.hasMatch()) << "no subtotal line in the tender log:\n" << log.toStdString();
    EXPECT_EQ(subtotal.captured(2), expectedTotal) << log.toStdString();
    EXPECT_EQ(log.count("=== SUBTOTAL:"), 1) << log.toStdString();
    const qsizetype passed = log.indexOf("SALES: Checking Passed");
    EXPECT_GT(passed, subtotal.capturedStart()) << log.toStdString();
    EXPECT_GT(log.indexOf("PAYMENT: Screen"), passed) << log.toStdString();
    const int transNo = subtotal.captured(1).toInt();

    // A 20 note: the digits come in as on a cash register (2000 is 20.00),
    // Enter on the payment types concludes. The sale is paid, the drawer
    // opens and the keyboard is back in the sales screen for the next sale.
    ASSERT_TRUE(x.Type("2000\r", 120));
    ASSERT_EQ(x.WaitForFocus([screen](xcb_window_t w, const QString &) { return w == screen; }, 30000), screen)
        << "after the payment the keyboard went to " << x.FocusText().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return DemoTenderLog(home).contains("==== Payment COMPLETED ===="); }, 10000))
        << DemoTenderLog(home).toStdString();
    // Typed without a point, the amount is taken as cents.
    EXPECT_TRUE(DemoTenderLog(home).contains("PAYMENT: [CASH] 20.00")) << DemoTenderLog(home).toStdString();

    // The printer's file: the drawer kick, then the receipt from the
    // printer's initial code to the cut.
    QFile printer(QDir(home).filePath(printerPort));
    ASSERT_TRUE(printer.open(QIODevice::ReadOnly)) << "nothing was printed";
    const QStringList printed = escpos::Decode(printer.readAll());
    const qsizetype kick = printed.indexOf(QRegularExpression("KICK .*"));
    const qsizetype init = printed.indexOf("INIT", kick + 1);
    const qsizetype cut = printed.indexOf(QRegularExpression("CUT .*"), init + 1);
    ASSERT_GE(kick, 0) << printed.join(" | ").toStdString();
    ASSERT_GT(init, kick) << printed.join(" | ").toStdString();
    ASSERT_GT(cut, init) << printed.join(" | ").toStdString();
    const QStringList receiptText = printed.mid(init, cut - init).filter(QRegularExpression("^TEXT "));
    EXPECT_TRUE(receiptText.join("\n").contains("WEEKLY MAGAZINE")) << receiptText.join("\n").toStdString();
    EXPECT_TRUE(receiptText.join("\n").contains("15.97")) << receiptText.join("\n").toStdString();
    EXPECT_TRUE(receiptText.join("\n").contains("20.00")) << receiptText.join("\n").toStdString();
    EXPECT_TRUE(DemoTenderLog(home).contains("RECEIPT: Printed")) << DemoTenderLog(home).toStdString();

    // The TOV log starts again with each sale; the next customer's loaf of
    // bread is rung up.
    EXPECT_FALSE(tov().contains("3x 9555000010012")) << tov().toStdString();
    ASSERT_TRUE(x.Type("9555000010029\r", 80));
    EXPECT_TRUE(WaitUntil([&] { return tov().contains("1x 9555000010029  3.20"); }, 20000)) << tov().toStdString();

    // The printer is unplugged and the till asked to stop with the sale still
    // open: the void slip's printer question is answered Abort without being
    // shown, the sale is voided and the program ends in order.
    printer.close();
    ASSERT_TRUE(QDir(QDir(home).filePath("usb")).removeRecursively());
    ASSERT_EQ(::kill(pid_t(till.processId()), SIGTERM), 0);
    ASSERT_TRUE(till.waitForFinished(30000)) << "a stop request did not end the till; shown: " << shown();
    EXPECT_FALSE(ShownWindows(errors).join(", ").contains(QRegularExpression("QMessageBox|MessageDlg"))) << shown();
    EXPECT_EQ(till.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(till.exitCode(), 0);
    EXPECT_EQ(
        TIniFile(QDir(home).filePath("Kelv.ini")).ReadString("TERMINAL SETTING", "TERMINAL UNPROPER SHUTDOWN", ""),
        "0");

    TDatabase db(QStringLiteral("CashierSaleCheck"));
    db.SetParam(QStringLiteral("SERVER NAME"), QDir(home).filePath("Data/FRONTPOS.FDB"));
    db.Open();
    auto sale = [&](int trans, const char *column) {
        return db.SelectValue(QStringLiteral("Select %1 From Pos_Sales Where Sales_Store = ? and Sales_CtrNo = ? and "
                                             "Sales_TransNo = ?")
                                  .arg(QLatin1String(column)),
                              {QStringLiteral("S01"), QStringLiteral("C01"), trans});
    };
    // The paid sale as it was rung up: 5 pieces, 15.70 before tax, 0.27
    // TAX1; 20.00 paid, the total rounded to 15.95 for cash, 4.05 change.
    EXPECT_DOUBLE_EQ(sale(transNo, "Sales_Qty").toDouble(), 5);
    EXPECT_DOUBLE_EQ(sale(transNo, "Sales_Gross").toDouble(), 15.70);
    EXPECT_DOUBLE_EQ(sale(transNo, "Sales_Tax1").toDouble(), 0.27);
    EXPECT_DOUBLE_EQ(sale(transNo, "Sales_NetSales").toDouble(), 15.97);
    EXPECT_DOUBLE_EQ(sale(transNo, "Sales_Paid").toDouble(), 20.00);
    EXPECT_DOUBLE_EQ(sale(transNo, "Sales_Change").toDouble(), 4.05);
    EXPECT_DOUBLE_EQ(sale(transNo, "Sales_Round_Adj").toDouble(), -0.02);
    // The receipt is kept with the sale, and in the day's journal.
    const QString stored = sale(transNo, "Sales_Rcpt").toString();
    EXPECT_TRUE(stored.contains("WEEKLY MAGAZINE") && stored.contains("15.97")) << stored.toStdString();
    QString journal;
    for (const QFileInfo &f : QDir(QDir(home).filePath("Log/RCPT/S01/JOURNAL")).entryInfoList(QDir::Files)) {
        QFile j(f.filePath());
        if (j.open(QIODevice::ReadOnly)) journal += QString::fromLocal8Bit(j.readAll());
    }
    EXPECT_TRUE(journal.contains("WEEKLY MAGAZINE")) << journal.toStdString();
    EXPECT_EQ(sale(transNo, "Sales_Status").toString().trimmed(), "NS");
    EXPECT_EQ(sale(transNo, "Sales_Complete").toString().trimmed(), "T");
    const QVariantList paidKey{QStringLiteral("S01"), QStringLiteral("C01"), transNo};
    EXPECT_EQ(db.SelectValue("Select Count(*) From Pos_Payment Where Pymt_Store = ? and Pymt_CtrNo = ? and "
                             "Pymt_TransNo = ?",
                             paidKey)
                  .toInt(),
              1);
    EXPECT_DOUBLE_EQ(db.SelectValue("Select Pymt_ActPaid From Pos_Payment Where Pymt_Store = ? and Pymt_CtrNo = ? and "
                                    "Pymt_TransNo = ?",
                                    paidKey)
                         .toDouble(),
                     15.95);
    EXPECT_EQ(db.SelectValue("Select Count(*) From Pos_SalesDtl Where Sdtl_Store = ? and Sdtl_CtrNo = ? and "
                             "Sdtl_TransNo = ?",
                             paidKey)
                  .toInt(),
              3);

    // The next sale, open at the stop: voided and completed, its void
    // receipt kept with it, its lines gone.
    const int next = transNo + 1;
    EXPECT_DOUBLE_EQ(sale(next, "Sales_NetSales").toDouble(), 3.20);
    EXPECT_DOUBLE_EQ(sale(next, "Sales_Paid").toDouble(), 0);
    EXPECT_EQ(sale(next, "Sales_Status").toString().trimmed(), "AV");
    EXPECT_EQ(sale(next, "Sales_Complete").toString().trimmed(), "T");
    EXPECT_TRUE(sale(next, "Sales_Rcpt").toString().contains("ALL VOID"))
        << sale(next, "Sales_Rcpt").toString().toStdString();
    // One void record of the whole sale, for its full amount.
    EXPECT_EQ(db.SelectValue("Select Count(*) From Pos_VoidItem").toInt(), 1);
    EXPECT_EQ(db.SelectValue("Select Vi_Code From Pos_VoidItem").toString().trimmed(), "AV");
    EXPECT_EQ(db.SelectValue("Select Vi_OperId From Pos_VoidItem").toString().trimmed(), "C01");
    EXPECT_DOUBLE_EQ(db.SelectValue("Select Vi_Total From Pos_VoidItem").toDouble(), 3.20);
    db.Close();
}
