#pragma once
// The sale data module: the current sale as cached datasets over the front
// POS database (header, lines, payments, sub-details and the counter's
// numbering row), the recall and lookup tables, the scratch queries and the
// stored procedures of the sale. Other parts of the program read and write
// the sale through these components; the cached rows reach the database
// only through the sale's one write (TSaleWrite, sale/SaleWrite.h).
#include "platform/data/DBDataSet.h"
#include "sale/KeptLineParts.h"
#include "sale/OfferList.h"
#include "sale/SaleViews.h"
#include "sale/StockItem.h"
#include "sale/u_threadStkbal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct TSysSettings;

// A named binding of a dataset for the screens; the line sources rebuild the
// line key when their data changes.
struct TDataSource {
    QString Name;
    TDataSet *DataSet = nullptr;
};

// What a search dialog of the module searches and shows: the table it
// positions, the shadow table it lists, its caption and its columns.
struct TSearchDialogDef {
    QString Name;
    QString Caption;
    TDataSet *SearchTable = nullptr;
    TDataSet *ShadowTable = nullptr;
    QStringList Columns; // field names of the shadow table, in column order
};

// Settings the sale core and its neighbours read once when the module is
// created ("FRONT POS SETTING", "RECEIPT SETTING", "STOCK", "TAX", "EPAY" of
// Kelv.ini and the office setup files).
struct TSaleSettings {
    bool AllowDecimalQty = false, AllowItemAddSubtract = false, NoPromoterForPromotionItem = false;
    bool NoDiscountForPromotionItem = true, SequentialStockSearch = false;
    bool MessageSellingBelowCost = false, MessageSellingBelowCostExclGst = false, NotAllowZeroPrice = false;
    bool RunVoucherTracking = false, EnableBir = false, MultiCurrencyChange = false;
    bool DisplayDefaultCurrency = false, MirbleShowPoint = false, MirbleVoucherCustomerId = false;
    QString MirblePoint = QStringLiteral("LAST UPDATED POINT");
    bool MirbleIntegration = false;
    bool CrmIntegration[4] = {false, false, false, false};
    QString CrmAppsPath[4];
    bool CrmOn = false; // the outside CRM or any CRM slot
    int PromotionPriorityOffer = 0, CalculatePwp = 0;
    bool AllowMultiPwpReceipt = false, ShowPromotionInfo = false, ContinueEnjoyPwp = false;
    QString PwpWording = QStringLiteral("Purchase With Purchase Item");
    int IndiaReceiptFormat = 0;
    bool EnableIndiaGst = false, ShowAllDiscountInTender = false;
    // item lookup and lines
    int DefaultCode = 1;
    bool ItemIndicatorBelowStock = true, ItemIndicatorBelowStockNoSell = true, StartGst = false;
    bool NotAllowSelectExpired = true, SubDiscOnDiscountedItem = false;
    // receipt
    int ReceiptLengthItemCode = 15, ReceiptLengthQty = 7, ReceiptLengthItemPrice = 7, ReceiptLengthItemTotal = 8;
    bool DisplayInvoiceNo = false, DisplayVoidNo = false;
    bool PrintXCopy = true, PrintOscaCopy = true, PrintDiplomatCopy = true, PrintCopy1 = true, PrintCopy2 = true;
    bool PrintCopy3 = false;
    int ReceiptCounterResetNo = 0, VoidCounterResetNo = 0, HeaderLineDhdw = 1;
    bool PrintItemHeading = false, TaxExemptZone = false, HideItemizeTaxExempt = false;
    bool PrintTotalSaving = false;
    QString TotalSaving = QStringLiteral("TOTAL SAVED");
    // stock
    int MaxItems = 200, MaxPackagingItems = 50, StockThreadPriority = 3;
    // tax and e-payment
    bool PrintTaxSymbol = false;
    QString ExemptAddInTaxFromSubtotal = QStringLiteral("0");
    bool EpayUseApi = false;
    // office setup
    bool UseCustomerCashRebates = false;
    QString CashRebatesCalculation = QStringLiteral("0.00");
    QString VoucherScanningOption = QStringLiteral("F"), VoucherScanType;
    int VoucherHeadFlagDigit = 0, VoucherPriceFlagDigit = 0;
};

// The receipt texts of Kelv.ini, one list each, for the receipt composer.
struct TReceiptTexts {
    QStringList Header, Footer, HeaderForBir, FooterForBirInvoice, HeaderForBirVoid, FooterForBirVoid;
    QStringList RcPdSafeDropForBir, RcPdSafeDrop, Footer80;
};

class TdmKELV {
public:
    // Built with what answers its questions (SaleViews.h) and the till's
    // settings, the live object the POS setup changes, so a change reaches
    // the sale at once; throws std::invalid_argument when a view is missing.
    TdmKELV(const TSaleViews &views, const TSysSettings &settings);
    ~TdmKELV();
    TdmKELV(const TdmKELV &) = delete;
    TdmKELV &operator=(const TdmKELV &) = delete;

    // --- the sale (front POS database "DBData") --------------------------
    TTable tblSales{QStringLiteral("tblSales")};
    TTable TblSalesDtl{QStringLiteral("TblSalesDtl")};
    TTable tblsPymt{QStringLiteral("tblsPymt")};
    TTable tblPointDtl{QStringLiteral("tblPointDtl")};
    TTable tblSubDtl{QStringLiteral("tblSubDtl")};
    TQuery qryCounter{QStringLiteral("qryCounter")};

    // --- recall, lookups and cash movements ------------------------------
    TTable tblSalesSdw{QStringLiteral("tblSalesSdw")};
    TTable tblRecall{QStringLiteral("tblRecall")};
    TTable tblRecallAppend{QStringLiteral("tblRecallAppend")};
    TTable tblvTranssdw{QStringLiteral("tblvTranssdw")};
    TTable tblSales_Status{QStringLiteral("tblSales_Status")};
    TTable tblsfDrop{QStringLiteral("tblsfDrop")};
    TTable tblMasLocPymt{QStringLiteral("tblMasLocPymt")};
    TTable tblCustLookup{QStringLiteral("tblCustLookup")};   // application database
    TQuery tblGiftVoucher{QStringLiteral("tblGiftVoucher")}; // application database, SQL built at run time

    // --- queries ------------------------------------------------------------
    TQuery QryLastItemNo{QStringLiteral("QryLastItemNo")};
    TQuery qrytemp{QStringLiteral("qrytemp")}, qryTemp2{QStringLiteral("qryTemp2")};
    TQuery qryBlank{QStringLiteral("qryBlank")}; // its database is chosen at run time
    TQuery qryTempSubDtl{QStringLiteral("qryTempSubDtl")};
    TQuery qryPymt{QStringLiteral("qryPymt")};

    // --- stored procedures ----------------------------------------------------
    TStoredProc spSetStatus{QStringLiteral("spSetStatus")};
    TStoredProc spSetCompleted{QStringLiteral("spSetCompleted")};
    TStoredProc spUpdPaid{QStringLiteral("spUpdPaid")};
    TStoredProc spPaySumm{QStringLiteral("spPaySumm")};
    TStoredProc spItemVoid{QStringLiteral("spItemVoid")};
    TStoredProc spTransVoid{QStringLiteral("spTransVoid")};
    TStoredProc spPymtPoint{QStringLiteral("spPymtPoint")};
    TStoredProc spUpdSalesChange{QStringLiteral("spUpdSalesChange")};
    TStoredProc spPermission{QStringLiteral("spPermission")};
    TStoredProc spAddSubDtl{QStringLiteral("spAddSubDtl")};
    TStoredProc spDelSubDtl{QStringLiteral("spDelSubDtl")};
    TStoredProc spEditSubDtl{QStringLiteral("spEditSubDtl")};
    TStoredProc spOnLoanInsert{QStringLiteral("spOnLoanInsert")};

    // --- data sources and search dialogs --------------------------------------
    TDataSource dsSalesDtl{QStringLiteral("dsSalesDtl"), &TblSalesDtl};
    TSearchDialogDef SDlgSuspend, sdlgvTrans;

    // Every dataset component of the module, in declaration order.
    std::vector<TDBDataSet *> DataSets();
    // The stored-procedure components.
    std::vector<TStoredProc *> StoredProcs();

    // Opens the sale's datasets in their order: header, recall list, lines,
    // payments, the counter row (store and counter from the back-end module),
    // the status descriptions and the last line number.
    void OpenDataSets();
    // Closes what OpenDataSets and the sale's routines open.
    void CloseDataSets();
    // Binds the current header's store, counter and transaction number to
    // the query's SALES_STORE, SALES_CTRNO and SALES_TRANSNO parameters.
    void BindSaleParams(TQuery &query);

    // --- creation and settings ---------------------------------------------------
    // Repairs the numbering, opens the sale, prepares the PLU log path and
    // reads the settings. The sales screen runs it right after construction.
    void DataModuleCreate();
    void DataModuleDestroy();
    TSaleSettings Settings;
    TReceiptTexts ReceiptTexts;
    QStringList LinePrintList; // work list of the line-print routines
    QString PluSalesLogPath;   // the day's PLU sales log
    QString ReceiptCountBase = QStringLiteral("0");
    bool UseOnlineStock = false; // also in the system object
    bool NewSalesDisc = false;   // the newer promotion engine is on (set by the sales screen)
    // The item taken under automatic purchase with purchase on this receipt
    // (ALLOW_MULTI_PWP_RECEIPT off): its PLU link id, empty when none.
    QString ReceiptPwpLinkId;
    // The offer list the sales screen shows below the lines.
    TOfferList OfferList{*this};
    bool DisplayItemPhoto = false;                                                       // set by the sales screen
    QString DollarWord = QStringLiteral("Ringgit"), CentsWord = QStringLiteral("Cents"); // set by the sales screen
    // The packaging lines of a line print on the receipt ([FRONT POS
    // SETTING] PRINT PACKAGING ITEM ON RECEIPT, set by the sales screen).
    bool PrintPackagingItemOnReceipt = false;

    // What answers the module's questions; never null. A screen made after
    // the module puts itself in place of what answered before.
    ISaleScreenView &ScreenView() const { return *m_views.Screen; }
    ITenderView &TenderView() const { return *m_views.Tender; }
    ISalePrinter &Printer() const { return *m_views.Printer; }
    ISalePromotions &Promotions() const { return *m_views.Promotions; }
    ISaleProgress &Progress() const { return *m_views.Progress; }
    const TSaleViews &Views() const { return m_views; }
    // The till's settings the module was built with.
    const TSysSettings &SystemSettings() const { return m_sysSettings; }
    // An amount to the amount decimals of the settings.
    Currency Rounded(Currency v) const;
    Currency Rounded(double v) const;
    void AttachScreenView(ISaleScreenView &view) { m_views.Screen = &view; }
    void AttachTenderView(ITenderView &view) { m_views.Tender = &view; }
    void AttachPrinter(ISalePrinter &printer) { m_views.Printer = &printer; }
    void AttachPromotions(ISalePromotions &promotions) { m_views.Promotions = &promotions; }
    void AttachProgress(ISaleProgress &progress) { m_views.Progress = &progress; }

    // --- new sale and numbering ------------------------------------------------------
    void StartNextSale();
    // Makes current the counter's newest sale that a stop left open with
    // money or lines in the database (a part payment, a bill recalled from
    // another counter), so the screen shows it again to be paid or undone.
    // True when there was one.
    bool ResumeUnfinishedSale();
    void FixCounterNumbers();
    void CheckNotCompleted();
    int NextSeqNo = 1;       // next line number of the sale
    QString CurrentPromoter; // sales person for the following lines
    bool RefundMode = false; // the sales screen's refund mode

    // --- item lookup and prices (dm_KElv_Item.cpp) ---------------------------------
    // State of the last lookup; a line insert is refused silently while the
    // item is inactive, below its stock balance or without its GST code.
    bool ItemActive = true, ItemExpired = false, BelowStockBalance = false, GstCodeError = false;
    bool SeveralPriceRows = false, HasQtyPriceRows = false, LevelPriceHasOffer = false;
    QString LevelPriceText;
    bool LevelPriceFound = false;
    bool UserPriceControl = false;
    Currency UserFloorPrice = Currency::FromRaw(-10000);
    // The item of the code entered, searched in the field given (and, as
    // the settings say, in the other code fields and the extra bar codes);
    // a colour-and-size item is the variant the cashier picks. None when no
    // item has the code.
    std::optional<TStockItem> FindStockItem(const QString &searchField, const QString &code);
    // The same, with the item's price rows at the sale's level read (the
    // item's HasLevelPrice, SeveralPriceRows, HasQtyPriceRows, its period
    // offer in LevelPriceText).
    std::optional<TStockItem> FindItemWithPrices(const QString &searchField, const QString &code);
    // The item of a PLU link; none when the master has no such item.
    std::optional<TStockItem> StockItemByLink(const QString &pluLinkId);
    void ShowItemPhoto(bool reload, TQuery &query, const QString &pluLinkId);
    void ChangePriceLevel(const QString &level);
    Currency UserLowestLevelPrice();
    bool CheckUserPriceControl();

    // --- adding a line (dm_KElv_Item.cpp) ----------------------------------------------
    QString PromotionText;
    int ItemDescField = 0; // 0 M_SHORTDESC, 1 M_DESC, 2 M_ODESC
    bool SalesPersonRequired = false;
    // The quantity of an entry: "n*code" sells n times the default quantity,
    // the code alone the default; negative in refund mode. An n that is not
    // a quantity the till takes is refused (a message, then a silent abort).
    double ParseEntryQty(const QString &entry, double defaultQty);
    // A quantity above what a sale line holds is refused with its figure
    // ("Invalid Quantity For 100000"), then a silent abort; cancelLine
    // drops the line being edited first.
    void RefuseQtyOverLineLimit(double qty, bool cancelLine);
    void ShowAddItemWarnings(const QString &code);
    void CheckPluQtyLimit(const QString &pluLinkId, int limit, bool fromFirst, double addQty);
    void CheckStockBalance(const QString &pluLinkId, double addQty);
    // A new line of the item, of the quantity given.
    void AddItemLine(const TStockItem &item, double qty, const QString &priceText, const QString &pwpCode,
                     double sellPrice, double discPcn, bool useLevelPrice, bool discountable);
    void SetItemTaxFlags(const TStockItem &item);
    // The item's consignment rate (TdmFCustomer::GetConsignmentRate).
    double ConsignmentRate(const TStockItem &item);
    // The cost a new line of the item carries: its unit cost with FORCE
    // ITEM COSTING FROM UNIT COST, else the store's average cost and,
    // without one, the unit cost.
    Currency NewLineCost(const TStockItem &item);
    // What every new line copies from its item (the line in edit): its
    // codes, unit, tax codes, time, cost, consignment and the item's
    // classification.
    void CopyItemToLine(const TStockItem &item, const Currency &cost, double consRate);
    // Position 7 of the line's four tax statuses: on for each tax the item
    // carries (slots 1 to 3 when indiaSlots).
    void MarkLineTaxes(const TStockItem &item, bool indiaSlots);
    // The item whose line is being added, from the line's append until its
    // post (and the lines the post brings) is done; the line's before-post
    // refuses an item not for sale. Null between additions.
    const TStockItem *LineItem = nullptr;
    // Makes an item the LineItem for the scope's life, then puts back the
    // one before (a promotion's given item is added while the line that
    // earned it is being posted).
    class TLineItemScope {
    public:
        TLineItemScope(TdmKELV &sale, const TStockItem &item) : m_sale(sale), m_before(sale.LineItem) {
            sale.LineItem = &item;
        }
        ~TLineItemScope() { m_sale.LineItem = m_before; }
        TLineItemScope(const TLineItemScope &) = delete;
        TLineItemScope &operator=(const TLineItemScope &) = delete;

    private:
        TdmKELV &m_sale;
        const TStockItem *m_before;
    };
    void SetHeaderTaxSlots(int code);
    bool AskOpenPrice(const QString &caption);
    bool AskItemPriceDisc(const QString &caption);
    // Asks for the sales person of a line of an item that needs one (none:
    // no item, no question).
    void PromptSalesPerson(const TStockItem *item);
    // The customer module's discount reset of the current line.
    void ClearLineDiscount();

    // --- line posting and field events (dm_KElv_Line.cpp) ---------------------------
    void TblSalesDtlBeforePost();
    void TblSalesDtlAfterPost();
    void TblSalesDtlCalcFields();
    void TblSalesDtlFilterRecord(bool &accept);
    void TblSalesDtlBeforeCancel();
    void RecalcSaleTotals();
    // What the sale's lines add up to for the header: amounts in
    // ten-thousandths, the quantity summed in the lines' order.
    struct TLineSums {
        Currency net, disc;
        double qty = 0;
        Currency taxable[4], exempt[4], exemptTot[4], taxOnTax[3], gst[4];
        bool operator==(const TLineSums &) const = default;
        TLineSums &operator+=(const TLineSums &line);
    };
    // The sums over the lines as they stand now. A line still holding the
    // stored values it held at the last call is not read again: the part it
    // added then is added again, so a sale of hundreds of lines with one
    // line changed reads that one line. With reuseKept false every line is
    // read. No line may be in edit.
    TLineSums SumLines(bool reuseKept = true);
    [[noreturn]] void AbortLinePost();
    void TblSalesDtlSDTL_DISCBYPCNChange();
    void TblSalesDtlSDTL_QTYValidate();
    void TblSalesDtlSDTL_QTYChange();
    bool IsPromotionLine();
    void CheckNotPromotionLine();
    bool IsLastLine();
    void SetLinesPromoter(const QString &code);
    void SetSaleFuncFlag(int position, QChar value);
    void ResetSaleTax();
    bool SaleHasTaxExempt();
    void ReapplyTaxExempt(int source, int code);
    bool UserHasRight(const QString &functionCode);
    // Empties the sales value discount's work rows of this sale (the sale's
    // quantity-promotion rows and other counters' rows stay).
    void ClearPromotionWork();

    // --- quantity promotions after a posted line ------------------------------
    // Gives what the quantity promotion engine found due for the line just
    // posted (discount lines, given items, re-pricing); true when it has
    // itself logged the line for refund control.
    bool PostLinePromotions();
    // The balance record of the line's promotion: balance | discount | type |
    // code | description | price | status |.
    bool GetPromotionBalance(const QString &promType, int transNo, TDataSet &lines, const QString &level,
                             QString &record);
    void AddPromotionDiscountLine(const QString &record, const QString &windowDigit);
    // Logs a line of negative quantity in refund mode as a use of the refund
    // right (the line posting's refund control).
    void LogRefundLine();
    // The items a buy-x promotion gives for its balance, after the posted
    // line of the promotion.
    void AddPromotionGivenItems(const QString &promType, const QString &promCode, int transNo, const QString &level,
                                const QString &windowDigit);
    // Every whole-quantity line of a quantity price promotion re-priced to
    // the break price its working row holds.
    void RepricePromotionLines(const QString &promType, const QString &promCode, int transNo, const QString &level);

    // --- purchase with purchase ------------------------------------------------
    // The with-purchase entitlement: one row per item taken (M_Code, M_PluCode,
    // M_PluLinkID, M_Level, M_Qty, M_LimitQty, M_Price).
    TMemTable cdsWithPurchase{QStringLiteral("cdsWithPurchase")};
    bool FindPwpOffer(const QString &pluLinkId, const QString &level, int &limitQty, double &price, QString &code);
    // The quantity of the item as lines of one unit each, the first limitQty
    // of them (less those already taken) under the offer.
    void AddPwpItemLines(const QString &pwpCode, const TStockItem &item, int limitQty, double qty);
    QString GetPwpPriceBands(const QString &pwpCode, const QString &pluLinkId, const QString &level);
    // The PWP price (rounded); records the quantity in the entitlement.
    // Refusals abort after their message (none when quiet).
    double GetPwpPurchasePrice(const QString &pwpCode, const QString &pluCode, bool quiet, double qty,
                               const QString &level, const QString &pluLinkId);
    void DeductPwpQty(const QString &pwpCode, const QString &pluLinkId, double qty, const QString &level);
    void CheckPwpVoid();
    bool LastLineIsPwp();
    // Settles the PWP prices and offer prices of every line.
    void RefreshPeriodOffers();
    // Gives cdsWithPurchase its fields and opens it empty, once.
    void EnsureWithPurchaseTable();
    // The PWP price of the line at that position (1 first) for a purchase
    // amount: none unless the offer list shows its offer reached, a band of
    // the code holds the amount and the item has a price under the code.
    // The PWP price (rounded) and limit of an item under a code at a level;
    // none when the code does not list the item there.
    struct TPwpItem {
        Currency price;
        double limitQty = 0;
    };
    std::optional<TPwpItem> ReadPwpItem(const QString &pwpCode, const QString &pluLinkId, const QString &level);
    std::optional<Currency> PwpLinePrice(const QString &pwpCode, const QString &pluLinkId, int position,
                                         Currency purchase, const QString &level);
    // The line in edit priced from a level price record again: price,
    // percent, offer type, code, description, profit of a period offer and
    // the window digit.
    void PutLevelPriceOnLine(const QString &record);
    // The discount type, code, description, offer price and window digit of
    // a price record, on the line being edited.
    static void PutOfferOnLine(TDataSet &lines, const QString &record);
    QString ReadKelvIni(const QString &section, const QString &key);
    void PointLinePosted() {}

    // --- slips, PLU log and payment operations (dm_KElv_Slips.cpp) ---------------
    void PrintLineValidation();
    void MakePymtValidation();
    void PrintAllVoidSlip();
    void UpdateVoucherStatus();
    void GetListPayType(const QString &selectedText, QString &payType, bool &asksRemarks);
    QString GetPayTypeDesc(const QString &payType);
    // By [HARDWARE SETTING] "MSR MASK SECTION 1"/"4": all but the last four
    // digits hidden, or all but the first four.
    static QString MaskCardNumber(const QString &number);
    static QString DigitsOnly(const QString &text);
    void ShowErrorDlg(const QString &title, const QString &text);
    static QString AlignLeft(const QString &text, int width, QChar fill);
    static QString AlignRight(const QString &text, int width, QChar fill);
    void WritePluSalesLog(const QString &text);
    QString ConcludedCtrNo, ConcludedTransNo; // kept by the payment screen's conclusion
    // The sale is being suspended with a deposit while the payment screen
    // shows change: status "SP", change and deposit not negative.
    bool IsDepositSuspend();
    // Points a sale collects by its items: with refresh, each line's total
    // (points a unit times quantity) is stored first; the sum of the line
    // totals, rounded to the amount decimals. 0 while customer points are
    // not calculated.
    double CalcPointsCollected(const QString &ctrNo, const QString &transNo, bool refresh);
    QStringList PaymentValidationList; // the sales screen's payment validation list

    // --- point redemption and the saving line (dm_KElv_Points.cpp, dm_KElv_Saving.cpp) ---
    // Running totals of the redemption in tblPointDtl: points, quantity, cash
    // to pay and lines. Recomputed after every posted and deleted line, so the
    // point check of the next line always sees every line of the redemption.
    double RedeemPointTotal = 0, RedeemQtyTotal = 0, RedeemNetTotal = 0;
    int RedeemLineCount = 0;
    void tblPointDtlNewRecord();
    // Refuses a line of no quantity, a redemption beyond the customer's point
    // balance (the CRM's balance while a CRM is in use) and a line without
    // room in the online-stock array; a refused line's edit is cancelled.
    void tblPointDtlBeforePost();
    void tblPointDtlAfterPost();
    void tblPointDtlBeforeDelete();
    void tblPointDtlAfterDelete();
    void tblPointSDTL_QtyChange();
    // The four running totals from the lines, the header's quantity and net
    // from them and the customer's points left.
    void RecalcRedemptionTotals();
    // The points the customer may redeem: the CRM's reported balance while a
    // CRM is in use (none when it is not a number), else the loaded
    // customer's balance.
    std::optional<double> RedeemablePoints(QString &shown);
    // Binds the handlers above to tblPointDtl (its quantity field when it opens).
    void WirePointEvents();
    // What the customer saved on the sale: money discounts, offer and
    // mix-and-match lines at their regular prices, quantity-discount and
    // quantity-price lines.
    double CalcTotalSaving();
    // M_PRICE of the item at the price level, 0 when it has none.
    double GetStockLevelPrice(const QString &pluLinkId, const QString &level);

    // --- receipts -------------------------------------------------------------------------
    // The composition of the default receipt (dm_KElv_Receipt.cpp) and of the
    // BIR one (dm_KElv_RcptBir.cpp); loanStatus "LO", "LR" or empty.
    void PrintSaleReceipt(const QString &loanStatus);
    void PrintBirReceipt(const QString &loanStatus);
    // The formats share one composition; bir switches on the BIR
    // differences, india those of the India GST format.
    struct TIndiaGstLines;
    void ComposeSaleReceipt(const QString &loanStatus, bool bir, TIndiaGstLines *india = nullptr);
    // An amount of a receipt line: AMT_PICTURE with the given text (display
    // symbol, blanks, a minus sign) copied before the figures.
    QString ReceiptFigure(const QString &before, double value) const;
    // The total-saving block of the receipt's end; empty unless the setting
    // is on and the promotions report a saving.
    QString ComposeTotalSavingLine();
    // BIR pieces (dm_KElv_RcptBir.cpp).
    QString BirNumberLine(bool voided);
    void AddBirLineRows(QStringList &items, TDataSet &line, bool voided, const QString &exemptLabel);
    void AddBirVatSummary(QStringList &receipt, bool voided, bool printTaxable, const QStringList &taxableLabels);
    QString BirExcessGcLine(const QString &lastPayCode);
    void AddBirCustomerBlock(QStringList &receipt);
    // @rcpt-compose-declarations@
    // The India GST receipt (dm_KElv_RcptIndia.cpp): the shared composition
    // with the HSN tax summaries among the lines, one after the lines of
    // each HSN code or one after each line ("GROUP_INDIA_TAXCODE").
    void PrintIndiaGstReceipt(const QString &loanStatus);
    // What the India GST format adds among the sale lines: BeforeLine runs
    // for each printed line after its sales-person line, AfterLines once
    // after the last line. The format also leaves out the two-currency lines
    // and shows the loyalty points whatever the outside CRM. Events of one
    // composition, handed to it as an argument: nothing stays wired.
    struct TIndiaGstLines {
        std::function<void(QStringList &items, TDataSet &line)> BeforeLine;
        std::function<void(QStringList &items)> AfterLines;
    };
    // Header and identification blocks (dm_KElv_RcptHeader.cpp).
    QString ComposeReceiptHeader();
    QString ComposeReceiptIdLines(bool cashMovement);
    // "HEADER ALIGNMENT" as the tender screen holds it (0 centred, 1 left,
    // 2 right, anything else no header); read from Kelv.ini by the first
    // header when no tender screen has set it.
    std::optional<int> ReceiptHeaderAlignment;
    // @rcpt-header-declarations@
    // Item lines (dm_KElv_RcptItems.cpp).
    void ComposeItemLines(QStringList &list, TDataSet &line, const QString &sign);
    void AddReceiptItemHeading(QStringList &list, const QString &kind);
    void AddSerialNoRcptLines(QStringList &list, TDataSet &line);
    void ComposeSubDetailText(const QString &lineKey, QStringList &list);
    // @rcpt-items-declarations@
    // Storing and printing (dm_KElv_RcptStore.cpp).
    void StoreAndPrintReceipt(const QString &paymentNames, QStringList &receipt, bool recordOnly, bool purchaseInfo);
    QString FillPurchaseInfoTemplate(const QString &text);
    QString ComposeDoubleReceiptPart();
    bool IsCopySale(const QString &alias, int transNo, const QString &kind);
    void PrintReceiptHeader(bool reverseLines, bool feedAtEnd);
    void PrintSoldLine();
    // The archive file of the current sale's receipt: the store's folder of
    // the month of the sale's own date, counter "_" transaction number.
    QString ReceiptArchiveFile();
    // Set after each line printed on-line to whether the sale is a recalled
    // suspended one; the sales screen clears it after a receipt.
    bool AddOnItemsPrinted = false;
    // Writes a receipt's text file whole, making its folder when missing;
    // empty, or the reason it could not (dm_KElv_RcptStore.cpp).
    static QString WriteReceiptTextFile(const QString &path, const QString &text);
    // @rcpt-store-declarations@
    // Transaction-void receipt and loan texts (dm_KElv_RcptVoid.cpp).
    void PrintTransVoidRcpt(QStringList &receipt);
    QString LoanStatusDesc(const QString &code);
    void SyncTransVoidNo();
    // An "ALL VOID" receipt already kept with its sale, as its text: saved
    // as the receipt file, printed by the receipt settings, then the next
    // on-line receipt opened.
    void PrintAllVoidReceipt(const QString &text);
    // @rcpt-void-declarations@
    // Section lists of the receipt being composed (the others are private);
    // the purchase-information template reads them and the store clears them
    // after each receipt.
    QStringList ItemQtyLines, PaymentLines;
    QStringList ReceiptFooterLines, SystemFooterLines;
    Currency DepositRequired; // the current deposit step's amount
    int LastSplitLink = 0;    // PYMT_SPLINK of the payment posted last
    QString CrmLastPoint;     // point balance of the last CRM answer
    // The CRM program the member functions of the sale use, as chosen last
    // (payment::ChooseCrmProgramFor); empty when none is chosen.
    QString CrmChosenPath;
    QString BalanceChangeRate; // rate of the second change currency, as text
    // The multi-currency tender (multi-currency change on): the settings the
    // tender screen reads and the currency the customer pays in, as the
    // multi-currency dialog picked it (texts as the dialog shows them).
    QString DefaultMultiCurrency = QStringLiteral("USD"), BalanceChangeCurrency = QStringLiteral("RIEL");
    QString BalanceChangeRoundTo = QStringLiteral("100"), MinimumChangeAmt = QStringLiteral("1.00");
    QString DisplayCaption; // "Total Due" or "Balance": the customer display's caption
    QString MultiCurrencyCode, MultiCurrencyAmount, MultiCurrencyType, MultiCurrencyRate, MultiCurrencyPerRate;
    bool DrawerToOpen = false; // a payment taken opens the drawer (the receipt kicks it)
    // @rcpt-state-declarations@

    // --- mix-and-match lines (dm_KElv_MixMatch.cpp) -----------------------------
    // The item as mix-and-match lines of the quantity; by its link, the
    // item is read from the master first.
    void AddMixMatchItem(int qty, const TStockItem &item);
    void AddMixMatchItem(int qty, const QString &pluLinkId);
    void RepriceMixMatchLines();
    // Receipt number as people see it: the prefix and the number padded.
    QString DisplayReceiptNo(int rcptNo) const;

    // --- posting and finalising ----------------------------------------------------
    void CancelSaleUpdates();
    // The sale reaches its databases only through a TSaleWrite
    // (sale/SaleWrite.h), never from a dataset event: posting the header
    // writes nothing, the rows stay cached until a writer writes them on its
    // transaction and commits (WriteSale below is the plain one). True while
    // a write is under way.
    bool WriteHeld() const { return m_writeHeld; }
    void FinaliseSale(const QString &status);
    void ClearLineMarks(const QString &clearWithPurchase, const QString &resetGstSlots);
    void CopyHeaderToDetails();
    // Puts the header's values into a cached line or payment being written.
    void StampCachedRows(TDataSet &ds, const char *table, QVector<QVariant> &values);
    void ExecChkPymt(const QString &store, const QString &ctrNo, int transNo);
    bool SaleOpensDrawer(const QString &store, const QString &ctrNo, int transNo);
    void ClearTempReport();
    void ReopenStockQuery();
    // Marks the stored sale completed, frees its locker and refreshes the
    // header.
    void SetSaleCompleted(const QString &exclusiveFlag, const QString &status);
    // Marks the locker the sale holds (SALES_LOCKER of the header) free
    // again, on the stock database; nothing for a sale without one.
    void FreeSaleLocker();
    // Takes the customer off the sale and restores the store's price level.
    void ResetCustomer();
    // --- the sale's customer (dm_KElv_Customer.cpp) -------------------------------
    // The Customer function: with on-line printing a sale with lines keeps
    // its customer; a sale with a payment is left alone; otherwise the
    // customer picked in the selection form is checked against its sales
    // limit and put on the sale.
    void SelectSaleCustomer(bool onLinePrinting);
    // The customer's code, name, address, telephone, contact and tax numbers
    // from a customer row onto the header (in edit), each cut to its field.
    void CopyCustomerToHeader(TDataSet &customer);
    // Loads the customer into the customer module and copies it onto the
    // header (price level, name, address, GST data, its discount on the
    // subtotal); a customer that cannot be loaded takes the customer off.
    void SetSaleCustomer(const QString &code);
    // Refuses (a warning, then a silent abort) a sale with lines that would
    // take the customer of that code over its sales limit. The customer is
    // read for the check only: the loaded customer and the sale stay as they
    // were.
    void CheckCustomerSalesLimit(const QString &code);
    // What is left of a sales limit for the period (D, M, Y, T in any case);
    // any other period leaves the limit less the total sales, the strictest.
    static Currency SalesLimitLeft(const QString &limitDay, Currency limit, Currency daySales, Currency monthSales,
                                   Currency yearSales, Currency totalSales);
    // While purchase-with-purchase mode is on, only with-purchase lines pass:
    // the given flag (checkGiven) or the current line's SDTL_WITHPURCHASE
    // tells. A refusal shows the message (when there is one) in an error box,
    // aborts silently when asked and answers false.
    bool AllowedInPwpMode(bool checkGiven, bool givenIsWithPurchase, const QString &message, bool abortOnRefusal);
    // Empties the voucher fields of the current payment row.
    void ClearPymtVoucher();
    Currency DepositAmount, DepositAmount2; // set by the deposit and split functions
    int SplitLink = 0, SplitLink2 = 0;
    // India GST: the customer's GST number is of another state than the
    // sale's store, so the sale is taxed as an inter-state supply.
    bool InterStateSale = false;
    // Posts the header if it is being edited and writes the sale (lines,
    // payments, counter row, header, the header's values copied into the
    // rows) in one TSaleWrite; refused, the rows stay pending. Posting the
    // header alone writes nothing.
    void WriteSale();
    // Called after each step of applying the sale ("lines", "payments",
    // "counter", "header", "complete", "copy", and "commit" once the
    // transaction is committed): the trace of the posting steps. An event,
    // not wiring: only observers (the kill test's poster, the benchmark's
    // phase clock) listen, and the write is the same without one.
    std::function<void(const QString &step)> OnPostStep;

    // --- recall and suspend ----------------------------------------------------------
    bool RecallSale();
    void SuspendSale();
    void UpdateDepositPaid(const QString &status, Currency depositPaid);
    void CheckNotLoanSale();

    // --- totals --------------------------------------------------------------------------
    void UpdateNet(TField *sender);
    // The subtotal discount was given as an amount (its percent derived).
    bool SubtotalDiscIsAmount();
    // SALES_DISCOUNTABLEAMT: the net of the lines that take a subtotal discount.
    void UpdateDiscountableAmt();
    void UpdateChange();
    void FillTenderAmount();
    void SpreadSubtotalDisc();
    void ClearSubtotalDisc();
    void ClearLineDiscFields(bool percent, bool money, bool amount);
    static bool IsPercentInRange(double value) { return value >= -100 && value <= 100; }
    bool SpreadingSubtotalDisc = false;

    // --- tax engine (dm_KElv_Tax*.cpp) ----------------------------------------
    // The sale's tax totals from its lines.
    void CalcSaleTax();
    // Unchecks the sales screen's tax-exemption actions.
    void ClearTaxExemptActions();
    // Tax.ini [TAX SETTING] rebuilt from the customer module's tax table
    // (TAXn DESCRIPTION, ACTIVE, STATUS) and TdmFCustomer::TaxMode set from
    // the active rows. A step of the sales screen's creation, run before
    // this module exists.
    static void RebuildTaxIni();
    // One value of Tax.ini; "" when the file or key is missing.
    static QString ReadTaxIni(const QString &section, const QString &key);
    // A slot of Tax.ini [TAX SETTING] as the tax engine uses it; a slot the
    // tax master does not have is inactive with an empty status.
    struct TTaxSlotSetting {
        bool active = false;
        QString status;
    };
    // Slot n (1 to 4) of Tax.ini, checked before any tax is taken from it. A
    // file that is not as the last rebuild made it, or a value that does not
    // parse (a status cut short or not of digits, an ACTIVE other than 1 or
    // 0, a missing key), is reported as "TAX Configuration Error !", the file
    // is made again from the tax master and read again. None, after a second
    // message, when the slot still cannot be used: no tax is guessed.
    static std::optional<TTaxSlotSetting> CheckedTaxSlot(int n);
    // A header slot's status made from a master status (mode, rounding
    // code, method, basis) and the exempt add-in flag ("0" or "1").
    static QString HeaderTaxStatus(const QString &masterStatus, const QString &exemptAddIn);
    // The rate of a master status in percent (positions 6-11 / 10000).
    static Currency MasterTaxRate(const QString &masterStatus);
    // Line tax of the current line of TblSalesDtl while it is inserted or
    // edited (the line's before-post): taxable amounts by basis and tax on
    // tax. Writes fields only; never edits or posts.
    void CalcLineTax();
    // The tax on tax that the slot's tax carries on the current line.
    void LineTaxOnTax(int slot);
    // Sums the lines' taxable, exempt and tax-on-tax amounts (and, in India
    // GST mode, their GST) into the header's slot fields, in ten-thousandths.
    // The sale's recalculation runs it before CalcSaleTax; no line may be in
    // edit.
    void SumLineTaxes();
    // Sum of SALES_TAXk of the exclusive slots of a set (1, 2, 3, 4, 12, 13,
    // 14, 23 or 123); 0 for another set.
    Currency ExclusiveTaxSum(int slotSet);
    // Adds the summed tax on tax to the taxable amounts of the slots charged
    // on it.
    void TaxOnTaxTaxable();
    // Exemption codes: 7 all, 1, 2, 3, 4 one slot, 12, 13, 14, 23 two slots.
    // action: the sales screen's action code (0 none); value: 0 from the
    // sales screen and the line tax, 1 from the payment screen.
    // (ReapplyTaxExempt (value, code), declared with the line operations, is
    // defined with the exemption in dm_KElv_TaxExempt.cpp.)
    void ApplyTaxExempt(int action, int value, int code);
    void PrintTaxExemptLine(int flag);
    void SplitInclusiveExempt(int slot);
    // The exemption action marked on the sales screen for the lines still to
    // come (0 none); the sales screen is told to check the action.
    int TaxExemptAction = 0;
    // GST buckets of the header from the tax slots (the tender check).
    void FillGstBuckets();
    // The cash-voucher excess spread over the GST buckets (the conclusion,
    // after the sale is posted).
    void CalcGstSummary();
    Currency GstBucketGross(int bucket);
    void SetGstBucket(int bucket, Currency tax, Currency amount);
    // Zero-rates every VAT line of the sale (BIR diplomat sale) and marks
    // the sales screen's BIR special-sale kind.
    void ApplyBirZeroRate();
    void ZeroRateInclusiveLine();
    // India GST: the item's rate record "HSN|SGST|CGST|IGST" at a level.
    QString GetIndiaGstRates(const QString &pluCode, const QString &linkCode, const QString &level);
    // The GST of slots 1-4 of the line the dataset stands on, "a|b|c|d".
    QString CalcLineIndiaGst(TDataSet &lines);
    // amtDecimals: the amount decimals of the settings, for the rounding
    // codes that round to them.
    static Currency GstOfSlot(const QString &modeText, const QString &status, Currency baseRate, Currency rate,
                              Currency amount, int amtDecimals);
    static Currency TaxByStatusCode(const QString &status, Currency a, Currency b, int amtDecimals);
    // @tax-declarations@

    // --- sub-details -----------------------------------------------------------------
    QString LineKey;
    QString LineKeyStore, LineKeyCtrNo, LineKeyTransNo, LineKeySeqNo;
    static QString MakeLineKey(const QString &store, const QString &ctrNo, qint64 transNo, qint64 seqNo);
    void SetLineKey(TDataSet &lines);
    void OpenSubDtl();
    // One PRC_ADD_SUBDTL call per row: item is the component (HM, CP) or
    // item record, line the sale line, compNo the component number.
    void AddLineSubDtl(const QString &itemType, int lineNo, TDataSet &item, TDataSet &line, int compNo);
    void DeleteSubDtl(const QString &processType, const QString &store, const QString &lineKey, int transNo,
                      const QString &ctrNo);
    void RemoveLineSubDtl(int lineNo, const QString &processType);
    void UpdateSerialNoStatus(const QString &store, const QString &ctrNo, const QString &status, int transNo);
    void UpdateSerialNo(TDataSet &subDtl, const QString &status);
    bool ValidateSerialNos(const QString &store, const QString &ctrNo, const QString &saleFlag, int transNo);

    // --- packaging items (dm_KElv_Packaging.cpp) ---------------------------------------
    // Whether the item type (empty: that of the item looked up last) has
    // sub-items: a hamper "HM" or a component item "CP".
    bool IsPackagingItem(const QString &itemType);
    // Sets a packaging line's sub-items at the line quantity qty: their
    // receipt listing is returned, they become the line's sub-details and,
    // with online stock, a hamper's become its component stock rows. A
    // hamper with serial-numbered sub-items asks for their numbers; once
    // they are confirmed the listing shows them. lines is the line's
    // dataset, standing on the line (in edit while its quantity changes).
    QStringList LoadPackagingItems(const QString &itemType, const QString &pluLinkId, TDataSet &lines, double qty);

    // --- online stock ------------------------------------------------------------------
    TOnlineStkArray OnlineStk; // the current sale's rows
    void SizeOnlineStkArray(TOnlineStkArray &a);
    void ClearOnlineStkRows(TOnlineStkArray &a, const QString &processType);
    void GetOnlineStkLines(const QString &transNo, int lastLine, QStringList &lines);
    void LoadOnlineStkLines(TField *memo, int &rowCount, const QString &mode, const QString &processType,
                            bool clearFirst, TOnlineStkArray &a);
    void StartStkUpdate(const QString &transNo, TField *memo, const QString &mode);
    // With online stock on, takes the counter's completed sales whose update
    // a stop cut short (or never began) off the stock, before the next sale;
    // run as the module opens.
    void FinishCutStkUpdates();
    bool StkThreadsIdle() const;
    void CheckOnlineStkRoom(int lineNo, TDataSet &ds, const QString &message);
    // Waits until every running and queued stock update has ended (the
    // sales screen's close).
    void WaitForStkThreads();
    TStkUpdateSlots &StkSlots() { return *m_stkSlots; }

private:
    TSaleViews m_views;
    const TSysSettings &m_sysSettings;
    // Components and state only the module's own routines use.
    TQuery qrysplink{QStringLiteral("qrysplink")};
    TQuery qryTotalPayAmt{QStringLiteral("qryTotalPayAmt")}, qryOpenDrawer{QStringLiteral("qryOpenDrawer")};
    TQuery qryPrcsProm{QStringLiteral("qryPrcsProm")};
    TStoredProc spChkDepAllow{QStringLiteral("spChkDepAllow")};
    TStoredProc spDeleteAll{QStringLiteral("spDeleteAll")};
    TStoredProc prcClearTmpRpt{QStringLiteral("prcClearTmpRpt")};
    TStoredProc spSetPromGivenQty{QStringLiteral("spSetPromGivenQty")};
    TDataSource dsSales{QStringLiteral("dsSales"), &tblSales};
    TDataSource dsSPymt{QStringLiteral("dsSPymt"), &tblsPymt};
    TDataSource dsPointDtl{QStringLiteral("dsPointDtl"), &tblPointDtl};
    QStringList ReceiptWork[9]; // work lists of the receipt routines
    QString NoteText;
    int NextPymtSeqNo = 0; // next payment number
    bool LineWasInserted = false;
    bool PointLineInserted = false; // the redemption line being posted is new
    QString CurrentItemType;        // item type of the line whose quantity changed last
    // Section lists of the receipt being composed (with ItemQtyLines and
    // PaymentLines above).
    QStringList HeaderLines, GrandTotalLines, RoundingLines, ChangeLines;
    Currency ReceiptPointsEarned; // points the receipt shows as earned
    void SetUpSale();
    void SetUpOthers();
    void SetUpProcs();
    void WireEvents();
    void WireSubDtlEvents(); // in dm_KElv_SubDtl.cpp: line-key rebuild on data change
    void SetUpOnlineStk();   // in dm_KElv_OnlineStk.cpp: the update slots
    void ReadSettings();
    void TblSalesNewRecord();
    void TblSalesAfterPost();
    void TblSalesBeforeEdit();
    void TblSalesDtlNewRecord();
    void PymtNewRecord();
    void PymtBeforePost();
    void SalesCalcFields();
    void SalesSdwCalcFields();
    void WireFieldEvents();
    void WirePaymentFieldEvents();
    void WireLineFieldEvents();
    void WireSlipEvents();
    // Quantity of the sale's lines of an item (from the first line or the
    // current one); the current line is kept.
    double LineQtyOf(const QString &pluLinkId, bool fromFirst);
    void PutHeaderInEdit();
    void TenderEnabled(bool on) { ScreenView().SetTenderEnabled(on); }
    QString CounterStore() const;
    QString CounterCode() const;
    QString RecallRollback(const QString &step);
    // PRCSETDTLSTATUS for one sale.
    void RunSetStatus(const QString &store, const QString &ctrNo, int transNo, const QString &status,
                      const QString &completeFlag);
    std::unique_ptr<TStkUpdateSlots> m_stkSlots;
    Currency LineTaxableByBasis(int slot, const QString &status, bool birEdit);
    void LineIndiaGst(TDataSet &lines, Currency (&gst)[4]);
    void ExemptTaxSlot(int slot);
    // The current line's part of the sums.
    TLineSums CurrentLineSums();
    // Puts the lines' taxable, exempt and tax-on-tax sums (and GST) on the
    // header's slot fields.
    void PutLineTaxes(const TLineSums &sums);
    TKeptLineParts<TLineSums> m_lineSums;
    // @tax-private@
    bool m_created = false;
    bool m_firstWrite = false; // the sale being written was never stored before
    // FinaliseSale found the sale paid in full: the write that follows
    // stores it completed, in the same transaction, so no crash can leave a
    // paid sale open. Any change of the sale before that write drops it.
    bool m_paidInFull = false;
    friend class TSaleSnapshot;
    friend class TSaleWrite;
    // A TSaleWrite is under way.
    bool m_writeHeld = false;
    void WriteSaleRows(bool copyHeader);
    void CommitSaleCache();
};

extern TdmKELV *dmKELV;
// "NUMBER WITH DECIMAL PLACES": read by the payment screen and the cash
// movements.
extern bool NumberWithDecimalPlaces;
