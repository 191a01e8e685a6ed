/*
 * Builds the blocks of text from which a sales reading is put together. Most functions append
 * finished lines to the caller's list, so the order of the calls is the order on paper, and the
 * rows are laid out for a width of 40 characters. Figures come from pay code totals already
 * gathered or from queries run here, with NULL read as zero. The bir flag switches several blocks
 * to another layout, and zeroSkip leaves out certain empty rows. The money function passed in
 * decides how most amounts are written.
 */
#include "closing/ReadingBlocks.h"

#include "closing/ClosingRules.h"
#include "closing/ClosingText.h"
#include "platform/Latin1.h"
#include "platform/clock/Clock.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"
#include "platform/money/NumberPicture.h"
#include "sale/dm_KElv.h"
#include "shell/KwbLib.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace closing {

namespace {

Currency Money(double v) { return Currency::FromDouble(v); }
double NullAsZero(const QVariant &v) { return v.isNull() ? 0.0 : v.toDouble(); }

// AddDiscountTotalizer prints its rows in this order. DISCSC and DISCPD are kept out because they
// have a block of their own.
const char *const kDiscountCodes[] = {"DISCI", "DISCS", "DISCVV", "DISCSV", "PW"};

} // namespace

// Values are matched to parameters by position, not by name, which lets one list serve queries
// that name their parameters differently. Surplus values are ignored, and parameters beyond the
// end of the list are left unset.
void Bind(TQuery &q, TDatabase &db, const QString &sql, const QVariantList &values) {
    q.SetDatabase(&db);
    q.SetSQL(sql);
    for (int i = 0; i < q.Params.Count() && i < values.size(); ++i) q.Params.Items(i).Value = values[i];
}

QStringList TextLines(const QString &text) {
    // The pair "\r\n" must come first among the choices, or it would count as two breaks and add
    // an empty line between.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    return text.split(breaks);
}

// The widths 20, 6 and 14 fill the 40 columns; TotalRow uses 26 and 14 so that its amount stands
// under these.
QString StandardRow(const QString &desc, const QString &count, const QString &amount) {
    return Row(desc, 20, {{count, 6}, {amount, 14}});
}

QString TotalRow(const QString &amount) { return RightRow(S("TOTAL"), 26, {{amount, 14}}) + QStringLiteral("\r\n"); }

QString CountText(double count) { return FormatFloat(S("#0"), count); }

bool TaxInPrice() {
    // mid counts from zero, so this looks at the fifth character of the setting. A shorter text
    // gives an empty string and therefore false.
    return TdmKELV::ReadTaxIni(S("TAX SETTING"), S("TAX1 STATUS")).mid(4, 1).trimmed() == QLatin1String("3");
}

TReadingFigures FiguresOf(const TPayCodeTotals &pc, bool bir, bool indiaGst) {
    // value() returns a default entry for a code that is not there, so a missing code does not
    // have to be tested for and is not added to the totals.
    auto amt = [&pc](const char *code) { return Money(pc.value(S(code)).amount); };
    auto cnt = [&pc](const char *code) { return pc.value(S(code)).count; };
    TReadingFigures f;
    TSalesTotals &t = f.totals;
    // Gross is built back up from GS by adding discounts to it: with bir, GS 100, DISCSC 5 and
    // DISCPD 2 give 107. Without a GS entry gross keeps its initial value, whatever discounts
    // there are.
    if (pc.contains(S("GS")))
        t.gross = bir ? amt("GS") + amt("DISCSC") + amt("DISCPD")
                      : amt("GS") + amt("DISCI") + amt("DISCVV") + amt("PW") + amt("DISCSC") + amt("DISCPD");
    t.discount =
        bir ? amt("DISCSC") + amt("DISCPD")
            : amt("DISCI") + amt("DISCS") + amt("DISCSV") + amt("DISCVV") + amt("PW") + amt("DISCSC") + amt("DISCPD");
    t.premium = amt("PRM");
    t.vat = amt("TAX1");
    t.taxTotal = amt("TAX1") + amt("TAX2") + amt("TAX3") + amt("TAX4");
    t.rounding = amt("TRD");
    // With indiaGst the TAX2 count is left out, although its amount stays in taxTotal. Counts of
    // 5, 5, 0 and 0 give 5 with the flag and 10 without it.
    f.itemCount =
        indiaGst ? cnt("TAX1") + cnt("TAX3") + cnt("TAX4") : cnt("TAX1") + cnt("TAX2") + cnt("TAX3") + cnt("TAX4");
    return f;
}

void AddSalesTotals(QStringList &r, const TSalesTotals &t, bool bir, bool zeroSkip, bool taxInPrice,
                    const TMoneyText &money) {
    auto total = [&](const char *label, Currency v) { return Row(S(label), 14, {{money(v), 23}}); };
    // The blank part is as wide as the labels, so the dashes stand only under the 23 columns of
    // amounts.
    const QString shortRule = Spaces(14) + Replicate(S("-"), 23);
    const Currency sales = t.Sales();
    r << total("GROSS SALES : ", t.gross);
    if (!zeroSkip || t.discount != Currency()) r << total(bir ? "- SPEC.DISC : " : "- DISCOUNT  : ", t.discount);
    if (!zeroSkip || t.premium != Currency()) r << total("+ PREMIUM   : ", t.premium);
    r << shortRule;
    // In this layout VAT is taken out of the sales: sales of 112 with VAT of 12 leave a net of
    // 100. It ends here, without tax or rounding rows.
    if (bir) {
        r << total("TOTAL SALES : ", sales);
        r << total("- VAT AMT   : ", t.vat);
        r << shortRule;
        r << total("NET SALES   : ", sales - t.vat);
        return;
    }
    r << total("NET SALES   : ", sales);
    if (!zeroSkip || t.taxTotal != Currency()) {
        // Tax already in the price is shown in a narrower column, out of line with the amounts
        // that add up, because it is not added below.
        if (taxInPrice)
            r << Row(S("  TAX       : "), 14, {{money(t.taxTotal), 12}});
        else
            r << total("+ TAX       : ", t.taxTotal);
    }
    r << total("+ ROUNDING  : ", t.rounding);
    r << shortRule;
    // With sales of 100, tax of 7 and rounding of 0.02 the total is 107.02, or 100.02 when the
    // price already holds the tax.
    r << total("TOTAL SALES : ", sales + t.rounding + (taxInPrice ? Currency() : t.taxTotal));
}

void AddVoucherCollections(QStringList &r, TDatabase &front, const QVariantList &five, const TMoneyText &money) {
    auto open = [&](TQuery &q, const char *procedure) {
        // A procedure name cannot be a bound parameter, so it is joined into the text; both names
        // come from literals in this function. The list must hold store, from counter, to counter,
        // shift and operator, in that order.
        Bind(q, front, S("Select * from ") + S(procedure) + S(" ( :s , :f , :t , :sh , :op )"), five);
        q.Open();
    };
    auto row = [&](TQuery &q, Currency &sum) {
        // Each amount is rounded before it is printed and added, so the total agrees with the rows
        // above it: two amounts of 1.004 print as 1.00 and add up to 2.00, not 2.01.
        const Currency t = RoundAmount(2, Money(NullAsZero(q.FieldByName(S("TOTAL"))->Value())));
        r << StandardRow(q.FieldByName(S("PAYDESC"))->AsString(),
                         CountText(NullAsZero(q.FieldByName(S("OCOUNT"))->Value())), money(t));
        sum += t;
    };
    {
        TQuery q;
        open(q, "prcVoucher");
        if (!q.IsEmpty()) {
            r << Title(S("VOUCHER COLLECTION"));
            // The same result is walked once for each type, with First going back to the start.
            // Rows whose OTYPE begins with neither letter are not listed.
            for (const char *type : {"V", "S"}) {
                Currency sum;
                bool listed = false;
                for (q.First(); !q.Eof(); q.Next()) {
                    if (!q.FieldByName(S("OTYPE"))->AsString().startsWith(QLatin1String(type))) continue;
                    row(q, sum);
                    listed = true;
                }
                // The "V" total is printed even when no such row was found; the "S" total needs at
                // least one row.
                if (*type == 'V' || listed) r << Rule() << TotalRow(money(sum));
            }
        }
    }
    TQuery q;
    open(q, "prcHOUSEBON");
    if (!q.IsEmpty()) {
        r << Title(S("COMPLIMENTARY"));
        Currency sum;
        for (q.First(); !q.Eof(); q.Next()) row(q, sum);
        r << Rule() << TotalRow(money(sum));
    }
}

void AddDiscountTotalizer(QStringList &r, const TPayCodeTotals &pc, bool bir, bool zeroSkip, const TMoneyText &money) {
    const bool any = std::any_of(std::begin(kDiscountCodes), std::end(kDiscountCodes),
                                 [&pc](const char *c) { return pc.contains(S(c)); }) ||
                     pc.contains(S("DISCSC")) || pc.contains(S("DISCPD"));
    if (!any) return;
    r << Title(S("DISCOUNT TOTALIZER"));
    Currency sum;
    for (const char *code : kDiscountCodes) {
        if (!pc.contains(S(code))) continue;
        const TPayCodeTotal &t = pc[S(code)];
        // Under zeroSkip either a zero count or a zero amount is enough to drop the row.
        if (zeroSkip && (t.count == 0 || t.amount == 0)) continue;
        r << StandardRow(t.desc, CountText(t.count), money(Money(t.amount)));
        sum += RoundAmount(2, Money(t.amount));
    }
    r << Rule() << TotalRow(money(sum));
    if (!bir) return;
    r << Title(S("SPECIAL DISCOUNT TOTALIZER"));
    Currency special;
    // These rows do not follow zeroSkip, and they are written with CurrencyText instead of the
    // money function passed in.
    for (const char *code : {"DISCSC", "DISCPD"}) {
        if (!pc.contains(S(code))) continue;
        const TPayCodeTotal &t = pc[S(code)];
        const Currency a = RoundAmount(2, Money(t.amount));
        r << StandardRow(t.desc, CountText(t.count), CurrencyText(a, 2, false));
        special += a;
    }
    r << Rule() << TotalRow(money(special));
}

void AddHeaderLines(QStringList &r, bool bir, const QString &birHeader, const QString &shopLine) {
    if (!bir) {
        r << S("<>") << shopLine;
        return;
    }
    const QStringList header = TextLines(birHeader);
    // Header and footer are parted by a line that starts with "---": the header stops before it,
    // while AddFooter starts its own text at such a line. The first line is padded to 20 between
    // the markers of a double-size line, the rest to 40.
    for (int i = 0; i < header.size() && !header[i].startsWith(QLatin1String("---")); ++i)
        r << (i == 0 ? S("<") + PadCenter(header[i], 20) + S(">") : PadCenter(header[i], 40));
}

std::vector<TTender> Tenders(TDatabase &front, const QVariantList &five) {
    std::vector<TTender> tenders;
    TQuery sqlMaster(S("sqlMaster"));
    Bind(sqlMaster, front, S("Select * from prcSumPy( :iStore , :iFrmCtrNo , :iToCtrNo , :iShift , :iOperID )"), five);
    sqlMaster.Open();
    // The columns are read by position, so the order in which prcSumPy returns them matters.
    for (sqlMaster.First(); !sqlMaster.Eof(); sqlMaster.Next())
        tenders.push_back({sqlMaster.Fields(0)->AsString(), NullAsZero(sqlMaster.Fields(1)->Value()),
                           NullAsZero(sqlMaster.Fields(2)->Value())});
    return tenders;
}

TCollection AddTenderRows(QStringList &r, TdmEODClose &dm, TDatabase &front, const std::vector<TTender> &tenders,
                          const TDayEndSettings &settings, bool printEdc, const TCardTypeSource &cards,
                          const TMoneyText &money) {
    TCollection c;
    for (const TTender &t : tenders) {
        // This holds without any zeroSkip flag, and a skipped tender does not enter the total or
        // the cash sum either.
        if (t.count == 0 || t.amount == 0) continue;
        r << StandardRow(t.desc, CountText(t.count), money(Money(t.amount)));
        c.total += Money(t.amount);
        if (IsCashTender(front, t.desc)) c.cash += Money(t.amount);
        const QString trimmed = t.desc.trimmed();
        // Card types are broken down for the EDC tender only when printEdc is set, but for the
        // e-wallet tender in any case. Blanks around the names do not count.
        if ((trimmed == settings.EdcDesc.trimmed() && printEdc) || trimmed == settings.EwalletDesc.trimmed())
            dm.AddCardTypeLines(r, t.desc, cards.store, cards.counter, cards.operatorId, cards.shift);
    }
    return c;
}

// Prints the running balance: 1000 before and sales of 250 give 1250, shown under two remarks.
// BirRemark must hold at least six entries, as indexes 0 to 5 are read unchecked.
void AddBirBalances(QStringList &r, const TDayEndSettings &settings, Currency before, Currency sales,
                    qint64 firstReceipt, qint64 lastReceipt, const TMoneyText &money) {
    auto balance = [&](const QString &remark, Currency v) { return Row(remark, 20, {{money(v), 20}}); };
    r << balance(settings.BirRemark[0], before);
    r << balance(settings.BirRemark[1], sales);
    r << Rule();
    r << balance(settings.BirRemark[2], before + sales);
    r << balance(settings.BirRemark[3], before + sales) + S("\r\n");
    const QString reset = PadNumber(settings.ReceiptCounterResetNo, 4);
    r << settings.BirRemark[4] + reset + S("-") + PadNumber(firstReceipt, 10);
    r << settings.BirRemark[5] + reset + S("-") + PadNumber(lastReceipt, 10) + S("\r\n");
}

Currency ClosedDaysSales(TDatabase &stock, const QString &store, const QString &counter, const QDate &before) {
    // The date itself is excluded: with 5 March only closings dated before that day count. With
    // none of them COALESCE turns the empty sum into 0.
    return Money(NullAsZero(stock.SelectValue(
        S("Select COALESCE(sum(CI_NETSALES + CI_TOTROUNDING),0) CI_NETSALES from POS_CLOSEINFO Where ci_store = ? "
          "and ci_CtrNo = ? and CI_CLOSEDATE < ?"),
        {store, counter, before})));
}

void AddFooter(QStringList &r, const QString &userName, bool bir, const QString &birFooter) {
    const QString blank = Rule(QLatin1Char(' '));
    r << Row(Clock::Now().toString(S("dd-MM-yyyy hh:mm:ss")), 24, {{S("End of Report"), 16}});
    r << S("PRINTED BY : ") + userName;
    r << blank;
    if (bir) {
        r << blank;
        bool shown = false;
        for (const QString &line : TextLines(birFooter)) {
            // The dashed line is itself printed, as the flag is set before it is tested. A text
            // without such a line prints nothing.
            if (line.startsWith(QLatin1String("---"))) shown = true;
            if (shown) r << PadCenter(line, 40);
        }
        r << blank;
    }
    r << Rule(QLatin1Char('*'));
}

using TSection = TdmEODClose::TSection;
// Each row names a section, the setting that turns it on and whether a shift reading may have it.
// Sku and Foc share PrintPlu, but Foc is left out of a shift reading. The order here is the order
// in which the sections are requested.
const std::vector<TReadingSection> kReadingSections = {
    {TSection::Hourly, &TDayEndSettings::PrintHourly, true},
    {TSection::Sku, &TDayEndSettings::PrintPlu, true},
    {TSection::Foc, &TDayEndSettings::PrintPlu, false},
    {TSection::Brand, &TDayEndSettings::PrintBrand, true},
    {TSection::Category, &TDayEndSettings::PrintCategory, true},
    {TSection::Department, &TDayEndSettings::PrintDepartment, true},
    {TSection::Group, &TDayEndSettings::PrintGroup, true},
    {TSection::SkuByDepartment, &TDayEndSettings::PrintPluByDepartment, true},
};

void AddAnalysisSections(QStringList &r, TdmEODClose &dm, const TDayEndSettings &settings,
                         const TdmEODClose::TSectionSource &source, bool zeroSkip) {
    const bool shift = source.scope == TdmEODClose::TScope::Shift;
    std::vector<TdmEODClose::TSectionRequest> wanted;
    for (const TReadingSection &s : kReadingSections) {
        if (!(settings.*s.setting) || (shift && !s.inShift)) continue;
        // The Hourly request gets true only for a shift reading with zeroSkip; the other sections
        // get true regardless of both.
        wanted.push_back({s.section, s.section == TSection::Hourly ? shift && zeroSkip : true});
    }
    dm.AddSections(r, source, wanted);
}

} // namespace closing
