// The transaction-void receipt, the printing of the "ALL VOID" receipt, the
// loan texts and the counter's running void number.
#include "platform/Latin1.h"
#include "sale/dm_KElv.h"

#include "devices/TextPrinter.h"
#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "platform/ui/UiService.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <exception>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kReceipt = QStringLiteral("RECEIPT SETTING");

// The display currency symbol, a blank and the amount. The symbol is quoted
// in the picture so that a symbol holding "#", "0", "." or "," is printed as
// it stands.
QString AmountText(double value) {
    const QString symbol = KelvString(S("FRONT POS SETTING"), S("DISPLAY CURRENCY SYMBOL"), QString());
    const QChar quote = symbol.contains(QLatin1Char('"')) ? QLatin1Char('\'') : QLatin1Char('"');
    const QString picture = symbol.isEmpty() ? S(" #,0.00") : quote + symbol + quote + S(" #,0.00");
    return FormatFloat(picture, value);
}

// The two columns of a receipt amount line.
QString AmountLine(const QString &label, const QString &amount) { return PadRight(label, 20) + PadLeft(amount, 20); }

// Closes the query and lets go of the database it was pointed at, whatever
// happened while it ran.
struct BorrowedQuery {
    TQuery &query;
    BorrowedQuery(TQuery &q, const QString &alias) : query(q) { query.DatabaseName = alias; }
    ~BorrowedQuery() {
        query.Close();
        query.UnPrepare();
        query.DatabaseName.clear();
    }
    BorrowedQuery(const BorrowedQuery &) = delete;
    BorrowedQuery &operator=(const BorrowedQuery &) = delete;
};

} // namespace

void TdmKELV::PrintAllVoidReceipt(const QString &text) {
    // The void is stored by now: a file or printer that fails is told to
    // the cashier and undoes nothing.
    const QString file = AppFile(S("Log/TempRcpt.Txt"));
    const QString error = WriteReceiptTextFile(file, text);
    const bool onLine = KelvBool(S("FRONT POS SETTING"), S("ON-LINE PRINTING"), false);
    if (!error.isEmpty()) {
        ui::ShowError(S("Cannot write ") + QDir::toNativeSeparators(file) + S(": ") + error +
                      S("\nThe void is stored; its receipt was not printed."));
    } else if (KelvInt(kReceipt, S("RECEIPT COLUMN"), 40) == 40) {
        try {
            if (m_sysSettings.Receipt.Receipt40ColOnLPT) {
                static const QRegularExpression lineBreak(S("\r\n|\n"));
                QStringList lines = text.split(lineBreak);
                if (text.endsWith(QLatin1Char('\n'))) lines.removeLast();
                devices::TextPrinterWindows().PrintReceiptOnPage(lines);
            } else {
                devices::PrintTextReceipt(false, file, !onLine, true,
                                          KelvBool(kReceipt, S("ASKING FOR PRINT RECEIPT"), false), QString(), true,
                                          true, true, true, false, 0);
            }
        } catch (const EAbort &) {
            throw;
        } catch (const std::exception &e) {
            ui::ShowError(S("The receipt was not printed: ") + QString::fromLocal8Bit(e.what()) +
                          S("\nThe void is stored; its receipt can be printed again."));
        }
    }
    if (onLine) PrintReceiptHeader(true, false);
}

void TdmKELV::PrintTransVoidRcpt(QStringList &receipt) {
    auto h = [this](const char *f) { return tblSales.FieldByName(S(f)); };
    const bool birVoid = Settings.EnableBir && h("SALES_STATUS")->AsString().trimmed() == S("TV");

    const double rounding = h("SALES_ROUND_ADJ")->AsFloat();
    if (rounding != 0) receipt << AmountLine(S("ROUNDING ADJUSTMENT"), AmountText(rounding));

    if (tblsPymt.Active()) {
        auto p = [this](const char *f) { return tblsPymt.FieldByName(S(f)); };
        TDisabledControls quiet(tblsPymt, true);
        for (tblsPymt.First(); !tblsPymt.Eof(); tblsPymt.Next()) {
            const QString desc = p("PYMT_PAYBYCODEDESC")->AsString().trimmed();
            const double paid = p("PYMT_ACTPAID")->AsFloat();
            // A BIR void shows what it takes back: the payments as negatives.
            receipt << AmountLine(desc, birVoid ? FormatFloat(S(" -#,0.00"), paid) : AmountText(paid));
            if (!p("PYMT_VCTYPE")->AsString().trimmed().isEmpty() && !p("PYMT_VCID")->AsString().trimmed().isEmpty())
                receipt << p("PYMT_VCID")->AsString();
        }
    }

    receipt << kCrLf;
    receipt << S("<* TRANSACTION VOID *>");
    QString reference;
    if (Settings.EnableBir)
        reference = S("REF. ") + KelvString(kReceipt, S("INVOICE# DISPLAY"), S("INVOICE#: ")) +
                    PadNumber(Settings.ReceiptCounterResetNo, 4) + S("-") +
                    PadNumber(h("SALES_RCPTNO")->AsInteger(), 10);
    else
        reference = S("RCPT NO. ") + h("RcptNo")->AsString().trimmed();
    receipt << PadCenter(reference, 40);

    StoreAndPrintReceipt(S("ERROR"), receipt, false, false);
}

QString TdmKELV::LoanStatusDesc(const QString &code) {
    const QString upper = code.trimmed().toUpper();
    if (upper != S("LO") && upper != S("LR")) return QString();
    if (!tblSales_Status.Active()) tblSales_Status.Open();
    const QVariant desc = tblSales_Status.Lookup(S("SC_CODE"), {upper}, S("SC_DESCRIPTION"));
    return desc.isNull() ? QString() : desc.toString();
}

void TdmKELV::SyncTransVoidNo() {
    const QString store = CounterStore();
    const QString counter = CounterCode();
    {
        struct Closer {
            TQuery &q;
            ~Closer() { q.Close(); }
        } closer{qrytemp};
        qrytemp.SetSQL(S("Select * from POS_TRANSVOID Where TV_STORE = :store and TV_CTRNO = :ctrno"));
        qrytemp.ParamByName(S("store"))->SetAsString(store);
        qrytemp.ParamByName(S("ctrno"))->SetAsString(counter);
        qrytemp.Open();
        if (!qrytemp.IsEmpty()) return;
    }
    // The day end has moved this counter's voids to the stock database: the
    // numbering goes on from the highest number there. The numbers are kept
    // as text, so they are compared as numbers ("12" is above "9"); a
    // remark that is not a number takes no part.
    BorrowedQuery stock(qryBlank, S("dbGavStk"));
    qryBlank.SetSQL(S("Select COALESCE(MAX(CAST(TRIM(TV_REMARK1) AS INTEGER)), 0) from POS_TRANSVOID "
                      "Where TV_STORE = :store and TV_CTRNO = :ctrno "
                      "and TRIM(TV_REMARK1) SIMILAR TO '[0-9]{1,9}'"));
    qryBlank.ParamByName(S("store"))->SetAsString(store);
    qryBlank.ParamByName(S("ctrno"))->SetAsString(counter);
    qryBlank.Open();
    const int last = qryBlank.IsEmpty() ? 0 : qryBlank.Fields(0)->AsInteger();
    if (m_sysSettings.Paths.KelvIniFile)
        m_sysSettings.Paths.KelvIniFile->WriteInteger(kReceipt, S("TRANSACTION VOID NO"), last);
}
