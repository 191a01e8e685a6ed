#pragma once
// The voucher entry of the tender screen without its widgets: the number
// typed or scanned is checked as a prefix voucher (a batch prefix valid
// today, the face value possibly inside the number), as a tracked voucher of
// the voucher master, or by the outside CRM program, and put on the current
// payment row.
//
// A tracked "VST" voucher is marked used the moment it is scanned, so that no
// other till can take it while this sale is being paid. Every voucher taken
// is remembered with its sale; whenever the payment row or the screen lets go
// of it without a stored payment holding it (a conclusion that failed or was
// refused, another voucher scanned over it, the screen left), it is given
// back by ReleaseUnstoredVouchers. Numbers only ever reach SQL as bound
// parameters.
#include "payment/CrmExchange.h"
#include "platform/money/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class TdmKELV;

namespace payment {

class TPaymentScreen;

// The settings the entry works by.
struct TVoucherSettings {
    bool Tracking = false;           // RUN VOUCHER TRACKING
    QString ScanType;                // "VST", "VC" or empty
    int HeadDigits = 0;              // characters before the price digits of a "VST" number
    int PriceDigits = 0;             // price digits of a "VST" number
    bool AllowInDiffReceipt = false; // ALLOW VOUCHER IN DIFF RECEIPT
    bool CrmEnabled = false;
    bool CrmNeedsCustomer = false; // MIRBLE_VOUCHER_CUSTOMERID

    // From the sale module's settings and Kelv.ini.
    static TVoucherSettings Read(const TdmKELV &sale);
};

// A voucher the entry put on a payment row of a sale.
struct TTakenVoucher {
    QString Number;       // as stored: PYMT_VCID of a tracked voucher, PYMT_REMARK1 otherwise
    bool Tracked = false; // a "VST" voucher, marked used in the voucher master
    QString Store, CtrNo;
    int TransNo = 0;
};

// The vouchers one tender screen took; lives as long as the screen.
using TTakenVouchers = std::vector<TTakenVoucher>;

// The batch prefixes (M_TYPE + M_BATCH) whose date window holds the day.
QStringList ValidVoucherPrefixes(const QDate &day);

// The face value spelt by a part of a voucher number: digits with at most
// one decimal point. None when the part is empty or holds anything else.
std::optional<Currency> VoucherFaceValue(const QString &part);

// Gives back what the sale no longer holds: each taken voucher that no
// stored payment row of its sale holds, and (with keepCurrentRow) that the
// payment row being edited does not hold either, leaves UsedVoucherNumbers,
// and a tracked one is available again in the voucher master. Vouchers a
// stored row holds stay taken. A database that cannot be reached leaves the
// voucher in the list for the next call; it never throws.
void ReleaseUnstoredVouchers(TPaymentScreen &screen, TTakenVouchers &taken, bool keepCurrentRow);

// The voucher entry screen while it is open.
class IVoucherEntryView {
public:
    virtual ~IVoucherEntryView() = default;

    virtual void SelectVoucherText() = 0; // a refusal keeps the number, selected
    virtual void ClearVoucherText() = 0;
    virtual void AskForCustomer() = 0; // empty, enable and focus the customer box
};

// The tender screen's conclusion, which an accepted voucher may start.
class ITenderConclusion {
public:
    virtual ~ITenderConclusion() = default;

    virtual void Conclude() = 0;
};

// An entry without a screen: nothing shown, nothing concluded.
class TNullVoucherEntryView : public IVoucherEntryView {
public:
    void SelectVoucherText() override {}
    void ClearVoucherText() override {}
    void AskForCustomer() override {}
};

class TNoTenderConclusion : public ITenderConclusion {
public:
    void Conclude() override {}
};

class TVoucherEntry {
public:
    // The entry screen and the tender screen around it are the entry's for
    // its lifetime.
    TVoucherEntry(TPaymentScreen &screen, TTakenVouchers &taken, IVoucherEntryView &view, ITenderConclusion &tender);

    IVoucherEntryView &View() const { return m_view; }
    ITenderConclusion &Tender() const { return m_tender; }

    TVoucherSettings Settings;
    QStringList Prefixes;        // ValidVoucherPrefixes of today, read by the constructor
    bool SkipConclusion = false; // the opener concludes, never the entry
    bool CrmFallback = false;    // a failed check may still go to the CRM program
    QString CrmProgram;          // the CRM program in use; empty: none
    int CrmTimeoutSeconds = 300;

    // The customer shown on the screen's CRM panel.
    struct TShownCustomer {
        QString Id, Name, Address[4], Telephone;
        bool IsEmpty() const { return Id.trimmed().isEmpty(); }
    } Customer;

    // How the screen ends after an entry step.
    enum class TOutcome { Stay, Ok, Cancel };

    // Enter in the voucher box or the OK panel. Refusals show their message
    // and keep the screen.
    TOutcome Enter(const QString &text);

    // The customer of the CRM program by the code typed ("CUSTOMER") or
    // picked in the program ("SEARCH"); true when found and shown. A typed
    // one also becomes the sale's customer when it has none.
    bool FindCrmCustomer(const QString &typed);
    bool SearchCrmCustomer();
    // The sale has a customer already (the CRM panel is then read-only).
    bool SaleHasCustomer() const;
    // The sale's customer into the shown boxes.
    void ShowSaleCustomer();

private:
    struct TCheck {
        bool Passed = false;
        TOutcome Screen = TOutcome::Stay;
    };
    TCheck PrefixCheck(const QString &text);
    TCheck TrackedCheck(const QString &text);
    TOutcome CrmCheck(const QString &text);
    TOutcome AfterConclusion();
    bool UsedInStoredPayment(const QString &number) const;
    void Refuse(const QString &title, const QString &number);
    void RefuseBox(const QString &message);
    void CopyCustomerToSale();
    void Take(const QString &number, bool tracked);

    TPaymentScreen &m_screen;
    TdmKELV &m_sale;
    TTakenVouchers &m_taken;
    IVoucherEntryView &m_view;
    ITenderConclusion &m_tender;
};

// ---- the gift-voucher action without its widgets

// What the first steps of the action decided.
struct TGiftVoucherStart {
    bool Go = false;          // the voucher entry is to be shown
    bool AsksRemarks = false; // the first type of the list asks for remarks
};
// Steps before the entry: the scan type, the voucher type of the list, the
// backup server, the right (checkRight, only when the action itself is the
// sender) and an amount above 0. Stops show their message.
TGiftVoucherStart StartGiftVoucher(TPaymentScreen &screen, const std::function<void()> &checkRight);
// With the CRM on, the scan type as the office register file gives it now
// (the CRM check empties it).
void RereadVoucherScanType(TPaymentScreen &screen);

inline const char *kMsgVoucherValue = "Voucher Value Is Not A Number !";

} // namespace payment
