// Storing a composed receipt with the sale and printing it with its copies;
// the head of an on-line printed receipt and the line printed as it is sold.
#include "platform/Latin1.h"
#include "sale/dm_KElv.h"

#include "devices/TextPrinter.h"
#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/money/NumberPicture.h"
#include "platform/ui/UiService.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/MainMenuLogic.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <exception>

namespace {

const QString kFront = QStringLiteral("FRONT POS SETTING");
const QString kReceipt = QStringLiteral("RECEIPT SETTING");

// Gives a column of exactly the width asked for; a width of 0 or less gives nothing, so a column
// set to 0 in the receipt lengths disappears without shifting the others by a stray blank.
QString Right(const QString &text, int width) { return width <= 0 ? QString() : PadLeft(text, width); }
QString Left(const QString &text, int width) { return width <= 0 ? QString() : PadRight(text, width); }

// Positions count from 1, and a string too short to reach the position counts as off: for position
// 3, "001" is on while "01" and an empty string are off.
bool FlagOn(const QString &flags, int position) {
    return flags.size() >= position && flags.at(position - 1) == QLatin1Char('1');
}

// A list as a text file holds it: every entry followed by CR LF.
QString ListText(const QStringList &list) {
    QString text;
    // The last entry gets its CR LF too, so {"A", "B"} becomes "A\r\nB\r\n". An entry that itself
    // holds or ends in CR LF is not split, which is how callers get blank lines.
    for (const QString &line : list) text += line + S("\r\n");
    return text;
}

// The answer steers two things in StoreAndPrintReceipt: the pauses between numbered copies, and
// whether the duplicate mark is added to the receipt.
bool DriverRoad(const QString &printerPort) {
    return printerPort.trimmed().compare(S("PRN DRIVER"), Qt::CaseInsensitive) == 0;
}

// A print that fails in an unforeseen way must not undo what was stored: the
// cashier is told and the routine goes on.
bool Guarded(const std::function<bool()> &print) {
    // False means either that the print call reported failure or that it threw. Only the second
    // case shows a message here.
    try {
        return print();
    } catch (const std::exception &e) {
        ui::ShowError(S("The receipt was not printed: ") + QString::fromLocal8Bit(e.what()) +
                      S("\nThe sale is stored; its receipt can be printed again."));
        return false;
    }
}

// The payment descriptions of the payment-name list, one entry each; a
// reprint code calls for a duplicate only when it is one of them whole.
int MatchingReprintCodes(const QString &paymentNames) {
    if (!SysUtil) return 0;
    QStringList entries;
    // Comparing trimmed whole entries keeps a code "CASH" from matching a payment called "CASH
    // CARD", which a plain text search would find.
    for (const QString &e : paymentNames.split(QLatin1Char(','))) entries << e.trimmed();
    int found = 0;
    for (const QString &code : SysUtil->ReprintPaymentCodes) {
        const QString c = code.trimmed();
        // Splitting an empty name list still yields one empty entry, so without the check for an
        // empty code a blank setting would match it. The count is of codes, not of payments: names
        // "CASH,VOUCHER" with codes "CASH" and "CARD" give 1.
        if (!c.isEmpty() && entries.contains(c)) ++found;
    }
    return found;
}

} // namespace

// Returns an empty string on success and the error text otherwise, so callers test for a non-empty
// result. The result of mkpath is not looked at: a folder that could not be made shows up as a
// failure to open the file.
QString TdmKELV::WriteReceiptTextFile(const QString &path, const QString &text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // Opened without text mode because the text already carries CR LF; on Windows text mode would
    // put a second CR before each line feed. Truncate drops what an earlier, longer receipt left
    // in the file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return f.errorString();
    const QByteArray bytes = text.toLocal8Bit();
    if (f.write(bytes) != bytes.size()) return f.errorString();
    f.close();
    // Buffered bytes may reach the disk only at close, so a full disk can show up here although
    // the write above reported the full length.
    if (f.error() != QFileDevice::NoError) return f.errorString();
    return QString();
}

// Builds the path from the sale's own date, store and counter, so a receipt of an earlier day or
// another till gets that day's and till's path. Today and this counter's codes stand in only where
// the sale has no valid value.
QString TdmKELV::ReceiptArchiveFile() {
    const TField *when = tblSales.FieldByName(S("SALES_DATETIME"));
    const QDate date = when->IsNull() || !when->AsDateTime().isValid() ? Clock::Today() : when->AsDateTime().date();
    QString store = tblSales.FieldByName(S("SALES_STORE"))->AsString().trimmed();
    if (store.isEmpty()) store = CounterStore();
    QString ctr = tblSales.FieldByName(S("SALES_CTRNO"))->AsString().trimmed();
    if (ctr.isEmpty()) ctr = CounterCode();
    return ReceiptLogFolder(store, date) + QLatin1Char('/') + ctr + QLatin1Char('_') +
           PadNumber(tblSales.FieldByName(S("SALES_TRANSNO"))->AsInteger(), 10) + S(".txt");
}

// Completes the receipt, stores it in the sale, writes it to the print file and the journal, then
// picks the printing: audit roll, page report, or text printer with numbered copies or a single
// one. The caller's list is changed on the way. Apart from an abort, a failed store is reported
// and printing still goes on. recordOnly has an effect only with on-line printing.
void TdmKELV::StoreAndPrintReceipt(const QString &paymentNames, QStringList &receipt, bool recordOnly,
                                   bool purchaseInfo) {
    const QString idLines = ComposeReceiptIdLines(false);
    if (!idLines.isEmpty()) receipt << idLines;
    // The template takes its text from the section lists, so this has to come before they are
    // cleared below; afterwards its placeholders would fill with nothing.
    if (purchaseInfo) {
        const QString text = ScreenView().PurchaseInfoText(tblSales.FieldByName(S("SALES_NETSALES"))->AsFloat());
        if (!text.isEmpty()) receipt << FillPurchaseInfoTemplate(text);
    }
    for (QStringList *l : {&HeaderLines, &ItemQtyLines, &GrandTotalLines, &RoundingLines, &PaymentLines, &ChangeLines,
                           &ReceiptFooterLines, &SystemFooterLines})
        l->clear();
    // Appended as one entry whatever it holds: when there is no double receipt, the empty string
    // still becomes a blank line at the end of the text.
    receipt << ComposeDoubleReceiptPart();

    // The text goes with the sale first, so that whatever happens to the
    // files or the printer the receipt can be printed again from the sale.
    const QString text = ListText(receipt);
    QStringList failures;
    try {
        auto before = tblSales.BeforeEdit;
        tblSales.BeforeEdit = nullptr; // a completed sale still takes its receipt
        // A destructor does the restoring so that the handler comes back on each way out,
        // exceptions included. It always leaves the table with cached updates on, whichever mode
        // it had before.
        struct Restore {
            TdmKELV *m;
            TDataSetNotifyEvent handler;
            ~Restore() {
                m->tblSales.BeforeEdit = handler;
                m->tblSales.SetCachedUpdates(true);
            }
        } restore{this, before};
        // A change still open is the sale's own: it is written with its
        // rows; an edit that changed nothing is given up.
        if (Editing(tblSales) && tblSales.Modified())
            WriteSale();
        else
            tblSales.CheckBrowseMode();
        // Switched off only after the open edit is settled, so that the Post below writes the
        // header row directly instead of adding it to the cache.
        tblSales.SetCachedUpdates(false);
        tblSales.Edit();
        tblSales.FieldByName(S("SALES_RCPT"))->SetAsString(text);
        // Only the header row is written here; payments still waiting in
        // the cache are left alone rather than thrown away.
        tblSales.Post();
    } catch (const EAbort &) {
        // An abort is not reported as a storing failure; it goes to the caller, and neither the
        // file, the journal nor the printer is reached.
        throw;
    } catch (const std::exception &e) {
        // Unwinding has already run restore, so the handler and cached mode are back by now.
        // Cancelling drops the half-made edit, and the failure is kept to be shown together with
        // one from the file.
        if (tblSales.State() != TDataSetState::dsBrowse) tblSales.Cancel();
        failures << S("The receipt could not be stored with the sale: ") + QString::fromLocal8Bit(e.what());
    }

    const QString file = AppFile(S("Log/TempRcpt.Txt"));
    QString error = WriteReceiptTextFile(file, text);
    if (!error.isEmpty()) failures << S("Cannot write ") + QDir::toNativeSeparators(file) + S(": ") + error;
    if (dmFBackEnd) dmFBackEnd->WriteJournal(receipt.join(S("\r\n")));
    if (!failures.isEmpty()) {
        ui::ShowError(failures.join(QLatin1Char('\n')));
        // Without the file there is nothing the printer could print.
        if (!QFileInfo::exists(file)) return;
    }

    const bool onLine = KelvBool(kFront, S("ON-LINE PRINTING"), false);
    if (onLine && recordOnly) {
        if (dmFBackEnd) dmFBackEnd->WriteAuditRoll(text);
        return;
    }
    if (!onLine && m_sysSettings.Receipt.Receipt40ColOnLPT) {
        // The page report takes the receipt when the till has one; a failure
        // there is shown and the receipt goes nowhere else.
        bool onPage = true;
        // onPage starts as true because an exception skips the assignment: a page print that
        // throws thus still counts as taken, and the receipt is not printed a second time as text.
        // Only a plain false leads on to the text printer.
        Guarded([&] {
            onPage = devices::TextPrinterWindows().PrintReceiptOnPage(receipt);
            return onPage;
        });
        if (onPage) return;
    }

    const bool ask = KelvBool(kReceipt, S("ASKING FOR PRINT RECEIPT"), false);
    const bool driver = DriverRoad(m_sysSettings.Devices.PrinterPort);
    // Each copy prints the same file; the number alone tells them apart, with 1 to 3 for numbered
    // copies and 0 for a plain print.
    auto print = [&](int copy) {
        return Guarded([&] {
            return devices::PrintTextReceipt(false, file, true, true, ask, QString(), true, true, true, true, true,
                                             copy);
        });
    };
    auto pause = [&](int ms) {
        if (!onLine && driver) QThread::msleep(ms);
    };

    // Numbered copies need BIR mode and PrintXCopy. If the OSCA or diplomat setting is on, the
    // sale must also qualify for one that is on; with neither on, every sale is numbered. With
    // only PrintOscaCopy on, a sale without a matching line gets one plain print.
    bool numbered = false;
    if (Settings.EnableBir && Settings.PrintXCopy) {
        if (Settings.PrintOscaCopy || Settings.PrintDiplomatCopy) {
            const int transNo = tblSales.FieldByName(S("SALES_TRANSNO"))->AsInteger();
            numbered = (Settings.PrintOscaCopy && IsCopySale(tblSales.DatabaseName, transNo, S("OSCA"))) ||
                       (Settings.PrintDiplomatCopy && IsCopySale(tblSales.DatabaseName, transNo, S("DIPLOMAT")));
        } else {
            numbered = true;
        }
    }
    if (numbered) {
        if (Settings.PrintCopy1) print(1);
        pause(1000);
        if (Settings.PrintCopy2) print(2);
        pause(1000);
        if (Settings.PrintCopy3) print(3);
    } else {
        print(0);
    }
    if (onLine) return;

    // The duplicate: the list keeps its closing line for the caller, the
    // stored receipt does not.
    if (!driver) receipt << PadCenter(S("* Duplicate Copy *"), 40);
    // The file is rewritten even when no duplicate follows, so from here on it may differ from the
    // text in SALES_RCPT, which was stored before the mark was added.
    error = WriteReceiptTextFile(file, ListText(receipt));
    if (!error.isEmpty()) {
        ui::ShowError(S("Cannot write ") + QDir::toNativeSeparators(file) + S(": ") + error);
        return;
    }
    const int found = MatchingReprintCodes(paymentNames);
    // The number of matches only lengthens the wait: two matching codes give 200 ms and still a
    // single duplicate.
    for (int i = 0; i < found; ++i) QThread::msleep(100);
    if (found > 0) print(0);
}

// Replaces each template line that contains a placeholder by the whole section, so other text on
// that line is lost. An empty section leaves a blank line, and lines without a placeholder pass
// unchanged.
QString TdmKELV::FillPurchaseInfoTemplate(const QString &text) {
    auto body = [](const QStringList &list) { return list.join(S("\r\n")); };
    auto footer = [this](std::initializer_list<int> lines) {
        QStringList out;
        // Footer numbers count from 1, and value() gives an empty string for a line the list does
        // not have, so a short footer prints blanks.
        for (int n : lines) out << SystemFooterLines.value(n - 1);
        return out.join(S("\r\n"));
    };
    QStringList out;
    QString normalised = text;
    normalised.replace(S("\r\n"), S("\n"));
    for (const QString &line : normalised.split(QLatin1Char('\n'))) {
        if (line.contains(S("%#ITEM/QTY")))
            out << body(ItemQtyLines);
        else if (line.contains(S("%#HEADER")))
            out << body(HeaderLines);
        else if (line.contains(S("%#GRAND_TOTAL")))
            out << body(GrandTotalLines);
        else if (line.contains(S("%#ROUNDING")))
            out << body(RoundingLines);
        else if (line.contains(S("%#PAYMENT")))
            out << body(PaymentLines);
        else if (line.contains(S("%#CHANGE")))
            out << body(ChangeLines);
        else if (line.contains(S("%#FOOTER")))
            out << body(ReceiptFooterLines);
        else if (line.contains(S("%#SYSTEM_FOOTER1,3")))
            out << body(SystemFooterLines);
        else if (line.contains(S("%#SYSTEM_FOOTER1,2")))
            out << footer({1, 2});
        else if (line.contains(S("%#SYSTEM_FOOTER1")))
            out << footer({1});
        else if (line.contains(S("%#SYSTEM_FOOTER2")))
            out << footer({2});
        else if (line.contains(S("%#SYSTEM_FOOTER3")))
            out << footer({3});
        else if (line.contains(S("%#-")))
            out << Replicate(S("-"), 40);
        else
            out << line;
    }
    return out.join(S("\r\n"));
}

// Makes a second slip of the lines whose third function flag is on, with its own totals and id
// lines. Returns an empty string when the setting is off, the sale has no lines, or none is
// flagged.
QString TdmKELV::ComposeDoubleReceiptPart() {
    if (!KelvBool(kFront, S("APPLY DOUBLE BON RECEIPT"), false)) return QString();
    const int F = Settings.ReceiptLengthItemCode, Q = Settings.ReceiptLengthQty, P = Settings.ReceiptLengthItemPrice,
              T = Settings.ReceiptLengthItemTotal;
    TQuery q(S("qryDoubleBon"));
    q.SetDatabase(tblSales.Database());
    q.SetSQL(S("Select dtl.* from POS_SALESDTL dtl where dtl.SDTL_STORE = :STORE and dtl.SDTL_CTRNO = :CTRNO "
               "and dtl.SDTL_TRANSNO = :TRANSNO and dtl.SDTL_SEQNO < 10000 order by dtl.SDTL_SEQNO"));
    q.ParamByName(S("STORE"))->SetAsString(tblSales.FieldByName(S("SALES_STORE"))->AsString().trimmed());
    q.ParamByName(S("CTRNO"))->SetAsString(tblSales.FieldByName(S("SALES_CTRNO"))->AsString().trimmed());
    q.ParamByName(S("TRANSNO"))->SetAsInteger(tblSales.FieldByName(S("SALES_TRANSNO"))->AsInteger());
    q.Open();
    if (q.IsEmpty()) return QString();

    // The parts are joined with CR LF at the end, so the entry that is itself a CR LF makes two
    // blank lines between the cut mark and the title.
    QStringList part{S("->CUT HERE"), S("\r\n"), S("Double bon"), Replicate(S("-"), 10)};
    int count = 0;
    double qtyTotal = 0, total = 0;
    QString lastStatus;
    for (q.First(); !q.Eof(); q.Next()) {
        // Taken before unflagged lines are skipped, so the test for the total below looks at the
        // sale's last line, whether or not it is on this slip.
        lastStatus = q.FieldByName(S("SDTL_STATUS"))->AsString().trimmed();
        if (!FlagOn(q.FieldByName(S("SDTL_FUNCSTATUS"))->AsString(), 3)) continue;
        ComposeItemLines(part, q, QString());
        const double discMoney = q.FieldByName(S("SDTL_DISCBYMNY"))->AsFloat();
        // Rounded per line before it is added, so the total equals the sum of the rounded nets,
        // such as those printed under discounted lines.
        const double net = Rounded(q.FieldByName(S("SDTL_NETPRICE"))->AsFloat()).ToDouble();
        if (q.FieldByName(S("SDTL_DISCBYPCN"))->AsFloat() != 0)
            part << Right(q.FieldByName(S("SDTL_DISCDESC"))->AsString(), 30) +
                        Right(FormatFloat(m_sysSettings.Formats.AmtPicture, -discMoney), 10);
        else if (discMoney != 0)
            part << Spaces(15) + S("Amount Discount") +
                        Right(FormatFloat(m_sysSettings.Formats.AmtPicture, -discMoney), 10);
        // The blanks match ComposeItemLines: code F, quantity Q and two for " X", then P, a blank
        // and T, which puts the net amount right under the line total.
        if (discMoney != 0)
            part << Spaces(F + Q + 2) + Left(S(" @"), P) + S(" ") +
                        Right(FormatFloat(m_sysSettings.Formats.AmtPicture, net), T);
        const QString ref = q.FieldByName(S("SDTL_TRANSNO_RF"))->AsString();
        if (!ref.trimmed().isEmpty()) part << S("RF REF:") + ref;
        const TField *remark = q.FieldByName(S("SDTL_REMARK"));
        if (!remark->IsNull()) part << remark->AsString();
        ++count;
        qtyTotal += q.FieldByName(S("SDTL_QTY"))->AsFloat();
        total += net;
    }
    q.Close();
    if (count == 0) return QString();
    part << S("\r\nQty(s) : ") + Right(FormatQuantity(m_sysSettings.Formats.QtyPicture, qtyTotal), 11) +
                S(" Item(s) : ") + Right(QString::number(count), 7);
    if (lastStatus != QLatin1String("RD")) {
        const QString symbol = KelvString(kFront, S("DISPLAY CURRENCY SYMBOL"), QString());
        part << Replicate(S("-"), 40);
        part << S("TOTAL") + Right(symbol + S(" ") + FormatFloat(m_sysSettings.Formats.AmtPicture, total), 35);
    }
    const QString idLines = ComposeReceiptIdLines(false);
    if (!idLines.isEmpty()) part << idLines;
    return part.join(S("\r\n"));
}

// True as soon as one line of the transaction meets the condition. Any kind other than "OSCA" gets
// the second condition. The transaction is looked up under this counter's own store and code, not
// those in the sale header.
bool TdmKELV::IsCopySale(const QString &alias, int transNo, const QString &kind) {
    TDatabase *db = TDatabase::FindByAlias(alias);
    if (!db) db = tblSales.Database();
    TQuery q(S("qryCopySale"));
    q.SetDatabase(db);
    QString sql = S("Select first 1 SDTL_SEQNO from POS_SALESDTL where SDTL_STORE = :STORE and SDTL_CTRNO = :CTRNO "
                    "and SDTL_TRANSNO = :TRANSNO");
    if (kind == QLatin1String("OSCA"))
        sql += S(" and (SDTL_DISCTYPE = 'CP' or SDTL_DISCTYPE = 'PP')");
    else
        sql += S(" and (SDTL_TAXTYPE = 'S' and SDTL_TAXABLEAMT2 > 0)");
    q.SetSQL(sql);
    q.ParamByName(S("STORE"))->SetAsString(CounterStore());
    q.ParamByName(S("CTRNO"))->SetAsString(CounterCode());
    q.ParamByName(S("TRANSNO"))->SetAsInteger(transNo);
    q.Open();
    const bool found = !q.IsEmpty();
    q.Close();
    return found;
}

void TdmKELV::PrintReceiptHeader(bool reverseLines, bool feedAtEnd) {
    QStringList head;
    head << ComposeReceiptHeader();
    // The blank line belongs after the whole head: without an item heading the rule carries it,
    // otherwise AddReceiptItemHeading ends its own rule with it.
    head << Replicate(S("-"), 40) + (Settings.PrintItemHeading ? QString() : S("\r\n"));
    AddReceiptItemHeading(head, S("NS"));
    // A file of its own, so printing a head does not overwrite the receipt in TempRcpt.Txt.
    const QString file = AppFile(S("Log/TempTxt.txt"));
    const QString error = WriteReceiptTextFile(file, ListText(head));
    if (!error.isEmpty()) {
        ui::ShowError(S("Cannot write ") + QDir::toNativeSeparators(file) + S(": ") + error);
        return;
    }
    Guarded([&] {
        return devices::PrintTextReceipt(false, file, reverseLines, feedAtEnd, false, QString(), false, false, false,
                                         false, true, 0);
    });
}

void TdmKELV::PrintSoldLine() {
    if (!m_sysSettings.Devices.DirectToPrinter || !KelvBool(kFront, S("ON-LINE PRINTING"), false)) return;
    const int F = Settings.ReceiptLengthItemCode, Q = Settings.ReceiptLengthQty, P = Settings.ReceiptLengthItemPrice,
              T = Settings.ReceiptLengthItemTotal;
    TDataSet &l = TblSalesDtl;
    LinePrintList.clear();
    ComposeItemLines(LinePrintList, l, QString());
    const double discMoney = l.FieldByName(S("SDTL_DISCBYMNY"))->AsFloat();
    // One entry holding two printed lines: the description (30) and discount (10) fill 40 columns,
    // and the net amount follows under the line total. The minus sign comes from the picture, so a
    // discount of 5 prints as -5.00.
    if (discMoney != 0)
        LinePrintList << Right(l.FieldByName(S("SDTL_DISCDESC"))->AsString(), 30) +
                             Right(FormatFloat(S("-#,0.00"), discMoney), 10) + S("\r\n") + Spaces(F + Q + 2) +
                             Left(S(" @"), P) + S(" ") +
                             Right(FormatFloat(S("##0.00"),
                                               Rounded(l.FieldByName(S("SDTL_NETPRICE"))->AsFloat()).ToDouble()),
                                   T);
    if (UseOnlineStock) {
        OpenSubDtl();
        AddSerialNoRcptLines(LinePrintList, l);
    }
    const QString ref = l.FieldByName(S("SDTL_TRANSNO_RF"))->AsString();
    // ListText adds a second CR LF to this entry, which leaves a blank line after the reference;
    // the remark below gets one in the same way.
    if (!ref.trimmed().isEmpty()) LinePrintList << S("RF REF:") + ref + S("\r\n");
    const TField *remark = l.FieldByName(S("SDTL_REMARK"));
    if (!remark->IsNull()) LinePrintList << remark->AsString() + S("\r\n");
    const QString text = ListText(LinePrintList);
    Guarded([&] { return devices::PrintTextBlock(text, QString(), false, false, true, false); });
    LinePrintList.clear();
    // Set after the print attempt whatever its outcome, and true only for a sale that carries a
    // suspend date.
    AddOnItemsPrinted = !tblSales.FieldByName(S("SALES_SUSPENDDATE"))->IsNull();
}
