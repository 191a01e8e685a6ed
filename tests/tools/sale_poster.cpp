// Posts whole cash sales through the sale module of a home, as the sales and
// payment screens would, without any window. The crash and multi-counter
// tests run it as a separate process so that it can be killed in the middle
// of a sale or run beside another counter.
//
//   sale_poster HOME COUNTER SALES LINES [HANG_SALE:STEP]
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
#include "platform/money/Currency.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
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

Options ParseArguments(const QStringList &args) {
    if (args.size() != 5 && args.size() != 6)
        throw EPosError(QStringLiteral("usage: sale_poster HOME COUNTER SALES LINES [HANG_SALE:STEP]"));
    Options o;
    o.home = args[1];
    o.counter = args[2].trimmed();
    o.sales = ToCount(args[3], "SALES", 0);
    o.lines = ToCount(args[4], "LINES", 1);
    if (args.size() == 6) {
        const QStringList hang = args[5].split(QLatin1Char(':'));
        static const QStringList steps = {QStringLiteral("lines"),    QStringLiteral("payments"),
                                          QStringLiteral("counter"),  QStringLiteral("header"),
                                          QStringLiteral("complete"), QStringLiteral("copy"),
                                          QStringLiteral("commit")};
        if (hang.size() != 2 || !steps.contains(hang[1]))
            throw EPosError(QStringLiteral("the hang point is SALE:STEP with STEP one of %1, not \"%2\"")
                                .arg(steps.join(QLatin1Char(',')), args[5]));
        o.hangSale = ToCount(hang[0], "HANG_SALE", 1);
        o.hangStep = hang[1];
    }
    return o;
}

// One cash sale of `lines` lines (price 1.00, 2.00, ... each, quantity 1),
// paid exactly and concluded the way the payment screen concludes it.
int PostCashSale(TdmKELV &dm, int lines) {
    dm.StartNextSale();
    Currency gross;
    double qty = 0;
    TDataSet &l = dm.TblSalesDtl;
    for (int i = 1; i <= lines; ++i) {
        const QString plu = QStringLiteral("P%1").arg(i);
        const Currency price = Currency::FromDouble(i);
        l.Append();
        l.FieldByName("SDTL_PLUNO")->SetAsString(plu);
        l.FieldByName("SDTL_SHORTDESC")->SetAsString("ITEM " + plu);
        l.FieldByName("SDTL_PLULINKID")->SetAsString("L" + plu);
        l.FieldByName("SDTL_ITEMTYPE")->SetAsString("NM");
        l.FieldByName("SDTL_QTY")->SetAsFloat(1);
        l.FieldByName("SDTL_SELLPRICE")->SetAsCurrency(price);
        l.FieldByName("SDTL_NETPRICE")->SetAsCurrency(price);
        l.FieldByName("SDTL_DISCOUNTABLE")->SetAsString("T");
        l.Post();
        gross += price;
        qty += 1;
    }
    TDataSet &h = dm.tblSales;
    if (h.State() == TDataSetState::dsBrowse) h.Edit();
    h.FieldByName("SALES_QTY")->SetAsFloat(qty);
    h.FieldByName("SALES_DISCOUNTABLEAMT")->SetAsCurrency(gross);
    h.FieldByName("SALES_GROSS")->SetAsCurrency(gross);

    TDataSet &p = dm.tblsPymt;
    p.Append();
    p.FieldByName("PYMT_PAYBYCODE")->SetAsString("CS");
    p.FieldByName("PYMT_MASTCODE")->SetAsString("CS");
    p.FieldByName("PYMT_PAYAMT")->SetAsCurrency(gross);
    p.FieldByName("PYMT_ROUND_ADJ")->SetAsFloat(0);
    p.Post();

    const int trans = h.FieldByName("SALES_TRANSNO")->AsInteger();
    dm.FinaliseSale(h.FieldByName("SALES_STATUS")->AsString());
    h.Post();
    dm.SetSaleCompleted("F", "NS");
    return trans;
}

int Run(const Options &o) {
    TSysUtil su(o.home);
    TdmFBackEnd be;
    be.ConnectDatabases();
    if (!be.Connected()) throw EPosError(QStringLiteral("the databases of %1 do not connect").arg(o.home));
    TerminalInfo = TTerminalInfo{};
    be.LoadTerminalSetting();
    if (su.CounterCode != o.counter)
        throw EPosError(QStringLiteral("the Kelv.ini of %1 chooses counter \"%2\", not \"%3\"")
                            .arg(o.home, su.CounterCode, o.counter));
    su.UserID = o.counter; // the demo cashiers are named after their counters
    su.ShiftCode = QStringLiteral("S1");
    su.DefaultPriceLevel = QStringLiteral("1");

    TdmFCustomer customer;
    TdmKELV dm;
    int current = 0;
    dm.OnPostStep = [&](const QString &step) {
        if (current != o.hangSale || step != o.hangStep) return;
        std::printf("HANG sale %d step %s trans %d\n", current, qPrintable(step),
                    dm.tblSales.FieldByName("SALES_TRANSNO")->AsInteger());
        std::fflush(stdout);
        for (;;) ::pause();
    };
    dm.DataModuleCreate();

    QElapsedTimer clock;
    clock.start();
    int first = 0, last = 0;
    for (current = 1; current <= o.sales; ++current) {
        last = PostCashSale(dm, o.lines);
        if (current == 1) first = last;
    }
    std::printf("posted %d sales of %d lines at counter %s/%s: transactions %d to %d in %lld ms\n", o.sales, o.lines,
                qPrintable(su.StoreCode), qPrintable(o.counter), first, last,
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
        rc = 1;
    }
    ui::Install(nullptr);
    TDatabase::ShutdownEngine();
    return rc;
}
