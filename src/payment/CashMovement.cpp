/*
 * Posts cash put into or taken from the drawer outside a sale, and drawer openings without a sale,
 * then prints a slip. Post and PostNoSale check the input, write one row through the stored
 * procedure, mark the object as posted, open the drawer and hand over to PrintSlip. The row comes
 * first, so a printing problem is reported but never undoes the posting. Post also sets the
 * PRINT_IN_USE mark in the report ini before it writes, and refuses to start while that mark is
 * set. Settings are read once into a struct that the posting and slip code share.
 */
#include "payment/CashMovement.h"

#include "devices/CashDrawer.h"
#include "devices/PoleDisplay.h"
#include "devices/TextPrinter.h"
#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/clock/Clock.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace payment {

bool CashMovementSlip = false;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kFront = QStringLiteral("FRONT POS SETTING");
const QString kReceipt = QStringLiteral("RECEIPT SETTING");
const QString kPrnDriver = QStringLiteral("PRN DRIVER");
const QString kPrintInUse = QStringLiteral("PRINT_IN_USE");

// Above this no register amount is taken (as the amount entry's check).
constexpr double kAmountLimit = 99000000.0;

// Falls back to Report.ini as AppFile locates it while SysUtil does not exist yet, so the mark can
// still be read and written.
QString ReportIniPath() { return SysUtil ? SysUtil->ReportIni : AppFile(S("Report.ini")); }

// A block composed with its own line ends, as one entry of a slip.
QString Entry(QString block) {
    // Print40 ends each entry with a line break, so the block's own last one would print an extra
    // blank line. Just one is taken off; blank lines the block ends with on purpose stay.
    if (block.endsWith(kCrLf)) block.chop(kCrLf.size());
    return block;
}

// A movement can be posted with no sale open; the field is read only from an active table and is
// blank otherwise.
QString HeaderText(TdmKELV &sale, const char *field) {
    return sale.tblSales.Active() ? sale.tblSales.FieldByName(S(field))->AsString().trimmed() : QString();
}

} // namespace

TCashMovementCode CashMovementCode(TCashMovementKind kind) {
    switch (kind) {
    case TCashMovementKind::SafeDrop: return {S("SD"), S("SAFE DROP"), S("S.DROP")};
    case TCashMovementKind::ReceiveAmount: return {S("RA"), S("RECEIVE AMOUNT"), S("RA")};
    case TCashMovementKind::PaidOut: return {S("PO"), S("PAID OUT"), S("PO")};
    // NoSale shares the return below the switch, which also gives every path a value.
    case TCashMovementKind::NoSale: break;
    }
    return {S("NS"), S("NO SALES"), S("NO SALES")};
}

bool SlipInProgress() {
    // A missing key reads as "F", free. Any value other than "F" counts as busy, not just the "T"
    // that SetSlipInProgress writes.
    return TIniFile(ReportIniPath()).ReadString(kPrnDriver, kPrintInUse, S("F")).trimmed() != QLatin1String("F");
}

void SetSlipInProgress(bool inProgress) {
    TIniFile(ReportIniPath()).WriteString(kPrnDriver, kPrintInUse, inProgress ? S("T") : S("F"));
}

TCashMovementSettings ReadCashMovementSettings() {
    TCashMovementSettings s;
    s.DecimalEntry = NumberWithDecimalPlaces;
    // An empty picture would leave the formatting calls without a format, so two decimals stand
    // in.
    s.AmountPicture = SysSettings().Formats.AmtPicture.isEmpty() ? S("#0.00") : SysSettings().Formats.AmtPicture;
    s.AmountDecimals = SysSettings().Formats.AmtDecimals;
    s.CurrencySymbol = KelvString(kFront, S("DISPLAY CURRENCY SYMBOL"), QString());
    s.CashDeclaration = KelvBool(kFront, S("CASH DECLARATION FOR SAFE DROP"), false);
    s.ReceiptColumn = KelvInt(kReceipt, S("RECEIPT COLUMN"), 40);
    s.Receipt40ColOnLpt = SysSettings().Receipt.Receipt40ColOnLPT;
    s.OnLinePrinting = KelvBool(kFront, S("ON-LINE PRINTING"), false);
    s.AskPrintReceipt = KelvBool(kReceipt, S("ASKING FOR PRINT RECEIPT"), false);
    s.PrintNoSaleReceipt = KelvBool(kReceipt, S("PRINT RECEIPT FOR NO SALES"), true);
    s.EnableBir = KelvBool(kFront, S("ENABLE_BIR"), false);
    // The ini object may be absent; the preset amount is then 0.
    s.ReceiveAmount = SysSettings().Paths.KelvIniFile
                          ? SysSettings().Paths.KelvIniFile->ReadFloat(kFront, S("RECEIVE AMOUNT"), 0)
                          : 0;
    return s;
}

// ---------------------------------------------------------------- the amount

std::optional<Currency> KeyedAmount(const QString &text, bool decimalEntry, int decimals) {
    // Turns the typed text into money, or nothing when it is blank or no finite number. Commas and
    // blanks go first, so "1,250" reads as 1250.
    QString t = text;
    t.remove(QLatin1Char(','));
    t.remove(QLatin1Char(' '));
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // The size is checked while the value is still a double, before it becomes Currency. Post
    // applies the much lower kAmountLimit afterwards.
    if (!ok || !std::isfinite(v) || std::fabs(v) > 1e14) return std::nullopt;
    Currency c = Currency::FromDouble(v);
    // In decimal entry, digits without a point are hundredths: "1250" gives 12.50, while "12.5" is
    // taken as written. Rounding follows the division, so it works on the real amount.
    if (decimalEntry && !t.contains(QLatin1Char('.'))) c = c / Currency(100);
    return RoundAmount(decimals, c);
}

QString StartAmountText(Currency amount, const TCashMovementSettings &settings) {
    const QString text = FormatFloat(settings.AmountPicture, amount.ToDouble());
    // The text goes back through KeyedAmount. With a picture of "#0", an amount of 5 would show as
    // "5" and be read in decimal entry as 0.05; the two-decimal picture gives "5.00", which reads
    // back as 5.
    if (!settings.DecimalEntry || text.contains(QLatin1Char('.'))) return text;
    return FormatFloat(S("#,0.00"), amount.ToDouble());
}

// ---------------------------------------------------------------- posting

TCashMovement::TCashMovement(TdmKELV &sale, TCashMovementSettings settings)
    : m_sale(sale), m_settings(std::move(settings)) {}

bool TCashMovement::CheckRemarks(const QString &remark1, const QString &remark2) const {
    if (remark1.size() <= kCashRemarkLength && remark2.size() <= kCashRemarkLength) return true;
    ui::ShowInfo(S("A remark may hold %1 characters at most.").arg(kCashRemarkLength));
    return false;
}

TCashMovement::TResult TCashMovement::Post(TCashMovementKind kind, const QString &amountText, const QString &remark1,
                                           const QString &remark2) {
    // One object posts one movement: nothing here resets m_posted, so a second OK cannot write the
    // row again.
    if (m_posted) return TResult::InProgress;
    const QString invalid = S("Invalid Amount !");
    // Blank text is caught before KeyedAmount, which returns nothing for blank and unreadable text
    // alike; this keeps the two messages apart.
    if (amountText.trimmed().isEmpty()) {
        ui::ShowInfo(invalid);
        return TResult::Refused;
    }
    const std::optional<Currency> amount = KeyedAmount(amountText, m_settings.DecimalEntry, m_settings.AmountDecimals);
    if (!amount) {
        ui::ShowInfo(S("Conversion Error !"));
        return TResult::Refused;
    }
    // Zero and negative amounts are refused; exactly 99,000,000 still passes.
    if (*amount <= Currency() || amount->ToDouble() > kAmountLimit) {
        ui::ShowInfo(invalid);
        return TResult::Refused;
    }
    if (!CheckRemarks(remark1, remark2)) return TResult::Refused;
    // The mark is tested and set after all the checks, so a refusal never leaves it behind.
    if (SlipInProgress()) return TResult::InProgress;
    SetSlipInProgress(true);

    const TCashMovementCode code = CashMovementCode(kind);
    try {
        // Inside the try because a failure here must also take the mark back before the exception
        // goes on to the caller.
        if (kind == TCashMovementKind::SafeDrop) m_sale.ClearTempReport();
        WriteRow(code, *amount, remark1, remark2);
    } catch (...) {
        // Nothing was written: OK may be tried again.
        SetSlipInProgress(false);
        throw;
    }
    // Set as soon as the row is committed and before any device is touched, so an error from the
    // drawer or display cannot lead to a second posting. PrintSlip takes the amount from m_amount.
    m_posted = true;
    m_amount = *amount;

    if (kind == TCashMovementKind::SafeDrop)
        devices::KickCashDrawer();
    else
        devices::KickCashDrawerAtSale();
    if (kind == TCashMovementKind::SafeDrop) {
        // The second display line holds the amount without the currency symbol, padded on the left
        // to the display's width.
        const QString shown = FormatFloat(m_settings.AmountPicture, amount->ToDouble()).trimmed();
        devices::ShowCustomerDisplay(code.Description + kCrLf + PadLeft(shown, devices::PoleDisplayWidth()), false);
    }

    PrintSlip(kind, remark1, remark2, true);
    return TResult::Posted;
}

TCashMovement::TResult TCashMovement::PostNoSale(const QString &remark) {
    if (m_posted) return TResult::InProgress;
    if (!CheckRemarks(remark, QString())) return TResult::Refused;
    // Opening the drawer is the whole point of a no sale, so without a configured drawer nothing
    // is posted.
    if (!SysSettings().Devices.KickDrawer) {
        ui::ShowInfo(S("Transaction Not Posted !\nHardware configuration Error"));
        return TResult::Refused;
    }
    const TCashMovementCode code = CashMovementCode(TCashMovementKind::NoSale);
    // No try is needed: this path never sets PRINT_IN_USE, and m_posted is still false if the
    // write throws, so it can be tried again. The row carries a zero total.
    WriteRow(code, Currency(), remark, QString());
    m_posted = true;
    m_amount = Currency();
    devices::KickCashDrawer();
    if (m_settings.PrintNoSaleReceipt) PrintSlip(TCashMovementKind::NoSale, remark, QString(), false);
    return TResult::Posted;
}

void TCashMovement::WriteRow(const TCashMovementCode &code, Currency total, const QString &remark1,
                             const QString &remark2) {
    TStoredProc &sp = m_sale.spPaySumm;
    TDatabase *db = sp.Database();
    // Checked before the transaction opens, so a missing connection ends in a readable error with
    // nothing written.
    if (!db) throw EPosError(S("The front database is not connected; nothing was posted."));
    TTransaction tr(*db);
    auto p = [&sp](const char *name) { return sp.ParamByName(S(name)); };
    p("ICTRNO")->SetAsString(SysUtil ? SysUtil->CounterCode : QString());
    p("IDATE")->SetAsDateTime(Clock::Now());
    p("ISHIFT")->SetAsString(SysUtil ? SysUtil->ShiftCode : QString());
    p("IOPERID")->SetAsString(SysUtil ? SysUtil->UserID : QString());
    p("IPAYCODE")->SetAsString(code.Code);
    p("IPAYDESC")->SetAsString(code.Description);
    p("ITYPE")->SetAsString(S("T"));
    p("ITOTAL")->SetAsCurrency(total);
    p("IREMARK1")->SetAsString(remark1);
    p("IREMARK2")->SetAsString(remark2);
    p("ISTORE")->SetAsString(SysUtil ? SysUtil->StoreCode : QString());
    // Commit is reached only if the procedure returns; an exception skips it and passes to Post or
    // PostNoSale.
    sp.ExecProc();
    tr.Commit();
}

// ---------------------------------------------------------------- slips

QString TCashMovement::CurrencyText(Currency amount) const {
    // The symbol is quoted so that one holding picture characters prints as written.
    const QString before = m_settings.CurrencySymbol + S(" ");
    // A symbol that itself contains a double quote would end the quoted part early, so single
    // quotes are used then. With "$" and "#0.00" the format becomes "$ " in quotes followed by
    // #0.00, and 12.5 prints as $ 12.50.
    const QChar quote = before.contains(QLatin1Char('"')) ? QLatin1Char('\'') : QLatin1Char('"');
    return FormatFloat(quote + before + quote + m_settings.AmountPicture, amount.ToDouble());
}

QStringList TCashMovement::CashDeclarationLines() {
    TQuery q(S("qryTempRpt"));
    q.DatabaseName = S("DBData");
    q.SetSQL(S("select Tr_PluLinkID, Tr_EXTFLOAT1, Tr_EXTFLOAT2, Tr_EXTFLOAT3 from Pos_TempRpt "
               "Where Tr_CODE = :code order by Tr_EXTFLOAT3"));
    q.ParamByName(S("code"))->SetAsString(S("CD"));
    q.Open();
    QStringList lines;
    Currency total;
    const QString &picture = m_settings.AmountPicture;
    for (q.First(); !q.Eof(); q.Next()) {
        const double count = q.FieldByName(S("TR_EXTFLOAT1"))->AsFloat();
        const Currency value =
            RoundAmount(m_settings.AmountDecimals, Currency::FromDouble(q.FieldByName(S("TR_EXTFLOAT2"))->AsFloat()));
        // Adds the rounded values, so the total matches the lines printed above it. The value
        // column is taken as the line's total and is not multiplied by the count.
        total = total + value;
        // The columns add up to the 40 of the slip: 16 + 1 + 10 + 13. The total line does too,
        // with a 19-character label and 21 for the amount.
        lines << PadRight(q.FieldByName(S("TR_PLULINKID"))->AsString(), 16) + S("x") +
                     PadLeft(FormatFloat(picture, count), 10) + PadLeft(FormatFloat(picture, value.ToDouble()), 13);
    }
    q.Close();
    lines << Replicate(S("-"), 40);
    lines << S("S.DROP Cash Declare") + PadLeft(FormatFloat(S("0.00"), total.ToDouble()), 21);
    // The extra line end leaves a blank line between the declaration and the safe drop line.
    lines << Replicate(S("="), 40) + kCrLf;
    return lines;
}

QStringList TCashMovement::SlipLines(TCashMovementKind kind, Currency amount, const QString &remark1,
                                     const QString &remark2) {
    const TCashMovementCode code = CashMovementCode(kind);
    const bool onPage = m_settings.Receipt40ColOnLpt;
    const QString money = CurrencyText(amount);
    QStringList lines;
    lines << Entry(m_sale.ComposeReceiptHeader()) << Replicate(S("-"), 40);
    if (kind == TCashMovementKind::SafeDrop) {
        // The declaration comes before the amount line, and its rows are queried anew for each
        // slip.
        if (m_settings.CashDeclaration) lines << CashDeclarationLines();
        // Between "<" and ">" the printer doubles the width: 20 columns.
        lines << (onPage ? code.Title + PadLeft(money, 34) : S("<") + code.Title + PadLeft(money, 14) + S(">"));
    } else {
        // The title here is two letters, so the padding is wider than for "S.DROP": 2 + 37 on a
        // page, or 2 + 17 between the brackets. The full description follows on its own line.
        lines << (onPage ? code.Title + PadLeft(money, 37) : S("<") + code.Title + PadLeft(money, 17) + S(">"));
        lines << code.Description;
    }
    lines << S("Remarks : ") + remark1;
    if (!remark2.isEmpty()) lines << S("        : ") + remark2;
    lines << Entry(m_sale.ComposeReceiptIdLines(true));
    return lines;
}

QStringList TCashMovement::NoSaleSlipLines(const QString &remark) {
    QStringList lines;
    lines << Entry(m_sale.ComposeReceiptHeader()) << Replicate(S("-"), 40);
    // The text is 18 characters. On a page it is centred in 40 columns; with its two brackets it
    // already fills the 20 given, and doubled it takes 36 columns.
    lines << (m_settings.Receipt40ColOnLpt ? PadCenter(S("**   NO SALES   **"), 40)
                                           : PadCenter(S("<**   NO SALES   **>"), 20)) +
                 kCrLf;
    lines << S("Remarks : ") + remark;
    lines << Entry(m_sale.ComposeReceiptIdLines(false));
    return lines;
}

// Prints the slip of a row that is already posted. Errors are therefore caught and shown as a
// warning instead of being thrown, since an exception would look like a failed posting. Returns
// false and sets m_slipFailed when no slip came out.
bool TCashMovement::PrintSlip(TCashMovementKind kind, const QString &remark1, const QString &remark2, bool claimPort) {
    const TCashMovementCode code = CashMovementCode(kind);
    const bool noSale = kind == TCashMovementKind::NoSale;
    m_slipFailed = false;
    bool printed = false;
    QString why;
    try {
        // Only exactly 80 selects the wide slip; any other width prints the 40-column text.
        if (m_settings.ReceiptColumn == 80) {
            const QString rcptNo = m_settings.EnableBir ? QString() : HeaderText(m_sale, "SALES_RCPTNO");
            const QString title1 = noSale ? code.Description : code.Description + S(" ") + CurrencyText(m_amount);
            const QString title2 = noSale ? S("Remarks : ") + remark1 : remark1;
            printed = m_sale.Printer().Print80ColSlip(
                title1, title2, noSale ? QString() : remark2, rcptNo, HeaderText(m_sale, "SALES_SHIFT"),
                HeaderText(m_sale, "SALES_OPERID"), HeaderText(m_sale, "SALES_CTRNO"));
        } else {
            const QStringList lines = noSale ? NoSaleSlipLines(remark1) : SlipLines(kind, m_amount, remark1, remark2);
            printed = Print40(lines, claimPort);
            if (m_settings.OnLinePrinting) m_sale.PrintReceiptHeader(true, false);
        }
    } catch (const EAbort &) {
        // An abort carries no reason worth showing, so the warning appears without a second line.
        printed = false;
    } catch (const std::exception &e) {
        printed = false;
        why = QString::fromLocal8Bit(e.what());
    }
    if (printed) return true;
    m_slipFailed = true;
    QString text = code.Description + S(" is posted, but its slip was not printed.");
    if (!why.isEmpty()) text += S("\n") + why;
    ui::ShowWarning(text);
    return false;
}

bool TCashMovement::Print40(const QStringList &lines, bool claimPort) {
    const QString file = AppFile(S("Log/TempRcpt.Txt"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    QString text;
    for (const QString &line : lines) text += line + kCrLf;
    QFile out(file);
    const QByteArray data = text.toUtf8();
    // The flush is part of the test because buffered data can still fail to reach the disk after
    // write has accepted it.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(data) != data.size() || !out.flush())
        throw EPosError(S("Cannot write %1: %2").arg(QDir::toNativeSeparators(file), out.errorString()));
    out.close();
    if (m_settings.Receipt40ColOnLpt) {
        // Splitting the joined text, rather than passing the entries, breaks blocks such as the
        // receipt header into single lines. The last line end leaves an empty piece, which is
        // dropped.
        QStringList pageLines = text.split(kCrLf);
        if (!pageLines.isEmpty() && pageLines.last().isEmpty()) pageLines.removeLast();
        return devices::TextPrinterWindows().PrintReceiptOnPage(pageLines);
    }
    // claimPort is true from Post, which has set PRINT_IN_USE, and false from PostNoSale, which
    // has not.
    return devices::PrintTextReceipt(false, file, !m_settings.OnLinePrinting, true, m_settings.AskPrintReceipt,
                                     QString(), true, claimPort, true, true, false, 0);
}

} // namespace payment
