#pragma once
// Points redemption: a customer exchanges loyalty points for items that carry
// a point value, some with a cash part paid on top. A redemption is a
// transaction of its own on the current, empty sale header: its lines are
// "RD" lines of tblPointDtl, the sale is stored with status "RD", a cash part
// adds one "RD" payment row, the points are taken off the customer's balance
// (or reported to the outside CRM program) and a redemption slip is printed.
//
// The sale and the points it takes off are written in one transaction over
// the front and the stock database: a failure in between leaves both as
// they were and the redemption on the screen, ready for another try.
//
// The screen (Tfm_Redeem) shows this logic; everything it decides is here.
#include "payment/CrmExchange.h"
#include "payment/PaymentViews.h"
#include "platform/money/Currency.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TDataSet;
struct TStockItem;
class TDatabase;
class TdmKELV;

namespace payment {

// One column of a lookup or line grid: field, width in characters, title.
struct TRedeemColumn {
    QString Field;
    int Width = 0;
    QString Title;
};
using TRedeemColumns = QList<TRedeemColumn>;

// The item lookup's columns and the line grid's columns: the column file
// (Setting/RedeemSearchField.txt, Setting/RedeemField.txt under the program
// folder: field TAB width TAB title, a line each) when it holds any, else
// the defaults.
TRedeemColumns RedeemSearchColumns(const QString &programFolder);
TRedeemColumns RedeemLineColumns(const QString &programFolder);
TRedeemColumns ReadRedeemColumns(const QString &file, const TRedeemColumns &defaults);

// The code the item lookup searches by ("DEFAULT CODE" 0 PLU, 1 bar code,
// 2 ALU); any other value leaves both empty.
struct TRedeemCode {
    QString Field, Label;
};
TRedeemCode RedeemLookupCode(int defaultCode);
// The two code columns the chosen code leaves out of a column list, taken
// out by position (entries 3 and 2, 3 and 1, or 2 and 1).
TRedeemColumns WithoutOtherCodes(TRedeemColumns columns, int defaultCode);

// What Enter in the item lookup makes of its text. A number followed by "*"
// ("3*") becomes the quantity prefix and the search list opens for the
// item; a blank text opens the search list; any other text is looked up.
struct TRedeemLookup {
    QString Prefix; // the quantity prefix, empty when none
    bool OpenSearch = false;
    QString Text; // the lookup text left for the item search
};
TRedeemLookup ParseRedeemLookup(const QString &text);
// The entry text and the code of an item entered with the prefix: prefix +
// "*" + code when there is a prefix; the code is what follows a "*" at the
// second position or later.
void RedeemEntryText(const QString &prefix, const QString &lookupText, QString &entry, QString &code);

// The cash part's payment as the fast-track dialog takes it.
struct TFastTrackPayment {
    Currency Tendered, RoundAdj;
    QString MastCode, PayType, Desc; // of the cash payment type, Desc in upper case
    bool OpensDrawer = false;
};
// The OK of the fast-track dialog: the payment, or the refusal's message
// (the dialog stays open). payTypes: the payment master, searched for its
// "CS" row from the first. redemptionHeader: the header's status is "RD";
// discountReset tells that the sale's subtotal discount is to be cleared.
struct TFastTrackCheck {
    std::optional<TFastTrackPayment> Payment;
    QString Error;
    bool DiscountReset = false;
};
TFastTrackCheck CheckFastTrack(TDataSet &payTypes, Currency cashDue, Currency typed, bool redemptionHeader);
// The two pole lines of a redemption line: the description, and the cash
// and points ("C:   1.00 P:  100.00") or the points alone.
QString RedeemPoleText(const QString &desc, double netPrice, double points);

// What the customer panel shows of the customer loaded: the customer
// master's fields (local way) or the CRM program's answer, which has no
// class and no fax and shows the customer code as the telephone.
struct TRedeemCustomerPanel {
    QString Code, Name, ShortDesc, CustomerClass, Birthday, Email, HPhone, Nric, Fax, Expire;
    QStringList Address; // M_ADDR1..M_ADDR3, or the answer's four lines
};

// The dialogs the cashier answers while redeeming.
class IRedemptionDialogs {
public:
    virtual ~IRedemptionDialogs() = default;

    // The fast-track dialog for the cash part; none when cancelled.
    virtual std::optional<TFastTrackPayment> FastTrack(Currency cashDue, double points) = 0;
    // "Confirm Posting ?" (OK / Cancel): true on OK.
    virtual bool ConfirmPosting() = 0;
};

// A redemption without its screen: no cash part can be taken (raises
// EPosError) and nothing is posted.
class TNullRedemptionDialogs : public IRedemptionDialogs {
public:
    std::optional<TFastTrackPayment> FastTrack(Currency cashDue, double points) override;
    bool ConfirmPosting() override { return false; }
};

class TRedemption {
public:
    // The dialogs and the devices (the pole display) are the redemption's
    // for its lifetime.
    TRedemption(TdmKELV &sale, IRedemptionDialogs &dialogs, IPaymentDevices &devices);
    // Closing: the lines, the header's customer and the customer tables are
    // let go.
    ~TRedemption();
    TRedemption(const TRedemption &) = delete;
    TRedemption &operator=(const TRedemption &) = delete;

    struct TSettings {
        int DefaultCode = 1;
        bool PrintPointBalance = false; // the slip prints the new balance
        bool OnLinePrinting = false;    // every entry makes a line of its own
        bool Receipt80 = false;         // "RECEIPT COLUMN" 80: the template slip
        bool KickDrawer = false;
        bool UseOnlineStock = false;
        QString CurrencySymbol; // the display currency symbol
        bool Crm = false;       // points kept by the outside CRM program
        QString CrmProgram;
    } Settings;
    // The settings from Kelv.ini and the sale module.
    void LoadSettings();

    IRedemptionDialogs &Dialogs() const { return m_dialogs; }
    IPaymentDevices &Devices() const { return m_devices; }

    // Told after each step of the write ("sale", "points") inside its
    // transaction; a throw there rolls the whole write back.
    std::function<void(const QString &step)> OnWriteStep;

    // Opens the redeemable items and the lines and zeroes the totals.
    void Open();

    // ---- the customer
    // Loads the customer (local: the customer module with the remote redeem
    // databases allowed; CRM: the program's "CUSTOMER" answer) and puts it
    // on the header. False when refused.
    bool LoadCustomer(const QString &code);
    // The CRM's own search ("SEARCH").
    bool SearchCrmCustomer();
    // Takes the customer off while the redemption has no line; false when
    // it did nothing.
    bool ResetCustomer();
    bool HasCustomer() const;
    QString CustomerCode() const;
    QString CustomerName() const;
    // The points the customer holds (before this redemption).
    double Points() const;
    // The customer panel's texts; empty while no customer is loaded.
    TRedeemCustomerPanel CustomerPanel() const;
    TCrmCustomer CrmCustomer;

    // ---- lines
    bool HasLines() const;
    // Enters an item by the lookup text (with the quantity prefix, may be
    // empty): a line added or its quantity raised. The refusals show their
    // message and abort (EAbort) or raise EPosError.
    void EnterItem(const QString &lookupText, const QString &prefix);
    // Adds delta to the current line's quantity (the grid's + and -); a
    // quantity is never taken below 1.
    void ChangeQty(int delta);
    // Item VOID: the void is recorded and the current line removed.
    void VoidItem();
    // All VOID: the sale stored voided ("AV") and its slip printed; false
    // with "Nothing to Void !" when there is no line.
    bool VoidAll();

    // ---- the conclusion ("REDEEM")
    // True when the redemption is stored, the points taken off, the slip
    // printed and the next sale started. False when the cashier stopped it
    // or nothing was to post. A failed write raises EPosError with the
    // redemption still on the screen and both databases as before.
    bool Conclude();
    // Closing with lines: "Void Receipt No. n ?"; Yes voids, No keeps the
    // screen. True when the screen may close.
    bool CanClose();

    // After the conclusion: the points taken off, the balance left and the
    // slip composed (40 columns).
    double RedeemedPoints = 0, NewBalance = 0;
    bool CashPart = false, Concluded = false, Voided = false;
    QString ReceiptCustomer;
    QStringList Slip;

    // The 40-column slip of the concluded redemption (before the
    // identification block the receipt store adds).
    QStringList ComposeSlip();

    TdmKELV &Sale() { return m_sale; }

private:
    void WriteRedemption(const std::optional<TFastTrackPayment> &cash);
    void TakeOffPoints(TDatabase &stock, const QString &customer, double points);
    void PrintSlip();
    void AddLine(const TStockItem &item, double qty); // a new redemption line of the item, of that quantity

    TdmKELV &m_sale;
    IRedemptionDialogs &m_dialogs;
    IPaymentDevices &m_devices;
    bool m_customerOn = false;
    double m_crmPoints = 0;
};

} // namespace payment
