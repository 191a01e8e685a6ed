// Two days of the demo shop lived through the real program, typed as the
// cashiers type them, on an X server of the test's own. Day one: sales of
// several kinds, a restart, the end of the shift with the drawer counted on
// its screen and the day end. Day two: the till is killed inside the commit
// of a sale's conclusion, started again, and sells on. The program has no
// clock setting: each start runs under libfaketime at its hour of the story.
// At the end the books are read as the shop reads them: every sale whole,
// the readings equal to the sales, the Z number one higher, the stock moved
// by what was sold and no transaction left in limbo.
//
// The cases are the story's chapters, in order; each needs the one before.
#include "app/XKeys.h"
#include "closing/CloseOut.h"
#include "platform/data/Database.h"
#include "platform/data/TableRows.h"
#include "platform/ini/IniFile.h"
#include "shell/ScreenFunctionKeys.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <vector>

namespace {

const char *const kTitle = "Shop Days Test Till";
const QDate kDayOne(2026, 12, 16), kDayTwo(2026, 12, 17);
const QString kStore = QStringLiteral("S01"), kCounter = QStringLiteral("C01");

const char *const kWater = "9555000010012", *const kBread = "9555000010029", *const kMagazine = "9555000010081";
// The stock rows of the water, the bread and the magazine.
const QStringList kStockRows = {"1001-1001", "1002-1002", "1008-1008"};

// The drawer counted at the end of the shift, as the declaration lists the
// demo's notes (0.05 up to 100.00): four 1.00, a 10.00 and a 20.00.
struct TCount {
    double note;
    int count;
};
const std::vector<TCount> kCounted = {{0.05, 0}, {0.10, 0}, {0.20, 0},  {0.50, 0},
                                      {1.00, 4}, {5.00, 0}, {10.00, 1}, {20.00, 1}};
constexpr double kDeclared = 34.00;
// The demo's declaration has rows for its ten notes and coins, the counted
// ones first; OK follows the last.
constexpr size_t kDemoCountRows = 10;

// libfaketime's library, empty when it is not installed.
QString FakeTimeLibrary() {
    QStringList folders{QStringLiteral("/usr/lib/faketime"), QStringLiteral("/usr/lib64/faketime")};
    for (const QString &arch : QDir(QStringLiteral("/usr/lib")).entryList({"*-linux-gnu*"}, QDir::Dirs))
        folders << QStringLiteral("/usr/lib/%1/faketime").arg(arch);
    for (const QString &folder : folders)
        if (QFile::exists(folder + QStringLiteral("/libfaketime.so.1")))
            return folder + QStringLiteral("/libfaketime.so.1");
    return {};
}

QString ReadText(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The count (0 when it has none) and amount of the reading's line that
// starts with the label; the amount is -1 when there is no such line.
struct TReadingLine {
    int count = 0;
    double amount = -1;
};
TReadingLine ReadingLine(const QString &reading, const QString &label) {
    for (const QString &line : reading.split(QRegularExpression(QStringLiteral("\r?\n")))) {
        if (!line.trimmed().startsWith(label)) continue;
        const QStringList words =
            line.mid(line.indexOf(label) + label.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        TReadingLine found;
        bool ok = false;
        if (!words.isEmpty()) found.amount = QString(words.last()).remove(QLatin1Char(',')).toDouble(&ok);
        if (!ok) return {};
        if (words.size() > 1) found.count = words[words.size() - 2].toInt();
        return found;
    }
    return {};
}

// The home's counter (front POS) and stock databases, open while it lasts.
struct TBooks {
    TDatabase front{QStringLiteral("ShopDaysFront")}, stock{QStringLiteral("ShopDaysStock")};
    explicit TBooks(const QString &home) {
        front.SetParam(QStringLiteral("SERVER NAME"), QDir(home).filePath("Data/FRONTPOS.FDB"));
        stock.SetParam(QStringLiteral("SERVER NAME"), QDir(home).filePath("Office/POSSTK.FDB"));
        front.Open();
        stock.Open();
    }
    ~TBooks() {
        front.Close();
        stock.Close();
    }
};

// A sale as the tender log tells it.
struct TSale {
    int transNo = 0;
    double total = 0;
};

// What the chapters hand on to the next.
struct TStory {
    TempDir dir;
    QString home = dir.File(QStringLiteral("home"));
    std::map<QString, double> stockBefore; // by stock row
    int zBefore = 0;
    std::vector<TSale> dayOneSales, dayTwoSales;
    TSale killed;
    bool dayOneDone = false, dayTwoDone = false;
};

} // namespace

class ShopDays : public TXSessionTest {
protected:
    static void SetUpTestSuite() {
        s = new TStory;
        MakeKeyboardLoginHome(s->home, kTitle);
        TIniFile kelv(QDir(s->home).filePath("Kelv.ini"));
        // The till takes what it sells off the store's stock as it sells.
        kelv.WriteString("STOCK", "USE ONLINE STOCK", "1");
        // The shop's key for leaving the sales screen, which the demo leaves
        // to the Function menu.
        kelv.WriteString(kFunctionKeySection, "Exit", QString::number(EncodeShortcut(Qt::Key_F10, Qt::ShiftModifier)));
        for (const QString &row : kStockRows)
            s->stockBefore[row] =
                HomeDatabaseValue(s->home, "Office/POSSTK.FDB",
                                  "Select S_BALANCE From STK_MOVEMENT Where S_STORE = ? and S_PLULINKID = ?",
                                  {kStore, row})
                    .toDouble();
        s->zBefore = HomeDatabaseValue(s->home, "Data/FRONTPOS.FDB",
                                       "Select CTR_ZCTRNO From POS_COUNTER Where CTR_STORE = ? and CTR_CODE = ?",
                                       {kStore, kCounter})
                         .toInt();
    }
    static void TearDownTestSuite() {
        delete s;
        s = nullptr;
    }

    void SetUp() override {
        m_fakeTime = FakeTimeLibrary();
        if (m_fakeTime.isEmpty()) GTEST_SKIP() << "libfaketime is not installed (package faketime)";
        TXSessionTest::SetUp();
    }

    // Starts the till on the story's home at the given time; with a stop,
    // it stops for good inside the commit call of that prepared part
    // ("<part>:<write>", support/commit_stop.cpp) and makes the marker.
    void Start(QProcess &till, const QDateTime &now, const QString &stop = {}, const QString &marker = {}) {
        QProcessEnvironment env = XEnvironment(xs.display);
        env.insert("FAKETIME", now.toString(QStringLiteral("'@'yyyy-MM-dd HH:mm:ss")));
        // The engine's and the toolkit's waits keep to the real clock.
        env.insert("FAKETIME_DONT_FAKE_MONOTONIC", "1");
        QString preload = m_fakeTime;
        if (!stop.isEmpty()) {
            preload = QStringLiteral(COMMIT_STOP_LIBRARY) + QLatin1Char(':') + preload;
            env.insert("POS_COMMIT_STOP", stop);
            env.insert("POS_COMMIT_STOP_MARKER", marker);
            env.insert("POS_COMMIT_TRACE", "1");
        }
        env.insert("LD_PRELOAD", preload);
        // A sanitized build wants its runtime loaded first otherwise.
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + QStringLiteral(":verify_asan_link_order=0"));
        till.setProcessEnvironment(env);
        till.setStandardErrorFile(s->dir.File(QStringLiteral("till-errors.txt")), QIODevice::Append);
        till.start(QStringLiteral(GAVO_POS_BINARY), {"--home", s->home});
    }

    // Starts the till, logs the demo cashier in and opens the sales screen.
    xcb_window_t StartAndOpenScreen(QProcess &till, const QDateTime &now, std::string &why, const QString &stop = {},
                                    const QString &marker = {}) {
        Start(till, now, stop, marker);
        if (!till.waitForStarted(10000)) {
            why = "the till did not start";
            return 0;
        }
        m_menu = LogInByKeyboard(x, kTitle, "c01\r1111\r", why);
        return m_menu ? OpenSalesScreen(x, m_menu, why) : 0;
    }

    QString TenderLog() const { return DemoTenderLog(s->home); }
    QString Tov() const { return ReadText(QDir(s->home).filePath("Log/TOV.txt")); }

    // A supervisor's approval: the demo's SUP01 typed into the override
    // that came up over the window.
    bool Approve(xcb_window_t over, std::string &why) {
        const xcb_window_t box = x.WaitForFocus([over](xcb_window_t w, const QString &) { return w != over; }, 30000);
        if (!box) {
            why = "no supervisor override; the keyboard is at " + x.FocusText().toStdString();
            return false;
        }
        x.Type("sup01\r9999\r");
        return true;
    }

    // Select Customer (F6) on the empty sale: the supervisor approves and
    // the member's code is typed.
    bool SelectMember(xcb_window_t screen, std::string &why) {
        x.Key(TXClient::kF6);
        if (!Approve(screen, why)) return false;
        if (!x.WaitForFocus([](xcb_window_t, const QString &title) { return title.startsWith("Customer Selection"); },
                            30000)) {
            why = "no customer selection; the keyboard is at " + x.FocusText().toStdString();
            return false;
        }
        x.Type("M001\r");
        if (x.WaitForFocus([screen](xcb_window_t w, const QString &) { return w == screen; }, 30000) != screen) {
            why = "the member was not taken; the keyboard is at " + x.FocusText().toStdString();
            return false;
        }
        return true;
    }

    // Rings up the items ("3*<code>" with its quantity typed first, the
    // code scanned), tenders (F12) and types the cash handed over (in
    // cents, "2000" is 20.00). With `settles` it waits until the payment is
    // completed and the screen is back.
    bool Sell(xcb_window_t screen, const QStringList &items, const char *cash, TSale &sale, std::string &why,
              bool settles = true) {
        for (const QString &item : items) {
            const QString code = item.section(QLatin1Char('*'), -1);
            if (item.contains(QLatin1Char('*'))) x.Type(qPrintable(item.section(QLatin1Char('*'), 0, 0) + "*"), 150);
            x.Type(qPrintable(code + "\r"), item.contains(QLatin1Char('*')) ? 0 : 80);
            if (!WaitUntil([&] { return Tov().contains("x " + code); }, 20000)) {
                why = "the sale did not take " + item.toStdString() + "; the TOV log: " + Tov().toStdString();
                return false;
            }
        }
        const qsizetype before = TenderLog().size();
        x.Key(TXClient::kF12);
        if (!x.WaitForFocus(
                [screen](xcb_window_t w, const QString &title) { return w != screen && title.startsWith("Payment"); },
                30000)) {
            why = "F12 brought no payment screen; the keyboard is at " + x.FocusText().toStdString();
            return false;
        }
        static const QRegularExpression subtotal(QStringLiteral(R"(=== SUBTOTAL: S01/C01/(\d+) \[Total:([^\]]*)\])"));
        const QRegularExpressionMatch m = subtotal.match(TenderLog().mid(before));
        if (!m.hasMatch()) {
            why = "no subtotal in the tender log: " + TenderLog().mid(before).toStdString();
            return false;
        }
        sale = {m.captured(1).toInt(), m.captured(2).trimmed().toDouble()};
        x.Type(cash, 120);
        x.Type("\r", 120);
        if (!settles) return true;
        if (x.WaitForFocus([screen](xcb_window_t w, const QString &) { return w == screen; }, 30000) != screen ||
            !WaitUntil([&] { return TenderLog().mid(before).contains("==== Payment COMPLETED ===="); }, 20000)) {
            why = "the sale was not completed; the keyboard is at " + x.FocusText().toStdString() +
                  "; the tender log: " + TenderLog().mid(before).toStdString();
            return false;
        }
        return true;
    }

    // A stop request (as the system's shutdown sends): the till ends in order.
    static void Stop(QProcess &till) {
        ASSERT_EQ(::kill(pid_t(till.processId()), SIGTERM), 0);
        ASSERT_TRUE(till.waitForFinished(60000)) << "a stop request did not end the till";
        EXPECT_EQ(till.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(till.exitCode(), 0);
    }

    // An item's stock row and what the completed sales of both days took.
    struct TStockAccount {
        double before = 0, balance = 0, sold = 0, soldByKilled = 0;
    };
    static TStockAccount Account(TDatabase &front, TDatabase &stock, const QString &row) {
        TStockAccount a;
        a.before = s->stockBefore[row];
        a.balance =
            stock.SelectValue("Select S_BALANCE From STK_MOVEMENT Where S_STORE = ? and S_PLULINKID = ?", {kStore, row})
                .toDouble();
        const QString sold = QStringLiteral(
            "Select coalesce(sum(SDTL_QTY), 0) From POS_SALESDTL Join POS_SALES On SALES_STORE = SDTL_STORE and "
            "SALES_CTRNO = SDTL_CTRNO and SALES_TRANSNO = SDTL_TRANSNO Where SDTL_PLULINKID = ? and "
            "SALES_STATUS = 'NS' and SALES_COMPLETE = 'T'");
        for (TDatabase *db : {&stock, &front}) a.sold += db->SelectValue(sold, {row}).toDouble();
        a.soldByKilled = front.SelectValue(sold + " and SALES_TRANSNO = ?", {row, s->killed.transNo}).toDouble();
        return a;
    }

    static TStory *s;
    QString m_fakeTime;
    xcb_window_t m_menu = 0;
};

TStory *ShopDays::s = nullptr;

TEST_F(ShopDays, DayOneSellsClosesTheShiftAndTheDay) {
    std::string why;
    {
        QProcess till;
        TStopAtEnd stopTill{till};
        const xcb_window_t screen = StartAndOpenScreen(till, {kDayOne, QTime(9, 0)}, why);
        ASSERT_NE(screen, 0u) << why;
        TSale sale;
        // A loaf paid with the exact money.
        ASSERT_TRUE(Sell(screen, {kBread}, "320", sale, why)) << why;
        EXPECT_DOUBLE_EQ(sale.total, 3.20);
        s->dayOneSales.push_back(sale);
        // Three waters (4.77 with the sales tax), 4.75 in cash once rounded.
        ASSERT_TRUE(Sell(screen, {QStringLiteral("3*") + kWater}, "475", sale, why)) << why;
        EXPECT_DOUBLE_EQ(sale.total, 4.77);
        s->dayOneSales.push_back(sale);
        // The member's sale, paid with a 50 note.
        ASSERT_TRUE(SelectMember(screen, why)) << why;
        ASSERT_TRUE(Sell(screen, {kWater, kMagazine}, "5000", sale, why)) << why;
        s->dayOneSales.push_back(sale);
        // A magazine and a loaf (11.20) paid with a 20 note.
        ASSERT_TRUE(Sell(screen, {kMagazine, kBread}, "2000", sale, why)) << why;
        EXPECT_DOUBLE_EQ(sale.total, 11.20);
        s->dayOneSales.push_back(sale);
        Stop(till);
    }
    {
        QProcess till;
        TStopAtEnd stopTill{till};
        const xcb_window_t screen = StartAndOpenScreen(till, {kDayOne, QTime(10, 30)}, why);
        ASSERT_NE(screen, 0u) << why;
        TSale sale;
        ASSERT_TRUE(Sell(screen, {QStringLiteral("2*") + kBread}, "1000", sale, why)) << why;
        EXPECT_DOUBLE_EQ(sale.total, 6.40);
        s->dayOneSales.push_back(sale);

        // The cashier leaves the sales screen (the supervisor approves).
        ASSERT_TRUE(x.ShiftKey(TXClient::kF10));
        ASSERT_TRUE(Approve(screen, why)) << why;
        ASSERT_EQ(x.WaitForFocus([this](xcb_window_t w, const QString &) { return w == m_menu; }, 30000), m_menu)
            << "the sales screen did not close; the keyboard is at " << x.FocusText().toStdString();

        // End of shift (F4): the drawer is counted into the declaration,
        // row by row from its first count, which holds the keyboard; OK
        // follows the last count.
        ASSERT_TRUE(x.Key(TXClient::kF4));
        const xcb_window_t eos =
            x.WaitForFocus([](xcb_window_t, const QString &title) { return title.startsWith("EOS Closing"); }, 30000);
        ASSERT_NE(eos, 0u) << "F4 brought no end-of-shift screen; the keyboard is at " << x.FocusText().toStdString();
        for (size_t row = 0; row < kCounted.size(); ++row) {
            // Tab into a count selects it: the count typed replaces the 0.
            ASSERT_TRUE(row == 0 || x.Key(TXClient::kTab));
            ASSERT_TRUE(!kCounted[row].count || x.Type(qPrintable(QString::number(kCounted[row].count))));
        }
        for (size_t row = kCounted.size(); row <= kDemoCountRows; ++row) ASSERT_TRUE(x.Key(TXClient::kTab));
        ASSERT_TRUE(x.Type(" "));
        const QString reading = QDir(s->home).filePath("Log/EOSClose.txt");
        ASSERT_TRUE(WaitUntil([&] { return QFile::exists(reading); }, 60000))
            << "the shift was not closed; the keyboard is at " << x.FocusText().toStdString();
        // "Shift End Closing Completed !", then Close (Esc): the closed shift
        // asks for the next login.
        const xcb_window_t done =
            x.WaitForFocus([eos](xcb_window_t w, const QString &) { return w != eos && w != 1; }, 30000);
        ASSERT_NE(done, 0u) << "the end of shift said nothing; the keyboard is at " << x.FocusText().toStdString();
        ASSERT_TRUE(x.Key(TXClient::kReturn));
        ASSERT_EQ(x.WaitForFocus([eos](xcb_window_t w, const QString &) { return w == eos; }, 30000), eos)
            << x.FocusText().toStdString();
        ASSERT_TRUE(x.Key(TXClient::kEscape));

        // The day end (F3) by the administrator: Enter on OK, on its
        // confirmation and on its closing message, until the closed day asks
        // for the next login.
        ASSERT_EQ(LogInByKeyboard(x, kTitle, "admin\r1234\r", why, m_menu), m_menu) << why;
        ASSERT_TRUE(x.Key(TXClient::kF3));
        const xcb_window_t eod =
            x.WaitForFocus([](xcb_window_t, const QString &title) { return title.startsWith("EOD Closing"); }, 30000);
        ASSERT_NE(eod, 0u) << "F3 brought no day-end screen; the keyboard is at " << x.FocusText().toStdString();
        ASSERT_TRUE(x.Key(TXClient::kReturn));
        const bool loginAgain = WaitUntil(
            [&] {
                const xcb_window_t w = x.Focus();
                const QString title = x.Title(w);
                if (title.contains("Security Login")) return true;
                if (w > 1 && w != m_menu && w != eod && !title.isEmpty()) {
                    x.Key(TXClient::kReturn, 0);
                    x.WaitForFocus([w](xcb_window_t f, const QString &) { return f != w; }, 2000);
                }
                return false;
            },
            120000);
        ASSERT_TRUE(loginAgain) << "the day end did not end; the keyboard is at " << x.FocusText().toStdString();
        Stop(till);
    }
    s->dayOneDone = true;
}

TEST_F(ShopDays, DayTwoSellsOnThroughAKillInsideACommit) {
    if (!s->dayOneDone) GTEST_SKIP() << "day one did not end";
    std::string why;
    const QString marker = s->dir.File(QStringLiteral("stopped-in-commit"));
    {
        // The day's first sale, the member's, stops inside the commit call
        // of its first part (the front database's) and the till is killed.
        QProcess till;
        TStopAtEnd stopTill{till};
        const xcb_window_t screen = StartAndOpenScreen(till, {kDayTwo, QTime(9, 0)}, why, "0:1", marker);
        ASSERT_NE(screen, 0u) << why;
        ASSERT_TRUE(SelectMember(screen, why)) << why;
        ASSERT_TRUE(Sell(screen, {kBread, kWater}, "1000", s->killed, why, false)) << why;
        ASSERT_TRUE(WaitUntil([&] { return QFile::exists(marker); }, 30000))
            << "the conclusion never stopped inside its commit; "
            << ReadText(s->dir.File(QStringLiteral("till-errors.txt"))).toStdString();
        ASSERT_EQ(::kill(pid_t(till.processId()), SIGKILL), 0);
        ASSERT_TRUE(till.waitForFinished(30000));
    }
    {
        // Started again it opens its counter and sells.
        QProcess till;
        TStopAtEnd stopTill{till};
        const xcb_window_t screen = StartAndOpenScreen(till, {kDayTwo, QTime(10, 0)}, why);
        ASSERT_NE(screen, 0u) << why;
        TSale sale;
        ASSERT_TRUE(Sell(screen, {kWater, kMagazine}, "2000", sale, why)) << why;
        s->dayTwoSales.push_back(sale);
        ASSERT_TRUE(Sell(screen, {QStringLiteral("3*") + kBread}, "1000", sale, why)) << why;
        EXPECT_DOUBLE_EQ(sale.total, 9.60);
        s->dayTwoSales.push_back(sale);
        Stop(till);
    }
    s->dayTwoDone = true;
}

TEST_F(ShopDays, TheBooksAddUp) {
    if (!s->dayTwoDone) GTEST_SKIP() << "day two did not end";
    const QDir home(s->home);
    TBooks books(s->home);
    TDatabase &front = books.front, &stock = books.stock;

    // Day one's sales went to the stock database with the day end; day
    // two's are still on the counter.
    const QString completed = QStringLiteral(
        "From POS_SALES Where SALES_STORE = ? and SALES_CTRNO = ? and SALES_STATUS = 'NS' and SALES_COMPLETE = 'T'");
    const QVariantList counter{kStore, kCounter};
    auto transNos = [&](TDatabase &db) {
        std::vector<int> found;
        for (const QVariantList &r : SelectRows(db, "Select SALES_TRANSNO " + completed + " Order By 1", counter))
            found.push_back(r[0].toInt());
        return found;
    };
    const std::vector<int> dayOne = transNos(stock), dayTwo = transNos(front);
    std::vector<int> soldOne, soldTwo;
    for (const TSale &sale : s->dayOneSales) soldOne.push_back(sale.transNo);
    for (const TSale &sale : s->dayTwoSales) soldTwo.push_back(sale.transNo);
    EXPECT_EQ(dayOne, soldOne);
    EXPECT_EQ(SelectRows(front, "Select count(*) From POS_SALES Where SALES_DATETIME < ?", {QDateTime(kDayTwo, {})})
                  .front()[0]
                  .toInt(),
              0)
        << "day one's sales stayed on the counter";

    // The killed sale is whole on the counter or not there at all: nowhere
    // half, nowhere open with money on it.
    auto holds = [](const std::vector<int> &list, int transNo) {
        return std::find(list.begin(), list.end(), transNo) != list.end();
    };
    if (holds(dayTwo, s->killed.transNo) && !holds(soldTwo, s->killed.transNo))
        soldTwo.insert(soldTwo.begin(), s->killed.transNo);
    EXPECT_EQ(dayTwo, soldTwo);
    EXPECT_EQ(
        front.SelectValue("Select count(*) From POS_SALES Where SALES_COMPLETE = 'F' and SALES_PAID <> 0").toInt(), 0)
        << "a sale with money on it left open";

    // Every sale whole: its lines and payments are there, its pieces are
    // its lines', and what the drawer kept is its total rounded for cash.
    for (TDatabase *db : {&stock, &front}) {
        SCOPED_TRACE(db == &stock ? "the stock database (day one)" : "the front database (day two)");
        const QString key = QStringLiteral("SALES_STORE = %1_STORE and SALES_CTRNO = %1_CTRNO and SALES_TRANSNO = "
                                           "%1_TRANSNO");
        for (const QVariantList &r :
             SelectRows(*db,
                        "Select SALES_TRANSNO, SALES_QTY, SALES_NETSALES, SALES_ROUND_ADJ, SALES_PAID, SALES_CHANGE, "
                        "(Select count(*) From POS_SALESDTL Where " +
                            key.arg("SDTL") + "), (Select sum(SDTL_QTY) From POS_SALESDTL Where " + key.arg("SDTL") +
                            "), (Select count(*) From POS_PAYMENT Where " + key.arg("PYMT") +
                            "), (Select sum(PYMT_ACTPAID) From POS_PAYMENT Where " + key.arg("PYMT") + ") " + completed,
                        counter)) {
            SCOPED_TRACE("sale " + r[0].toString().toStdString());
            const double net = r[2].toDouble(), kept = net + r[3].toDouble();
            EXPECT_GT(r[6].toInt(), 0) << "no lines";
            EXPECT_DOUBLE_EQ(r[7].toDouble(), r[1].toDouble());
            EXPECT_GT(r[8].toInt(), 0) << "no payment";
            EXPECT_NEAR(r[9].toDouble(), kept, 0.005);
            EXPECT_GE(r[4].toDouble(), kept);
            EXPECT_NEAR(r[4].toDouble() - r[5].toDouble(), kept, 0.005);
        }
    }

    // Each day's sales carry its date, from the clock the till ran on. The
    // member's sales of each day are in the customer's log of the stock
    // database, the killed one with its sale or not at all.
    for (const auto &[db, day] : {std::pair<TDatabase *, QDate>{&stock, kDayOne}, {&front, kDayTwo}}) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(db->SelectValue("Select count(*) " + completed + " and cast(SALES_DATETIME as date) <> ?",
                                  {kStore, kCounter, day})
                      .toInt(),
                  0);
        const double sold =
            db->SelectValue("Select coalesce(sum(SALES_NETSALES), 0) " + completed + " and SALES_CUSTOMERID = 'M001'",
                            counter)
                .toDouble();
        EXPECT_GT(sold, 0);
        EXPECT_NEAR(stock
                        .SelectValue("Select CB_SALESAMT From SAL_CUSTOMER_LOG Where CB_STORE = ? and CB_CODE = "
                                     "'M001' and CB_TRANSDATE = ?",
                                     {kStore, day})
                        .toDouble(),
                    sold, 0.005);
    }

    // The readings of the shift (X) and of the day (Z): day one's sales,
    // all of the morning, their tax, the cash the drawer should hold, the
    // notes counted and the difference.
    double dayOneNet = 0, dayOneKept = 0;
    const std::vector<QVariantList> dayOneSums =
        SelectRows(stock, "Select SALES_NETSALES, SALES_ROUND_ADJ " + completed, counter);
    for (const QVariantList &r : dayOneSums) {
        dayOneNet += r[0].toDouble();
        dayOneKept += r[0].toDouble() + r[1].toDouble();
    }
    double declared = 0;
    for (const TCount &c : kCounted) declared += c.note * c.count;
    EXPECT_NEAR(declared, kDeclared, 0.005);
    const QString xReading = ReadText(home.filePath("Log/EOSClose.txt"));
    const QString zReading = ReadText(home.filePath("Log/TmpClose.Txt"));
    for (const QString &reading : {xReading, zReading}) {
        SCOPED_TRACE(reading.toStdString());
        EXPECT_NEAR(ReadingLine(reading, "NET SALES").amount + ReadingLine(reading, "+ TAX").amount, dayOneNet, 0.005);
        EXPECT_NEAR(ReadingLine(reading, "TOTAL SALES").amount, dayOneKept, 0.005);
        const TReadingLine cash = ReadingLine(reading, "CASH ");
        EXPECT_EQ(cash.count, int(dayOneSums.size()));
        EXPECT_NEAR(cash.amount, dayOneKept, 0.005);
        EXPECT_NEAR(ReadingLine(reading, "CASH COLLECTION").amount, dayOneKept, 0.005);
    }
    EXPECT_NEAR(ReadingLine(xReading, "CASH IN DRAWER").amount, dayOneKept, 0.005);
    EXPECT_NEAR(ReadingLine(xReading, "CASH DECLARED").amount, kDeclared, 0.005);
    EXPECT_NEAR(ReadingLine(xReading, "OVER / SHORT").amount, kDeclared - dayOneKept, 0.005);
    // The day's over or short is the shift's; the day's drawer what was counted.
    EXPECT_NEAR(ReadingLine(zReading, "+/-   OVER/SHORT").amount, kDeclared - dayOneKept, 0.005);
    EXPECT_NEAR(ReadingLine(zReading, "CASH IN DRAWER").amount, kDeclared, 0.005);

    // The day's record, the Z number it was closed under, and the next.
    const std::vector<QVariantList> closed = SelectRows(
        stock, "Select CI_CLOSEDATE, CI_NETSALES, CI_RESETNO From POS_CLOSEINFO Where CI_STORE = ? and CI_CTRNO = ?",
        counter);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0][0].toDate(), kDayOne);
    EXPECT_NEAR(closed[0][1].toDouble(), dayOneNet, 0.005);
    EXPECT_EQ(closed[0][2].toInt(), s->zBefore);
    EXPECT_EQ(
        front.SelectValue("Select CTR_ZCTRNO From POS_COUNTER Where CTR_STORE = ? and CTR_CODE = ?", counter).toInt(),
        s->zBefore + 1);

    // The stock: each item down by what the two days sold of it, the
    // killed sale's items too (TheKilledSaleTakesItsItemsOffTheStock).
    for (const QString &row : kStockRows) {
        SCOPED_TRACE(row.toStdString());
        const TStockAccount account = Account(front, stock, row);
        EXPECT_GT(account.sold, 0);
        EXPECT_DOUBLE_EQ(account.balance, account.before - account.sold)
            << "sold " << account.sold << " of " << account.before << ", " << account.soldByKilled
            << " by the killed sale";
    }

    // The restart after the kill finished the cut commit and said so in the
    // audit roll; nothing was left in limbo.
    QString roll;
    for (QDirIterator it(home.filePath("Log/RCPT/S01/AUDITROLL"), QDir::Files); it.hasNext();)
        roll += ReadText(it.next());
    EXPECT_TRUE(roll.contains("Limbo Trn#")) << roll.toStdString();
    EXPECT_FALSE(roll.contains("Left In Limbo")) << roll.toStdString();
}

// The killed sale, finished by the next start, took its items off the stock
// as every other sale did, once: its lines are marked taken (SDTL_UPDATE).
TEST_F(ShopDays, TheKilledSaleTakesItsItemsOffTheStock) {
    if (!s->dayTwoDone) GTEST_SKIP() << "day two did not end";
    TBooks books(s->home);
    TDatabase &front = books.front, &stock = books.stock;
    for (const QString &row : kStockRows) {
        SCOPED_TRACE(row.toStdString());
        const TStockAccount account = Account(front, stock, row);
        EXPECT_DOUBLE_EQ(account.balance, account.before - account.sold)
            << account.soldByKilled << " by the killed sale";
    }
    EXPECT_EQ(front
                  .SelectValue("Select count(*) From POS_SALESDTL Where SDTL_TRANSNO = ? and "
                               "coalesce(SDTL_UPDATE, 'F') <> 'T'",
                               {s->killed.transNo})
                  .toInt(),
              0)
        << "lines of the killed sale never taken off the stock";
}
