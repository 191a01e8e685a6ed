/*
 * Reads a stored sale back from the database and works out what its 80-column receipt shows:
 * template, regions, change block, deposit sums, remarks and points. The free functions decide
 * from plain values; TReceipt80Data fetches those values and passes them on. PrepareSale or
 * PrepareRedeem has to run first, as they set the sale's keys and open the queries. PrepareSale
 * also sets the split link and the completed-deposit mark that the later answers rest on. The
 * queries follow one another as master and detail, and qrytemp is a scratch query shared by the
 * methods, closed after use.
 */
#include "payment/Receipt80.h"

#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/clock/Clock.h"
#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"
#include "shell/DataRoutines.h"
#include "shell/GenRoutines.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

#include <cmath>

namespace payment {

namespace {

const QString kReceipt = QStringLiteral("RECEIPT SETTING");
const QString kHardware = QStringLiteral("HARDWARE SETTING");

// A multi-line text of the receipt settings, whole, in its lines.
QStringList ReadMemo(const QString &key, const QString &def) { return MemoLines(KelvString(kReceipt, key, def)); }

// Every character but the blanks hidden: a card number is never printed
// in clear, even where the shop's masking rule cannot be reached.
QString HideAll(const QString &number) {
    // Length and inner blanks survive, so "1234 5678" prints as "**** ****".
    QString hidden = number.trimmed();
    for (QChar &c : hidden)
        if (!c.isSpace()) c = QLatin1Char('*');
    return hidden;
}

} // namespace

// CR LF is replaced before the lone CR; the other way round each CR LF would become two breaks and
// add a blank line. "A", CR LF, "B", CR, "C" gives three lines, and an empty text gives one empty
// line, not an empty list.
QStringList MemoLines(const QString &text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

// Only source 1 selects the stock database; any other number falls back to DBData.
QString SaleDatabaseAlias(int source) { return source == 1 ? S("dbGavStk") : S("DBData"); }

QString SaleReceiptTemplate(bool refund) {
    return refund ? S("Report/Rcpt/Rcpt80_Refund.rtm") : S("Report/Rcpt/Rcpt80.rtm");
}
QString SlipTemplate() { return S("Report/Rcpt/RcptBtm.rtm"); }
QString RedeemTemplate() { return S("Report/Rcpt/Redeem.rtm"); }
QString ReceiptOnPageTemplate() { return S("Report/Rcpt/Rcpt40to80.rtm"); }

// The refund layout needs a net below zero: a net of exactly 0.00 keeps the normal template, and
// so does any sale with status SP.
bool UseRefundTemplate(const QString &status, bool refundReceipt, Currency netSales) {
    return status.trimmed() != QLatin1String("SP") && refundReceipt && netSales < Currency();
}

// All conditions must hold together: no loan return, status SP, change and deposit not negative,
// and a split link of exactly "0" after trimming. A sale without payments has an empty link and so
// never qualifies.
bool IsCompletedDeposit(const QString &loanReturnMark, Currency change, Currency depositAmount, const QString &status,
                        const QString &splitLink) {
    return loanReturnMark.isEmpty() && change >= Currency() && depositAmount >= Currency() &&
           status.trimmed() == QLatin1String("SP") && !splitLink.trimmed().isEmpty() &&
           splitLink.trimmed() == QLatin1String("0");
}

TReceiptRegions ReceiptRegions(bool suspendDateNull, const QString &status, bool reprint) {
    TReceiptRegions r;
    r.Deposit = !suspendDateNull;
    r.DepChange = !suspendDateNull && status.trimmed() == QLatin1String("SP");
    r.Reprint = reprint;
    return r;
}

// The order of the tests matters. A completed deposit still has status SP, so it must be caught
// first or it would be laid out as a suspended sale with the caption "New Balance". The case
// without deposit sets only its kind and leaves the group flags at their defaults.
TChangeLayout ChangeLayout(bool completedDeposit, bool suspendDateNull, const QString &status) {
    TChangeLayout l;
    l.Caption = S("CHANGE");
    if (completedDeposit) {
        l.Kind = TChangeLayout::Case::CompletedDeposit;
        l.DepChangeRegion = false;
        l.DepositPaidGroup = true;
        l.DepositGroup = false;
    } else if (suspendDateNull) {
        l.Kind = TChangeLayout::Case::NoDeposit;
    } else if (status.trimmed() == QLatin1String("SP")) {
        l.Kind = TChangeLayout::Case::Suspended;
        l.Caption = S("New Balance");
        l.DepositPaidGroup = false;
        l.DepositGroup = true;
    } else {
        l.Kind = TChangeLayout::Case::Deposit;
        l.DepositPaidGroup = true;
        l.DepositGroup = false;
    }
    return l;
}

QStringList DepositPaidGroupComponents() {
    return {S("ppLabel48"), S("ppLabel54"), S("ppDBText13"), S("ppLine5"),
            S("ppLabel17"), S("ppLabel47"), S("vNewBalance")};
}

QStringList DepositGroupComponents() { return {S("ppLabel98"), S("ppLabel99"), S("vCURRDEP")}; }

// A blank text stays as it is, so an empty label does not turn into "0.00". Otherwise the sign is
// dropped: -1234.5 prints as "1,234.50".
QString ChangeText(const QString &text, double value) {
    if (text.trimmed().isEmpty()) return text;
    return FormatFloat(S("#,0.00"), std::fabs(value));
}

// An SQL sum over no rows is null, not zero, so null is given its own "0.00".
QString RedeemedPointsText(const QVariant &sum) {
    if (sum.isNull() || !sum.isValid()) return S("0.00");
    const Currency rounded = RoundAmount(2, Currency::FromDouble(sum.toDouble()));
    return FormatFloat(S("#,0.00"), rounded.ToDouble());
}

// Takes the payment's current row and keeps a fixed order: the three remarks, the holder, the
// type, then the card number. Empty texts and columns the query lacks add no line.
QStringList PaymentRemarkLines(const TDataSet &payment, const std::function<QString(const QString &)> &maskCard) {
    QStringList lines;
    auto add = [&lines](const QString &line) {
        if (!line.isEmpty()) lines << line;
    };
    auto text = [&payment](const char *name) {
        const TField *f = payment.FindField(S(name));
        return f ? f->AsString() : QString();
    };
    add(text("PYMT_REMARK1"));
    add(text("PYMT_REMARK2"));
    add(text("PYMT_REMARK3"));
    add(text("PYMT_CC_HOLDER"));
    add(text("PYMT_CC_TYPE"));
    const QString card = text("PYMT_CC_NO");
    // An empty maskCard falls back to hiding every digit, so the number is not printed plain when
    // the caller has no mask to give.
    if (!card.isEmpty()) add(maskCard ? maskCard(card) : HideAll(card));
    return lines;
}

// Two variable names ask for the same sum, vNOWDEP and vCURRDEP. Any other name gives none, which
// tells the caller that the variable is not a deposit sum.
std::optional<TDepositSum> DepositSumOf(const QString &variableName) {
    if (variableName.compare(S("vPREVDEP"), Qt::CaseInsensitive) == 0) return TDepositSum::Previous;
    if (variableName.compare(S("vNOWDEP"), Qt::CaseInsensitive) == 0 ||
        variableName.compare(S("vCURRDEP"), Qt::CaseInsensitive) == 0)
        return TDepositSum::Now;
    return std::nullopt;
}

// viewOnScreen counts only when printing is not direct, and askPrintReceipt only when it is.
TReceiptOutput SlipOutput(bool directToPrinter, bool askPrintReceipt, bool viewOnScreen) {
    if (directToPrinter) return askPrintReceipt ? TReceiptOutput::AskThenPrint : TReceiptOutput::Print;
    return viewOnScreen ? TReceiptOutput::Preview : TReceiptOutput::Nothing;
}

TReceiptOutput SaleReceiptOutput(bool directToPrinter, bool preview, bool askPrintReceipt, bool viewOnScreen) {
    // Preview overrides direct printing alone. Without direct printing the preview flag is ignored
    // and viewOnScreen decides between a preview and nothing.
    if (directToPrinter && preview) return TReceiptOutput::Preview;
    return SlipOutput(directToPrinter, askPrintReceipt, viewOnScreen);
}

TReceipt80Settings TReceipt80Settings::Read() {
    TReceipt80Settings s;
    s.Header80 = ReadMemo(S("HEADER_80"), S("GAVO SHOP"));
    s.Header802 = ReadMemo(S("HEADER_802"), S("1 Sample Street, Sample City"));
    s.Footer80 = ReadMemo(S("FOOTER_80"), S("Thank You"));
    // The struct's own initial value is passed as the default, so a missing setting keeps the
    // built-in word.
    s.DollarWord = KelvString(S("FRONT POS SETTING"), S("DOLLAR_WORD"), s.DollarWord);
    s.CentsWord = KelvString(S("FRONT POS SETTING"), S("CENTS_WORD"), s.CentsWord);
    s.AskPrintReceipt = KelvBool(kReceipt, S("ASKING FOR PRINT RECEIPT"), false);
    s.ViewOnScreen = KelvBool(kReceipt, S("80 COLUMN VIEW ON SCREEN"), true);
    return s;
}

TTaxCaptions ReadTaxCaptions() {
    TTaxCaptions c;
    for (int i = 0; i < 4; ++i) {
        // The keys are numbered from 1 while the arrays start at 0: index 0 reads "TAX 1". Each
        // key doubles as its own default caption.
        const QString n = QString::number(i + 1);
        c.Taxable[i] = KelvString(S("TAX"), S("TAXABLE AMOUNT ") + n, S("TAXABLE AMOUNT ") + n);
        c.Tax[i] = KelvString(S("TAX"), S("TAX ") + n, S("TAX ") + n);
    }
    return c;
}

int ReceiptCodeSequence() { return KelvInt(kReceipt, S("RECEIPT CODE SEQUENCE"), 0); }
bool UseRefundReceiptSetting() { return KelvBool(kReceipt, S("80 COLUMN USE REFUND RECEIPT"), false); }
bool ShowPrintDialogSetting() { return KelvBool(kReceipt, S("80 COLUMN SHOW PRINT DIALOG"), true); }

TPagePrinter TPagePrinter::Read() {
    TPagePrinter p;
    const QString program = KelvString(kHardware, S("80 COLUMN PRINT COMMAND"), p.Program).trimmed();
    // A setting that is present but blank must not wipe out the default program. The queue has no
    // such guard and may stay empty.
    if (!program.isEmpty()) p.Program = program;
    p.Queue = KelvString(kHardware, S("80 COLUMN PRINTER"), QString()).trimmed();
    return p;
}

// ---------------------------------------------------------------- the sale read back

TReceipt80Data::TReceipt80Data() {
    // The status codes and both customer queries keep the databases given here; PointAt moves only
    // the sale's own queries.
    tblStatusCode.DatabaseName = S("DBData");
    tblStatusCode.TableName = S("POS_STATUSCODE");
    tblStatusCode.ReadOnly = true;
    qryCust.DatabaseName = S("dbGavApp");
    qryCust.SetSQL(S("Select * from mas_Customer Where m_Code = :Code"));
    qryCustBal.DatabaseName = S("dbGavStk");
    qryCustBal.SetSQL(S("Select * from sal_Customer_Bal Where cb_Code = :Code"));
    PointAt(0);

    // The lines and payments follow the sale, the serial numbers their line;
    // the queries take the master's values for their parameters.
    qrySalesDtl.SetMasterSource(&qrySales, S("SALES_STORE;SALES_CTRNO;SALES_TRANSNO"),
                                S("SDTL_STORE;SDTL_CTRNO;SDTL_TRANSNO"));
    qryPymt.SetMasterSource(&qrySales, S("SALES_STORE;SALES_CTRNO;SALES_TRANSNO"),
                            S("PYMT_STORE;PYMT_CTRNO;PYMT_TRANSNO"));
    // A third level: serial numbers follow the current line, which follows the sale. The parameter
    // :sdtl_DtlLink takes its value from the line's row.
    qrySubDtl.SetMasterSource(&qrySalesDtl, S("SDTL_DTLLINK"), S("SD_DTLLINK"));
    qrySubDtl.SetSQL(QStringList{S("Select * from Pos_SubDtl"), S("Where "), S("sd_DtlLink  = :sdtl_DtlLink"),
                                 S("and sd_Type = 'SNI'"),
                                 S("Order By  SD_DTLLINK , SD_DTLSEQNO , SD_HMSEQNO , SD_SNSEQNO")});

    // These columns exist in no table. SalesCalcFields fills them, so a field added here needs a
    // value there too.
    qrySales.AddCalcField(S("Sales_Status_Desc"), TFieldType::ftString, 40);
    for (const char *name : {"Cust_Desc", "Cust_Addr1", "Cust_Addr2", "Cust_Addr3", "Cust_PostCode", "Cust_Tel",
                             "Cust_Fax", "Cust_Class", "Cust_Type"})
        qrySales.AddCalcField(S(name), TFieldType::ftString, 100);
    for (const char *name : {"Cust_Limit", "Cust_TDebtAmt", "Cust_TPrepaidAmt", "Cust_TPoint"})
        qrySales.AddCalcField(S(name), TFieldType::ftFloat);
    qrySales.AddCalcField(S("NetAfterRound"), TFieldType::ftCurrency);
    qrySales.AddCalcField(S("NetSalesToWords"), TFieldType::ftString, 155);
    qrySales.AddCalcField(S("SALES_CUSTOMERDESCALL"), TFieldType::ftString, 100);
    // The handler captures this, so the object must stay at the same address as long as qrySales
    // can calculate fields.
    qrySales.OnCalcFields = [this](TDataSet *) { SalesCalcFields(); };
}

// The followers are detached while all queries still exist, so none keeps a pointer to a master
// that is destroyed before it.
TReceipt80Data::~TReceipt80Data() {
    qrySubDtl.SetMasterSource(nullptr, QString(), QString());
    qrySalesDtl.SetMasterSource(nullptr, QString(), QString());
    qryPymt.SetMasterSource(nullptr, QString(), QString());
}

// Each query is closed before its database changes and is left closed. A caller has to open the
// sale again afterwards.
void TReceipt80Data::PointAt(int source) {
    const QString alias = SaleDatabaseAlias(source);
    for (TQuery *q : {&qrySales, &qrySalesDtl, &qrySubDtl, &qryPymt, &qrytemp}) {
        q->Close();
        q->DatabaseName = alias;
    }
    Source = source;
}

QVariant TReceipt80Data::TransNoValue() const {
    bool ok = false;
    // A number is passed as an integer, so "000123" matches 123. Text that is no number, or one
    // too large for an int, goes through as trimmed text.
    const int n = TransNo.trimmed().toInt(&ok);
    return ok ? QVariant(n) : QVariant(TransNo.trimmed());
}

void TReceipt80Data::OpenCustomer(const QString &customerId) {
    // The sale is closed first because its calculated fields copy from these two customer rows.
    // They must hold the new customer before qrySales opens again.
    qrySales.Close();
    for (TQuery *q : {&qryCust, &qryCustBal}) {
        q->Close();
        q->ParamByName(S("Code"))->SetAsString(customerId.trimmed());
        q->Open();
    }
}

// The statement must contain the parameters :Store, :CtrNo and :TransNo. The query is left closed
// for the caller to open.
void TReceipt80Data::SetSaleSql(const QString &sql) {
    qrySales.Close();
    qrySales.SetSQL(sql);
    qrySales.ParamByName(S("Store"))->SetAsString(Store);
    qrySales.ParamByName(S("CtrNo"))->SetAsString(CtrNo);
    qrySales.ParamByName(S("TransNo"))->Value = TransNoValue();
}

// The :Sales_ parameters take their values from the open sale, while :LRDate is not a column of
// the sale and is set here. With loanReturn, only lines whose return date is today are selected.
void TReceipt80Data::SetLinesSql(bool loanReturn) {
    qrySalesDtl.Close();
    QString sql = S("Select * from Pos_SalesDtl Where  sdtl_Store = :Sales_Store  and Sdtl_CtrNo = :Sales_CtrNo  "
                    "and sdtl_Transno = :Sales_TransNo  and sdtl_SeqNo < 10000 ");
    if (loanReturn) sql += S(" and Cast(sdtl_LRDate as Date) = :LRDate");
    qrySalesDtl.SetSQL(sql);
    if (loanReturn) qrySalesDtl.ParamByName(S("LRDate"))->SetAsDate(Clock::Today());
    SetReceiptItemOrder(qrySalesDtl, ReceiptCodeSequence());
}

QString TReceipt80Data::StatusDescription(const QString &code) {
    // The table is opened on first use and stays open for later lookups. An unknown code shows a
    // message and gives an empty text; the lookup in SalesCalcFields, by contrast, shows none.
    if (!tblStatusCode.Active()) tblStatusCode.Open();
    if (tblStatusCode.IndexFieldNames().isEmpty()) tblStatusCode.SetIndexFieldNames(S("SC_CODE;SC_DESCRIPTION"));
    if (!tblStatusCode.Locate(S("SC_CODE"), code)) {
        ui::ShowInfo(S("Code Not Found '") + code + QLatin1Char('\''));
        return QString();
    }
    return tblStatusCode.FieldByName(S("SC_DESCRIPTION"))->AsString();
}

// The steps build on each other: the customer is loaded before the sale, whose calculated fields
// need it, and the sale is opened before the lines, serial numbers and payments that follow it.
// The split link has to be known before the payment query is put together.
void TReceipt80Data::PrepareSale(int source, const QString &store, const QString &ctrNo, const QString &transNo,
                                 const QString &customerId) {
    Store = store.trimmed();
    CtrNo = ctrNo.trimmed();
    TransNo = transNo.trimmed();
    // The object can be used for several sales, so the results of the previous one are cleared. A
    // sale without payments, or one not found, would otherwise inherit them.
    SplitLink.clear();
    CompletedDeposit = false;
    PointAt(source);
    OpenCustomer(customerId);

    // Lines returned today make the receipt a loan return's: only they print.
    qrytemp.Close();
    qrytemp.SetSQL(S("Select count(*) from Pos_SalesDtl Where Sdtl_Store = :Store and sdtl_CtrNo = :CtrNo "
                     "and sdtl_TransNo = :TransNo and sdtl_SeqNo < 10000 and Cast(sdtl_LRDate as Date) = :LRDate"));
    qrytemp.ParamByName(S("Store"))->SetAsString(Store);
    qrytemp.ParamByName(S("CtrNo"))->SetAsString(CtrNo);
    qrytemp.ParamByName(S("TransNo"))->Value = TransNoValue();
    qrytemp.ParamByName(S("LRDate"))->SetAsDate(Clock::Today());
    qrytemp.Open();
    // A count always returns one row, so the first field can be read without testing for an empty
    // result.
    const bool returned = qrytemp.Fields(0)->AsInteger() > 0;
    qrytemp.Close();
    LoanReturnMark = returned ? S("LR") : QString();
    StatusText = returned ? StatusDescription(LoanReturnMark) : QString();

    SetLinesSql(returned);
    SetSaleSql(S("Select * from Pos_Sales  Where Sales_Store = :Store and Sales_CtrNo = :CtrNo "
                 "and Sales_Transno = :TransNo"));
    qrySales.Open();

    // The payments of this visit share the split link of the last one.
    qrytemp.SetSQL(S("Select Pymt_SpLink From Pos_Payment  Where Pymt_Store = :Store and Pymt_CtrNo = :CtrNo "
                     "and Pymt_Transno = :TransNo order by Pymt_SeqNo desc "));
    qrytemp.ParamByName(S("Store"))->SetAsString(Store);
    qrytemp.ParamByName(S("CtrNo"))->SetAsString(CtrNo);
    qrytemp.ParamByName(S("TransNo"))->Value = TransNoValue();
    qrytemp.Open();
    // The rows come in descending sequence, so the first one is the latest payment. Without
    // payments the link stays empty, and neither the payment list nor the deposit sums are
    // filtered by it.
    if (!qrytemp.IsEmpty()) SplitLink = qrytemp.Fields(0)->AsString();
    qrytemp.Close();

    if (SaleFound()) {
        auto h = [this](const char *f) { return qrySales.FieldByName(S(f)); };
        CompletedDeposit =
            IsCompletedDeposit(LoanReturnMark, h("SALES_CHANGE")->AsCurrency(), h("SALES_DEPAMT")->AsCurrency(),
                               h("SALES_STATUS")->AsString(), SplitLink);
        // This cannot overwrite the loan-return text set above, since a completed deposit requires
        // an empty LoanReturnMark. The receipt then carries the description of NS although the row
        // itself still says SP.
        if (CompletedDeposit) StatusText = StatusDescription(S("NS"));
    }

    qrySalesDtl.Open();
    qrySubDtl.Open();
    QString payments = S("Select * from Pos_Payment  Where  Pymt_Store = :Sales_Store  and Pymt_CtrNo = :Sales_CtrNo "
                         " and Pymt_Transno = :Sales_TransNo ");
    // With a link, only payments carrying it are listed: if two payments have link 1 and the last
    // has link 2, only the last one prints. The condition has to come before the order clause
    // added below.
    const bool byLink = !SplitLink.trimmed().isEmpty();
    if (byLink) payments += S(" and Pymt_spLink = :SpLink");
    qryPymt.SetSQL(payments + S(" order by Pymt_SeqNo"));
    if (byLink) qryPymt.ParamByName(S("SpLink"))->SetAsString(SplitLink.trimmed());
    qryPymt.Open();
}

// Opens only the customer, the sale and its lines. PointAt has closed the payments and serial
// numbers, and they stay closed. The lines are not limited to those returned today.
void TReceipt80Data::PrepareRedeem(int source, const QString &store, const QString &ctrNo, const QString &transNo,
                                   const QString &customerId) {
    Store = store.trimmed();
    CtrNo = ctrNo.trimmed();
    TransNo = transNo.trimmed();
    PointAt(source);
    OpenCustomer(customerId);
    SetSaleSql(S("Select * from Pos_Sales Where  Sales_Store = :Store and Sales_CtrNo = :CtrNo "
                 "and Sales_TransNo = :TransNo"));
    qrySales.Open();
    SetLinesSql(false);
    qrySalesDtl.Open();
}

// Followers are closed before their masters: serial numbers, then lines and payments, then the
// sale. The customer queries and the status table stay open.
void TReceipt80Data::CloseSale() {
    for (TQuery *q : {&qrySubDtl, &qrySalesDtl, &qryPymt, &qrySales, &qrytemp}) q->Close();
}

bool TReceipt80Data::SaleFound() const { return qrySales.Active() && !qrySales.IsEmpty(); }

QString TReceipt80Data::SaleTemplate() const {
    // Without a sale there is no status or net to judge, so the normal template is used.
    if (!SaleFound()) return SaleReceiptTemplate(false);
    return SaleReceiptTemplate(UseRefundTemplate(qrySales.FieldByName(S("SALES_STATUS"))->AsString(), RefundReceipt,
                                                 qrySales.FieldByName(S("SALES_NETSALES"))->AsCurrency()));
}

TReceiptRegions TReceipt80Data::Regions(bool reprint) const {
    // A sale not found is treated like one without a suspend date, so both deposit regions stay
    // off and only the reprint mark can show.
    if (!SaleFound()) return ReceiptRegions(true, QString(), reprint);
    return ReceiptRegions(qrySales.FieldByName(S("SALES_SUSPENDDATE"))->IsNull(),
                          qrySales.FieldByName(S("SALES_STATUS"))->AsString(), reprint);
}

TChangeLayout TReceipt80Data::Change() const {
    if (!SaleFound()) return ChangeLayout(CompletedDeposit, true, QString());
    return ChangeLayout(CompletedDeposit, qrySales.FieldByName(S("SALES_SUSPENDDATE"))->IsNull(),
                        qrySales.FieldByName(S("SALES_STATUS"))->AsString());
}

// Values are matched to names by position, so callers must pass store, counter, transaction and
// then the optional split link, at most four. The result is null both for no row and for a null
// sum, which callers have to handle.
QVariant TReceipt80Data::Sum(const QString &sql, const QVariantList &params) {
    qrytemp.Close();
    qrytemp.SetSQL(sql);
    const QStringList names{S("Store"), S("CtrNo"), S("TransNo"), S("SpLink")};
    for (int i = 0; i < params.size(); ++i) qrytemp.ParamByName(names[i])->Value = params[i];
    qrytemp.Open();
    const QVariant v = qrytemp.IsEmpty() ? QVariant() : qrytemp.Fields(0)->Value();
    qrytemp.Close();
    return v;
}

// A completed deposit gives no sum at all, which differs from zero. Otherwise payments with the
// current split link are Now and those with another link are Previous: with 20.00 under link 1 and
// 30.00 under the current link 2, Previous is 20.00 and Now 30.00. A null sum becomes zero.
std::optional<Currency> TReceipt80Data::DepositSum(TDepositSum which) {
    if (CompletedDeposit) return std::nullopt;
    QString sql = S("Select sum( Pymt_ActPaid ) from Pos_Payment  Where Pymt_Store = :Store and Pymt_CtrNo = :CtrNo "
                    "and Pymt_Transno = :TransNo");
    QVariantList params{Store, CtrNo, TransNoValue()};
    if (!SplitLink.trimmed().isEmpty()) {
        sql += which == TDepositSum::Previous ? S(" and Pymt_spLink <> :SpLink") : S(" and Pymt_spLink = :SpLink");
        params << SplitLink.trimmed();
    }
    const QVariant v = Sum(sql, params);
    return v.isNull() ? Currency() : Currency::FromDouble(v.toDouble());
}

QStringList TReceipt80Data::RemarkLines() const {
    // The lines describe the payment row the query stands on, so the answer changes as the report
    // moves through the payments.
    if (!qryPymt.Active() || qryPymt.IsEmpty()) return {};
    return PaymentRemarkLines(qryPymt, &TdmKELV::MaskCardNumber);
}

QString TReceipt80Data::RedeemedPoints() {
    return RedeemedPointsText(Sum(S("Select sum(sdtl_TotPoint) from Pos_SalesDtl Where Sdtl_Store = :Store "
                                    "and sdtl_CtrNo = :CtrNo and sdtl_TransNo = :TransNo"),
                                  {Store, CtrNo, TransNoValue()}));
}

void TReceipt80Data::SalesCalcFields() {
    auto h = [this](const char *f) { return qrySales.FieldByName(S(f)); };
    const QString customer = h("SALES_CUSTOMERID")->AsString().trimmed();
    // A value is copied only if the loaded row's code equals the sale's customer. The row was
    // loaded by the id given to the prepare call, so a differing id leaves the fields null instead
    // of showing another customer's data.
    auto fromRow = [&customer](TDataSet &ds, const char *key, const char *field) -> QVariant {
        if (customer.isEmpty() || !ds.Active() || ds.IsEmpty()) return QVariant();
        const TField *k = ds.FindField(S(key));
        const TField *f = ds.FindField(S(field));
        if (!k || !f || k->AsString().trimmed() != customer) return QVariant();
        return f->Value();
    };
    const std::pair<const char *, const char *> custFields[] = {
        {"Cust_Desc", "M_DESC"},   {"Cust_Limit", "M_LIMIT"}, {"Cust_Addr1", "M_ADDR1"},
        {"Cust_Addr2", "M_ADDR2"}, {"Cust_Addr3", "M_ADDR3"}, {"Cust_PostCode", "M_POSTCODE"},
        {"Cust_Tel", "M_TEL"},     {"Cust_Fax", "M_FAX"},     {"Cust_Class", "M_CLASS"},
        {"Cust_Type", "M_TYPE"}};
    for (const auto &[calc, column] : custFields) h(calc)->SetValue(fromRow(qryCust, "M_CODE", column));
    const std::pair<const char *, const char *> balFields[] = {
        {"Cust_TDebtAmt", "CB_TDEBTAMT"}, {"Cust_TPrepaidAmt", "CB_TPREPAIDAMT"}, {"Cust_TPoint", "CB_TPOINT"}};
    for (const auto &[calc, column] : balFields) h(calc)->SetValue(fromRow(qryCustBal, "CB_CODE", column));

    const QString status = h("SALES_STATUS")->AsString().trimmed();
    QVariant statusDesc;
    // The status table is opened here only when there is a status to look up. A code that is not
    // found leaves the description without a value.
    if (tblStatusCode.Active() || !status.isEmpty()) {
        if (!tblStatusCode.Active()) tblStatusCode.Open();
        statusDesc = tblStatusCode.Lookup(S("SC_CODE"), {status}, S("SC_DESCRIPTION"));
    }
    h("Sales_Status_Desc")->SetValue(statusDesc);

    // The adjustment carries its own sign: a net of 10.03 with 0.02 gives 10.05, one of 10.02 with
    // -0.02 gives 10.00. The amount in words uses this same figure, so the two cannot differ.
    const Currency net = h("SALES_NETSALES")->AsCurrency() + h("SALES_ROUND_ADJ")->AsCurrency();
    h("NetAfterRound")->SetAsCurrency(net);
    h("NetSalesToWords")->SetAsString(NetAmountInWords(net, DollarWord, CentsWord));
    // The joined name is cut at 100 characters, the size this calculated field was created with.
    h("SALES_CUSTOMERDESCALL")
        ->SetAsString(
            (h("SALES_CUSTOMERDESC")->AsString() + QLatin1Char(' ') + h("SALES_OPENMEMB_NAME")->AsString()).left(100));
}

} // namespace payment
