// The sale receipt: the 40-column text of a concluded, suspended, voided or
// loaned sale, composed line by line, handed to the store-and-print routine
// and kept in the receipt archive. The BIR and India GST formats share this
// composition; their own pieces are in dm_KElv_RcptBir.cpp and
// dm_KElv_RcptIndia.cpp.
#include "sale/dm_KElv.h"

#include "devices/CashDrawer.h"
#include "devices/TextPrinter.h"
#include "platform/clock/Clock.h"
#include "platform/data/DataSet.h"
#include "platform/data/Database.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "sale/RoundByMagnitude.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace {

QString S(const char *text) { return QString::fromLatin1(text); }
const QString kCrLf = QStringLiteral("\r\n");
const QString kFront = QStringLiteral("FRONT POS SETTING");
const QString kReceipt = QStringLiteral("RECEIPT SETTING");
const QString kTax = QStringLiteral("TAX");

QString Right(const QString &text, int width) { return PadLeft(text, width); }
QString Left(const QString &text, int width) { return PadRight(text, width); }
QString Centre(const QString &text, int width) { return PadCenter(text, width); }
QString Rule(const char *c, int n) { return Replicate(S(c), n); }

// A number held as text in the settings or the sale; what does not read as a
// number counts as 0, so a damaged setting prints a zero rather than losing
// the receipt.
double Number(const QString &text) {
    const QString t = QString(text).remove(QLatin1Char(',')).trimmed();
    if (t.isEmpty() || !IsFloatText(t)) return 0;
    return ParseAmount(t);
}

int AmountDecimals() { return DecimalsOfPicture(SysSettings().Formats.AmtPicture); }
Currency R(Currency x) { return RoundAmount(AmountDecimals(), x); }
Currency R2(Currency x) { return RoundAmount(2, x); }

// A receipt text as list entries: one per line of a text whose lines end in
// CR LF.
QStringList TextLines(const QString &text) {
    if (text.isEmpty()) return {};
    QStringList lines = text.split(kCrLf);
    if (lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QString ListText(const QStringList &list) {
    QString text;
    for (const QString &line : list) text += line + kCrLf;
    return text;
}

// The customer's row as the receipt shows it: the customer module's query
// when it stands on the customer, else read from the customer table.
struct TCustomerRow {
    QString code, desc, ptc;
    QDate expire;
};

TCustomerRow ReadCustomer(const QString &id) {
    TCustomerRow row;
    row.code = id;
    if (dmFCustomer && dmFCustomer->qryCustomer.Active() && !dmFCustomer->qryCustomer.IsEmpty()) {
        TQuery &c = dmFCustomer->qryCustomer;
        TField *code = c.FindField(S("M_CODE"));
        if (code && code->AsString().trimmed() == id) {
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
        for (int k = 0; k < 4; ++k) {
            const QString n = QString::number(k + 1);
            taxableLabel[k] = KelvString(kTax, S("TAXABLE AMOUNT ") + n, S("TAXABLE AMOUNT ") + n);
            exemptLabel[k] = KelvString(kTax, S("TAX EXEMPT ") + n, S("TAX EXEMPTION ") + n);
            taxDesc[k] = TdmKELV::ReadTaxIni(S("TAX SETTING"), S("TAX") + n + S(" DESCRIPTION"));
            taxStatus[k] = TdmKELV::ReadTaxIni(S("TAX SETTING"), S("TAX") + n + S(" STATUS"));
            method3[k] = taxStatus[k].mid(4, 1) == QLatin1String("3");
        }
        printTaxable = KelvBool(kTax, S("PRINT TAXABLE AMOUNT"), true);
        printGstSummary = KelvBool(kTax, S("PRINT GST SUMMARY"), true);
        printGstValue = KelvBool(kTax, S("PRINT GST VALUE"), false);
        gstValueRemark = KelvString(kTax, S("PRINT GST VALUE REMARK"), QString());
        charTotal = KelvString(kReceipt, S("CHAR_TOTAL"), S("TOTAL"));
        boldTotal = KelvBool(kReceipt, S("BOLD_TOTAL"), true);
        eodCrm = KelvString(S("POS_INTERFACE"), S("EOD_CRM"), QString()) == QLatin1String("T");
        showDiscPcn = KelvBool(kReceipt, S("SHOW DISC% ON RECEIPT"), false);
        suspendRemark1 = KelvString(kFront, S("SUSPEND REMARK1"), QString());
        customerExpiry = KelvBool(kReceipt, S("CUSTOMER EXPIRY DATE"), false);
        receiptColumn = KelvInt(kReceipt, S("RECEIPT COLUMN"), 40);
        onLine = KelvBool(kFront, S("ON-LINE PRINTING"), false);
        initialRemark = KelvBool(kFront, S("USE INITIAL SALES REMARK"), false);
        symbol = KelvString(kFront, S("DISPLAY CURRENCY SYMBOL"), QString());
        startGstNo = KelvBool(kTax, S("START_GST_NO"), false);
        defaultCurrency = KelvString(kFront, S("DEFAULT MULTI CURRENCY"), S("USD"));
        balanceCurrency = KelvString(kFront, S("BALANCE CHANGE CURRENCY"), S("RIEL"));
        roundTo = Currency::FromDouble(Number(KelvString(kFront, S("BALANCE CHANGE ROUNDTO"), S("100"))));
        minimumChange = Currency::FromDouble(Number(KelvString(kFront, S("MINIMUM CHANGE AMT"), S("1.00"))));
        codeSequence = KelvInt(kReceipt, S("RECEIPT CODE SEQUENCE"), 0);
    }
};

} // namespace

QString TdmKELV::ReceiptFigure(const QString &before, double value) {
    if (before.isEmpty()) return FormatFloat(SysSettings().Formats.AmtPicture, value);
    // The text is quoted so that a symbol holding picture characters ("Rs.")
    // is printed as written and does not move the decimal point.
    const QChar quote = before.contains(QLatin1Char('"')) ? QLatin1Char('\'') : QLatin1Char('"');
    return FormatFloat(quote + before + quote + SysSettings().Formats.AmtPicture, value);
}

void TdmKELV::PrintSaleReceipt(const QString &loanStatus) {
    if (Settings.EnableBir) {
        PrintBirReceipt(loanStatus);
        return;
    }
    if (Settings.EnableIndiaGst) {
        PrintIndiaGstReceipt(loanStatus);
        return;
    }
    ComposeSaleReceipt(loanStatus, false);
}

void TdmKELV::ComposeSaleReceipt(const QString &loanStatus, bool bir, TIndiaGstLines *india) {
    // Start values.
    ReceiptPointsEarned = Currency();
    QString paymentNames = S("ERROR");
    bool withPurchaseShown = false;

    // The drawer opens before anything is composed, so a printer that fails
    // later never keeps the cashier from the money.
    if (SysSettings().Devices.KickDrawer && DrawerToOpen) devices::KickCashDrawerAtSale();

    TReceiptSettings st;
    st.Read();
    DrawerToOpen = false;

    auto h = [this](const char *name) { return tblSales.FieldByName(S(name)); };
    auto money = [&h](const char *name) { return h(name)->AsCurrency(); };
    auto text = [&h](const char *name) { return h(name)->AsString(); };
    const QString store = text("SALES_STORE").trimmed().isEmpty() ? SysUtil->StoreCode : text("SALES_STORE");
    const QString ctrNo = text("SALES_CTRNO").trimmed().isEmpty() ? SysUtil->CounterCode : text("SALES_CTRNO");
    const QString transNo = text("SALES_TRANSNO");
    const QString status = text("SALES_STATUS").trimmed().toUpper();
    const bool voided = bir && status == QLatin1String("TV");

    if (st.receiptColumn == 80 && Printer().Print80ColReceipt(0, false, SysUtil->StoreCode, SysUtil->CounterCode,
                                                              transNo, text("SALES_CUSTOMERID"), false))
        return;

    // The amount forms of the receipt lines.
    const QString sym = st.symbol;
    auto A = [&sym](Currency x) { return ReceiptFigure(sym + S(" "), x.ToDouble()); };
    auto P = [](Currency x) { return ReceiptFigure(QString(), x.ToDouble()); };
    auto C = [](Currency x) { return FormatFloat(SysSettings().Formats.BalancePicture, x.ToDouble()); };
    auto B = [](Currency x) { return ReceiptFigure(S(" "), x.ToDouble()); };
    auto BV = [](Currency x) { return ReceiptFigure(S(" -"), x.ToDouble()); };
    // B (or BV on a voided transaction) in BIR mode, A otherwise.
    auto AB = [&](Currency x) { return bir ? (voided ? BV(x) : B(x)) : A(x); };
    const bool lpt = SysSettings().Receipt.Receipt40ColOnLPT;
    auto doubleOrPlain = [lpt](const QString &dbl, const QString &plain) { return lpt ? plain : dbl; };
    const Currency rate = Currency::FromDouble(Number(BalanceChangeRate));

    QStringList receipt, items, tail;
    // The line table gets its usual order back, whichever way the
    // composition ends.
    struct TEnd {
        TdmKELV *m;
        int sequence;
        ~TEnd() {
            if (sequence <= 0) return;
            try {
                m->TblSalesDtl.Close();
                m->TblSalesDtl.SetIndexFieldNames(S("SDTL_STORE;SDTL_CTRNO;SDTL_TRANSNO;SDTL_SEQNO"));
                m->TblSalesDtl.Open();
            } catch (...) {
                // The order of the line table is a convenience of the
                // screens; the receipt is already through.
            }
        }
    } end{this, st.codeSequence};

    // The lines of the sale as stored.
    qrytemp.Close();
    qrytemp.SetSQL(S("Select * from POS_SALESDTL Where SDTL_STORE = :STORE and SDTL_CTRNO = :CTRNO and "
                     "SDTL_TRANSNO = :TRANSNO order by SDTL_STORE,SDTL_CTRNO,SDTL_TRANSNO,SDTL_WITHPURCHASE,"
                     "SDTL_CASHBILLNO,SDTL_PLUNO,SDTL_SEQNO"));
    qrytemp.ParamByName(S("STORE"))->SetAsString(store);
    qrytemp.ParamByName(S("CTRNO"))->SetAsString(ctrNo);
    qrytemp.ParamByName(S("TRANSNO"))->SetAsInteger(h("SALES_TRANSNO")->AsInteger());

    const QString savingLine = ComposeTotalSavingLine();

    // Header.
    const QStringList header = TextLines(ComposeReceiptHeader());
    receipt << header;
    HeaderLines = header;
    if (bir) {
        const QString number = BirNumberLine(voided);
        if (!number.isEmpty()) receipt << number;
    }

    // Customer particulars.
    if (!text("SALES_CUSTOMERGSTNO").isEmpty()) {
        receipt << S("+") + Rule("-", 38) + S("+");
        receipt << text("SALES_CUSTOMERDESC");
        for (const char *f : {"SALES_REMARK3", "SALES_OPENMEMB_NAME", "SALES_CUSTOMERADD1", "SALES_CUSTOMERADD2",
                              "SALES_CUSTOMERADD3", "SALES_CUSTOMERADD4"})
            if (!text(f).isEmpty()) receipt << text(f);
        if (!text("SALES_CUSTOMERTEL").isEmpty()) receipt << S("Tel : ") + text("SALES_CUSTOMERTEL");
        if (!text("SALES_CUSTOMERPTC").isEmpty()) receipt << S("Ptc : ") + text("SALES_CUSTOMERPTC");
        if (!text("SALES_CUSTOMERREGNO").isEmpty()) receipt << S("Reg No : ") + text("SALES_CUSTOMERREGNO");
        receipt << st.taxDesc[0].left(3).trimmed() + S(" No       : ") + text("SALES_CUSTOMERGSTNO");
        if (st.startGstNo) {
            if (!text("SALES_LOCKER").isEmpty())
                receipt << S("Rcpt/Tax No  : ") + SysUtil->StoreCode + S("-") + text("SALES_LOCKER");
        } else {
            receipt << S("Invoice No.  : ") + SysUtil->StoreCode + SysUtil->CounterCode + S("-") +
                           PadLeft(transNo, 10, S("0"));
        }
    }

    // The remark the sale was suspended with.
    if (st.initialRemark && !text("SALES_REMARK1").trimmed().isEmpty())
        receipt << Centre(st.suspendRemark1 + text("SALES_REMARK1"), 40);

    // The items, under a rule and their heading.
    receipt << Rule("-", 40);
    AddReceiptItemHeading(receipt, S("NS"));
    if (st.codeSequence > 0) SetReceiptItemOrder(TblSalesDtl, st.codeSequence);
    qrytemp.Open();
    qrytemp.First();

    int lineCount = 0;
    double qtyTotal = 0;
    if (AddOnItemsPrinted && st.onLine) {
        items << Right(S("Add On Item..."), 40);
        items << Rule("_", 40) + kCrLf;
    }
    if (UseOnlineStock) OpenSubDtl();
    const QString exemptLabel = st.exemptLabel[0];
    for (; !qrytemp.Eof(); qrytemp.Next()) {
        TDataSet &q = qrytemp;
        auto f = [&q](const char *name) { return q.FieldByName(S(name)); };
        if (f("SDTL_SEQNO")->AsInteger() > 10000) continue;
        if (loanStatus.compare(S("LR"), Qt::CaseInsensitive) == 0) {
            if (f("SDTL_LRDATE")->IsNull() || f("SDTL_LRDATE")->AsDateTime().date() != Clock::Today()) continue;
        }
        ++lineCount;
        if (st.salesPerson && !f("SDTL_PROMOTERID")->AsString().trimmed().isEmpty())
            items << S("S/P : ") + f("SDTL_PROMOTERID")->AsString();
        if (india && india->BeforeLine) india->BeforeLine(items, q);
        if (!f("SDTL_WITHPURCHASE")->AsString().isEmpty() && !withPurchaseShown) {
            items << Rule(" ", 40) << Settings.PwpWording << Rule("-", 27);
            withPurchaseShown = true;
        }
        ComposeItemLines(items, q, QString());
        const double discPcn = f("SDTL_DISCBYPCN")->AsFloat();
        const Currency discMny = f("SDTL_DISCBYMNY")->AsCurrency();
        if (bir) {
            AddBirLineRows(items, q, voided, exemptLabel);
        } else {
            if (discPcn != 0 || discMny != Currency()) {
                const QString desc = f("SDTL_DISCDESC")->AsString();
                QString left = Right(desc, 30);
                if (discPcn != 0 && desc.trimmed() == QLatin1String("PERIOD OFFER") && st.showDiscPcn)
                    left = Right(desc + S(" -") + FormatFloat(QString(), discPcn) + S("%"), 30);
                items << left + Right(P(-discMny), 10);
            }
            if (discMny != Currency())
                items << Right(S("*** ") + P(R(f("SDTL_NETPRICE")->AsCurrency())) + S(" Nett"), 30);
        }
        if (!f("SDTL_TRANSNO_RF")->AsString().isEmpty()) items << S("RF REF:") + f("SDTL_TRANSNO_RF")->AsString();
        if (!f("SDTL_REMARK")->IsNull()) items << f("SDTL_REMARK")->AsString();
        const QString itemType = f("SDTL_ITEMTYPE")->AsString().trimmed();
        if (itemType != QLatin1String("HM") && itemType != QLatin1String("CP")) AddSerialNoRcptLines(items, q);
        qtyTotal += f("SDTL_QTY")->AsFloat();
    }
    if (india && india->AfterLines) india->AfterLines(items);
    receipt << items;
    receipt << Rule(" ", 40);

    // The count line.
    const QString qtyText = S("Qty(s) : ") + FormatFloat(SysSettings().Formats.QtyPicture, qtyTotal);
    const QString countText = S("Item(s) : ") + QString::number(lineCount);
    receipt << Left(countText, 20) + Right(qtyText, 20);
    ItemQtyLines = QStringList{qtyText, countText};

    // The subtotal discount.
    const Currency gross = money("SALES_GROSS");
    const Currency subDisc = money("SALES_SUBTOTALDISCMNY");
    if (h("SALES_SUBTOTALDISCPCN")->AsFloat() != 0) {
        receipt << Rule("-", 40);
        const Currency discountable = R(money("SALES_DISCOUNTABLEAMT"));
        if (bir) {
            receipt << S("SUBTOTAL") + Right(voided ? BV(gross) : B(gross), 32);
            receipt << Left(S("DISCOUNTABLE AMOUNT"), 20) + Right(voided ? BV(discountable) : B(discountable), 20);
            receipt << Left(text("SALES_DISCDESC"), 20) +
                           Right(ReceiptFigure(S("  "), (voided ? R(subDisc) : -R(subDisc)).ToDouble()), 20);
        } else {
            receipt << S("SUBTOTAL") + Right(A(gross), 32);
            receipt << Left(S("DISCOUNTABLE AMOUNT"), 20) +
                           Right(ReceiptFigure(S(" ") + sym, discountable.ToDouble()), 20);
            receipt << Left(text("SALES_DISCDESC"), 20) +
                           Right(ReceiptFigure(S(" ") + sym + S(" "), (-R(subDisc)).ToDouble()), 20);
        }
    } else if (subDisc != Currency()) {
        receipt << Rule("-", 40);
        if (bir) {
            receipt << S("SUBTOTAL") + Right(voided ? ReceiptFigure(sym + S(" -"), gross.ToDouble()) : B(gross), 32);
            receipt << S("TOTAL DISCOUNT ( - )") + Right(voided ? BV(R(subDisc)) : P(R(subDisc)), 20);
        } else {
            receipt << S("SUBTOTAL") + Right(A(gross), 32);
            receipt << S("TOTAL DISCOUNT ( - )") + Right(ReceiptFigure(sym, R(subDisc).ToDouble()), 20);
        }
    }

    // The subtotal above the taxes.
    bool anyTax = false;
    for (int k = 1; k <= 4; ++k) {
        const QByteArray n = QByteArray::number(k);
        if (money(("SALES_TAXABLEAMT" + n).constData()) != Currency() ||
            money(("SALES_TAXEXEMPT" + n).constData()) != Currency())
            anyTax = true;
    }
    const bool allMethod3 = st.method3[0] && st.method3[1] && st.method3[2] && st.method3[3];
    const bool taxSubtotal = anyTax && !(!st.printTaxable && allMethod3);
    if (taxSubtotal) {
        receipt << Rule("-", 40);
        receipt << S("SUBTOTAL") + Right(AB(gross - subDisc), 32);
    }

    // The taxes.
    auto slotTaxLines = [&](QStringList &list, bool always) {
        for (int k = 0; k < 4; ++k) {
            const QByteArray n = QByteArray::number(k + 1);
            const Currency taxable = money(("SALES_TAXABLEAMT" + n).constData());
            if (taxable == Currency()) continue;
            if (st.printTaxable) {
                const QString label = st.taxableLabel[k];
                list << label + PadLeft(A(taxable), 40 - int(label.size()));
            }
            if (always || st.printTaxable || !st.method3[k]) {
                const QString desc = st.taxDesc[k].left(30).trimmed();
                list << desc + PadLeft(A(money(("SALES_TAX" + n).constData())), 40 - int(desc.size()));
            }
        }
    };
    if (bir) {
        QStringList labels;
        for (const QString &l : st.taxableLabel) labels << l;
        AddBirVatSummary(receipt, voided, st.printTaxable, labels);
    } else {
        slotTaxLines(receipt, false);
    }

    // The exemptions.
    auto exemptLines = [&](QStringList &list) {
        for (int k = 0; k < 4; ++k) {
            if (bir && k == 0) continue; // shown under the sale lines
            const Currency exempt = money(("SALES_TAXEXEMPT" + QByteArray::number(k + 1)).constData());
            if (exempt == Currency()) continue;
            const QString label = st.exemptLabel[k];
            QString figure = A(-exempt);
            if (bir) figure = voided && k < 3 ? BV(-exempt) : B(-exempt);
            list << label + PadLeft(figure, 40 - int(label.size()));
        }
    };
    exemptLines(receipt);

    // The premium.
    auto premiumLines = [&](QStringList &list) {
        if (money("SALES_PREMIUM") == Currency()) return;
        list << Rule("-", 40);
        const Currency s = gross - R(subDisc) + R(money("SALES_TAXAMT"));
        list << doubleOrPlain(S("<SUBTOTAL") + Right(A(s), 12) + S(">"), S("SUBTOTAL") + Right(A(s), 32));
        list << S("PREMIUM  ( + )") + Right(A(R(money("SALES_PREMIUM"))), 26);
    };
    premiumLines(receipt);

    receipt << Rule("-", 40);

    // The total.
    const Currency t2 = gross - R(subDisc) + R2(money("SALES_TAXAMT")) + R(money("SALES_PREMIUM"));
    const Currency t = gross - R(subDisc) + R(money("SALES_TAXAMT")) + R(money("SALES_PREMIUM"));
    const int width = st.boldTotal ? 20 : 40;
    const int room = width - int(st.charTotal.size());
    auto totalFigure = [&](Currency x) { return voided ? ReceiptFigure(sym + S(" -"), x.ToDouble()) : A(x); };
    const QString totalDouble = (st.boldTotal ? S("<") : QString()) + st.charTotal +
                                PadLeft(totalFigure(t2), room, st.boldTotal ? S(" >") : S(" "));
    const QString totalPlain = st.charTotal + PadLeft(totalFigure(t), room);
    const bool loan = status == QLatin1String("LO") || status == QLatin1String("LR");
    const Currency roundAdj = money("SALES_ROUND_ADJ");
    const bool multi = Settings.MultiCurrencyChange && !bir && !india;
    auto loanTitle = [&] {
        return S("<") + Centre(LoanStatusDesc(loanStatus.isEmpty() ? status : loanStatus), 20) + S(">");
    };
    if (loan) {
        receipt << loanTitle();
    } else if (!(multi && roundAdj == Currency())) {
        receipt << doubleOrPlain(totalDouble, totalPlain);
        GrandTotalLines << st.charTotal + PadLeft(A(t2), room);
    }

    // A voided transaction is finished by the void receipt.
    if (status == QLatin1String("TV")) {
        if (st.onLine) {
            for (qsizetype i = 0; i <= ReceiptTexts.Header.size() && !receipt.isEmpty(); ++i) receipt.removeFirst();
        }
        PrintTransVoidRcpt(receipt);
        return;
    }

    // Deposits.
    auto depositLines = [&](QStringList &list) {
        if (status == QLatin1String("SP") && DepositRequired != Currency())
            list << S("DEPOSIT") + Right(bir ? B(DepositRequired) : A(DepositRequired), 33);
        const bool balanceShowsChange = TenderView().BalanceShowsChange();
        if (balanceShowsChange && money("SALES_CHANGE") >= Currency() && money("SALES_DEPAMT") > Currency()) {
            list << S("Deposit Paid") + Right(A(money("SALES_DEPAMT")), 28);
            const Currency rest = money("SALES_NETSALES") - money("SALES_DEPAMT");
            list << S("TOTAL") + Right(bir ? B(rest) : A(rest), 35);
        }
    };
    depositLines(receipt);

    // Rounding.
    const QString roundingLine = Left(S("ROUNDING ADJUSTMENT"), 20) + Right(A(roundAdj), 20);
    if (roundAdj != Currency()) {
        const Currency net = money("SALES_NETSALES") + roundAdj;
        receipt << (bir ? Left(S("ROUNDING ADJUSTMENT"), 20) + Right(B(roundAdj), 20) : roundingLine);
        RoundingLines = QStringList{roundingLine};
        if (multi) {
            const QString f = C(RoundByMagnitude(rate * net, st.roundTo));
            receipt << Left(S("TOTAL ROUNDED ") + st.defaultCurrency, 20) + Right(P(net), 20);
            receipt << Left(S("TOTAL ROUNDED ") + st.balanceCurrency, 20) + Right(f, 20);
            receipt << S("  @Rate ") + C(rate);
            receipt << Rule(" ", 40);
        } else {
            receipt << Left(S("TOTAL ROUNDED"), 20) + Right(bir ? B(net) : A(net), 20);
        }
        RoundingLines = QStringList{Left(S("TOTAL ROUNDED"), 20) + Right(A(net), 20)};
    }

    // The total in both currencies.
    if (multi && roundAdj == Currency()) {
        receipt << doubleOrPlain(totalDouble, totalPlain);
        const QString label = st.charTotal + S(" ") + st.balanceCurrency;
        receipt << label + PadLeft(C(RoundByMagnitude(t * rate, st.roundTo)), 40 - int(label.size()));
        receipt << S("  @Rate ") + C(rate);
        receipt << Rule(" ", 40);
    }

    // Payments.
    if (!tblsPymt.Active()) tblsPymt.Open();
    QString lastPayCode;
    auto forEachPayment = [&](const std::function<void(TDataSet &)> &row) {
        for (tblsPymt.First(); !tblsPymt.Eof(); tblsPymt.Next()) row(tblsPymt);
    };
    auto cardLines = [&](QStringList &list, TDataSet &p, bool onLineTail) {
        auto pf = [&p](const char *name) { return p.FieldByName(S(name))->AsString(); };
        const QString code = pf("PYMT_PAYBYCODE").trimmed();
        if (pf("PYMT_CC_TYPE").trimmed().isEmpty()) return;
        const QString type = pf("PYMT_CC_TYPE").trimmed();
        if (onLineTail) {
            list << (code == QLatin1String("EF") ? MaskCardNumber(pf("PYMT_CC_NO")) + S(" (") + type + S(")")
                                                 : MaskCardNumber(pf("PYMT_CC_NO")));
            list << pf("PYMT_CC_HOLDER");
            return;
        }
        if (code == QLatin1String("EF")) {
            if (!pf("PYMT_CC_SLIPNO").trimmed().isEmpty()) list << S("APPROVAL CODE:") + Left(pf("PYMT_CC_SLIPNO"), 20);
            list << MaskCardNumber(pf("PYMT_CC_NO")) + S(" (") + type + S(")");
        } else if (code == QLatin1String("EW")) {
            list << (Settings.EpayUseApi ? S(">> ") + type : pf("PYMT_CC_SLIPNO") + S(" (") + type + S(")"));
        } else {
            list << MaskCardNumber(pf("PYMT_CC_NO"));
        }
        if (code != QLatin1String("EW")) list << pf("PYMT_CC_HOLDER");
    };
    auto currencyNoteLines = [&](QStringList &list, TDataSet &p) {
        list << S("Currency Notes : ") + Left(p.FieldByName(S("PYMT_FORCURTYPE"))->AsString().trimmed(), 20);
        list << S("Tender : ") + Left(P(p.FieldByName(S("PYMT_FORCURTENDER"))->AsCurrency()), 11) + S("Rate : ") +
                    Left(FormatFloat(S("##0.000"), p.FieldByName(S("PYMT_FORCURRATE"))->AsFloat()) + S("/") +
                             FormatFloat(S("##0.00"), p.FieldByName(S("PYMT_FORCURPERFORRATE"))->AsFloat()),
                         13);
    };
    forEachPayment([&](TDataSet &p) {
        auto pf = [&p](const char *name) { return p.FieldByName(S(name))->AsString(); };
        const QString desc = pf("PYMT_PAYBYCODEDESC").trimmed();
        const bool foreign = pf("PYMT_FORCUR").trimmed() == QLatin1String("T");
        const Currency paid = p.FieldByName(S("PYMT_PAYAMT"))->AsCurrency();
        paymentNames += S(",") + pf("PYMT_PAYBYCODEDESC");
        lastPayCode = pf("PYMT_PAYBYCODE");
        if (p.FieldByName(S("PYMT_SPLINK"))->AsInteger() == LastSplitLink) {
            if (!multi) {
                const QString line = Left(desc, 20) + Right(bir ? B(paid) : A(paid), 20);
                receipt << line;
                PaymentLines << line;
            } else if (!foreign) {
                receipt << Left(desc + S(" ") + st.defaultCurrency, 20) + Right(P(paid), 20);
            } else {
                receipt << Left(desc + S(" ") + st.balanceCurrency, 20) +
                               Right(C(p.FieldByName(S("PYMT_FORCURTENDER"))->AsCurrency()), 20);
                if (Settings.DisplayDefaultCurrency)
                    receipt << Spaces(int(desc.size())) + S("**** ") + st.defaultCurrency + S(" ") +
                                   P(p.FieldByName(S("PYMT_FORCONVERT"))->AsCurrency());
            }
        }
        if (!pf("PYMT_VCTYPE").trimmed().isEmpty() && !pf("PYMT_VCID").trimmed().isEmpty()) receipt << pf("PYMT_VCID");
        if (!multi && foreign) currencyNoteLines(receipt, p);
        cardLines(receipt, p, false);
        const QString remarks[3] = {pf("PYMT_REMARK1"), pf("PYMT_REMARK2"), pf("PYMT_REMARK3")};
        if (pf("PYMT_PAYBYCODE").trimmed() == QLatin1String("EW")) {
            for (const QString &r : remarks)
                if (!r.isEmpty()) receipt << r;
        } else {
            bool labelled = false;
            for (const QString &r : remarks) {
                if (r.isEmpty()) continue;
                receipt << (labelled ? S("        : ") : S("Remark  : ")) + r;
                labelled = true;
            }
        }
        if (SysUtil->PointCalculation == 0) ReceiptPointsEarned += p.FieldByName(S("PYMT_POINT"))->AsCurrency();
    });

    // Customer and points.
    const bool crm = Settings.CrmOn && !bir;
    const QString customerId = text("SALES_CUSTOMERID");
    const bool pointsByItem = (IsDepositSuspend() || status == QLatin1String("NS")) && SysUtil->PointCalculation == 1;
    if (!customerId.trimmed().isEmpty()) {
        if (pointsByItem && !crm) ReceiptPointsEarned = Currency::FromDouble(CalcPointsCollected(ctrNo, transNo, true));
        receipt << Rule("-", 40);
        if (crm) {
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
            const Currency balance = ReadPointBalance(customerId.trimmed());
            const Currency earned = ReceiptPointsEarned;
            auto pts = [](Currency x) { return FormatFloat(S("#0.00"), x.ToDouble()); };
            if (!st.eodCrm) {
                receipt << S("  OPENING:") + Right(pts(balance - earned), 30);
                receipt << S("  EARNED :") + Right(pts(earned), 30);
                receipt << S("  BALANCE:") + Right(pts(balance), 30);
            } else {
                receipt << S("  eRM as ") + Clock::Today().addDays(-1).toString(S("dd-MM-yy")) + S(":") +
                               Right(pts(balance - earned), 22);
                receipt << S("  POINT AMOUNT   :") + Right(pts(earned), 22);
            }
        }
        if (crm && !india && Settings.MirbleShowPoint) {
            ReceiptPointsEarned = Currency::FromDouble(Number(CrmLastPoint));
            const QString label = Settings.MirblePoint;
            receipt << label + PadLeft(FormatFloat(S("#0.00"), ReceiptPointsEarned.ToDouble()), 40 - int(label.size()));
            receipt << Rule(" ", 40);
        }
    }

    // Change.
    const Currency change = money("SALES_CHANGE");
    const double changeValue = Number(text("SALES_CHANGE"));
    const bool balanceShowsChange = TenderView().BalanceShowsChange();
    if (Number(FormatFloat(S("#.00"), changeValue)) > 0 && money("SALES_NETSALES") > money("SALES_DEPAMT") &&
        lastPayCode.trimmed() == QLatin1String("CS")) {
        const QString changeLine = S("CHANGE") + Right(bir ? B(change) : A(change), 34);
        if (multi) {
            const Currency c = R(change);
            Currency first, rest = c;
            if (st.minimumChange != Currency()) {
                first = Currency::FromDouble(st.minimumChange.ToDouble() *
                                             std::trunc(c.ToDouble() / st.minimumChange.ToDouble()));
                rest = c - first;
            }
            if (Number(P(first)) > 0) {
                const QString label = S("  CHANGE ") + st.defaultCurrency;
                receipt << label + PadLeft(P(first), 40 - int(label.size()));
            }
            const QString converted = C(RoundByMagnitude(rate * rest, st.roundTo));
            if (Number(converted) > 0) {
                const QString label = S("  CHANGE ") + st.balanceCurrency;
                receipt << label + PadLeft(converted, 40 - int(label.size()));
            }
        } else {
            receipt << changeLine;
        }
        ChangeLines = QStringList{changeLine};
    } else if (status == QLatin1String("SP") && money("SALES_DEPCHANGE") > Currency() && !balanceShowsChange) {
        const QString line =
            S("CHANGE") + Right(bir ? B(money("SALES_DEPCHANGE")) : A(money("SALES_DEPCHANGE")), 34) + kCrLf;
        receipt << line;
        ChangeLines = QStringList{line};
    }

    // The deposit of a suspended sale.
    auto depositData = [&](QStringList &list) {
        if (IsDepositSuspend() || status != QLatin1String("SP")) return;
        list << Rule("-", 40) << Left(S("[DEPOSIT DATA]"), 40);
        list << S("Total Amount") + Right(A(money("SALES_NETSALES")), 28);
        list << S("Prior Deposit") + Right(A(money("SALES_DEPAMT") - DepositRequired), 27);
        list << S("Deposit Amt") + Right(A(DepositRequired), 29);
        list << S("New Balance") + Right(A(-change), 29);
        list << kCrLf + S("REMARK(1):") + text("SALES_REMARK1");
        if (!text("SALES_REMARK2").isEmpty()) list << Spaces(10) + text("SALES_REMARK2");
        if (!text("SALES_REMARK3").isEmpty()) list << Spaces(10) + text("SALES_REMARK3");
        list << kCrLf + doubleOrPlain(S("<") + Centre(S("  * SUSPEND SALES * "), 20) + S(">"),
                                      Centre(S("  * SUSPEND SALES * "), 40));
    };
    depositData(receipt);
    auto openMember = [&](QStringList &list) {
        if (text("SALES_OPENMEMB_CODE").isEmpty()) return;
        list << kCrLf + text("SALES_OPENMEMB_TYPE") + S(" : ") + text("SALES_OPENMEMB_CODE");
        list << text("SALES_OPENMEMB_NAME");
    };
    if (bir) {
        const QString excess = BirExcessGcLine(lastPayCode);
        if (!excess.isEmpty()) receipt << excess;
        AddBirCustomerBlock(receipt);
    } else {
        openMember(receipt);
    }

    if (!bir) {
        // GST summary.
        const bool gstLayout = st.taxStatus[0].left(1) == QLatin1String("2");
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
                if (money(buckets[k][0]) == Currency()) continue;
                receipt << Left(st.taxDesc[k].left(15).trimmed(), 15) + Right(B(money(buckets[k][0])), 12) +
                               Right(B(money(buckets[k][1])), 10);
            }
            receipt << S(" ");
        }
        // GST value.
        if (gstLayout && st.printGstValue)
            receipt << kCrLf + Left(st.gstValueRemark.trimmed(), 30) + Left(A(money("SALES_GSTTAX_S")), 10);

        // The tail of a receipt printed line by line.
        if (st.onLine) {
            ReceiptPointsEarned = Currency();
            if (IsDepositSuspend()) tail << items;
            tail << kCrLf + S("Qty(s) : ") + Right(FormatFloat(SysSettings().Formats.QtyPicture, qtyTotal), 11) +
                        S(" ") + S("Item(s) : ") + Right(QString::number(lineCount), 7);
            if (h("SALES_SUBTOTALDISCPCN")->AsFloat() != 0 || subDisc != Currency()) {
                tail << Rule("-", 40);
                tail << doubleOrPlain(S("<SUBTOTAL") + Right(A(gross), 12) + S(">"),
                                      S("SUBTOTAL") + Right(A(gross), 32));
                if (h("SALES_SUBTOTALDISCPCN")->AsFloat() != 0) {
                    tail << Left(S("DISCOUNTABLE AMOUNT"), 20) +
                                Right(ReceiptFigure(S(" ") + sym, R(money("SALES_DISCOUNTABLEAMT")).ToDouble()), 20);
                    tail << Left(text("SALES_DISCDESC"), 20) +
                                Right(ReceiptFigure(S(" ") + sym + S(" "), (-R(subDisc)).ToDouble()), 20);
                } else {
                    tail << S("TOTAL DISCOUNT ( - )") + Right(P(R(subDisc)), 20);
                }
            }
            // The tail's rule follows the amounts alone: it prints its tax
            // lines even where the main part leaves them out.
            if (anyTax) tail << Rule("-", 40);
            slotTaxLines(tail, true);
            exemptLines(tail);
            premiumLines(tail);
            tail << Rule("-", 40);
            tail << (loan ? loanTitle() : S("TOTAL") + Right(A(t2), 35));
            depositLines(tail);
            if (roundAdj != Currency()) tail << roundingLine;
            forEachPayment([&](TDataSet &p) {
                auto pf = [&p](const char *name) { return p.FieldByName(S(name))->AsString(); };
                if (p.FieldByName(S("PYMT_SPLINK"))->AsInteger() == LastSplitLink)
                    tail << Left(pf("PYMT_PAYBYCODEDESC").trimmed(), 20) +
                                Right(A(p.FieldByName(S("PYMT_PAYAMT"))->AsCurrency()), 20);
                if (!pf("PYMT_VCTYPE").trimmed().isEmpty() && !pf("PYMT_VCID").trimmed().isEmpty())
                    tail << pf("PYMT_VCID");
                if (pf("PYMT_FORCUR").trimmed() == QLatin1String("T")) currencyNoteLines(tail, p);
                cardLines(tail, p, true);
                if (!pf("PYMT_REMARK1").isEmpty()) tail << S("REMARKS : ") + pf("PYMT_REMARK1");
                if (!pf("PYMT_REMARK2").isEmpty()) tail << S("        : ") + pf("PYMT_REMARK2");
                if (!pf("PYMT_REMARK3").isEmpty()) tail << S("        : ") + pf("PYMT_REMARK3");
                if (SysUtil->PointCalculation == 0) ReceiptPointsEarned += p.FieldByName(S("PYMT_POINT"))->AsCurrency();
            });
            if (pointsByItem) ReceiptPointsEarned = Currency::FromDouble(CalcPointsCollected(ctrNo, transNo, true));
            if (!customerId.trimmed().isEmpty()) {
                const TCustomerRow c = ReadCustomer(customerId.trimmed());
                const Currency balance = ReadPointBalance(customerId.trimmed());
                tail << Rule("-", 40) << Left(S("[CUSTOMER DATA]"), 40);
                tail << S("NAME") + Right(c.desc, 36);
                tail << S("PTC ") + Right(c.ptc, 36);
                tail << S("Collected Point : ") + FormatFloat(QString(), ReceiptPointsEarned.ToDouble());
                tail << S("Total Point : ") + FormatFloat(QString(), balance.ToDouble());
                if (Settings.UseCustomerCashRebates)
                    tail << S("Cash Rebates : ") + A(R(Currency::FromDouble(Number(Settings.CashRebatesCalculation) *
                                                                            balance.ToDouble())));
                if (st.customerExpiry) tail << S("Membership Expire On : ") + c.expire.toString(S("dd/MM/yyyy"));
            }
            if (change > Currency() && lastPayCode.trimmed() == QLatin1String("CS"))
                tail << S("CHANGE") + Right(A(change), 34);
            else if (status == QLatin1String("SP") && money("SALES_DEPCHANGE") > Currency() && !balanceShowsChange)
                tail << S("CHANGE") + Right(A(money("SALES_DEPCHANGE")), 34) + kCrLf;
            depositData(tail);
            openMember(tail);
            tail << ComposeReceiptIdLines(false);
            const QString info = ScreenView().PurchaseInfoText(h("SALES_NETSALES")->AsFloat());
            if (!info.isEmpty()) tail << FillPurchaseInfoTemplate(info);
            tail << ComposeDoubleReceiptPart();
            const QString tailText = ListText(tail);
            const QString tailFile = AppFile(S("Log/OnLineRp.Txt"));
            QDir().mkpath(QFileInfo(tailFile).path());
            QFile out(tailFile);
            if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(tailText.toLocal8Bit());
            devices::PrintTextBlock(tailText, QString(), false, true, true, true);
            PrintReceiptHeader(true, false);
        }
    }

    // The saving the customer made.
    if (!savingLine.isEmpty()) receipt << savingLine;

    // Stored with the sale, journalled and printed.
    StoreAndPrintReceipt(paymentNames, receipt, true, true);

    // The archive copy, in the folder of the sale's own month. A
    // file that cannot be written is reported; the sale and its stored
    // receipt stay as they are.
    const QString archive = ReceiptArchiveFile();
    QDir().mkpath(QFileInfo(archive).path());
    QFile file(archive);
    const QByteArray bytes = ListText(receipt).toLocal8Bit();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        ui::ShowError(S("Cannot write ") + QDir::toNativeSeparators(archive) + S(": ") + file.errorString());
}
