/*
 * Turns the calls a sale module makes on its views into calls of std::function members that a test
 * fills in. Attach registers the one object under five interfaces and remembers the module; each
 * override then looks at its handler at the moment of the call, so handlers may be set or replaced
 * before or after attaching. An override without a handler does nothing, returns false, an empty
 * string or nullopt, or, for the two price dialogs, asks the null base. The destructor uses the
 * remembered module to undo the registration.
 */
#pragma once
// The sale module's views for the tests: the null versions, answering a
// question as the test says where it gives an answer. Attach() puts it in
// place of all five; when it goes first, the module it was attached to (if
// that is still the one alive) gets the null versions back.
#include "sale/dm_KElv.h"

#include <functional>

class TestSaleViews : public TNullSaleScreenView,
                      public TNullTenderView,
                      public TNullSalePrinter,
                      public TNullSalePromotions,
                      public TNullSaleProgress {
public:
    TestSaleViews() = default;
    explicit TestSaleViews(TdmKELV &sale) { Attach(sale); }
    // The module can outlive this object: in SaleCoreFixture the views member is destroyed before
    // the base fixture's destructor closes the till. Without the null versions put back, the
    // module would be left referring to a destroyed object.
    ~TestSaleViews() override {
        // Compares addresses before touching m_sale, which may point to a module already deleted;
        // a null m_sale means Attach was never called.
        if (!m_sale || dmKELV != m_sale) return;
        const TSaleViews none = TSaleViews::Headless();
        m_sale->AttachScreenView(*none.Screen);
        m_sale->AttachTenderView(*none.Tender);
        m_sale->AttachPrinter(*none.Printer);
        m_sale->AttachPromotions(*none.Promotions);
        m_sale->AttachProgress(*none.Progress);
    }
    // A copy would carry the same m_sale while the module still refers to the original, and
    // destroying the copy would detach the original's views.
    TestSaleViews(const TestSaleViews &) = delete;
    TestSaleViews &operator=(const TestSaleViews &) = delete;

    // m_sale keeps one module, so the destructor restores only the one attached last. *this
    // converts to a different base in each of the five calls.
    void Attach(TdmKELV &sale) {
        m_sale = &sale;
        sale.AttachScreenView(*this);
        sale.AttachTenderView(*this);
        sale.AttachPrinter(*this);
        sale.AttachPromotions(*this);
        sale.AttachProgress(*this);
    }

    // ---- the sales screen
    std::function<bool(const QString &caption)> OnPriceChangeDialog, OnItemPriceDiscDialog;
    std::function<void()> OnTaxExempt1Action, OnUncheckTaxExemptActions;
    std::function<bool()> OnPurchaseWithPurchaseOn;
    std::function<void(const QString &code, const QString &text, const QString &userId)> OnLogPermission;
    std::function<std::optional<QString>()> OnSelectCustomerForm;
    std::function<void(int code)> OnShowTaxExemptMark;
    std::function<void(const QString &kind)> OnMarkReceiptCopy;
    std::function<QString(double netSales)> OnPurchaseInfoText;

    // The handler is tested first because calling an empty std::function throws
    // std::bad_function_call.
    bool PriceChangeDialog(const QString &caption) override {
        return OnPriceChangeDialog ? OnPriceChangeDialog(caption) : TNullSaleScreenView::PriceChangeDialog(caption);
    }
    bool ItemPriceDiscDialog(const QString &caption) override {
        return OnItemPriceDiscDialog ? OnItemPriceDiscDialog(caption)
                                     : TNullSaleScreenView::ItemPriceDiscDialog(caption);
    }
    void TaxExempt1Action() override {
        if (OnTaxExempt1Action) OnTaxExempt1Action();
    }
    void UncheckTaxExemptActions() override {
        if (OnUncheckTaxExemptActions) OnUncheckTaxExemptActions();
    }
    // Without a handler this is false. The handler runs on every query, so it can change its
    // answer during a test.
    bool PurchaseWithPurchaseOn() const override { return OnPurchaseWithPurchaseOn && OnPurchaseWithPurchaseOn(); }
    void LogPermission(const QString &code, const QString &text, const QString &userId) override {
        if (OnLogPermission) OnLogPermission(code, text, userId);
    }
    // nullopt stands for no answer; a handler returning an empty string still gives an engaged
    // optional.
    std::optional<QString> SelectCustomerForm() override {
        return OnSelectCustomerForm ? OnSelectCustomerForm() : std::nullopt;
    }
    void ShowTaxExemptMark(int code) override {
        if (OnShowTaxExemptMark) OnShowTaxExemptMark(code);
    }
    void MarkReceiptCopy(const QString &kind) override {
        if (OnMarkReceiptCopy) OnMarkReceiptCopy(kind);
    }
    QString PurchaseInfoText(double netSales) override {
        return OnPurchaseInfoText ? OnPurchaseInfoText(netSales) : QString();
    }

    // ---- the tender screen
    std::function<void(const QString &text)> OnSetPaymentAmountText;
    void SetPaymentAmountText(const QString &text) override {
        if (OnSetPaymentAmountText) OnSetPaymentAmountText(text);
    }

    // ---- the printer: an 80-column print answers true when the test takes it
    std::function<void(const QString &path)> OnPrintValidationSlip;
    std::function<void(const QStringList &lines)> OnPrintTextBlock;
    std::function<void(int source, bool reprint, const QString &store, const QString &ctrNo, const QString &transNo,
                       const QString &customerId, bool preview)>
        OnPrint80ColReceipt;
    std::function<void(const QString &title1, const QString &title2, const QString &title3, const QString &rcptNo,
                       const QString &shift, const QString &operId, const QString &ctrNo)>
        OnPrint80ColSlip;
    // reprint comes last here but second in OnPrint80ColReceipt, so a lambda written for one does
    // not fit the other.
    std::function<void(int source, const QString &store, const QString &ctrNo, const QString &transNo,
                       const QString &customerId, bool reprint)>
        OnPrint80ColRedeemReceipt;

    void PrintValidationSlip(const QString &path) override {
        if (OnPrintValidationSlip) OnPrintValidationSlip(path);
    }
    void PrintTextBlock(const QStringList &lines) override {
        if (OnPrintTextBlock) OnPrintTextBlock(lines);
    }
    // The handler returns nothing, so a set handler means true whatever it does; a test that wants
    // false leaves it empty.
    bool Print80ColReceipt(int source, bool reprint, const QString &store, const QString &ctrNo, const QString &transNo,
                           const QString &customerId, bool preview) override {
        if (!OnPrint80ColReceipt) return false;
        OnPrint80ColReceipt(source, reprint, store, ctrNo, transNo, customerId, preview);
        return true;
    }
    // The seven texts are all QString, so a handler that swaps two of them still compiles; keep
    // its parameters in this order.
    bool Print80ColSlip(const QString &title1, const QString &title2, const QString &title3, const QString &rcptNo,
                        const QString &shift, const QString &operId, const QString &ctrNo) override {
        if (!OnPrint80ColSlip) return false;
        OnPrint80ColSlip(title1, title2, title3, rcptNo, shift, operId, ctrNo);
        return true;
    }
    bool Print80ColRedeemReceipt(int source, const QString &store, const QString &ctrNo, const QString &transNo,
                                 const QString &customerId, bool reprint) override {
        if (!OnPrint80ColRedeemReceipt) return false;
        OnPrint80ColRedeemReceipt(source, store, ctrNo, transNo, customerId, reprint);
        return true;
    }

    // ---- the promotions
    std::function<std::optional<double>(const QString &kind, const QString &pluLinkId, int position)>
        OnOfferRegularPrice;
    std::function<std::optional<double>(const QString &code, const QString &pluLinkId, const QString &link)>
        OnEngineRegularPrice;
    // A handler's 0.0 is a price and is passed on as such; only nullopt says there is none.
    std::optional<double> OfferRegularPrice(const QString &kind, const QString &pluLinkId, int position) override {
        return OnOfferRegularPrice ? OnOfferRegularPrice(kind, pluLinkId, position) : std::nullopt;
    }
    std::optional<double> EngineRegularPrice(const QString &code, const QString &pluLinkId,
                                             const QString &link) override {
        return OnEngineRegularPrice ? OnEngineRegularPrice(code, pluLinkId, link) : std::nullopt;
    }

    // ---- the progress windows
    std::function<void(const QString &text)> OnShowStartLoad;
    std::function<void(int slot, int maximum, int position)> OnStkProgress;
    void ShowStartLoad(const QString &text) override {
        if (OnShowStartLoad) OnShowStartLoad(text);
    }
    // The numbers are passed on unchanged, so a handler sees position and maximum just as the
    // module sent them.
    void StkProgress(int slot, int maximum, int position) override {
        if (OnStkProgress) OnStkProgress(slot, maximum, position);
    }

private:
    // Not owned. Null until Attach, in which case the destructor does nothing.
    TdmKELV *m_sale = nullptr;
};
