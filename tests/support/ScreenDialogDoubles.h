/*
 * Stands in for the dialogs by calling a function member if one is set, with the arguments passed
 * straight through. The && and ?: forms test the member first, so an unset one gives false or
 * nullopt and is not called, which would throw std::bad_function_call. Members are read at each
 * call, so a test can swap an answer between two steps.
 */
#pragma once
// The sales screen's dialogs in a test: each answers through the function a
// test puts in, or as the null version does (nothing picked, nothing typed,
// every form cancelled) when it has none.
#include "screen/ScreenDialogs.h"

#include <QString>
#include <functional>
#include <optional>
#include <utility>

class TTestScreenDialogs : public screen::TNullSalesScreenDialogs {
public:
    // The spec comes by reference, so a function can move spec.LookupTable to the row it picks,
    // for instance with Locate, before it returns true.
    std::function<bool(TLookupSpec &)> pickFromLookup;
    std::function<bool(TSearchDialogDef &)> pickLoan;
    std::function<bool(TdmKELV &)> pickSaleToVoid, pickSuspendedSale;
    std::function<std::optional<QString>()> pickCustomer;
    std::function<std::optional<std::pair<QString, QString>>()> pickShift;
    std::function<bool(TDataSet &, const screen::TCustomerDetailsView &)> showCustomerDetails;
    std::function<bool()> editSalesRemark;
    // text is a reference: the function writes the typed value there and returns true to accept,
    // as the return value carries no amount.
    std::function<bool(const QString &caption, const QString &prompt, QString &text, const QString &line1,
                       const QString &line2, const QString &line3)>
        askAmount;
    std::function<bool()> showFocForm;

    bool PickFromLookup(TLookupSpec &spec) override { return pickFromLookup && pickFromLookup(spec); }
    bool PickLoan(TSearchDialogDef &dialog) override { return pickLoan && pickLoan(dialog); }
    bool PickSaleToVoid(TdmKELV &sale) override { return pickSaleToVoid && pickSaleToVoid(sale); }
    bool PickSuspendedSale(TdmKELV &sale) override { return pickSuspendedSale && pickSuspendedSale(sale); }
    // An engaged optional holding an empty string is not the same as nullopt.
    std::optional<QString> PickCustomer() override { return pickCustomer ? pickCustomer() : std::nullopt; }
    std::optional<std::pair<QString, QString>> PickShift() override { return pickShift ? pickShift() : std::nullopt; }
    bool ShowCustomerDetails(TDataSet &customer, const screen::TCustomerDetailsView &view) override {
        return showCustomerDetails && showCustomerDetails(customer, view);
    }
    bool EditSalesRemark() override { return editSalesRemark && editSalesRemark(); }
    bool AskAmount(const QString &caption, const QString &prompt, QString &text, const QString &line1,
                   const QString &line2, const QString &line3) override {
        return askAmount && askAmount(caption, prompt, text, line1, line2, line3);
    }
    bool ShowFocForm() override { return showFocForm && showFocForm(); }
};
