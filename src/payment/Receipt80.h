#pragma once
// The 80-column template receipts: a sale read back from its database for
// the sale receipt, the redemption receipt and the cash slips, and every
// decision the templates' handlers make while they print (captions, which
// groups show, the sums, the payment remarks, the amount in words).
//
// The report layer paints; what goes into the paint is decided here, so the
// whole receipt can be checked without the report engine.
#include "platform/data/DBDataSet.h"
#include "platform/money/Currency.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace payment {

// The database holding a sale: source 0 the day's sales at the counter,
// 1 the sales the day end copied out to the stock database.
QString SaleDatabaseAlias(int source);

// The template files, relative to the program folder.
QString SaleReceiptTemplate(bool refund);
QString SlipTemplate();
QString RedeemTemplate();
QString ReceiptOnPageTemplate(); // a 40-column receipt on a page

// The sale receipt's template: the refund layout for a sale that is not
// suspended, when the refund receipt is asked for and the net is below 0.
bool UseRefundTemplate(const QString &status, bool refundReceipt, Currency netSales);

// A deposit sale concluded on its completing payment: not a loan return,
// change and deposit not negative, still marked suspended, and the split
// link of its last payment is "0".
bool IsCompletedDeposit(const QString &loanReturnMark, Currency change, Currency depositAmount, const QString &status,
                        const QString &splitLink);

// Which of the receipt's regions show.
struct TReceiptRegions {
    bool Deposit = false;   // rgDeposit: the sale was suspended as a deposit
    bool DepChange = false; // rgDepChange: ... and is still suspended
    bool Reprint = false;   // rgReprint
};
TReceiptRegions ReceiptRegions(bool suspendDateNull, const QString &status, bool reprint);

// The change label and the deposit groups around it. A group left unset
// keeps what the template shows.
struct TChangeLayout {
    enum class Case { CompletedDeposit, NoDeposit, Suspended, Deposit };
    Case Kind = Case::NoDeposit;
    QString Caption;                      // lblChange
    std::optional<bool> DepositPaidGroup; // "Deposit Paid", its amount, the line, "TOTAL" and the balance
    std::optional<bool> DepositGroup;     // "Deposit" and the deposit of this visit
    std::optional<bool> DepChangeRegion;  // rgDepChange
};
TChangeLayout ChangeLayout(bool completedDeposit, bool suspendDateNull, const QString &status);
// The components of the two groups, as the templates name them.
QStringList DepositPaidGroupComponents();
QStringList DepositGroupComponents();

// The change as printed: a value prints without its sign as "#,0.00"; a
// blank text prints as it is.
QString ChangeText(const QString &text, double value);

// The redeemed points: rounded half away from zero to 2 decimals, "#,0.00";
// none gives "0.00".
QString RedeemedPointsText(const QVariant &sum);

// The lines a payment row's remark memo takes: the three remarks, the card
// holder, the card type and the card number masked, each when not empty.
QStringList PaymentRemarkLines(const TDataSet &payment, const std::function<QString(const QString &)> &maskCard);

// The sums of deposit payments the deposit variables show.
enum class TDepositSum {
    Previous, // vPREVDEP: the earlier visits of a deposit sale
    Now,      // vNOWDEP, vCURRDEP: the payments of this visit
};
std::optional<TDepositSum> DepositSumOf(const QString &variableName);

// What goes where when a receipt is ready.
enum class TReceiptOutput { Nothing, Print, AskThenPrint, Preview };
// Slips and redemption receipts: printed while printing is on (after the
// question when asked for), previewed while it is off and the preview is on.
TReceiptOutput SlipOutput(bool directToPrinter, bool askPrintReceipt, bool viewOnScreen);
// The sale receipt: as a slip, except that a preview asked for by the caller
// is shown even while printing is on.
TReceiptOutput SaleReceiptOutput(bool directToPrinter, bool preview, bool askPrintReceipt, bool viewOnScreen);

// A text of several lines (CR LF, LF or CR between them) as a memo's lines.
QStringList MemoLines(const QString &text);

// The settings the 80-column receipts read, with their defaults.
struct TReceipt80Settings {
    // Read when the sales screen is made.
    QStringList Header80{QStringLiteral("GAVO SHOP")};
    QStringList Header802{QStringLiteral("1 Sample Street, Sample City")};
    QStringList Footer80{QStringLiteral("Thank You")};
    QString DollarWord = QStringLiteral("Ringgit");
    QString CentsWord = QStringLiteral("Cents");
    bool AskPrintReceipt = false;
    bool ViewOnScreen = true;
    static TReceipt80Settings Read();
};

// Read before each print.
struct TTaxCaptions {
    QString Taxable[4]; // lbTA1..lbTA4
    QString Tax[4];     // lbTX1..lbTX4
};
TTaxCaptions ReadTaxCaptions();
int ReceiptCodeSequence();
bool UseRefundReceiptSetting();
bool ShowPrintDialogSetting();

// Where a printed receipt goes: the print command and queue of
// [HARDWARE SETTING] "80 COLUMN PRINT COMMAND" (default "lp") and
// "80 COLUMN PRINTER" (empty: the system's default printer).
struct TPagePrinter {
    QString Program = QStringLiteral("lp");
    QString Queue;
    static TPagePrinter Read();
};

// One sale read back for the templates, and the state the handlers share
// between the preparation and the print.
class TReceipt80Data {
public:
    TReceipt80Data();
    ~TReceipt80Data();
    TReceipt80Data(const TReceipt80Data &) = delete;
    TReceipt80Data &operator=(const TReceipt80Data &) = delete;

    TQuery qrySales{QStringLiteral("qrySales")};
    TQuery qrySalesDtl{QStringLiteral("qrySalesDtl")};
    TQuery qrySubDtl{QStringLiteral("qrySubDtl")};
    TQuery qryPymt{QStringLiteral("qryPymt")};
    TQuery qryCust{QStringLiteral("qryCust")};
    TQuery qryCustBal{QStringLiteral("qryCustBal")};
    TTable tblStatusCode{QStringLiteral("tblStatusCode")};
    TQuery qrytemp{QStringLiteral("qrytemp")};

    // Decides the words of the net amount; the screen's settings.
    QString DollarWord = QStringLiteral("Ringgit");
    QString CentsWord = QStringLiteral("Cents");

    // ---- the sale in hand
    int Source = 0;
    QString Store, CtrNo, TransNo;
    QString LoanReturnMark; // "LR" when lines of the sale were returned today
    QString StatusText;     // replaces the "Sales" value when not empty
    bool CompletedDeposit = false;
    QString SplitLink;          // of the sale's last payment
    bool RefundReceipt = false; // set by the caller before each sale receipt

    // Reads one sale for the sale receipt (the datasets open, the state
    // set). Database errors are raised.
    void PrepareSale(int source, const QString &store, const QString &ctrNo, const QString &transNo,
                     const QString &customerId);
    // Reads one sale for the redemption receipt, from the sale's own
    // database.
    void PrepareRedeem(int source, const QString &store, const QString &ctrNo, const QString &transNo,
                       const QString &customerId);
    void CloseSale();

    // ---- what the handlers need, from the current rows
    bool SaleFound() const;
    QString SaleTemplate() const; // by status, refund flag and net
    TReceiptRegions Regions(bool reprint) const;
    TChangeLayout Change() const;
    // The deposit sum a variable shows; none while the sale is a completed
    // deposit (the variable keeps its value).
    std::optional<Currency> DepositSum(TDepositSum which);
    QStringList RemarkLines() const; // of the current payment row
    QString RedeemedPoints();        // the sale's points, as printed

    // The description of a status code; "Code Not Found '<code>'" is told
    // to the cashier and the text stays empty when the code is missing.
    QString StatusDescription(const QString &code);

private:
    void OpenCustomer(const QString &customerId);
    void PointAt(int source);
    void SetSaleSql(const QString &sql);
    void SetLinesSql(bool loanReturn);
    void SalesCalcFields();
    QVariant TransNoValue() const;
    QVariant Sum(const QString &sql, const QVariantList &params);
};

} // namespace payment
