/*
 * Decides the customer steps of the sales screen and writes their result to the sale.
 * SelectCrmCustomer runs a chosen program through the caller's callbacks and hands a found answer
 * to PutCrmCustomerOnSale, which fills the sale header. The payment and maintenance guards ask the
 * screen's CanCloseSale first and then look at the line table, and they refuse by raising or
 * aborting, so callers must let those exceptions through.
 */
#include "screen/CustomerFunctions.h"

#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/Database.h"
#include "platform/data/Field.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "payment/CrmChoice.h"
#include "shell/FunctionGate.h"
#include "screen/SalesScreen.h"
#include "shell/u_SysUtil.h"

namespace screen {

namespace {

// Active is tested first so that IsEmpty is asked only of an open dataset; a closed one counts as
// having no rows.
bool HasRows(TDataSet &ds) { return ds.Active() && !ds.IsEmpty(); }

} // namespace

int CrmSearchTimeoutSeconds() {
    const int seconds = KelvInt(S("FRONT POS SETTING"), S("CRM_PROGRAM_TIMEOUT"), 300);
    return seconds > 0 ? seconds : 300;
}

TCrmSelectResult SelectCrmCustomer(TdmKELV &sale, const QString &home, const std::function<QString()> &askProgram,
                                   const std::function<TCrmSearchAnswer(const QString &program)> &search) {
    TCrmSelectResult result;
    // A customer cannot change once money was taken for the sale.
    if (HasRows(sale.tblsPymt)) return result;
    const QString program = payment::ChooseCrmProgramFor(sale, home, askProgram);
    // An empty program name runs nothing and leaves Searched false. Testing search as well matters
    // because calling an empty std::function throws.
    if (program.isEmpty() || !search) return result;
    const TCrmSearchAnswer answer = search(program);
    result.Searched = true;
    // The warning does not end the step: Found alone decides whether the customer is applied.
    if (!answer.Problem.isEmpty()) ui::ShowWarning(answer.Problem);
    if (!answer.Found) return result;
    PutCrmCustomerOnSale(sale, answer);
    result.Applied = true;
    result.Group = answer.Group;
    return result;
}

void PutCrmCustomerOnSale(TdmKELV &sale, const TCrmSearchAnswer &answer) {
    TDataSet &h = sale.tblSales;
    auto f = [&h](const char *name) { return h.FieldByName(S(name)); };
    sale.CrmLastPoint = answer.Point.isEmpty() ? S("0") : answer.Point;
    const QString level = answer.PriceLevel.trimmed();
    // Re-pricing at the level the sale already has would only undo the
    // cashier's price changes on its lines.
    if (!level.isEmpty() && level != f("SALES_PRICELVL")->AsString().trimmed()) sale.ChangePriceLevel(level);
    // The header is opened after ChangePriceLevel, so the writes below do not depend on the state
    // that call leaves it in. Nothing here posts the header.
    EnsureEdit(h);
    SetFitted(f("SALES_CUSTOMERID"), answer.Id);
    SetFitted(f("SALES_CUSTOMERDESC"), answer.Name);
    static const char *const address[4] = {"SALES_CUSTOMERADD1", "SALES_CUSTOMERADD2", "SALES_CUSTOMERADD3",
                                           "SALES_CUSTOMERADD4"};
    for (int i = 0; i < 4; ++i) SetFitted(f(address[i]), answer.Address[i]);
    SetFitted(f("SALES_CUSTOMERTEL"), answer.Id);
}

QString CustomerPoleText(const QString &id, const QString &name, int width) {
    // Width 4 cuts CUSTOMER to CUST; a width of 0 or less leaves the name whole. The code is
    // trimmed but not cut.
    return id.trimmed() + S("\r\n") + (width > 0 ? name.left(width) : name);
}

QString CustomerGroupFor(const QString &crmGroup, const QString &customerId) {
    if (!crmGroup.isEmpty()) return crmGroup;
    const QString code = customerId.trimmed();
    if (code.isEmpty()) return QString();
    // A missing alias is treated like an unknown customer: the group is empty and no error is
    // raised.
    TDatabase *app = TDatabase::FindByAlias(S("dbGavApp"));
    if (!app) return QString();
    const QVariant type = app->SelectValue(S("Select M_TYPE from MAS_CUSTOMER Where M_CODE = ?"), {code});
    return type.isValid() ? type.toString().trimmed() : QString();
}

void CheckCustomerPaymentAllowed(TSalesScreen &screen) {
    // The screen's own guard goes first, so an unpaid sale gets that guard's message and not the
    // one below.
    screen.CanCloseSale();
    // A sale whose header is not being edited may still hold lines: a
    // recalled loan. The payment would write its customer and its "D-"
    // status over that sale, so it is refused as well.
    if (HasRows(screen.Sale.TblSalesDtl)) throw EPosError(S("Incomplete Transaction !"));
}

void CustomerMaintenance(TSalesScreen &screen, bool fromAction) {
    TdmKELV &sale = screen.Sale;
    screen.CanCloseSale();
    const bool hasLines = HasRows(sale.TblSalesDtl);
    const TDataSetState state = sale.tblSales.State();
    if (hasLines && (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert))
        throw EPosError(S("Incomplete Transaction !"));
    if (hasLines) {
        ui::ShowInfo(S("Customer Record Currently Active !"));
        Abort();
    }
    // Only a sale without lines gets here, so no line can lose its customer.
    sale.ResetCustomer();
    if (dmFCustomer) dmFCustomer->CloseCustomerTables();
    EnterScreenFunction({S("Customer Maintenance"), QString()}, fromAction);
}

} // namespace screen
