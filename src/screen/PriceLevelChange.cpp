/*
 * Moves a sale to another price level and switches refund mode on and off. SelectPriceLevel goes
 * through its refusals, then the function entry, then the pick from a list that borrows the
 * customer module's query, and hands the code to the sale only after the warning is confirmed.
 * RefundKey follows the same order of refusal, entry and change.
 */
#include "screen/PriceLevelChange.h"

#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "screen/SalesScreen.h"
#include "shell/DataRoutines.h"
#include "shell/FunctionGate.h"
#include "shell/u_SysUtil.h"

namespace screen {

namespace {

const QString kTaxExempted = S("Tax Exempted !\r\nFunction Not Allow !");

// A line table that is not open counts as a sale without lines.
bool SaleHasLines(TdmKELV &sale) { return sale.TblSalesDtl.Active() && !sale.TblSalesDtl.IsEmpty(); }

// The level list runs on the customer module's query with its own
// statement; the query gets its usual statement back, closed, however the
// choice ends.
class TLevelListQuery {
public:
    explicit TLevelListQuery(TQuery &query) : m_query(query), m_sql(query.SQL()) {
        m_query.Close();
        // The order matters: the query is closed before its statement changes, and the parameter
        // exists only once the new statement is set. Without SysUtil an empty group is bound.
        m_query.SetSQL(PriceLevelListSql());
        m_query.ParamByName(S("UserGroup"))->SetAsString(SysUtil ? SysUtil->UserGroup : QString());
        m_query.Open();
    }
    ~TLevelListQuery() {
        try {
            // An exception that left a destructor would end the program, so it stops here.
            m_query.Close();
            m_query.SetSQL(m_sql);
        } catch (const std::exception &) {
            // Closing a query that failed to open; its error is on its way.
        }
    }
    // A copy would close the query and set its statement a second time.
    TLevelListQuery(const TLevelListQuery &) = delete;
    TLevelListQuery &operator=(const TLevelListQuery &) = delete;

private:
    TQuery &m_query;
    QString m_sql;
};

} // namespace

QString PriceLevelListSql() {
    return S("Select * from mas_PriceLevel Where m_code in "
             "(Select m_Level from mas_User_PriceLevel Where m_User = :UserGroup) order by m_code");
}

QString PriceLevelWarning(const QString &levelDesc) {
    return S("Warning ! Item(s) Pricing Will Revise To Price Level \"") + levelDesc + S("\"\r\n") +
           S("- Item Discount Will Reset.");
}

void SelectPriceLevel(TSalesScreen &screen, ISalesScreenDialogs &dialogs, bool fromAction) {
    TdmKELV &sale = screen.Sale;
    TDataSet &header = sale.tblSales;
    sale.CheckNotLoanSale();
    // The second character marks the promotion item. The length is tested first because at(1) is
    // not allowed on a shorter string: "01" is refused, "0" passes.
    const QString funcStatus = header.FieldByName(S("SALES_FUNCSTATUS"))->AsString();
    if (funcStatus.size() >= 2 && funcStatus.at(1) == QLatin1Char('1'))
        ShowErrorAndAbort(S("Promotion Item Found !\r\nSystem Abort !"));
    if (sale.SaleHasTaxExempt()) ShowErrorAndAbort(kTaxExempted);
    // Lines printed as they are rung up cannot be priced again.
    if (screen.Settings.OnLinePrinting && SaleHasLines(sale)) return;
    sale.AllowedInPwpMode(true, false, QString(), true);
    // Placed after the refusals, so a sale that may not change its level does not reach the
    // function entry.
    EnterScreenFunction({S("Select Price Level"), S("PRILVL")}, fromAction);

    if (!dmFCustomer) throw EPosError(S("The customer module is not running"));
    TQuery &list = dmFCustomer->qryPriceLvl;
    QString code, desc;
    {
        TLevelListQuery open(list);
        // Works on a copy, so the caption and columns set here do not stay in the customer
        // module's lookup.
        TLookupSpec spec = dmFCustomer->ldPriceLevel;
        spec.LookupTable = &list;
        spec.Settings.Caption = S("Price Level");
        spec.Settings.Selected = QStringList{S("M_CODE\t10\tCODE"), S("M_DESC\t20\tDESCRIPTION")};
        if (list.FindField(S("M_ODESC"))) spec.Settings.Selected << S("M_ODESC\t20\tOTHER_DESCRIPTION");
        // A group without levels of its own sees an empty list.
        if (!dialogs.PickFromLookup(spec) || list.IsEmpty()) return;
        // Code and description are copied out before the block ends, because leaving it closes the
        // query.
        code = list.FieldByName(S("M_CODE"))->AsString();
        desc = list.FieldByName(S("M_DESC"))->AsString();
    }
    if (SaleHasLines(sale) &&
        ui::MessageBox(PriceLevelWarning(desc), ui::MsgType::Warning, ui::mbOK | ui::mbCancel) != ui::mbOK)
        return; // the sale keeps its level and that level's prices
    sale.ChangePriceLevel(code);
}

bool RefundKey(TSalesScreen &screen, bool fromAction) {
    TdmKELV &sale = screen.Sale;
    if (KelvBool(S("CLOSING REPORT"), S("NOT_ALLOW_POSITIVE_NEGATIVE_QTY_SAME_RECEIPT"), false) && SaleHasLines(sale))
        ShowErrorAndAbort(S("Not Allow Normal Qty And Refund Qty\r\nIn Same Receipt."));
    const QString who = EnterScreenFunction({S("Refund"), S("REFUND")}, fromAction);
    const bool on = !screen.RefundMode();
    screen.SetRefundMode(on, true);
    // Set after the mode has changed, so an exception from SetRefundMode leaves the earlier id in
    // place. Switching off does not touch it here.
    if (on) screen.RefundAuthoriserId = who;
    return on;
}

} // namespace screen
