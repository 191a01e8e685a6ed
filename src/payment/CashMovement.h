#pragma once
// Cash that moves in or out of the drawer without a sale: the safe drop, the
// receive amount, the paid out and the no sale. Each is one pay-summary row
// of the counter's shift (POS_PAYSUMM through PRCPAYSUMM), then the drawer,
// then a slip. The screens (TfrmSafeDrop, TfrmRcPaid, TfrmNoSales) only
// collect the amount and the remarks; what OK does lives here.
//
// The order is the point: the row is committed first, the drawer opens only
// once it is, and nothing the drawer or the printer does afterwards can take
// the row back. A printer that fails leaves the row posted and the cashier
// is told so.
#include "platform/money/Currency.h"

#include <QString>
#include <QStringList>
#include <optional>

class TdmKELV;

namespace payment {

enum class TCashMovementKind { SafeDrop, ReceiveAmount, PaidOut, NoSale };

// The row a movement writes: pay code, description and the slip's title.
struct TCashMovementCode {
    QString Code, Description, Title;
};
TCashMovementCode CashMovementCode(TCashMovementKind kind);

// Remarks are stored in columns of 40 characters; the screens take no more.
inline constexpr int kCashRemarkLength = 40;

// True exactly while one of the cash screens is open: the receipt's closing
// block prints its cash-movement form then.
extern bool CashMovementSlip;
struct TCashMovementSlipScope {
    TCashMovementSlipScope() { CashMovementSlip = true; }
    ~TCashMovementSlipScope() { CashMovementSlip = false; }
    TCashMovementSlipScope(const TCashMovementSlipScope &) = delete;
    TCashMovementSlipScope &operator=(const TCashMovementSlipScope &) = delete;
};

// Report.ini [PRN DRIVER] PRINT_IN_USE: "T" from the moment a cash screen's
// OK starts posting, so that a second OK posts nothing; the launchers write
// "F" before a screen opens.
bool SlipInProgress();
void SetSlipInProgress(bool inProgress);

// What the cash movements read from Kelv.ini and the office setup.
struct TCashMovementSettings {
    bool DecimalEntry = true;                        // NUMBER WITH DECIMAL PLACES
    QString AmountPicture = QStringLiteral("#0.00"); // AMT_PICTURE
    int AmountDecimals = 2;
    QString CurrencySymbol;         // DISPLAY CURRENCY SYMBOL
    bool CashDeclaration = false;   // CASH DECLARATION FOR SAFE DROP
    int ReceiptColumn = 40;         // RECEIPT COLUMN
    bool Receipt40ColOnLpt = false; // 40COL_RECEIPT_ON LPT
    bool OnLinePrinting = false;    // ON-LINE PRINTING
    bool AskPrintReceipt = false;   // ASKING FOR PRINT RECEIPT
    bool PrintNoSaleReceipt = true; // PRINT RECEIPT FOR NO SALES
    bool EnableBir = false;         // ENABLE_BIR
    double ReceiveAmount = 0;       // RECEIVE AMOUNT: the start amount of the receive screen
};
// The settings as they are now in Kelv.ini and the office setup.
TCashMovementSettings ReadCashMovementSettings();

// ---- the amount keyed on a cash screen

// The one rule every cash screen reads its amount by, keyboard and keypad
// alike, the tender's rule: commas and blanks dropped, and with decimal
// entry on a text without "." holds cents (1250 is 12.50, 12.5 stays
// 12.50). Rounded to the amount decimals. None when it is no number.
std::optional<Currency> KeyedAmount(const QString &text, bool decimalEntry, int decimals);
// The text a cash screen starts with for the amount: the amount picture,
// or, when that would read as cents under decimal entry (a picture without
// decimals), the entry picture with its point.
QString StartAmountText(Currency amount, const TCashMovementSettings &settings);

class TCashMovement {
public:
    TCashMovement(TdmKELV &sale, TCashMovementSettings settings);

    const TCashMovementSettings &Settings() const { return m_settings; }

    enum class TResult {
        Refused,    // the amount or a remark was refused (the cashier was told); nothing written
        InProgress, // a posting is already under way or done; nothing written
        Posted,     // the row is posted (the drawer and the slip followed)
    };

    // OK of the safe drop, receive amount or paid out screen: checks the
    // amount ("Invalid Amount !", "Conversion Error !") and the remarks, sets
    // the slip-in-progress mark, posts the row, opens the drawer, shows the
    // safe drop on the pole display and prints the slip. A posting that fails
    // raises with nothing written and the mark cleared, so OK can be tried
    // again; once posted, any further OK posts nothing.
    TResult Post(TCashMovementKind kind, const QString &amountText, const QString &remark1, const QString &remark2);

    // The no sale confirmed on its screen: with drawers in use the "NS" row
    // is posted, the drawer opened and, when asked for, the slip printed;
    // otherwise "Transaction Not Posted !" and nothing is written.
    TResult PostNoSale(const QString &remark);

    // The amount posted last.
    Currency PostedAmount() const { return m_amount; }
    // The cashier was told the slip did not print.
    bool SlipFailed() const { return m_slipFailed; }

    // ---- the slips in 40 columns, as printed

    QStringList SlipLines(TCashMovementKind kind, Currency amount, const QString &remark1, const QString &remark2);
    QStringList NoSaleSlipLines(const QString &remark);
    // The cash-declaration block of the safe drop: the declaration rows
    // ("CD") of the report work table, their total and the rules around it.
    QStringList CashDeclarationLines();
    // The amount as a slip shows it: the display currency symbol, a blank
    // and the amount picture.
    QString CurrencyText(Currency amount) const;

private:
    bool CheckRemarks(const QString &remark1, const QString &remark2) const;
    void WriteRow(const TCashMovementCode &code, Currency total, const QString &remark1, const QString &remark2);
    // Prints the slip; false (the cashier told) when it did not print.
    bool PrintSlip(TCashMovementKind kind, const QString &remark1, const QString &remark2, bool claimPort);
    bool Print40(const QStringList &lines, bool claimPort);

    TdmKELV &m_sale;
    TCashMovementSettings m_settings;
    bool m_posted = false;
    bool m_slipFailed = false;
    Currency m_amount;
};

} // namespace payment
