#pragma once
// The check and application of a payment type to the current payment row
// (TPaymentScreen::ValidatePayType) and the pieces of it that stand alone:
// the payment master row, the step checks of cash rounding and the messages.
#include "platform/money/Currency.h"

#include <QString>
#include <optional>

namespace payment {

// The payment master's row of a type as the validation reads it. Limits the
// master leaves empty (or does not have) bound nothing.
struct TPayTypeMaster {
    QString Code, Desc, PayType, Drawer, Round, RoundMethod;
    Currency RoundAmt;
    std::optional<Currency> LowLimit, HighLimit;
    QString Remark[3];
    QString RemNote[3];           // the captions of the remarks it asks for
    bool AsksRemark(int n) const; // n = 1..3
};

// The master row whose M_DESC is the caption; none when there is none.
std::optional<TPayTypeMaster> FindPayTypeMaster(const QString &caption);

// The step in whole cents (0.05 gives 5); 0 when the step is below a cent.
int StepCents(Currency step);
// The amount is a whole number of steps. A step below a cent checks nothing.
bool IsWholeSteps(Currency amount, Currency step);
// "Amount Must Round To 0.05 Cents !" and its deposit form.
QString RoundStepMessage(const QString &lead, Currency step);

inline const char *kMsgNoEdc = "No EDC Module or No Use EDC !";
inline const char *kMsgCardValidation = "Credit Card Validation Error.";
inline const char *kMsgCardMismatch = "Credit Card Mismatch";
inline const char *kMsgVoucherIdRequired = "Voucher ID Required !\n\rPlease use gift voucher function key.";
inline const char *kMsgNotInMaster = "Payment Type Not Found In Master Table";
inline const char *kMsgLimits = "Amount Below or Over Low And High Limit !";
inline const char *kMsgDepositStep = "Deposit Amount Must Round To";
inline const char *kMsgAmountStep = "Amount Must Round To";
inline const char *kMsgDiscountReset = "- Discount Reset To 0";
// The outside steps this version does not have yet.
inline const char *kMsgNoCardReader = "The card reader is not available in this version. Payment refused.";
inline const char *kMsgNoVoucherEntry = "Voucher entry is not available in this version. Payment refused.";

} // namespace payment
