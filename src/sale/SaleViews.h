#pragma once
// What the sale module asks of the windows and devices around it, grouped by
// who answers: the sales screen, the tender (payment) screen, the receipt
// printer and slip station, the promotion lists and engine, and the progress
// windows. The module holds one of each at all times: the program's screens
// put in their own, a till without windows (the test harness, the benchmarks,
// the sale poster) hands it the null versions, which show nothing and give
// the answer of a screen that is not there.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The sales screen.
class ISaleScreenView {
public:
    virtual ~ISaleScreenView() = default;

    // The purchase-with-purchase action: put on or off, and whether it is
    // enabled and on.
    virtual void SetPurchaseWithPurchase(bool on) = 0;
    virtual bool PurchaseWithPurchaseOn() const = 0;
    virtual void SetTenderEnabled(bool on) = 0;   // the Tender menu entry
    virtual void ShowReceiptCount(int count) = 0; // the receipt-count labels
    virtual void ClearReceiptCopyMark() = 0;      // the BIR special-sale kind
    // A zero-rated diplomat sale marks its receipt copy ("DIPLOMAT") as the
    // BIR discounts do.
    virtual void MarkReceiptCopy(const QString &kind) = 0;
    // The purchase-information template for a sale of that net; empty when
    // it is off or the net is below its amount.
    virtual QString PurchaseInfoText(double netSales) = 0;
    // The item photo: a file, or a picture, or neither (cleared).
    virtual void ShowItemPhoto(const QString &file, const QByteArray &picture) = 0;
    virtual void ClearItemPhotos() = 0; // the media screen's and the sales screen's photos
    // The colour and size picker: true with the picked row and column.
    virtual bool PickColourSize(const QString &searchField, const QString &pluCode, const QString &cs, int &row,
                                int &col) = 0;
    virtual bool PriceChangeDialog(const QString &caption) = 0;   // OK confirms
    virtual bool ItemPriceDiscDialog(const QString &caption) = 0; // OK confirms
    virtual void SalesPersonAction() = 0;                         // the sales-person action
    virtual void TaxExempt1Action() = 0;                          // the "Tax Exempt 1" action
    virtual void UncheckTaxExemptActions() = 0;                   // the tax-exemption actions
    // The exemption marked for the lines still to come (its action code):
    // the screen checks that action.
    virtual void ShowTaxExemptMark(int code) = 0;
    // The customer selection form: the customer code picked (a card code
    // already replaced by its customer's), or none when it was cancelled.
    virtual std::optional<QString> SelectCustomerForm() = 0;
    // A customer was put on the sale (true) or taken off it (false).
    virtual void CustomerOnSale(bool on) = 0;
    virtual void ClearCustomerLabels() = 0; // the customer code and name labels
    // The serial-number entry of a line (type: the line's item type followed
    // by "I"); true when the numbers were confirmed.
    virtual bool EnterSerialNumbers(const QString &lineKey, const QString &desc, const QString &code,
                                    const QString &type) = 0;
    virtual void LogPermission(const QString &code, const QString &text, const QString &userId) = 0;
};

// The tender (payment) screen while it is open.
class ITenderView {
public:
    virtual ~ITenderView() = default;

    virtual void SetDepositEnabled(bool on) = 0; // the deposit action
    // The balance text the screen shows; none without a payment screen (the
    // balance is then what is still due).
    virtual std::optional<QString> ShownBalance() const = 0;
    virtual bool BalanceShowsChange() const = 0; // its balance edit shows SALES_CHANGE
    virtual void FillDueAmount() = 0;            // the payment type's rounding of the due amount
    virtual void ClosePaymentScreen() = 0;
    virtual void FocusPaymentList() = 0;
    virtual void SetPaymentAmountText(const QString &text) = 0;
};

// The receipt printer and the slip station.
class ISalePrinter {
public:
    virtual ~ISalePrinter() = default;

    virtual void PrintValidationSlip(const QString &path) = 0;
    // Lines printed at once on the receipt printer, as one text (an item
    // void, the exemption line, a line remark).
    virtual void PrintTextBlock(const QStringList &lines) = 0;
    // The 80-column template receipt of a sale; false when the till has no
    // templates (the receipt is then composed in 40 columns). source 0 reads
    // the day's sales, 1 the sales copied out at day end.
    virtual bool Print80ColReceipt(int source, bool reprint, const QString &store, const QString &ctrNo,
                                   const QString &transNo, const QString &customerId, bool preview) = 0;
    // The 80-column template slip of a cash movement or a no sale: three
    // titles, the receipt number (empty in BIR mode), shift, operator and
    // counter. False when the till has no templates.
    virtual bool Print80ColSlip(const QString &title1, const QString &title2, const QString &title3,
                                const QString &rcptNo, const QString &shift, const QString &operId,
                                const QString &ctrNo) = 0;
    // The 80-column template receipt of a redemption (source as above).
    virtual bool Print80ColRedeemReceipt(int source, const QString &store, const QString &ctrNo, const QString &transNo,
                                         const QString &customerId, bool reprint) = 0;
};

// The promotions: the sales screen's offer list and the newer engine.
class ISalePromotions {
public:
    virtual ~ISalePromotions() = default;

    virtual void CreatePromotionTables(int transNo) = 0; // the newer engine's two work tables
    virtual void RemoveOffer(const QString &pluLinkId, const QString &kind) = 0;
    // The regular price of the offer list's first open entry of the kind
    // ("PWP", "MNM") for the item at that line position; none: the line adds
    // nothing to the saving.
    virtual std::optional<double> OfferRegularPrice(const QString &kind, const QString &pluLinkId, int position) = 0;
    // The newer engine's regular price of a purchase-with-purchase line
    // (promotion code, item, link); none: the line adds nothing.
    virtual std::optional<double> EngineRegularPrice(const QString &code, const QString &pluLinkId,
                                                     const QString &link) = 0;
};

// The progress windows.
class ISaleProgress {
public:
    virtual ~ISaleProgress() = default;

    // The progress window (loading, "Please Wait..."); an empty text closes it.
    virtual void ShowStartLoad(const QString &text) = 0;
    virtual void StkProgress(int slot, int maximum, int position) = 0; // the stock progress bars
};

// ---- the null versions: nothing shown, the answer of a missing screen

class TNullSaleScreenView : public ISaleScreenView {
public:
    void SetPurchaseWithPurchase(bool) override {}
    bool PurchaseWithPurchaseOn() const override { return false; }
    void SetTenderEnabled(bool) override {}
    void ShowReceiptCount(int) override {}
    void ClearReceiptCopyMark() override {}
    void MarkReceiptCopy(const QString &) override {}
    QString PurchaseInfoText(double) override { return {}; }
    void ShowItemPhoto(const QString &, const QByteArray &) override {}
    void ClearItemPhotos() override {}
    bool PickColourSize(const QString &, const QString &, const QString &, int &, int &) override { return false; }
    bool PriceChangeDialog(const QString &) override { return false; }
    bool ItemPriceDiscDialog(const QString &) override { return false; }
    void SalesPersonAction() override {}
    void TaxExempt1Action() override {}
    void UncheckTaxExemptActions() override {}
    void ShowTaxExemptMark(int) override {}
    std::optional<QString> SelectCustomerForm() override { return std::nullopt; }
    void CustomerOnSale(bool) override {}
    void ClearCustomerLabels() override {}
    bool EnterSerialNumbers(const QString &, const QString &, const QString &, const QString &) override {
        return false;
    }
    void LogPermission(const QString &, const QString &, const QString &) override {}
};

class TNullTenderView : public ITenderView {
public:
    void SetDepositEnabled(bool) override {}
    std::optional<QString> ShownBalance() const override { return std::nullopt; }
    bool BalanceShowsChange() const override { return false; }
    void FillDueAmount() override {}
    void ClosePaymentScreen() override {}
    void FocusPaymentList() override {}
    void SetPaymentAmountText(const QString &) override {}
};

class TNullSalePrinter : public ISalePrinter {
public:
    void PrintValidationSlip(const QString &) override {}
    void PrintTextBlock(const QStringList &) override {}
    bool Print80ColReceipt(int, bool, const QString &, const QString &, const QString &, const QString &,
                           bool) override {
        return false;
    }
    bool Print80ColSlip(const QString &, const QString &, const QString &, const QString &, const QString &,
                        const QString &, const QString &) override {
        return false;
    }
    bool Print80ColRedeemReceipt(int, const QString &, const QString &, const QString &, const QString &,
                                 bool) override {
        return false;
    }
};

class TNullSalePromotions : public ISalePromotions {
public:
    void CreatePromotionTables(int) override {}
    void RemoveOffer(const QString &, const QString &) override {}
    std::optional<double> OfferRegularPrice(const QString &, const QString &, int) override { return std::nullopt; }
    std::optional<double> EngineRegularPrice(const QString &, const QString &, const QString &) override {
        return std::nullopt;
    }
};

class TNullSaleProgress : public ISaleProgress {
public:
    void ShowStartLoad(const QString &) override {}
    void StkProgress(int, int, int) override {}
};

// The five the sale module is built with; none may be null.
struct TSaleViews {
    ISaleScreenView *Screen = nullptr;
    ITenderView *Tender = nullptr;
    ISalePrinter *Printer = nullptr;
    ISalePromotions *Promotions = nullptr;
    ISaleProgress *Progress = nullptr;

    // The null versions, for a till without windows.
    static TSaleViews Headless();
};
