// The real program killed (SIGKILL) right after a part payment, on a counter
// that has finished a sale earlier in the day: started again, its sales
// screen shows that sale, the tender takes the rest, and the database holds
// the sale paid in full. Typed as the cashier types it, on an X server of its
// own.
#include "app/XKeys.h"
#include "platform/data/Database.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <csignal>

namespace {

const char *const kTitle = "Killed Payment Test Till";

// Starts the till on the home, logs the demo cashier in with the keyboard
// and opens the sales screen. Returns the sales screen's window, 0 when it
// never came.
xcb_window_t StartAndOpenScreen(TXClient &x, QProcess &till, const QString &display, const QString &home,
                                std::string &why) {
    till.setProcessEnvironment(XEnvironment(display));
    till.start(QStringLiteral(GAVO_POS_BINARY), {"--home", home});
    if (!till.waitForStarted(10000)) {
        why = "the till did not start";
        return 0;
    }
    const xcb_window_t menu = LogInByKeyboard(x, kTitle, "c01\r1111\r", why);
    return menu ? OpenSalesScreen(x, menu, why) : 0;
}

xcb_window_t WaitForPayment(TXClient &x, xcb_window_t screen) {
    return x.WaitForFocus(
        [screen](xcb_window_t w, const QString &title) { return w != screen && title.startsWith("Payment"); }, 30000);
}

} // namespace

class KilledPartPayment : public TXSessionTest {};

TEST_F(KilledPartPayment, TheSaleComesBackAfterTheRestartAndIsPaidInFull) {
    const QString display = xs.display;
    std::string why;

    TempDir dir;
    const QString home = dir.File("home");
    MakeKeyboardLoginHome(home, kTitle);

    static const QRegularExpression subtotalLine(QStringLiteral(R"(=== SUBTOTAL: S01/C01/(\d+) \[Total:([^\]]*)\])"));
    int transNo = 0;
    {
        QProcess till;
        TStopAtEnd stopTill{till};
        const xcb_window_t screen = StartAndOpenScreen(x, till, display, home, why);
        ASSERT_NE(screen, 0u) << why;

        // A loaf of bread paid in full: the counter's earlier sale.
        ASSERT_TRUE(x.Type("9555000010029\r", 80));
        ASSERT_TRUE(WaitUntil([&] { return QFile::exists(QDir(home).filePath("Log/TOV.txt")); }, 20000));
        ASSERT_TRUE(x.Key(TXClient::kF12));
        ASSERT_NE(WaitForPayment(x, screen), 0u) << x.FocusText().toStdString();
        ASSERT_TRUE(x.Type("500\r", 120));
        ASSERT_EQ(x.WaitForFocus([screen](xcb_window_t w, const QString &) { return w == screen; }, 30000), screen);
        ASSERT_TRUE(WaitUntil([&] { return DemoTenderLog(home).count("==== Payment COMPLETED ====") == 1; }, 10000))
            << DemoTenderLog(home).toStdString();

        // Two magazines and a loaf (19.20), 10.00 paid, and the till dies.
        ASSERT_TRUE(x.Type("2*", 150));
        ASSERT_TRUE(x.Type("9555000010081\r", 0));
        ASSERT_TRUE(x.Type("9555000010029\r", 80));
        QThread::msleep(1500);
        ASSERT_TRUE(x.Key(TXClient::kF12));
        ASSERT_NE(WaitForPayment(x, screen), 0u) << x.FocusText().toStdString();
        const QString log = DemoTenderLog(home);
        QRegularExpressionMatchIterator it = subtotalLine.globalMatch(log);
        QRegularExpressionMatch last;
        while (it.hasNext()) last = it.next();
        ASSERT_TRUE(last.hasMatch()) << log.toStdString();
        EXPECT_DOUBLE_EQ(last.captured(2).trimmed().toDouble(), 19.20) << log.toStdString();
        transNo = last.captured(1).toInt();
        ASSERT_TRUE(x.Type("1000\r", 120));
        ASSERT_TRUE(WaitUntil([&] { return DemoTenderLog(home).contains("PAYMENT: [CASH] 10.00"); }, 10000))
            << DemoTenderLog(home).toStdString();
        QThread::msleep(500);
        ASSERT_EQ(::kill(pid_t(till.processId()), SIGKILL), 0);
        ASSERT_TRUE(till.waitForFinished(30000));
    }

    {
        QProcess till;
        TStopAtEnd stopTill{till};
        const xcb_window_t screen = StartAndOpenScreen(x, till, display, home, why);
        ASSERT_NE(screen, 0u) << why;
        // The tender opens on the same sale, with 9.20 still to pay.
        const qsizetype before = DemoTenderLog(home).size();
        ASSERT_TRUE(x.Key(TXClient::kF12));
        ASSERT_NE(WaitForPayment(x, screen), 0u) << x.FocusText().toStdString();
        const QString log = DemoTenderLog(home).mid(before);
        const QRegularExpressionMatch again = subtotalLine.match(log);
        ASSERT_TRUE(again.hasMatch()) << log.toStdString();
        EXPECT_EQ(again.captured(1).toInt(), transNo) << "the restarted till opened another sale";
        ASSERT_TRUE(x.Type("920\r", 120));
        ASSERT_EQ(x.WaitForFocus([screen](xcb_window_t w, const QString &) { return w == screen; }, 30000), screen)
            << "after the payment the keyboard went to " << x.FocusText().toStdString();
        EXPECT_TRUE(
            WaitUntil([&] { return DemoTenderLog(home).mid(before).contains("==== Payment COMPLETED ===="); }, 10000))
            << DemoTenderLog(home).mid(before).toStdString();
        ::kill(pid_t(till.processId()), SIGTERM);
        till.waitForFinished(60000);
    }

    TDatabase db(QStringLiteral("KilledPaymentCheck"));
    db.SetParam(QStringLiteral("SERVER NAME"), QDir(home).filePath("Data/FRONTPOS.FDB"));
    db.Open();
    const QVariantList key{QStringLiteral("S01"), QStringLiteral("C01"), transNo};
    EXPECT_DOUBLE_EQ(db.SelectValue("Select Sales_Paid From Pos_Sales Where Sales_Store = ? and Sales_CtrNo = ? and "
                                    "Sales_TransNo = ?",
                                    key)
                         .toDouble(),
                     19.20);
    EXPECT_EQ(db.SelectValue("Select Sales_Complete From Pos_Sales Where Sales_Store = ? and Sales_CtrNo = ? and "
                             "Sales_TransNo = ?",
                             key)
                  .toString()
                  .trimmed(),
              "T");
    EXPECT_EQ(db.SelectValue("Select Count(*) From Pos_Payment Where Pymt_Store = ? and Pymt_CtrNo = ? and "
                             "Pymt_TransNo = ?",
                             key)
                  .toInt(),
              2);
    EXPECT_EQ(db.SelectValue("Select Count(*) From Pos_Sales Where Sales_Status = 'NS' and Sales_Complete = 'F' and "
                             "Sales_Paid <> 0")
                  .toInt(),
              0)
        << "a sale with money on it left open";
    db.Close();
}
