#include "closing/ShiftTotalisers.h"

#include "closing/ClosingRules.h"
#include "devices/TillContext.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"
#include "platform/money/Currency.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"

#include <utility>
#include <vector>

namespace {

QString S(const char *text) { return QString::fromLatin1(text); }

double NullAsZero(const QVariant &v) { return v.isNull() ? 0.0 : v.toDouble(); }
// A summed amount, null as zero, taken to four decimals and rounded half
// away from zero to two.
double Rounded2(const QVariant &v) { return RoundAmount(2, Currency::FromDouble(NullToFloat(v))).ToDouble(); }

bool HasOperator(const TShiftSelection &sel) { return !sel.operatorId.trimmed().isEmpty(); }

// A count and a sum of the statement, its values bound in order.
std::pair<double, double> CountAndSum(TDatabase &db, const QString &sql, const QVariantList &values) {
    TQuery q;
    q.SetDatabase(&db);
    q.SetSQL(sql);
    for (int i = 0; i < q.Params.Count() && i < values.size(); ++i) q.Params.Items(i).Value = values[i];
    q.Open();
    const std::pair<double, double> r{NullAsZero(q.Fields(0)->Value()), Rounded2(q.Fields(1)->Value())};
    q.Close();
    return r;
}

} // namespace

TShiftTotalisers::TShiftTotalisers(const TTillContext &till, bool bir) : m_till(till), m_bir(bir) {}

void TShiftTotalisers::Write(const TShiftSelection &sel, const QString &code, double count, double amount) {
    TDatabase &db = m_till.BackEnd.DBGavo;
    const closing::TPayCodeRows rows = closing::PayCodeRows(db, sel.startStore, sel.startCounter);
    db.ExecSQL(
        S("Update pos_paycode set pc_Count = ? , pc_Amount = ? Where PC_STORE = ? and PC_CTRNO = ? and pc_Code = ?"),
        {count, amount, rows.store, rows.counter, code});
}

void TShiftTotalisers::EnsureShiftPayCodeRows(const TShiftSelection &sel) {
    TDatabase &db = m_till.BackEnd.DBGavo;
    const closing::TPayCodeRows rows = closing::PayCodeRows(db, sel.startStore, sel.startCounter);
    std::vector<std::pair<QString, QString>> wanted = {{S("TEX1TL"), S("TAX EXMPTION AMT 1")},
                                                       {S("TEX2TL"), S("TAX EXMPTION AMT 2")},
                                                       {S("TEX3TL"), S("TAX EXMPTION AMT 3")},
                                                       {S("TEX4TL"), S("TAX EXMPTION AMT 4")}};
    if (m_bir) {
        wanted.emplace_back(S("DISCSC"), S("SC DISCOUNT"));
        wanted.emplace_back(S("DISCPD"), S("PWD DISCOUNT"));
    }
    for (const auto &[code, desc] : wanted) {
        if (!db.SelectValue(S("Select PC_CODE from Pos_PayCode Where PC_STORE = ? and PC_CTRNO = ? and PC_CODE = ?"),
                            {rows.store, rows.counter, code})
                 .isNull())
            continue;
        db.ExecSQL(S("INSERT INTO Pos_PayCode (PC_STORE, PC_CTRNO, PC_Code, PC_Desc, PC_Type) values (?, ?, ?, ?, ?)"),
                   {rows.store, rows.counter, code, desc, QString()});
    }
}

void TShiftTotalisers::SumShiftTaxExemptions(const TShiftSelection &sel) {
    TDatabase &db = m_till.BackEnd.DBGavo;
    const bool oper = HasOperator(sel);
    for (const bool totals : {true, false}) {
        for (int slot = 1; slot <= 4; ++slot) {
            const QString field = totals ? S("SALES_TAXEXEMPT%1TOT").arg(slot) : S("SALES_TAXEXEMPT%1").arg(slot);
            QVariantList values = {sel.startStore, sel.startCounter, sel.shiftCode};
            if (oper) values << sel.operatorId;
            const auto [count, amount] =
                CountAndSum(db,
                            S("Select count(*), sum(%1) From pos_Sales Where Sales_Store = :store and Sales_CtrNo = "
                              ":counter and Sales_Shift = :shift and Sales_Status = 'NS' and %1 <> 0")
                                    .arg(field) +
                                (oper ? S(" and SALES_OPERID = :oper") : QString()),
                            values);
            Write(sel, totals ? S("TEX%1TL").arg(slot) : S("TEXMT%1").arg(slot), count, amount);
        }
    }
}

void TShiftTotalisers::SumShiftSeniorPwdDiscounts(const TShiftSelection &sel) {
    if (!m_bir) return;
    TDatabase &db = m_till.BackEnd.DBGavo;
    const bool oper = HasOperator(sel);
    for (const auto &[type, code] : {std::pair{"CP", "DISCSC"}, std::pair{"PP", "DISCPD"}}) {
        QVariantList values = {sel.startStore, sel.startCounter, sel.shiftCode, S(type)};
        if (oper) values << sel.operatorId;
        const auto [count, amount] =
            CountAndSum(db,
                        S("Select count(*), sum(Sdtl_DiscByMny) From pos_Salesdtl Where sdtl_Store = :store and "
                          "sdtl_CtrNo = :counter and sdtl_Sales_Shift = :shift and sdtl_Status = 'NS' and "
                          "sdtl_DiscType = :type and Sdtl_DiscByMny <> 0") +
                            (oper ? S(" and SDTL_SALES_OPERID = :oper") : QString()),
                        values);
        Write(sel, S(code), count, amount);
    }
}

void TShiftTotalisers::SumShiftTaxTotals(const TShiftSelection &sel) {
    TDatabase &db = m_till.BackEnd.DBGavo;
    const bool shift = !sel.shiftCode.trimmed().isEmpty();
    const char buckets[] = {'S', 'Z', 'E', 'O'};
    for (int n = 1; n <= 4; ++n) {
        const QString b = QString(QLatin1Char(buckets[n - 1]));
        QVariantList values = {sel.startStore, sel.endStore, sel.startCounter, sel.endCounter};
        if (shift) values << sel.shiftCode;
        TQuery sums;
        sums.SetDatabase(&db);
        sums.SetSQL(S("Select sum(SALES_GSTAMT_%1), sum(SALES_GSTTAX_%1) From pos_Sales Where Sales_Store between "
                      ":s1 and :s2 and Sales_CtrNo between :c1 and :c2 and Sales_Status = 'NS' and SALES_GSTAMT_%1 "
                      "<> 0")
                        .arg(b) +
                    (shift ? S(" and Sales_Shift = :shift") : QString()));
        for (int i = 0; i < sums.Params.Count() && i < values.size(); ++i) sums.Params.Items(i).Value = values[i];
        sums.Open();
        const double taxable = Rounded2(sums.Fields(0)->Value());
        const double tax = Rounded2(sums.Fields(1)->Value());
        sums.Close();
        // The count is of sale lines, not of sales.
        const double count = NullAsZero(
            db.SelectValue(S("Select count(*) From pos_Salesdtl Where sdtl_Store between ? and ? and sdtl_CtrNo "
                             "between ? and ? and sdtl_Status = 'NS' and sdtl_TaxableAmt%1 <> 0")
                                   .arg(n) +
                               (shift ? S(" and sdtl_Sales_Shift = ?") : QString()),
                           values));
        Write(sel, S("TA%1").arg(n), count, taxable);
        Write(sel, S("TAX%1").arg(n), count, tax);
    }
}
