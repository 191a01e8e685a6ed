// The sale's life in the module: creation and settings, the new sale and its
// numbers, and the write of the whole sale in one transaction.
#include "platform/Latin1.h"
#include "sale/dm_KElv.h"
#include "sale/SaleWrite.h"
#include "sale/dm_NewSalesDisc.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "shell/DataRoutines.h"
#include "shell/GenRoutines.h"
#include "shell/KelvKeys.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QDir>

// Runs a counter's sale from the first number to the final write. DataModuleCreate repairs the
// counter, sets the filters, opens the tables and loads Settings; WireEvents ties the tables'
// events to the handlers, which number new rows and guard finished sales. Header, lines, payments
// and counter row are cached updates that share tblSales as their master. FinaliseSale works out
// change and deposit and sets m_paidInFull, which WriteSaleRows reads to store the sale as
// completed. It must therefore run before WriteSale, with no line edited in between.
bool NumberWithDecimalPlaces = true;

namespace {

const QString kFront = QStringLiteral("FRONT POS SETTING");
const QString kReceipt = QStringLiteral("RECEIPT SETTING");
const QString kStock = QStringLiteral("STOCK");

// A multi-line setting, whole and decoded into its lines.
QStringList TextLines(const TIniFile &ini, const QString &key) {
    const QString text = ReadKelvString(&ini, kReceipt, key);
    // Splitting an empty text would give one empty line, which a receipt would print as a blank
    // row. An unset text gives no line at all.
    if (text.isEmpty()) return {};
    QString t = text;
    // Line ends are made uniform first, so no line keeps a carriage return at its end.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.split(QLatin1Char('\n'));
}

} // namespace

// The code held by SysUtil wins, and the terminal settings serve while there is none. The result
// is trimmed because it is bound as a key in the SQL and the filters of this module.
QString TdmKELV::CounterStore() const {
    if (SysUtil && !SysUtil->StoreCode.isEmpty()) return SysUtil->StoreCode.trimmed();
    return m_sysSettings.Session.TerminalInfo.Store.trimmed();
}

// Follows the same order as CounterStore. Both must name the same counter, as they are used
// together as a key.
QString TdmKELV::CounterCode() const {
    if (SysUtil && !SysUtil->CounterCode.isEmpty()) return SysUtil->CounterCode.trimmed();
    return m_sysSettings.Session.TerminalInfo.Terminal.trimmed();
}

// The prefix does not count towards the width: 123 fills 9 places after the prefix, or 10 when BIR
// is enabled. DataModuleCreate loads the prefix from the counter row.
QString TdmKELV::DisplayReceiptNo(int rcptNo) const {
    const QString prefix = SysUtil ? SysUtil->ReceiptPrefix : QString();
    return prefix + PadNumber(rcptNo, Settings.EnableBir ? 10 : 9);
}

// ---------------------------------------------------------------- creation

void TdmKELV::DataModuleCreate() {
    const QDate today = Clock::Now().date();
    LinePrintList.clear();
    for (auto &l : ReceiptWork) l.clear();
    SpreadingSubtotalDisc = false;
    NoteText.clear();

    // Has to run before the data sets open, so that the counter row is read with its repaired
    // numbers.
    FixCounterNumbers();

    // The sale of this counter that the day end has not closed yet; the
    // rest of the table stays in the database.
    tblSales.ServerFilter = QStringLiteral("SALES_STORE = ? and SALES_CTRNO = ? and SALES_CLOSEDATE is null");
    // Bound by position to the two question marks of the filter: store first, counter second.
    tblSales.ServerFilterParams = {CounterStore(), CounterCode()};
    tblvTranssdw.ServerFilter = tblSales.ServerFilter;
    tblvTranssdw.ServerFilterParams = tblSales.ServerFilterParams;
    // The recall list: the suspended bills of every counter of the store.
    for (TTable *t : {&tblSalesSdw, &tblRecall}) {
        t->ServerFilter =
            QStringLiteral("SALES_STORE = ? and SALES_STATUS = 'SP' and coalesce(SALES_COMPLETE, 'F') <> 'T'");
        t->ServerFilterParams = {CounterStore()};
    }
    // Only receives the re-keyed header of a recalled bill.
    tblRecallAppend.ServerFilter = QStringLiteral("1 = 0");

    // The filters above take part in the opening, so they have to be in place by now. The
    // statements below rely on the open tables.
    OpenDataSets();

    // The day's PLU sales log.
    QString folder = m_sysSettings.Paths.AppPath + QStringLiteral("Log/PluSales_Log/") +
                     PadNumber(today.year() - 2000, 2) + QStringLiteral("M") + PadNumber(today.month(), 2);
    if (!QDir().mkpath(folder)) throw EPosError(QStringLiteral("Cannot create ") + folder);
    // Year 2031, month 11, day 25 gives the folder 31M11 and the file PluLOG_25.txt. The path is
    // fixed here at start-up from the day read at the top.
    PluSalesLogPath = folder + QStringLiteral("/PluLOG_") + PadNumber(today.day(), 2) + QStringLiteral(".txt");

    // The receipt count counts from the first normal sale still in the database.
    const QVariant minRcpt = tblSales.Database()->SelectValue(
        QStringLiteral("Select min( sales_Rcptno) from pos_sales Where Sales_Store = ? and Sales_CtrNo = ? "
                       "and Sales_Status = 'NS'"),
        {CounterStore(), CounterCode()});
    // The base is one below the first number, so that the first receipt counts as 1. With 501 as
    // the lowest stored number the base is 500, and receipt 503 is the third. Without a normal
    // sale the counter's next number takes that place, and without a counter row the base is 0.
    if (!minRcpt.isNull())
        ReceiptCountBase = QString::number(minRcpt.toLongLong() - 1);
    else if (!qryCounter.IsEmpty())
        ReceiptCountBase = QString::number(qryCounter.FieldByName(S("CTR_RCPTNO"))->AsInteger() - 1);
    else
        ReceiptCountBase = QStringLiteral("0");

    if (SysUtil && !qryCounter.IsEmpty())
        SysUtil->ReceiptPrefix = qryCounter.FieldByName(S("CTR_PREFIX_RCPTNO"))->AsString();

    ReadSettings();
    FinishCutStkUpdates();

    // Number pictures of the office settings.
    ShowQuantities(tblSales, {"SALES_QTY"});
    ShowQuantities(TblSalesDtl, {"SDTL_QTY"});
    ShowAmounts(tblSales, {"GrossPlusTaxAmt", "TotalGross", "SALES_SUMDISCBYMNY", "SALES_TAX1", "SALES_TAX2",
                           "SALES_GROSS", "SALES_SUBTOTALDISCMNY", "SALES_CHANGE"});
    ShowAmounts(tblsPymt, {"PYMT_PAYAMT"});
    ShowAmounts(TblSalesDtl, {"SDTL_SELLPRICE", "SDTL_DISCBYMNY", "SDTL_NETPRICE"});
    // Set as the last step, so it tells that creation ran through. An exception in any step above
    // skips it.
    m_created = true;
}

// Fills Settings and the receipt texts from Kelv.ini, then from the setup and register files that
// SysUtil names. Some values depend on others read earlier, such as CrmOn on the Mirble switch, so
// the order of the lines matters.
void TdmKELV::ReadSettings() {
    TIniFile ini(SysUtil ? SysUtil->KelvIni : AppFile(QStringLiteral("Kelv.ini")));
    TSaleSettings &s = Settings;
    // Kelv.ini keys read by their kind, with the setup's defaults.
    auto fb = [&](const char *key) { return ReadKelvBool(&ini, kFront, S(key)); };
    auto rb = [&](const char *key) { return ReadKelvBool(&ini, kReceipt, S(key)); };
    auto ri = [&](const char *key, int def) { return ReadKelvInt(&ini, kReceipt, S(key), def); };

    s.AllowDecimalQty = fb("ALLOW DECIMAL QUANTITY");
    s.AllowItemAddSubtract = fb("ALLOW ITEM ADD SUBTRACT");
    s.NoPromoterForPromotionItem = fb("NO PROMOTER ALLOW FOR PROMOTION ITEM DISCOUNT");
    s.NoDiscountForPromotionItem = fb("NO DISCOUNT AND VOUCHER ALLOW FOR PROMOTION ITEM");
    s.SequentialStockSearch = fb("SEQUENCIAL SEARCH ON STOCK ITEM");
    s.MessageSellingBelowCost = fb("MESSAGE SELLING BELLOW COST");
    s.MessageSellingBelowCostExclGst = fb("MESSAGE SELLING BELLOW COST_Excl_GST");
    s.NotAllowZeroPrice = fb("NOT ALLOW ZERO SELLING PRICE");
    s.RunVoucherTracking = fb("RUN VOUCHER TRACKING");
    // Unlike its neighbours this goes to a global variable and not into Settings, so it is shared
    // beyond this object.
    NumberWithDecimalPlaces = fb("NUMBER WITH DECIMAL PLACES");
    s.EnableBir = fb("ENABLE_BIR");
    s.MultiCurrencyChange = fb("ENABLE_MULTI_CURRENCY_CHANGE");
    s.DisplayDefaultCurrency = fb("DISPLAY DEFAULT CURRENCY");
    s.MirbleShowPoint = fb("MIRBLE_SHOW_POINT");
    s.MirblePoint = ReadKelvString(&ini, kFront, S("MIRBLE_POINT"), S("LAST UPDATED POINT"));
    s.MirbleVoucherCustomerId = fb("MIRBLE_VOUCHER_CUSTOMERID");
    s.MirbleIntegration = fb("MIRBLE_INTEGRATION");
    // One active integration is enough. The Mirble switch gives the start value and the loop below
    // can only turn it on: with CRM_INTEGRATION_3 as the single active key, CrmOn ends up true.
    s.CrmOn = s.MirbleIntegration;
    // The keys count from 1 and the arrays from 0, so index 2 holds CRM_INTEGRATION_3.
    for (int i = 0; i < 4; ++i) {
        s.CrmIntegration[i] = ReadKelvBool(&ini, kFront, QStringLiteral("CRM_INTEGRATION_%1").arg(i + 1), false);
        s.CrmAppsPath[i] = ReadKelvString(&ini, kFront, QStringLiteral("CRM_APPS_PATH_%1").arg(i + 1), QString());
        s.CrmOn = s.CrmOn || s.CrmIntegration[i];
    }
    s.PromotionPriorityOffer = ReadKelvInt(&ini, kFront, S("PROMOTION_PRIORITY_OFFER"), 0);
    s.CalculatePwp = ReadKelvInt(&ini, kFront, S("CALCULATE_PWP"), 0);
    s.AllowMultiPwpReceipt = fb("ALLOW_MULTI_PWP_RECEIPT");
    s.ShowPromotionInfo = fb("SHOW_PROMOTION_INFO");
    s.PwpWording = ReadKelvString(&ini, kFront, S("PWP_WORDING"), S("Purchase With Purchase Item"));
    s.ContinueEnjoyPwp = fb("CONTINUE_ENJOY_PWP");
    s.IndiaReceiptFormat = ReadKelvInt(&ini, kFront, S("INDIA_RECEIPT_FORMAT"), 0);
    s.EnableIndiaGst = fb("ENABLE_INDIA_GST");
    s.ShowAllDiscountInTender = fb("SHOW ALL DISCOUNT VALUE IN TENDER SCREEN");
    s.DefaultCode = ReadKelvInt(&ini, kFront, S("DEFAULT CODE"), 1);
    s.ItemIndicatorBelowStock = fb("ITEM INDICATOR FOR SELLING BELLOW STOCK BALANCE");
    s.ItemIndicatorBelowStockNoSell = fb("ITEM INDICATOR FOR SELLING BELLOW STOCK BALANCE_NO_SELL");
    s.StartGst = ReadKelvBool(&ini, QStringLiteral("TAX"), S("START_GST"), false);
    s.NotAllowSelectExpired = fb("NOT ALLOW SELECT EXPIRED STOCK ITEM");
    s.SubDiscOnDiscountedItem = fb("SUB-DISC_ON_DISCOUNTED_ITEM");
    DisplayItemPhoto = fb("DISPLAY ITEM PHOTO");

    s.ReceiptLengthItemCode = ri("RECEIPT_LENGTH_ITEM_CODE", 15);
    s.ReceiptLengthQty = ri("RECEIPT_LENGTH_QTY", 7);
    s.ReceiptLengthItemPrice = ri("RECEIPT_LENGTH_ITEM_PRICE", 7);
    s.ReceiptLengthItemTotal = ri("RECEIPT_LENGTH_ITEM_TOTAL", 8);
    ReceiptTexts.Header = TextLines(ini, S("HEADER"));
    ReceiptTexts.Footer = TextLines(ini, S("FOOTER"));
    ReceiptTexts.HeaderForBir = TextLines(ini, S("HEADER FOR BIR"));
    ReceiptTexts.FooterForBirInvoice = TextLines(ini, S("FOOTER FOR BIR INVOICE"));
    ReceiptTexts.HeaderForBirVoid = TextLines(ini, S("HEADER FOR BIR VOID"));
    ReceiptTexts.FooterForBirVoid = TextLines(ini, S("FOOTER FOR BIR VOID"));
    ReceiptTexts.RcPdSafeDropForBir = TextLines(ini, S("RC/PD/SAFE DROP FOR BIR"));
    ReceiptTexts.RcPdSafeDrop = TextLines(ini, S("RC/PD/SAFE DROP"));
    ReceiptTexts.Footer80 = TextLines(ini, S("FOOTER_80"));
    s.DisplayInvoiceNo = rb("DISPLAY INVOICE#");
    s.DisplayVoidNo = rb("DISPLAY VOID#");
    s.PrintXCopy = rb("PRINT X COPY");
    s.PrintOscaCopy = rb("PRINT OSCA COPY");
    s.PrintDiplomatCopy = rb("PRINT DIPLOMAT COPY");
    s.PrintCopy1 = rb("PRINT COPY 1");
    s.PrintCopy2 = rb("PRINT COPY 2");
    s.PrintCopy3 = rb("PRINT COPY 3");
    // The two reset numbers are written back when missing or empty.
    for (auto [key, target] : {std::pair<const char *, int *>{"RECEIPT COUNTER RESET NO", &s.ReceiptCounterResetNo},
                               std::pair<const char *, int *>{"VOID COUNTER RESET NO", &s.VoidCounterResetNo}}) {
        // A value of blanks counts as empty. The zero is written first and read back by the next
        // statement, so file and setting agree.
        if (ReadKelvString(&ini, kReceipt, S(key), QString()).trimmed().isEmpty())
            ini.WriteInteger(kReceipt, S(key), 0);
        *target = ri(key, 0);
    }
    s.HeaderLineDhdw = ri("HEADER LINE DHDW", 1);
    s.PrintItemHeading = rb("PRINT ITEM HEADING");
    s.TaxExemptZone = rb("TAX_EXEMPT_ZONE");
    s.HideItemizeTaxExempt = rb("HIDE_ITEMIZE_TAXEXEMPT");
    s.PrintTotalSaving = rb("PRINT TOTAL SAVING ON RECEIPT");
    s.TotalSaving = ReadKelvString(&ini, kReceipt, S("TOTAL SAVING"));

    UseOnlineStock = OnlineStockInUse(&ini, m_sysSettings.Office.UsingBackupLocation);
    if (SysUtil) SysUtil->UseOnlineStock = UseOnlineStock;
    // The limits have to be read before SizeOnlineStkArray, which sizes the array for them.
    // Without online stock the array is left alone.
    if (UseOnlineStock) {
        s.MaxItems = ReadKelvInt(&ini, kStock, S("MAX ITEMS"), 200);
        s.MaxPackagingItems = ReadKelvInt(&ini, kStock, S("MAX PACKAGING ITEM"), 50);
        s.StockThreadPriority = ReadKelvInt(&ini, kStock, S("PROCESSING PRIORITY STOCK BALANCE"), 3);
        SizeOnlineStkArray(OnlineStk);
    }
    s.PrintTaxSymbol = ReadKelvBool(&ini, QStringLiteral("TAX"), S("PRINT TAX SYMBOL"), false);
    s.ExemptAddInTaxFromSubtotal =
        ReadKelvString(&ini, QStringLiteral("TAX"), S("EXEMPT ADD-IN TAX FROM SUBTOTAL AMOUNT"), S("0"));
    s.EpayUseApi = ReadKelvBool(&ini, QStringLiteral("EPAY"), S("USE API"), false);

    // Both file names come from SysUtil, so without it these settings keep the values they had.
    if (SysUtil) {
        TIniFile setup(SysUtil->SetupIni);
        s.UseCustomerCashRebates = setup.ReadBool(QStringLiteral("POS"), S("USE CUSTOMER CASH REBATES"), false);
        s.CashRebatesCalculation = setup.ReadString(QStringLiteral("POS"), S("CASH REBATES CALCULATION"), S("0.00"));
        // An empty type means that no voucher has to be scanned. It is cleared first so that a
        // type from an earlier read does not live on after tracking or scanning is turned off;
        // PymtBeforePost refuses vouchers on the strength of it.
        s.VoucherScanType.clear();
        if (s.RunVoucherTracking) {
            TIniFile reg(SysUtil->RegisterIni);
            const QString sec = QStringLiteral("VOUCHER_OPTION");
            s.VoucherScanningOption = reg.ReadString(sec, S("SCANNING_OPTION"), S("F"));
            if (s.VoucherScanningOption == QLatin1String("T")) {
                s.VoucherScanType = reg.ReadString(sec, S("TYPE"), QString());
                s.VoucherHeadFlagDigit = reg.ReadInteger(sec, S("HEAD_FLAG_DIGIT"), 0);
                s.VoucherPriceFlagDigit = reg.ReadInteger(sec, S("PRICE_FLAG_DIGIT"), 0);
            }
        }
    }
}

void TdmKELV::DataModuleDestroy() {
    LinePrintList.clear();
    for (auto &l : ReceiptWork) l.clear();
    CloseDataSets();
}

// ---------------------------------------------------------------- events

void TdmKELV::WireEvents() {
    tblSales.BeforeOpen = [this](TDataSet *) {
        if (dmFCustomer) dmFCustomer->tblPriceLvl.Open();
    };
    tblSales.AfterOpen = [this](TDataSet *) { WireFieldEvents(); };
    tblSales.BeforeClose = [this](TDataSet *) {
        if (dmFCustomer) dmFCustomer->tblPriceLvl.Close();
    };
    // A new sale has no lines, so numbering starts at 1. For a stored sale, TblSalesBeforeEdit
    // works the number out instead.
    tblSales.BeforeInsert = [this](TDataSet *) { NextSeqNo = 1; };
    tblSales.OnNewRecord = [this](TDataSet *) { TblSalesNewRecord(); };
    tblSales.BeforeEdit = [this](TDataSet *) { TblSalesBeforeEdit(); };
    tblSales.AfterPost = [this](TDataSet *) { TblSalesAfterPost(); };
    // Giving up the header gives up the pending lines and the raised counter numbers too, so an
    // abandoned sale uses up no number.
    tblSales.AfterCancel = [this](TDataSet *) { CancelSaleUpdates(); };
    tblSales.OnCalcFields = [this](TDataSet *) { SalesCalcFields(); };
    tblSalesSdw.OnCalcFields = [this](TDataSet *) { SalesSdwCalcFields(); };

    TblSalesDtl.AfterOpen = [this](TDataSet *) { WireLineFieldEvents(); };
    TblSalesDtl.OnNewRecord = [this](TDataSet *) { TblSalesDtlNewRecord(); };
    TblSalesDtl.BeforeInsert = [this](TDataSet *) {
        // The item last looked up may not be sold.
        if (!ItemActive || BelowStockBalance || GstCodeError) Abort();
        // Tendering stays off while a line is open. AfterCancel and AfterDelete turn it back on
        // for a line that was given up or removed.
        TenderEnabled(false);
        // A changed line makes the result of FinaliseSale out of date. Left true, the flag would
        // let the next write store the sale as completed.
        m_paidInFull = false;
        PutHeaderInEdit();
    };
    TblSalesDtl.BeforeEdit = [this](TDataSet *) {
        TenderEnabled(false);
        m_paidInFull = false;
        PutHeaderInEdit();
    };
    TblSalesDtl.BeforePost = [this](TDataSet *) { TblSalesDtlBeforePost(); };
    TblSalesDtl.AfterPost = [this](TDataSet *) { TblSalesDtlAfterPost(); };
    TblSalesDtl.BeforeCancel = [this](TDataSet *) { TblSalesDtlBeforeCancel(); };
    // A line given up (a refused quantity, a refused price) is no longer
    // being edited: the tender and the code entry are free again.
    TblSalesDtl.AfterCancel = [this](TDataSet *) { TenderEnabled(true); };
    TblSalesDtl.OnCalcFields = [this](TDataSet *) { TblSalesDtlCalcFields(); };
    TblSalesDtl.OnFilterRecord = [this](TDataSet *, bool &accept) { TblSalesDtlFilterRecord(accept); };
    TblSalesDtl.BeforeDelete = [this](TDataSet *ds) {
        TenderEnabled(false);
        m_paidInFull = false;
        if (UseOnlineStock) {
            const int row = ds->FieldByName(S("SDTL_SEQNO"))->AsInteger();
            // Sequence numbers are the rows of the online stock array, starting at 1. A line
            // numbered above its size has no row there.
            if (row >= 1 && row <= OnlineStk.MaxItems()) {
                // Saved before the loop blanks the columns and put back after it: the emptied row
                // keeps its transaction number next to the "DELETE" mark in column 0.
                const QString trans = OnlineStk.Line(row, 2);
                for (int c = 0; c < TOnlineStkArray::kColumns; ++c) OnlineStk.SetLine(row, c, QString());
                OnlineStk.SetLine(row, 0, S("DELETE"));
                OnlineStk.SetLine(row, 2, trans);
            }
            RemoveLineSubDtl(row, S("VITEM"));
        }
        PutHeaderInEdit();
    };
    TblSalesDtl.AfterDelete = [this](TDataSet *) {
        // Totals are worked out after the delete, not before it, so the removed line no longer
        // counts.
        RecalcSaleTotals();
        TenderEnabled(true);
    };

    tblsPymt.AfterOpen = [this](TDataSet *) { WirePaymentFieldEvents(); };
    tblsPymt.OnNewRecord = [this](TDataSet *) { PymtNewRecord(); };
    tblsPymt.BeforePost = [this](TDataSet *) { PymtBeforePost(); };
    tblsPymt.AfterPost = [this](TDataSet *) { ++NextPymtSeqNo; };

    WireSubDtlEvents();
    WireSlipEvents();
}

// Acts only from browse state; a header already being inserted or edited stays as it is. Edit
// fires TblSalesBeforeEdit, which throws for a completed sale, so a line event that calls this is
// stopped there.
void TdmKELV::PutHeaderInEdit() {
    if (tblSales.State() == TDataSetState::dsBrowse) tblSales.Edit();
}

// Runs whenever a stored header goes into edit. It refuses a completed sale first and then finds
// the number for the next line.
void TdmKELV::TblSalesBeforeEdit() {
    CheckNotCompleted();
    BindSaleParams(QryLastItemNo);
    QryLastItemNo.Close();
    QryLastItemNo.Open();
    // With 7 as the last line number the next line gets 8. A null or empty result means that the
    // sale has no lines yet, and numbering starts at 1.
    const QVariant last = QryLastItemNo.IsEmpty() ? QVariant() : QryLastItemNo.Fields(0)->Value();
    NextSeqNo = last.isNull() ? 1 : last.toInt() + 1;
}

// Passes silently when no header is open. Otherwise a trimmed "T" in SALES_COMPLETE blocks the
// edit, and the attempt goes to the audit trail before the exception is thrown.
void TdmKELV::CheckNotCompleted() {
    if (!tblSales.Active() || tblSales.IsEmpty()) return;
    if (tblSales.FieldByName(S("SALES_COMPLETE"))->AsString().trimmed() == QLatin1String("T")) {
        if (dmFBackEnd)
            dmFBackEnd->WriteAuditTrail(QStringLiteral("ABORT: ") + QStringLiteral("Completed Sale") +
                                        QStringLiteral(". ") + QStringLiteral("Edit not allow"));
        throw EPosError(QStringLiteral("Completed Sale") + QLatin1Char('\n') + QStringLiteral("Edit not allow"));
    }
}

// ---------------------------------------------------------------- new sale

void TdmKELV::StartNextSale() {
    // Statements kept for reading are let go between sales, so no client
    // transaction stays open while the till waits for the next customer.
    TDatabase::ReleaseAllStatements();
    // An open normal sale is simply kept, so calling this twice does not use a second number. A
    // completed, suspended or loan sale under the cursor does not count as the next sale.
    if (tblSales.State() == TDataSetState::dsBrowse && !tblSales.IsEmpty() &&
        tblSales.FieldByName(S("SALES_COMPLETE"))->AsString() == QLatin1String("F") &&
        tblSales.FieldByName(S("SALES_STATUS"))->AsString() == QLatin1String("NS"))
        return;
    // Append fires TblSalesNewRecord, which fills the header and takes the numbers. A header
    // already being inserted has been through that.
    if (tblSales.State() != TDataSetState::dsInsert) tblSales.Append();
    ScreenView().SetPurchaseWithPurchase(false);
}

// Returns true with tblSales placed on the sale to go on with, and false when there is none. It
// changes no data, and it does nothing unless the table is in browse state.
bool TdmKELV::ResumeUnfinishedSale() {
    if (!tblSales.Active() || tblSales.State() != TDataSetState::dsBrowse) return false;
    // A concluded sale is written completed, so an open normal sale in the
    // database holds a payment taken or lines moved in by a recall.
    const QVariant trans = tblSales.Database()->SelectValue(
        QStringLiteral("Select max(SALES_TRANSNO) from POS_SALES Where SALES_STORE = ? and SALES_CTRNO = ? and "
                       "SALES_CLOSEDATE is null and SALES_STATUS = 'NS' and coalesce(SALES_COMPLETE, 'F') <> 'T'"),
        {CounterStore(), CounterCode()});
    // max gives null, not zero, when no sale matches. With 41 and 44 both open it is 44 that is
    // taken up.
    if (trans.isNull()) return false;
    const QString key = QStringLiteral("SALES_STORE;SALES_CTRNO;SALES_TRANSNO");
    const QVariantList values{CounterStore(), CounterCode(), trans.toInt()};
    // The query asks the database directly, so it can name a sale that the loaded rows do not hold
    // yet; they are read again before giving up.
    if (!tblSales.Locate(key, values)) {
        tblSales.Refresh();
        if (!tblSales.Locate(key, values)) return false;
    }
    if (dmFBackEnd)
        dmFBackEnd->WriteAuditTrail(QStringLiteral("Unfinished sale #") + trans.toString() +
                                    QStringLiteral(" taken up again"));
    return true;
}

// Runs as the header's OnNewRecord, while the row is being inserted. It takes the numbers from the
// counter, gives the fields their starting values and clears what the previous sale left in the
// module. An exception here stops the new sale.
void TdmKELV::TblSalesNewRecord() {
    m_paidInFull = false;
    if (NewSalesDisc) {
        try {
            if (TDatabase *db = tblSales.Database())
                TdmNewSalesDisc::ClearCounterWork(*db, CounterStore(), CounterCode());
        } catch (const std::exception &) {
            // Rows left behind belong to sales that are over; the next sale
            // header tries again.
        }
    }
    // Read again so that the numbers are those now stored and not a pending change of an earlier
    // attempt.
    qryCounter.Close();
    qryCounter.Open();
    if (qryCounter.IsEmpty()) throw EPosError(QStringLiteral("Counter Not Setup Yet !"));
    qryCounter.Edit();
    auto h = [this](const char *f) { return tblSales.FieldByName(S(f)); };
    auto c = [this](const char *f) { return qryCounter.FieldByName(S(f)); };
    h("SALES_CTRNO")->SetAsString(c("CTR_CODE")->AsString());
    // The header takes the number as it stands and the counter row is raised further down: with 57
    // in the row, the sale is 57 and the row goes to 58.
    h("SALES_TRANSNO")->SetAsInteger(c("CTR_TRANSNO")->AsInteger());
    h("SALES_RCPTNO")->SetAsInteger(c("CTR_RCPTNO")->AsInteger());
    h("SALES_OPERID")->SetAsString(SysUtil ? SysUtil->UserID : QString());
    h("SALES_DATETIME")->SetAsDateTime(Clock::Now());
    h("SALES_STATUS")->SetAsString(S("NS"));
    h("SALES_PRICELVL")->SetAsString(SysUtil ? SysUtil->DefaultPriceLevel : QString());
    h("SALES_COMPLETE")->SetAsString(S("F"));
    h("SALES_SHIFT")->SetAsString(SysUtil ? SysUtil->ShiftCode : QString());
    h("SALES_STORE")->SetAsString(CounterStore());
    // The amounts start at zero and not at null, because a null operand would make a sum in SQL
    // null as well.
    for (const char *f : {"SALES_QTY",
                          "SALES_NETSALES",
                          "SALES_GROSS",
                          "SALES_SUMDISCBYMNY",
                          "SALES_CHANGE",
                          "SALES_SUBTOTALDISCPCN",
                          "SALES_SUBTOTALDISCMNY",
                          "SALES_TAXAMT",
                          "SALES_PAID",
                          "SALES_DEPAMT",
                          "SALES_DEPCHANGE",
                          "SALES_PREMIUM",
                          "SALES_PREMIUMPCN",
                          "SALES_TAX1PCN",
                          "SALES_TAX2PCN",
                          "SALES_TAX3PCN",
                          "SALES_TAX4PCN",
                          "SALES_TAX1",
                          "SALES_TAX2",
                          "SALES_TAX3",
                          "SALES_TAX4"})
        h(f)->SetAsFloat(0);
    for (const char *f : {"SALES_CUSTOMERID", "SALES_CUSTOMERDESC", "SALES_OPENMEMB_NAME", "SALES_CUSTOMERADD1",
                          "SALES_CUSTOMERADD2", "SALES_CUSTOMERADD3", "SALES_CUSTOMERADD4", "SALES_CUSTOMERTEL",
                          "SALES_CUSTOMERPTC", "SALES_CUSTOMERREGNO", "SALES_CUSTOMERGSTNO", "SALES_LOCKER"})
        h(f)->SetAsString(QString());
    for (const char *f : {"SALES_SURVEY1", "SALES_SURVEY2", "SALES_SURVEY3", "SALES_SURVEY4", "SALES_SURVEY5"})
        h(f)->SetAsInteger(0);
    for (const char *f : {"SALES_TAX1STATUS", "SALES_TAX2STATUS", "SALES_TAX3STATUS", "SALES_TAX4STATUS"}) {
        // The status is a run of zeros as long as the field: a field of size 6 gets "000000". Ten
        // zeros are used when the field reports no size.
        TField *fld = h(f);
        fld->SetAsString(QString(fld->Size() > 0 ? fld->Size() : 10, QLatin1Char('0')));
    }
    ClearTaxExemptActions();
    // The numbers are taken from the cached counter row; they are used up
    // only when the sale is written.
    c("CTR_RCPTNO")->SetAsInteger(c("CTR_RCPTNO")->AsInteger() + 1);
    c("CTR_TRANSNO")->SetAsInteger(c("CTR_TRANSNO")->AsInteger() + 1);
    // Changes only the cached counter row. WriteSaleRows sends it together with the sale, and
    // CancelSaleUpdates takes it back.
    qryCounter.Post();
    const int transNo = h("SALES_TRANSNO")->AsInteger();
    if (dmFBackEnd) {
        dmFBackEnd->WriteTovLog(QStringLiteral("[NewSales] #") + QString::number(transNo));
        if (Settings.EnableBir)
            dmFBackEnd->WriteAuditRoll(KelvString(kReceipt, S("INVOICE# DISPLAY"), S("INVOICE#: ")) +
                                       PadNumber(Settings.ReceiptCounterResetNo, 4) + QStringLiteral("-") +
                                       PadNumber(h("SALES_RCPTNO")->AsInteger(), 10));
    }
    ResetCustomer();
    if (dmFCustomer) dmFCustomer->CloseCustomerTables();
    // A filter still active from the previous sale could hide lines of this one.
    TblSalesDtl.Filtered = false;
    TblSalesDtl.ApplyFilter();
    if (DisplayItemPhoto) ScreenView().ClearItemPhotos();
    CurrentPromoter.clear();
    // The offers and the receipt's purchase-with-purchase item belong to the
    // sale before.
    OfferList.Clear();
    ReceiptPwpLinkId.clear();
    if (NewSalesDisc) {
        try {
            Promotions().CreatePromotionTables(transNo);
        } catch (const std::exception &) {
            // A sale goes on without the promotion engine's work tables.
        }
    }
}

// Ties a new line to the current header by copying its counter and transaction number, then gives
// the remaining fields their defaults. It relies on NextSeqNo, which is set when the header is
// inserted or put into edit.
void TdmKELV::TblSalesDtlNewRecord() {
    auto l = [this](const char *f) { return TblSalesDtl.FieldByName(S(f)); };
    l("SDTL_CTRNO")->SetAsString(tblSales.FieldByName(S("SALES_CTRNO"))->AsString());
    l("SDTL_TRANSNO")->SetAsInteger(tblSales.FieldByName(S("SALES_TRANSNO"))->AsInteger());
    l("SDTL_BARCODE")->SetAsString(S(" "));
    // Only a loan-out sale hands its status to its lines. Under a header with "SP" or "RD" a new
    // line still starts as "NS".
    l("SDTL_STATUS")
        ->SetAsString(tblSales.FieldByName(S("SALES_STATUS"))->AsString() == QLatin1String("LO") ? S("LO") : S("NS"));
    for (const char *f : {"SDTL_DISCBYPCN", "SDTL_DISCBYMNY", "SDTL_DISCAMT", "SDTL_CHANGEPRC", "SDTL_DISCSUBTOTAL"})
        l(f)->SetAsFloat(0);
    l("SDTL_CHANGEPRICE")->SetAsString(S("F"));
    l("SDTL_MIXMATCH")->SetAsString(S("F"));
    for (const char *f : {"SDTL_ALTBARCODE", "SDTL_DISCCODE", "SDTL_DISCDESC", "SDTL_DISCTYPE", "SDTL_TAXSYMBOL",
                          "SDTL_TAXTRANS", "SDTL_TAXTYPE", "SDTL_TRANSNO_RF", "SDTL_PROMOTERID"})
        l(f)->SetAsString(QString());
    l("SDTL_STORE")->SetAsString(CounterStore());
    l("SDTL_SEQNO")->SetAsInteger(NextSeqNo);
    // Called after store, counter, transaction and sequence number are in the row. LineKey is read
    // only after this call, since before it the member belongs to another line.
    SetLineKey(TblSalesDtl);
    l("SDTL_DTLLINK")->SetAsString(LineKey);
    ScreenView().ClearReceiptCopyMark();
}

// Takes key, receipt number and status from the header, so the header must be complete before a
// payment is added.
void TdmKELV::PymtNewRecord() {
    NextPymtSeqNo = tblsPymt.RecordCount();
    auto p = [this](const char *f) { return tblsPymt.FieldByName(S(f)); };
    auto h = [this](const char *f) { return tblSales.FieldByName(S(f)); };
    p("PYMT_CTRNO")->SetAsString(h("SALES_CTRNO")->AsString());
    p("PYMT_TRANSNO")->SetAsInteger(h("SALES_TRANSNO")->AsInteger());
    p("PYMT_RCPTNO")->SetAsInteger(h("SALES_RCPTNO")->AsInteger());
    p("PYMT_SEQNO")->SetAsInteger(NextPymtSeqNo);
    p("PYMT_STATUS")->SetAsString(h("SALES_STATUS")->AsString());
    p("PYMT_OPERID")->SetAsString(SysUtil ? SysUtil->UserID : QString());
    p("PYMT_OPERSHIFT")->SetAsString(SysUtil ? SysUtil->ShiftCode : QString());
    p("PYMT_STORE")->SetAsString(CounterStore());
    p("PYMT_VCEXPIRY")->Clear(); // a zero date is no date
    // The same ending serves both tables: "OPENMEMB_CODE" reads SALES_OPENMEMB_CODE and fills
    // PYMT_OPENMEMB_CODE. A name added here has to exist in both.
    for (const char *f : {"OPENMEMB_CODE", "OPENMEMB_NAME", "OPENMEMB_TYPE", "TRANSNO_RF"})
        p((QByteArray("PYMT_") + f).constData())->SetAsString(h((QByteArray("SALES_") + f).constData())->AsString());
    FillTenderAmount();
}

// Three outcomes: a payment that is no voucher, or any payment while tracking is off, loses its
// voucher fields; a voucher without a type is refused when scanning is set up; any other voucher
// passes unchanged.
void TdmKELV::PymtBeforePost() {
    const bool voucher = tblsPymt.FieldByName(S("PYMT_PAYBYCODE"))->AsString() == QLatin1String("VC");
    if (!voucher || !Settings.RunVoucherTracking) {
        ClearPymtVoucher();
    } else if (!Settings.VoucherScanType.isEmpty() && tblsPymt.FieldByName(S("PYMT_VCTYPE"))->AsString().isEmpty()) {
        ui::ShowError(QStringLiteral("Voucher ID Required !\n\rPlease use gift voucher function key."));
        TenderView().FocusPaymentList();
        // Stops the post, so the refused row is not stored and the cashier can still correct it.
        Abort();
    }
    // The number is set again at posting, because NextPymtSeqNo moves on after each post.
    tblsPymt.FieldByName(S("PYMT_SEQNO"))->SetAsInteger(NextPymtSeqNo);
}

// The texts become empty strings, while the expiry date becomes null, as a date has no empty
// value.
void TdmKELV::ClearPymtVoucher() {
    for (const char *f : {"PYMT_VCTYPE", "PYMT_VCID", "PYMT_VCREFNO", "PYMT_VCUPDATE"})
        tblsPymt.FieldByName(S(f))->SetAsString(QString());
    tblsPymt.FieldByName(S("PYMT_VCEXPIRY"))->Clear();
}

// ---------------------------------------------------------------- numbering repair

void TdmKELV::FixCounterNumbers() {
    // The repair needs both databases, which the back-end module owns. Going on without it could
    // hand out a number that is already used.
    if (!dmFBackEnd) throw EPosError(QStringLiteral("The back-end data module is not running"));
    const QString store = CounterStore(), ctr = CounterCode();
    TDatabase &front = dmFBackEnd->DBGavo;
    const QVariant cv = front.SelectValue(
        QStringLiteral("Select CTR_TRANSNO TransNo from POS_COUNTER Where CTR_Store = ? and CTR_CODE = ?"),
        {store, ctr});
    // A counter without a row is treated as standing at 1.
    const qint64 c = cv.isNull() ? 1 : cv.toLongLong();
    const QString maxSql = QStringLiteral(
        "Select coalesce(max(SALES_TRANSNO), 0) TransNo from pos_sales Where Sales_Store = ? and Sales_CtrNo = ?");
    const qint64 f = front.SelectValue(maxSql, {store, ctr}).toLongLong();
    const qint64 s = dmFBackEnd->dbGavStkData.SelectValue(maxSql, {store, ctr}).toLongLong();
    // The result is the highest of three: one above the last sale in the front database, the
    // counter's own number, and one above the last sale in the stock database. Counter 57 with
    // last sales 60 and 58 gives 61; counter 57 with 40 and 57 gives 58; counter 70 with 60 and 58
    // stays at 70. The counter is never moved back.
    qint64 n = f + 1;
    if (n < c) n = c;
    if (n <= s) n = s + 1;
    if (n == c) return;
    // The receipt number is set to the same value as the transaction number. Both change only when
    // the transaction number needed repair.
    front.ExecSQL(QStringLiteral("Update POS_COUNTER SET CTR_TRANSNO = ?, CTR_RCPTNO = ? Where CTR_STORE = ? AND "
                                 "CTR_CODE = ? AND CTR_TRANSNO <> ?"),
                  {n, n, store, ctr, n});
    dmFBackEnd->WriteAuditRoll(QStringLiteral("Trn# ") + QString::number(c) + QStringLiteral(" To ") +
                               QString::number(n));
}

// ---------------------------------------------------------------- writing the sale

// Posting the header writes nothing: whoever posts it and wants the sale
// stored writes it through a TSaleWrite (WriteSale).
void TdmKELV::TblSalesAfterPost() { TenderView().SetDepositEnabled(true); }

// Lines, payments, counter row and header go to the database in one
// transaction, and so does the copy of the header's values into the stored
// lines, sub-details and payments: a sale is either wholly stored and
// stamped or not stored at all, and its cache stays pending on failure.
void TdmKELV::WriteSale() {
    // Keep is the choice for failure: the pending rows stay, so the sale can be written again.
    // Leaving the function before Commit, by an exception, leaves the write uncommitted.
    TSaleWrite write(*this, {tblSales.Database()}, TSaleWrite::TOnFailure::Keep);
    write.WriteSale();
    write.Commit();
    // Reported after Commit has returned, so a listener that sees "commit" knows the sale is
    // stored.
    if (OnPostStep) OnPostStep(S("commit"));
}

namespace {

// While it lives, a header the cached update inserts is written with
// SALES_COMPLETE 'T'; the cache's own record gets back the value it had.
class CompleteOnInsert {
public:
    // With on false the object does nothing at all. Otherwise it takes over the header's
    // OnUpdateRecord, so it must exist before ApplyUpdates runs, and the header must outlive it.
    CompleteOnInsert(TDataSet &header, bool on) : m_header(header) {
        if (!on) return;
        m_index = header.FieldByName(QStringLiteral("SALES_COMPLETE"))->Index();
        header.OnUpdateRecord = [this](TDataSet *, TUpdateStatus status, QVector<QVariant> &values) {
            // Updates and deletes pass untouched; a header stored earlier is completed by a
            // separate statement in WriteSaleRows.
            if (status != TUpdateStatus::usInserted) return;
            m_record = &values;
            m_held = values[m_index];
            values[m_index] = QStringLiteral("T");
        };
    }
    ~CompleteOnInsert() {
        // A negative index means the object was never switched on, so a handler set by someone
        // else is left in place.
        if (m_index < 0) return;
        // The handler holds this object's address and must not outlive it. The held value is put
        // back after a failed write too, so a second attempt starts from the sale as it was.
        m_header.OnUpdateRecord = nullptr;
        if (m_record) (*m_record)[m_index] = m_held;
    }
    // A copy would restore the value a second time, while the handler would still point to the
    // first object.
    CompleteOnInsert(const CompleteOnInsert &) = delete;
    CompleteOnInsert &operator=(const CompleteOnInsert &) = delete;
    // The header was inserted, completed, by the cached update.
    bool Inserted() const { return m_record != nullptr; }

private:
    TDataSet &m_header;
    int m_index = -1;
    // Points into the cache's own row and is null until an inserted header has passed. The object
    // has to end before that cache is committed or cancelled.
    QVector<QVariant> *m_record = nullptr;
    QVariant m_held;
};

} // namespace

// Sends the pending rows in the order lines, payments, counter, header, and then copies header
// values into stored rows if asked. It neither opens nor commits a transaction: the caller's
// TSaleWrite does, and without one a failure halfway would leave part of a sale behind.
void TdmKELV::WriteSaleRows(bool copyHeader) {
    TDatabase &db = *tblSales.Database();
    auto step = [this](const char *name) {
        if (OnPostStep) OnPostStep(S(name));
    };
    // The header's values go into the lines and payments as they are written.
    struct Stamp {
        // Sets the two handlers only when the header is to be copied and takes them off on every
        // way out. Left in place, they would also stamp rows of a later write that asked for no
        // copy.
        TdmKELV *m;
        bool on;
        Stamp(TdmKELV *module, bool stamp) : m(module), on(stamp) {
            if (!on) return;
            m->TblSalesDtl.OnUpdateRecord = [module](TDataSet *ds, TUpdateStatus, QVector<QVariant> &v) {
                module->StampCachedRows(*ds, "Pos_salesDtl", v);
            };
            m->tblsPymt.OnUpdateRecord = [module](TDataSet *ds, TUpdateStatus, QVector<QVariant> &v) {
                module->StampCachedRows(*ds, "Pos_Payment", v);
            };
        }
        ~Stamp() {
            if (!on) return;
            m->TblSalesDtl.OnUpdateRecord = nullptr;
            m->tblsPymt.OnUpdateRecord = nullptr;
        }
    } stamp(this, copyHeader);
    struct FirstWrite {
        bool &flag;
        ~FirstWrite() { flag = false; }
    } firstWrite{m_firstWrite};
    // Must be read before the header is applied, while the cache still shows it as inserted.
    // CopyHeaderToDetails uses the flag, and the guard above resets it even when a step throws.
    m_firstWrite = tblSales.UpdateStatus() == TUpdateStatus::usInserted;
    // The database's refusal names the part of the sale it refused, for the
    // cashier.
    auto writing = [](const char *part, const std::function<void()> &write) {
        // An error that already names its part passes through as it is; any other database error
        // is wrapped with the part being written.
        try {
            write();
        } catch (const ESaleWriteError &) {
            throw;
        } catch (const EDatabaseError &e) {
            throw ESaleWriteError(S(part), e.Message());
        }
    };
    writing("the sale's lines", [this] { TblSalesDtl.ApplyUpdates(); });
    step("lines");
    writing("the sale's payments", [this] { tblsPymt.ApplyUpdates(); });
    step("payments");
    // The raised numbers are stored in the same transaction as the sale that used them. Stored
    // apart, a failure between the two could give the same number to two sales or skip one.
    writing("the counter's numbers", [this] { qryCounter.ApplyUpdates(); });
    step("counter");
    // The concluded sale is stored completed with its rows, in the same
    // transaction: marked in a step of its own afterwards, a till that dies
    // in between would leave a paid sale open for good. A header written
    // for the first time is inserted completed (the header in memory stays
    // as the sale has it); one stored before is marked after its update.
    const bool complete = copyHeader && m_paidInFull;
    CompleteOnInsert completeOnInsert(tblSales, complete);
    writing("the sale's header", [this] { tblSales.ApplyUpdates(); });
    step("header");
    if (complete) {
        auto h = [this](const char *f) { return tblSales.FieldByName(S(f))->Value(); };
        // A header that was inserted just now already went in with "T". For one stored earlier,
        // such as a resumed sale, the update carried the value in memory, so the mark is set here.
        if (!completeOnInsert.Inserted())
            writing("the sale's header", [&] {
                db.ExecKept(QStringLiteral("Update Pos_Sales set SALES_COMPLETE = 'T' Where SALES_STORE = ? and "
                                           "SALES_CTRNO = ? and SALES_TRANSNO = ?"),
                            {h("SALES_STORE"), h("SALES_CTRNO"), h("SALES_TRANSNO")});
            });
        step("complete");
    }
    if (copyHeader) {
        writing("the sale's lines and payments", [this] { CopyHeaderToDetails(); });
        step("copy");
    }
}

// Meant for after the database commit: it tells the four caches that their rows are stored. The
// final call then also clears m_paidInFull, so the next sale does not inherit it.
void TdmKELV::CommitSaleCache() {
    TblSalesDtl.CommitUpdates();
    tblsPymt.CommitUpdates();
    qryCounter.CommitUpdates();
    tblSales.CommitUpdates();
    CancelSaleUpdates();
}

// Drops pending lines, counter numbers and header. Payments are not part of it; SuspendSale, for
// one, cancels those itself.
void TdmKELV::CancelSaleUpdates() {
    m_paidInFull = false;
    TblSalesDtl.CancelUpdates();
    qryCounter.CancelUpdates();
    tblSales.CancelUpdates();
}

namespace {

// Where the header's values are copied: each target column and the header
// field it takes. The suspend time is copied only when the sale has one.
struct CopyTarget {
    // The three names after the table are its key columns, matched in this order with store,
    // counter and transaction number.
    const char *table, *store, *ctrno, *transno;
    std::vector<std::pair<const char *, const char *>> columns;
};

// Both ways of copying read this one list, so a column pair added here takes effect for rows still
// in the cache and for rows already stored. The list is built at the first call and shared from
// then on.
const std::vector<CopyTarget> &CopyTargets() {
    static const std::vector<CopyTarget> targets = {
        {"Pos_salesDtl",
         "Sdtl_Store",
         "Sdtl_Ctrno",
         "Sdtl_Transno",
         {{"SDTL_SALES_DATETIME", "SALES_DATETIME"},
          {"SDTL_SALES_SUSPENDDATE", "SALES_SUSPENDDATE"},
          {"SDTL_SALES_CUSTOMERID", "SALES_CUSTOMERID"},
          {"SDTL_SALES_PRICELVL", "SALES_PRICELVL"},
          {"SDTL_SALES_RCPTNO", "SALES_RCPTNO"},
          {"SDTL_SALES_OPERID", "SALES_OPERID"},
          {"SDTL_SALES_SHIFT", "SALES_SHIFT"},
          {"SDTL_SALES_DISCCODE", "SALES_DISCCODE"},
          {"SDTL_SALES_DISCDESC", "SALES_DISCDESC"},
          {"SDTL_SALES_SUBDISCTYPE", "SALES_SUBDISCTYPE"},
          {"SDTL_SURVEY1", "SALES_SURVEY1"},
          {"SDTL_SURVEY2", "SALES_SURVEY2"},
          {"SDTL_SURVEY3", "SALES_SURVEY3"}}},
        {"Pos_SubDtl",
         "sd_Store",
         "sd_Ctrno",
         "sd_Transno",
         {{"SD_DATETIME", "SALES_DATETIME"},
          {"SD_SUSPENDDATE", "SALES_SUSPENDDATE"},
          {"SD_CUSTOMERID", "SALES_CUSTOMERID"},
          {"SD_PRICELVL", "SALES_PRICELVL"},
          {"SD_RCPTNO", "SALES_RCPTNO"},
          {"SD_OPERID", "SALES_OPERID"},
          {"SD_SHIFT", "SALES_SHIFT"}}},
        {"Pos_Payment",
         "Pymt_Store",
         "Pymt_Ctrno",
         "Pymt_Transno",
         {{"PYMT_SALES_DATETIME", "SALES_DATETIME"},
          {"PYMT_SALES_SUSPENDDATE", "SALES_SUSPENDDATE"},
          {"PYMT_SALES_CUSTOMERID", "SALES_CUSTOMERID"},
          {"PYMT_CUSTID", "SALES_CUSTOMERID"},
          {"PYMT_SALES_PRICELVL", "SALES_PRICELVL"}}},
    };
    return targets;
}

// False in a single case: the suspend time of a sale that has none. Without this exception a null
// would overwrite a suspend time already kept in a row.
bool Copied(const char *headerField, bool haveSuspend) {
    return haveSuspend || qstrcmp(headerField, "SALES_SUSPENDDATE") != 0;
}

} // namespace

// Runs for each line or payment on its way to the database and changes the values being sent, so
// new rows need no second statement. Each value is converted to the type of its target column,
// which can differ from the header's. The table name is compared without regard to case.
void TdmKELV::StampCachedRows(TDataSet &ds, const char *table, QVector<QVariant> &values) {
    const bool haveSuspend = !tblSales.FieldByName(S("SALES_SUSPENDDATE"))->IsNull();
    for (const CopyTarget &t : CopyTargets()) {
        if (qstricmp(t.table, table) != 0) continue;
        for (const auto &[column, headerField] : t.columns) {
            if (!Copied(headerField, haveSuspend)) continue;
            TField *f = ds.FieldByName(S(column));
            values[f->Index()] =
                CoerceValue(tblSales.FieldByName(S(headerField))->Value(), f->DataType(), f->FieldName());
        }
    }
}

// Reaches the rows that did not pass through the cache in this write, above all the sub-details,
// with one UPDATE for each table.
void TdmKELV::CopyHeaderToDetails() {
    const bool haveSuspend = !tblSales.FieldByName(S("SALES_SUSPENDDATE"))->IsNull();
    const QVariantList keys = {CounterStore(), CounterCode(), tblSales.FieldByName(S("SALES_TRANSNO"))->Value()};
    TDatabase &db = *qrytemp.Database();
    for (const CopyTarget &t : CopyTargets()) {
        // A sale written for the first time has no stored line or payment
        // but those just written, which carry the values already.
        if (m_firstWrite && qstricmp(t.table, "Pos_SubDtl") != 0) continue;
        QStringList sets, differs;
        QVariantList values;
        for (const auto &[column, headerField] : t.columns) {
            if (!Copied(headerField, haveSuspend)) continue;
            // The SET list, the comparison list and the values grow together. The values are bound
            // twice around the three keys: a payment update with a suspend time has 5 + 3 + 5 = 13
            // parameters, and 4 + 3 + 4 = 11 without one. "Is distinct from" is used because a
            // plain comparison with null would never select a row.
            sets << S(column) + S(" = ?");
            differs << S(column) + S(" is distinct from ?");
            values << tblSales.FieldByName(S(headerField))->Value();
        }
        // Rows written with this sale already carry the values; only the
        // others are rewritten.
        db.ExecKept(S(" Update ") + S(t.table) + S(" set ") + sets.join(S(", ")) + S(" Where ") + S(t.store) +
                        S(" = ? and ") + S(t.ctrno) + S(" = ? and ") + S(t.transno) + S(" = ? and (") +
                        differs.join(S(" or ")) + S(")"),
                    values + keys + values);
    }
}

// ---------------------------------------------------------------- finalising

void TdmKELV::ClearLineMarks(const QString &clearWithPurchase, const QString &resetGstSlots) {
    TField *qty = TblSalesDtl.FieldByName(S("SDTL_QTY"));
    // The quantity handler is taken off for the walk, so that editing and posting the rows does
    // not set off its calculations.
    auto qtyChange = qty->OnChange;
    qty->OnChange = nullptr;
    TblSalesDtl.DisableControls();
    // Puts handler and controls back on any exit. Without it, an exception on one row would leave
    // the quantity without its handler for the rest of the session.
    struct Restore {
        TDataSet &ds;
        TField *f;
        std::function<void(TField *)> ev;
        ~Restore() {
            f->OnChange = ev;
            ds.EnableControls();
        }
    } restore{TblSalesDtl, qty, qtyChange};
    const bool clearPwp = clearWithPurchase == QLatin1String("T");
    const bool resetGst = resetGstSlots == QLatin1String("T");
    auto l = [this](const char *f) { return TblSalesDtl.FieldByName(S(f)); };
    const QString zeros(10, QLatin1Char('0'));
    for (TblSalesDtl.First(); !TblSalesDtl.Eof(); TblSalesDtl.Next()) {
        // Only lines marked in SDTL_UPDATE lose their purchase link. The mark is reset with it, so
        // a second run leaves them alone.
        if (clearPwp && l("SDTL_UPDATE")->AsString().trimmed() == QLatin1String("T")) {
            TblSalesDtl.Edit();
            l("SDTL_WITHPURCHASE")->SetAsString(QString());
            l("SDTL_UPDATE")->SetAsString(S("F"));
        }
        if (resetGst) {
            TblSalesDtl.Edit();
            // An interstate sale clears tax slots 1 and 2 and keeps 3; a sale within the state
            // does the opposite. FinaliseSale makes the same choice for the header, and the two
            // have to stay in step.
            if (InterStateSale) {
                for (const char *f : {"SDTL_TAXABLEAMT1", "SDTL_TAXABLEAMT2", "SDTL_TAX1PCN", "SDTL_TAX2PCN"})
                    l(f)->SetAsFloat(0);
                l("SDTL_TAX1STATUS")->SetAsString(zeros);
                l("SDTL_TAX2STATUS")->SetAsString(zeros);
            } else {
                l("SDTL_TAXABLEAMT3")->SetAsFloat(0);
                l("SDTL_TAX3PCN")->SetAsFloat(0);
                l("SDTL_TAX3STATUS")->SetAsString(zeros);
            }
        }
        // A row may be changed by both blocks above and is posted once; an unchanged row is not
        // posted.
        if (TblSalesDtl.State() == TDataSetState::dsEdit) TblSalesDtl.Post();
    }
}

// Turns the payments entered so far into the header's paid, change and deposit figures for the
// given status. The header stays in memory: storing it is left to a following WriteSale. The
// current payment row matters, because it is the one whose actually paid amount is adjusted.
void TdmKELV::FinaliseSale(const QString &status) {
    auto h = [this](const char *f) { return tblSales.FieldByName(S(f)); };
    auto p = [this](const char *f) { return tblsPymt.FieldByName(S(f)); };
    const auto round = [this](Currency v) { return Rounded(v); };
    const int transNo = h("SALES_TRANSNO")->AsInteger();
    int lastSeq = 0;
    if (!TblSalesDtl.IsEmpty()) {
        TblSalesDtl.Last();
        lastSeq = TblSalesDtl.FieldByName(S("SDTL_SEQNO"))->AsInteger();
    }

    Currency r, paid, p1, p2;
    // The loop moves the cursor, while the edits below act on the current payment, so the position
    // is saved and restored.
    const TBookmark at = tblsPymt.GetBookmark();
    for (tblsPymt.First(); !tblsPymt.Eof(); tblsPymt.Next()) {
        r += p("PYMT_ROUND_ADJ")->AsCurrency();
        paid += p("PYMT_PAYAMT")->AsCurrency();
        const int link = p("PYMT_SPLINK")->AsInteger();
        // Two separate tests, so a payment counts in both sums when the two links are equal.
        if (link == SplitLink) p1 += p("PYMT_PAYAMT")->AsCurrency();
        if (link == SplitLink2) p2 += p("PYMT_PAYAMT")->AsCurrency();
    }
    if (at && tblsPymt.BookmarkValid(at)) tblsPymt.GotoBookmark(at);
    // Rounding is applied to the finished sums and not to each payment, so small differences do
    // not add up.
    r = round(r);
    paid = round(paid);

    // The header must be in edit before the fields below are set. For a completed sale this
    // throws, and nothing has been changed yet.
    PutHeaderInEdit();
    if (Settings.EnableIndiaGst) {
        const QString zeros(10, QLatin1Char('0'));
        if (InterStateSale) {
            for (const char *f :
                 {"SALES_TAX1", "SALES_TAX2", "SALES_TAXABLEAMT1", "SALES_TAXABLEAMT2", "SALES_TAXABLE1CTOT",
                  "SALES_TAXABLE2CTOT", "SALES_GSTAMT_S", "SALES_GSTTAX_S", "SALES_GSTAMT_Z", "SALES_GSTTAX_Z"})
                h(f)->SetAsFloat(0);
            h("SALES_TAX1STATUS")->SetAsString(zeros);
            h("SALES_TAX2STATUS")->SetAsString(zeros);
        } else {
            for (const char *f :
                 {"SALES_TAX3", "SALES_TAXABLEAMT3", "SALES_TAXABLE3CTOT", "SALES_GSTAMT_E", "SALES_GSTTAX_E"})
                h(f)->SetAsFloat(0);
            h("SALES_TAX3STATUS")->SetAsString(zeros);
        }
    }

    const bool havePayment = !tblsPymt.IsEmpty();
    const Currency net = round(h("SALES_NETSALES")->AsCurrency());
    bool paidInFull = false;
    if (status == QLatin1String("NS") || status == QLatin1String("RD")) {
        const Currency dep = round(h("SALES_DEPAMT")->AsCurrency());
        // Net 95.52, a rounding adjustment of -0.02 and 100 paid without a deposit give 0 + 100 +
        // 0.02 - 95.52 = 4.50. With only 50 paid the result is -45.50, and the negative figure is
        // the balance still due.
        const Currency change = round(dep + paid - r - net);
        // With a balance left the payment screen keeps the sale open for the
        // next tender; a deposit suspend is never completed here either.
        paidInFull = havePayment && change >= Currency();
        h("SALES_PAID")->SetAsCurrency(round(paid + dep));
        h("SALES_CHANGE")->SetAsCurrency(change);
        if (havePayment) {
            tblsPymt.Edit();
            const Currency amt = p("PYMT_PAYAMT")->AsCurrency();
            // The change is taken off the current payment: 100 tendered with 4.50 change counts as
            // 95.50. With a balance left, the whole amount counts.
            p("PYMT_ACTPAID")->SetAsCurrency(change > Currency() ? round(amt - change) : amt);
            tblsPymt.Post();
        }
    } else if (status == QLatin1String("SP")) {
        // The deposit taken now is added to what the sale already holds: 50 stored and 20 new give
        // 70. DepositAmount must be cleared afterwards, or it would be added again.
        const Currency d = round(h("SALES_DEPAMT")->AsCurrency() + DepositAmount);
        Currency change = d - r - net;
        // Without a second split link, the payments gathered in p2 count towards the change as
        // well.
        if (SplitLink2 == 0) change += p2;
        change = round(change);
        h("SALES_DEPAMT")->SetAsCurrency(d);
        h("SALES_PAID")->SetAsCurrency(paid);
        h("SALES_DEPCHANGE")->SetAsCurrency(net >= Currency() ? round(p1 - DepositAmount2) : Currency());
        h("SALES_CHANGE")->SetAsCurrency(change);
        if (havePayment) {
            tblsPymt.Edit();
            const Currency amt = p("PYMT_PAYAMT")->AsCurrency();
            // With change above zero, that change is taken off the payment; if the deposit exceeds
            // the net, the surplus of p1 over DepositAmount2 is used instead. For net 100, d 120,
            // p1 130 and DepositAmount2 120, a payment of 130 counts as 130 - 10 = 120. With no
            // change and no second link, the payment counts in full.
            if (change > Currency() || SplitLink2 <= 0) {
                Currency k = change > Currency() ? change : Currency();
                if (k > Currency() && net < d) k = p1 - DepositAmount2;
                p("PYMT_ACTPAID")->SetAsCurrency(round(amt - k));
            } else {
                // No change, but a second link: p1 of 50 against a DepositAmount2 of 30 leaves 20,
                // so a payment of 50 counts as 30. A negative rest is ignored and the payment
                // counts in full.
                const Currency rest = p1 - DepositAmount2;
                p("PYMT_ACTPAID")->SetAsCurrency(rest >= Currency() ? round(amt - rest) : amt);
            }
            tblsPymt.Post();
        }
    }

    QStringList lines;
    GetOnlineStkLines(QString::number(transNo), lastSeq, lines);
    // An empty memo is stored as none.
    if (lines.isEmpty())
        h("SALES_ONLINEBUFF")->Clear();
    else
        h("SALES_ONLINEBUFF")->SetAsString(lines.join(QLatin1Char('\n')));
    h("SALES_STATUS")->SetAsString(status);
    h("SALES_DATETIME")->SetAsDateTime(Clock::Now());
    h("SALES_ROUND_ADJ")->SetAsCurrency(r);

    if (status == QLatin1String("SP")) {
        // A payment carried in by a recall keeps its "SI" and so stays distinguishable from money
        // taken on this counter.
        if (havePayment && p("PYMT_STATUS")->AsString() != QLatin1String("SI")) {
            tblsPymt.Edit();
            p("PYMT_STATUS")->SetAsString(status);
            tblsPymt.Post();
        }
        TDatabase &db = *qrytemp.Database();
        const QVariantList keys = {CounterStore(), CounterCode(), transNo};
        // These two statements go to the database directly and not through the cached tables, as
        // sub-details and EFT rows are not part of the caches that WriteSaleRows sends.
        db.ExecSQL(QStringLiteral(" Update Pos_SubDtl Set  sd_Status = ? where sd_Store = ? and sd_Ctrno = ? "
                                  "and sd_Transno = ?"),
                   QVariantList{status} + keys);
        db.ExecSQL(QStringLiteral(" Update Pos_Payment_EFT Set  EFT_Status = ? where EFT_Store = ? and "
                                  "EFT_Ctrno = ? and EFT_TransNo = ?"),
                   QVariantList{status} + keys);
        TblSalesDtl.Refresh();
    }
    tblsPymt.Refresh();
    // The amount is in SALES_DEPAMT by now; clearing it keeps a later call from adding it twice.
    DepositAmount = Currency();
    // Assigned last because editing a line clears the flag. A line edit after this point clears it
    // again, and the sale would then be written as still open.
    m_paidInFull = paidInFull;
}

// ---------------------------------------------------------------- small routines

void TdmKELV::ExecChkPymt(const QString &store, const QString &ctrNo, int transNo) {
    spChkDepAllow.ParamByName(S("ISTORE"))->SetAsString(store);
    spChkDepAllow.ParamByName(S("ICTRNO"))->SetAsString(ctrNo);
    spChkDepAllow.ParamByName(S("ITRANSNO"))->SetAsInteger(transNo);
    spChkDepAllow.ExecProc();
}

// True when at least one payment of the stored sale is of a type with the drawer flag; one cash
// payment among several others is enough. It reads the database, so payments still in the cache do
// not count.
bool TdmKELV::SaleOpensDrawer(const QString &store, const QString &ctrNo, int transNo) {
    qryOpenDrawer.Close();
    qryOpenDrawer.SetSQL(QStringLiteral(
        "Select m_Drawer from mas_Payment  Where m_drawer = 'T' and  m_code in ( Select Pymt_MastCode from "
        "pos_Payment  where Pymt_Store = :store and Pymt_ctrNo = :ctrno and Pymt_transNo = :transno)"));
    qryOpenDrawer.ParamByName(S("store"))->SetAsString(store);
    qryOpenDrawer.ParamByName(S("ctrno"))->SetAsString(ctrNo);
    qryOpenDrawer.ParamByName(S("transno"))->SetAsInteger(transNo);
    qryOpenDrawer.Open();
    const bool opens = !qryOpenDrawer.IsEmpty() &&
                       qryOpenDrawer.Fields(0)->AsString().compare(QLatin1String("T"), Qt::CaseInsensitive) == 0;
    qryOpenDrawer.Close();
    return opens;
}

void TdmKELV::ClearTempReport() { prcClearTmpRpt.ExecProc(); }

// The item query goes back to the whole item master, but is left closed:
// whoever lists the master opens it. Read in full after every entry, a
// master of many thousand items would cost the cashier seconds a scan.
void TdmKELV::ReopenStockQuery() {
    if (!dmFCustomer) return;
    dmFCustomer->QryStock.Close();
    dmFCustomer->QryStock.SetSQL(QStringLiteral(" Select * from Mas_Stock Order by m_Plulinkid  "));
}

// The procedure changes the stored header without tblSales knowing, so the table is read again.
// That comes last, because FreeSaleLocker still takes the locker from the current record.
void TdmKELV::SetSaleCompleted(const QString &exclusiveFlag, const QString &status) {
    spSetCompleted.ParamByName(S("ISTORE"))->SetAsString(CounterStore());
    spSetCompleted.ParamByName(S("ICTRNO"))->SetAsString(CounterCode());
    spSetCompleted.ParamByName(S("ITRANSNO"))->SetAsInteger(tblSales.FieldByName(S("SALES_TRANSNO"))->AsInteger());
    spSetCompleted.ParamByName(S("IEXCLUSIVEFLAG"))->SetAsString(exclusiveFlag);
    spSetCompleted.ParamByName(S("ISTATUS"))->SetAsString(status);
    spSetCompleted.ExecProc();
    spSetCompleted.Close();
    FreeSaleLocker();
    tblSales.Refresh();
}

// A sale without a locker returns at once. With one, an unopened customer module is an error and
// not a silent skip, since the locker would otherwise stay marked as in use.
void TdmKELV::FreeSaleLocker() {
    const QString locker = tblSales.FieldByName(S("SALES_LOCKER"))->AsString().trimmed();
    if (locker.isEmpty()) return;
    if (!dmFCustomer)
        throw EPosError(S("The locker ") + locker + S(" cannot be freed: the customer module is not open."));
    // A freed locker belongs to no sale.
    dmFCustomer->SetLockerInUse(locker, false, QString(), QString(), QString());
}
