/*
 * Builds a till over a home folder and posts cash sales through its sale module. The constructor
 * prepares the home, loads the settings and connects the databases; CreateSale then adds the
 * modules that the sale steps dereference without a check. A sale goes through StartSale, its
 * lines, the header totals, a payment and Write, which finalises and commits it. PostCashSale runs
 * that order, while ConcludeCashSale hands over to the payment classes once the totals are set.
 * Terminal info and clock are shared by the process, so one till changes them for all code until
 * Close.
 */
#include "support/TillHarness.h"

#include "devices/MediaScreen.h"
#include "devices/PoleDisplay.h"
#include "devices/TextPrinter.h"
#include "payment/Conclusion.h"
#include "payment/PaymentDb.h"
#include "payment/PaymentScreen.h"
#include "support/PaymentViewDoubles.h"
#include "platform/clock/Clock.h"
#include "platform/data/DataSet.h"
#include "platform/data/Database.h"
#include "platform/money/Currency.h"
#include "shell/RightsCheck.h"
#include "promotions/dm_FCustomer.h"
#include "sale/SaleWrite.h"
#include "sale/dm_KElv.h"
#include "support/TestHome.h"

#include <stdexcept>

namespace {

// Opens the header for editing only when it is browsing, since a new sale's header may already be
// in an editing state. The totals are left unposted for the caller.
void SetHeaderTotals(TdmKELV &dm, double qty, Currency gross, Currency discountable) {
    TDataSet &h = dm.tblSales;
    if (h.State() == TDataSetState::dsBrowse) h.Edit();
    h.FieldByName("SALES_QTY")->SetAsFloat(qty);
    h.FieldByName("SALES_DISCOUNTABLEAMT")->SetAsCurrency(discountable);
    h.FieldByName("SALES_GROSS")->SetAsCurrency(gross);
}

} // namespace

void LeaveOutDemoStockDocuments(TDatabase &stock) {
    stock.ExecSQL(QStringLiteral("delete from STK_SLEDGER"));
    stock.ExecSQL(QStringLiteral("delete from STK_MLEDGER"));
    // The sale's GST number shares the table under its own key.
    stock.ExecSQL(QStringLiteral("delete from STK_REFERENCE where S_STORE_FROM <> 'GST-'"));
}

// Returns the object itself for chaining. Called on a temporary, the result must be copied in the
// same expression, because the reference ends with the temporary.
TillOptions &TillOptions::DemoCashier() {
    user = QStringLiteral("C01");
    shift = QStringLiteral("S1");
    counter = QStringLiteral("C01");
    priceLevel = QStringLiteral("1");
    return *this;
}

void InstallNoWindows() {
    static devices::TNullTextPrinterWindows noPrinterWindows;
    devices::InstallTextPrinterWindows(noPrinterWindows);
    static devices::TNullCheckerTable noCheckerTable;
    devices::InstallCheckerTable(noCheckerTable);
    static devices::TNullMediaScreenView noSecondScreen;
    devices::InstallNoMediaScreenView(noSecondScreen);
    static TNoOverrideDialog noOverrideDialog;
    InstallOverrideDialog(noOverrideDialog);
}

TillHarness::TillHarness(TillOptions options) : m_home(options.home) {
    InstallNoWindows();
    if (m_home.isEmpty()) {
        m_folder = std::make_unique<TempDir>();
        m_home = m_folder->File(QStringLiteral("home"));
    }
    if (options.makeHome) MakeTestHome(m_home);
    if (options.prepareHome) options.prepareHome(m_home);

    su = std::make_unique<TSysUtil>(m_home);
    be = std::make_unique<TdmFBackEnd>();
    be->ConnectDatabases();
    if (!be->Connected()) throw std::runtime_error("the databases of " + m_home.toStdString() + " do not connect");

    // Cleared first because the terminal info belongs to the process, not to this till, and could
    // still hold another one's values.
    SysSettings().Session.TerminalInfo = TTerminalInfo{};
    if (options.counterFromSettings) {
        be->LoadTerminalSetting();
    } else {
        SysSettings().Session.TerminalInfo.Store = options.store;
        SysSettings().Session.TerminalInfo.Terminal = options.terminal;
        su->StoreCode = options.store;
    }
    auto set = [](QString &field, const QString &value) {
        if (!value.isEmpty()) field = value;
    };
    set(su->UserID, options.user);
    set(su->ShiftCode, options.shift);
    set(su->CounterCode, options.counter);
    set(su->DefaultPriceLevel, options.priceLevel);

    if (options.clock.isValid()) {
        Clock::Set(options.clock);
        m_clockFixed = true;
    }
}

TillHarness::~TillHarness() { Close(); }

// Only the first call does anything. Afterwards su, be, customer and sale are null, so no sale
// step may follow.
void TillHarness::Close() {
    if (m_closed) return;
    m_closed = true;
    // Modules go in the reverse of the order they were made in, ahead of the back end and the
    // settings.
    sale.reset();
    customer.reset();
    be.reset();
    su.reset();
    SysSettings().Session.TerminalInfo = TTerminalInfo{};
    // Without a clock in the options, a time the test set itself stays in force; the ticks are
    // reset either way.
    if (m_clockFixed) Clock::Set(QDateTime());
    Clock::SetTicks(-1);
}

// A second call keeps the customer module but replaces the sale module, so references from an
// earlier call no longer hold. The new module is constructed before the old one is destroyed.
TdmKELV &TillHarness::CreateSale(bool open) {
    if (!customer) customer = std::make_unique<TdmFCustomer>(SysSettings());
    sale = std::make_unique<TdmKELV>(TSaleViews::Headless(), SysSettings());
    if (open) sale->DataModuleCreate();
    return *sale;
}

// Does nothing without a listener. ConcludeCashSale does not report here; it passes its own
// onWriteStep to the conclusion.
void TillHarness::Step(const char *name) {
    if (OnSaleStep) OnSaleStep(QString::fromLatin1(name));
}

void TillHarness::StartSale() { sale->StartNextSale(); }

TDataSet &TillHarness::AppendLine(const QString &plu, double qty, double price, bool discountable) {
    TDataSet &l = sale->TblSalesDtl;
    l.Append();
    l.FieldByName("SDTL_PLUNO")->SetAsString(plu);
    l.FieldByName("SDTL_SHORTDESC")->SetAsString("ITEM " + plu);
    l.FieldByName("SDTL_PLULINKID")->SetAsString("L" + plu);
    l.FieldByName("SDTL_ITEMTYPE")->SetAsString("NM");
    l.FieldByName("SDTL_QTY")->SetAsFloat(qty);
    l.FieldByName("SDTL_SELLPRICE")->SetAsFloat(price);
    l.FieldByName("SDTL_NETPRICE")->SetAsCurrency(Currency::FromDouble(qty * price));
    l.FieldByName("SDTL_DISCOUNTABLE")->SetAsString(discountable ? "T" : "F");
    return l;
}

void TillHarness::AddLine(const QString &plu, double qty, double price, bool discountable) {
    AppendLine(plu, qty, price, discountable).Post();
}

// Walks the lines and leaves their cursor at the end. Two at 3.00 discountable and one at 4.00 not
// discountable give quantity 3, gross 10.00 and discountable 6.00.
void TillHarness::TotalFromLines() {
    Currency gross, discountable;
    double qty = 0;
    TDataSet &l = sale->TblSalesDtl;
    for (l.First(); !l.Eof(); l.Next()) {
        gross += l.FieldByName("SDTL_NETPRICE")->AsCurrency();
        if (l.FieldByName("SDTL_DISCOUNTABLE")->AsString() == "T")
            discountable += l.FieldByName("SDTL_NETPRICE")->AsCurrency();
        qty += l.FieldByName("SDTL_QTY")->AsFloat();
    }
    SetHeaderTotals(*sale, qty, gross, discountable);
}

// The rounding adjustment is stored beside the amount and not added to it, so the caller passes
// the amount as it should stand.
void TillHarness::Pay(double amount, double roundAdj, const QString &code) {
    TDataSet &p = sale->tblsPymt;
    p.Append();
    p.FieldByName("PYMT_PAYBYCODE")->SetAsString(code);
    p.FieldByName("PYMT_MASTCODE")->SetAsString(code);
    p.FieldByName("PYMT_PAYAMT")->SetAsFloat(amount);
    p.FieldByName("PYMT_ROUND_ADJ")->SetAsFloat(roundAdj);
    p.Post();
}

int TillHarness::Write() {
    TDataSet &h = sale->tblSales;
    // Taken before finalising, so the result does not depend on what the header holds after the
    // write.
    const int trans = h.FieldByName("SALES_TRANSNO")->AsInteger();
    sale->FinaliseSale(h.FieldByName("SALES_STATUS")->AsString());
    Step("finalised");
    {
        // Written as the till's tender writes a sale: one write over the
        // front and the stock databases, committed in two phases.
        TSaleWrite write(*sale, {sale->tblSales.Database(), &payment::ConnectedDb("dbGavStk")});
        write.WriteSale();
        write.Commit();
    }
    // Reported once the block has ended the write object, so listeners run with the write over. An
    // exception while writing or committing skips both reports.
    if (sale->OnPostStep) sale->OnPostStep(QStringLiteral("commit"));
    Step("written");
    return trans;
}

void TillHarness::Complete() { sale->SetSaleCompleted("F", "NS"); }

// Needs CreateSale beforehand, unlike ConcludeCashSale, which makes a missing sale module itself.
int TillHarness::PostCashSale(const std::vector<double> &prices) {
    StartSale();
    Step("new sale");
    // Summed as the lines go in: the header's totals without walking the
    // lines again.
    Currency gross;
    int n = 0;
    for (double price : prices) {
        AddLine(QStringLiteral("P%1").arg(++n), 1, price);
        gross += Currency::FromDouble(price);
    }
    Step("lines");
    // Each line has quantity 1 and is discountable, so the line count is the quantity and the
    // gross serves for both amounts: prices 1.00 and 2.00 give 2, 3.00 and 3.00, and the payment
    // is 3.00.
    SetHeaderTotals(*sale, double(prices.size()), gross, gross);
    Pay(gross.ToDouble());
    Step("total and payment");
    return Write();
}

int TillHarness::ConcludeCashSale(const std::vector<double> &prices, double tendered, const QString &customerCode,
                                  const std::function<void(const QString &step)> &onWriteStep) {
    if (!sale) CreateSale();
    StartSale();
    for (double price : prices) AddLine(QStringLiteral("1002"), 1, price);
    TotalFromLines();
    TDataSet &h = sale->tblSales;
    if (!customerCode.isEmpty()) {
        if (h.State() == TDataSetState::dsBrowse) h.Edit();
        h.FieldByName(QStringLiteral("SALES_CUSTOMERID"))->SetAsString(customerCode);
    }
    // Read before the conclusion runs, so the number returned is that of the sale just built.
    const int transNo = h.FieldByName(QStringLiteral("SALES_TRANSNO"))->AsInteger();
    // The receipt printed by the sale module, as the program prints it.
    TPaymentDoubles doubles;
    doubles.Devices.PrintingSale = sale.get();
    payment::TPaymentScreen screen(*sale, doubles.Views());
    screen.DecimalEntry = false;
    screen.LoadPaymentTypes(su->StoreCode);
    screen.PreparePayment();
    screen.PaymentReady = true;
    payment::TConclusion conclusion(screen);
    // The lines go off the stock after the sale as the program sends them.
    conclusion.Settings.UseOnlineStock = su->UseOnlineStock;
    conclusion.OnWriteStep = onWriteStep;
    // The cash goes in as text with two decimals, so 20 becomes "20.00" and finer amounts are
    // rounded.
    screen.AmountText = QString::number(tendered, 'f', 2);
    conclusion.Run();
    return transNo;
}

// Zero or a negative count gives an empty list.
std::vector<double> TillHarness::RisingPrices(int lines) {
    std::vector<double> prices;
    for (int i = 1; i <= lines; ++i) prices.push_back(i);
    return prices;
}
