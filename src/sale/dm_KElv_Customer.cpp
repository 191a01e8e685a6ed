// The sale's customer: picking one for the sale, copying it onto the header,
// the sales-limit check and the purchase-with-purchase guard.
#include "platform/Latin1.h"
#include "sale/dm_KElv.h"

#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "platform/data/Field.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

namespace {

// Raises EPosError when the customer module is absent, so callers can use the reference without a
// null test.
TdmFCustomer &Customer() {
    if (!dmFCustomer) throw EPosError(QStringLiteral("The customer module is not running"));
    return *dmFCustomer;
}

// The customer fields of the header emptied by a customer that cannot be
// loaded.
const char *const kCustomerFields[] = {"SALES_CUSTOMERID",    "SALES_CUSTOMERDESC", "SALES_OPENMEMB_NAME",
                                       "SALES_CUSTOMERADD1",  "SALES_CUSTOMERADD2", "SALES_CUSTOMERADD3",
                                       "SALES_CUSTOMERADD4",  "SALES_CUSTOMERTEL",  "SALES_CUSTOMERPTC",
                                       "SALES_CUSTOMERREGNO", "SALES_CUSTOMERGSTNO"};

} // namespace

// Reads the record customer stands on and writes to the header without posting it. The header must
// already be in edit state; SetSaleCustomer calls PutHeaderInEdit just before.
void TdmKELV::CopyCustomerToHeader(TDataSet &customer) {
    auto c = [&customer](const char *f) { return customer.FieldByName(S(f)); };
    auto h = [this](const char *f) { return tblSales.FieldByName(S(f)); };
    h("SALES_CUSTOMERID")->SetAsString(c("M_CODE")->AsString());
    SetFitted(h("SALES_CUSTOMERDESC"), c("M_DESC")->AsString());
    SetFitted(h("SALES_CUSTOMERADD1"), c("M_ADDR1")->AsString());
    SetFitted(h("SALES_CUSTOMERADD2"), c("M_ADDR2")->AsString());
    SetFitted(h("SALES_CUSTOMERADD3"), c("M_ADDR3")->AsString());
    // Three address lines are copied from the master, so the fourth is emptied; otherwise one
    // entered for an earlier customer would stay with the new name.
    h("SALES_CUSTOMERADD4")->SetAsString(QString());
    SetFitted(h("SALES_CUSTOMERTEL"), c("M_TEL")->AsString());
    SetFitted(h("SALES_CUSTOMERPTC"), c("M_PTC")->AsString());
    SetFitted(h("SALES_CUSTOMERREGNO"), c("M_REG_NO")->AsString());
    SetFitted(h("SALES_CUSTOMERGSTNO"), c("M_GST_NO")->AsString());
}

// The limit is checked before the header is touched, so a sale refused by CheckCustomerSalesLimit
// keeps its earlier customer, price level and discount.
void TdmKELV::SelectSaleCustomer(bool onLinePrinting) {
    if (onLinePrinting && !TblSalesDtl.IsEmpty()) {
        ui::ShowInfo(S("Operation not Supported for On-Line Printing"));
        return;
    }
    // Once a payment row exists the customer can no longer change, because a new level or discount
    // would alter the amount being paid. The method returns without a message.
    if (tblsPymt.Active() && !tblsPymt.IsEmpty()) return;
    const std::optional<QString> picked = ScreenView().SelectCustomerForm();
    // No value means nothing was picked. An empty code is a value and goes on: the limit check
    // lets it pass and SetSaleCustomer decides by whether OpenCustomer succeeds.
    if (!picked) return;
    const QString code = picked->trimmed();
    CheckCustomerSalesLimit(code);
    SetSaleCustomer(code);
}

// Loads the customer into the customer module, then follows one of two paths: a failed load
// returns the sale to the default level with no customer and no discount, a successful one applies
// the customer's level, details and discount. Both re-price first and end with UpdateNet and the
// screen's customer state.
void TdmKELV::SetSaleCustomer(const QString &code) {
    TdmFCustomer &cust = Customer();
    auto h = [this](const char *f) { return tblSales.FieldByName(S(f)); };
    if (!cust.OpenCustomer(code, false)) {
        const QString normal = SysUtil ? SysUtil->DefaultPriceLevel : QString();
        // Re-pricing at the level the sale already has would only undo the
        // cashier's price changes on its lines.
        if (!normal.isEmpty() && h("SALES_PRICELVL")->AsString() != normal) ChangePriceLevel(normal);
        PutHeaderInEdit();
        for (const char *f : kCustomerFields) h(f)->SetAsString(QString());
        // The subtotal discount goes together with the customer, its code, description and type
        // included, before UpdateNet is told of the changed percentage.
        h("SALES_SUBTOTALDISCPCN")->SetAsFloat(0);
        for (const char *f : {"SALES_DISCCODE", "SALES_DISCDESC", "SALES_SUBDISCTYPE"}) h(f)->SetAsString(QString());
        UpdateNet(h("SALES_SUBTOTALDISCPCN"));
        ScreenView().CustomerOnSale(false);
        return;
    }
    auto c = [&cust](const char *f) { return cust.qryCustomer.FieldByName(S(f)); };
    // A customer without a level of its own buys at the store's level.
    QString level = c("M_PRICELEVEL")->AsString().trimmed();
    if (level.isEmpty() && SysUtil) level = SysUtil->DefaultPriceLevel;
    // An unchanged level is skipped, since ChangePriceLevel clears line discounts and prices the
    // lines anew. It runs before the header gets the customer's discount, so UpdateNet follows on
    // lines already at the new level.
    if (!level.isEmpty() && h("SALES_PRICELVL")->AsString() != level) ChangePriceLevel(level);

    PutHeaderInEdit();
    CopyCustomerToHeader(cust.qryCustomer);
    const double discount = c("M_DISCOUNT")->AsFloat();
    h("SALES_SUBTOTALDISCPCN")->SetAsFloat(discount);
    // Up to 15 significant digits without trailing zeros: 7.5 gives "7.5%" and the description
    // "Cust. Discount 7.5%", while 10 gives "10%".
    const QString discCode = QString::number(discount, 'g', 15).trimmed() + QLatin1Char('%');
    SetFitted(h("SALES_DISCCODE"), discCode);
    SetFitted(h("SALES_DISCDESC"), S("Cust. Discount ") + discCode);
    h("SALES_SUBDISCTYPE")->SetAsString(S("DP"));
    UpdateNet(h("SALES_SUBTOTALDISCPCN"));
    ScreenView().CustomerOnSale(true);
}

// The result is negative when earlier sales already passed the limit. With limit 500.00, limitDay
// "m " and month sales of 420.00, 80.00 is left.
Currency TdmKELV::SalesLimitLeft(const QString &limitDay, Currency limit, Currency daySales, Currency monthSales,
                                 Currency yearSales, Currency totalSales) {
    const QString day = limitDay.trimmed().toUpper();
    if (day == QLatin1String("D")) return limit - daySales;
    if (day == QLatin1String("M")) return limit - monthSales;
    if (day == QLatin1String("Y")) return limit - yearSales;
    // The total period, and a period that names none: the total is the
    // largest of the sales figures, so what is left is the least.
    return limit - totalSales;
}

// Aborts when the sale would take the customer past the limit. It passes without a check when the
// sale has no lines, the code is empty, too long or unknown, or the limit type is not S.
void TdmKELV::CheckCustomerSalesLimit(const QString &code) {
    if (!TblSalesDtl.Active() || TblSalesDtl.IsEmpty()) return;
    QString id = code.trimmed();
    if (id.isEmpty()) return;
    // The customer being chosen, read on its own: the customer loaded in the
    // customer module (and shown on the screen) stays as it is whatever the
    // answer.
    if (dmFCustomer) dmFCustomer->ResolveCustomerCode(id);
    TQuery master(S("qrySalesLimitCust"));
    master.DatabaseName = S("dbGavApp");
    // A code too long to be any customer's has no limit to check.
    const std::optional<QString> key = master.Database()->FitToColumn(S("MAS_CUSTOMER"), S("M_CODE"), id);
    if (!key) return;
    id = *key;
    master.SetSQL(S("Select M_LIMIT, M_LIMITDAY, M_LIMITTYPE, M_DISCOUNT from MAS_CUSTOMER Where M_CODE = :code"));
    master.ParamByName(S("code"))->SetAsString(id);
    master.Open();
    if (master.IsEmpty()) return;
    auto m = [&master](const char *f) { return master.FieldByName(S(f)); };
    if (m("M_LIMITTYPE")->AsString().trimmed().compare(S("S"), Qt::CaseInsensitive) != 0) return;

    TQuery balance(S("qrySalesLimitBal"));
    balance.DatabaseName = S("dbGavStk");
    balance.SetSQL(S("Select CB_SALESAMT, CB_MSALESAMT, CB_YSALESAMT, CB_TSALESAMT from SAL_CUSTOMER_BAL "
                     "Where CB_CODE = :code"));
    balance.ParamByName(S("code"))->SetAsString(id);
    balance.Open();
    // A customer without a balance row has no sales so far, so the figure is zero and the whole
    // limit is left.
    auto b = [&balance](const char *f) {
        return balance.IsEmpty() ? Currency() : RoundAmount(2, balance.FieldByName(S(f))->AsCurrency());
    };
    const QString day = m("M_LIMITDAY")->AsString().trimmed();
    static const QStringList kPeriods{S("D"), S("M"), S("Y"), S("T")};
    // An unknown period is reported but does not stop the check; SalesLimitLeft then measures
    // against the total sales.
    if (!day.isEmpty() && !kPeriods.contains(day.toUpper())) ui::ShowInfo(S("Unknow \"") + day + S("\" Parameter !"));
    const Currency left = Rounded(SalesLimitLeft(day, RoundAmount(2, m("M_LIMIT")->AsCurrency()), b("CB_SALESAMT"),
                                                 b("CB_MSALESAMT"), b("CB_YSALESAMT"), b("CB_TSALESAMT")));

    auto h = [this](const char *f) { return Rounded(tblSales.FieldByName(S(f))->AsCurrency()); };
    // The percentage comes from the master record because the header still holds the previous
    // customer's discount at this point. A discountable amount of 200.00 at 10 percent takes off
    // 20.00.
    const Currency discount =
        Rounded(tblSales.FieldByName(S("SALES_DISCOUNTABLEAMT"))->AsCurrency() * (m("M_DISCOUNT")->AsFloat() / 100));
    const Currency amount = h("SALES_GROSS") + h("SALES_TAXAMT") + h("SALES_PREMIUM") - discount;
    // An amount equal to what is left still passes. Gross 200.00 plus tax 12.00 less discount
    // 20.00 is 192.00, which is refused when 190.00 is left.
    if (amount > left) {
        ui::ShowWarning(S("Customer Sales Exceed Limit %1\r\nSystem Abort !")
                            .arg(FormatFloat(m_sysSettings.Formats.AmtPicture, left.ToDouble())));
        Abort();
    }
}

// Answers true whenever the purchase-with-purchase mode is off. In that mode the caller either
// passes its own answer (checkGiven) or has the current line judged by its SDTL_WITHPURCHASE code;
// without lines the latter counts as no.
bool TdmKELV::AllowedInPwpMode(bool checkGiven, bool givenIsWithPurchase, const QString &message, bool abortOnRefusal) {
    if (!ScreenView().PurchaseWithPurchaseOn()) return true;
    const bool withPurchase = checkGiven
                                  ? givenIsWithPurchase
                                  : (TblSalesDtl.Active() && !TblSalesDtl.IsEmpty() &&
                                     !TblSalesDtl.FieldByName(S("SDTL_WITHPURCHASE"))->AsString().trimmed().isEmpty());
    if (withPurchase) return true;
    if (!message.isEmpty()) ui::ShowError(message);
    // Abort does not return, so the false below reaches only callers that asked not to be aborted.
    if (abortOnRefusal) Abort();
    return false;
}
