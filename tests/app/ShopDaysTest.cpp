// Two days of the demo shop lived through the real program, typed as the
// cashiers type them, on an X server of the test's own. Day one: sales of
// several kinds, a line discount and subtotal discounts among them, a
// restart, the end of the shift with the drawer counted on its screen, the
// same shift closed again on a second count, and the day end. Day two: the
// till is killed inside the commit of a sale's conclusion, started again by
// the supervisor, whose payment screen answers each of its keys, sells on,
// and is asked to stop with the suspend remarks of a sale open. The program
// has no clock setting: each start runs under libfaketime at its hour of the
// story. At the end the books are read as the shop reads them: every sale
// whole, the discounted ones as paid, the readings equal to the sales and
// the day's over or short the shift's last count, the Z number one higher,
// the stock moved by what was sold, the member's running balance by her
// sales and no transaction left in limbo.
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
#include <cmath>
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
const QString kBreadRow = kStockRows[1], kMagazineRow = kStockRows[2];
constexpr double kBreadPrice = 3.20, kMagazinePrice = 8.00;

const char *const kCashier = "c01\r1111\r", *const kSupervisor = "sup01\r9999\r";
// The demo's 10 % discount: the cashier's whole limit.
const char *const kTenPercent = "D10";
constexpr double kTenPercentRate = 10;

// The member, and the balance fields the till adds her sales to.
const QString kMember = QStringLiteral("M001");
const QStringList kMemberSalesFields = {"CB_SALESAMT", "CB_MSALESAMT", "CB_YSALESAMT", "CB_TSALESAMT"};

// The drawer counted at the end of the shift, as the declaration lists the
// demo's notes (0.05 up to 100.00): four 1.00, a 10.00 and a 20.00.
struct TCount {
    double note;
    int count;
};
const std::vector<TCount> kCounted = {{0.05, 0}, {0.10, 0}, {0.20, 0},  {0.50, 0},
                                      {1.00, 4}, {5.00, 0}, {10.00, 1}, {20.00, 1}};
constexpr double kDeclared = 34.00;
// The same shift counted again: a 5.00 had been missed.
const std::vector<TCount> kRecounted = {{0.05, 0}, {0.10, 0}, {0.20, 0},  {0.50, 0},
                                        {1.00, 4}, {5.00, 1}, {10.00, 1}, {20.00, 1}};
constexpr double kRedeclared = 39.00;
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

// An amount to the cent, as the till keeps money.
double Cents(double amount) { return std::round(amount * 100) / 100; }

// What the chapters hand on to the next.
struct TStory {
    TempDir dir;
    QString home = dir.File(QStringLiteral("home"));
    std::map<QString, double> stockBefore;  // by stock row
    std::map<QString, double> memberBefore; // by balance field
    int zBefore = 0;
    std::vector<TSale> dayOneSales, dayTwoSales;
    TSale killed;
    // Day one's sale with a line discount and a subtotal discount, and the
    // next one with a subtotal discount; day two's sale the stop found with
    // its suspend remarks open.
    TSale lineAndSubtotal, subtotalNext, stopped;
    QString firstShiftReading;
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
        // The member buys against a monthly sales limit, so the till keeps
        // her running sales on her balance row (the demo's member has no
        // limit, and no running sales).
        TDatabase app(QStringLiteral("ShopDaysApp"));
        app.SetParam(QStringLiteral("SERVER NAME"), QDir(s->home).filePath("Office/POSAPP.FDB"));
        app.Open();
        app.ExecSQL("Update MAS_CUSTOMER set M_LIMITTYPE = 'S', M_LIMIT = 10000, M_LIMITDAY = 'M' Where M_CODE = ?",
                    {kMember});
        app.Close();
        for (const QString &field : kMemberSalesFields)
            s->memberBefore[field] =
                HomeDatabaseValue(s->home, "Office/POSSTK.FDB",
                                  "Select coalesce(" + field + ", 0) From SAL_CUSTOMER_BAL Where CB_CODE = ?",
                                  {kMember})
                    .toDouble();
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

    // Starts the till, logs the demo cashier (or the one given) in and
    // opens the sales screen.
    xcb_window_t StartAndOpenScreen(QProcess &till, const QDateTime &now, std::string &why, const QString &stop = {},
                                    const QString &marker = {}, const char *login = kCashier) {
        Start(till, now, stop, marker);
        if (!till.waitForStarted(10000)) {
            why = "the till did not start";
            return 0;
        }
        m_menu = LogInByKeyboard(x, kTitle, login, why);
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

    // Waits until a window other than the one given, its title starting
    // with the text, has the keyboard. The till's information boxes carry
    // its title; its error boxes (the database's errors among them) are
    // titled "Dialog", and one that comes instead names itself in why.
    xcb_window_t Reach(const QString &title, std::string &why, xcb_window_t other = 0) {
        const xcb_window_t w =
            x.WaitForFocus([&](xcb_window_t w, const QString &t) { return w != other && t.startsWith(title); }, 30000);
        if (!w) why = "no window \"" + title.toStdString() + "\"; the keyboard is at " + x.FocusText().toStdString();
        return w;
    }
    bool Back(xcb_window_t window, std::string &why) {
        if (x.WaitForFocus([window](xcb_window_t w, const QString &) { return w == window; }, 30000) == window)
            return true;
        why = "the keyboard did not come back; it is at " + x.FocusText().toStdString();
        return false;
    }

    // Rings up the items ("3*<code>" with its quantity typed first, the
    // code scanned).
    bool Ring(const QStringList &items, std::string &why) {
        for (const QString &item : items) {
            const QString code = item.section(QLatin1Char('*'), -1);
            if (item.contains(QLatin1Char('*'))) x.Type(qPrintable(item.section(QLatin1Char('*'), 0, 0) + "*"), 150);
            x.Type(qPrintable(code + "\r"), item.contains(QLatin1Char('*')) ? 0 : 80);
            if (!WaitUntil([&] { return Tov().contains("x " + code); }, 20000)) {
                why = "the sale did not take " + item.toStdString() + "; the TOV log: " + Tov().toStdString();
                return false;
            }
        }
        return true;
    }

    // Tender (F12): the payment screen's window, with the sale as the
    // tender log tells it; 0 with the reason in why.
    xcb_window_t Tender(xcb_window_t screen, TSale &sale, std::string &why) {
        m_tenderMark = TenderLog().size();
        x.Key(TXClient::kF12);
        const xcb_window_t pay = x.WaitForFocus(
            [screen](xcb_window_t w, const QString &title) { return w != screen && title.startsWith("Payment"); },
            30000);
        if (!pay) {
            why = "F12 brought no payment screen; the keyboard is at " + x.FocusText().toStdString();
            return 0;
        }
        static const QRegularExpression subtotal(QStringLiteral(R"(=== SUBTOTAL: S01/C01/(\d+) \[Total:([^\]]*)\])"));
        const QRegularExpressionMatch m = subtotal.match(TenderLog().mid(m_tenderMark));
        if (!m.hasMatch()) {
            why = "no subtotal in the tender log: " + TenderLog().mid(m_tenderMark).toStdString();
            return 0;
        }
        sale = {m.captured(1).toInt(), m.captured(2).trimmed().toDouble()};
        return pay;
    }

    // Types the cash handed over (in cents, "2000" is 20.00) on the
    // payment screen. With `settles` it waits until the payment is
    // completed and the sales screen is back.
    bool Pay(xcb_window_t screen, const char *cash, std::string &why, bool settles = true) {
        x.Type(cash, 120);
        x.Type("\r", 120);
        if (!settles) return true;
        if (x.WaitForFocus([screen](xcb_window_t w, const QString &) { return w == screen; }, 30000) != screen ||
            !WaitUntil([&] { return TenderLog().mid(m_tenderMark).contains("==== Payment COMPLETED ===="); }, 20000)) {
            why = "the sale was not completed; the keyboard is at " + x.FocusText().toStdString() +
                  "; the tender log: " + TenderLog().mid(m_tenderMark).toStdString();
            return false;
        }
        return true;
    }

    // Rings up the items, tenders and pays.
    bool Sell(xcb_window_t screen, const QStringList &items, const char *cash, TSale &sale, std::string &why,
              bool settles = true) {
        return Ring(items, why) && Tender(screen, sale, why) && Pay(screen, cash, why, settles);
    }

    // A discount picked from its list (the search finds the code typed,
    // Enter again takes it); the keyboard then goes back to the window.
    bool PickDiscount(xcb_window_t back, const char *list, const char *code, std::string &why) {
        if (!Reach(list, why)) return false;
        x.Type(code);
        x.Type("\r", 300);
        x.Type("\r");
        return Back(back, why);
    }

    // Discount (%) on the current line (F9) and the subtotal discount on
    // the payment screen (F11), each of the cashier's approved by the
    // supervisor, at the rate picked.
    bool LineDiscount(xcb_window_t screen, const char *code, std::string &why) {
        x.Key(TXClient::kF9);
        return Approve(screen, why) && PickDiscount(screen, "Discount %", code, why);
    }
    bool SubtotalDiscount(xcb_window_t pay, const char *code, std::string &why) {
        x.Key(TXClient::kF11);
        return Approve(pay, why) && PickDiscount(pay, "Subtotal Discount %", code, why);
    }

    // The end of shift (F4) from the main menu: the drawer is counted into
    // the declaration, row by row from its first count, which holds the
    // keyboard; OK follows the last count. The shift's X reading is waited
    // for (a reading other than the one before); then "Shift End Closing
    // Completed !" and Close (Esc), and the closed shift asks for the next
    // login.
    bool CloseShift(const std::vector<TCount> &counted, const QString &readingBefore, std::string &why) {
        x.Key(TXClient::kF4);
        const xcb_window_t eos = Reach("EOS Closing", why);
        if (!eos) return false;
        for (size_t row = 0; row < counted.size(); ++row) {
            // Tab into a count selects it: the count typed replaces the 0.
            if (row) x.Key(TXClient::kTab);
            if (counted[row].count) x.Type(qPrintable(QString::number(counted[row].count)));
        }
        for (size_t row = counted.size(); row <= kDemoCountRows; ++row) x.Key(TXClient::kTab);
        x.Type(" ");
        const QString reading = QDir(s->home).filePath("Log/EOSClose.txt");
        if (!WaitUntil(
                [&] {
                    const QString now = ReadText(reading);
                    return !now.isEmpty() && now != readingBefore;
                },
                60000)) {
            why = "the shift was not closed; the keyboard is at " + x.FocusText().toStdString();
            return false;
        }
        const xcb_window_t done =
            x.WaitForFocus([eos](xcb_window_t w, const QString &) { return w != eos && w != 1; }, 30000);
        if (!done) {
            why = "the end of shift said nothing; the keyboard is at " + x.FocusText().toStdString();
            return false;
        }
        x.Key(TXClient::kReturn);
        if (!Back(eos, why)) return false;
        x.Key(TXClient::kEscape);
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
    qsizetype m_tenderMark = 0;
};

TStory *ShopDays::s = nullptr;

TEST_F(ShopDays, DayOneSellsClosesTheShiftTwiceAndTheDay) {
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

        // A loaf and a magazine, the magazine 10 % off (the cashier's
        // Discount (%), approved), then 10 % off the subtotal on the
        // payment screen, paid with a 20 note.
        ASSERT_TRUE(Ring({kBread, kMagazine}, why)) << why;
        ASSERT_TRUE(LineDiscount(screen, kTenPercent, why)) << why;
        xcb_window_t pay = Tender(screen, s->lineAndSubtotal, why);
        ASSERT_NE(pay, 0u) << why;
        ASSERT_TRUE(SubtotalDiscount(pay, kTenPercent, why)) << why;
        ASSERT_TRUE(Pay(screen, "2000", why)) << why;
        s->dayOneSales.push_back(s->lineAndSubtotal);

        // The next sale, a magazine and a loaf (11.20), takes the subtotal
        // discount too; paid with a 20 note.
        ASSERT_TRUE(Ring({kMagazine, kBread}, why)) << why;
        pay = Tender(screen, s->subtotalNext, why);
        ASSERT_NE(pay, 0u) << why;
        EXPECT_DOUBLE_EQ(s->subtotalNext.total, 11.20);
        ASSERT_TRUE(SubtotalDiscount(pay, kTenPercent, why)) << why;
        ASSERT_TRUE(Pay(screen, "2000", why)) << why;
        s->dayOneSales.push_back(s->subtotalNext);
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

        // The end of shift, and the same shift closed again on a second
        // count of the drawer, which the end-of-shift screen allows.
        ASSERT_TRUE(CloseShift(kCounted, {}, why)) << why;
        s->firstShiftReading = ReadText(QDir(s->home).filePath("Log/EOSClose.txt"));
        ASSERT_EQ(LogInByKeyboard(x, kTitle, kCashier, why, m_menu), m_menu) << why;
        ASSERT_TRUE(CloseShift(kRecounted, s->firstShiftReading, why)) << why;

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
        // Started again by the supervisor it opens its counter and sells.
        QProcess till;
        TStopAtEnd stopTill{till};
        const xcb_window_t screen = StartAndOpenScreen(till, {kDayTwo, QTime(10, 0)}, why, {}, {}, kSupervisor);
        ASSERT_NE(screen, 0u) << why;
        TSale sale;
        ASSERT_TRUE(Ring({kWater, kMagazine}, why)) << why;
        const xcb_window_t pay = Tender(screen, sale, why);
        ASSERT_NE(pay, 0u) << why;
        {
            // The payment screen after the day end and the restart answers
            // each of its keys: Premium (F8) and Subtotal Discount (%) (F11)
            // open their lists, Esc goes back; Deposit (F5, the supervisor
            // holds its right) asks the deposit, and Esc on it resets the
            // payment ("Invalid Deposit Amount Enter !"); Complete Deposit
            // (F7) on a sale that is not a deposit says "Transaction not in
            // suspend mode.".
            const QString message = QString::fromLatin1(kTitle);
            const struct {
                const char *name;
                xcb_keysym_t key;
                // The windows that come one after the other, each with the
                // key that answers it.
                std::vector<std::pair<QString, xcb_keysym_t>> answers;
            } keys[] = {
                {"F8", TXClient::kF8, {{"Premium Selection", TXClient::kEscape}}},
                {"F11", TXClient::kF11, {{"Subtotal Discount %", TXClient::kEscape}}},
                {"F5", TXClient::kF5, {{"Deposit", TXClient::kEscape}, {message, TXClient::kReturn}}},
                {"F7", TXClient::kF7, {{message, TXClient::kReturn}}},
            };
            for (const auto &k : keys) {
                x.Key(k.key);
                xcb_window_t previous = pay;
                for (const auto &[title, answer] : k.answers) {
                    previous = Reach(title, why, previous);
                    ASSERT_NE(previous, 0u) << k.name << ": " << why;
                    x.Key(answer);
                }
                ASSERT_TRUE(Back(pay, why)) << k.name << ": " << why;
            }
        }
        ASSERT_TRUE(Pay(screen, "2000", why)) << why;
        s->dayTwoSales.push_back(sale);
        ASSERT_TRUE(Sell(screen, {QStringLiteral("3*") + kBread}, "1000", sale, why)) << why;
        EXPECT_DOUBLE_EQ(sale.total, 9.60);
        s->dayTwoSales.push_back(sale);

        // The day's last customer: the sale is being put aside, its
        // suspend remarks (F6) open, when the till is asked to stop.
        ASSERT_TRUE(Ring({kMagazine}, why)) << why;
        ASSERT_NE(Tender(screen, s->stopped, why), 0u) << why;
        x.Key(TXClient::kF6);
        ASSERT_NE(Reach("Suspend", why), 0u) << why;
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
    // all of the morning, what their lines came to before and after their
    // discounts, their tax, the cash the drawer should hold, the notes
    // counted and the difference. The shift was closed twice: its reading
    // is the second's, on the second count, and the day takes the over or
    // short of that count alone.
    double dayOneNet = 0, dayOneKept = 0, dayOneSubtotalDiscounts = 0;
    int dayOneSubtotalDiscounted = 0;
    const std::vector<QVariantList> dayOneSums =
        SelectRows(stock, "Select SALES_NETSALES, SALES_ROUND_ADJ, SALES_SUBTOTALDISCMNY " + completed, counter);
    for (const QVariantList &r : dayOneSums) {
        dayOneNet += r[0].toDouble();
        dayOneKept += r[0].toDouble() + r[1].toDouble();
        dayOneSubtotalDiscounts += r[2].toDouble();
        dayOneSubtotalDiscounted += r[2].toDouble() != 0;
    }
    double dayOneGross = 0, dayOneLineDiscounts = 0;
    int dayOneLinesDiscounted = 0;
    for (const QVariantList &r : SelectRows(
             stock,
             "Select SDTL_SELLPRICE * SDTL_QTY, SDTL_DISCAMT From POS_SALESDTL Where exists (Select 1 " + completed +
                 " and SALES_STORE = SDTL_STORE and SALES_CTRNO = SDTL_CTRNO and SALES_TRANSNO = "
                 "SDTL_TRANSNO)",
             counter)) {
        dayOneGross += r[0].toDouble();
        dayOneLineDiscounts += r[1].toDouble();
        dayOneLinesDiscounted += r[1].toDouble() != 0;
    }
    EXPECT_EQ(dayOneLinesDiscounted, 1);
    EXPECT_GE(dayOneSubtotalDiscounted, 2);
    double declared = 0, redeclared = 0;
    for (const TCount &c : kCounted) declared += c.note * c.count;
    for (const TCount &c : kRecounted) redeclared += c.note * c.count;
    EXPECT_NEAR(declared, kDeclared, 0.005);
    EXPECT_NEAR(redeclared, kRedeclared, 0.005);
    const QString xReading = ReadText(home.filePath("Log/EOSClose.txt"));
    const QString zReading = ReadText(home.filePath("Log/TmpClose.Txt"));
    for (const QString &reading : {s->firstShiftReading, xReading, zReading}) {
        SCOPED_TRACE(reading.toStdString());
        EXPECT_NEAR(ReadingLine(reading, "GROSS SALES").amount, dayOneGross, 0.005);
        EXPECT_NEAR(ReadingLine(reading, "- DISCOUNT").amount, dayOneLineDiscounts + dayOneSubtotalDiscounts, 0.005);
        const TReadingLine item = ReadingLine(reading, "ITEM DISCOUNT"), sale = ReadingLine(reading, "SALES DISCOUNT");
        EXPECT_EQ(item.count, dayOneLinesDiscounted);
        EXPECT_NEAR(item.amount, dayOneLineDiscounts, 0.005);
        EXPECT_EQ(sale.count, dayOneSubtotalDiscounted);
        EXPECT_NEAR(sale.amount, dayOneSubtotalDiscounts, 0.005);
        EXPECT_NEAR(ReadingLine(reading, "NET SALES").amount + ReadingLine(reading, "+ TAX").amount, dayOneNet, 0.005);
        EXPECT_NEAR(ReadingLine(reading, "TOTAL SALES").amount, dayOneKept, 0.005);
        const TReadingLine cash = ReadingLine(reading, "CASH ");
        EXPECT_EQ(cash.count, int(dayOneSums.size()));
        EXPECT_NEAR(cash.amount, dayOneKept, 0.005);
        EXPECT_NEAR(ReadingLine(reading, "CASH COLLECTION").amount, dayOneKept, 0.005);
    }
    for (const auto &[reading, counted] : {std::pair{s->firstShiftReading, kDeclared}, {xReading, kRedeclared}}) {
        SCOPED_TRACE(reading.toStdString());
        EXPECT_NEAR(ReadingLine(reading, "CASH IN DRAWER").amount, dayOneKept, 0.005);
        EXPECT_NEAR(ReadingLine(reading, "CASH DECLARED").amount, counted, 0.005);
        EXPECT_NEAR(ReadingLine(reading, "OVER / SHORT").amount, counted - dayOneKept, 0.005);
    }
    // The day's over or short is the shift's last; the day's drawer what
    // was counted last.
    EXPECT_NEAR(ReadingLine(zReading, "+/-   OVER/SHORT").amount, kRedeclared - dayOneKept, 0.005);
    EXPECT_NEAR(ReadingLine(zReading, "CASH IN DRAWER").amount, kRedeclared, 0.005);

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

// Day one's discounted sales as the shop's prices make them: the magazine
// (8.00) 10 % off its line, 0.80, and the loaf (3.20) as it is, 10.40; then
// 10 % off that subtotal, 1.04, shared over the lines: 9.36, 9.35 in cash.
// The next sale, a magazine and a loaf, 10 % off its 11.20: 10.08, 10.10 in
// cash. Each paid with a 20 note. Stored with the discount picked, the net
// that was paid and the change that was given.
TEST_F(ShopDays, TheDiscountedSalesAreStoredAsPaid) {
    if (!s->dayOneDone) GTEST_SKIP() << "day one did not end";
    TBooks books(s->home);
    TDatabase &stock = books.stock;
    struct TLine {
        QString row;
        double price, percent;
    };
    const struct {
        const char *name;
        const TSale &sale;
        std::vector<TLine> lines;
    } sales[] = {
        {"the line and the subtotal discount",
         s->lineAndSubtotal,
         {{kBreadRow, kBreadPrice, 0}, {kMagazineRow, kMagazinePrice, kTenPercentRate}}},
        {"the next sale's subtotal discount",
         s->subtotalNext,
         {{kMagazineRow, kMagazinePrice, 0}, {kBreadRow, kBreadPrice, 0}}},
    };
    constexpr double handed = 20.00;
    for (const auto &sale : sales) {
        SCOPED_TRACE(sale.name);
        const QVariantList key{kStore, kCounter, sale.sale.transNo};
        double linesNet = 0, shared = 0;
        const std::vector<QVariantList> stored =
            SelectRows(stock,
                       "Select SDTL_PLULINKID, SDTL_DISCAMT, SDTL_NETPRICE, SDTL_DISCCODE, SDTL_DISCSUBTOTAL From "
                       "POS_SALESDTL Where SDTL_STORE = ? and SDTL_CTRNO = ? and SDTL_TRANSNO = ? Order By SDTL_SEQNO",
                       key);
        ASSERT_EQ(stored.size(), sale.lines.size());
        for (size_t i = 0; i < stored.size(); ++i) {
            const TLine &line = sale.lines[i];
            SCOPED_TRACE(line.row.toStdString());
            const double discount = Cents(line.price * line.percent / 100), net = line.price - discount;
            EXPECT_EQ(stored[i][0].toString().trimmed(), line.row);
            EXPECT_NEAR(stored[i][1].toDouble(), discount, 0.00005);
            EXPECT_NEAR(stored[i][2].toDouble(), net, 0.00005);
            if (line.percent) {
                EXPECT_EQ(stored[i][3].toString().trimmed(), QLatin1String(kTenPercent));
            }
            linesNet += net;
            shared += stored[i][4].toDouble();
        }
        const double subtotalDiscount = Cents(linesNet * kTenPercentRate / 100), net = linesNet - subtotalDiscount;
        const double kept = std::round(net * 20) / 20;
        EXPECT_NEAR(shared, subtotalDiscount, 0.00005) << "the subtotal discount shared over the lines";
        const QVariantList h = SelectRows(stock,
                                          "Select SALES_DISCCODE, SALES_SUBTOTALDISCPCN, SALES_SUBTOTALDISCMNY, "
                                          "SALES_NETSALES, SALES_PAID, SALES_CHANGE, SALES_STATUS, SALES_COMPLETE, "
                                          "(Select sum(PYMT_ACTPAID) From POS_PAYMENT Where PYMT_STORE = SALES_STORE "
                                          "and PYMT_CTRNO = SALES_CTRNO and PYMT_TRANSNO = SALES_TRANSNO) From "
                                          "POS_SALES Where SALES_STORE = ? and SALES_CTRNO = ? and SALES_TRANSNO = ?",
                                          key)
                                   .front();
        EXPECT_EQ(h[0].toString().trimmed(), QLatin1String(kTenPercent));
        EXPECT_NEAR(h[1].toDouble(), kTenPercentRate, 0.00005);
        EXPECT_NEAR(h[2].toDouble(), subtotalDiscount, 0.00005);
        EXPECT_NEAR(h[3].toDouble(), net, 0.00005);
        EXPECT_NEAR(h[4].toDouble(), handed, 0.00005);
        EXPECT_NEAR(h[5].toDouble(), handed - kept, 0.00005);
        EXPECT_EQ(h[6].toString().trimmed() + h[7].toString().trimmed(), QLatin1String("NST"));
        EXPECT_NEAR(h[8].toDouble(), kept, 0.00005);
    }
}

// The member's running sales on her balance row (the day, month, year and
// all-time figures alike) moved by her sales of the two days, the killed
// one with its sale or not at all.
TEST_F(ShopDays, TheMembersRunningBalanceMovesByHerSales) {
    if (!s->dayTwoDone) GTEST_SKIP() << "day two did not end";
    TBooks books(s->home);
    double sold = 0;
    int sales = 0;
    for (TDatabase *db : {&books.stock, &books.front})
        for (const QVariantList &r : SelectRows(*db,
                                                "Select SALES_NETSALES From POS_SALES Where SALES_STATUS = 'NS' and "
                                                "SALES_COMPLETE = 'T' and SALES_CUSTOMERID = ?",
                                                {kMember})) {
            sold += Cents(r[0].toDouble());
            ++sales;
        }
    EXPECT_GE(sales, 1);
    for (const QString &field : kMemberSalesFields) {
        SCOPED_TRACE(field.toStdString());
        EXPECT_NEAR(
            books.stock
                    .SelectValue("Select coalesce(" + field + ", 0) From SAL_CUSTOMER_BAL Where CB_CODE = ?", {kMember})
                    .toDouble() -
                s->memberBefore[field],
            sold, 0.005)
            << sales << " sales";
    }
}

// The stop request that found the suspend remarks of day two's last sale
// open ended the till in order: the sale stored suspended with its line and
// its slip, no money on it, to be recalled.
TEST_F(ShopDays, TheStopKeptTheSaleWhoseRemarksWereOpenSuspended) {
    if (!s->dayTwoDone) GTEST_SKIP() << "day two did not end";
    EXPECT_TRUE(Tov().contains("Program [SHUTDOWN]")) << Tov().toStdString();
    EXPECT_EQ(
        TIniFile(QDir(s->home).filePath("Kelv.ini")).ReadString("TERMINAL SETTING", "TERMINAL UNPROPER SHUTDOWN", ""),
        "0");
    TBooks books(s->home);
    const QVariantList key{kStore, kCounter, s->stopped.transNo};
    const std::vector<QVariantList> stored =
        SelectRows(books.front,
                   "Select SALES_STATUS, SALES_RCPT, SALES_PAID, (Select count(*) From POS_SALESDTL Where SDTL_STORE = "
                   "SALES_STORE and SDTL_CTRNO = SALES_CTRNO and SDTL_TRANSNO = SALES_TRANSNO and SDTL_PLULINKID = ?), "
                   "(Select count(*) From POS_PAYMENT Where PYMT_STORE = SALES_STORE and PYMT_CTRNO = SALES_CTRNO and "
                   "PYMT_TRANSNO = SALES_TRANSNO) From POS_SALES Where SALES_STORE = ? and SALES_CTRNO = ? and "
                   "SALES_TRANSNO = ?",
                   {kMagazineRow, kStore, kCounter, s->stopped.transNo});
    ASSERT_EQ(stored.size(), 1u) << "the sale was not stored";
    EXPECT_EQ(stored[0][0].toString().trimmed(), QLatin1String("SP"));
    EXPECT_FALSE(stored[0][1].toString().trimmed().isEmpty()) << "no slip";
    EXPECT_EQ(stored[0][2].toDouble(), 0);
    EXPECT_EQ(stored[0][3].toInt(), 1);
    EXPECT_EQ(stored[0][4].toInt(), 0);
}
