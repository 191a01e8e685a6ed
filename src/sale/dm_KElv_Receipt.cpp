// The sale receipt as the sale module prints it: the format chosen by the
// settings, and the sale handed to the receipt composer
// (sale/receipt/SaleReceiptComposer.h) through the view it reads. The BIR and
// India GST formats share the composition; their own pieces are in
// dm_KElv_RcptBir.cpp and dm_KElv_RcptIndia.cpp.
#include "sale/dm_KElv.h"

#include "sale/receipt/SaleReceiptComposer.h"
#include "shell/u_SysUtil.h"

namespace {

// The pieces of the receipt the sale module composes, and the screens and
// printer it asks, as the composer reaches them.
class TSaleReceiptParts final : public ISaleReceiptParts {
public:
    // Keeps a reference and owns nothing, so the sale module must outlive the object.
    // ComposeSaleReceipt builds it on the stack for one receipt.
    explicit TSaleReceiptParts(TdmKELV &sale) : m(sale) {}

    bool Print80ColReceipt(const QString &store, const QString &ctrNo, const QString &transNo,
                           const QString &customerId) override {
        // Only the sale's key and the customer vary; the other options of the printer call are
        // fixed here for receipts that come through the composer.
        return m.Printer().Print80ColReceipt(0, false, store, ctrNo, transNo, customerId, false);
    }
    bool BalanceShowsChange() override { return m.TenderView().BalanceShowsChange(); }
    QString TotalSavingLine() override { return m.ComposeTotalSavingLine(); }
    QString HeaderText() override { return m.ComposeReceiptHeader(); }
    QString IdLines(bool cashMovement) override { return m.ComposeReceiptIdLines(cashMovement); }
    void AddItemHeading(QStringList &list, const QString &kind) override { m.AddReceiptItemHeading(list, kind); }
    void AddItemLines(QStringList &list, TDataSet &line, const QString &sign) override {
        m.ComposeItemLines(list, line, sign);
    }
    void AddSerialNoLines(QStringList &list, TDataSet &line) override { m.AddSerialNoRcptLines(list, line); }
    void OpenSubDetails() override { m.OpenSubDtl(); }
    QString BirNumberLine(bool voided) override { return m.BirNumberLine(voided); }
    void AddBirLineRows(QStringList &items, TDataSet &line, bool voided, const QString &exemptLabel) override {
        m.AddBirLineRows(items, line, voided, exemptLabel);
    }
    void AddBirVatSummary(QStringList &receipt, bool voided, bool printTaxable,
                          const QStringList &taxableLabels) override {
        m.AddBirVatSummary(receipt, voided, printTaxable, taxableLabels);
    }
    QString BirExcessGcLine(const QString &lastPayCode) override { return m.BirExcessGcLine(lastPayCode); }
    void AddBirCustomerBlock(QStringList &receipt) override { m.AddBirCustomerBlock(receipt); }
    // Gives an empty text for a status other than LO or LR, so a normal sale gets no loan wording.
    QString LoanStatusDesc(const QString &code) override { return m.LoanStatusDesc(code); }
    // This call finishes the receipt: PrintTransVoidRcpt itself ends in StoreAndPrintReceipt.
    // Passing the same list to StoreAndPrint afterwards would store and print it a second time.
    void PrintTransVoidReceipt(QStringList &receipt) override { m.PrintTransVoidRcpt(receipt); }
    bool IsDepositSuspend() override { return m.IsDepositSuspend(); }
    double PointsCollected(const QString &ctrNo, const QString &transNo, bool refresh) override {
        return m.CalcPointsCollected(ctrNo, transNo, refresh);
    }
    // The class name is needed: a bare MaskCardNumber would find this override and call itself
    // without end.
    QString MaskCardNumber(const QString &number) override { return TdmKELV::MaskCardNumber(number); }
    QString PurchaseInfoFor(double netSales) override { return m.ScreenView().PurchaseInfoText(netSales); }
    QString FillPurchaseInfoTemplate(const QString &text) override { return m.FillPurchaseInfoTemplate(text); }
    QString DoubleReceiptPart() override { return m.ComposeDoubleReceiptPart(); }
    void PrintOnLineHeader(bool reverseLines, bool feedAtEnd) override {
        m.PrintReceiptHeader(reverseLines, feedAtEnd);
    }
    void StoreAndPrint(const QString &paymentNames, QStringList &receipt, bool recordOnly, bool purchaseInfo) override {
        m.StoreAndPrintReceipt(paymentNames, receipt, recordOnly, purchaseInfo);
    }
    QString ArchiveFile() override { return m.ReceiptArchiveFile(); }

private:
    TdmKELV &m;
};

} // namespace

// Takes the amount picture from the office settings, so figures formatted here look the same as
// those the composer formats with that picture.
QString TdmKELV::ReceiptFigure(const QString &before, double value) const {
    return TSaleReceiptComposer::Figure(m_sysSettings.Formats.AmtPicture, before, value);
}

// The BIR setting is tested first and wins when both special formats are switched on. The plain
// receipt is what remains when neither is.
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

// Gathers the sale, the settings and the callbacks into the composer's own types and runs it once.
// The plain receipt passes bir as false and no india hooks.
void TdmKELV::ComposeSaleReceipt(const QString &loanStatus, bool bir, TIndiaGstLines *india) {
    // The values are matched by position. A member added to TSaleReceiptData needs its value at
    // the same place here, or the ones after it shift; neighbouring flags would still compile when
    // swapped.
    const TSaleReceiptData sale{tblSales,
                                tblsPymt,
                                TblSalesDtl,
                                qrytemp,
                                m_sysSettings,
                                Settings.PwpWording,
                                Settings.MultiCurrencyChange,
                                Settings.DisplayDefaultCurrency,
                                Settings.EpayUseApi,
                                Settings.CrmOn,
                                Settings.MirbleShowPoint,
                                Settings.MirblePoint,
                                Settings.UseCustomerCashRebates,
                                Settings.CashRebatesCalculation,
                                ReceiptTexts.Header,
                                AddOnItemsPrinted,
                                UseOnlineStock,
                                BalanceChangeRate,
                                DepositRequired,
                                LastSplitLink,
                                CrmLastPoint};
    // Also matched by position. Unlike the sale data it is not const, as it is the composer's side
    // for results.
    TSaleReceiptRecord record{ReceiptPointsEarned, DrawerToOpen,  HeaderLines,  ItemQtyLines,
                              GrandTotalLines,     RoundingLines, PaymentLines, ChangeLines};
    TSaleReceiptParts parts(*this);
    // Declared outside the if block because the composer is handed its address and must find it
    // alive during Compose.
    TReceiptLineHooks lines;
    if (india) {
        lines.BeforeLine = india->BeforeLine;
        lines.AfterLines = india->AfterLines;
    }
    // A null pointer, not an empty set of hooks, tells the composer that no India GST lines are
    // wanted.
    TSaleReceiptComposer(sale, record, parts).Compose(loanStatus, bir, india ? &lines : nullptr);
}
