// Small operations around a sale: the validation prints of a line and of the
// last payment, the void-all slip, voucher status after a sale, payment-type
// lookups, the card-number mask, the error box, text alignment and the
// per-day PLU sales log.
#include "platform/Latin1.h"
#include "sale/dm_KElv.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/ui/UiService.h"
#include "shell/DataRoutines.h"
#include "shell/GenRoutines.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The files handed to the slip station and the receipt printer live in the
// program's log folder.
QString LogFile(const QString &appPath, const QString &name) {
    // The folder name is appended without a separator, so appPath must end with one: "C:/Pos/"
    // gives "C:/Pos/Log". A folder that already exists is no error for mkpath.
    const QString folder = appPath + QStringLiteral("Log");
    if (!QDir().mkpath(folder)) throw EPosError(QStringLiteral("Cannot create ") + folder);
    return folder + QLatin1Char('/') + name;
}

// Replaces the whole file, so nothing of an earlier, longer text stays behind. Any failure throws,
// which keeps the caller from printing a file that was not fully written.
void WriteTextFile(const QString &path, const QString &text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EPosError(QStringLiteral("Cannot write %1: %2").arg(path, f.errorString()));
    const QByteArray data = text.toUtf8();
    // A write may only fill the buffer. The flush brings a disk error out here, where it can still
    // be reported; the closing in the destructor would lose it.
    if (f.write(data) != data.size() || !f.flush())
        throw EPosError(QStringLiteral("Cannot write %1: %2").arg(path, f.errorString()));
}

// One validation line: date, counter, receipt, person, description and
// amount. The description gets what is left of `room` characters after the
// person, receipt and counter texts.
QString ValidationLine(const QDate &date, const QString &counter, const QString &receipt, const QString &person,
                       const QString &description, int room, bool trimDescription, double amount) {
    // Day and month are not padded, the year has two digits: 5 March 2024 becomes 5324.
    const QString datePart =
        QString::number(date.day()) + QString::number(date.month()) + PadNumber(date.year() % 100, 2);
    const QString ctr = StrRight(counter, 3);
    // With room 20, a person of 4 characters, a receipt number of 6 and a counter of 3, the
    // description keeps 20 - 13 = 7 characters. The blanks between the parts and the date and
    // amount are not counted in room.
    QString desc = StrLeft(description, room - int(person.size() + receipt.size() + ctr.size()));
    if (trimDescription) desc = desc.trimmed();
    // An empty part still gets its blanks, so a line without a person shows two in a row.
    return QStringList{datePart, ctr, receipt, person, desc, FormatFloat(QStringLiteral("#0.00"), amount)}.join(
        QLatin1Char(' '));
}

// Blanks around the flag are ignored, but a small "t" counts as off.
bool IsOn(const QString &flag) { return flag.trimmed() == QLatin1String("T"); }

// The payment screen shows the tender amount as the cashier would type it.
void PymtPayAmtChange(TdmKELV &m, TField *f) {
    const QString picture = NumberWithDecimalPlaces ? QStringLiteral("0.00") : QStringLiteral("#0");
    m.TenderView().SetPaymentAmountText(FormatFloat(picture, f->AsFloat()));
}

void TransSdwCalcFields(TdmKELV &m) {
    TDataSet &t = m.tblvTranssdw;
    t.FieldByName(S("ReceiptNo"))->SetAsString(m.DisplayReceiptNo(t.FieldByName(S("SALES_RCPTNO"))->AsInteger()));
}

} // namespace

// Hooks up the calculated receipt number and the payment amount display. The payment dataset may
// have no fields yet at this point, so its handler is set either now or after its open.
void TdmKELV::WireSlipEvents() {
    // The calculated field must exist before the list is first opened.
    if (!tblvTranssdw.FindField(S("ReceiptNo")) && !tblvTranssdw.Active())
        tblvTranssdw.AddCalcField(S("ReceiptNo"), TFieldType::ftString, 30);
    tblvTranssdw.OnCalcFields = [this](TDataSet *) { TransSdwCalcFields(*this); };

    auto wirePayAmt = [this] {
        // FindField lets a payment dataset without this column pass quietly; the handler is then
        // simply not set.
        if (TField *f = tblsPymt.FindField(S("PYMT_PAYAMT")))
            f->OnChange = [this](TField *sender) { PymtPayAmtChange(*this, sender); };
    };
    if (tblsPymt.FindField(S("PYMT_PAYAMT"))) {
        wirePayAmt();
    } else {
        // The payment fields come with the first open; the handler is kept
        // across later reopening.
        auto previous = tblsPymt.AfterOpen;
        // The handler that was there before runs first, so other code hooked to the open keeps
        // working. Both are captured by value because this function has returned by the time the
        // dataset opens.
        tblsPymt.AfterOpen = [previous, wirePayAmt](TDataSet *ds) {
            if (previous) previous(ds);
            wirePayAmt();
        };
    }
}

// ---------------------------------------------------------------- validation slips

void TdmKELV::PrintLineValidation() {
    // Settles a pending edit before the line is read, so that the slip does not show half-entered
    // values.
    TblSalesDtl.CheckBrowseMode();
    if (TblSalesDtl.IsEmpty()) return;
    auto l = [this](const char *f) { return TblSalesDtl.FieldByName(S(f)); };
    const QString line =
        ValidationLine(Clock::Today(), CounterCode(), tblSales.FieldByName(S("SALES_RCPTNO"))->AsString(),
                       l("SDTL_PROMOTERID")->AsString().trimmed(), l("SDTL_SHORTDESC")->AsString(), 20, false,
                       l("SDTL_NETPRICE")->AsFloat());
    // The name is fixed, so each validation print overwrites the file of the one before. The file
    // must be complete before the printer gets its path.
    const QString path = LogFile(m_sysSettings.Paths.AppPath, QStringLiteral("TempTxt.txt"));
    WriteTextFile(path, line + kCrLf);
    Printer().PrintValidationSlip(path);
}

// Only builds the text and leaves it in PaymentValidationList; nothing is printed here.
void TdmKELV::MakePymtValidation() {
    const QString store = CounterStore(), ctr = CounterCode();
    const int transNo = tblSales.FieldByName(S("SALES_TRANSNO"))->AsInteger();
    qryPymt.Close();
    // The inner query finds the highest sequence number among the sale's payments without a close
    // date, and the outer one fetches that row. When there is no such payment the maximum is null
    // and no row comes back. Inner and outer query have parameters of their own, so the same three
    // values are set twice.
    qryPymt.SetSQL(QStringLiteral(
        "Select * from Pos_Payment Where  Pymt_Store = :store and Pymt_CtrNo = :ctrno and Pymt_TransNo = :transno "
        "and Pymt_SeqNo = (Select Max(Pymt_SeqNo) from Pos_Payment Where  Pymt_Store = :store2 and "
        "Pymt_CtrNo = :ctrno2 and Pymt_TransNo = :transno2 and Pymt_CloseDate is null ) "));
    qryPymt.ParamByName(S("store"))->SetAsString(store);
    qryPymt.ParamByName(S("ctrno"))->SetAsString(ctr);
    qryPymt.ParamByName(S("transno"))->SetAsInteger(transNo);
    qryPymt.ParamByName(S("store2"))->SetAsString(store);
    qryPymt.ParamByName(S("ctrno2"))->SetAsString(ctr);
    qryPymt.ParamByName(S("transno2"))->SetAsInteger(transNo);
    qryPymt.Open();
    // Closes the query on the early return, on an error while reading fields and at the normal
    // end.
    struct Closer {
        TQuery &q;
        ~Closer() { q.Close(); }
    } closer{qryPymt};
    // Returns before the list is cleared, so without a payment the list keeps what it held.
    if (qryPymt.IsEmpty()) return;
    PaymentValidationList.clear();
    PaymentValidationList << ValidationLine(Clock::Today(), ctr, tblSales.FieldByName(S("SALES_RCPTNO"))->AsString(),
                                            tblSales.FieldByName(S("SALES_OPERID"))->AsString(),
                                            qryPymt.FieldByName(S("PYMT_PAYBYCODEDESC"))->AsString(), 19, true,
                                            qryPymt.FieldByName(S("PYMT_ACTPAID"))->AsFloat());
}

// Builds the slip for the paper in use, adds it to the receipt text stored with the sale, writes
// the sale and then prints.
void TdmKELV::PrintAllVoidSlip() {
    const QString rcptNo = tblSales.FieldByName(S("RcptNo"))->AsString();
    QStringList parts;
    // The other layout is centred in 20 columns because double-width characters take two of the 40
    // each.
    if (m_sysSettings.Receipt.Receipt40ColOnLPT) {
        parts << PadCenter(QStringLiteral("**   ALL VOID   **"), 40);
        parts << QStringLiteral("REC. NO. ") + rcptNo + kCrLf;
    } else {
        // Angle brackets print the line double width.
        parts << PadCenter(QStringLiteral("<**   ALL VOID   **>"), 20);
        // This part ends with a line break of its own and join adds another, which leaves a blank
        // line under the receipt number.
        parts << QStringLiteral("<") + QStringLiteral("REC. NO. ") + rcptNo + QStringLiteral(">") + kCrLf;
    }
    parts << ComposeReceiptIdLines(false);
    const QString text = parts.join(kCrLf) + kCrLf;

    // The slip goes with the sale before it goes to paper.
    PutHeaderInEdit();
    // The header has to be in edit state before its fields are set, hence the call above.
    tblSales.FieldByName(S("SALES_COMPLETE"))->SetAsString(S("T"));
    TField *rcpt = tblSales.FieldByName(S("SALES_RCPT"));
    // Appends to the stored receipt text, so what the sale printed earlier is kept in front of the
    // void slip.
    rcpt->SetAsString(rcpt->AsString() + kCrLf + text);
    WriteSale();

    // An error while writing the sale leaves this function earlier, so no void slip comes out for
    // a sale that was not stored.
    PrintAllVoidReceipt(text);
}

// ---------------------------------------------------------------- vouchers and payment types

void TdmKELV::UpdateVoucherStatus() {
    // Marks the vouchers that paid for the concluded sale. Does nothing without the back end, with
    // the payments closed or when no sale was concluded.
    if (!dmFBackEnd || !tblsPymt.Active() || ConcludedTransNo.trimmed().isEmpty()) return;
    auto p = [this](const char *f) { return tblsPymt.FieldByName(S(f)); };
    const QString store = CounterStore();
    // Every voucher of the sale is used up, not only one on its first payment.
    QList<std::pair<QString, QString>> vouchers; // type, ID
    TDisabledControls quiet(tblsPymt, true);
    for (tblsPymt.First(); !tblsPymt.Eof(); tblsPymt.Next()) {
        // The numbers are compared as text: a transaction held as "0012" would not match "12".
        // Rows of other sales in the dataset are skipped.
        if (p("PYMT_STORE")->AsString().trimmed() != store ||
            p("PYMT_CTRNO")->AsString().trimmed() != ConcludedCtrNo.trimmed() ||
            p("PYMT_TRANSNO")->AsString().trimmed() != ConcludedTransNo.trimmed())
            continue;
        const QString type = p("PYMT_VCTYPE")->AsString().trimmed();
        if (type == QLatin1String("VST") || type == QLatin1String("VC_ERROR"))
            vouchers << std::pair{type, p("PYMT_VCID")->AsString()};
    }
    // The walk above only collects, so a sale paid without vouchers never starts a transaction on
    // the stock database.
    if (vouchers.isEmpty()) return;
    TDatabase &stk = dmFBackEnd->dbGavStkData;
    TTransaction tr(stk);
    for (const auto &[type, id] : vouchers) {
        // A VST voucher gets status C, while a VC_ERROR voucher loses one from its balance count.
        // The list is not made unique, so an ID found on two VC_ERROR payments counts down twice.
        if (type == QLatin1String("VST"))
            stk.ExecSQL(QStringLiteral("Update mas_Voucher set m_Status = 'C' Where m_ID = ?"), {id});
        else
            stk.ExecSQL(QStringLiteral("Update mas_Voucher set M_BALANCE_COUNT = M_BALANCE_COUNT-1  Where m_ID = ?"),
                        {id});
    }
    // All vouchers are confirmed together; an error on one of them skips the commit for the others
    // as well.
    tr.Commit();
}

// An empty payType tells the caller that the text was not found. asksRemarks is not touched in
// that case, so the caller must give it a starting value.
void TdmKELV::GetListPayType(const QString &selectedText, QString &payType, bool &asksRemarks) {
    payType.clear();
    const bool wasOpen = tblMasLocPymt.Active();
    tblMasLocPymt.Open();
    struct Closer {
        TDataSet &t;
        // A table that was open before the call stays open; one opened here is closed again on
        // every way out.
        bool keep;
        ~Closer() {
            if (!keep) t.Close();
        }
    } closer{tblMasLocPymt, wasOpen};
    if (!tblMasLocPymt.Locate(S("M_DESC"), selectedText.toUpper())) return;
    payType = tblMasLocPymt.FieldByName(S("M_PAYTYPE"))->AsString();
    // One flag set out of the three is enough.
    asksRemarks = IsOn(tblMasLocPymt.FieldByName(S("M_REMARK1"))->AsString()) ||
                  IsOn(tblMasLocPymt.FieldByName(S("M_REMARK2"))->AsString()) ||
                  IsOn(tblMasLocPymt.FieldByName(S("M_REMARK3"))->AsString());
}

// An unknown pay type and a null description both come back as an empty string. The table is left
// open or closed as it was found.
QString TdmKELV::GetPayTypeDesc(const QString &payType) {
    const bool wasOpen = tblMasLocPymt.Active();
    tblMasLocPymt.Open();
    const QVariant desc = tblMasLocPymt.Lookup(S("M_PAYTYPE"), {payType}, S("M_DESC"));
    if (!wasOpen) tblMasLocPymt.Close();
    return desc.isNull() ? QString() : desc.toString();
}

// ---------------------------------------------------------------- text routines

QString TdmKELV::MaskCardNumber(const QString &number) {
    // The last four characters stay readable unless section 4 alone is switched on; then the first
    // four do. With both settings on, section 1 decides.
    const bool first = KelvBool(S("HARDWARE SETTING"), S("MSR MASK SECTION 1"), false);
    const bool fourth = KelvBool(S("HARDWARE SETTING"), S("MSR MASK SECTION 4"), false);
    // A number of 16 characters gets 12 stars, so the masked text is as long as the number. Blanks
    // inside the number count as characters.
    const int hidden = int(number.size()) - 4;
    QString masked;
    if (first || !fourth)
        masked = Replicate(S("*"), hidden) + StrRight(number, 4);
    else
        masked = StrLeft(number, 4) + Replicate(S("*"), hidden);
    return masked.trimmed();
}

// Compares with 0 to 9 directly, so digits of other scripts are dropped along with letters and
// signs: "12-3 4" gives "1234".
QString TdmKELV::DigitsOnly(const QString &text) {
    QString digits;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    return digits;
}

void TdmKELV::ShowErrorDlg(const QString &title, const QString &text) {
    ui::Beep();
    ui::MessageBox(title + QStringLiteral("\n\r") + text, ui::MsgType::Error, ui::mbOK);
}

// The result is exactly width characters: "ab" in 5 with a dot gives "ab...", and a longer text is
// cut on the right.
QString TdmKELV::AlignLeft(const QString &text, int width, QChar fill) {
    const QString t = text.trimmed();
    if (t.size() >= width) return StrLeft(t, width);
    return t + QString(width - t.size(), fill);
}

// Pads in front, so "ab" in 5 with a dot gives "...ab". A text that is too long keeps its left
// part, as in AlignLeft.
QString TdmKELV::AlignRight(const QString &text, int width, QChar fill) {
    const QString t = text.trimmed();
    if (t.size() >= width) return StrLeft(t, width);
    return QString(width - t.size(), fill) + t;
}

// ---------------------------------------------------------------- PLU sales log

void TdmKELV::WritePluSalesLog(const QString &text) {
    if (PluSalesLogPath.isEmpty()) throw EPosError(QStringLiteral("The PLU sales log is not set up"));
    // A fixed locale keeps the AM and PM marks the same whatever language the machine is set to.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QString user = SysUtil ? SysUtil->UserID : QString();
    // With AP in the picture the hours run to 12: 15:04:05 is written as 03:04:05 PM. The user is
    // cut or filled with dots to 10 characters, so "ANN" gives "ANN.......", and the text follows
    // with no blank between.
    const QString line = english.toString(Clock::Now(), QStringLiteral("yyyy-MM-dd hh:mm:ss AP")) + QLatin1Char(' ') +
                         CounterStore() + QLatin1Char(' ') + CounterCode() + QLatin1Char(' ') +
                         StrLeft(user, 10).leftJustified(10, QLatin1Char('.')) + text;
    // The folder is made when the module starts; a day's log may outlive it.
    const QString folder = QFileInfo(PluSalesLogPath).absolutePath();
    if (!QDir().mkpath(folder)) throw EPosError(QStringLiteral("Cannot create ") + folder);
    AppendLine(PluSalesLogPath, line, false);
}

// ---------------------------------------------------------------- deposit and points

bool TdmKELV::IsDepositSuspend() {
    // All the conditions must hold: the tender screen shows change, change and deposit are zero or
    // more, and the sale has status SP.
    if (!TenderView().BalanceShowsChange()) return false;
    auto h = [this](const char *f) { return tblSales.FieldByName(S(f)); };
    return h("SALES_CHANGE")->AsCurrency() >= Currency() && h("SALES_DEPAMT")->AsCurrency() >= Currency() &&
           h("SALES_STATUS")->AsString() == QLatin1String("SP");
}

double TdmKELV::CalcPointsCollected(const QString &ctrNo, const QString &transNo, bool refresh) {
    if (!SysUtil || !SysUtil->CustCalculate) return 0;
    TDatabase &db = *qrytemp.Database();
    if (!db.Connected()) db.Open();
    // A transaction text that is not a number turns into 0 here and raises no error.
    const QVariantList keys = {CounterStore(), ctrNo, transNo.toInt()};
    // Stores each line's total anew from points times quantity, so 2 points and a quantity of 3
    // give 6, and a null counts as 0. Without refresh the sum uses the totals as they were last
    // stored.
    if (refresh)
        db.ExecSQL(QStringLiteral("Update Pos_SalesDtl set SDTL_TOT_POINT_COLLECT = coalesce(SDTL_POINT_COLLECT, 0) * "
                                  "coalesce(SDTL_QTY, 0) Where Sdtl_Store = ? and Sdtl_CtrNo = ? and Sdtl_TransNo = ?"),
                   keys);
    const QVariant sum = db.SelectValue(QStringLiteral("Select sum(SDTL_TOT_POINT_COLLECT) from Pos_SalesDtl Where "
                                                       "Sdtl_Store = ? and Sdtl_CtrNo = ? and Sdtl_TransNo = ?"),
                                        keys);
    // The sum is null when the sale has no lines or none of them has a total.
    if (sum.isNull()) return 0;
    return Rounded(Currency::FromDouble(sum.toDouble())).ToDouble();
}
