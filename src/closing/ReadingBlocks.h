#pragma once
// The blocks the X and Z readings print alike: the sales totals, the
// voucher and complimentary collections and the discount totaliser, with
// the standard and total rows they are made of.
#include "closing/ZReading.h"
#include "closing/dm_EODClose.h"
#include "platform/money/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <vector>

class TDatabase;
class TQuery;

namespace closing {

// The query on the database with the statement and its ":name" values in
// the order they stand.
void Bind(TQuery &q, TDatabase &db, const QString &sql, const QVariantList &values);
// A multi-line setting's lines, whatever its line breaks.
QStringList TextLines(const QString &text);

// An amount as the reading prints it (the settings' amount picture).
using TMoneyText = std::function<QString(Currency)>;

// A description in 20, a count in 6 and an amount in 14.
QString StandardRow(const QString &desc, const QString &count, const QString &amount);
// "TOTAL" right in 26 and the amount in 14, followed by an empty line.
QString TotalRow(const QString &amount);
QString CountText(double count);

struct TSalesTotals {
    Currency gross, discount, premium, vat, taxTotal, rounding;
    Currency Sales() const { return gross - discount + premium; }
};
// The figures of a reading from its pay codes (rounding: the total rounding
// row "TRD"); gross is zero without a gross sales row. The item count is the
// tax count (the lines of tax buckets 1 to 4, without bucket 2 for the India
// GST).
struct TReadingFigures {
    TSalesTotals totals;
    double itemCount = 0;
};
TReadingFigures FiguresOf(const TPayCodeTotals &pc, bool bir, bool indiaGst);
// From GROSS SALES to TOTAL SALES (NET SALES in the BIR layout).
void AddSalesTotals(QStringList &r, const TSalesTotals &t, bool bir, bool zeroSkip, bool taxInPrice,
                    const TMoneyText &money);
// The tax method of Tax.ini: "3" in the fifth place of TAX1 STATUS puts the
// tax inside the prices.
bool TaxInPrice();

// "VOUCHER COLLECTION" (the "V" rows with their total whenever there are
// rows at all, then the "S" rows with a total of their own) and
// "COMPLIMENTARY", from the server's procedures for the five values of the
// selection (store, counter from, counter to, shift, operator).
void AddVoucherCollections(QStringList &r, TDatabase &front, const QVariantList &five, const TMoneyText &money);

// "DISCOUNT TOTALIZER", and in the BIR layout "SPECIAL DISCOUNT TOTALIZER",
// from the pay codes.
void AddDiscountTotalizer(QStringList &r, const TPayCodeTotals &pc, bool bir, bool zeroSkip, const TMoneyText &money);

// The first lines of the header: in the BIR layout the lines of its header
// text above its "---" line, the first of them wide; otherwise a wide empty
// line and the shop's line.
void AddHeaderLines(QStringList &r, bool bir, const QString &birHeader, const QString &shopLine);

// A row of the payment list (the server's prcSumPy).
struct TTender {
    QString desc;
    double count = 0, amount = 0;
};
// The payment list of the five values of the selection (store, counter
// from, counter to, shift, operator).
std::vector<TTender> Tenders(TDatabase &front, const QVariantList &five);
// The payment rows of the tenders with a count and an amount, each followed
// by its card types where the settings ask (the EDC tender with the EDC box
// ticked, the e-wallet tender always) for the card types' store, counter and
// shift ("[ALL]": every shift).
struct TCollection {
    Currency total, cash;
};
struct TCardTypeSource {
    QString store, counter, operatorId, shift;
};
TCollection AddTenderRows(QStringList &r, TdmEODClose &dm, TDatabase &front, const std::vector<TTender> &tenders,
                          const TDayEndSettings &settings, bool printEdc, const TCardTypeSource &cards,
                          const TMoneyText &money);

// The BIR balances: the balance before, the sales of the reading and the
// balance after, then the range of receipt numbers.
void AddBirBalances(QStringList &r, const TDayEndSettings &settings, Currency before, Currency sales,
                    qint64 firstReceipt, qint64 lastReceipt, const TMoneyText &money);

// The net sales and rounding of the counter's days closed before the date
// (the close-information records of the stock database).
Currency ClosedDaysSales(TDatabase &stock, const QString &store, const QString &counter, const QDate &before);

// The footer: the time, the user, the BIR footer text from its "---" line
// on, and the end rule.
void AddFooter(QStringList &r, const QString &userName, bool bir, const QString &birFooter);

// The analysis sections of the readings, in the order they print: the
// setting that switches each on and whether the reading of a shift prints it
// as well as the day's (the free-of-charge items are the day's alone).
struct TReadingSection {
    TdmEODClose::TSection section;
    bool TDayEndSettings::*setting;
    bool inShift;
};
extern const std::vector<TReadingSection> kReadingSections;
// The sections switched on for the source's scope, its sale lines read once.
// The day lists every hour; a shift, under zero skip, only its hours with
// sales.
void AddAnalysisSections(QStringList &r, TdmEODClose &dm, const TDayEndSettings &settings,
                         const TdmEODClose::TSectionSource &source, bool zeroSkip);

} // namespace closing
