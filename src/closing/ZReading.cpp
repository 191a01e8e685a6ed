/*
 * Produces the end-of-day Z reading of a counter and carries its figures into the closing record.
 * The table Pos_PayCode is the shared state: BuildZReport has the day's totals written into its
 * rows, reads them back into the reading's totals, and prints and exports from that map.
 * SaveZReport stores the text, ZeroPayCodes clears the rows for the next day, and UpdateCloseInfo
 * fills Pos_CloseInfo. The last of these takes its pay-code figures from the reading, not the
 * table, so it still works after the clearing, whereas BuildZReport must come before it.
 */
#include "closing/ZReading.h"

#include "closing/ClosingRules.h"
#include "closing/ClosingText.h"
#include "closing/ReadingBlocks.h"
#include "closing/dm_EODClose.h"
#include "devices/TillContext.h"
#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/money/NumberPicture.h"
#include "sale/dm_KElv.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

Currency Money(double v) { return Currency::FromDouble(v); }

double NullAsZero(const QVariant &v) { return v.isNull() ? 0.0 : v.toDouble(); }

// The settings' amount picture over the value taken to four decimals.
class TFigures {
public:
    explicit TFigures(const QString &picture) : m_picture(picture) {}
    QString Amount(double v) const { return FormatFloat(m_picture, Money(v).ToDouble()); }
    QString Amount(Currency v) const { return FormatFloat(m_picture, v.ToDouble()); }

private:
    QString m_picture;
};

using closing::Bind;
using closing::TextLines;

using closing::CountText;
using closing::PayCodeRows;
using closing::StandardRow;
using closing::TotalRow;
using closing::TPayCodeRows;

} // namespace

// An entry that itself holds a CR LF yields an extra empty line, which the reading uses as spacing
// before the drawer block.
QString TZReading::text() const {
    QString out;
    for (const QString &line : lines) out += line + kCrLf;
    return out;
}

// Till, settings and progress are kept by reference and must live as long as the builder.
TZReadingBuilder::TZReadingBuilder(const TTillContext &till, const TDayEndSettings &settings,
                                   IClosingProgress &progress)
    : m_till(till), m_settings(settings), m_progress(progress) {}

// ---------------------------------------------------------------- totalisers

void TZReadingBuilder::EnsureExtraPayCodes() {
    // The totaliser writers only update rows, so a code without a row would lose its figure
    // without any error. That is why missing codes are added beforehand.
    TDatabase &db = m_till.BackEnd.DBGavo;
    std::vector<std::pair<QString, QString>> rows = {{S("TEX1TL"), S("TAX EXMPTION AMT 1")},
                                                     {S("TEX2TL"), S("TAX EXMPTION AMT 2")},
                                                     {S("TEX3TL"), S("TAX EXMPTION AMT 3")},
                                                     {S("TEX4TL"), S("TAX EXMPTION AMT 4")}};
    // These two codes are filled by UpdateDayTotalisers under the same BIR setting, so the two
    // conditions must stay alike.
    if (m_settings.EnableBir) {
        rows.emplace_back(S("DISCSC"), S("SC DISCOUNT"));
        rows.emplace_back(S("DISCPD"), S("PWD DISCOUNT"));
    }
    for (const auto &[code, desc] : rows) {
        // A null result means that no such row exists. A code already there is skipped with its
        // description untouched, so the method can be run again without making duplicates.
        if (!db.SelectValue(S("Select PC_CODE from Pos_PayCode Where PC_STORE = '' and PC_CTRNO = '' and PC_CODE = ?"),
                            {code})
                 .isNull())
            continue;
        db.ExecSQL(S("INSERT INTO Pos_PayCode (PC_Code, PC_Desc, PC_Type) values (?, ?, ?)"), {code, desc, QString()});
    }
}

void TZReadingBuilder::WritePayCode(const QString &store, const QString &counter, const QString &code, double count,
                                    double amount) {
    // Count and amount are replaced, not added to, so writing the same day's totals twice does no
    // harm. A code without a row changes nothing.
    m_till.BackEnd.DBGavo.ExecSQL(
        S("Update pos_paycode set pc_Count = ? , pc_Amount = ? Where PC_STORE = ? and PC_CTRNO = ? and pc_Code = ?"),
        {count, amount, store, counter, code});
}

// The day's sales and sale lines of the counter, every shift and cashier.
namespace {
// Each condition takes two values, store first and counter second, and the callers pass them in
// that order. No date is named: the sales held for the counter are taken as the day's sales.
const QString kDaySales = QStringLiteral("Sales_Store = ? and Sales_CtrNo = ? and Sales_Status = 'NS'");
const QString kDayLines = QStringLiteral("sdtl_Store = ? and sdtl_CtrNo = ? and sdtl_Status = 'NS'");
} // namespace

void TZReadingBuilder::WriteTaxTotals(const QString &store, const QString &counter,
                                      const std::vector<closing::TTaxTally> &taxes) {
    // The keys of the rows to update come from PayCodeRows and not straight from the arguments;
    // the reading later selects with the same keys, so both work on the same rows.
    const TPayCodeRows rows = PayCodeRows(m_till.BackEnd.DBGavo, store, counter);
    for (int slot = 1; slot <= 4; ++slot) {
        // The list must hold at least four tallies, slot 1 at index 0. Slot 2 writes the taxable
        // amount to TA2 and the tax to TAX2, both with the same count.
        const closing::TTaxTally &t = taxes[size_t(slot - 1)];
        WritePayCode(rows.store, rows.counter, S("TA%1").arg(slot), t.count, t.taxable);
        WritePayCode(rows.store, rows.counter, S("TAX%1").arg(slot), t.count, t.tax);
    }
}

void TZReadingBuilder::WriteExemptionTotals(const QString &store, const QString &counter,
                                            const std::vector<closing::TTally> &exemptions) {
    const TPayCodeRows rows = PayCodeRows(m_till.BackEnd.DBGavo, store, counter);
    for (int slot = 1; slot <= 4; ++slot) {
        // The list holds two groups of four, so eight entries are needed: totals at 0 to 3 and
        // values at 4 to 7. Slot 2 reads entries 1 and 5 and writes TEX2TL and TEXMT2.
        const closing::TTally &total = exemptions[size_t(slot - 1)], &value = exemptions[size_t(slot + 3)];
        WritePayCode(rows.store, rows.counter, S("TEX%1TL").arg(slot), total.count, total.amount);
        WritePayCode(rows.store, rows.counter, S("TEXMT%1").arg(slot), value.count, value.amount);
    }
}

void TZReadingBuilder::UpdateTaxTotalisers(const QString &store, const QString &counter) {
    // Refreshes the tax rows alone, with the same conditions and the same writer as the full
    // refresh in UpdateDayTotalisers.
    WriteTaxTotals(store, counter, closing::TaxTallies(m_till.BackEnd.DBGavo, kDaySales, kDayLines, {store, counter}));
}

void TZReadingBuilder::UpdateSpecialDiscountTotalisers(const QString &store, const QString &counter) {
    TDatabase &db = m_till.BackEnd.DBGavo;
    const TPayCodeRows rows = PayCodeRows(db, store, counter);
    const std::vector<closing::TTally> discounts = closing::SpecialDiscountTallies(db, kDayLines, {store, counter});
    // The position in the list decides the code: entry 0 belongs to DISCSC, entry 1 to DISCPD.
    WritePayCode(rows.store, rows.counter, S("DISCSC"), discounts[0].count, discounts[0].amount);
    WritePayCode(rows.store, rows.counter, S("DISCPD"), discounts[1].count, discounts[1].amount);
}

// A sale counts in an exemption slot by its exemption total of that slot.
void TZReadingBuilder::UpdateTaxExemptTotalisers(const QString &store, const QString &counter) {
    WriteExemptionTotals(store, counter,
                         closing::ExemptionTallies(m_till.BackEnd.DBGavo, kDaySales, {store, counter}, true));
}

void TZReadingBuilder::UpdateDayTotalisers(const QString &store, const QString &counter) {
    // One call delivers both the exemption and the tax tallies, which then go through the same
    // writers that the separate update methods use.
    const closing::TSaleTallies t =
        closing::SaleTallies(m_till.BackEnd.DBGavo, kDaySales, kDayLines, {store, counter}, true);
    WriteExemptionTotals(store, counter, t.exemptions);
    if (m_settings.EnableBir) UpdateSpecialDiscountTotalisers(store, counter);
    WriteTaxTotals(store, counter, t.taxes);
}

double TZReadingBuilder::GetDayOverShort(const QString &store, const QString &counter, const QDate &closeDate) {
    return closing::DayOverShort(m_till.BackEnd.DBGavo, store, counter, closeDate);
}

// ---------------------------------------------------------------- the reading

void TZReadingBuilder::FillInterfaceRecords(const TZReadingInput &in, TZReading &reading) {
    // The records are built from the reading's totals, so these must be loaded first. The lines go
    // into a list of their own and do not appear in the printed text; a setting outside 1 to 9
    // leaves that list empty.
    QStringList &list = reading.interfaceLines;
    list.clear();
    const QString tenant = m_settings.InterfaceTenant;
    const QDate &day = in.closeDate;
    const Currency net = Money(reading.totals.value(S("NSALES")).amount);
    Currency tax;
    // The tax of the day is the sum of the four slots TAX1 to TAX4; a slot without a row adds
    // zero.
    for (int i = 1; i <= 4; ++i) tax += Money(reading.totals.value(S("TAX%1").arg(i)).amount);
    auto two = [](Currency v) { return FormatFloat(S("#0.00"), v.ToDouble()); };
    const QString yyyy = day.toString(S("yyyy")), mm = day.toString(S("MM")), dd = day.toString(S("dd"));
    switch (m_settings.InterfaceTo) {
    case 1:
        // Tax is taken off only when the prices contain it. With net sales of 110.00 and tax of
        // 10.00 the record carries 100.00 for prices with tax and 110.00 for prices without.
        list << tenant + S(",") + day.toString(S("ddMMyyyy")) + S(",") + two(closing::TaxInPrice() ? net - tax : net);
        break;
    case 2: list << tenant + S(",") + day.toString(S("dd/MM/yyyy")) + S(",") + two(net); break;
    case 3:
        list << S("EID,TxnYear,TxnMonth,TxnDate,TxnAmount,TxnVoid");
        list << tenant + S(",") + yyyy + S(",") + mm + S(",") + dd + S(",") + two(net - tax) + S(",0");
        list << S("END");
        break;
    case 4:
    case 6:
        // Both settings share one export, and its lead text joins tenant, day and Z number with
        // bars: tenant T1 and number 12 give T1|ddMMyyyy|12 with the day's digits in the middle.
        TdmEODClose(m_till).BuildHourlyExport(list, in.store, in.counter, QString(), QString(),
                                              tenant + S("|") + dd + mm + yyyy + S("|") + QString::number(in.zNumber),
                                              false);
        break;
    case 5: list << tenant + S(",") + day.toString(S("ddMMyyyy")) + S(",") + two(net); break;
    case 7:
        // This record has no separators, so its parts are told apart by position. The amount is
        // padded to eight digits before the point: 1234.50 becomes 00001234.50.
        list << S("D") + tenant.trimmed() + yyyy + mm + dd + FormatFloat(S("00000000.00"), (net - tax).ToDouble());
        break;
    case 8: {
        // The terminal as registered; a till without its registration read
        // is the counter itself.
        const QString terminal = m_till.Settings.Session.TerminalInfo.Terminal.trimmed();
        TdmEODClose(m_till).BuildSalesRecordExport(
            list, in.store, terminal.isEmpty() ? in.counter : terminal, m_till.System.UserID, m_till.System.ShiftCode,
            tenant, day.toString(S("yyyyMMdd")), S("%1").arg(in.zNumber % 9999, 4, 10, QLatin1Char('0')));
        break;
    }
    case 9:
        TdmEODClose(m_till).BuildGstCsvExport(list, in.store, in.counter, QString(), QString(), tenant,
                                              day.toString(S("dd/MM/yyyy")));
        break;
    default: break;
    }
}

TZReading TZReadingBuilder::BuildZReport(const TZReadingInput &in) {
    // The setting governs only this progress message; the report is built in either case.
    if (m_settings.PrintShiftReport) m_progress.ShowProgress(S("Generating Shift Report..."));
    TDatabase &front = m_till.BackEnd.DBGavo;
    const bool bir = m_settings.EnableBir;
    const bool zeroSkip = m_settings.ZeroSkip;
    const TFigures fig(m_till.Settings.Formats.AmtPicture);
    const QString &store = in.store;
    const QString &counter = in.counter;
    // An empty shift and an empty operator select the whole day, and the names keep the argument
    // lists below readable.
    const QString noShift, noOperator;

    TdmEODClose dm(m_till);

    // Gather: the day's tenders (every shift and every cashier), then its
    // pay codes, totalisers and rounding brought up to date and read.
    const std::vector<closing::TTender> tenders =
        closing::Tenders(front, {store, counter, counter, noShift, noOperator});

    // This and the next two updates must be finished before Pos_PayCode is read below; otherwise
    // the map would hold figures from before the refresh.
    dm.UpdatePayCodes(store, counter, noShift, noOperator);

    UpdateDayTotalisers(store, counter);

    // The day's figures take the rounding from its pay-code row.
    const TdmEODClose::TRounding dayRounding = dm.UpdateRoundingTotal(store, counter, counter, noOperator, noShift);

    TZReading reading;
    TQuery tblPayCode(S("tblPayCode"));
    const TPayCodeRows rows = PayCodeRows(front, store, counter);
    // Rows of zero are not filtered out here, whatever zero skip says, because the map also feeds
    // the interface records and the closing record. Zero skip is applied when the rows are
    // printed.
    Bind(tblPayCode, front,
         S("Select * from Pos_PayCode Where PC_STORE = :store and PC_CTRNO = :counter order by PC_CODE"),
         {rows.store, rows.counter});
    tblPayCode.Open();
    for (tblPayCode.First(); !tblPayCode.Eof(); tblPayCode.Next()) {
        TPayCodeTotal t;
        t.desc = tblPayCode.FieldByName(S("PC_DESC"))->AsString();
        t.count = NullAsZero(tblPayCode.FieldByName(S("PC_COUNT"))->Value());
        t.amount = NullAsZero(tblPayCode.FieldByName(S("PC_AMOUNT"))->Value());
        // Codes are trimmed because the lookups use the bare code; a key with padding would never
        // be found and would read as zero.
        reading.totals.insert(tblPayCode.FieldByName(S("PC_CODE"))->AsString().trimmed(), t);
    }

    // Compute: the day's figures.
    const TPayCodeTotals &pc = reading.totals;
    auto amt = [&pc](const char *code) { return Money(pc.value(S(code)).amount); };
    const closing::TReadingFigures figures = closing::FiguresOf(pc, bir, m_settings.EnableIndiaGst);
    const closing::TSalesTotals &totals = figures.totals;
    // Despite its name this is the item count of the figures, used below as the divisor of the
    // average.
    const double taxCount = figures.itemCount;
    const Currency rounding = totals.rounding;
    const Currency totalSales = totals.Sales();
    const bool taxInPrice = closing::TaxInPrice();
    const closing::TMoneyText money = [&fig](Currency v) { return fig.Amount(v); };

    // Render: the text, with the sections that read their own sums.
    QStringList &r = reading.lines;
    const QString blank = closing::Rule(QLatin1Char(' '));
    const QString dashes = closing::Rule();

    // Header.
    closing::AddHeaderLines(r, bir, m_settings.BirHeader, in.shopLine);
    r << blank;
    if (bir) r << S("Z-READING");
    r << PadRight(S("EOD CLOSING REPORT"), 40);
    if (bir) r << closing::Row(S("Z-COUNTER"), 24, {{S("Z") + PadNumber(in.zNumber, 6), 16}});
    r << S("CLOSE DATE  : ") + in.closeDate.toString(S("dd-MM-yyyy"));
    r << S("STORE ID    : ") + store;
    r << S("TERMINAL ID : ") + in.terminal;
    r << dashes;

    // Totals.
    closing::AddSalesTotals(r, totals, bir, zeroSkip, taxInPrice, money);

    // Called once the totals are loaded; it adds nothing to the text, so its place among the
    // printed blocks does not matter.
    FillInterfaceRecords(in, reading);

    // Payment collection.
    r << blank << closing::Title(S("PAYMENT COLLECTION"));
    // The tenders were gathered before the pay codes were refreshed. The call returns the sum of
    // all payments and the cash part, which the drawer block needs.
    const closing::TCollection collected = closing::AddTenderRows(r, dm, front, tenders, m_settings, in.printEdc,
                                                                  {store, counter, noOperator, S("[ALL]")}, money);
    const Currency collection = collected.total;
    Currency cashCollection = collected.cash;
    r << dashes << TotalRow(fig.Amount(collection));
    // With this setting the drawer counts every tender and not just cash. For a collection of
    // 1000.00 with 600.00 in cash, the drawer starts at 1000.00, and its first and last labels
    // change to match.
    if (m_settings.PrintTotalInDrawer) cashCollection = collection;

    dm.AddRoundingSection(r, dayRounding);

    closing::AddVoucherCollections(r, front, {store, counter, counter, noShift, noOperator}, money);
    closing::AddDiscountTotalizer(r, pc, bir, zeroSkip, money);

    dm.AddVoucherSection(r, store, counter, noOperator, S("[ALL]"), false);

    tblPayCode.Close();
    tblPayCode.Open();
    if (bir)
        dm.AddBirTaxSummary(tblPayCode, r, zeroSkip, false);
    else
        dm.AddTaxSummary(tblPayCode, r, zeroSkip, false);

    closing::AddAnalysisSections(r, dm, m_settings, {store, counter, noShift, TdmEODClose::TScope::Day}, zeroSkip);

    // Every totaliser row of the day, in the table's order.
    for (tblPayCode.First(); !tblPayCode.Eof(); tblPayCode.Next()) {
        if (tblPayCode.FieldByName(S("PC_TYPE"))->AsString().trimmed() != QLatin1String("T")) continue;
        const QString code = tblPayCode.FieldByName(S("PC_CODE"))->AsString().trimmed();
        // A row of type T must also pass this check by code, a test the shift reading does not
        // make for its own totaliser rows.
        if (!dm.PayCodeListed(false, code)) continue;
        const double count = NullAsZero(tblPayCode.FieldByName(S("PC_COUNT"))->Value());
        const double amount = NullAsZero(tblPayCode.FieldByName(S("PC_AMOUNT"))->Value());
        // Under zero skip a row needs both a count and an amount; one of them alone does not get
        // it printed.
        if (zeroSkip && (count == 0 || amount == 0)) continue;
        r << StandardRow(tblPayCode.FieldByName(S("PC_DESC"))->AsString(), CountText(count), fig.Amount(amount));
    }
    tblPayCode.Close();

    // A day without items prints no average, which also avoids dividing by zero.
    if (!bir && taxCount != 0)
        r << StandardRow(S("AVERAGE PER ITEM"), FormatFloat(S("#0"), taxCount),
                         fig.Amount(totalSales.ToDouble() / taxCount));
    if (!in.epayLine.trimmed().isEmpty()) r << in.epayLine;
    r << kCrLf;

    // The drawer.
    auto drawerRow = [&](const char *label, Currency v) {
        return closing::RightRow(S(label), 26, {{fig.Amount(v), 14}});
    };
    // The drawer is carried along as each row prints. A start of 1000.00 with 100.00 received,
    // 30.00 paid out, 500.00 dropped and 5.00 short ends at 565.00.
    Currency drawer = cashCollection;
    r << drawerRow(m_settings.PrintTotalInDrawer ? "TOTAL COLLECTION" : "CASH COLLECTION", cashCollection);
    r << drawerRow("+ RECEIVE AMOUNT", amt("RA"));
    drawer += amt("RA");
    r << drawerRow("-       PAID OUT", amt("PO"));
    drawer -= amt("PO");
    r << drawerRow("-      SAFE DROP", amt("SD"));
    drawer -= amt("SD");
    r << drawerRow("+/-   OVER/SHORT", Money(in.dayOverShort));
    // The over or short is signed and is part of the drawer here, unlike in the shift reading,
    // where it is only the difference to the declared cash.
    drawer += Money(in.dayOverShort);
    r << dashes;
    r << drawerRow(m_settings.PrintTotalInDrawer ? "TOTAL IN DRAWER" : "CASH IN DRAWER", drawer);
    r << blank;

    if (bir) {
        // The beginning balance: net sales and rounding of the counter's
        // earlier closed days.
        const Currency begin = closing::ClosedDaysSales(m_till.BackEnd.dbGavStkData, store, counter, in.closeDate);
        TQuery range;
        Bind(range, front,
             S("Select COALESCE(MIN(SALES_RCPTNO),0) CI_STRRCPTNO, COALESCE(MAX(SALES_RCPTNO),0) CI_ENDRCPTNO from "
               "POS_SALES Where sales_store = :store and sales_CtrNo = :counter"),
             {store, counter});
        // The aggregate query returns one row even without sales, with COALESCE giving 0 for both
        // numbers, so the fields can be read directly.
        range.Open();
        // Rounding is added to the day's sales because the beginning balance includes it too;
        // without it the balances would not carry on from day to day.
        closing::AddBirBalances(r, m_settings, begin, totalSales + rounding, NullToInt64(range.Fields(0)->Value()),
                                NullToInt64(range.Fields(1)->Value()), money);
    }

    closing::AddFooter(r, in.userName, bir, m_settings.BirFooter);
    return reading;
}

void TZReadingBuilder::SaveZReport(const TZReading &reading, const QDate &closeDate) {
    // The text is encoded once, in the system's local 8-bit encoding, so both files receive the
    // same bytes.
    const QByteArray bytes = reading.text().toLocal8Bit();
    auto write = [&bytes](const QString &path) {
        QFile f(path);
        // Truncating replaces an existing file. A write that takes fewer bytes than given counts
        // as a failure, just like a file that cannot be opened, and raises.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            throw EPosError(S("Cannot write ") + QDir::toNativeSeparators(path));
    };
    // The result is not tested here, since a missing folder makes the write on the next line raise
    // anyway.
    QDir().mkpath(AppFile(S("Log")));
    write(AppFile(S("Log/TmpClose.Txt")));
    // Each month has its own folder, named by four-digit year, M and two-digit month. The fifth
    // day goes to EOD05.TXT in it, and saving the same date again replaces that file.
    const QString folder = AppFile(S("Log/EOD/%1M%2")
                                       .arg(closeDate.year(), 4, 10, QLatin1Char('0'))
                                       .arg(closeDate.month(), 2, 10, QLatin1Char('0')));
    if (!QDir().mkpath(folder)) throw EPosError(S("Cannot create ") + folder);
    write(folder + S("/EOD%1.TXT").arg(closeDate.day(), 2, 10, QLatin1Char('0')));
}

void TZReadingBuilder::ZeroPayCodes(const QString &store, const QString &counter) {
    TDatabase &db = m_till.BackEnd.DBGavo;
    // A blank counter means the whole table: the rows of every store and counter go to zero, and
    // the store argument is not looked at.
    if (counter.trimmed().isEmpty()) {
        db.ExecSQL(S("Update Pos_PayCode Set Pc_Count = 0 ,Pc_Amount = 0"));
        return;
    }
    const TPayCodeRows rows = PayCodeRows(db, store, counter);
    db.ExecSQL(S("Update Pos_PayCode Set Pc_Count = 0 ,Pc_Amount = 0 Where PC_STORE = ? and PC_CTRNO = ?"),
               {rows.store, rows.counter});
}

void TZReadingBuilder::UpdateCloseInfo(const TZReadingInput &in, const TZReading &reading) {
    m_progress.ShowProgress(S("Updating Summary Data..."));
    // These zeros stand when the procedure returns no row at all.
    QVariant first = 0, last = 0, discByMoney = 0.0, subtotalDisc = 0.0;
    {
        TQuery q(S("qryTempGAVO"));
        Bind(q, m_till.BackEnd.DBGavo, S("Select * from PRCGETCLOSERPT( :store , :counter )"), {in.store, in.counter});
        q.Open();
        if (!q.IsEmpty()) {
            // A column the procedure does not return is treated like a NULL one: either gives the
            // zero passed in, so the update always has a value to bind.
            auto value = [&q](const char *name, const QVariant &zero) {
                const TField *f = q.FindField(S(name));
                return f == nullptr || f->IsNull() ? zero : f->Value();
            };
            first = value("OSTRRCPTNO", 0);
            last = value("OENDRCPTNO", 0);
            discByMoney = value("OSUMDISCMNY", 0.0);
            subtotalDisc = value("OSUBDISCMNY", 0.0);
        }
    }
    TDatabase &stk = m_till.BackEnd.dbGavStkData;
    const QVariantList key = {in.store, in.counter, in.closeDate};
    // The update below cannot create the record, and on a missing one it would change nothing and
    // report nothing. Counting first turns that case into an error before anything is written.
    const int rows = NullToInt(stk.SelectValue(
        S("Select Count(*) from Pos_CloseInfo Where ci_Store = ? and ci_CtrNo = ? and ci_CloseDate = ?"), key));
    if (rows == 0) throw EPosError(S("Closing Record Not Found !") + kCrLf + S("System Abort !"));

    // The day's figures as the reading took them, before the pay codes went
    // back to zero; a code without a row counts as zero.
    auto a = [&reading](const QString &code) { return Money(reading.totals.value(code).amount).ToDouble(); };
    QStringList sets;
    QVariantList values;
    // Column and value are added in one step, so the nth question mark always matches the nth
    // value.
    auto set = [&](const char *column, const QVariant &v) {
        sets << S(column) + S(" = ?");
        values << v;
    };
    set("CI_STRRCPTNO", first);
    set("CI_ENDRCPTNO", last);
    set("CI_NETSALES", a(S("NSALES")));
    set("CI_Gross", a(S("GS")));
    set("CI_SumDiscByMny", discByMoney);
    set("CI_SubTotalDiscMny", subtotalDisc);
    set("CI_Premium", a(S("PRM")));
    set("CI_DepAmt", a(S("SP")));
    set("CI_Prepaid", a(S("PP")));
    set("CI_DebtPaid", a(S("DB")));
    set("CI_PaidOut", a(S("PO")));
    set("CI_ItemVoid", a(S("IV")));
    set("CI_TransVoid", a(S("TV")));
    set("CI_Refund", a(S("SR")));
    set("CI_AllVoid", a(S("AV")));
    set("CI_ResetNo", in.zNumber);
    set("CI_HouseBon", a(S("HB")));
    // The numbered columns are built in loops because set takes a fixed column name. Slot 2 puts
    // TA2 into CI_TAXABLEAMT2, and each loop must add to both lists just as set does.
    for (int i = 1; i <= 4; ++i) {
        sets << S("CI_TAXABLEAMT%1 = ?").arg(i);
        values << a(S("TA%1").arg(i));
    }
    for (int i = 1; i <= 4; ++i) {
        sets << S("CI_TAX%1 = ?").arg(i);
        values << a(S("TAX%1").arg(i));
    }
    for (int i = 1; i <= 4; ++i) {
        sets << S("CI_TAXEXEMPT%1 = ?").arg(i);
        // The exempt column takes the TEXMT figure of the slot, not the TEX total row that is
        // written beside it.
        values << a(S("TEXMT%1").arg(i));
    }
    set("CI_TotRounding", a(S("TRD")));
    set("CI_OverShort", Money(in.dayOverShort).ToDouble());
    // Appends the three key values one by one behind the column values, because the conditions of
    // the WHERE clause come last in the statement.
    values << key;
    stk.ExecSQL(S("Update Pos_CloseInfo set ") + sets.join(S(" ,")) +
                    S(" Where ci_Store = ? and ci_CtrNo = ? and ci_CloseDate = ?"),
                values);
}
