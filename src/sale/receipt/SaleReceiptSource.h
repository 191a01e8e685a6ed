#pragma once
// What the sale receipt's composer reads of the sale and what it leaves in
// it. The composer sits below the sale module: the sale hands it this view
// (its header, lines and payments, the few settings and state the receipt
// reads), the section lists it fills, and the pieces of the receipt that are
// composed with the sale (its header and item lines, the BIR parts, storing
// and printing).
#include "platform/data/DBDataSet.h"
#include "platform/money/Currency.h"

#include <QString>
#include <QStringList>
#include <functional>

struct TSysSettings;

// The sale as the receipt reads it. Every member refers to the sale's own
// datasets and fields, so the composer sees their values as they are at each
// step.
struct TSaleReceiptData {
    TDataSet &header;             // the sale's header row
    TTable &payments;             // the sale's payments, opened by the composer when closed
    TTable &lineTable;            // the sale-line table: set in the receipt's order, put back after
    TQuery &lineQuery;            // the scratch query the stored lines are read with
    const TSysSettings &settings; // the till's settings
    // settings, read when the sale module is made
    const QString &pwpWording;
    const bool &multiCurrencyChange, &displayDefaultCurrency, &epayUseApi;
    const bool &crmOn, &mirbleShowPoint;
    const QString &mirblePoint;
    const bool &useCustomerCashRebates;
    const QString &cashRebatesCalculation;
    const QStringList &headerTexts; // the receipt header of Kelv.ini
    // the sale's state
    const bool &addOnItemsPrinted, &useOnlineStock;
    const QString &balanceChangeRate; // rate of the second change currency, as text
    const Currency &depositRequired;  // the current deposit step's amount
    const int &lastSplitLink;         // PYMT_SPLINK of the payment posted last
    const QString &crmLastPoint;      // point balance of the last CRM answer
};

// What the composition leaves in the sale: the points shown as earned, the
// drawer request it has answered, and the section lists the purchase
// information template reads.
struct TSaleReceiptRecord {
    Currency &pointsEarned;
    bool &drawerToOpen;
    QStringList &headerLines, &itemQtyLines, &grandTotalLines, &roundingLines, &paymentLines, &changeLines;
};

// Lines a receipt format adds among the sale lines: BeforeLine for each
// printed line after its sales-person line, AfterLines once after the last.
// A format with these also leaves out the two-currency lines and shows the
// loyalty points whatever the outside CRM.
struct TReceiptLineHooks {
    std::function<void(QStringList &items, TDataSet &line)> BeforeLine;
    std::function<void(QStringList &items)> AfterLines;
};

// The pieces of a receipt composed with the sale, and what the receipt asks
// the screens and devices behind it.
class ISaleReceiptParts {
public:
    virtual ~ISaleReceiptParts() = default;
    // The 80-column printer took the receipt (RECEIPT COLUMN 80): nothing
    // more is composed.
    virtual bool Print80ColReceipt(const QString &store, const QString &ctrNo, const QString &transNo,
                                   const QString &customerId) = 0;
    // The tender screen's balance shows the change.
    virtual bool BalanceShowsChange() = 0;
    // The total-saving block of the receipt's end.
    virtual QString TotalSavingLine() = 0;
    // The shop's header lines and the closing identification block.
    virtual QString HeaderText() = 0;
    virtual QString IdLines(bool cashMovement) = 0;
    // Item lines: the heading, a sale line, its serial numbers, sub-details
    // opened for them.
    virtual void AddItemHeading(QStringList &list, const QString &kind) = 0;
    virtual void AddItemLines(QStringList &list, TDataSet &line, const QString &sign) = 0;
    virtual void AddSerialNoLines(QStringList &list, TDataSet &line) = 0;
    virtual void OpenSubDetails() = 0;
    // BIR pieces.
    virtual QString BirNumberLine(bool voided) = 0;
    virtual void AddBirLineRows(QStringList &items, TDataSet &line, bool voided, const QString &exemptLabel) = 0;
    virtual void AddBirVatSummary(QStringList &receipt, bool voided, bool printTaxable,
                                  const QStringList &taxableLabels) = 0;
    virtual QString BirExcessGcLine(const QString &lastPayCode) = 0;
    virtual void AddBirCustomerBlock(QStringList &receipt) = 0;
    // Loans, voids and deposits.
    virtual QString LoanStatusDesc(const QString &code) = 0;
    virtual void PrintTransVoidReceipt(QStringList &receipt) = 0;
    virtual bool IsDepositSuspend() = 0;
    // Points the sale collects by its items.
    virtual double PointsCollected(const QString &ctrNo, const QString &transNo, bool refresh) = 0;
    virtual QString MaskCardNumber(const QString &number) = 0;
    // The purchase-information template for a sale of that net (empty when
    // none) and the template filled.
    virtual QString PurchaseInfoFor(double netSales) = 0;
    virtual QString FillPurchaseInfoTemplate(const QString &text) = 0;
    virtual QString DoubleReceiptPart() = 0;
    // The head of a receipt printed line by line.
    virtual void PrintOnLineHeader(bool reverseLines, bool feedAtEnd) = 0;
    // Stores the receipt with the sale, journals and prints it.
    virtual void StoreAndPrint(const QString &paymentNames, QStringList &receipt, bool recordOnly,
                               bool purchaseInfo) = 0;
    // The archive file of the sale's receipt.
    virtual QString ArchiveFile() = 0;
};
