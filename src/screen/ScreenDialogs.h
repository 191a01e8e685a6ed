#pragma once
// The dialogs and pick lists the cashier answers for the sales screen's
// functions: the lookups (discounts, items, orders, price levels), the loan,
// void and recall lists, the customer and shift choices, the amount dialog
// and the customer, remark and free-of-charge forms. The program's sales
// screen (TFrmKELV) answers every one; a screen without widgets hands
// TNullSalesScreenDialogs, which cancels each.
#include <QString>
#include <optional>
#include <utility>

class TDataSet;
class TdmKELV;
struct TLookupSpec;
struct TSearchDialogDef;

namespace screen {

// What the customer details form shows for the loaded customer.
struct TCustomerDetailsView {
    QString LimitTypeText;   // "DEBT LIMIT", "SALES LIMIT" or "NONE"
    bool PointsOnly = false; // M_LIMITTYPE "N": the limits are hidden, the total shows POINT
    bool HidePoints = false; // ... and hidden too when points are not calculated
};

class ISalesScreenDialogs {
public:
    virtual ~ISalesScreenDialogs() = default;

    // The search-and-pick window over a lookup's open dataset (caption,
    // columns and user button set): the discount list, the item lists, the
    // held orders and the price levels. True when a row was picked, which is
    // then the dataset's current row. The discount list's "&Apply All"
    // button sets the customer module's ApplyAllItems.
    virtual bool PickFromLookup(TLookupSpec &spec) = 0;
    // The loan recall dialog over its shadow table (filtered to the store's
    // open loans); true when a loan was picked, then the current row.
    virtual bool PickLoan(TSearchDialogDef &dialog) = 0;
    // The void's list (the sale module's tblvTranssdw, already filtered to
    // the counter's sales that may be voided): true when a sale was chosen,
    // the table then standing on it.
    virtual bool PickSaleToVoid(TdmKELV &sale) = 0;
    // The recall's list (tblSalesSdw, filtered to the store's suspended
    // sales): true when one was chosen, tblRecall then standing on it.
    virtual bool PickSuspendedSale(TdmKELV &sale) = 0;
    // The customer selection form; the picked code, none for Cancel.
    virtual std::optional<QString> PickCustomer() = 0;
    // The shift lookup: the picked M_CODE and M_DESC, none for no pick.
    virtual std::optional<std::pair<QString, QString>> PickShift() = 0;
    // The customer details form in its view mode over the loaded customer;
    // true when it closed with OK and a valid amount.
    virtual bool ShowCustomerDetails(TDataSet &customer, const TCustomerDetailsView &view) = 0;
    // The sales remark form over the header's three remarks; true for OK.
    virtual bool EditSalesRemark() = 0;
    // The amount dialog: caption, prompt, the text to start from (changed on
    // OK) and three label lines; true on OK.
    virtual bool AskAmount(const QString &caption, const QString &prompt, QString &text, const QString &line1,
                           const QString &line2, const QString &line3) = 0;
    // The free-of-charge form over the current line, modal; true on OK.
    virtual bool ShowFocForm() = 0;
};

// No dialog is shown: nothing is picked, nothing is typed, every form is
// cancelled.
class TNullSalesScreenDialogs : public ISalesScreenDialogs {
public:
    bool PickFromLookup(TLookupSpec &) override { return false; }
    bool PickLoan(TSearchDialogDef &) override { return false; }
    bool PickSaleToVoid(TdmKELV &) override { return false; }
    bool PickSuspendedSale(TdmKELV &) override { return false; }
    std::optional<QString> PickCustomer() override { return std::nullopt; }
    std::optional<std::pair<QString, QString>> PickShift() override { return std::nullopt; }
    bool ShowCustomerDetails(TDataSet &, const TCustomerDetailsView &) override { return false; }
    bool EditSalesRemark() override { return false; }
    bool AskAmount(const QString &, const QString &, QString &, const QString &, const QString &,
                   const QString &) override {
        return false;
    }
    bool ShowFocForm() override { return false; }
};

} // namespace screen
