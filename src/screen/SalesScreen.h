#pragma once
// The sales screen without its widgets: the code field's entries turned into
// sale lines, the display lines, the two voids, the tender key, and the
// show and close sequences. The form (frm_KELV) owns one and hands it what
// only the widgets can do through TSalesScreenView; tests drive it headless.
#include "screen/SalesScreenSettings.h"
#include "screen/ScreenCodeEntry.h"
#include "screen/ScreenDisplay.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class TdmKELV;

namespace screen {

class TSalesValueDiscount;

// What the logic asks of the widgets. Every member is optional.
struct TSalesScreenView {
    // The code field of the active layout (lcdSearchCode or edInputValue).
    std::function<QString()> EntryText;
    std::function<void(const QString &)> SetEntryText;
    std::function<void()> SelectEntryText;
    std::function<void()> FocusEntry;
    // The screen's own two customer-display lines.
    std::function<void(const TDisplayLines &)> ShowDisplayLines;
    // Panel 4 of the status bar.
    std::function<void(const QString &)> ShowStatus;
    // The refund label of the active layout: shown in red with its text, or
    // hidden and emptied.
    std::function<void(bool on)> ShowRefund;
    // The refund reference of a refund-only receipt, asked as the refund
    // mode comes on (the form decides whether it applies).
    std::function<void()> AskRefundReference;
    std::function<void()> ClearOfferList;
    std::function<void()> ClearItemPictures;
    // The Tender menu item; scanning works only while it is enabled.
    std::function<void(bool)> SetTenderEnabled;
    // The line grid is taken out of use while the tender key runs.
    std::function<void(bool)> SetGridEnabled;
    // The tender form, modal; true when the sale was concluded. Absent: the
    // tender key stops after the check with a message.
    std::function<bool()> ShowTenderForm;
    // Closes the screen (after a lost database connection).
    std::function<void()> CloseScreen;
    // The Receive Amount function (opening cash of the shift).
    std::function<void()> ReceiveAmount;
    // The cashier, store, counter and shift labels.
    std::function<void(const QString &cashier, const QString &store, const QString &counter, const QString &shift)>
        ShowLoginDetails;
    // The item selection list, dropped down for an entry "q*": the picked
    // item's code, empty when it was closed without a pick.
    std::function<QString()> PickItem;
    // The progress window, without its Close button; an empty text closes it.
    std::function<void(const QString &)> ShowProgress;
    // Prints a receipt file through the receipt printer.
    std::function<void(const QString &file)> PrintReceiptFile;
    // Lets pending window messages run (the labels repaint).
    std::function<void()> ProcessPendingMessages;
    // The sales discount form over the discounts the sale qualifies for,
    // shown without a modal loop while the Sales Discount function runs; it
    // goes when the handle is let go.
    std::function<std::shared_ptr<void>(TSalesValueDiscount &)> ShowSalesDiscountForm;
};

// What the promotion engines answer; each absent member answers "no
// promotion", which is what a till without promotions does.
struct TSalesScreenPromotions {
    // The newer engine's item entry (code, whole entry).
    std::function<void(const QString &code, const QString &entry)> AddItemNew;
    // The with-purchase price of an item in with-purchase mode, or none.
    std::function<std::optional<double>(const QString &pwpCode, const QString &pluCode, double qty,
                                        const QString &level, const QString &pluLinkId)>
        GetPwpPurchasePrice;
    struct Offer {
        QString code;
        double entitledQty = 0;
        double price = 0;
    };
    std::function<std::optional<Offer>(const QString &pluLinkId, const QString &level)> FindPwpOffer;
    std::function<void(const QString &offerCode, const QString &pluLinkId, double qty)> AddPwpItemLines;
    std::function<double(const QString &pluLinkId, double qty)> SplitOffPwpQuantity;
    std::function<void()> ShowItemOffers;
    std::function<void()> RefreshPeriodOffers;
    std::function<void()> RecalcOfferBalance;
    std::function<void()> RefreshDiscBoard;
    std::function<void()> SalesValueDiscounts;
};

// The item entries past the sale core's own lookup (TItemEntryRoads by
// default): each answers whether it took the entry.
struct TSalesScreenItemRoads {
    // The item found without a price at the sale's level.
    std::function<bool(const QString &entry)> AddUnpricedItem;
    std::function<bool(const QString &code)> AddPriceCodeItem;
    std::function<bool(const QString &code)> AddWeightCodeItem;
};

class TSalesScreen {
public:
    TSalesScreen(TdmKELV &sale, const TSalesScreenSettings &settings);

    TdmKELV &Sale;
    TSalesScreenSettings Settings;
    TSalesScreenView View;
    TSalesScreenPromotions Promotions;
    TSalesScreenItemRoads ItemRoads;

    // ---- state of the screen
    QString SelectionPrefix;
    QString PwpCode, ItemPriceText, RefundAuthoriserId;
    double ItemPriceDiscPcn = 0;
    bool PwpActionChecked = false, PwpActionEnabled = false;
    QString ReceiptCopyMark;
    bool ClosingMark = false;
    bool RefundAtTender = false;
    bool TenderEnabled = true;
    // The tender form is open: the grid's keys and row changes do nothing.
    bool TenderFormOpen = false;
    // The search of the code field (by DEFAULT CODE, switched by Search By).
    QString SearchField = QStringLiteral("M_BarCode");
    QString SearchCaption = QStringLiteral("BAR CODE");
    QString CashierName;
    // The counter and transaction the voids act on.
    QString TargetCtrNo, TargetTransNo;
    // Set while a void runs: every other function is swallowed.
    bool Busy() const { return m_busy; }
    // The text of the busy label; the tender key does nothing while it holds
    // text.
    QString BusyLabel;

    // ---- code entry
    // A key in the code field: Enter adds the entry, Esc clears it, Up and
    // Down move in the lines. True when the key was used up.
    bool EntryKey(int key);
    // The Enter of the code field once the entry was accepted.
    void ProcessCodeEntry();
    // Sales Discount: applies the sales value discount whose code the entry
    // holds behind its two-character prefix.
    void SalesDiscount();
    void AddSalesItem();
    void SetRefundMode(bool on, bool checkPayment);
    bool RefundMode() const;

    // ---- equal lines
    bool CanMergeIntoEqualLine();
    void AddQtyToEqualLine();
    static void CheckWholeMixMatchQty(double qty);

    // ---- line edits in the grid
    // The grid's quantity may be changed: the with-purchase action has no
    // short cut, and neither quantities per receipt nor on-line printing are on.
    bool QtyEditAllowed() const;
    bool PwpHasShortcut = false;
    // The keypad's "+" (delta 1) or "-" (delta -1) on the current line; the
    // line stays in edit until the grid posts it. False when the line may
    // not change.
    bool StepLineQty(int delta);

    // ---- displays
    void ShowCustomerDisplay(const QString &text, double amount, double qty);
    void ShowPoleLine();
    void ShowCurrentLine();
    void ShowPole(const TDisplayLines &lines);

    // ---- functions of the screen
    void VoidItem(bool fromAction);
    void VoidAll(bool fromAction);
    void TenderKey(bool fromAction);
    // Get Weight: the scale's weight and "*" into the code field, for the
    // code that follows. Nothing without a scale in use; a failed reading
    // raises its message and leaves the field as it was.
    void GetWeight(bool fromAction);
    // False when the cashier keeps the sale being rung up.
    bool NewSales();
    bool CanCloseSale();

    // ---- show and close
    void Show();
    void ShowCashierAndShift();
    // stopping: the program is being ended (the system shuts down): an
    // unfinished sale is voided without asking, as the cashier's Yes would,
    // and the log-off right is not asked for.
    bool CloseQuery(bool stopping = false);
    void Close();

    // The code of a line as the entry takes it: the text after the first
    // "*" when it stands at position 2 or later, else the whole entry.
    static QString CodeOfEntry(const QString &entry);
    // "-", a number, "*", a code: a refund by prefix.
    static bool IsPrefixRefund(const QString &entry);

private:
    void ClearEntry();
    void FinishAdd(bool offerRefresh, bool refundByPrefix);
    void AddBySaleCore(const QString &entry, const QString &code, bool &offerRefresh);
    bool AddWithPurchase(const QString &entry, const QString &code);
    bool OfferChoice();
    void MergeIntoMixMatch();
    void MergeIntoEqualOrNewLine();
    void AddAsNewLines();
    void WriteVoidRecord(const QString &code, const QString &desc, double amount);
    void DeleteLineSubDtl();
    void AfterLinesVoided();
    void VoidAllBir(const QString &authoriser);
    void Trace(const QString &line);

    bool m_busy = false;
};

} // namespace screen
