#pragma once
// The sales screen without its widgets: the code field's entries turned into
// sale lines, the display lines, the two voids, the tender key, and the
// show and close sequences. The form (frm_KELV) owns one and answers what
// only the widgets can do as its ISalesScreenView; tests drive it headless.
#include "platform/data/DataSet.h"
#include "screen/ItemEntryRoads.h"
#include "screen/SalesScreenSettings.h"
#include "screen/ScreenCodeEntry.h"
#include "screen/ScreenDisplay.h"
#include "screen/ScreenFieldLists.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class TdmKELV;
struct TStockItem;

namespace screen {

class TSalesValueDiscount;

// What the logic asks of the widgets. The program's sales screen (TFrmKELV)
// answers every member; a screen without widgets hands TNullSalesScreenView.
class ISalesScreenView {
public:
    virtual ~ISalesScreenView() = default;

    // The code field of the active layout (lcdSearchCode or edInputValue).
    virtual QString EntryText() const = 0;
    virtual void SetEntryText(const QString &text) = 0;
    virtual void SelectEntryText() = 0;
    virtual void FocusEntry() = 0;
    // The screen's own two customer-display lines.
    virtual void ShowDisplayLines(const TDisplayLines &lines) = 0;
    // Panel 4 of the status bar.
    virtual void ShowStatus(const QString &text) = 0;
    // The refund label of the active layout: shown in red with its text, or
    // hidden and emptied.
    virtual void ShowRefund(bool on) = 0;
    // The refund reference of a refund-only receipt, asked as the refund
    // mode comes on (the screen decides whether it applies).
    virtual void AskRefundReference() = 0;
    virtual void ClearOfferList() = 0;
    virtual void ClearItemPictures() = 0;
    // The Tender menu item; scanning works only while it is enabled.
    virtual void SetTenderEnabled(bool on) = 0;
    // The line grid is taken out of use while the tender key runs.
    virtual void SetGridEnabled(bool on) = 0;
    // The tender form, modal; true when the sale was concluded.
    virtual bool ShowTenderForm() = 0;
    // Closes the screen (after a lost database connection).
    virtual void CloseScreen() = 0;
    // The Receive Amount function (opening cash of the shift).
    virtual void ReceiveAmount() = 0;
    // The cashier, store, counter and shift labels.
    virtual void ShowLoginDetails(const QString &cashier, const QString &store, const QString &counter,
                                  const QString &shift) = 0;
    // The item selection list, dropped down for an entry "q*": the picked
    // item's code, empty when it was closed without a pick.
    virtual QString PickItem() = 0;
    // The progress window, without its Close button; an empty text closes it.
    virtual void ShowProgress(const QString &text) = 0;
    // The sales discount form over the discounts the sale qualifies for,
    // shown without a modal loop while the Sales Discount function runs; it
    // goes when the handle is let go. None: no form, the discounts are found
    // without it.
    virtual std::shared_ptr<void> ShowSalesDiscountForm(TSalesValueDiscount &discounts) = 0;
    // The shift labels of both layouts (first 16 characters).
    virtual void ShowShift(const QString &label) = 0;
    // The screen's action-list block: while it is on, every action, by menu,
    // short cut or touch key, is refused (a loan is returned or posted).
    virtual void SetActionsBlocked(bool blocked) = 0;
    // The line display, switched off while every line of a loan is marked.
    virtual void SetLineDisplay(bool on) = 0;
    // The item list's columns as the screen shows them now (they follow the
    // search-code choice); none: the designed list.
    virtual std::optional<QList<TColumnDef>> ItemListColumns() const = 0;
    // The screen's busy label as shown; the searches do nothing while it
    // holds text.
    virtual QString BusyLabelText() const = 0;
    // The entry area's controls: the busy label's text (empty when idle),
    // and the menu bar shown when hidden and hidden when shown (SHOWMEMENU).
    virtual void ShowBusyLabel(const QString &text) = 0;
    virtual void ToggleMenuBar() = 0;
};

// A purchase-with-purchase offer of an item.
struct TPwpOffer {
    QString code;
    double entitledQty = 0;
    double price = 0;
};

// What the promotion engines answer: the sale's offer list and, with
// NEW_SALES_DISC, the newer engine. TNullSalesScreenPromotions answers "no
// promotion", which is what a till without promotions does.
class ISalesScreenPromotions {
public:
    virtual ~ISalesScreenPromotions() = default;

    // The newer engine's item entry (code, whole entry).
    virtual void AddItemNew(const QString &code, const QString &entry) = 0;
    // The with-purchase price of an item in with-purchase mode, or none.
    virtual std::optional<double> GetPwpPurchasePrice(const QString &pwpCode, const QString &pluCode, double qty,
                                                      const QString &level, const QString &pluLinkId) = 0;
    virtual std::optional<TPwpOffer> FindPwpOffer(const QString &pluLinkId, const QString &level) = 0;
    // The quantity entered as lines of one unit, the first limit of them
    // under the offer.
    virtual void AddPwpItemLines(const QString &offerCode, const TStockItem &item, double limit, double qty) = 0;
    // The quantity left to the line once the offers took theirs.
    virtual double SplitOffPwpQuantity(const TStockItem &item, double qty) = 0;
    virtual void ShowItemOffers() = 0;
    virtual void RefreshPeriodOffers() = 0;
    virtual void RecalcOfferBalance() = 0;
    virtual void RefreshDiscBoard() = 0;
    virtual void SalesValueDiscounts() = 0;
};

// ---- the null versions: nothing shown, the answer of a missing screen

class TNullSalesScreenView : public ISalesScreenView {
public:
    QString EntryText() const override { return {}; }
    void SetEntryText(const QString &) override {}
    void SelectEntryText() override {}
    void FocusEntry() override {}
    void ShowDisplayLines(const TDisplayLines &) override {}
    void ShowStatus(const QString &) override {}
    void ShowRefund(bool) override {}
    void AskRefundReference() override {}
    void ClearOfferList() override {}
    void ClearItemPictures() override {}
    void SetTenderEnabled(bool) override {}
    void SetGridEnabled(bool) override {}
    // No payment screen: the sale is not concluded.
    bool ShowTenderForm() override { return false; }
    void CloseScreen() override {}
    void ReceiveAmount() override {}
    void ShowLoginDetails(const QString &, const QString &, const QString &, const QString &) override {}
    QString PickItem() override { return {}; }
    void ShowProgress(const QString &) override {}
    std::shared_ptr<void> ShowSalesDiscountForm(TSalesValueDiscount &) override { return {}; }
    void ShowShift(const QString &) override {}
    void SetActionsBlocked(bool) override {}
    void SetLineDisplay(bool) override {}
    std::optional<QList<TColumnDef>> ItemListColumns() const override { return std::nullopt; }
    QString BusyLabelText() const override { return {}; }
    void ShowBusyLabel(const QString &) override {}
    void ToggleMenuBar() override {}
};

class TNullSalesScreenPromotions : public ISalesScreenPromotions {
public:
    void AddItemNew(const QString &, const QString &) override {}
    std::optional<double> GetPwpPurchasePrice(const QString &, const QString &, double, const QString &,
                                              const QString &) override {
        return std::nullopt;
    }
    std::optional<TPwpOffer> FindPwpOffer(const QString &, const QString &) override { return std::nullopt; }
    void AddPwpItemLines(const QString &, const TStockItem &, double, double) override {}
    double SplitOffPwpQuantity(const TStockItem &, double qty) override { return qty; }
    void ShowItemOffers() override {}
    void RefreshPeriodOffers() override {}
    void RecalcOfferBalance() override {}
    void RefreshDiscBoard() override {}
    void SalesValueDiscounts() override {}
};

class TSalesScreen {
public:
    // The screen and the promotions answer for as long as the screen lives.
    TSalesScreen(TdmKELV &sale, const TSalesScreenSettings &settings, ISalesScreenView &view,
                 ISalesScreenPromotions &promotions);
    ~TSalesScreen();

    TdmKELV &Sale;
    TSalesScreenSettings Settings;
    ISalesScreenView &View;
    ISalesScreenPromotions &Promotions;
    // The item entries past the sale core's own lookup.
    TItemEntryRoads &ItemRoads() { return *m_itemRoads; }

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
    // The code field asks for its code on the pole when entered; off until
    // it has been entered once, and again after a sale whose change the
    // pole shows (the tender conclusion clears it).
    bool EntryPromptArmed = false;
    // The touch layout's entry field (edInputValue) is in use.
    bool TouchLayout = false;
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
    // The entry is the code field's text, or the one handed over (a
    // scanned code: the field only shows it).
    bool EntryKey(int key);
    bool EntryKey(int key, const QString &entry);
    // The Enter of the code field once the entry was accepted.
    void ProcessCodeEntry();
    void ProcessCodeEntry(const QString &entry);
    // Sales Discount: applies the sales value discount whose code the entry
    // (by default the code field's) holds behind its two-character prefix.
    void SalesDiscount();
    void SalesDiscount(const QString &entry);
    void AddSalesItem(const QString &entry);
    void SetRefundMode(bool on, bool checkPayment);
    bool RefundMode() const;

    // ---- equal lines
    // Whether the item is added to an equal line, searched from searchFrom
    // on (from the first line when it is no line); the line found is the
    // current one.
    bool CanMergeIntoEqualLine(const TStockItem &item, TBookmark searchFrom);
    void AddQtyToEqualLine(const TStockItem &item, double qty);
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
    bool OfferChoice(const TStockItem &item, double qty);
    void MergeIntoMixMatch(const TStockItem &item, double qty);
    // priceText: the item's price record as its look-up read it;
    // firstOfItem: the item's first line without a sales person.
    void MergeIntoEqualOrNewLine(const TStockItem &item, double qty, const QString &priceText, TBookmark firstOfItem);
    void AddAsNewLines(const TStockItem &item, double qty);
    void WriteVoidRecord(const QString &code, const QString &desc, double amount);
    void DeleteLineSubDtl();
    void AfterLinesVoided();
    void VoidAllBir(const QString &authoriser);
    void Trace(const QString &line);

    bool m_busy = false;
    std::unique_ptr<TItemEntryRoads> m_itemRoads;
};

} // namespace screen
