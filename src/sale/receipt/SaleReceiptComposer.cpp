// The sale receipt, composed section by section from the sale's view
// (sale/receipt/SaleReceiptSource.h).
#include "sale/receipt/SaleReceiptComposer.h"

#include "devices/CashDrawer.h"
#include "devices/TextPrinter.h"
#include "platform/Latin1.h"
#include "platform/clock/Clock.h"
#include "platform/data/DataSet.h"
#include "platform/data/Database.h"
#include "platform/money/NumberPicture.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "sale/receipt/RoundByMagnitude.h"
#include "sale/tax/TaxIni.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace {

// The line end of the stored texts. Some list entries carry it inside themselves, and ListText
// then turns such an entry into two lines, which is how blank lines are made.
const QString kCrLf = QStringLiteral("\r\n");
const QString kFront = QStringLiteral("FRONT POS SETTING");
const QString kReceipt = QStringLiteral("RECEIPT SETTING");
const QString kTax = QStringLiteral("TAX");

// The layout helpers are named after where the text ends up, so Right pads on the left. Most lines
// add up to the 40 columns of the paper: "SUBTOTAL" has 8 characters and its figure is set with
// Right(..., 32).
QString Right(const QString &text, int width) { return PadLeft(text, width); }
QString Left(const QString &text, int width) { return PadRight(text, width); }
QString Centre(const QString &text, int width) { return PadCenter(text, width); }
QString Rule(const char *c, int n) { return Replicate(S(c), n); }

// A number held as text in the settings or the sale; what does not read as a
// number counts as 0, so a damaged setting prints a zero rather than losing
// the receipt.
double Number(const QString &text) {
    // Thousands separators go first, so "1,250.50" reads as 1250.50. AddChange relies on this when
    // it reads back figures that were already formatted for the receipt.
    const QString t = QString(text).remove(QLatin1Char(',')).trimmed();
    if (t.isEmpty() || !IsFloatText(t)) return 0;
    return ParseAmount(t);
}

Currency R2(Currency x) { return RoundAmount(2, x); }

// A receipt text as list entries: one per line of a text whose lines end in
// CR LF.
QStringList TextLines(const QString &text) {
    if (text.isEmpty()) return {};
    QStringList lines = text.split(kCrLf);
    // A text ending in CR LF splits with one empty piece after the last line end. Just that piece
    // is dropped: "a\r\n\r\n" keeps "a" and one blank line.
    if (lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// The counterpart of TextLines: each entry gets its CR LF, the last one included. Both the on-line
// tail and the archive copy are written through it.
QString ListText(const QStringList &list) {
    QString text;
    for (const QString &line : list) text += line + kCrLf;
    return text;
}

// The customer's row as the receipt shows it: the customer module's query
// when it stands on the customer, else read from the customer table.
struct TCustomerRow {
    // Everything but the code stays empty when the customer cannot be found. A null expire date
    // prints as empty text.
    QString code, desc, ptc;
    QDate expire;
};

// The id must come in trimmed, because it is compared with the trimmed M_CODE. Both callers trim
// it. An unknown customer still gives a row holding the id, so the receipt can print the code with
// an empty name.
TCustomerRow ReadCustomer(const QString &id) {
    TCustomerRow row;
    row.code = id;
    if (dmFCustomer && dmFCustomer->qryCustomer.Active() && !dmFCustomer->qryCustomer.IsEmpty()) {
        TQuery &c = dmFCustomer->qryCustomer;
        TField *code = c.FindField(S("M_CODE"));
        // The module's query may stand on a different customer from the sale's, so its row counts
        // only when the codes match. Otherwise the table is read below.
        if (code && code->AsString().trimmed() == id) {
            // The module's query need not select each of these fields. A field it lacks gives an
            // empty text.
            auto text = [&c](const char *name) {
                TField *f = c.FindField(S(name));
                return f ? f->AsString() : QString();
            };
            row.code = code->AsString();
            row.desc = text("M_DESC");
            row.ptc = text("M_PTC");
            if (TField *e = c.FindField(S("M_EXPIRE")); e && !e->IsNull()) row.expire = e->AsDateTime().date();
            return row;
        }
    }
    TDatabase *app = TDatabase::FindByAlias(S("dbGavApp"));
    // Without the database alias the receipt goes on with the bare customer code.
    if (!app) return row;
    if (!app->Connected()) app->Open();
    TQuery q{S("qryRcptCustomer")};
    q.DatabaseName = S("dbGavApp");
    q.SetSQL(S("Select M_CODE, M_DESC, M_PTC, M_EXPIRE from MAS_CUSTOMER Where M_CODE = :code"));
    q.ParamByName(S("code"))->SetAsString(id);
    q.Open();
    if (!q.IsEmpty()) {
        row.code = q.FieldByName(S("M_CODE"))->AsString();
        row.desc = q.FieldByName(S("M_DESC"))->AsString();
        row.ptc = q.FieldByName(S("M_PTC"))->AsString();
        if (!q.FieldByName(S("M_EXPIRE"))->IsNull()) row.expire = q.FieldByName(S("M_EXPIRE"))->AsDateTime().date();
    }
    q.Close();
    return row;
}

// The customer's point balance (CB_TPOINT).
Currency ReadPointBalance(const QString &id) {
    // Works like ReadCustomer: the open balance query is used if it stands on this customer, else
    // the balance is read from the stock database. Without that database the balance is 0.
    if (dmFCustomer && dmFCustomer->qryCustBalance.Active() && !dmFCustomer->qryCustBalance.IsEmpty()) {
        TQuery &b = dmFCustomer->qryCustBalance;
        TField *code = b.FindField(S("CB_CODE"));
        TField *points = b.FindField(S("CB_TPOINT"));
        if (code && points && code->AsString().trimmed() == id) return points->AsCurrency();
    }
    TDatabase *stock = TDatabase::FindByAlias(S("dbGavStk"));
    if (!stock) return Currency();
    if (!stock->Connected()) stock->Open();
    return Currency::FromDouble(
        stock->SelectValue(S("Select CB_TPOINT from SAL_CUSTOMER_BAL Where CB_CODE = ?"), {id}).toDouble());
}

// The settings a receipt reads: those of Kelv.ini read at every receipt and
// those the screens hold, read here again so the module needs no screen.
struct TReceiptSettings {
    bool salesPerson = false;
    QString taxableLabel[4], exemptLabel[4];
    bool printTaxable = true, printGstSummary = true, printGstValue = false;
    QString gstValueRemark, charTotal;
    bool boldTotal = true, eodCrm = false, showDiscPcn = false, customerExpiry = false;
    QString suspendRemark1;
    int receiptColumn = 40;
    bool onLine = false, initialRemark = false, startGstNo = false;
    QString symbol;
    QString defaultCurrency, balanceCurrency;
    Currency roundTo, minimumChange;
    int codeSequence = 0;
    QString taxDesc[4], taxStatus[4];
    bool method3[4] = {false, false, false, false};

    void Read() {
        salesPerson = KelvBool(kReceipt, S("PRINT SALES PERSON ON RECEIPT"), false);
        // Four tax slots, numbered 1 to 4 in the settings and in the field names of the sale, but
        // 0 to 3 in these arrays.
        for (int k = 0; k < 4; ++k) {
            const QString n = QString::number(k + 1);
            taxableLabel[k] = KelvString(kTax, S("TAXABLE AMOUNT ") + n, S("TAXABLE AMOUNT ") + n);
            // The key and its default differ here: the key is "TAX EXEMPT 1", while the label
            // printed when it is not set is "TAX EXEMPTION 1".
            exemptLabel[k] = KelvString(kTax, S("TAX EXEMPT ") + n, S("TAX EXEMPTION ") + n);
            taxDesc[k] = TTaxIni::Read(S("TAX SETTING"), S("TAX") + n + S(" DESCRIPTION"));
            taxStatus[k] = TTaxIni::Read(S("TAX SETTING"), S("TAX") + n + S(" STATUS"));
            // The method is the fifth character of the status text, as mid counts from 0. A status
            // shorter than five characters gives an empty piece, so the slot does not count as
            // method 3.
            method3[k] = taxStatus[k].mid(4, 1) == QLatin1String("3");
        }
        printTaxable = KelvBool(kTax, S("PRINT TAXABLE AMOUNT"), true);
        printGstSummary = KelvBool(kTax, S("PRINT GST SUMMARY"), true);
        printGstValue = KelvBool(kTax, S("PRINT GST VALUE"), false);
        gstValueRemark = KelvString(kTax, S("PRINT GST VALUE REMARK"), QString());
        charTotal = KelvString(kReceipt, S("CHAR_TOTAL"), S("TOTAL"));
        boldTotal = KelvBool(kReceipt, S("BOLD_TOTAL"), true);
        // Compared with the exact text "T" and not read through KelvBool, so a lower-case "t"
        // leaves it off.
        eodCrm = KelvString(S("POS_INTERFACE"), S("EOD_CRM"), QString()) == QLatin1String("T");
        showDiscPcn = KelvBool(kReceipt, S("SHOW DISC% ON RECEIPT"), false);
        suspendRemark1 = KelvString(kFront, S("SUSPEND REMARK1"), S("Remark1"));
        customerExpiry = KelvBool(kReceipt, S("CUSTOMER EXPIRY DATE"), false);
        receiptColumn = KelvInt(kReceipt, S("RECEIPT COLUMN"), 40);
        onLine = KelvBool(kFront, S("ON-LINE PRINTING"), false);
        initialRemark = KelvBool(kFront, S("USE INITIAL SALES REMARK"), false);
        symbol = KelvString(kFront, S("DISPLAY CURRENCY SYMBOL"), QString());
        startGstNo = KelvBool(kTax, S("START_GST_NO"), false);
        defaultCurrency = KelvString(kFront, S("DEFAULT MULTI CURRENCY"), S("USD"));
        balanceCurrency = KelvString(kFront, S("BALANCE CHANGE CURRENCY"), S("RIEL"));
        // The step for amounts of the second currency. With the default of 100, RoundByMagnitude
        // works at scale 100: 10332 becomes 103.32, is rounded to 103.00 and scaled back to 10300.
        // A text that is not a number gives 0, which leaves amounts unrounded.
        roundTo = Currency::FromDouble(Number(KelvString(kFront, S("BALANCE CHANGE ROUNDTO"), S("100"))));
        // The smallest unit of the default currency handed out as change; AddChange pays what is
        // below it in the second currency. A value of 0 puts the whole change in the second
        // currency.
        minimumChange = Currency::FromDouble(Number(KelvString(kFront, S("MINIMUM CHANGE AMT"), S("1.00"))));
        // A value above 0 makes AddItems reorder the line table, and Compose then puts the usual
        // order back at its end. With 0 or less neither happens.
        codeSequence = KelvInt(kReceipt, S("RECEIPT CODE SEQUENCE"), 0);
    }
};

// One receipt being composed: what the steps share, and the steps in the
// order the receipt is made.
class TReceiptRun {
public:
    // Keeps references to the sale, the record and the parts, which must outlive the run. The
    // totals and lists are built up in the members, so one object serves one receipt.
    TReceiptRun(const TSaleReceiptData &sale, TSaleReceiptRecord &record, ISaleReceiptParts &parts,
                const QString &loanStatus, bool bir, const TReceiptLineHooks *india)
        : d(sale), r(record), parts(parts), loanStatus(loanStatus), bir(bir), india(india) {}

    void Compose();

private:
    const TSaleReceiptData &d;
    TSaleReceiptRecord &r;
    ISaleReceiptParts &parts;
    const QString loanStatus;
    const bool bir;
    const TReceiptLineHooks *const india;

    TReceiptSettings st;
    QString store, ctrNo, transNo, status;
    // Set in BIR mode alone. A voided sale outside BIR mode leaves this false, and Compose
    // recognises it by the status TV instead.
    bool voided = false;
    QString sym;
    // Chooses the plain 40-column form over the form between "<" and ">" in doubleOrPlain.
    bool lpt = false;
    // Units of the second currency for one unit of the default currency: amounts are multiplied by
    // it.
    Currency rate;
    // Three lists: the main receipt, which is stored and archived, the item lines, and the tail
    // for on-line printing. The items are gathered apart because the tail may have to repeat them.
    QStringList receipt, items, tail;
    QString paymentNames = S("ERROR");
    QString savingLine;
    int lineCount = 0;
    double qtyTotal = 0;
    // Read in AddSubtotalDiscount, even when there is no discount, and used by the tax subtotal,
    // the premium, the total and the tail. That step has to run before them.
    Currency gross, subDisc;
    bool anyTax = false;
    // The same total with the tax rounded in two ways: t2 takes the tax to 2 decimals, t to the
    // decimals of the amount picture. With a picture of no decimals and a tax of 1.25, t2 adds
    // 1.25 and t adds 1.
    Currency t2, t;
    int room = 0;
    QString totalDouble, totalPlain;
    bool loan = false, multi = false;
    Currency roundAdj;
    QString roundingLine;
    // The code of the last row in the payment table, whichever split it belongs to. AddChange and
    // the tail show the change of a sale when this is CS.
    QString lastPayCode;
    QString customerId;
    bool pointsByItem = false;
    // Set in AddChange and read later by the deposit data and the tail. A negative value is what
    // is still owed on a deposit.
    Currency change;
    bool balanceShowsChange = false;

    // The header's fields.
    TField *h(const char *name) const { return d.header.FieldByName(S(name)); }
    Currency money(const char *name) const { return h(name)->AsCurrency(); }
    QString text(const char *name) const { return h(name)->AsString(); }

    // An amount to the decimals of the amount picture.
    Currency R(Currency x) const { return RoundAmount(DecimalsOfPicture(d.settings.Formats.AmtPicture), x); }
    // The amount forms of the receipt lines.
    QString Figure(const QString &before, double value) const {
        return TSaleReceiptComposer::Figure(d.settings.Formats.AmtPicture, before, value);
    }
    // A carries the currency symbol, P no prefix at all, and C uses the balance picture, meant for
    // the second currency. B and BV leave out the symbol, and BV puts a minus before the figure.
    QString A(Currency x) const { return Figure(sym + S(" "), x.ToDouble()); }
    QString P(Currency x) const { return Figure(QString(), x.ToDouble()); }
    QString C(Currency x) const { return FormatFloat(d.settings.Formats.BalancePicture, x.ToDouble()); }
    QString B(Currency x) const { return Figure(S(" "), x.ToDouble()); }
    QString BV(Currency x) const { return Figure(S(" -"), x.ToDouble()); }
    // B (or BV on a voided transaction) in BIR mode, A otherwise.
    QString AB(Currency x) const { return bir ? (voided ? BV(x) : B(x)) : A(x); }
    // The first form lays out 20 characters between "<" and ">", the second the full 40 columns.
    // "SUBTOTAL" with a 12-wide figure makes 20, and with a 32-wide figure 40.
    QString doubleOrPlain(const QString &dbl, const QString &plain) const { return lpt ? plain : dbl; }

    bool Begin();
    void PrepareLineQuery();
    void AddHeader();
    void AddCustomerParticulars();
    void AddSuspendRemark();
    void AddItems();
    void AddItem(TDataSet &q, bool &withPurchaseShown);
    void AddCountLine();
    void AddSubtotalDiscount();
    void AddTaxSubtotal();
    void AddSlotTaxLines(QStringList &list, bool always);
    void AddTaxes();
    void AddExemptLines(QStringList &list);
    void AddPremiumLines(QStringList &list);
    void AddTotal();
    QString LoanTitle();
    void FinishVoided();
    void AddDepositLines(QStringList &list);
    void AddRounding();
    void AddTwoCurrencyTotal();
    void ForEachPayment(const std::function<void(TDataSet &)> &row);
    void AddCardLines(QStringList &list, TDataSet &p, bool onLineTail);
    void AddCurrencyNoteLines(QStringList &list, TDataSet &p);
    void AddPayments();
    void AddCustomerPoints();
    void AddChange();
    void AddDepositData(QStringList &list);
    void AddOpenMember(QStringList &list);
    void AddOpenMemberOrBirBlock();
    void AddGstSummary();
    void PrintOnLineTail();
    void StoreAndArchive();
};

// The order of the steps is the order on paper, and later steps also read what earlier ones left
// in the members. TEnd is set up after Begin because the sequence comes from the settings read
// there.
void TReceiptRun::Compose() {
    if (!Begin()) return;
    // The line table gets its usual order back, whichever way the
    // composition ends.
    struct TEnd {
        TTable &lines;
        int sequence;
        // Runs on the normal end, on the early return for a voided sale and when a step throws. No
        // exception may leave the destructor, since one thrown while another is under way would
        // end the program.
        ~TEnd() {
            // Mirrors the test in AddItems: a table that was not reordered is not closed and
            // opened again.
            if (sequence <= 0) return;
            try {
                lines.Close();
                lines.SetIndexFieldNames(S("SDTL_STORE;SDTL_CTRNO;SDTL_TRANSNO;SDTL_SEQNO"));
                lines.Open();
            } catch (...) {
                // The order of the line table is a convenience of the
                // screens; the receipt is already through.
            }
        }
    } end{d.lineTable, st.codeSequence};

    PrepareLineQuery();
    // Fetched here but printed as the last line before storing. A voided sale returns earlier and
    // does not get it.
    savingLine = parts.TotalSavingLine();
    AddHeader();
    AddCustomerParticulars();
    AddSuspendRemark();
    AddItems();
    AddCountLine();
    AddSubtotalDiscount();
    AddTaxSubtotal();
    AddTaxes();
    // The steps that take a list are used twice, here for the receipt and in PrintOnLineTail for
    // the tail.
    AddExemptLines(receipt);
    AddPremiumLines(receipt);
    receipt << Rule("-", 40);
    AddTotal();
    // A voided transaction is finished by the void receipt.
    if (status == QLatin1String("TV")) {
        // The void receipt ends here: no payments, points or change are added, and StoreAndArchive
        // is not reached.
        FinishVoided();
        return;
    }
    AddDepositLines(receipt);
    AddRounding();
    AddTwoCurrencyTotal();
    AddPayments();
    AddCustomerPoints();
    AddChange();
    AddDepositData(receipt);
    AddOpenMemberOrBirBlock();
    if (!bir) {
        AddGstSummary();
        // Has to follow the payments, points and change, because the tail reuses the totals, the
        // rounding line, the customer, the last payment code and the change worked out there.
        if (st.onLine) PrintOnLineTail();
    }
    // The saving the customer made.
    if (!savingLine.isEmpty()) receipt << savingLine;
    StoreAndArchive();
}

// Start values, the drawer, the settings and the sale's keys; false when the
// 80-column printer took the receipt.
bool TReceiptRun::Begin() {
    // The payments are added to this with +=, so without the reset a record used for a second
    // receipt would count its points twice.
    r.pointsEarned = Currency();

    // The drawer opens before anything is composed, so a printer that fails
    // later never keeps the cashier from the money.
    if (d.settings.Devices.KickDrawer && r.drawerToOpen) devices::KickCashDrawerAtSale();

    st.Read();
    // Cleared once the drawer has been dealt with, so that composing again with the same record
    // does not open it a second time.
    r.drawerToOpen = false;

    // The sale's own store and counter win, so a sale of another counter finds its lines. This
    // counter's codes stand in when the sale has none.
    store = text("SALES_STORE").trimmed().isEmpty() ? SysUtil->StoreCode : text("SALES_STORE");
    ctrNo = text("SALES_CTRNO").trimmed().isEmpty() ? SysUtil->CounterCode : text("SALES_CTRNO");
    transNo = text("SALES_TRANSNO");
    status = text("SALES_STATUS").trimmed().toUpper();
    voided = bir && status == QLatin1String("TV");

    // The 80-column printer is asked only when the setting is exactly 80. If it answers false, the
    // receipt is composed in 40 columns after all. In either case the drawer has had its turn.
    if (st.receiptColumn == 80 &&
        parts.Print80ColReceipt(SysUtil->StoreCode, SysUtil->CounterCode, transNo, text("SALES_CUSTOMERID")))
        return false;

    sym = st.symbol;
    lpt = d.settings.Receipt.Receipt40ColOnLPT;
    // An empty or unreadable rate becomes 0, and the amounts converted with it become 0 too.
    rate = Currency::FromDouble(Number(d.balanceChangeRate));
    return true;
}

// The lines of the sale as stored.
void TReceiptRun::PrepareLineQuery() {
    // The query is only prepared here and is opened in AddItems. Sorting on SDTL_WITHPURCHASE
    // right after the keys brings lines with the same value together, so that the heading AddItem
    // prints once stands above the whole group.
    TQuery &q = d.lineQuery;
    q.Close();
    q.SetSQL(S("Select * from POS_SALESDTL Where SDTL_STORE = :STORE and SDTL_CTRNO = :CTRNO and "
               "SDTL_TRANSNO = :TRANSNO order by SDTL_STORE,SDTL_CTRNO,SDTL_TRANSNO,SDTL_WITHPURCHASE,"
               "SDTL_CASHBILLNO,SDTL_PLUNO,SDTL_SEQNO"));
    q.ParamByName(S("STORE"))->SetAsString(store);
    q.ParamByName(S("CTRNO"))->SetAsString(ctrNo);
    // The transaction number is bound as a number, while store and counter are bound as text.
    q.ParamByName(S("TRANSNO"))->SetAsInteger(h("SALES_TRANSNO")->AsInteger());
}

void TReceiptRun::AddHeader() {
    const QStringList header = TextLines(parts.HeaderText());
    receipt << header;
    // The header is kept apart in the record as well, without the BIR number line that may follow
    // it on the receipt.
    r.headerLines = header;
    if (bir) {
        const QString number = parts.BirNumberLine(voided);
        if (!number.isEmpty()) receipt << number;
    }
}

void TReceiptRun::AddCustomerParticulars() {
    // The whole block depends on the customer's tax number; a customer without one gets no
    // particulars here.
    if (text("SALES_CUSTOMERGSTNO").isEmpty()) return;
    // The frame is 1 + 38 + 1 = 40 columns wide.
    receipt << S("+") + Rule("-", 38) + S("+");
    receipt << text("SALES_CUSTOMERDESC");
    // Empty fields are left out, so the address closes up without blank lines.
    for (const char *f : {"SALES_REMARK3", "SALES_OPENMEMB_NAME", "SALES_CUSTOMERADD1", "SALES_CUSTOMERADD2",
                          "SALES_CUSTOMERADD3", "SALES_CUSTOMERADD4"})
        if (!text(f).isEmpty()) receipt << text(f);
    if (!text("SALES_CUSTOMERTEL").isEmpty()) receipt << S("Tel : ") + text("SALES_CUSTOMERTEL");
    if (!text("SALES_CUSTOMERPTC").isEmpty()) receipt << S("Ptc : ") + text("SALES_CUSTOMERPTC");
    if (!text("SALES_CUSTOMERREGNO").isEmpty()) receipt << S("Reg No : ") + text("SALES_CUSTOMERREGNO");
    // The label comes from the first three characters of the first tax's description: "GST 7%"
    // gives "GST No       : ".
    receipt << st.taxDesc[0].left(3).trimmed() + S(" No       : ") + text("SALES_CUSTOMERGSTNO");
    if (st.startGstNo) {
        // In this mode the number printed is the one held in SALES_LOCKER. While it is empty no
        // number line is printed, and the transaction number does not take its place.
        if (!text("SALES_LOCKER").isEmpty())
            receipt << S("Rcpt/Tax No  : ") + SysUtil->StoreCode + S("-") + text("SALES_LOCKER");
    } else {
        // The transaction number is filled with zeros to 10 digits: store S1, counter 02 and
        // transaction 1234 give "S102-0000001234".
        receipt << S("Invoice No.  : ") + SysUtil->StoreCode + SysUtil->CounterCode + S("-") +
                       PadLeft(transNo, 10, S("0"));
    }
}

// The remark the sale was suspended with.
void TReceiptRun::AddSuspendRemark() {
    if (st.initialRemark && !text("SALES_REMARK1").trimmed().isEmpty())
        receipt << Centre(st.suspendRemark1 + text("SALES_REMARK1"), 40);
}

// The items, under a rule and their heading.
void TReceiptRun::AddItems() {
    receipt << Rule("-", 40);
    parts.AddItemHeading(receipt, S("NS"));
    // Changes the order of the shared line table; the destructor in Compose undoes it.
    if (st.codeSequence > 0) SetReceiptItemOrder(d.lineTable, st.codeSequence);
    TQuery &q = d.lineQuery;
    q.Open();
    q.First();

    if (d.addOnItemsPrinted && st.onLine) {
        // Goes into the items and not straight into the receipt, so that a tail repeating the
        // items repeats this heading too.
        items << Right(S("Add On Item..."), 40);
        items << Rule("_", 40) + kCrLf;
    }
    if (d.useOnlineStock) parts.OpenSubDetails();
    // Kept outside the loop and handed to AddItem by reference, so the heading appears once for
    // the receipt and not once for each line.
    bool withPurchaseShown = false;
    for (; !q.Eof(); q.Next()) AddItem(q, withPurchaseShown);
    // Both the hook set and the single hook may be missing, so each is tested before the call.
    if (india && india->AfterLines) india->AfterLines(items);
    receipt << items;
    receipt << Rule(" ", 40);
}

// Adds one sale line to the items: sales person, hook lines, heading, the item itself, discounts,
// reference, remark and serial numbers. Lines filtered out at the top print nothing and stay out
// of the item count and the quantity.
void TReceiptRun::AddItem(TDataSet &q, bool &withPurchaseShown) {
    auto f = [&q](const char *name) { return q.FieldByName(S(name)); };
    // Rows numbered above 10000 are not shown as items; number 10000 itself still is.
    if (f("SDTL_SEQNO")->AsInteger() > 10000) return;
    // With loan status LR the receipt lists just the lines dated today, and a line without a date
    // is left out. The comparison ignores case because this status comes from the caller and,
    // unlike the sale's status, is not turned to upper case.
    if (loanStatus.compare(S("LR"), Qt::CaseInsensitive) == 0) {
        if (f("SDTL_LRDATE")->IsNull() || f("SDTL_LRDATE")->AsDateTime().date() != Clock::Today()) return;
    }
    ++lineCount;
    if (st.salesPerson && !f("SDTL_PROMOTERID")->AsString().trimmed().isEmpty())
        items << S("S/P : ") + f("SDTL_PROMOTERID")->AsString();
    if (india && india->BeforeLine) india->BeforeLine(items, q);
    if (!f("SDTL_WITHPURCHASE")->AsString().isEmpty() && !withPurchaseShown) {
        items << Rule(" ", 40) << d.pwpWording << Rule("-", 27);
        withPurchaseShown = true;
    }
    parts.AddItemLines(items, q, QString());
    const double discPcn = f("SDTL_DISCBYPCN")->AsFloat();
    const Currency discMny = f("SDTL_DISCBYMNY")->AsCurrency();
    // In BIR mode the discount rows below are left out, and the parts add their own rows for the
    // line. The first exemption label goes along because AddExemptLines skips that slot in this
    // mode.
    if (bir) {
        parts.AddBirLineRows(items, q, voided, st.exemptLabel[0]);
    } else {
        // A discount by percent or by amount gives a line, but the figure shown is the amount from
        // SDTL_DISCBYMNY, with its sign turned. Text of 30 and figure of 10 make the 40 columns.
        if (discPcn != 0 || discMny != Currency()) {
            const QString desc = f("SDTL_DISCDESC")->AsString();
            QString left = Right(desc, 30);
            // The percentage is added to the text for "PERIOD OFFER" alone, and only if the
            // setting asks for it.
            if (discPcn != 0 && desc.trimmed() == QLatin1String("PERIOD OFFER") && st.showDiscPcn)
                left = Right(desc + S(" -") + FormatFloat(QString(), discPcn) + S("%"), 30);
            items << left + Right(P(-discMny), 10);
        }
        if (discMny != Currency()) items << Right(S("*** ") + P(R(f("SDTL_NETPRICE")->AsCurrency())) + S(" Nett"), 30);
    }
    if (!f("SDTL_TRANSNO_RF")->AsString().isEmpty()) items << S("RF REF:") + f("SDTL_TRANSNO_RF")->AsString();
    if (!f("SDTL_REMARK")->IsNull()) items << f("SDTL_REMARK")->AsString();
    const QString itemType = f("SDTL_ITEMTYPE")->AsString().trimmed();
    // Item types HM and CP get no serial number lines.
    if (itemType != QLatin1String("HM") && itemType != QLatin1String("CP")) parts.AddSerialNoLines(items, q);
    qtyTotal += f("SDTL_QTY")->AsFloat();
}

// The count line.
void TReceiptRun::AddCountLine() {
    const QString qtyText = S("Qty(s) : ") + FormatQuantity(d.settings.Formats.QtyPicture, qtyTotal);
    const QString countText = S("Item(s) : ") + QString::number(lineCount);
    receipt << Left(countText, 20) + Right(qtyText, 20);
    // The record gets the two texts unpadded and with the quantity first, the other way round from
    // the printed line.
    r.itemQtyLines = QStringList{qtyText, countText};
}

// The subtotal discount.
void TReceiptRun::AddSubtotalDiscount() {
    // Both amounts are read before any test because later steps need them, discount or not.
    gross = money("SALES_GROSS");
    subDisc = money("SALES_SUBTOTALDISCMNY");
    // Two layouts: a discount by percent also shows the amount it was taken from, while a discount
    // by amount alone shows just the subtotal and the discount. With neither, nothing is printed.
    if (h("SALES_SUBTOTALDISCPCN")->AsFloat() != 0) {
        receipt << Rule("-", 40);
        const Currency discountable = R(money("SALES_DISCOUNTABLEAMT"));
        if (bir) {
            receipt << S("SUBTOTAL") + Right(voided ? BV(gross) : B(gross), 32);
            receipt << Left(S("DISCOUNTABLE AMOUNT"), 20) + Right(voided ? BV(discountable) : B(discountable), 20);
            // The sign follows the transaction: a discount of 5.00 is shown as minus 5.00 on a
            // sale and as plain 5.00 on a voided one, where the discount is taken back.
            receipt << Left(text("SALES_DISCDESC"), 20) +
                           Right(Figure(S("  "), (voided ? R(subDisc) : -R(subDisc)).ToDouble()), 20);
        } else {
            receipt << S("SUBTOTAL") + Right(A(gross), 32);
            receipt << Left(S("DISCOUNTABLE AMOUNT"), 20) + Right(Figure(S(" ") + sym, discountable.ToDouble()), 20);
            receipt << Left(text("SALES_DISCDESC"), 20) +
                           Right(Figure(S(" ") + sym + S(" "), (-R(subDisc)).ToDouble()), 20);
        }
    } else if (subDisc != Currency()) {
        receipt << Rule("-", 40);
        if (bir) {
            receipt << S("SUBTOTAL") + Right(voided ? Figure(sym + S(" -"), gross.ToDouble()) : B(gross), 32);
            // The label already says ( - ), so an ordinary sale shows the discount as a positive
            // figure.
            receipt << S("TOTAL DISCOUNT ( - )") + Right(voided ? BV(R(subDisc)) : P(R(subDisc)), 20);
        } else {
            receipt << S("SUBTOTAL") + Right(A(gross), 32);
            receipt << S("TOTAL DISCOUNT ( - )") + Right(Figure(sym, R(subDisc).ToDouble()), 20);
        }
    }
}

// The subtotal above the taxes.
void TReceiptRun::AddTaxSubtotal() {
    // One slot with a taxable or an exempt amount is enough. The result is kept in a member
    // because the tail sets its rule by it.
    for (int k = 1; k <= 4; ++k) {
        // Builds field names such as SALES_TAXABLEAMT1. The joined name is a temporary that lives
        // until the end of the expression, so it has to be used within the same call.
        const QByteArray n = QByteArray::number(k);
        if (money(("SALES_TAXABLEAMT" + n).constData()) != Currency() ||
            money(("SALES_TAXEXEMPT" + n).constData()) != Currency())
            anyTax = true;
    }
    const bool allMethod3 = st.method3[0] && st.method3[1] && st.method3[2] && st.method3[3];
    // The subtotal is dropped when taxable amounts are not printed and all four slots use method
    // 3, because AddSlotTaxLines would then put no tax lines under it in the main part.
    const bool taxSubtotal = anyTax && !(!st.printTaxable && allMethod3);
    if (taxSubtotal) {
        receipt << Rule("-", 40);
        receipt << S("SUBTOTAL") + Right(AB(gross - subDisc), 32);
    }
}

// One slot gives up to two lines, the taxable amount and the tax. The tax line is left out if
// taxable amounts are not printed and the slot uses method 3, unless always is set, as it is for
// the tail.
void TReceiptRun::AddSlotTaxLines(QStringList &list, bool always) {
    for (int k = 0; k < 4; ++k) {
        const QByteArray n = QByteArray::number(k + 1);
        const Currency taxable = money(("SALES_TAXABLEAMT" + n).constData());
        if (taxable == Currency()) continue;
        if (st.printTaxable) {
            const QString label = st.taxableLabel[k];
            // The figure takes what the label leaves of the 40 columns: "TAXABLE AMOUNT 1" has 16
            // characters, so 24 remain. This keeps the right edge straight for labels changed in
            // the settings.
            list << label + PadLeft(A(taxable), 40 - int(label.size()));
        }
        if (always || st.printTaxable || !st.method3[k]) {
            const QString desc = st.taxDesc[k].left(30).trimmed();
            list << desc + PadLeft(A(money(("SALES_TAX" + n).constData())), 40 - int(desc.size()));
        }
    }
}

// The taxes.
void TReceiptRun::AddTaxes() {
    if (bir) {
        QStringList labels;
        for (const QString &l : st.taxableLabel) labels << l;
        parts.AddBirVatSummary(receipt, voided, st.printTaxable, labels);
    } else {
        AddSlotTaxLines(receipt, false);
    }
}

// The exemptions.
void TReceiptRun::AddExemptLines(QStringList &list) {
    for (int k = 0; k < 4; ++k) {
        if (bir && k == 0) continue; // shown under the sale lines
        const Currency exempt = money(("SALES_TAXEXEMPT" + QByteArray::number(k + 1)).constData());
        if (exempt == Currency()) continue;
        const QString label = st.exemptLabel[k];
        // An exemption lowers what is to be paid, so it is shown with its sign turned.
        QString figure = A(-exempt);
        if (bir) figure = voided && k < 3 ? BV(-exempt) : B(-exempt);
        list << label + PadLeft(figure, 40 - int(label.size()));
    }
}

// The premium.
void TReceiptRun::AddPremiumLines(QStringList &list) {
    // Without a premium there is no rule and no extra subtotal either.
    if (money("SALES_PREMIUM") == Currency()) return;
    list << Rule("-", 40);
    // What the sale comes to before the premium: 100.00 gross less 5.00 discount plus 6.65 tax
    // gives 101.65.
    const Currency s = gross - R(subDisc) + R(money("SALES_TAXAMT"));
    list << doubleOrPlain(S("<SUBTOTAL") + Right(A(s), 12) + S(">"), S("SUBTOTAL") + Right(A(s), 32));
    list << S("PREMIUM  ( + )") + Right(A(R(money("SALES_PREMIUM"))), 26);
}

// The total.
void TReceiptRun::AddTotal() {
    // Gross less discount plus tax plus premium, worked from the rounded parts so that it agrees
    // with the figures printed above. The bold form shows t2 and the plain form t.
    t2 = gross - R(subDisc) + R2(money("SALES_TAXAMT")) + R(money("SALES_PREMIUM"));
    t = gross - R(subDisc) + R(money("SALES_TAXAMT")) + R(money("SALES_PREMIUM"));
    const int width = st.boldTotal ? 20 : 40;
    // What is left for the figure beside the label: in bold, with the label "TOTAL", 20 - 5 = 15
    // columns.
    room = width - int(st.charTotal.size());
    auto totalFigure = [&](Currency x) { return voided ? Figure(sym + S(" -"), x.ToDouble()) : A(x); };
    totalDouble = (st.boldTotal ? S("<") : QString()) + st.charTotal +
                  PadLeft(totalFigure(t2), room, st.boldTotal ? S(" >") : S(" "));
    totalPlain = st.charTotal + PadLeft(totalFigure(t), room);
    loan = status == QLatin1String("LO") || status == QLatin1String("LR");
    roundAdj = money("SALES_ROUND_ADJ");
    // The two-currency layout is for ordinary receipts: it is off in BIR mode and when line hooks
    // are given.
    multi = d.multiCurrencyChange && !bir && !india;
    // A loan shows its title in place of a total. In the two-currency layout without a rounding
    // adjustment nothing is printed here, because AddTwoCurrencyTotal prints the total together
    // with its converted figure.
    if (loan) {
        receipt << LoanTitle();
    } else if (!(multi && roundAdj == Currency())) {
        receipt << doubleOrPlain(totalDouble, totalPlain);
        r.grandTotalLines << st.charTotal + PadLeft(A(t2), room);
    }
}

QString TReceiptRun::LoanTitle() {
    // The status given by the caller goes before the one stored with the sale.
    return S("<") + Centre(parts.LoanStatusDesc(loanStatus.isEmpty() ? status : loanStatus), 20) + S(">");
}

void TReceiptRun::FinishVoided() {
    if (st.onLine) {
        // With on-line printing the header is already on the paper, so its lines are taken off the
        // front: one more than the number of header texts, or fewer if the receipt runs out first.
        // Four header texts take off five lines.
        for (qsizetype i = 0; i <= d.headerTexts.size() && !receipt.isEmpty(); ++i) receipt.removeFirst();
    }
    parts.PrintTransVoidReceipt(receipt);
}

// Deposits.
void TReceiptRun::AddDepositLines(QStringList &list) {
    // The deposit asked for now, shown on a suspended sale.
    if (status == QLatin1String("SP") && d.depositRequired != Currency())
        list << S("DEPOSIT") + Right(bir ? B(d.depositRequired) : A(d.depositRequired), 33);
    const bool showsChange = parts.BalanceShowsChange();
    if (showsChange && money("SALES_CHANGE") >= Currency() && money("SALES_DEPAMT") > Currency()) {
        list << S("Deposit Paid") + Right(A(money("SALES_DEPAMT")), 28);
        // What remains after the deposit: net sales of 100.00 with 30.00 paid show a total of
        // 70.00. The block needs a deposit above 0 and a change that is not negative.
        const Currency rest = money("SALES_NETSALES") - money("SALES_DEPAMT");
        list << S("TOTAL") + Right(bir ? B(rest) : A(rest), 35);
    }
}

// Rounding.
void TReceiptRun::AddRounding() {
    // Kept in a member because the tail prints the same line. It carries the currency symbol,
    // while the BIR receipt prints its own form without one.
    roundingLine = Left(S("ROUNDING ADJUSTMENT"), 20) + Right(A(roundAdj), 20);
    if (roundAdj == Currency()) return;
    // The adjustment has its own sign: 10.03 with -0.03 gives 10.00.
    const Currency net = money("SALES_NETSALES") + roundAdj;
    receipt << (bir ? Left(S("ROUNDING ADJUSTMENT"), 20) + Right(B(roundAdj), 20) : roundingLine);
    r.roundingLines = QStringList{roundingLine};
    if (multi) {
        // The rounded total is converted and then rounded again to the step of the second
        // currency: 2.50 at a rate of 4130 is 10325, which a step of 100 makes 10300.
        const QString f = C(RoundByMagnitude(rate * net, st.roundTo));
        receipt << Left(S("TOTAL ROUNDED ") + st.defaultCurrency, 20) + Right(P(net), 20);
        receipt << Left(S("TOTAL ROUNDED ") + st.balanceCurrency, 20) + Right(f, 20);
        receipt << S("  @Rate ") + C(rate);
        receipt << Rule(" ", 40);
    } else {
        receipt << Left(S("TOTAL ROUNDED"), 20) + Right(bir ? B(net) : A(net), 20);
    }
    r.roundingLines = QStringList{Left(S("TOTAL ROUNDED"), 20) + Right(A(net), 20)};
}

// The total in both currencies.
void TReceiptRun::AddTwoCurrencyTotal() {
    // The counterpart of the test in AddTotal. With an adjustment, AddRounding has already shown
    // both currencies, so nothing is repeated here.
    if (!(multi && roundAdj == Currency())) return;
    receipt << doubleOrPlain(totalDouble, totalPlain);
    const QString label = st.charTotal + S(" ") + st.balanceCurrency;
    // Uses t, whose tax has the decimals of the amount picture. A total of 5.03 at a rate of 4100
    // is 20623, shown as 20600 with a step of 100.
    receipt << label + PadLeft(C(RoundByMagnitude(t * rate, st.roundTo)), 40 - int(label.size()));
    receipt << S("  @Rate ") + C(rate);
    receipt << Rule(" ", 40);
}

void TReceiptRun::ForEachPayment(const std::function<void(TDataSet &)> &row) {
    // Moves the cursor of the shared payment table and leaves it at the end. A row function must
    // not move it itself, or rows would be skipped or repeated.
    TTable &p = d.payments;
    for (p.First(); !p.Eof(); p.Next()) row(p);
}

void TReceiptRun::AddCardLines(QStringList &list, TDataSet &p, bool onLineTail) {
    auto pf = [&p](const char *name) { return p.FieldByName(S(name))->AsString(); };
    const QString code = pf("PYMT_PAYBYCODE").trimmed();
    // A payment without a card type is not treated as a card and adds nothing.
    if (pf("PYMT_CC_TYPE").trimmed().isEmpty()) return;
    const QString type = pf("PYMT_CC_TYPE").trimmed();
    // The tail has a shorter form: card number and holder, without the approval code and without a
    // separate form for EW.
    if (onLineTail) {
        list << (code == QLatin1String("EF") ? parts.MaskCardNumber(pf("PYMT_CC_NO")) + S(" (") + type + S(")")
                                             : parts.MaskCardNumber(pf("PYMT_CC_NO")));
        list << pf("PYMT_CC_HOLDER");
        return;
    }
    if (code == QLatin1String("EF")) {
        if (!pf("PYMT_CC_SLIPNO").trimmed().isEmpty()) list << S("APPROVAL CODE:") + Left(pf("PYMT_CC_SLIPNO"), 20);
        list << parts.MaskCardNumber(pf("PYMT_CC_NO")) + S(" (") + type + S(")");
    } else if (code == QLatin1String("EW")) {
        // EW payments show no card number: either the type alone after ">> ", or the slip number
        // followed by the type. The holder is left out for them as well.
        list << (d.epayUseApi ? S(">> ") + type : pf("PYMT_CC_SLIPNO") + S(" (") + type + S(")"));
    } else {
        list << parts.MaskCardNumber(pf("PYMT_CC_NO"));
    }
    if (code != QLatin1String("EW")) list << pf("PYMT_CC_HOLDER");
}

void TReceiptRun::AddCurrencyNoteLines(QStringList &list, TDataSet &p) {
    list << S("Currency Notes : ") + Left(p.FieldByName(S("PYMT_FORCURTYPE"))->AsString().trimmed(), 20);
    // The columns are 9 + 11 + 7 + 13 = 40. A rate of 4100 for 1 is written "4100.000/1.00", which
    // fills the 13 exactly.
    list << S("Tender : ") + Left(P(p.FieldByName(S("PYMT_FORCURTENDER"))->AsCurrency()), 11) + S("Rate : ") +
                Left(FormatFloat(S("##0.000"), p.FieldByName(S("PYMT_FORCURRATE"))->AsFloat()) + S("/") +
                         FormatFloat(S("##0.00"), p.FieldByName(S("PYMT_FORCURPERFORRATE"))->AsFloat()),
                     13);
}

// Payments.
void TReceiptRun::AddPayments() {
    // The table may already be open for the payment screens, so it is opened only when needed and
    // left open.
    if (!d.payments.Active()) d.payments.Open();
    ForEachPayment([&](TDataSet &p) {
        auto pf = [&p](const char *name) { return p.FieldByName(S(name))->AsString(); };
        const QString desc = pf("PYMT_PAYBYCODEDESC").trimmed();
        const bool foreign = pf("PYMT_FORCUR").trimmed() == QLatin1String("T");
        const Currency paid = p.FieldByName(S("PYMT_PAYAMT"))->AsCurrency();
        // Payments of every split add their name here, and the last row read leaves its code
        // behind. The test on the split link below does not affect either.
        paymentNames += S(",") + pf("PYMT_PAYBYCODEDESC");
        lastPayCode = pf("PYMT_PAYBYCODE");
        // Amount lines are printed for the last split alone. The voucher, card and remark lines
        // further down and the points are taken from all the rows.
        if (p.FieldByName(S("PYMT_SPLINK"))->AsInteger() == d.lastSplitLink) {
            if (!multi) {
                const QString line = Left(desc, 20) + Right(bir ? B(paid) : A(paid), 20);
                receipt << line;
                r.paymentLines << line;
            } else if (!foreign) {
                receipt << Left(desc + S(" ") + st.defaultCurrency, 20) + Right(P(paid), 20);
            } else {
                // A foreign payment shows the amount tendered in its own currency; the converted
                // value can follow on a second line.
                receipt << Left(desc + S(" ") + st.balanceCurrency, 20) +
                               Right(C(p.FieldByName(S("PYMT_FORCURTENDER"))->AsCurrency()), 20);
                if (d.displayDefaultCurrency)
                    receipt << Spaces(int(desc.size())) + S("**** ") + st.defaultCurrency + S(" ") +
                                   P(p.FieldByName(S("PYMT_FORCONVERT"))->AsCurrency());
            }
        }
        if (!pf("PYMT_VCTYPE").trimmed().isEmpty() && !pf("PYMT_VCID").trimmed().isEmpty()) receipt << pf("PYMT_VCID");
        // The two-currency layout has already shown the foreign tender above, so the note lines
        // are for the other layouts.
        if (!multi && foreign) AddCurrencyNoteLines(receipt, p);
        AddCardLines(receipt, p, false);
        const QString remarks[3] = {pf("PYMT_REMARK1"), pf("PYMT_REMARK2"), pf("PYMT_REMARK3")};
        if (pf("PYMT_PAYBYCODE").trimmed() == QLatin1String("EW")) {
            for (const QString &rm : remarks)
                if (!rm.isEmpty()) receipt << rm;
        } else {
            // Only the first remark that is not empty gets the label; the others get blanks of the
            // same 10 characters, so the texts line up even when the first remark is empty.
            bool labelled = false;
            for (const QString &rm : remarks) {
                if (rm.isEmpty()) continue;
                receipt << (labelled ? S("        : ") : S("Remark  : ")) + rm;
                labelled = true;
            }
        }
        // With PointCalculation 0 the points come from the payments, with 1 from the items through
        // PointsCollected. The two ways exclude each other, so no points are counted twice.
        if (SysUtil->PointCalculation == 0) r.pointsEarned += p.FieldByName(S("PYMT_POINT"))->AsCurrency();
    });
}

// Customer and points.
void TReceiptRun::AddCustomerPoints() {
    const bool crm = d.crmOn && !bir;
    // Both members are set before the early return, because the tail reads them even when the sale
    // has no customer.
    customerId = text("SALES_CUSTOMERID");
    pointsByItem = (parts.IsDepositSuspend() || status == QLatin1String("NS")) && SysUtil->PointCalculation == 1;
    if (customerId.trimmed().isEmpty()) return;
    if (pointsByItem && !crm) r.pointsEarned = Currency::FromDouble(parts.PointsCollected(ctrNo, transNo, true));
    receipt << Rule("-", 40);
    if (crm) {
        // With CRM on, the name comes from the sale itself and the customer table is not read.
        receipt << S("CUSTOMER :") + Right(customerId, 30);
        receipt << Right(text("SALES_CUSTOMERDESC"), 40);
    } else {
        const TCustomerRow c = ReadCustomer(customerId.trimmed());
        receipt << S("CUSTOMER :") + Right(c.code, 30);
        receipt << Right(c.desc, 40);
        if (!c.ptc.isEmpty()) receipt << Right(c.ptc, 40);
    }
    if ((!crm || india) && SysUtil->CustCalculate) {
        receipt << Rule(" ", 40) << S("LOYALTY POINTS");
        // The balance is taken to hold this sale's points already, so the opening figure is worked
        // backwards: a balance of 120 with 20 earned prints 100, 20 and 120.
        const Currency balance = ReadPointBalance(customerId.trimmed());
        const Currency earned = r.pointsEarned;
        auto pts = [](Currency x) { return FormatFloat(S("#0.00"), x.ToDouble()); };
        if (!st.eodCrm) {
            receipt << S("  OPENING:") + Right(pts(balance - earned), 30);
            receipt << S("  EARNED :") + Right(pts(earned), 30);
            receipt << S("  BALANCE:") + Right(pts(balance), 30);
        } else {
            // In this form the opening balance is dated yesterday and no closing balance is
            // printed.
            receipt << S("  eRM as ") + Clock::Today().addDays(-1).toString(S("dd-MM-yy")) + S(":") +
                           Right(pts(balance - earned), 22);
            receipt << S("  POINT AMOUNT   :") + Right(pts(earned), 22);
        }
    }
    if (crm && !india && d.mirbleShowPoint) {
        // The figure supplied by the CRM replaces the points added up from the payments, in the
        // record as well as on the receipt.
        r.pointsEarned = Currency::FromDouble(Number(d.crmLastPoint));
        const QString label = d.mirblePoint;
        receipt << label + PadLeft(FormatFloat(S("#0.00"), r.pointsEarned.ToDouble()), 40 - int(label.size()));
        receipt << Rule(" ", 40);
    }
}

// Change.
void TReceiptRun::AddChange() {
    change = money("SALES_CHANGE");
    const double changeValue = Number(text("SALES_CHANGE"));
    // Kept for the tail, which makes the same choice for the deposit change.
    balanceShowsChange = parts.BalanceShowsChange();
    // The change is tested as it would print with two decimals, so a remainder such as 0.004 gives
    // no line. It must also be a sale whose last payment was CS and whose net amount is above the
    // deposit.
    if (Number(FormatFloat(S("#.00"), changeValue)) > 0 && money("SALES_NETSALES") > money("SALES_DEPAMT") &&
        lastPayCode.trimmed() == QLatin1String("CS")) {
        const QString changeLine = S("CHANGE") + Right(bir ? B(change) : A(change), 34);
        if (multi) {
            const Currency c = R(change);
            Currency first, rest = c;
            // Splits the change: whole units of the minimum in the default currency, the rest
            // converted. With a minimum of 1.00 and a rate of 4100, a change of 3.35 gives 3.00
            // and 0.35, which is 1435 and prints as 1400 with a step of 100. A minimum of 0 would
            // divide by zero, so it is skipped.
            if (st.minimumChange != Currency()) {
                first = Currency::FromDouble(st.minimumChange.ToDouble() *
                                             std::trunc(c.ToDouble() / st.minimumChange.ToDouble()));
                rest = c - first;
            }
            // Tests the printed form, so a part that would show as zero gets no line.
            if (Number(P(first)) > 0) {
                const QString label = S("  CHANGE ") + st.defaultCurrency;
                receipt << label + PadLeft(P(first), 40 - int(label.size()));
            }
            const QString converted = C(RoundByMagnitude(rate * rest, st.roundTo));
            // The rest may round down to nothing: 0.01 at a rate of 4100 is 41, which a step of
            // 100 turns into 0, and the line is left out.
            if (Number(converted) > 0) {
                const QString label = S("  CHANGE ") + st.balanceCurrency;
                receipt << label + PadLeft(converted, 40 - int(label.size()));
            }
        } else {
            receipt << changeLine;
        }
        // The record gets the change as one amount in the default currency, even when the receipt
        // splits it over two.
        r.changeLines = QStringList{changeLine};
    } else if (status == QLatin1String("SP") && money("SALES_DEPCHANGE") > Currency() && !balanceShowsChange) {
        const QString line =
            S("CHANGE") + Right(bir ? B(money("SALES_DEPCHANGE")) : A(money("SALES_DEPCHANGE")), 34) + kCrLf;
        receipt << line;
        r.changeLines = QStringList{line};
    }
}

// The deposit of a suspended sale.
void TReceiptRun::AddDepositData(QStringList &list) {
    // Printed for a sale with status SP unless the parts report a deposit suspend. It needs the
    // change from AddChange, so it cannot come earlier.
    if (parts.IsDepositSuspend() || status != QLatin1String("SP")) return;
    list << Rule("-", 40) << Left(S("[DEPOSIT DATA]"), 40);
    list << S("Total Amount") + Right(A(money("SALES_NETSALES")), 28);
    // SALES_DEPAMT holds the deposits including the present one: 50.00 in all with 20.00 now gives
    // a prior deposit of 30.00.
    list << S("Prior Deposit") + Right(A(money("SALES_DEPAMT") - d.depositRequired), 27);
    list << S("Deposit Amt") + Right(A(d.depositRequired), 29);
    // What is still owed is held as a negative change, so -50.00 prints as 50.00.
    list << S("New Balance") + Right(A(-change), 29);
    list << kCrLf + S("REMARK(1):") + text("SALES_REMARK1");
    // Ten blanks, the width of "REMARK(1):", so the further remarks line up under the first.
    if (!text("SALES_REMARK2").isEmpty()) list << Spaces(10) + text("SALES_REMARK2");
    if (!text("SALES_REMARK3").isEmpty()) list << Spaces(10) + text("SALES_REMARK3");
    list << kCrLf + doubleOrPlain(S("<") + Centre(S("  * SUSPEND SALES * "), 20) + S(">"),
                                  Centre(S("  * SUSPEND SALES * "), 40));
}

void TReceiptRun::AddOpenMember(QStringList &list) {
    if (text("SALES_OPENMEMB_CODE").isEmpty()) return;
    list << kCrLf + text("SALES_OPENMEMB_TYPE") + S(" : ") + text("SALES_OPENMEMB_CODE");
    list << text("SALES_OPENMEMB_NAME");
}

void TReceiptRun::AddOpenMemberOrBirBlock() {
    if (bir) {
        // The last payment code is passed along, so this has to run after AddPayments.
        const QString excess = parts.BirExcessGcLine(lastPayCode);
        if (!excess.isEmpty()) receipt << excess;
        parts.AddBirCustomerBlock(receipt);
    } else {
        AddOpenMember(receipt);
    }
}

// The GST summary and the GST value.
void TReceiptRun::AddGstSummary() {
    // Both GST parts depend on the first character of the first tax's status being "2". Each then
    // has its own setting.
    const bool gstLayout = st.taxStatus[0].left(1) == QLatin1String("2");
    // The order matters: row k takes its label from tax description k, so the four pairs must stay
    // in step with the four tax slots.
    const char *buckets[4][2] = {{"SALES_GSTAMT_S", "SALES_GSTTAX_S"},
                                 {"SALES_GSTAMT_Z", "SALES_GSTTAX_Z"},
                                 {"SALES_GSTAMT_E", "SALES_GSTTAX_E"},
                                 {"SALES_GSTAMT_O", "SALES_GSTTAX_O"}};
    bool anyBucket = false;
    for (auto &b : buckets) anyBucket = anyBucket || money(b[0]) != Currency();
    if (gstLayout && st.printGstSummary && anyBucket) {
        receipt << kCrLf + Left(S("GST Summary"), 15) + Right(S("Amt(") + sym + S(")"), 10) +
                       Right(S("Tax(") + sym + S(")"), 10);
        for (int k = 0; k < 4; ++k) {
            // Decided by the amount alone: a row whose amount is 0 is left out whatever its tax
            // field holds.
            if (money(buckets[k][0]) == Currency()) continue;
            receipt << Left(st.taxDesc[k].left(15).trimmed(), 15) + Right(B(money(buckets[k][0])), 12) +
                           Right(B(money(buckets[k][1])), 10);
        }
        receipt << S(" ");
    }
    if (gstLayout && st.printGstValue)
        receipt << kCrLf + Left(st.gstValueRemark.trimmed(), 30) + Left(A(money("SALES_GSTTAX_S")), 10);
}

// The tail of a receipt printed line by line: written to its file, printed,
// and the head of the next receipt printed after it.
void TReceiptRun::PrintOnLineTail() {
    // The points are added up again in the payment loop below. Without the reset they would be
    // counted twice, once from AddPayments and once from here.
    r.pointsEarned = Currency();
    // The items are normally on paper before the tail is printed, so they are repeated just for a
    // deposit suspend.
    if (parts.IsDepositSuspend()) tail << items;
    tail << kCrLf + S("Qty(s) : ") + Right(FormatQuantity(d.settings.Formats.QtyPicture, qtyTotal), 11) + S(" ") +
                S("Item(s) : ") + Right(QString::number(lineCount), 7);
    if (h("SALES_SUBTOTALDISCPCN")->AsFloat() != 0 || subDisc != Currency()) {
        tail << Rule("-", 40);
        tail << doubleOrPlain(S("<SUBTOTAL") + Right(A(gross), 12) + S(">"), S("SUBTOTAL") + Right(A(gross), 32));
        if (h("SALES_SUBTOTALDISCPCN")->AsFloat() != 0) {
            tail << Left(S("DISCOUNTABLE AMOUNT"), 20) +
                        Right(Figure(S(" ") + sym, R(money("SALES_DISCOUNTABLEAMT")).ToDouble()), 20);
            tail << Left(text("SALES_DISCDESC"), 20) +
                        Right(Figure(S(" ") + sym + S(" "), (-R(subDisc)).ToDouble()), 20);
        } else {
            tail << S("TOTAL DISCOUNT ( - )") + Right(P(R(subDisc)), 20);
        }
    }
    // The tail's rule follows the amounts alone: it prints its tax lines
    // even where the main part leaves them out.
    if (anyTax) tail << Rule("-", 40);
    AddSlotTaxLines(tail, true);
    AddExemptLines(tail);
    AddPremiumLines(tail);
    tail << Rule("-", 40);
    // Uses the total from AddTotal with the word TOTAL, not the label from the settings.
    tail << (loan ? LoanTitle() : S("TOTAL") + Right(A(t2), 35));
    AddDepositLines(tail);
    if (roundAdj != Currency()) tail << roundingLine;
    ForEachPayment([&](TDataSet &p) {
        auto pf = [&p](const char *name) { return p.FieldByName(S(name))->AsString(); };
        if (p.FieldByName(S("PYMT_SPLINK"))->AsInteger() == d.lastSplitLink)
            tail << Left(pf("PYMT_PAYBYCODEDESC").trimmed(), 20) +
                        Right(A(p.FieldByName(S("PYMT_PAYAMT"))->AsCurrency()), 20);
        if (!pf("PYMT_VCTYPE").trimmed().isEmpty() && !pf("PYMT_VCID").trimmed().isEmpty()) tail << pf("PYMT_VCID");
        if (pf("PYMT_FORCUR").trimmed() == QLatin1String("T")) AddCurrencyNoteLines(tail, p);
        AddCardLines(tail, p, true);
        if (!pf("PYMT_REMARK1").isEmpty()) tail << S("REMARKS : ") + pf("PYMT_REMARK1");
        if (!pf("PYMT_REMARK2").isEmpty()) tail << S("        : ") + pf("PYMT_REMARK2");
        if (!pf("PYMT_REMARK3").isEmpty()) tail << S("        : ") + pf("PYMT_REMARK3");
        if (SysUtil->PointCalculation == 0) r.pointsEarned += p.FieldByName(S("PYMT_POINT"))->AsCurrency();
    });
    // Replaces the sum from the payments before the collected points are printed below.
    if (pointsByItem) r.pointsEarned = Currency::FromDouble(parts.PointsCollected(ctrNo, transNo, true));
    if (!customerId.trimmed().isEmpty()) {
        // The customer and balance are read again here, also with CRM on, where AddCustomerPoints
        // may not have read them.
        const TCustomerRow c = ReadCustomer(customerId.trimmed());
        const Currency balance = ReadPointBalance(customerId.trimmed());
        tail << Rule("-", 40) << Left(S("[CUSTOMER DATA]"), 40);
        tail << S("NAME") + Right(c.desc, 36);
        tail << S("PTC ") + Right(c.ptc, 36);
        tail << S("Collected Point : ") + FormatFloat(QString(), r.pointsEarned.ToDouble());
        tail << S("Total Point : ") + FormatFloat(QString(), balance.ToDouble());
        // The setting is a rate per point: 0.05 with a balance of 120 points gives 6.00.
        if (d.useCustomerCashRebates)
            tail << S("Cash Rebates : ") +
                        A(R(Currency::FromDouble(Number(d.cashRebatesCalculation) * balance.ToDouble())));
        // A customer without an expiry date gets the label with nothing after it.
        if (st.customerExpiry) tail << S("Membership Expire On : ") + c.expire.toString(S("dd/MM/yyyy"));
    }
    if (change > Currency() && lastPayCode.trimmed() == QLatin1String("CS"))
        tail << S("CHANGE") + Right(A(change), 34);
    else if (status == QLatin1String("SP") && money("SALES_DEPCHANGE") > Currency() && !balanceShowsChange)
        tail << S("CHANGE") + Right(A(money("SALES_DEPCHANGE")), 34) + kCrLf;
    AddDepositData(tail);
    AddOpenMember(tail);
    tail << parts.IdLines(false);
    {
        const QString info = parts.PurchaseInfoFor(h("SALES_NETSALES")->AsFloat());
        if (!info.isEmpty()) tail << parts.FillPurchaseInfoTemplate(info);
    }
    tail << parts.DoubleReceiptPart();
    // The file and the printer get the same text. The file is overwritten with each receipt, and
    // if it cannot be opened the tail is still printed from memory.
    const QString tailText = ListText(tail);
    const QString tailFile = AppFile(S("Log/OnLineRp.Txt"));
    QDir().mkpath(QFileInfo(tailFile).path());
    QFile out(tailFile);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(tailText.toLocal8Bit());
    devices::PrintTextBlock(tailText, QString(), false, true, true, true);
    // Leaves the next receipt's head on the paper, which is why FinishVoided takes the header
    // lines off before it prints.
    parts.PrintOnLineHeader(true, false);
}

// Stored with the sale, journalled and printed; then the archive copy, in
// the folder of the sale's own month. A file that cannot be written is
// reported; the sale and its stored receipt stay as they are.
void TReceiptRun::StoreAndArchive() {
    // Comes before the archive copy, so a folder or disk that fails cannot hold up the stored and
    // printed receipt.
    parts.StoreAndPrint(paymentNames, receipt, true, true);
    const QString archive = parts.ArchiveFile();
    QDir().mkpath(QFileInfo(archive).path());
    QFile file(archive);
    const QByteArray bytes = ListText(receipt).toLocal8Bit();
    // Opening, a full write and the flush are checked in turn. The flush matters because write may
    // only fill a buffer, so a full disk can show up there first.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        ui::ShowError(S("Cannot write ") + QDir::toNativeSeparators(archive) + S(": ") + file.errorString());
}

} // namespace

// Joins prefix and picture into one format, so that the formatting places the prefix: "Rs. "
// before "#,##0.00" makes "Rs. " in quotes followed by the picture. An empty prefix uses the
// picture alone.
QString TSaleReceiptComposer::Figure(const QString &amtPicture, const QString &before, double value) {
    if (before.isEmpty()) return FormatFloat(amtPicture, value);
    // The text is quoted so that a symbol holding picture characters ("Rs.")
    // is printed as written and does not move the decimal point.
    const QChar quote = before.contains(QLatin1Char('"')) ? QLatin1Char('\'') : QLatin1Char('"');
    return FormatFloat(quote + before + quote + amtPicture, value);
}

// Each call builds a new run, so totals and lists do not carry over between receipts; what should
// last is written to the record. The line hooks may be null.
void TSaleReceiptComposer::Compose(const QString &loanStatus, bool bir, const TReceiptLineHooks *lines) {
    TReceiptRun(m_sale, m_record, m_parts, loanStatus, bir, lines).Compose();
}
