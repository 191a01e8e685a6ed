#pragma once
// Leaving a sale unpaid at the tender: a deposit takes part of the money now
// and suspends the sale with it as its first payment step; a suspend puts the
// sale aside with its remarks; completing a deposit concludes the step once
// its payments reach the deposit asked for. The forms (the deposit amount,
// the remark entry) and the closing of the tender screen are the payment
// form's, reached through its deposit view; the suspend receipt is the
// screen's devices'.
#include "platform/money/Currency.h"

#include <QString>

class TdmKELV;
class TDatabase;

namespace payment {

class TPaymentScreen;
class TConclusion;

// What the deposit and the suspend ask of the payment form.
class IDepositView {
public:
    virtual ~IDepositView() = default;

    // The deposit amount entry: the amount, or a value not above 0 when it
    // was cancelled or refused.
    virtual double ReadDepositAmount() = 0;
    // The remark entry of a suspend (the header is in edit): true on OK.
    virtual bool AskSuspendRemarks() = 0;
    // Deposit mode shown on the screen or taken off.
    virtual void ShowDepositMode(bool on) = 0;
    // The tender screen leaves. suspended: the sale was put aside and the
    // next one started (not an Escape: the stored payments stay with the
    // suspended sale); otherwise the suspend failed and the screen leaves as
    // Escape does, back to the open sale.
    virtual void CloseTender(bool suspended) = 0;
    // The conclusion key, for the completion of a deposit step.
    virtual void Conclude() = 0;
};

// Settings of the two actions (Kelv.ini).
struct TDepositSettings {
    bool AllowOverTender = false; // [FRONT POS SETTING] ALLOW OVER TERNDER IN DEPOSIT
    bool UseOnlineStock = false;  // [STOCK] USE ONLINE STOCK
    static TDepositSettings Read();
};

// The split link a new deposit takes: one above the highest of the sale's
// stored payments, 1 when there is none.
int NextSplitLink(TDatabase &front, const QString &store, const QString &ctrNo, int transNo);

class TDepositSuspend {
public:
    TDepositSuspend(TPaymentScreen &screen, TConclusion &conclusion, IDepositView &view);

    TDepositSettings Settings;

    // Rights of the two actions (the supervisor may override either).
    static QString DepositRight() { return QStringLiteral("DEPOST"); }
    static QString SuspendRight() { return QStringLiteral("SUSPEN"); }

    // The deposit. From its action (any road: key, button, touch key) the
    // function-use entry and the right DEPOST come first. Refusals show
    // their message and abort silently (EAbort) or raise EPosError; every
    // refusal after the sale was marked for the deposit puts the header and
    // the payment entry back as they were before the action.
    void Deposit(bool fromAction);
    // The suspend: the remark form, then the sale stored as suspended, its
    // receipt, the next sale and the tender closed - also when a step after
    // the form failed.
    void Suspend(bool fromAction);
    // The deposit step concluded once its payments reach the deposit.
    void CompleteDeposit(bool fromAction);

private:
    void Enter(const QString &caption, const QString &right, bool fromAction);
    void DiscardPaymentEntry();
    void ValidateSerialNumbers();

    TPaymentScreen &m_screen;
    TConclusion &m_conclusion;
    IDepositView &m_view;
    TdmKELV &m_sale;
};

} // namespace payment
