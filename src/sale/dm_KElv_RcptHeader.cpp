// The receipt's header and identification blocks: the shop's lines that open
// every 40-column receipt and slip, and the closing block with the rule, the
// date, shift, store, counter and receipt number, the cashier and the footer.
#include "platform/Latin1.h"
#include "sale/dm_KElv.h"

#include "platform/clock/Clock.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kReceipt = QStringLiteral("RECEIPT SETTING");

// Fixed day names: the receipt reads the same whatever the machine's language.
QString LongDayName(const QDate &date) {
    static const char *const names[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    const int day = date.dayOfWeek();
    return day >= 1 && day <= 7 ? S(names[day - 1]) : QString();
}

// One header line aligned in the width; nothing for an unknown alignment.
std::optional<QString> AlignHeaderLine(const QString &line, int width, int alignment) {
    switch (alignment) {
    case 0: return PadCenter(line, width);
    case 1: return PadRight(line, width);
    case 2: return PadLeft(line, width);
    default: return std::nullopt;
    }
}

QString JoinEntries(const QStringList &entries) {
    QString text;
    for (const QString &e : entries) text += e + kCrLf;
    return text;
}

} // namespace

QString TdmKELV::ComposeReceiptHeader() {
    if (!ReceiptHeaderAlignment) ReceiptHeaderAlignment = KelvInt(kReceipt, S("HEADER ALIGNMENT"), 0);
    const int alignment = *ReceiptHeaderAlignment;
    const bool voided = tblSales.Active() && tblSales.FieldByName(S("SALES_STATUS"))->AsString().trimmed() == S("TV");
    const bool birVoid = Settings.EnableBir && voided;
    const QStringList &source = !Settings.EnableBir ? ReceiptTexts.Header
                                : birVoid           ? ReceiptTexts.HeaderForBirVoid
                                                    : ReceiptTexts.HeaderForBir;
    QString text;
    for (int position = 0; position < source.size(); ++position) {
        const QString &line = source[position];
        // The void header leaves its empty lines out; the position still counts.
        if (birVoid && line.isEmpty()) continue;
        const bool doubleSize =
            position < Settings.HeaderLineDhdw && !m_sysSettings.Receipt.Receipt40ColOnLPT && !line.isEmpty();
        // The printer shows a line between "<" and ">" in double height and
        // width, so such a line holds half the columns.
        const std::optional<QString> aligned = AlignHeaderLine(line, doubleSize ? 20 : 40, alignment);
        if (!aligned) continue;
        text += (doubleSize ? S("<") + *aligned + S(">") : *aligned) + kCrLf;
    }
    return text;
}

QString TdmKELV::ComposeReceiptIdLines(bool cashMovement) {
    const QDateTime now = Clock::Now();
    const QString date = now.toString(S("dd-MM-yy"));
    const QString day = LongDayName(now.date());
    const QString time = now.toString(S("hh:mm"));

    const bool bir = Settings.EnableBir;
    const bool voided = tblSales.Active() && tblSales.FieldByName(S("SALES_STATUS"))->AsString().trimmed() == S("TV");
    // The BIR receipts print their invoice number in a block of their own.
    const QString rcptNo = bir || !tblSales.Active() ? QString() : tblSales.FieldByName(S("RcptNo"))->AsString();
    const QString store = SysUtil ? SysUtil->StoreCode : QString();
    const QString counter = SysUtil ? SysUtil->CounterCode : QString();
    const QString shift = SysUtil ? SysUtil->ShiftCode : QString();
    const QString userId = SysUtil ? SysUtil->UserID : QString();
    const QString cashier = SysUtil ? SysUtil->UserName : QString();

    QStringList entries;
    if (cashMovement) {
        const QStringList &movement = bir ? ReceiptTexts.RcPdSafeDropForBir : ReceiptTexts.RcPdSafeDrop;
        entries << JoinEntries(movement);
    }
    entries << S("*") + Replicate(S("-"), 38) + S("*");

    QString id = date + S(" ") + time + S(" ") + AlignLeft(shift, 4, QLatin1Char(' ')) + S(" ");
    if (store.trimmed().size() <= 4)
        id += AlignRight(store, 4, QLatin1Char(' ')) + S(" ") + AlignRight(counter, 4, QLatin1Char(' '));
    else
        id += AlignLeft(store, 6, QLatin1Char(' ')) + AlignRight(counter, 3, QLatin1Char(' '));
    id += S(" ") + AlignRight(rcptNo, 10, QLatin1Char(' '));
    entries << id;
    entries << (bir ? S("CASHIER NAME: ") : S("OPERATOR ")) + cashier.toUpper() + kCrLf;

    SystemFooterLines = QStringList{
        QStringLiteral("%1, %2  %3").arg(day, date, time),
        S("OPERATOR ") + cashier,
        S("W") + counter + S("  S") + shift + S("  O") + userId + S("  ") +
            KelvString(kReceipt, S("RECEIPT FOOTER LABEL"), S("Inv:")) + rcptNo,
    };

    const QStringList &footer = !bir     ? ReceiptTexts.Footer
                                : voided ? ReceiptTexts.FooterForBirVoid
                                         : ReceiptTexts.FooterForBirInvoice;
    for (const QString &line : footer) entries << PadCenter(line, 40);

    ReceiptFooterLines = entries;
    return JoinEntries(entries);
}
