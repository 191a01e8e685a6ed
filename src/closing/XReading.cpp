/*
 * Composes the text of the end-of-shift X reading and the three figures returned with it. Build
 * loads the shift's Pos_PayCode rows into a map, then appends block after block to the reading's
 * lines, so the order of the statements is the order on paper. Figures handed in by the caller
 * stand beside figures queried here, and sums are made in Currency, not double. A user limited to
 * the declaration still gets the tender rows, and net sales, cash collection and drawer are worked
 * out in either mode. PriorShiftSales serves the BIR balances, and text joins the finished lines.
 */
#include "closing/XReading.h"

#include "closing/ClosingRules.h"
#include "closing/ClosingText.h"
#include "closing/ReadingBlocks.h"
#include "closing/dm_EODClose.h"
#include "devices/TillContext.h"
#include "platform/Latin1.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "platform/money/NumberPicture.h"
#include "sale/dm_KElv.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "shell/KelvKeys.h"

#include <QMap>
#include <QRegularExpression>
#include <algorithm>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kFront = QStringLiteral("FRONT POS SETTING");

Currency Money(double v) { return Currency::FromDouble(v); }
// A NULL column counts as zero, so a pay code without figures adds nothing to a sum.
double NullAsZero(const QVariant &v) { return v.isNull() ? 0.0 : v.toDouble(); }

using closing::Bind;
using closing::TextLines;

using closing::CountText;
using closing::StandardRow;

// Shift codes in the shift master's order: numbers by their value, ahead
// of codes that are not numbers, which go by their text.
bool ShiftBefore(const QString &a, const QString &b) {
    // Both texts are parsed before any comparison, because the rule depends on which of them are
    // numbers: 9 comes before 10, 2 before A, and A is not before 2. Codes 1 and 01 have the same
    // value, so neither is the earlier one.
    bool aNumber = false, bNumber = false;
    const qlonglong x = a.trimmed().toLongLong(&aNumber);
    const qlonglong y = b.trimmed().toLongLong(&bNumber);
    if (aNumber && bNumber) return x < y;
    if (aNumber != bNumber) return aNumber;
    return a.trimmed() < b.trimmed();
}

} // namespace

TXReadingSettings ReadXReadingSettings(const TIniFile &kelv, const QString &home) {
    TXReadingSettings s;
    s.common = ReadDayEndSettings(kelv, home);
    s.PrintSections = ReadKelvBool(&kelv, kFront, S("EOS_PRINT_XZ"), false);
    s.HideTaxSummary = ReadKelvBool(&kelv, kFront, S("EOS_HIDE_TAXSUMMARY"), false);
    return s;
}

// An empty group is turned away first, since any text contains the empty text and the test would
// pass for a user without a group. A group " cashier" becomes CASHIER and is found in
// "MANAGER,CASHIER".
bool ShowOnlyDeclaration(const TIniFile &kelv, const QString &userGroup) {
    const QString group = userGroup.trimmed().toUpper();
    if (group.isEmpty() || !ReadKelvBool(&kelv, kFront, S("EOS_HIDE_SHOWONLY_DECLARATION"), false)) return false;
    return ReadKelvString(&kelv, kFront, S("EOS_SHOWONLY_DECLARATION_GROUP"), QString()).toUpper().contains(group);
}

// An entry that already ends in CR LF, or is nothing else, gets a second one here and so leaves an
// empty line in the text.
QString TXReading::text() const {
    QString out;
    for (const QString &line : lines) out += line + kCrLf;
    return out;
}

// Both arguments are kept by reference, so the till and the settings must outlive the builder.
TXReadingBuilder::TXReadingBuilder(const TTillContext &till, const TXReadingSettings &settings)
    : m_till(till), m_settings(settings) {}

// The shift master and the sales are read through two different databases, so the earlier codes
// are collected first and then bound one by one into the sales query.
double TXReadingBuilder::PriorShiftSales(const TXReadingInput &in) {
    const TShiftSelection &sel = in.selection;
    QStringList earlier;
    {
        TQuery q;
        Bind(q, m_till.BackEnd.dbGavAppData, S("Select M_CODE from MAS_SHIFT"), {});
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            const QString code = q.Fields(0)->AsString().trimmed();
            if (ShiftBefore(code, sel.shiftCode)) earlier << code;
        }
    }
    // The first shift has nothing before it, and an empty IN list would not be valid SQL.
    if (earlier.isEmpty()) return 0;
    // The values follow the question marks: store, counter, the earlier codes, then the operator
    // if one is chosen. Three earlier codes give "?, ?, ?".
    QVariantList values = {sel.startStore, sel.startCounter};
    for (const QString &code : earlier) values << code;
    QString sql = S("Select COALESCE(sum(SALES_NETSALES+SALES_ROUND_ADJ),0) CI_NETSALES from POS_SALES Where "
                    "sales_store = ? AND sales_CtrNo = ? AND sales_status = 'NS' AND SALES_SHIFT in (") +
                  QStringList(QList<QString>(earlier.size(), S("?"))).join(S(", ")) + S(")");
    if (!sel.operatorId.trimmed().isEmpty()) {
        sql += S(" and SALES_OPERID = ?");
        values << sel.operatorId;
    }
    return NullAsZero(m_till.BackEnd.DBGavo.SelectValue(sql, values));
}

// The gross, tax, rounding and item figures of the input must belong to the same selection, as
// they are printed beside sums queried here and are not checked against them.
TXReading TXReadingBuilder::Build(const TXReadingInput &in) {
    const TDayEndSettings &set = m_settings.common;
    const bool bir = set.EnableBir;
    const bool zeroSkip = set.ZeroSkip;
    const bool onlyDeclaration = in.showOnlyDeclaration;
    const QString picture = m_till.Settings.Formats.AmtPicture;
    const closing::TMoneyText money = [&picture](Currency v) { return FormatFloat(picture, v.ToDouble()); };
    const TShiftSelection &sel = in.selection;
    const QString &store = sel.startStore;
    const QString &from = sel.startCounter;
    const QString &oper = sel.operatorId;
    const QString &shift = sel.shiftCode;
    const QString shiftOrAll = shift.isEmpty() ? S("[ALL]") : shift;
    const QString ownStore = m_till.System.StoreCode;
    TDatabase &front = m_till.BackEnd.DBGavo;
    const QString blank = closing::Rule(QLatin1Char(' '));
    const QString dashes = closing::Rule();
    // Label and amount take 26 and 14 of the 40 columns. The extra CR LF leaves an empty line
    // below the total; rightRow has none, so its rows stay together.
    auto totalRow = [&](Currency v) { return closing::RightRow(S("TOTAL"), 26, {{money(v), 14}}) + kCrLf; };
    auto rightRow = [&](const QString &label, Currency v) { return closing::RightRow(label, 26, {{money(v), 14}}); };

    TdmEODClose dm(m_till);
    TXReading reading;
    QStringList &r = reading.lines;

    // The shift's pay codes as the run left them, without the cash in
    // drawer. Under zero skip the rows of nothing are not there at all (so a
    // totaliser of only such rows has no title either), except in the BIR
    // layout the special discounts and the taxes it always shows.
    TQuery tblPayCode(S("tblPayCode"));
    const closing::TPayCodeRows rows = closing::PayCodeRows(front, store, from);
    // The values are bound by position, so :cid stays third in each variant and the six codes of
    // the BIR layout come after it.
    QString payCodeSql = S("Select * from Pos_PayCode Where PC_STORE = :store and PC_CTRNO = :counter and ");
    QVariantList payCodeValues = {rows.store, rows.counter, S("CID")};
    if (!zeroSkip) {
        payCodeSql += S("PC_CODE <> :cid");
    } else if (!bir) {
        payCodeSql += S("PC_CODE <> :cid and (PC_COUNT <> 0 or PC_AMOUNT <> 0)");
    } else {
        // The outer brackets keep the store and counter conditions in force for both halves of the
        // OR. A DISCSC row with zero count and amount is kept, while a code outside the list with
        // two zeros is dropped.
        payCodeSql += S("((PC_CODE <> :cid and (PC_COUNT <> 0 or PC_AMOUNT <> 0)) or PC_CODE in (:c1, :c2, :c3, :c4, "
                        ":c5, :c6))");
        for (const char *code : {"DISCSC", "DISCPD", "TA1", "TA2", "TA3", "TAX1"}) payCodeValues << S(code);
    }
    Bind(tblPayCode, front, payCodeSql + S(" order by PC_TYPE, PC_CODE"), payCodeValues);
    TPayCodeTotals pc;
    tblPayCode.Open();
    for (tblPayCode.First(); !tblPayCode.Eof(); tblPayCode.Next())
        pc.insert(tblPayCode.FieldByName(S("PC_CODE"))->AsString().trimmed(),
                  {tblPayCode.FieldByName(S("PC_DESC"))->AsString(),
                   NullAsZero(tblPayCode.FieldByName(S("PC_COUNT"))->Value()),
                   NullAsZero(tblPayCode.FieldByName(S("PC_AMOUNT"))->Value())});
    // A code whose row was left out by zero skip is not in the map and reads as zero, which is
    // what the row held.
    auto amt = [&pc](const char *code) { return Money(pc.value(S(code)).amount); };

    // Block A: the header.
    closing::AddHeaderLines(r, bir, set.BirHeader, in.shopLine);
    r << blank;
    if (bir) {
        r << S("X-READING");
        r << PadRight(S("EOS CLOSING REPORT"), 40);
        r << closing::Row(S("X-COUNTER"), 24, {{S("X") + PadNumber(in.xNumber, 6), 16}});
    } else {
        r << closing::Row(S("EOS CLOSING REPORT"), 30, {{S("X%1").arg(in.xNumber), 10}});
    }
    r << S("DATE        : ") + in.reportDate.toString(S("dd-MM-yyyy"));
    r << S("STORE       : ") + store;
    r << S("TERMINAL ID : ") + from;
    // A caller that names no operator text shows the operator of the figures.
    const QString operatorText = in.operatorText.isEmpty() ? oper : in.operatorText;
    r << PadRight((bir ? S("CASHIER     : ") : S("OPERATOR    : ")) + operatorText + S(" ") + in.operatorName, 40);
    r << S("SALES SHIFT : ") + (shift.isEmpty() ? S("[ALL]") : in.shiftDescription);

    // Block B: the sales summary.
    const Currency gross = Money(in.gross), discount = Money(in.discount), premium = Money(in.premium);
    const Currency taxTotal = Money(in.taxTotal), rounding = Money(in.rounding), vat = Money(in.vatAmount);
    // Rounding and tax are no part of this sum: 1000.00 gross, 50.00 discount and 5.00 premium
    // give 955.00.
    const Currency netSales = gross - discount + premium;
    reading.netSales = netSales.ToDouble();
    if (!onlyDeclaration) {
        r << blank;
        closing::AddSalesTotals(r, {gross, discount, premium, vat, taxTotal, rounding}, bir, zeroSkip,
                                closing::TaxInPrice(), money);
        r << blank << closing::Title(S("PAYMENT COLLECTION"));
    }

    // Block C: the payment rows.
    const closing::TCollection collected =
        closing::AddTenderRows(r, dm, front, closing::Tenders(front, {store, from, sel.endCounter, shift, oper}), set,
                               in.printEdc, {ownStore, from, oper, shiftOrAll}, money);
    // The tender rows return the total of all payments and the cash among them; the total closes
    // the payment block, the cash starts the drawer sum further down.
    const Currency collection = collected.total, cashCollection = collected.cash;
    reading.cashCollection = cashCollection.ToDouble();

    // Block D: collections and totalisers.
    if (!onlyDeclaration) {
        r << dashes << totalRow(collection);
        if (in.rounded)
            dm.AddRoundingSection(r, *in.rounded);
        else
            dm.AddRoundingSection(r, store, from, sel.endCounter, oper, shift);

        closing::AddVoucherCollections(r, front, {store, from, sel.endCounter, shift, oper}, money);
        closing::AddDiscountTotalizer(r, pc, bir, zeroSkip, money);

        dm.AddVoucherSection(r, ownStore, from, oper, shiftOrAll, true);

        // The query runs again because the rounding section may just have rewritten its total row
        // in Pos_PayCode. The map pc is not refreshed and keeps the figures of the first read.
        tblPayCode.Close();
        tblPayCode.Open();
        if (bir)
            dm.AddBirTaxSummary(tblPayCode, r, zeroSkip, m_settings.HideTaxSummary);
        else
            dm.AddTaxSummary(tblPayCode, r, zeroSkip, m_settings.HideTaxSummary);

        if (m_settings.PrintSections)
            closing::AddAnalysisSections(r, dm, set, {ownStore, from, shift, TdmEODClose::TScope::Shift}, zeroSkip);

        // Every totaliser row of the shift, in the table's order.
        for (tblPayCode.First(); !tblPayCode.Eof(); tblPayCode.Next()) {
            if (tblPayCode.FieldByName(S("PC_TYPE"))->AsString().trimmed() != QLatin1String("T")) continue;
            const double count = NullAsZero(tblPayCode.FieldByName(S("PC_COUNT"))->Value());
            const double amount = NullAsZero(tblPayCode.FieldByName(S("PC_AMOUNT"))->Value());
            // Stricter than the query, which keeps a row with either figure: a count of 3 with an
            // amount of 0.00 is not printed here.
            if (zeroSkip && (count == 0 || amount == 0)) continue;
            r << StandardRow(tblPayCode.FieldByName(S("PC_DESC"))->AsString(), CountText(count), money(Money(amount)));
        }
        // The test for zero items also guards the division. Net sales of 955.00 over 10 items
        // print 95.50.
        if (!bir && in.itemCount != 0)
            r << StandardRow(S("AVERAGE PER ITEM"), FormatFloat(S("#0"), in.itemCount),
                             money(Money(netSales.ToDouble() / in.itemCount)));
        if (!in.epayLine.trimmed().isEmpty()) r << in.epayLine;
    }
    tblPayCode.Close();

    // Block E: the cash declaration.
    const TCashDeclaration &decl = in.declaration;
    const bool foreign = decl.foreign1.shown || decl.foreign2.shown;
    // Description, "x", count and amount take 19, 1, 6 and 14 columns, 40 in all; the count is
    // shown without decimals.
    auto declarationRows = [&](const TDeclarationGroup &g) {
        for (const TDeclarationRow &row : g.rows)
            r << closing::Row(
                row.desc.trimmed(), 19,
                {{S("x"), 1}, {CurrencyText(Money(row.count), 0, false), 6}, {money(Money(row.amount)), 14}});
    };
    if (decl.local.shown) {
        r << kCrLf << closing::Title(S("CASH DECLARATION"));
        declarationRows(decl.local);
        // With foreign money shown this is the local subtotal only, and the declared total follows
        // after the foreign groups. The declared total is printed as handed in, not summed from
        // the groups.
        r << dashes << rightRow(S("TOTAL"), Money(foreign ? decl.local.subtotal : decl.declared));
    }
    if (foreign) r << blank << closing::Title(S("OTHERS CURRENCY DECLARATION"));
    if (decl.foreign1.shown) {
        declarationRows(decl.foreign1);
        r << dashes << rightRow(S("TOTAL ") + decl.foreign1.heading, Money(decl.foreign1.subtotal));
    }
    if (decl.foreign2.shown) {
        r << blank;
        declarationRows(decl.foreign2);
        r << dashes << rightRow(S("TOTAL ") + decl.foreign2.heading, Money(decl.foreign2.subtotal));
    }
    if (foreign) r << dashes << rightRow(S("TOTAL CASH DECLARED"), Money(decl.declared));
    r << kCrLf;

    // Block F: the drawer.
    const Currency drawer = cashCollection + amt("RA") - amt("PO") - amt("SD");
    // Cash of 800.00 with 100.00 received, 30.00 paid out and 500.00 dropped leaves 370.00. The
    // figure is returned even when the drawer block is not printed.
    reading.cashInDrawer = drawer.ToDouble();
    if (!onlyDeclaration) {
        r << rightRow(S("CASH COLLECTION"), cashCollection);
        r << rightRow(S("+ RECEIVE AMOUNT"), amt("RA"));
        r << rightRow(S("-       PAID OUT"), amt("PO"));
        r << rightRow(S("-      SAFE DROP"), amt("SD"));
        r << dashes;
        r << rightRow(S("CASH IN DRAWER"), drawer);
        if (decl.local.shown) {
            r << rightRow(S("CASH DECLARED"), Money(decl.declared));
            r << dashes;
            // Positive means over, negative short: 365.00 declared against a drawer of 370.00
            // gives -5.00.
            r << rightRow(S("OVER / SHORT"), Money(decl.declared) - drawer);
        }
        r << blank;
    }

    // Block G: the BIR balances.
    if (bir && !onlyDeclaration) {
        const Currency closed = closing::ClosedDaysSales(m_till.BackEnd.dbGavStkData, store, from, in.reportDate);
        // The opening balance is the counter's closed days plus today's earlier shifts. Both
        // include rounding, so rounding is added to this shift's net sales below as well.
        const Currency prior = Money(PriorShiftSales(in)) + closed;
        QVariantList values = {store, from, shift};
        QString sql =
            S("Select COALESCE(MIN(SALES_RCPTNO),0) CI_STRRCPTNO, COALESCE(MAX(SALES_RCPTNO),0) CI_ENDRCPTNO "
              "from POS_SALES Where sales_store = :store AND sales_CtrNo = :counter AND SALES_SHIFT = :shift");
        if (!oper.trimmed().isEmpty()) {
            sql += S(" and SALES_OPERID = :oper");
            values << oper;
        }
        TQuery range;
        Bind(range, front, sql, values);
        // MIN and MAX without grouping give one row even when no sale matches, so the fields are
        // read without a test for empty; COALESCE turns that case into 0.
        range.Open();
        closing::AddBirBalances(r, set, prior, netSales + rounding, NullToInt64(range.Fields(0)->Value()),
                                NullToInt64(range.Fields(1)->Value()), money);
    }

    // Block H: the footer.
    closing::AddFooter(r, in.userName, bir, set.BirFooter);
    return reading;
}
