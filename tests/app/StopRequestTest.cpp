// A stop request (SIGTERM, as the system's shutdown sends) while a dialog is
// open, for each dialog a cashier or a supervisor reaches with the keyboard:
// the program ends in order with exit code 0, the books are whole (a sale
// either not stored or stored whole, no row half written, the shift, the day
// and the settings files as they were) and the next start runs. The real
// program on an X server of the test's own, typed as the cashier types.
#include "app/XKeys.h"
#include "platform/data/Database.h"
#include "platform/data/TableRows.h"
#include "platform/ini/IniFile.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <ostream>
#include <string>

namespace {

const char *const kTitle = "Stop Request Test Till";
const char *const kBread = "9555000010029\r";
const char *const kCashier = "c01\r1111\r", *const kSupervisor = "sup01\r9999\r", *const kAdmin = "admin\r1234\r";
constexpr xcb_keysym_t kF3 = TXClient::kF3, kF9 = TXClient::kF9, kF11 = TXClient::kF11, kDown = TXClient::kDown;

QString ReadText(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The keys of a case, from the main menu to its dialog.
class TWalk {
public:
    TWalk(TXClient &x, const QString &home) : m_x(x), m_home(home) {}
    TXClient &X() { return m_x; }
    // Waits until the till's activity log holds the text.
    bool Logged(const QString &text) {
        if (WaitUntil([&] { return ReadText(QDir(m_home).filePath("Log/TOV.txt")).contains(text); }, 30000))
            return true;
        m_why = "the activity log never said \"" + text + "\"";
        return false;
    }
    // Waits until the tender log holds the text, as many times.
    bool Tendered(const QString &text, int times = 1) {
        if (WaitUntil([&] { return DemoTenderLog(m_home).count(text) >= times; }, 30000)) return true;
        m_why = "the tender log did not say \"" + text + "\" " + QString::number(times) +
                " times: " + DemoTenderLog(m_home);
        return false;
    }
    // The tender log's first sale total ("=== SUBTOTAL: <store>/<counter>/<number> ["), the sale it names.
    QString FirstSubtotal() const {
        const QString log = DemoTenderLog(m_home);
        const qsizetype at = log.indexOf(QLatin1String("=== SUBTOTAL: "));
        return at < 0 ? QString() : log.mid(at, log.indexOf(QLatin1Char('['), at) - at + 1);
    }
    // Waits until a window whose title holds the text has the keyboard.
    bool Reach(const char *title) {
        const QString wanted = QString::fromLatin1(title);
        if (m_x.WaitForFocus([&](xcb_window_t, const QString &t) { return t.contains(wanted); }, 30000)) return true;
        m_why = "no window \"" + wanted + "\"; the keyboard is at " + m_x.FocusText();
        return false;
    }
    const QString &Why() const { return m_why; }

private:
    TXClient &m_x;
    const QString m_home;
    QString m_why;
};

struct TCase {
    const char *name;
    const char *login;
    // Reaches the dialog from the main menu; false with the walk's reason.
    std::function<bool(TWalk &)> walk;
    // The statuses of the sales the counter holds afterwards, in the order
    // they were rung up: "SP" suspended, "AV" voided, "open" kept open with
    // the money taken on it.
    QStringList sales;
    // What the next start does after its login; nothing when empty.
    std::function<bool(TWalk &)> next = {};
};

std::ostream &operator<<(std::ostream &os, const TCase &c) { return os << c.name; }

// The sales screen (F1) with a loaf rung up.
bool SaleWithBread(TWalk &w) {
    w.X().Key(TXClient::kF1);
    if (!w.Reach("Point Of Sales")) return false;
    w.X().Type(kBread, 80);
    return w.Logged("x 9555000010029");
}

// The payment screen (F12) over a loaf's sale.
bool TenderBread(TWalk &w) {
    if (!SaleWithBread(w)) return false;
    w.X().Key(TXClient::kF12);
    return w.Reach("Payment");
}

// Opens the function's dialog from the screen it is on.
auto Press(xcb_keysym_t key, const char *dialog) {
    return [key, dialog](TWalk &w) {
        w.X().Key(key);
        return w.Reach(dialog);
    };
}

// The sales screen's cases: the stop voids the open sale as it closes the
// screen, keeps a suspended one as it was stored, and keeps one with money
// taken on it open with its payments.
const TCase kSaleCases[] = {
    {"SuspendRemarks", kCashier, [](TWalk &w) { return TenderBread(w) && Press(TXClient::kF6, "Suspend")(w); }, {"SP"}},
    {"SupervisorOverride",
     kCashier,
     [](TWalk &w) { return SaleWithBread(w) && Press(TXClient::kF4, "Supervisor Override")(w); },
     {"AV"}},
    {"LineDiscountList", kSupervisor, [](TWalk &w) { return SaleWithBread(w) && Press(kF9, "Discount %")(w); }, {"AV"}},
    {"SubtotalDiscountList",
     kSupervisor,
     [](TWalk &w) { return TenderBread(w) && Press(kF11, "Subtotal Discount %")(w); },
     {"AV"}},
    {"CardApproval",
     kCashier,
     [](TWalk &w) {
         if (!TenderBread(w)) return false;
         // Credit Card for the whole 3.20; its approval code half typed.
         w.X().Key(kDown);
         w.X().Type("320\r", 120);
         w.X().Type("A1", 120);
         QThread::msleep(500);
         return true;
     },
     {"AV"}},
    {"PartPaidCardApproval",
     kCashier,
     [](TWalk &w) {
         if (!TenderBread(w)) return false;
         // 1.00 in cash, then Credit Card for the rest, its approval code
         // half typed.
         w.X().Type("100\r", 120);
         if (!w.Tendered("PAYMENT: [CASH] 1.00")) return false;
         w.X().Key(kDown);
         w.X().Type("220\r", 120);
         w.X().Type("A1", 120);
         QThread::msleep(500);
         return true;
     },
     {"open"},
     // The sale comes back with its 1.00 and goes to the tender again.
     [](TWalk &w) {
         const QString sale = w.FirstSubtotal();
         return Press(TXClient::kF1, "Point Of Sales")(w) && Press(TXClient::kF12, "Payment")(w) && w.Tendered(sale, 2);
     }},
    {"RecallList",
     kCashier,
     [](TWalk &w) {
         // A loaf put aside first (Esc on its remarks suspends it without).
         if (!TenderBread(w) || !Press(TXClient::kF6, "Suspend")(w)) return false;
         w.X().Key(TXClient::kEscape);
         if (!w.Reach("Point Of Sales")) return false;
         QThread::msleep(1000);
         return Press(kF3, "Recall")(w);
     },
     {"SP"}},
    {"ItemSearch",
     kCashier,
     [](TWalk &w) { return SaleWithBread(w) && Press(TXClient::kF2, "Item Selection")(w); },
     {"AV"}},
};

// The main menu's other functions: nothing is sold.
const TCase kMenuCases[] = {
    {"EndOfShiftDeclaration", kCashier, Press(TXClient::kF4, "EOS Closing"), {}},
    {"DayEndConfirmation",
     kAdmin,
     [](TWalk &w) {
         // OK on the day-end screen asks "Confirm Process Day End Closing ?".
         if (!Press(kF3, "EOD Closing")(w)) return false;
         w.X().Key(TXClient::kReturn);
         return w.Reach("Dialog");
     },
     {}},
    {"StockDocumentLine",
     kAdmin,
     [](TWalk &w) {
         // The held receiving shows; a loaf's line goes in and the next
         // code is half typed.
         if (!Press(TXClient::kF6, "Stock Receiving")(w)) return false;
         QThread::msleep(500);
         w.X().Type(kBread, 80);
         w.X().Type("95550", 80);
         QThread::msleep(500);
         return true;
     },
     {}},
    {"Setup", kAdmin, Press(kF9, "POS Setup"), {}},
};

// The books of a home, read as the shop reads them.
struct TBooks {
    QStringList sales;   // statuses of the counter's sales, in order
    QStringList unwhole; // what is not whole, one line each
    int closedDays = 0, zNo = 0, activities = 0;
    QString eosNextNo;

    explicit TBooks(const QString &home) {
        TDatabase front(QStringLiteral("StopFront")), stock(QStringLiteral("StopStock"));
        front.SetParam(QStringLiteral("SERVER NAME"), QDir(home).filePath("Data/FRONTPOS.FDB"));
        stock.SetParam(QStringLiteral("SERVER NAME"), QDir(home).filePath("Office/POSSTK.FDB"));
        front.Open();
        stock.Open();
        const QString key = QStringLiteral("%1_STORE = SALES_STORE and %1_CTRNO = SALES_CTRNO and "
                                           "%1_TRANSNO = SALES_TRANSNO");
        for (const QVariantList &r :
             SelectRows(front, "Select SALES_TRANSNO, SALES_STATUS, SALES_COMPLETE, SALES_QTY, SALES_PAID, SALES_RCPT, "
                               "(Select count(*) From POS_SALESDTL Where " +
                                   key.arg("SDTL") + "), (Select coalesce(sum(SDTL_QTY), 0) From POS_SALESDTL Where " +
                                   key.arg("SDTL") + "), (Select count(*) From POS_PAYMENT Where " + key.arg("PYMT") +
                                   "), (Select coalesce(sum(PYMT_ACTPAID), 0) From POS_PAYMENT Where " +
                                   key.arg("PYMT") + ") From POS_SALES Order By SALES_TRANSNO")) {
            const QString status = r[1].toString().trimmed(), complete = r[2].toString().trimmed();
            const double pieces = r[3].toDouble(), paid = r[4].toDouble(), linePieces = r[7].toDouble(),
                         payments = r[9].toDouble();
            const int lines = r[6].toInt(), paymentRows = r[8].toInt();
            sales << (status == QLatin1String("NS") && complete != QLatin1String("T") ? QStringLiteral("open")
                                                                                      : status);
            const QString sale = "sale " + r[0].toString() + " (" + status + ", complete " + complete + ") ";
            if (status == QLatin1String("AV")) {
                // Voided: its lines went with it, and it holds no money.
                if (lines || paymentRows || paid != 0) unwhole << sale + "voided with lines or payments";
                continue;
            }
            if (!lines || linePieces != pieces) unwhole << sale + "without all its lines";
            if (status == QLatin1String("SP")) {
                // Its slip goes with it, to be printed again on recall.
                if (r[5].toString().trimmed().isEmpty()) unwhole << sale + "suspended without its receipt";
            } else if (status == QLatin1String("NS") && complete != QLatin1String("T")) {
                // Left open only with the money taken on it, to come back
                // at the next start.
                if (!paymentRows || payments != paid)
                    unwhole << sale + "left open with " + QString::number(paymentRows) + " payments of " +
                                   QString::number(payments) + ", " + QString::number(paid) + " paid";
            } else {
                unwhole << sale + "not expected";
            }
        }
        for (const char *table : {"POS_SALESDTL", "POS_PAYMENT"}) {
            const QString prefix = QString::fromLatin1(table) == QLatin1String("POS_SALESDTL") ? "SDTL" : "PYMT";
            const int orphans = front
                                    .SelectValue(QStringLiteral("Select count(*) From %1 Where not exists (Select 1 "
                                                                "From POS_SALES Where %2)")
                                                     .arg(QString::fromLatin1(table), key.arg(prefix)))
                                    .toInt();
            if (orphans) unwhole << QString::number(orphans) + " rows of " + table + " without their sale";
        }
        // Every held stock document holds its lines whole: each with its
        // item, and the header's pieces their sum.
        for (const QVariantList &r : SelectRows(
                 stock, "Select S_ID, S_QTY, (Select coalesce(sum(l.S_QTY), 0) From STK_SLEDGER l Where l.S_ID = "
                        "h.S_ID), (Select count(*) From STK_SLEDGER l Where l.S_ID = h.S_ID and "
                        "coalesce(l.S_PLULINKID, '') = '') From STK_MLEDGER h Where S_STATUS = 'H'"))
            if (r[1].toDouble() != r[2].toDouble() || r[3].toInt())
                unwhole << "stock document " + r[0].toString() + " holds " + r[1].toString() + " pieces, its lines " +
                               r[2].toString() + ", " + r[3].toString() + " lines without an item";
        // A day end opens the day's row before it asks; only a closed day
        // has its Z number.
        closedDays = stock.SelectValue("Select count(*) From POS_CLOSEINFO Where CI_RESETNO > 0").toInt();
        zNo = front.SelectValue("Select max(CTR_ZCTRNO) From POS_COUNTER").toInt();
        activities = front.SelectValue("Select count(*) From POS_ACTIVITIES").toInt();
        eosNextNo = TIniFile(QDir(home).filePath("Kelv.ini")).ReadString("EOS", "EOS_NEXT_NO", "");
        front.Close();
        stock.Close();
    }
};

} // namespace

class StopWithDialog : public TXSessionTest, public ::testing::WithParamInterface<TCase> {
protected:
    static void SetUpTestSuite() {
        s_made = new TempDir;
        MakeKeyboardLoginHome(Made(), kTitle);
        // A printer that takes its receipt slowly, a few lines at a time (a
        // slow serial one): the screens are painted between the lines, so a
        // road still prints while the stop is carried out.
        TIniFile(QDir(Made()).filePath("Kelv.ini")).WriteString("RECEIPT SETTING", "SPOOLING TIME DELAY", "50");
    }
    static void TearDownTestSuite() {
        delete s_made;
        s_made = nullptr;
    }
    static QString Made() { return s_made->File(QStringLiteral("home")); }

    void Start(QProcess &till) {
        QProcessEnvironment env = XEnvironment(xs.display);
        env.insert("GAVO_TRACE_WINDOWS", "1");
        // A sanitized build wants its runtime loaded first otherwise.
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + QStringLiteral(":verify_asan_link_order=0"));
        till.setProcessEnvironment(env);
        till.setStandardErrorFile(Errors(), QIODevice::Append);
        till.start(QStringLiteral(GAVO_POS_BINARY), {"--home", home});
    }
    QString Errors() const { return dir.File(QStringLiteral("till-errors.txt")); }
    std::string Said() const { return ReadText(Errors()).toStdString(); }
    QString Tov() const { return ReadText(QDir(home).filePath("Log/TOV.txt")); }

    // The stop request; the till must end by itself, in order.
    void Stop(QProcess &till) {
        ASSERT_EQ(::kill(pid_t(till.processId()), SIGTERM), 0);
        ASSERT_TRUE(till.waitForFinished(60000)) << "the stop request did not end the till\n" << Said();
        EXPECT_EQ(till.exitStatus(), QProcess::NormalExit) << Said();
        EXPECT_EQ(till.exitCode(), 0) << Said();
    }

    TempDir dir;
    QString home = dir.File(QStringLiteral("home"));

private:
    static inline TempDir *s_made = nullptr;
};

TEST_P(StopWithDialog, EndsTheProgramInOrderWithTheBooksWhole) {
    const TCase &c = GetParam();
    ASSERT_TRUE(CopyHome(Made(), home));
    {
        QProcess till;
        TStopAtEnd stopTill{till};
        Start(till);
        ASSERT_TRUE(till.waitForStarted(10000));
        std::string why;
        ASSERT_NE(LogInByKeyboard(x, kTitle, c.login, why), 0u) << why;
        TWalk walk(x, home);
        ASSERT_TRUE(c.walk(walk)) << walk.Why().toStdString() << "\n" << Said();
        Stop(till);
    }
    EXPECT_EQ(Tov().count("Program [SHUTDOWN]"), 1) << "no orderly shut-down\n" << Said();
    EXPECT_EQ(
        TIniFile(QDir(home).filePath("Kelv.ini")).ReadString("TERMINAL SETTING", "TERMINAL UNPROPER SHUTDOWN", ""),
        "0");

    const TBooks before(Made()), after(home);
    EXPECT_EQ(after.sales, c.sales) << Said();
    EXPECT_TRUE(after.unwhole.isEmpty()) << after.unwhole.join("\n").toStdString() << "\n" << Said();
    // The shift and the day as they were.
    EXPECT_EQ(after.closedDays, before.closedDays);
    EXPECT_EQ(after.zNo, before.zNo);
    EXPECT_EQ(after.activities, before.activities);
    EXPECT_EQ(after.eosNextNo, before.eosNextNo);
    // Every setting kept as it was (a start only adds the ones missing).
    for (const QString &name : QDir(Made()).entryList({"*.ini"}, QDir::Files)) {
        const TIniFile was(QDir(Made()).filePath(name)), is(QDir(home).filePath(name));
        for (const QString &section : was.ReadSections())
            for (const QString &key : was.ReadSection(section))
                EXPECT_EQ(is.ReadString(section, key, "(missing)"), was.ReadString(section, key, ""))
                    << name.toStdString() << " [" << section.toStdString() << "] " << key.toStdString();
    }

    // The next start asks nothing before its login and runs.
    QProcess next;
    TStopAtEnd stopNext{next};
    Start(next);
    ASSERT_TRUE(next.waitForStarted(10000));
    const xcb_window_t first =
        x.WaitForFocus([](xcb_window_t, const QString &title) { return !title.isEmpty(); }, 90000);
    ASSERT_TRUE(x.Title(first).contains("Security Login"))
        << "the next start asked first: " << x.FocusText().toStdString();
    std::string why;
    ASSERT_NE(LogInByKeyboard(x, kTitle, c.login, why), 0u) << why;
    if (c.next) {
        TWalk walk(x, home);
        EXPECT_TRUE(c.next(walk)) << walk.Why().toStdString();
    }
    Stop(next);
}

auto CaseName = [](const ::testing::TestParamInfo<TCase> &info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(SalesScreen, StopWithDialog, ::testing::ValuesIn(kSaleCases), CaseName);
INSTANTIATE_TEST_SUITE_P(MainMenu, StopWithDialog, ::testing::ValuesIn(kMenuCases), CaseName);
