/*
 * Fills the parameters of the sale's spPermission procedure and executes it, so that one use of a
 * guarded function leaves one log row. The function code is checked against the fixed list first;
 * after that the values are gathered from the clock, the SysUtil session, the header in tblSales
 * and the line in TblSalesDtl. Both datasets are read where they stand, so the caller must have
 * the line concerned as the current record and must call while it still holds the values to be
 * logged.
 */
#include "screen/LogPermission.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "sale/dm_KElv.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

namespace {

// Must stay equal to the position of "VOIDIT" in PermissionFunctionCodes. A code inserted ahead of
// it would move the colour and size logging to another function.
constexpr int kVoidItem = 0; // index of "VOIDIT"

} // namespace

// The list is built on the first call, and later calls return a reference to the same one.
// Position matters, because LogPermission compares the found index with kVoidItem.
const QStringList &PermissionFunctionCodes() {
    static const QStringList codes = {
        QStringLiteral("VOIDIT"), QStringLiteral("VOIDAL"), QStringLiteral("TRVOID"),
        QStringLiteral("PRICHG"), QStringLiteral("DISMIN"), QStringLiteral("DISPER"),
        QStringLiteral("REFUND"), QStringLiteral("VVCPCN"), QStringLiteral("VVCAMT"),
    };
    return codes;
}

// For "RED M,10" the comma is at index 5, so left(5) gives "RED M". A comma at index 0 gives an
// empty text through left(0).
QString VoidedLineColourSize(const QString &memoMisc) {
    const qsizetype comma = memoMisc.indexOf(QLatin1Char(','));
    return comma < 0 ? QString() : memoMisc.left(comma);
}

void LogPermission(TdmKELV &sale, const QString &authoriser, const QString &functionCode, const QString &description) {
    // The index serves twice: below zero it stops the call before a parameter is touched, and
    // later it decides whether the colour and size are logged. Comparing indexes rather than texts
    // lets "voidit" count as a void too.
    const int index = IndexOfText(functionCode, PermissionFunctionCodes());
    if (index < 0)
        throw EPosError(QStringLiteral("Activity log: unknown function code \"") + functionCode + QStringLiteral("\""));

    TDataSet &header = sale.tblSales;
    TDataSet &line = sale.TblSalesDtl;
    const auto h = [&header](const char *name) { return header.FieldByName(QString::fromLatin1(name)); };
    const auto l = [&line](const char *name) { return line.FieldByName(QString::fromLatin1(name)); };

    TStoredProc &sp = sale.spPermission;
    const auto text = [&sp](const char *name, const QString &value) {
        sp.ParamByName(QString::fromLatin1(name))->SetAsString(value);
    };
    const auto number = [&sp](const char *name, double value) {
        sp.ParamByName(QString::fromLatin1(name))->SetAsFloat(value);
    };
    const auto integer = [&sp](const char *name, int value) {
        sp.ParamByName(QString::fromLatin1(name))->SetAsInteger(value);
    };

    // Read once for both IDATE and IDATETIME. Two readings around midnight could give a row whose
    // date and time belong to different days.
    const QDateTime now = Clock::Now();
    text("ICODE", functionCode);
    // The date alone; the time of the call goes to IDATETIME.
    sp.ParamByName(QStringLiteral("IDATE"))->SetAsDateTime(QDateTime(now.date(), QTime(0, 0)));
    // Without a SysUtil session the store, counter, user and shift are logged empty, and the row
    // is still written.
    text("ISTORE", SysUtil ? SysUtil->StoreCode : QString());
    text("ICTRNO", SysUtil ? SysUtil->CounterCode : QString());
    // Status and transaction number come from the line, while the receipt number below comes from
    // the header.
    text("ISTATUS", l("SDTL_STATUS")->AsString());
    integer("ITRANSNO", l("SDTL_TRANSNO")->AsInteger());
    text("IOPERID", SysUtil ? SysUtil->UserID : QString());
    text("ISHIFT", SysUtil ? SysUtil->ShiftCode : QString());
    integer("IRCPTNO", h("SALES_RCPTNO")->AsInteger());
    integer("ISEQNO", l("SDTL_SEQNO")->AsInteger());
    sp.ParamByName(QStringLiteral("IDATETIME"))->SetAsDateTime(now);
    text("IDESCRIPTION", description);
    text("ICUSTOMERID", h("SALES_CUSTOMERID")->AsString());
    // The level does not change through a guarded function: from and to are
    // the same.
    text("IFRMPRICELVL", h("SALES_PRICELVL")->AsString());
    text("ITOPRICELVL", h("SALES_PRICELVL")->AsString());
    number("ISUMDISCBYPCN", h("SALES_SUMDISCBYPCN")->AsFloat());
    number("ISUMDISCBYMNY", h("SALES_SUMDISCBYMNY")->AsFloat());
    number("IGROSS", h("SALES_GROSS")->AsFloat());
    number("INETSALES", h("SALES_NETSALES")->AsFloat());
    number("ISALESPREMIUM", h("SALES_PREMIUM")->AsFloat());
    number("ISALESPREMIUMPCN", h("SALES_PREMIUMPCN")->AsFloat());
    number("ISALESSUBTOTALDISCPCN", h("SALES_SUBTOTALDISCPCN")->AsFloat());
    number("ISALESSUBTOTALDISCMNY", h("SALES_SUBTOTALDISCMNY")->AsFloat());
    number("ISALESDISCOUNTABLEAMT", h("SALES_DISCOUNTABLEAMT")->AsFloat());
    text("IPLUNO", l("SDTL_PLUNO")->AsString());
    text("IBARCODE", l("SDTL_BARCODE")->AsString());
    text("IALU", l("SDTL_ALU")->AsString());
    text("ISHORTDESC", l("SDTL_SHORTDESC")->AsString());
    number("IITEMQTY", l("SDTL_QTY")->AsFloat());
    number("IITEMSELLPRICE", l("SDTL_SELLPRICE")->AsFloat());
    text("IITEMTYPE", l("SDTL_ITEMTYPE")->AsString());
    text("IITEMUOM", l("SDTL_UOM")->AsString());
    // Unlike the other amounts, the unit cost is read as currency and rounded to the configured
    // cost places before it is passed on.
    number("IITEMUNITCOST", RoundAmount(SysSettings().Formats.CostPlaces, l("SDTL_UNITCOST")->AsCurrency()).ToDouble());
    text("IITEMDISCOUNTABLE", l("SDTL_DISCOUNTABLE")->AsString());
    number("IITEMDISCBYPCN", l("SDTL_DISCBYPCN")->AsFloat());
    number("IITEMDISCBYMNY", l("SDTL_DISCBYMNY")->AsFloat());
    number("IITEMDISCSUBTOTAL", l("SDTL_DISCSUBTOTAL")->AsFloat());
    number("IITEMDISCAMT", l("SDTL_DISCAMT")->AsFloat());
    number("IITEMNETPRICE", l("SDTL_NETPRICE")->AsFloat());
    text("IITEMCHANGEPRICE", l("SDTL_CHANGEPRICE")->AsString());
    number("IITEMCHANGEPRC", l("SDTL_CHANGEPRC")->AsFloat());
    text("IITEMCOLORSIZE", index == kVoidItem ? VoidedLineColourSize(l("SDTL_MEMOMISC")->AsString()) : QString());
    text("IITEMPROMOTERID", l("SDTL_PROMOTERID")->AsString());
    number("IITEMCOMMISSION", l("SDTL_COMMISSION")->AsFloat());
    text("IITEMCOMMTYPE", l("SDTL_COMMTYPE")->AsString());
    text("IITEMMIXMATCH", l("SDTL_MIXMATCH")->AsString());
    text("IITEMPLULINKID", l("SDTL_PLULINKID")->AsString());
    // The net price of the line, the same value as IITEMNETPRICE. The header's net total goes to
    // INETSALES.
    number("ITOTAL", l("SDTL_NETPRICE")->AsFloat());
    text("IAUTHORISEID", authoriser);
    // Set to empty explicitly, because the procedure object belongs to the sale and is used again
    // by the next call.
    text("IREMARK1", QString());
    text("IREMARK2", QString());
    text("IWITHPURCHASE", l("SDTL_WITHPURCHASE")->AsString());
    text("IGROUP", l("SDTL_STK_GROUP")->AsString());
    text("IDEPARTMENT", l("SDTL_STK_DEPARTMENT")->AsString());
    text("ICATEGORY", l("SDTL_STK_CATEGORY")->AsString());
    text("IBRAND", l("SDTL_STK_BRAND")->AsString());
    text("ICOLOR", l("SDTL_STK_COLOR")->AsString());
    text("ISIZE", l("SDTL_STK_SIZE")->AsString());
    text("ISN", l("SDTL_STK_SN")->AsString());
    text("IDISCCODE", l("SDTL_DISCCODE")->AsString());
    text("IDISCDESC", l("SDTL_DISCDESC")->AsString());
    text("IDISCTYPE", l("SDTL_DISCTYPE")->AsString());
    sp.ExecProc();
}
