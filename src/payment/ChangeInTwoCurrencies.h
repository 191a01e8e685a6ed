#pragma once
// Change handed out in two currencies: whole multiples of a minimum amount
// in the till's own currency (USD), the rest converted into a second
// currency (RIEL) and rounded to that currency's practical step. The split
// is pure text and numbers; what it shows goes out through the hooks the
// conclusion of a sale sets (pole display, the sales screen's customer
// display, the TOV log), so tests see every text without a device.
//
// A missing, unreadable or zero rate of the second currency, and a minimum
// amount of 0 or below, never divide by zero and never lose change: the
// whole change is then shown in the first currency, as a single-currency
// till would show it, and the result says why in Note.
#include "payment/PaymentViews.h"
#include "platform/money/Currency.h"

#include <QString>
#include <QStringList>
#include <functional>

class TIniFile;

namespace payment {

// The texts the split is driven by, kept as the settings hold them and
// read as numbers at each use.
struct TTwoCurrencySettings {
    QString DefaultMultiCurrency = QStringLiteral("USD");   // first currency, the till's own
    QString BalanceChangeCurrency = QStringLiteral("RIEL"); // second currency
    QString MinimumChangeAmt = QStringLiteral("1.00");      // smallest unit of the first currency
    QString BalanceChangeRoundTo = QStringLiteral("100");   // rounding step of the second currency
    // Units of the second currency per unit of the first; empty until the
    // multi-currency tender dialog has set it.
    QString BalanceChangeRate;
    QString AmountPicture = QStringLiteral("#0.00");
    QString ChangeFigurePicture = QStringLiteral("#,###,###,##0");
    int PoleWidth = 20;    // characters of a pole display line
    int DisplayWidth = 24; // characters of a customer display line of the sales screen
};

// The settings from Kelv.ini [FRONT POS SETTING] ("DEFAULT MULTI CURRENCY",
// "BALANCE CHANGE CURRENCY", "MINIMUM CHANGE AMT", "BALANCE CHANGE ROUNDTO")
// and, when given, the office Setup.ini [GENERAL] "BALANCE CHANGE FIGURE
// PICTURE"; the amount picture is the system's, the pole width the pole
// display's. The rate and the customer display width are the caller's.
TTwoCurrencySettings ReadTwoCurrencySettings(const TIniFile &kelv, const TIniFile *setup);

// The amount right-aligned after its label so that label and amount fill
// width (a display line); an amount too long for that is shown whole, never
// cut.
QString LabelledAmount(const QString &label, const QString &amount, int width);

// Separates the two halves of DisplayText, one a customer display line.
inline constexpr QLatin1String kChangeDisplaySplit("|@%|");

struct TTwoCurrencyChange {
    QString DisplayCaption = QStringLiteral("Change");
    Currency FirstPart;    // handed out in the first currency
    Currency Remainder;    // the rest, in the first currency
    Currency Converted;    // the rest in the second currency, rounded to its step
    QString FirstText;     // FirstPart by the amount picture
    QString ConvertedText; // Converted by the change figure picture
    // Empty: the pole display is not written. Two lines are joined by CR LF.
    QString PoleText;
    // What the sales screen keeps as its change text; two halves are joined
    // by kChangeDisplaySplit. Empty when there is nothing to hand out.
    QString DisplayText;
    QStringList TovLines; // one TOV log entry each
    // Why the change was not split although it could have been (no rate,
    // no minimum amount); empty otherwise.
    QString Note;
};

// Splits the change (the tender screen's change field) by the settings.
// A change of 0 or below gives nothing to show.
TTwoCurrencyChange SplitChange(Currency change, const TTwoCurrencySettings &settings);

// Sends the split to the devices and the TOV log: the pole display only
// when there is a pole text, the sales screen's customer display always
// (the text with no amount; an empty text clears it), each TOV line to
// tovLog as an entry of its own. Returns the text the sales screen keeps.
QString ShowChangeInTwoCurrencies(const TTwoCurrencyChange &split, IPaymentDevices &devices,
                                  const std::function<void(const QString &line)> &tovLog);

} // namespace payment
