// Posts whole cash sales through the sale module of a home, as the sales and
// payment screens would, without any window. The crash and multi-counter
// tests run it as a separate process so that it can be killed in the middle
// of a sale or run beside another counter.
//
//   sale_poster HOME COUNTER SALES LINES [HANG_SALE:STEP] [MEMBER=CODE]
//
// With MEMBER=CODE every sale is the member's, of LINES lines of item 1002,
// paid with cash and concluded as the payment screen concludes it: the
// payment, the member's balances and the completion in one write.
//
// The counter comes from the home's Kelv.ini; COUNTER must name the same one,
// so a test whose settings are wrong fails instead of posting on another
// counter. With HANG_SALE:STEP the program stops inside the posting of sale
// number HANG_SALE (counted from 1 in this run) right after STEP ("lines",
// "payments", "counter", "header", "complete", "copy" inside the sale's
// transaction, "commit" once it is committed and before the payment screen's
// later steps): it prints "HANG sale <n> step <step> trans <t>" on stdout
// and sleeps until killed.
#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"
#include "support/TillHarness.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <vector>
#include <unistd.h>

namespace {

// Nobody answers: messages go to stderr so a failing run says why, and every
// question takes its default answer.
class StderrUi : public ui::IUiService {
public:
    ui::Button MessageBox(const QString &text, ui::MsgType, ui::Buttons buttons, const QString &) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(QString(text).replace(QLatin1Char('\r'), QString())));
        std::fflush(stderr);
        if (buttons & ui::mbOK) return ui::mbOK;
        if (buttons & ui::mbYes) return ui::mbNo;
        return ui::mbCancel;
    }
    std::optional<Currency> EnterAmount(const QString &, const QString &, Currency) override { return {}; }
    std::optional<QString> EnterText(const QString &, const QString &, const QString &, bool) override { return {}; }
    void Beep() override {}
};

struct Options {
    QString home, counter;
    int sales = 0, lines = 0;
    int hangSale = 0;
    QString hangStep;
    QString member;
};

int ToCount(const QString &text, const char *what, int minimum) {
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < minimum)
        throw EPosError(QStringLiteral("%1 must be a whole number of at least %2, not \"%3\"")
                            .arg(QString::fromLatin1(what))
                            .arg(minimum)
                            .arg(text));
    return n;
}

Options ParseArguments(QStringList args) {
    Options o;
    for (int i = int(args.size()) - 1; i >= 5; --i)
        if (args[i].startsWith(QLatin1String("MEMBER="))) o.member = args.takeAt(i).mid(7).trimmed();
    if (args.size() != 5 && args.size() != 6)
        throw EPosError(QStringLiteral("usage: sale_poster HOME COUNTER SALES LINES [HANG_SALE:STEP] [MEMBER=CODE]"));
    o.home = args[1];
    o.counter = args[2].trimmed();
    o.sales = ToCount(args[3], "SALES", 0);
    o.lines = ToCount(args[4], "LINES", 1);
    if (args.size() == 6) {
        const QStringList hang = args[5].split(QLatin1Char(':'));
        static const QStringList steps = {
            QStringLiteral("lines"),    QStringLiteral("payments"), QStringLiteral("counter"), QStringLiteral("header"),
            QStringLiteral("complete"), QStringLiteral("copy"),     QStringLiteral("commit")};
        if (hang.size() != 2 || !steps.contains(hang[1]))
            throw EPosError(QStringLiteral("the hang point is SALE:STEP with STEP one of %1, not \"%2\"")
                                .arg(steps.join(QLatin1Char(',')), args[5]));
        o.hangSale = ToCount(hang[0], "HANG_SALE", 1);
        o.hangStep = hang[1];
    }
    return o;
}

int Run(const Options &o) {
    TillOptions options;
    options.home = o.home;
    options.makeHome = false;
    options.counterFromSettings = true;
    options.user = o.counter; // the demo cashiers are named after their counters
    options.shift = QStringLiteral("S1");
    options.priceLevel = QStringLiteral("1");
    TillHarness till(options);
    if (till.su->CounterCode != o.counter)
        throw EPosError(QStringLiteral("the Kelv.ini of %1 chooses counter \"%2\", not \"%3\"")
                            .arg(o.home, till.su->CounterCode, o.counter));

    TdmKELV &dm = till.CreateSale();
    int current = 0;
    dm.OnPostStep = [&](const QString &step) {
        if (current != o.hangSale || step != o.hangStep) return;
        std::printf("HANG sale %d step %s trans %d\n", current, qPrintable(step),
                    dm.tblSales.FieldByName("SALES_TRANSNO")->AsInteger());
        std::fflush(stdout);
        for (;;) ::pause();
    };

    // Cash sales of lines at 1.00, 2.00 ... each, paid exactly and concluded
    // the way the payment screen concludes them.
    const std::vector<double> prices = TillHarness::RisingPrices(o.lines);
    QElapsedTimer clock;
    clock.start();
    int first = 0, last = 0;
    double total = 0;
    for (double p : prices) total += p;
    for (current = 1; current <= o.sales; ++current) {
        if (o.member.isEmpty()) {
            last = till.PostCashSale(prices);
            till.Complete();
        } else {
            last = till.ConcludeCashSale(prices, total, o.member);
            const QVariant paid = dm.tblSales.Database()->SelectValue(
                QStringLiteral("Select SALES_COMPLETE from POS_SALES Where SALES_STORE = ? and SALES_CTRNO = ? and "
                               "SALES_TRANSNO = ?"),
                {till.su->StoreCode, o.counter, last});
            if (paid.toString() != QLatin1String("T"))
                throw EPosError(QStringLiteral("sale %1 of member %2 was not concluded").arg(last).arg(o.member));
        }
        if (current == 1) first = last;
    }
    std::printf("posted %d sales of %d lines at counter %s/%s: transactions %d to %d in %lld ms\n", o.sales, o.lines,
                qPrintable(till.su->StoreCode), qPrintable(o.counter), first, last,
                static_cast<long long>(clock.elapsed()));
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    StderrUi quiet;
    ui::Install(&quiet);
    int rc = 1;
    try {
        rc = Run(ParseArguments(app.arguments()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "sale_poster: %s\n", e.what());
        // The database's own words for a payment not stored are in the
        // tender log only.
        if (app.arguments().size() > 1) {
            QDirIterator logs(app.arguments()[1] + QStringLiteral("/Log/TENDER"), {QStringLiteral("*.txt")},
                              QDir::Files, QDirIterator::Subdirectories);
            while (logs.hasNext()) {
                QFile log(logs.next());
                if (!log.open(QIODevice::ReadOnly)) continue;
                for (const QByteArray &line : log.readAll().split('\n'))
                    if (line.contains("not stored")) std::fprintf(stderr, "tender log: %s\n", line.constData());
            }
        }
        rc = 1;
    }
    ui::Install(nullptr);
    TDatabase::ShutdownEngine();
    return rc;
}
