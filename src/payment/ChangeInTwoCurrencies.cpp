#include "payment/ChangeInTwoCurrencies.h"

#include "devices/PoleDisplay.h"
#include "platform/Latin1.h"
#include "platform/ini/IniFile.h"
#include "sale/RoundByMagnitude.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"
#include "shell/KelvKeys.h"

#include <optional>

namespace payment {

namespace {

// A setting read as a number; none for an empty or unreadable text.
std::optional<Currency> NumberOf(const QString &text) { return Currency::Parse(text.trimmed()); }

// A formatted amount read back as the displays show it: commas removed.
bool ShowsAboveZero(const QString &formatted) {
    const std::optional<Currency> value = Currency::Parse(formatted);
    return value && *value > Currency();
}

// A one-line pole message: the currency code in front of the amount already
// right-aligned in the full pole width (the message spans both lines).
QString PoleField(const QString &code, const QString &amount, int poleWidth) {
    return code + Spaces(poleWidth - int(amount.size())) + amount;
}

} // namespace

QString LabelledAmount(const QString &label, const QString &amount, int width) {
    return label + Spaces(width - int(label.size()) - int(amount.size())) + amount;
}

TTwoCurrencySettings ReadTwoCurrencySettings(const TIniFile &kelv, const TIniFile *setup) {
    TTwoCurrencySettings s;
    const QString section = S("FRONT POS SETTING");
    s.DefaultMultiCurrency = ReadKelvString(&kelv, section, S("DEFAULT MULTI CURRENCY"), s.DefaultMultiCurrency);
    s.BalanceChangeCurrency = ReadKelvString(&kelv, section, S("BALANCE CHANGE CURRENCY"), s.BalanceChangeCurrency);
    s.MinimumChangeAmt = ReadKelvString(&kelv, section, S("MINIMUM CHANGE AMT"), s.MinimumChangeAmt);
    s.BalanceChangeRoundTo = ReadKelvString(&kelv, section, S("BALANCE CHANGE ROUNDTO"), s.BalanceChangeRoundTo);
    if (setup)
        s.ChangeFigurePicture =
            setup->ReadString(S("GENERAL"), S("BALANCE CHANGE FIGURE PICTURE"), s.ChangeFigurePicture);
    s.AmountPicture = SysSettings().Formats.AmtPicture;
    s.PoleWidth = devices::PoleDisplayWidth();
    return s;
}

TTwoCurrencyChange SplitChange(Currency change, const TTwoCurrencySettings &settings) {
    TTwoCurrencyChange out;
    if (change <= Currency()) return out;

    const QString caption = out.DisplayCaption + S(" ");
    const QString first = settings.DefaultMultiCurrency;
    const QString second = settings.BalanceChangeCurrency;
    const int w = settings.DisplayWidth;

    // The first currency takes whole multiples of the minimum amount; the
    // remainder is what is left of the change, exactly.
    const std::optional<Currency> minimum = NumberOf(settings.MinimumChangeAmt);
    const std::optional<Currency> rate = NumberOf(settings.BalanceChangeRate);
    const bool canSplit = minimum && *minimum > Currency() && rate && *rate > Currency();
    if (canSplit) {
        out.FirstPart = Currency::FromRaw(change.Raw() / minimum->Raw() * minimum->Raw());
        out.Remainder = change - out.FirstPart;
        out.Converted = out.Remainder * *rate;
        if (const std::optional<Currency> step = NumberOf(settings.BalanceChangeRoundTo))
            out.Converted = RoundByMagnitude(out.Converted, *step);
    } else {
        // Without a minimum amount or a rate nothing can be converted: the
        // customer is owed the whole change, shown in the first currency.
        out.FirstPart = change;
        out.Note = !(minimum && *minimum > Currency())
                       ? S("No minimum change amount: change given in ") + first
                       : S("No exchange rate for ") + second + S(": change given in ") + first;
    }
    out.FirstText = FormatFloat(settings.AmountPicture, out.FirstPart.ToDouble());
    out.ConvertedText = FormatFloat(settings.ChangeFigurePicture, out.Converted.ToDouble());

    const bool firstShown = ShowsAboveZero(out.FirstText);
    const bool secondShown = ShowsAboveZero(out.ConvertedText);
    const QString firstHalf = LabelledAmount(caption + first, out.FirstText, w);
    const QString changeText = FormatFloat(settings.AmountPicture, change.ToDouble());
    if (firstShown && secondShown) {
        // Two lines: each fits the display, or the second line's amount,
        // cut at the display's width, would never be seen.
        out.PoleText = LabelledAmount(first, out.FirstText, settings.PoleWidth) + S("\r\n") +
                       LabelledAmount(second, out.ConvertedText, settings.PoleWidth);
        out.DisplayText = firstHalf + kChangeDisplaySplit + Spaces(int(caption.size())) +
                          LabelledAmount(second, out.ConvertedText, w - int(caption.size()));
        out.TovLines = {caption + first + S(" ") + changeText, caption + second + S(" ") + out.ConvertedText};
    } else if (firstShown) {
        out.PoleText = PoleField(first, out.FirstText, settings.PoleWidth);
        out.DisplayText = firstHalf;
        out.TovLines = {caption + first + S(" ") + changeText};
    } else if (secondShown) {
        out.PoleText = PoleField(second, out.ConvertedText, settings.PoleWidth);
        out.DisplayText = LabelledAmount(caption + second, out.ConvertedText, w);
    }
    return out;
}

QString ShowChangeInTwoCurrencies(const TTwoCurrencyChange &split, IPaymentDevices &devices,
                                  const std::function<void(const QString &line)> &tovLog) {
    if (!split.PoleText.isEmpty()) devices.PoleDisplay(split.PoleText);
    for (const QString &line : split.TovLines) tovLog(line);
    devices.CustomerDisplay(split.DisplayText, 0);
    return split.DisplayText;
}

} // namespace payment
