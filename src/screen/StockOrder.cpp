// A held stock order turned into the current sale.
#include "screen/StockOrder.h"

#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/data/DataSet.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "shell/FunctionGate.h"
#include "screen/SalesScreen.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "platform/data/LookupRoutines.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <vector>

namespace screen {

namespace {

// Raises instead of handing out a null module, so callers can use the reference without a test of
// their own.
TdmFCustomer &Customer() {
    if (!dmFCustomer) throw EPosError(S("The customer module is not open."));
    return *dmFCustomer;
}

// Serves the log texts only; amounts stored in the sale's fields do not pass through it.
QString Amount(double value) { return FormatFloat(SysSettings().Formats.AmtPicture, value); }

} // namespace

// All three members are references, so the screen, its sale and the dialogs must outlive this
// object.
TStockOrder::TStockOrder(TSalesScreen &screen, ISalesScreenDialogs &dialogs)
    : Screen(screen), Sale(screen.Sale), Dialogs(dialogs) {}

// Leaves the query open, because SelectOrder hands it to the lookup and then reads the picked
// order from it.
void TStockOrder::OpenOrderList() {
    TQuery &q = Customer().qryMLedger_Search;
    q.Close();
    q.SetSQL(S("Select * from stk_mledger Where S_DOCUMENT = :Document And S_STATUS = :Status"));
    q.ParamByName(S("Document"))->SetAsString(S("I"));
    q.ParamByName(S("Status"))->SetAsString(S("H"));
    q.Open();
}

void TStockOrder::SelectOrder(bool fromAction) {
    if (!Screen.Settings.EnableOrderPurchase) return;
    TDataSet &lines = Sale.TblSalesDtl;
    const bool empty = !lines.Active() || lines.IsEmpty();
    // Looks at the current line only. A line that came from an order carries the order's id here,
    // so a further order can be added on top of it, while a line with a blank value stops the
    // selection. An empty or closed line set skips the test.
    if (!empty && lines.FieldByName(S("SDTL_STATUSDESC"))->AsString().trimmed().isEmpty()) {
        ui::ShowWarning(S("Order select function is allowed at this moment !"));
        return;
    }
    // A busy screen ends the request without a message. Both this guard and the ones above come
    // before EnterScreenFunction, so a refused request does not reach it.
    if (!Screen.BusyLabel.isEmpty()) return;
    EnterScreenFunction({S("Search By Order"), S("SEARCH")}, fromAction);

    // The list is read again each time, so an order another counter sold a
    // moment ago is no longer offered.
    OpenOrderList();
    TQuery &orders = Customer().qryMLedger_Search;
    TLookupSpec spec;
    spec.LookupTable = &orders;
    spec.Settings.Caption = S("Lookup");
    spec.Settings.PartialSearch = true;
    spec.Settings.Selected = LookupColumns;
    if (orders.IsEmpty() || !Dialogs.PickFromLookup(spec)) return;
    // Relies on the lookup leaving the query on the picked row. The id goes on untrimmed to the
    // ledger queries; trimming is for the blank test here and for what is shown or stored later.
    const QString id = orders.FieldByName(S("S_ID"))->AsString();
    if (id.trimmed().isEmpty()) return;
    LoadOrder(id);
}

// Has three outcomes: no customer at all; an id in customer with loaded still false, when
// OpenCustomer fails; or id, level and loaded all set. AppendOrderLine treats the id and the level
// separately for that reason.
void TStockOrder::TakeOrderCustomer(const QString &orderId, QString &customer, QString &level, bool &loaded) {
    TQuery &q = Customer().qryTempStk;
    q.Close();
    q.SetSQL(S("Select * from stk_mledger Where S_ID = :Id"));
    q.ParamByName(S("Id"))->SetAsString(orderId);
    q.Open();
    const bool found = !q.IsEmpty();
    if (found) customer = q.FieldByName(S("S_CUSTOMER"))->AsString().trimmed();
    q.Close();
    // An order without its header leaves the sale's customer as it is.
    if (!found || customer.isEmpty()) return;
    TdmFCustomer &cust = Customer();
    if (!cust.OpenCustomer(customer, false)) return;
    loaded = true;
    auto c = [&cust](const char *f) { return cust.qryCustomer.FieldByName(S(f)); };
    auto h = [this](const char *f) { return Sale.tblSales.FieldByName(S(f)); };
    TDataSet &header = Sale.tblSales;
    // Edit is called from browse state only, so a header already being inserted or edited goes on
    // as it is. This method does not post the header itself.
    if (header.State() == TDataSetState::dsBrowse) header.Edit();
    Sale.CopyCustomerToHeader(cust.qryCustomer);
    level = c("M_PRICELEVEL")->AsString();
    h("SALES_PRICELVL")->SetAsString(level);
    if (Screen.Settings.EnjoyCustDiscForOrder) {
        const double discount = c("M_DISCOUNT")->AsFloat();
        // Up to 15 significant digits without trailing zeros: 7.5 gives the code "7.5%" and the
        // description "Cust. Discount 7.5%". A discount of 0 is written too, as "0%".
        const QString code = QString::number(discount, 'g', 15).trimmed() + QLatin1Char('%');
        h("SALES_SUBTOTALDISCPCN")->SetAsFloat(discount);
        SetFitted(h("SALES_DISCCODE"), code);
        SetFitted(h("SALES_DISCDESC"), S("Cust. Discount ") + code);
        h("SALES_SUBDISCTYPE")->SetAsString(S("DP"));
    }
    const QString code = c("M_CODE")->AsString(), name = c("M_DESC")->AsString();
    Screen.ShowPole({code, name.left(Screen.Settings.CustomerDisplayWidth())});
    // The screen shows the order's customer as it shows one picked by Select
    // Customer: the name on the customer label, name over code on the
    // screen's display.
    Sale.ScreenView().CustomerOnSale(true);
    Screen.View.ShowDisplayLines({name.trimmed(), code.trimmed()});
}

// The customer comes first because each appended line takes its id and price level. Lines are
// added to those already in the sale; nothing is cleared here except the list of missing items.
void TStockOrder::LoadOrder(const QString &orderId) {
    QString customer, level;
    bool customerLoaded = false;
    TakeOrderCustomer(orderId, customer, level, customerLoaded);

    // The same query object that TakeOrderCustomer used for the order's header and closed again.
    TQuery &q = Customer().qryTempStk;
    q.Close();
    q.SetSQL(S("Select * from stk_sledger Where S_ID = :Id"));
    q.ParamByName(S("Id"))->SetAsString(orderId);
    q.Open();
    // The order's lines are read whole first: the item look-ups below run on
    // the same database.
    std::vector<TOrderLine> orderLines;
    for (q.First(); !q.Eof(); q.Next())
        orderLines.push_back({q.FieldByName(S("S_PLULINKID"))->AsString(), q.FieldByName(S("S_PRICE"))->AsCurrency(),
                              q.FieldByName(S("S_COST"))->AsCurrency(), q.FieldByName(S("S_QTY"))->AsFloat()});
    q.Close();

    TDataSet &lines = Sale.TblSalesDtl;
    lines.CheckBrowseMode();
    MissingItems.clear();
    for (const TOrderLine &line : orderLines) {
        const std::optional<TStockItem> item = Sale.StockItemByLink(line.pluLinkId);
        if (!item) {
            // Not checked for repeats: an item gone from the master that stands on two order lines
            // is listed twice. The names are gathered so that one warning after the loop covers
            // them all.
            MissingItems << line.pluLinkId.trimmed();
            continue;
        }
        AppendOrderLine(*item, line, orderId, customer, level, customerLoaded);
    }
    OrderLoaded = true;
    if (!MissingItems.isEmpty())
        ui::ShowWarning(S("Order ") + orderId.trimmed() + S(": these items are no longer in the item master and ") +
                        S("were left out:\n") + MissingItems.join(QLatin1Char('\n')));
}

void TStockOrder::AppendOrderLine(const TStockItem &item, const TOrderLine &orderLine, const QString &orderId,
                                  const QString &customer, const QString &level, bool customerLoaded) {
    TDataSet &lines = Sale.TblSalesDtl;
    auto l = [&lines](const char *f) { return lines.FieldByName(S(f)); };
    const int decimals = SysSettings().Formats.AmtDecimals;

    // A named local, so it lives until the method returns and covers the whole append, the Post
    // and the logging.
    const TdmKELV::TLineItemScope adding(Sale, item);
    lines.Append();
    l("SDTL_MIN_PRICE")->SetAsCurrency(RoundAmount(decimals, item.MinPrice));
    l("SDTL_PLUNO")->SetAsString(item.PluCode);
    SetFitted(l("SDTL_SHORTDESC"), item.Description(Sale.ItemDescField));
    l("SDTL_POINT_COLLECT")->SetValue(item.PointCollect);
    // Read once, changed twice and written back once, so the second change builds on the first.
    // Only an exact "T" in BelowCost gives '1' in the first; in the second, 1 receipt copy gives
    // '0' and 2 give '1'.
    QString flags = l("SDTL_FUNCSTATUS")->AsString();
    flags = SetFlagChar(flags, 10, 4, item.BelowCost == QLatin1String("T") ? u'1' : u'0');
    flags = SetFlagChar(flags, 10, 3, item.NoReceiptCopies() > 1 ? u'1' : u'0');
    l("SDTL_FUNCSTATUS")->SetAsString(flags);
    Sale.SetItemTaxFlags(item);
    Sale.MarkLineTaxes(item, false);
    l("SDTL_PLULINKID")->SetAsString(item.PluLinkId);
    l("SDTL_STK_LINKCODE")->SetAsString(item.LinkCode);
    l("SDTL_PROMOTERID")->SetAsString(QString());
    // A blank setting counts as "F"; any other value is stored trimmed, so " T " becomes "T".
    const QString discountable = item.Discount.trimmed();
    l("SDTL_DISCOUNTABLE")->SetAsString(discountable.isEmpty() ? S("F") : discountable);
    // The order's price and quantity are set after this call, so they stand whatever the item copy
    // writes to those fields.
    Sale.CopyItemToLine(item, orderLine.cost, 0);
    l("SDTL_SELLPRICE")->SetAsCurrency(orderLine.price);
    l("SDTL_QTY")->SetAsFloat(orderLine.qty);
    l("SDTL_TRANSNO_RF")->SetAsString(Sale.tblSales.FieldByName(S("SALES_TRANSNO_RF"))->AsString());
    l("SDTL_STK_STATUS")->SetAsString(item.Status);
    // This is the value SelectOrder tests before it lets another order in.
    SetFitted(l("SDTL_STATUSDESC"), orderId.trimmed());
    if (!customer.isEmpty()) l("SDTL_SALES_CUSTOMERID")->SetAsString(customer);
    if (customerLoaded) l("SDTL_SALES_PRICELVL")->SetAsString(level);
    lines.Post();

    // Read back from the posted line, so both logs show what the line holds and not what the order
    // supplied.
    const QString desc = l("SDTL_SHORTDESC")->AsString().trimmed();
    const QString barcode = l("SDTL_BARCODE")->AsString();
    const double qty = l("SDTL_QTY")->AsFloat();
    const double price = l("SDTL_SELLPRICE")->AsFloat();
    // The back-end module is optional here, unlike the customer module: without it these two
    // entries are skipped and the sales log below is still written.
    if (dmFBackEnd) {
        dmFBackEnd->WriteTovLog(desc);
        dmFBackEnd->WriteTovLog(FormatFloat(SysSettings().Formats.QtyPicture, qty) + S("x ") + barcode + S("  ") +
                                Screen.Settings.DisplayCurrencySymbol + Amount(price));
    }
    // The barcode is padded to 20 characters, so one of 13 gets 7 blanks; a longer one is not cut.
    Sale.WritePluSalesLog(S("#") + l("SDTL_TRANSNO")->AsString() + S(" ") + barcode.leftJustified(20, u' ') + S(" ") +
                          desc + S(" -> ") + QString::number(qty, 'g', 15) + S(" -> ") + Amount(price));
}

} // namespace screen
