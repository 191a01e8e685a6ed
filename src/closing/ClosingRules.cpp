/*
 * Holds the queries behind the closing figures: pay code rows, the cash test, the day's over or
 * short, and the tallies of exemptions, special discounts and taxes. The tally functions build a
 * select list of count and sum pairs, which Tallies runs and turns into a vector by position. The
 * order of the columns therefore ties the builders to the code that reads the result. Callers
 * supply the where conditions as SQL text and their values separately.
 */
#include "closing/ClosingRules.h"

#include "platform/Latin1.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"
#include "platform/money/Currency.h"
#include "shell/KwbLib.h"

namespace closing {

// Returns the trimmed store and counter only when POS_PAYCODE has a row for that pair. A blank
// counter gives the empty pair without a query.
TPayCodeRows PayCodeRows(TDatabase &front, const QString &store, const QString &counter) {
    const TPayCodeRows own{store.trimmed(), counter.trimmed()};
    if (own.counter.isEmpty()) return {};
    const QVariant found = front.SelectValue(
        S("Select first 1 PC_CODE from POS_PAYCODE Where PC_STORE = ? and PC_CTRNO = ?"), {own.store, own.counter});
    return found.isNull() ? TPayCodeRows{} : own;
}

bool IsCashTender(TDatabase &front, const QString &description) {
    if (!description.contains(QLatin1String("CASH"))) return false;
    // A tender called cash in its description but of another payment type
    // (a cash voucher) is not money in the drawer.
    TQuery q;
    q.SetDatabase(&front);
    q.SetSQL(S("Select M_PAYTYPE from MAS_PAYMENT Where M_DESC = :desc"));
    q.ParamByName(S("desc"))->SetAsString(description);
    q.Open();
    bool known = false;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString type = q.Fields(0)->AsString().trimmed().toUpper();
        // A blank type decides nothing, so it does not count as known.
        if (type.isEmpty()) continue;
        // One CS row is enough, even if other rows of the same description have another type.
        if (type == QLatin1String("CS")) return true;
        known = true;
    }
    // With no row found, or only blank types, the word CASH in the description decides and the
    // tender is cash.
    return !known;
}

// Sums only the record with the highest OR_SEQNO of each shift and operator. If one operator's
// shift has 5.00 under number 1 and -2.00 under number 2, it adds -2.00. The null-aware
// comparisons let records without a shift or operator replace each other too; a plain "=" would
// count them all. A day without records gives 0.
double DayOverShort(TDatabase &front, const QString &store, const QString &counter, const QDate &day) {
    // A run that stopped before its reading keeps X number 0 and no figures.
    return front
        .SelectValue(
            QStringLiteral("Select sum(a.OR_ITEMDISCAMT) from POS_ACTIVITIES a Where a.OR_CODE = ? and a.OR_STORE = ? "
                           "and a.OR_CTRNO = ? and a.OR_DATE = ? and not exists (Select 1 from POS_ACTIVITIES b "
                           "Where b.OR_CODE = a.OR_CODE and b.OR_STORE = a.OR_STORE and b.OR_CTRNO = a.OR_CTRNO and "
                           "b.OR_DATE = a.OR_DATE and b.OR_SHIFT is not distinct from a.OR_SHIFT and "
                           "coalesce(b.OR_OPERID, '') = coalesce(a.OR_OPERID, '') and b.OR_SEQNO > a.OR_SEQNO)"),
            {QStringLiteral("EOS"), store, counter, day})
        .toDouble();
}

// There is no else branch, so a row that fails the condition yields NULL, which count and sum
// skip. This lets one select hold many differently filtered tallies.
QString When(const QString &condition, const QString &value) {
    return S("case when %1 then %2 end").arg(condition, value);
}

// Reads the row in pairs, count first and then sum, so each caller's select list must keep that
// order. A last column without a partner is ignored.
std::vector<TTally> Tallies(TDatabase &db, const QString &sql, const QVariantList &values) {
    const QVariantList row = db.SelectKeptRow(sql, values);
    std::vector<TTally> tallies;
    for (qsizetype i = 0; i + 1 < row.size(); i += 2)
        tallies.push_back({row[i].isNull() ? 0.0 : row[i].toDouble(),
                           RoundAmount(2, Currency::FromDouble(NullToFloat(row[i + 1]))).ToDouble()});
    return tallies;
}

namespace {

// The count and sum columns of the exemption totals then the exemption
// values of the four slots.
QStringList ExemptionColumns(bool byTotal) {
    QStringList columns;
    for (const bool totals : {true, false}) {
        for (int slot = 1; slot <= 4; ++slot) {
            const QString total = S("SALES_TAXEXEMPT%1TOT").arg(slot);
            const QString column = totals ? total : S("SALES_TAXEXEMPT%1").arg(slot);
            // With byTotal, a slot's value is counted wherever its total is not zero. A sale with
            // total 10 and value 0 then adds 1 to the value's count; without byTotal it adds
            // nothing.
            const QString counted = When((byTotal ? total : column) + S(" <> 0"), column);
            columns << S("count(%1)").arg(counted) << S("sum(%1)").arg(counted);
        }
    }
    return columns;
}

const char kTaxBuckets[] = {'S', 'Z', 'E', 'O'};

// The count and sum columns of the taxable amount then the tax of each
// bucket of the sales.
QStringList TaxAmountColumns() {
    QStringList sums;
    for (int n = 1; n <= 4; ++n) {
        const QString b = QString(QLatin1Char(kTaxBuckets[n - 1]));
        // The taxable amount is the test for the tax as well, so both counts of a bucket agree,
        // and tax on a zero taxable amount is left out.
        const QString condition = S("SALES_GSTAMT_%1 <> 0").arg(b);
        for (const QString &column : {S("SALES_GSTAMT_%1").arg(b), S("SALES_GSTTAX_%1").arg(b)})
            sums << S("count(%1)").arg(When(condition, S("1"))) << S("sum(%1)").arg(When(condition, column));
    }
    return sums;
}

// The taxes of the buckets: the amounts of the sales, the count of the lines.
std::vector<TTaxTally> TaxesOf(const std::vector<TTally> &amounts, TDatabase &db, const QString &linesWhere,
                               const QVariantList &values) {
    QStringList counts;
    // The line counts in pairs as well; their second column is unused.
    for (int n = 1; n <= 4; ++n) counts << S("count(nullif(sdtl_TaxableAmt%1, 0))").arg(n) << S("0");
    const std::vector<TTally> lines =
        Tallies(db, S("Select %1 From pos_Salesdtl Where %2").arg(counts.join(S(", ")), linesWhere), values);
    std::vector<TTaxTally> taxes;
    // Each bucket fills two entries of amounts: n = 1 takes entries 2 and 3, the taxable amount
    // and the tax of Z.
    for (size_t n = 0; n < 4; ++n) taxes.push_back({lines[n].count, amounts[2 * n].amount, amounts[2 * n + 1].amount});
    return taxes;
}

} // namespace

std::vector<TTally> ExemptionTallies(TDatabase &db, const QString &where, const QVariantList &values, bool byTotal) {
    return Tallies(db, S("Select %1 From pos_Sales Where %2").arg(ExemptionColumns(byTotal).join(S(", ")), where),
                   values);
}

// Gives two tallies, CP and then PP, of the lines whose discount is not zero.
std::vector<TTally> SpecialDiscountTallies(TDatabase &db, const QString &where, const QVariantList &values) {
    QStringList columns;
    for (const char *type : {"CP", "PP"}) {
        const QString condition = S("sdtl_DiscType = '%1' and Sdtl_DiscByMny <> 0").arg(S(type));
        columns << S("count(%1)").arg(When(condition, S("1")))
                << S("sum(%1)").arg(When(condition, S("Sdtl_DiscByMny")));
    }
    return Tallies(db, S("Select %1 From pos_Salesdtl Where %2").arg(columns.join(S(", ")), where), values);
}

// Both conditions are run with the same values, so their placeholders must agree in number and
// order.
std::vector<TTaxTally> TaxTallies(TDatabase &db, const QString &salesWhere, const QString &linesWhere,
                                  const QVariantList &values) {
    const std::vector<TTally> amounts =
        Tallies(db, S("Select %1 From pos_Sales Where %2").arg(TaxAmountColumns().join(S(", ")), salesWhere), values);
    return TaxesOf(amounts, db, linesWhere, values);
}

// Gives the figures of ExemptionTallies and TaxTallies while reading pos_Sales once instead of
// twice.
TSaleTallies SaleTallies(TDatabase &db, const QString &salesWhere, const QString &linesWhere,
                         const QVariantList &values, bool byTotal) {
    const std::vector<TTally> both =
        Tallies(db,
                S("Select %1 From pos_Sales Where %2")
                    .arg((ExemptionColumns(byTotal) + TaxAmountColumns()).join(S(", ")), salesWhere),
                values);
    TSaleTallies t;
    // The first 8 tallies are the exemptions, two sets of four slots, and the rest are the tax
    // amounts. A change to the number of columns in ExemptionColumns must change this 8 too.
    t.exemptions.assign(both.begin(), both.begin() + 8);
    t.taxes = TaxesOf({both.begin() + 8, both.end()}, db, linesWhere, values);
    return t;
}

} // namespace closing
