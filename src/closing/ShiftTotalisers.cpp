/*
 * Recounts the tax, exemption and special discount figures of a shift and stores them in the
 * pay-code rows. Each summing method builds a condition with its bound values, has a tally
 * function of the closing rules run it, and passes the results to Write by pay code.
 * EnsureShiftPayCodeRows belongs before the sums, because Write only updates. The exemptions and
 * discounts follow the start store and counter, the shift and the operator, while the taxes follow
 * the store and counter ranges and the shift.
 */
#include "closing/ShiftTotalisers.h"

#include "closing/ClosingRules.h"
#include "devices/TillContext.h"
#include "platform/Latin1.h"
#include "platform/data/Database.h"
#include "shell/dm_FBackend.h"

#include <utility>
#include <vector>

namespace {

// Only the test trims; the value bound later is the text as it stands in the selection.
bool HasOperator(const TShiftSelection &sel) { return !sel.operatorId.trimmed().isEmpty(); }
// A blank shift reads every shift.
bool HasShift(const TShiftSelection &sel) { return !sel.shiftCode.trimmed().isEmpty(); }

} // namespace

TShiftTotalisers::TShiftTotalisers(const TTillContext &till, bool bir) : m_till(till), m_bir(bir) {}

// Whatever range was summed, the figures go to the rows PayCodeRows names for the start store and
// counter. An update adds no row, so the figures of a code without one are not kept.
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
        // The code is both what is looked for and what is selected, so a null can only mean that
        // the row is missing. A row already there keeps its description, and a second call adds
        // nothing.
        if (!db.SelectValue(S("Select PC_CODE from Pos_PayCode Where PC_STORE = ? and PC_CTRNO = ? and PC_CODE = ?"),
                            {rows.store, rows.counter, code})
                 .isNull())
            continue;
        db.ExecSQL(S("INSERT INTO Pos_PayCode (PC_STORE, PC_CTRNO, PC_Code, PC_Desc, PC_Type) values (?, ?, ?, ?, ?)"),
                   {rows.store, rows.counter, code, desc, QString()});
    }
}

namespace {
// The sales (or, with the lines' column names, the sale lines) of the
// store and counter the selection starts with, of its shift and operator
// where it has them; the values to bind after those already in `values`.
QString ShiftWhere(const TShiftSelection &sel, bool lines, QVariantList &values) {
    // Each "?" added to the text needs its value added in the same step, as they are matched by
    // position. With shift "1" and no operator the sales condition has three: store, counter and
    // shift. The shift and operator columns of the lines carry "Sales" after the prefix, so they
    // are written out instead of using %1.
    const QString t = lines ? S("sdtl_") : S("Sales_");
    QString where = S("%1Store = ? and %1CtrNo = ? and %1Status = 'NS'").arg(t);
    values << sel.startStore << sel.startCounter;
    if (HasShift(sel)) {
        where += lines ? S(" and sdtl_Sales_Shift = ?") : S(" and Sales_Shift = ?");
        values << sel.shiftCode;
    }
    if (HasOperator(sel)) {
        where += lines ? S(" and SDTL_SALES_OPERID = ?") : S(" and SALES_OPERID = ?");
        values << sel.operatorId;
    }
    return where;
}
} // namespace

void TShiftTotalisers::SumShiftTaxExemptions(const TShiftSelection &sel) {
    QVariantList values;
    const QString where = ShiftWhere(sel, false, values);
    // A sale counts in a slot by the value counted.
    const std::vector<closing::TTally> exemptions =
        closing::ExemptionTallies(m_till.BackEnd.DBGavo, where, values, false);
    for (int slot = 1; slot <= 4; ++slot) {
        // The first four tallies are the totals and the next four the values: slot 2 takes index 1
        // for TEX2TL and index 5 for TEXMT2.
        const closing::TTally &total = exemptions[size_t(slot - 1)], &value = exemptions[size_t(slot + 3)];
        Write(sel, S("TEX%1TL").arg(slot), total.count, total.amount);
        Write(sel, S("TEXMT%1").arg(slot), value.count, value.amount);
    }
}

void TShiftTotalisers::SumShiftSeniorPwdDiscounts(const TShiftSelection &sel) {
    if (!m_bir) return;
    QVariantList values;
    const QString where = ShiftWhere(sel, true, values);
    // The order of the tallies decides the row: the first goes to DISCSC, the second to DISCPD.
    const std::vector<closing::TTally> discounts =
        closing::SpecialDiscountTallies(m_till.BackEnd.DBGavo, where, values);
    Write(sel, S("DISCSC"), discounts[0].count, discounts[0].amount);
    Write(sel, S("DISCPD"), discounts[1].count, discounts[1].amount);
}

void TShiftTotalisers::SumShiftTaxTotals(const TShiftSelection &sel) {
    const bool shift = HasShift(sel);
    // One list of values serves both conditions below, so their placeholders must agree in number
    // and order. A blank shift leaves out the fifth value together with its "?" in both.
    QVariantList values = {sel.startStore, sel.endStore, sel.startCounter, sel.endCounter};
    if (shift) values << sel.shiftCode;
    const std::vector<closing::TTaxTally> taxes =
        closing::TaxTallies(m_till.BackEnd.DBGavo,
                            S("Sales_Store between ? and ? and Sales_CtrNo between ? and ? and Sales_Status = 'NS'") +
                                (shift ? S(" and Sales_Shift = ?") : QString()),
                            S("sdtl_Store between ? and ? and sdtl_CtrNo between ? and ? and sdtl_Status = 'NS'") +
                                (shift ? S(" and sdtl_Sales_Shift = ?") : QString()),
                            values);
    for (int n = 1; n <= 4; ++n) {
        // Both rows of a tax share one count: for tax 2, TA2 takes the taxable amount and TAX2 the
        // tax itself.
        const closing::TTaxTally &t = taxes[size_t(n - 1)];
        Write(sel, S("TA%1").arg(n), t.count, t.taxable);
        Write(sel, S("TAX%1").arg(n), t.count, t.tax);
    }
}
