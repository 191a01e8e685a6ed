#pragma once
// The sales screen's functions on the sale's items: the nine tax
// exemptions and their reset, the zero-rated VAT of a BIR diplomat sale,
// purchase-with-purchase mode, the item photo switch, the two enquiries and
// the batch entry of item codes from a file.
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

class TDataSet;

namespace screen {

class TSalesScreen;

// One tax-exemption action: its caption, right and exemption code.
struct TTaxExemptAction {
    QString Caption;
    QString RightCode;
    int Code = 0;
};
// The nine, in menu order (All, 1, 2, 3, 4, 1+2, 1+3, 1+4, 2+3).
const QList<TTaxExemptAction> &TaxExemptActions();
// The action of an exemption code; none (empty caption) for another code.
TTaxExemptAction TaxExemptActionOf(int code);

// The enquiry forms of the item functions.
class IItemEnquiries {
public:
    virtual ~IItemEnquiries() = default;
    virtual void ShowSerialNumberEnquiry() = 0;
    virtual void ShowStockPriceEnquiry() = 0;
};

// The till has neither enquiry form: each function says it is not
// available.
class TUnavailableItemEnquiries : public IItemEnquiries {
public:
    void ShowSerialNumberEnquiry() override;
    void ShowStockPriceEnquiry() override;
};

// A tax-exemption action: the function-use entry and its right when started
// by the action, then the sale core exempts the current line, or, on an
// empty sale, marks the action for the lines to come.
void TaxExempt(TSalesScreen &screen, int code, bool fromAction);
// Reset Tax Exempt: unmarks the nine; no right is asked for.
void ResetTaxExempt(TSalesScreen &screen);

// VAT Zero-Rated (BIR mode only): refused after a senior-citizen or PWD
// discount; on "Zero-Rate for Diplomat ?" Yes, the function-use entry,
// EXMP07 and the zero rating of every VAT line.
void VatZeroRated(TSalesScreen &screen, bool fromAction);

// Purchase With Purchase: switches the mode on for the band the sale's net
// falls in, or off (when the last line is not a with-purchase line).
void PurchaseWithPurchase(TSalesScreen &screen, bool fromAction);
// Finds the band for the purchase amount and switches the mode on under its
// code. analyse (a recalled sale): the amount and whether there is anything
// to do are read from the stored lines, the band's windows are not checked
// and the entitlements are rebuilt from the with-purchase lines.
void StartPwpMode(TSalesScreen &screen, double amount, bool analyse);
// The band row's date and time windows at that moment: with the date window
// on, the day lies within M_DATEFROM to M_DATETO (whole days); with the time
// window on, the time of day lies within M_TIMEFROM to M_TIMETO (to the
// second); a band with neither window on is not active.
bool IsPwpBandActive(const TDataSet &band, const QDateTime &now);
// The entitlements taken by the sale's stored with-purchase lines.
void RepricePwpLines(TSalesScreen &screen);

// Display Item Photo: flips whether the current line's photo is shown;
// returns the new state.
bool ToggleItemPhoto(TSalesScreen &screen);

// The two enquiries: logged by their action, no right.
void SerialNumberEnquiry(IItemEnquiries &enquiries, bool fromAction);
void StockPriceEnquiry(IItemEnquiries &enquiries, bool fromAction);

// The batch file of item codes beside the program.
QString BatchItemFile();
// Each line of the file in turn through the code field and its Enter, with
// every check a typed code meets; a refused code ends the batch there. A
// missing file is reported and ends the function.
void BatchItems(TSalesScreen &screen, const QString &path);

} // namespace screen
