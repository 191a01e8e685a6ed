#pragma once
// One till without its windows, as the tests, the benchmarks and the sale
// poster drive it: a home, its settings and back end, the counter and the
// cashier's session, the customer and sale modules, and cash sales posted the
// way the sales and payment screens post them. Needs no test framework.
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "support/TempDir.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TDatabase;
class TdmFCustomer;
class TdmKELV;

// A till without windows: the printer shows no progress and has no page
// report, no price checker table, no second screen, and every supervisor
// override is refused. Tests that watch one of them put in their own.
void InstallNoWindows();

struct TillOptions {
    // The home folder; empty: a folder of its own that goes with the till.
    QString home;
    // Make a test home there (the demo databases copied from the shared
    // cache, the settings written); false: the folder is a home already and
    // is used as it is.
    bool makeHome = true;
    // Runs on the home before anything reads it: settings changed, databases
    // swapped.
    std::function<void(const QString &home)> prepareHome;
    // The counter the home's Kelv.ini chooses, or else this store and
    // terminal (the settings' counter code is then left alone).
    bool counterFromSettings = false;
    QString store = QStringLiteral("S01");
    QString terminal = QStringLiteral("C01");
    // The cashier's session; empty ones stay as the settings left them.
    QString user, shift, counter, priceLevel;
    // A fixed clock, back on the system clock when the till closes; invalid:
    // the system clock all along.
    QDateTime clock;

    // Cashier C01 on shift S1 at counter C01, selling at level 1: the demo
    // home's first counter.
    TillOptions &DemoCashier();
};

// Takes the demo shop's stock documents and their numbers away, for tests
// that count and number their own documents from the first.
void LeaveOutDemoStockDocuments(TDatabase &stock);

class TillHarness {
public:
    // Makes the home and connects its databases; throws std::runtime_error
    // when they do not connect.
    explicit TillHarness(TillOptions options = {});
    ~TillHarness();
    TillHarness(const TillHarness &) = delete;
    TillHarness &operator=(const TillHarness &) = delete;

    // The customer module (unless there is one) and the sale module, created
    // as the sales screen creates them; open: started (DataModuleCreate) as
    // the sales screen starts it, unopened for tests that drive its parts
    // alone. The databases and settings may be changed before.
    TdmKELV &CreateSale(bool open = true);

    // Ends the modules, the back end and the settings and puts the counter
    // and the clock back; the destructor does it when nobody did before.
    void Close();

    // ---- a sale, step by step, on the module of CreateSale

    void StartSale();
    // Appends a line of an ordinary item (description "ITEM <plu>", link
    // "L<plu>", net qty x price) and leaves it unposted for more fields.
    TDataSet &AppendLine(const QString &plu, double qty, double price, bool discountable = true);
    void AddLine(const QString &plu, double qty, double price, bool discountable = true);
    // The header's quantity, gross and discountable amount from its lines,
    // as the line posting keeps them.
    void TotalFromLines();
    void Pay(double amount, double roundAdj = 0, const QString &code = QStringLiteral("CS"));
    // Finalises the sale and posts its header, which writes the sale; returns
    // its transaction number.
    int Write();
    // Marks the written sale completed, as printing its receipt does.
    void Complete();

    // A new sale of one line per price (items P1, P2 ..., quantity 1), its
    // totals, one exact cash payment, finalised and written; not completed.
    // Returns its transaction number.
    int PostCashSale(const std::vector<double> &prices);
    // 1.00, 2.00 ... for the given number of lines.
    static std::vector<double> RisingPrices(int lines);

    // A new sale of one line per price (item 1002), for the customer when
    // one is given, paid with the tendered cash and concluded the way the
    // payment screen concludes it (payment, balances, points, completion in
    // one write over the front and stock databases); onWriteStep hears each
    // step of that write. Returns the sale's transaction number.
    int ConcludeCashSale(const std::vector<double> &prices, double tendered, const QString &customerCode = {},
                         const std::function<void(const QString &step)> &onWriteStep = {});

    // Told after each step of PostCashSale and Write: "new sale", "lines",
    // "total and payment", "finalised", "written". For timing the steps.
    std::function<void(const QString &step)> OnSaleStep;

    std::unique_ptr<TSysUtil> su;
    std::unique_ptr<TdmFBackEnd> be;
    std::unique_ptr<TdmFCustomer> customer;
    std::unique_ptr<TdmKELV> sale;

private:
    void Step(const char *name);

    std::unique_ptr<TempDir> m_folder;
    QString m_home;
    bool m_clockFixed = false;
    bool m_closed = false;
};
