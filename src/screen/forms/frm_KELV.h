#pragma once
// The cashier's sales screen: the code field, the lines, the totals and the
// customer display, in the keyboard or the touch layout. It makes the
// customer and sale modules when it is created and frees them when it
// closes; what it decides lives in TSalesScreen.
#include "sale/SaleViews.h"
#include "screen/SalesScreen.h"
#include "screen/IdleTimers.h"
#include "screen/ScanBurst.h"
#include "screen/ScreenDialogs.h"
#include "screen/forms/LineColourDelegate.h"
#include "screen/ScreenFieldLists.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QMap>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPixmap;
class QProgressBar;
class QToolButton;
class QPushButton;
class QStackedWidget;
class QStatusBar;
class QTableView;
class QTimer;
class QTreeWidget;
class IReprintActions;
class TDataSetModel;
class TdmFCustomer;
class TdmKELV;
class TdmNewSalesDisc;
class TfrmPaymtClose;
class TSaleSlipPrinter;

namespace screen {
class ISaleFunctionPrograms;
class TCashierFunctions;
class TItemSearch;
class TLineDiscounts;
class TLoans;
class TSaleFunctions;
class TStockOrder;
} // namespace screen

// The loading window shown while the sales screen is made.
class TfrmStartLoad : public QDialog {
    Q_OBJECT
public:
    explicit TfrmStartLoad(QWidget *parent = nullptr);
    void AddLine(const QString &line);
    QStringList Lines() const;

private:
    class QPlainTextEdit *MemoLoad;
};

class TFrmKELV;

// The login the sales screen asks for after a log off and for a re-login.
class IScreenLogin {
public:
    virtual ~IScreenLogin() = default;
    // True when a cashier logged in.
    virtual bool AskLogin() = 0;
};

// The program's: the login form of the screen's layout with the screen as
// owner, through the main menu when there is one (it keeps the business day
// the login chooses).
class TScreenLoginForm final : public IScreenLogin {
public:
    explicit TScreenLoginForm(TFrmKELV &screen) : m_screen(screen) {}
    bool AskLogin() override;

private:
    TFrmKELV &m_screen;
};

// The screen answers the sale module's questions for the sales screen, its
// offer list and promotion engine, and its progress windows; its slip printer
// answers for the receipt printer. It answers its own logic (TSalesScreen)
// for the widgets and the promotions too, and the screen's functions for the
// dialogs the cashier answers.
class TFrmKELV : public QDialog,
                 public ISaleScreenView,
                 public ISalePromotions,
                 public ISaleProgress,
                 public screen::ISalesScreenView,
                 public screen::ISalesScreenPromotions,
                 public screen::IIdleScreen,
                 public screen::ISalesScreenDialogs,
                 public ILineColourSource {
    Q_OBJECT
public:
    // Creation: settings, modules and layout. Raises when a module cannot be
    // made; the screen is then not shown.
    explicit TFrmKELV(QWidget *parent = nullptr, bool touchLayout = false);
    ~TFrmKELV() override;

    screen::TSalesScreen &Screen() { return *m_screen; }
    TdmKELV &Sale() { return *m_sale; }

    // Runs an action of the screen by its caption, as its menu item, short
    // cut or touch key does. False when the screen has no such action.
    bool RunAction(const QString &caption);
    QAction *Action(const QString &caption) const;
    // A function of the screen that lives in a file of its own: its action
    // runs it, guarded like every other. The caption is one of the screen's
    // actions.
    void AddRunner(const QString &caption, std::function<void()> run);
    // A touch function key's four-digit code: runs the action it names as
    // the action itself would; an unknown or empty code does nothing.
    void execFunction(const QString &code);
    // Set while a function must not be interrupted (the void-all runs): every
    // action, by menu, short cut or touch key, is refused meanwhile.
    bool ActionsBlocked = false;
    // The login the screen asks for: its own login form unless a test has
    // put in another; null puts the screen's own back.
    IScreenLogin &Login() const { return *m_login; }
    void UseLogin(IScreenLogin *login) { m_login = login ? login : &m_ownLogin; }
    // Another cashier logs in without leaving the screen; with fromAction the
    // function-use entry is written first.
    void ReLoginUser(bool fromAction);
    // Logs the cashier off: the screen hides until someone logs in, and
    // closes when nobody does.
    void LogOff(bool fromAction);
    screen::TIdleTimers &IdleTimers() { return m_idle; }
    // The status bar's clock, refreshed every second.
    void ShowClock();

    // ---- the touch layout's function keys and keypad
    // A click on a function key's label: the key shows pressed, and its
    // function runs when timer_KeyFunction ends (50 ms).
    void funcPadClick(QLabel *label);
    // A click on a keypad key: it shows pressed, and it acts when
    // timer_KeyCalculator ends (50 ms).
    void numPadClick(QWidget *key);
    QWidget *panel_TS_FuncB = nullptr, *panel_TS_FuncKeyA_Pg1 = nullptr, *panel_TS_FuncKeyA_Pg2 = nullptr;
    QFrame *panel_TS_KeyMap_A[28] = {};
    QLabel *lbl_TS_KeyMap_A[28] = {};
    QFrame *panel_TS_KeyMap_Row[6] = {}; // panel_TS_KeyMap_B01 … B06
    QFrame *panel_TS_KeyMap_B[18] = {};
    QLabel *lbl_TS_KeyMap_B[18] = {};
    QTimer *timer_KeyCalculator = nullptr, *timer_KeyFunction = nullptr;
    QPushButton *imgTS_Keyboard = nullptr, *imgTS_Logout = nullptr;

    // The screen's functions, made once with the screen (each by its
    // Wire... step).
    screen::TLineDiscounts &LineDiscounts() { return *m_lineDiscounts; }
    screen::TCashierFunctions &CashierFunctions() { return *m_cashierFunctions; }
    screen::TSaleFunctions &SaleFunctions() { return *m_saleFunctions; }
    screen::TLoans &Loans() { return *m_loans; }
    screen::TStockOrder &StockOrder() { return *m_stockOrder; }
    screen::TItemSearch &ItemSearch() { return *m_itemSearch; }

    // Composes and prints the receipt of the counter's sale with that number
    // again from the sale tables (a normal sale only), then starts a new
    // sale. The re-print form calls it for a sale without stored text.
    void ReprintReceipt(const QString &rcptNo);
    // With on-line printing, prints a titled block at once; nothing otherwise.
    void PrintOnlineText(const QString &title, int width, const QStringList &lines);
    // What the re-print form does beyond showing a receipt: the screen's
    // own (its composition of a receipt, the after-sale changes, the page
    // report) unless a test has put in its own; null puts the screen's back.
    IReprintActions &ReprintActions();
    void UseReprintActions(IReprintActions *actions);

    // ---- widgets, also for the tests
    QLineEdit *lcdSearchCode = nullptr; // keyboard layout's code field
    QLineEdit *edInputValue = nullptr;  // touch layout's code field
    QTableView *wwDBGPos = nullptr, *wwTS_DBGPos = nullptr;
    QLabel *lblDispDesc = nullptr, *lblDispQty = nullptr;
    QLabel *lblTS_DispDesc = nullptr, *lblTS_DispChange = nullptr;
    QLabel *lblSearch = nullptr, *ApplicationName = nullptr, *LabelErr = nullptr;
    QLabel *lblClerk = nullptr, *lblSt = nullptr, *lblCtr = nullptr, *lblSalesShift = nullptr;
    QLabel *lblTS_Clerk = nullptr, *lblTS_Ctr = nullptr, *lblTS_SalesShift = nullptr;
    QLabel *lblRefund = nullptr, *lblTS_Refund = nullptr;
    // The name of the sale's customer; it blinks while one is on the sale.
    QLabel *lblCustomer = nullptr, *lblTS_Customer = nullptr;
    QLabel *lblCust = nullptr; // the touch layout's "Customer" caption
    bool CustomerLabelBlinking() const;
    // The item photos of the two layouts (PanelPicture's imItem, imTS_Item).
    QLabel *imItem = nullptr, *imTS_Item = nullptr;
    QWidget *PanelPicture = nullptr;
    // The pictures beside the keyboard layout's code field: Image2 runs
    // "Search Item By Long Desc", Image9x2 shows or hides the item photo
    // panel, Image9x3 is only a picture.
    QToolButton *Image2 = nullptr, *Image9x2 = nullptr;
    QLabel *Image9x3 = nullptr;
    // The taxes of the sale; tax 1 and 2 beside the totals, tax 3 and 4 in
    // the item bar sbItem. Each shows with its caption, or neither does.
    QLabel *dbTax[4] = {};
    QLabel *dbTaxCaption[4] = {};
    // "TOTAL ROUND" (dbNetSales: the net with the rounding of the payment),
    // "Gross Sales" (before the item discounts), "Item Discount" (with the
    // sale's discount off the subtotal), "Tax" and the subtotal (gross and
    // tax); the figures of screen::SaleTotals.
    QLabel *dbGross = nullptr, *dbDiscount = nullptr, *dbNetSales = nullptr, *dbTaxAmt = nullptr, *dbSubTotal = nullptr;
    // "# Rcpt", "# Item", "# Qty".
    QLabel *dbRcptCount = nullptr, *dbItemCount = nullptr, *dbQty = nullptr;
    QLabel *dbTS_Gross = nullptr, *dbTS_NetSales = nullptr, *dbTS_Qty = nullptr, *dbTS_Discount = nullptr,
           *dbTS_SubTotal = nullptr, *dbTS_Tax[2] = {}, *dbTS_TaxCaption[2] = {}, *dbTS_RcptCount = nullptr,
           *dbTS_ItemCount = nullptr;
    // The counter panel's receipt number and price level, both layouts.
    QLabel *lblRcptNo = nullptr, *lblPriceLevel = nullptr, *lblTS_RcptNo = nullptr, *lblTS_PriceLevel = nullptr;
    // The loaded customer's limit, prepaid, debt, points and balance; empty
    // without a customer on the sale.
    QLabel *dbCustLimit = nullptr, *dbCustPrepaid = nullptr, *dbCustDebt = nullptr, *dbCustPoint = nullptr,
           *dbCustBalance = nullptr;
    // The open member of the sale (code and name).
    QLabel *dbOpenMemberCode = nullptr, *dbOpenMemberName = nullptr;
    // The device switches: receipt printer, customer display, drawer kick.
    QToolButton *sbPrinter = nullptr, *sbDisplay = nullptr, *sbDrawer = nullptr;
    QWidget *sbItem = nullptr;
    // The stock-balance updates of the two slots, shown while one runs.
    QProgressBar *pbStkUpdate[2] = {};
    QStatusBar *StbPos = nullptr;
    QLabel *StatusPanel4 = nullptr;
    // The offer list below the lines, one a layout; both show the sale
    // module's offer list.
    QTreeWidget *lvResult = nullptr, *lvResult_TS = nullptr;
    bool TouchLayout() const { return m_touch; }
    // After a concluded sale: the change due on the customer-display lines
    // (changeText as the conclusion left it), or the greeting when there was
    // no change.
    void ShowTenderChange(const QString &changeText);
    QLineEdit *EntryField() const;
    QTableView *Grid() const;
    // The lines the loading window showed.
    QStringList LoadLines() const { return m_loadLines; }
    // The tender screen once a tender has opened it.
    TfrmPaymtClose *TenderForm() const { return m_tender.get(); }

    // ---- the sale module's sales screen view (frm_KELV_SaleView.cpp)
    void SetPurchaseWithPurchase(bool on) override;
    bool PurchaseWithPurchaseOn() const override;
    void SetTenderEnabled(bool on) override;
    void ShowReceiptCount(int count) override;
    void ClearReceiptCopyMark() override;
    void MarkReceiptCopy(const QString &kind) override;
    QString PurchaseInfoText(double netSales) override;
    void ShowItemPhoto(const QString &file, const QByteArray &picture) override;
    void ClearItemPhotos() override;
    bool PickColourSize(const QString &searchField, const QString &pluCode, const QString &cs, int &row,
                        int &col) override;
    bool PriceChangeDialog(const QString &caption) override;
    bool ItemPriceDiscDialog(const QString &caption) override;
    void SalesPersonAction() override;
    void TaxExempt1Action() override;
    void UncheckTaxExemptActions() override;
    void ShowTaxExemptMark(int code) override;
    std::optional<QString> SelectCustomerForm() override;
    void CustomerOnSale(bool on) override;
    void ClearCustomerLabels() override;
    bool EnterSerialNumbers(const QString &lineKey, const QString &desc, const QString &code,
                            const QString &type) override;
    void LogPermission(const QString &code, const QString &text, const QString &userId) override;

    // ---- its promotions: the offer list and the newer engine
    void CreatePromotionTables(int transNo) override;
    void RemoveOffer(const QString &pluLinkId, const QString &kind) override;
    std::optional<double> OfferRegularPrice(const QString &kind, const QString &pluLinkId, int position) override;
    std::optional<double> EngineRegularPrice(const QString &code, const QString &pluLinkId,
                                             const QString &link) override;

    // ---- its progress windows
    void ShowStartLoad(const QString &text) override;
    void StkProgress(int slot, int maximum, int position) override;

    // ---- the screen logic's widgets (frm_KELV.cpp, the tender, refund and
    // sales discount in their own files)
    QString EntryText() const override;
    void SetEntryText(const QString &text) override;
    void SelectEntryText() override;
    void FocusEntry() override;
    void ShowDisplayLines(const screen::TDisplayLines &lines) override;
    void ShowStatus(const QString &text) override;
    void ShowRefund(bool on) override;
    void AskRefundReference() override;
    void ClearOfferList() override;
    void ClearItemPictures() override;
    void SetGridEnabled(bool on) override;
    bool ShowTenderForm() override;
    void CloseScreen() override;
    void ReceiveAmount() override;
    void ShowLoginDetails(const QString &cashier, const QString &store, const QString &counter,
                          const QString &shift) override;
    QString PickItem() override;
    void ShowProgress(const QString &text) override;
    std::shared_ptr<void> ShowSalesDiscountForm(screen::TSalesValueDiscount &discounts) override;
    void ShowShift(const QString &label) override;
    void SetActionsBlocked(bool blocked) override;
    void SetLineDisplay(bool on) override;
    std::optional<QList<TColumnDef>> ItemListColumns() const override;
    QString BusyLabelText() const override;
    void ShowBusyLabel(const QString &text) override;
    void ToggleMenuBar() override;

    // ---- the screen logic's promotions: the offer list, and the newer engine
    // with NEW_SALES_DISC (frm_KELV_Promotions.cpp, frm_KELV_NewSalesDisc.cpp)
    void AddItemNew(const QString &code, const QString &entry) override;
    std::optional<double> GetPwpPurchasePrice(const QString &pwpCode, const QString &pluCode, double qty,
                                              const QString &level, const QString &pluLinkId) override;
    std::optional<screen::TPwpOffer> FindPwpOffer(const QString &pluLinkId, const QString &level) override;
    void AddPwpItemLines(const QString &offerCode, const TStockItem &item, double limit, double qty) override;
    double SplitOffPwpQuantity(const TStockItem &item, double qty) override;
    void ShowItemOffers() override;
    void RefreshPeriodOffers() override;
    void RecalcOfferBalance() override;
    void RefreshDiscBoard() override;
    void SalesValueDiscounts() override;

    // ---- the idle counters' questions (frm_KELV_LogOff.cpp)
    bool SaleHasLines() const override;
    bool ScreenActive() const override;
    bool EntryFocused() const override;
    QString DisplayMessage() const override;
    void IdleLogOff() override;
    void ShowIdleMessage(const screen::TDisplayLines &lines) override;

    // ---- the dialogs the cashier answers for the screen's functions (in
    // the files of the functions that ask them)
    bool PickFromLookup(TLookupSpec &spec) override;
    bool PickLoan(TSearchDialogDef &dialog) override;
    bool PickSaleToVoid(TdmKELV &sale) override;
    bool PickSuspendedSale(TdmKELV &sale) override;
    std::optional<QString> PickCustomer() override;
    std::optional<std::pair<QString, QString>> PickShift() override;
    bool ShowCustomerDetails(TDataSet &customer, const screen::TCustomerDetailsView &view) override;
    bool EditSalesRemark() override;
    bool AskAmount(const QString &caption, const QString &prompt, QString &text, const QString &line1,
                   const QString &line2, const QString &line3) override;
    bool ShowFocForm() override;

    // ---- the line colours' questions (frm_KELV_SearchHelp.cpp)
    bool LineColoursActive() const override;
    screen::TStockLevels ReadLineStock(const QString &pluLinkId) const override;

    // The receipt printer and slip station the sale module prints on.
    TSaleSlipPrinter &SlipPrinter() const { return *m_printer; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int r) override;

private:
    // The item-entry functions and dialogs, one file each
    // (frm_KELV_<name>.cpp); each registers its runners and hooks.
    void WireNonFoundItem();
    void WireSerialNumbers();
    void WireColourSize();
    void WireLineTexts();
    void WireSalesPerson();
    void WireSearchAndHelp();
    // The item search actions (by code, description, group, multiple bar
    // code), the item selection list and the entry area's own controls (the
    // code fields' enter event, the busy label).
    void WireItemSearch();
    // The payment screen over the sale, made at the first tender; true when
    // the sale was concluded.
    bool OpenTenderForm();
    void WireCustomer();
    void WireMembers();
    void WireCashFunctions();
    void WireCustomerPayments();
    void WireRedemption();
    void WireReprint();
    void Wire80ColReceipts();
    // The offer list below the lines and the promotion routines of the screen.
    void WirePromotions();
    QTreeWidget *MakeOfferList(const QString &name);
    void ShowOfferList();
    void lvResultClick(QTreeWidget *list);
    // The sales value discount (Sales Discount and its code prefix).
    void WireSalesDiscount();
    // The newer promotion engine (NEW_SALES_DISC): its module and the screen's
    // calls into it, and the discount board.
    void WireNewSalesDisc();
    // The cashier's line discounts: their actions, pick lists and dialogs.
    void WireLineDiscounts();
    // Sale-level functions: transaction void, recall, new sale, the guard
    // against a sale in progress (frm_KELV_SaleFunctions.cpp).
    void WireSaleFunctions();
    // Price level, refund mode, tax exemption and BIR launchers, item
    // functions (frm_KELV_ItemFunctions.cpp).
    void WireItemFunctions();
    // Customer and cashier functions (frm_KELV_CashierFunctions.cpp; the
    // customer selection stays in frm_KELV_Customer.cpp).
    void WireCashierFunctions();
    // Stock orders into the sale and loans (frm_KELV_OrdersLoans.cpp).
    void WireOrdersAndLoans();

    void FormCreate();
    void BuildMenu();
    QWidget *BuildKeyboardPage();
    QWidget *BuildTouchPage();
    QTableView *MakeGrid(const QString &name, const QList<TColumnDef> &columns);
    QWidget *MakeTotals(bool touch);
    void WireView();
    void WireSaleHooks();
    void ShowItemPicture(const QPixmap &picture);
    void OpenPhotoWindow();
    void ApplyFonts();
    void RefreshTotals();
    // The loaded customer's balances beside the sale (frm_KELV_Customer.cpp).
    void ShowCustomerBalances();
    QWidget *MakeItemBar();
    void ShowDeviceSwitches();
    void RowChanged();
    QString CurrentLineKey() const;
    void LoadStep(const QString &what);
    void FeedBurst(const QList<screen::TScanBurst::Output> &outputs);
    // A key as typed; an entry given is the one the entry key hands on (a
    // scanned code) in place of the field's text.
    void TypedKey(int qtKey, const QString &text, const std::optional<QString> &entry = std::nullopt);
    bool GridKey(QKeyEvent *event);
    void LeaveGrid();
    void NotAvailable(const QString &caption);
    void Guarded(const std::function<void()> &run);
    void ResetIdleTimers();
    void WireIdleTimers();
    bool AskLogin();
    // The touch keys: laid out once from the key map when the screen is made.
    QWidget *BuildTouchFunctionKeys();
    void VisibleKeyMap();
    void timer_KeyFunctionTimer();
    void timer_KeyCalculatorTimer();
    void ShowKeyPageA(int page);
    void FreeModules();
    void ShutDownScreen();

    bool m_touch = false;
    bool m_closed = false;
    TScreenLoginForm m_ownLogin{*this};
    IScreenLogin *m_login = &m_ownLogin;
    std::unique_ptr<TdmFCustomer> m_customer;
    // Made before the sale module, which prints on it, and freed after it.
    std::unique_ptr<TSaleSlipPrinter> m_printer;
    std::shared_ptr<IReprintActions> m_ownReprintActions;
    IReprintActions *m_reprintActions = nullptr;
    std::unique_ptr<TdmKELV> m_sale;
    std::unique_ptr<screen::TSalesScreen> m_screen;
    TDataSetModel *m_lines = nullptr;
    TDataSetModel *m_tsLines = nullptr;
    // The line the last row change showed (CurrentLineKey).
    QString m_rowChangedLine;
    QStackedWidget *PageControl1 = nullptr;
    QMenuBar *m_menu = nullptr;
    // Set once the window has been made to fill its display.
    bool m_placed = false;
    QMap<QString, QAction *> m_actions;
    QMap<QString, std::function<void()>> m_runners;
    QAction *Tender1 = nullptr;
    TfrmStartLoad *m_load = nullptr;
    QStringList m_loadLines;
    screen::TScanBurst m_burst;
    QElapsedTimer m_keyClock;
    QTimer *m_burstTimer = nullptr;
    // DisplayTimer and TimerLogOff of the screen in one: both count every
    // second through m_idle.
    QTimer *m_idleTimer = nullptr;
    QTimer *tmPos = nullptr;
    QLabel *StbPosClock = nullptr;
    screen::TIdleTimers m_idle{*this};
    QString PressedPadKey, PressedFuncKey;
    QTimer *m_customerBlink = nullptr;
    QTimer *m_refundBlink = nullptr;
    int m_salesObserver = -1;
    bool m_totalsPending = false;
    // While a typed entry runs, the busy label and the customer display are
    // only noted: an entry puts them up and takes them down again within a
    // few milliseconds, and every change would lay the screen out and paint
    // it once more. What they hold last shows when the entry ends, or as
    // soon as the screen's events run during it (a question, a list).
    int m_entryDepth = 0;
    std::optional<QString> m_busyNoted;
    std::optional<screen::TDisplayLines> m_displayNoted;
    bool m_notedArmed = false;
    void NoteLabels();
    void ShowNotedLabels();
    void PutDisplayLines(const screen::TDisplayLines &lines);
    // A dialog the screen's functions opened, in front of the screen; none:
    // nullptr.
    QWidget *DialogInFront() const;
    // The code entry's "search in progress" window waits a moment before it
    // shows: a scan is over in a few milliseconds, long before a window could
    // be seen, and showing one would cost more than the scan itself.
    QTimer *m_entryProgressDelay = nullptr;
    bool m_progressShown = false;
    TCodeColumns m_codeColumns;
    // The tender screen, made at the first tender; freed before the sale.
    std::unique_ptr<TfrmPaymtClose> m_tender;
    std::unique_ptr<screen::TLineDiscounts> m_lineDiscounts;
    // The outside programs the sale functions tell (the CRM program).
    std::unique_ptr<screen::ISaleFunctionPrograms> m_saleFunctionPrograms;
    std::unique_ptr<screen::TCashierFunctions> m_cashierFunctions;
    std::unique_ptr<screen::TSaleFunctions> m_saleFunctions;
    std::unique_ptr<screen::TLoans> m_loans;
    std::unique_ptr<screen::TStockOrder> m_stockOrder;
    std::unique_ptr<screen::TItemSearch> m_itemSearch;
    // The Select Salesperson function, asked for by the sale module too; the
    // code chosen last is offered again until a Cancel forgets it.
    void SelectSalesPerson(bool fromAction);
    QString m_lastSalesPerson;
    // The newer promotion engine (NEW_SALES_DISC only); freed before the
    // sale module.
    std::shared_ptr<TdmNewSalesDisc> m_promotionEngine;
    // The tax-exemption actions checked as the sale module marks them.
    void SyncExemptMarks();
};

extern TFrmKELV *FrmKELV;
