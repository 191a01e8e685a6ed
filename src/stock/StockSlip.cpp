#include "stock/StockSlip.h"

#include "devices/TextPrinter.h"
#include "devices/TillContext.h"
#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/money/NumberPicture.h"
#include "platform/ui/UiService.h"
#include "shell/FileRoutines.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

#include <QDir>
#include <QFileInfo>

using namespace stock;

namespace {

constexpr int kWidth = 40;

// Quantities print by the slip's picture "#0", a whole quantity without
// decimals; a weighed or decimal quantity keeps the decimals it holds (2.5
// reads 2.500), as the screens show it, and is never rounded to a whole.
QString Qty(double value) { return FormatQuantity(QStringLiteral("#0"), value); }
QString Qty(const std::optional<double> &value) { return Qty(value.value_or(0)); }

QString Blanks() { return Spaces(kWidth); }

// A master row's description, empty when there is none.
QString DescriptionOf(TDatabase &db, const QString &table, const QString &keyColumn, const QString &key) {
    return db.SelectValue(QStringLiteral("Select M_DESC From %1 Where %2 = ?").arg(table, keyColumn), {key.trimmed()})
        .toString();
}

} // namespace

QString StockSlipTitle(const QString &type) {
    if (type == kReceiving) return QStringLiteral("STOCK RECEIVING");
    if (type == kReturnOutward) return QStringLiteral("RETURN OUTWARD");
    // The adjustment's own title, not the name of the form that shows it.
    if (type == kAdjustment) return QStringLiteral("ADJUSTMENT");
    if (type == kTransferOut) return QStringLiteral("TRANSFER OUT");
    return QString();
}

QStringList StockSlipLines(const TStockHeader &h, const std::vector<TStockLine> &lines, const TStockSlipNames &names) {
    const QString title = StockSlipTitle(h.Document);
    if (title.isEmpty() || lines.empty()) return {};
    const bool receiving = h.Document == kReceiving;
    const bool transfer = h.Document == kTransferOut;
    const bool adjustment = h.Document == kAdjustment;

    QStringList out;
    out << names.ShopLine << Blanks();
    // The title prints in double width: 20 characters fill the paper, and
    // its brackets (the printer's double-width marks) are never cut off.
    out << PadRight(QLatin1Char('<') + title.left(18) + QLatin1Char('>'), 20);
    out << PadRight(QStringLiteral("REFNO : ") + h.RefNo, 30) + PadLeft(QStringLiteral("@ ") + h.StatusText(), 10);
    out << PadRight(QStringLiteral("STORE : ") + names.StoreName, kWidth);
    // An adjustment has no supplier: no label without a name.
    if (!adjustment)
        out << PadRight((transfer ? QStringLiteral("   TO : ") : QStringLiteral("SUPPL : ")) + names.PartyName, kWidth);
    const QString date = h.Date.isValid() ? h.Date.toString(QStringLiteral("dd-MM-yyyy")) : QString();
    out << PadRight((transfer ? QStringLiteral(" DATE : ") : QStringLiteral("DATE  : ")) + date, kWidth);
    if ((receiving || transfer) && !h.Ship2.trimmed().isEmpty())
        out << (receiving ? QStringLiteral("FILE  : ") : QStringLiteral("UPLOAD: ")) + h.Ship2.trimmed();
    if (!h.Remark.isEmpty()) out << QStringLiteral("SUBJECT : ") << PadRight(h.Remark, kWidth);
    out << Blanks();

    double sent = 0, qty = 0, foc = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const TStockLine &l = lines[i];
        sent += l.SentQty.value_or(0);
        qty += l.Qty.value_or(0);
        foc += l.Foc.value_or(0);
        // A receiving marks the lines that came short or over.
        QString bracket = QStringLiteral("[ ") + Qty(l.Qty) + QStringLiteral(" ]");
        if (receiving && Qty(l.Foc) != QLatin1String("0")) bracket = QStringLiteral("*** ") + bracket;
        out << PadRight(names.Descriptions.value(qsizetype(i)), kWidth);
        // A bracket wider than its column takes the room from the bar code's.
        out << FigureRow(l.Barcode, 30, {{bracket, 10}});
    }
    out << Replicate(QStringLiteral("-"), kWidth);
    const QString total = QStringLiteral("[ ") + Qty(qty) + QStringLiteral(" ]");
    out << FigureRow(receiving || transfer ? QStringLiteral("TOTAL QUANTITY") : QStringLiteral("TOTAL"), 30,
                     {{total, 10}});
    out << Blanks();
    if (receiving) {
        const QString indent = Spaces(10);
        out << indent + PadRight(QStringLiteral("SHORT/OVER Summary"), 30);
        out << indent + PadLeft(QStringLiteral("[  Sent]"), 8) + PadLeft(QStringLiteral("[  Recv]"), 8) +
                   PadLeft(QStringLiteral("[  +/- ]"), 8);
        out << indent + QLatin1Char('[') + FigureText({Qty(sent), 6}) + QStringLiteral("][") +
                   FigureText({Qty(qty), 6}) + QStringLiteral("][") + FigureText({Qty(foc), 6}) + QLatin1Char(']');
        out << Blanks();
    }
    out << PadRight(names.PrintedAt.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss")), 24) +
               PadLeft(QStringLiteral("End of Report"), 16);
    out << QStringLiteral("PRINTED BY : ") + (receiving || transfer ? names.StoreCode + QLatin1Char('/') : QString()) +
               names.UserName;
    out << Blanks() << Replicate(QStringLiteral("*"), kWidth);
    return out;
}

QStringList ReadStockSlip(const TTillContext &till, const QString &documentKey) {
    TStockDocuments documents(TStockWork::Of(till));
    const std::optional<TStockHeader> header = documents.ReadHeader(documentKey);
    if (!header) return {};
    const std::vector<TStockLine> lines = documents.ReadLines(header->Id);
    if (lines.empty() || StockSlipTitle(header->Document).isEmpty()) return {};

    const TStockWork &work = documents.Work();
    const bool transfer = header->Document == kTransferOut;
    TStockSlipNames names;
    names.ShopLine = till.System.ReportHeader;
    names.StoreName = DescriptionOf(work.Sys, QStringLiteral("MAS_STORE"), QStringLiteral("M_CODE"),
                                    transfer ? work.Store : header->StoreFrom);
    names.PartyName =
        transfer ? DescriptionOf(work.Sys, QStringLiteral("MAS_STORE"), QStringLiteral("M_CODE"), header->StoreTo)
                 : DescriptionOf(work.App, QStringLiteral("MAS_SUPPLIER"), QStringLiteral("M_CODE"), header->Supplier);
    names.StoreCode = work.Store;
    names.UserName = till.System.UserName;
    for (const TStockLine &l : lines)
        names.Descriptions << DescriptionOf(work.App, QStringLiteral("MAS_STOCK"), QStringLiteral("M_PLULINKID"),
                                            l.PluLinkId);
    names.PrintedAt = Clock::Now();
    return StockSlipLines(*header, lines, names);
}

QString StockSlipFile(const TTillContext &till) {
    return QDir(till.Settings.Paths.AppPath).filePath(QStringLiteral("Log/TmpSrc.Txt"));
}

bool PrintStockSlip(const TTillContext &till, const QString &documentKey, int copies) {
    const QString file = StockSlipFile(till);
    try {
        const QStringList slip = ReadStockSlip(till, documentKey);
        if (slip.isEmpty()) return false;
        files::MakeFolder(QFileInfo(file).absolutePath());
        files::WriteTextFile(file, slip);
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return false;
    }
    if (till.Settings.Receipt.Receipt80Column) return false;
    for (int copy = 0; copy < copies; ++copy) {
        // As the closing prints its readings: no re-print or copy heading,
        // no logo, no question; the audit roll and the journal keep it, the
        // paper is fed and cut as the printer is set up.
        if (!devices::PrintTextReceipt(false, file, true, true, false, QString(), true, true, true, true, false, 0))
            return false;
    }
    return copies > 0;
}
