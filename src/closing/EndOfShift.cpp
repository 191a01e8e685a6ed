/*
 * Runs the end of shift of one counter: it reads the shift's totals into an X reading, keeps that
 * reading, records the closing, prints and starts the e-payment program. The constructor loads
 * settings, shifts, users and money notes; Run then checks the choice and calls ReadShift,
 * StoreReading, WriteActivity, PrintReading and StartEpayProgram in that order, with a TRun
 * carrying the data between them. m_ran allows one closing for each object, and m_shiftClosed
 * separates failures that stop the run from those that are only told. A preview goes through
 * ReadShift alone and may be repeated until a closing is begun.
 */
#include "closing/EndOfShift.h"

#include "closing/CloseOut.h"
#include "closing/ClosingFiles.h"
#include "closing/ClosingRules.h"
#include "closing/ReadingBlocks.h"
#include "closing/ShiftEpayPosting.h"
#include "closing/ShiftTotalisers.h"
#include "closing/dm_EODClose.h"
#include "devices/CashDrawer.h"
#include "devices/TillContext.h"
#include "payment/MultiCurrencyTender.h"
#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/clock/Clock.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"
#include "platform/data/TableRows.h"
#include "platform/ini/IniFile.h"
#include "platform/money/NumberPicture.h"
#include "platform/process/Process.h"
#include "platform/ui/UiService.h"
#include "shell/FileRoutines.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "shell/KelvKeys.h"

#include <QDir>
#include <QFile>

namespace {

// Used both as the INI section of the shift keys and as the OR_CODE of the activity row, so a
// change would touch stored rows as well as the settings.
const QString kEos = QStringLiteral("EOS");
const QString kFront = QStringLiteral("FRONT POS SETTING");
const QString kClosing = QStringLiteral("CLOSING REPORT");

// The reading's line of the shift's e-payment sales when there are none.
QString NoEpayLine() { return PadRight(S("TOTAL EPAY"), 20) + PadLeft(S("0"), 6) + PadLeft(S("0.00"), 14); }

// A money value as a plain decimal text without trailing zeros ("20",
// "0.05"), as the declaration takes a note's value.
QString ValueText(const QVariant &v) {
    // Four decimals are written first and then cut back: 20.0000 loses its zeros and then its
    // point and becomes 20, while 0.0500 becomes 0.05.
    QString text = Currency::FromDouble(v.toDouble()).ToString(4);
    // Zeros may go only behind a decimal point; without this test a plain 100 would shrink to 1.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    return text;
}

// The shift description as part of a file name: no folder separator, no
// character a file name cannot hold, no run of dots that could name a
// folder above.
QString FileNamePart(const QString &text) {
    // Characters are replaced first and runs of dots afterwards: "../X" becomes ".._X" and then
    // "__X". Different descriptions can end up alike, as "A/B" and "A:B" both give "A_B" and so
    // share one log file.
    QString out;
    for (const QChar c : text) {
        const bool bad = c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\:*?\"<>|").contains(c);
        out += bad ? QLatin1Char('_') : c;
    }
    while (out.contains(S(".."))) out.replace(S(".."), S("_"));
    return out;
}

// A transaction the run finds open on the front database when it ends its
// reading work (the e-payment posting's) is undone, whatever way it leaves.
class TReadingTransaction {
public:
    // Remembers whether a transaction was already open. If so, it belongs to someone else and Undo
    // leaves it alone.
    explicit TReadingTransaction(TDatabase &db) : m_db(db), m_hadOne(db.InTransaction()) {}
    // Covers the early returns and exceptions of Run. It also runs at the normal end of the try
    // block, after WriteActivity, so whatever must last has to be committed on the front database
    // by then.
    ~TReadingTransaction() { Undo(); }
    void Undo() {
        if (m_hadOne || !m_db.InTransaction()) return;
        try {
            // The exception must not leave this function: it can run from the destructor while
            // another exception is under way, and that would end the program.
            m_db.Rollback();
        } catch (const std::exception &e) {
            qWarning("End of shift: rollback failed: %s", e.what());
        }
    }

private:
    TDatabase &m_db;
    bool m_hadOne;
};

} // namespace

// Everything one run passes between its steps. What the cashier picked and what the queries select
// are kept apart: with operator 07 and all operators ticked, operatorText stays 07 for the
// activity row while operatorId is empty and widens the selection. shiftOfDescription and
// shiftCode form the same kind of pair.
struct TEndOfShift::TRun {
    TEndOfShiftChoice choice;
    QString operatorText; // the accepted operator code; empty: all operators
    QString operatorId;   // empty when every operator is read
    QString shiftOfDescription;
    QString shiftCode; // empty when every shift is read
    QString shiftDescription;
    int xNumber = 0;
    TXReadingInput input;
    TXReading reading;
};

// Loads what the screen offers before the first run. The back end has to be connected first, since
// shifts, users and notes all come from its office database.
TEndOfShift::TEndOfShift(const TTillContext &till, IEndOfShiftView &view) : m_till(till), m_view(view) {
    TdmFBackEnd &be = m_till.BackEnd;
    if (!be.DatabasesConnected()) be.ConnectDatabases();
    TDatabase &app = be.dbGavAppData;
    const TIniFile &kelv = *m_till.Settings.Paths.KelvIniFile;
    m_view.SetEpayLine(QString());

    m_store = m_till.System.StoreCode.trimmed();
    m_counter = m_till.System.CounterCode.trimmed();
    // Fixed when the screen is made. The e-payment posting, the reading and OR_DATE use this day
    // even if the run happens after midnight, while OR_DATETIME takes the clock.
    m_reportDate = Clock::Today();

    TEndOfShiftSettings &s = m_settings;
    // Read before the rest, because printEdcDetail, indiaGst and print80 below are copied from it.
    s.reading = ReadXReadingSettings(kelv, m_till.Settings.Paths.AppPath);
    s.withDecimals = ReadKelvBool(&kelv, kFront, S("NUMBER WITH DECIMAL PLACES"), true);
    s.printEdcDetail = s.reading.common.PrintEdcDetail;
    s.cashierFilter = ReadKelvString(&kelv, kEos, S("CASHIER_FILTER"), QString());
    s.multiCurrency = ReadKelvBool(&kelv, kFront, S("ENABLE_MULTI_CURRENCY_CHANGE"), false);
    s.multiCurrencyKeys = payment::ReadMultiCurrencyShortcuts(kelv);
    s.indiaGst = s.reading.common.EnableIndiaGst;
    s.showOnlyDeclaration = ShowOnlyDeclaration(kelv, m_till.System.UserGroup);
    s.autoShiftRunning = ReadKelvBool(&kelv, kClosing, S("AUTO_SHIFT_RUNNING"), false);
    s.lockOperatorShift = ReadKelvBool(&kelv, kClosing, S("EOS_LOCK_OPER_SHIFT"), false);
    s.touchScreen = ReadKelvBool(&kelv, kFront, S("ENABLE TOUCHSCREEN"), false);
    s.print80 = s.reading.common.ReceiptColumn == 80;

    // The order by code matters later: Run takes the first shift whose description matches, so of
    // two shifts with the same description the lower code is closed.
    for (const QVariantList &r :
         SelectRows(app, S("Select M_CODE, M_DESC, M_STARTTIME, M_ENDTIME from MAS_SHIFT Order By M_CODE")))
        m_shifts.append({r[0].toString().trimmed(), r[1].toString().trimmed(), r[2], r[3]});

    {
        TQuery tblUser(S("tblUser"));
        closing::Bind(tblUser, app, S("Select M_CODE, M_DESC, M_CARDID, M_USERGROUP from MAS_USER Order By M_CODE"),
                      {});
        tblUser.Open();
        // Applied to the opened data set rather than put into the SQL. Users it hides never enter
        // m_users, and an operator code typed on the screen is checked against that list.
        if (!s.cashierFilter.trimmed().isEmpty()) tblUser.SetFilter(s.cashierFilter);
        for (tblUser.First(); !tblUser.Eof(); tblUser.Next()) {
            // m_users and m_userNames run in parallel, and UserName finds the name by the index of
            // the code. Append to both or to neither.
            m_users.append({tblUser.FieldByName(S("M_CODE"))->AsString().trimmed(),
                            tblUser.FieldByName(S("M_CARDID"))->AsString().trimmed()});
            m_userNames << tblUser.FieldByName(S("M_DESC"))->AsString().trimmed();
        }
    }

    // An office database of an earlier version has no notes to count.
    if (app.TableExists(S("MAS_MONEYNOTE"))) {
        for (const QVariantList &r : SelectRows(app, S("Select M_DESC, M_RATE from MAS_MONEYNOTE Order By M_RATE"))) {
            // The declaration has a fixed number of rows. Notes come in ascending order of value,
            // so with too many of them the highest are left out.
            if (m_notes.size() == size_t(TEosDeclaration::Rows)) break;
            m_notes.push_back({r[0].toString().trimmed(), ValueText(r[1])});
        }
    }

    // Has to come before the preselection, which reads EOS_SHIFT_CLOSED: after a run that stopped
    // between the activity row and the settings, that key would still name an older shift.
    m_till.BackEnd.ReconcileShiftKeys(m_store, m_counter);
    m_offeredShift = PreselectEosShift(m_shifts, Clock::Now(), s.autoShiftRunning,
                                       kelv.ReadString(kEos, S("EOS_SHIFT_CLOSED"), QString()).trimmed(),
                                       m_till.System.ShiftCode.trimmed());

    // The folder changes with the month and the name with the counter and day: counter 02 on the
    // fifth gives a name starting with 02_EOS05_. StoreReading adds the shift description and the
    // extension.
    const QDate today = m_reportDate;
    const QString folder = S("Log/EOS/") + today.toString(S("yyyy")) + QLatin1Char('M') + today.toString(S("MM"));
    files::MakeFolder(AppFile(folder));
    m_logName = folder + QLatin1Char('/') + m_counter + S("_EOS") + today.toString(S("dd")) + QLatin1Char('_');

    if (s.lockOperatorShift) m_lockedOperator = m_till.System.UserID.trimmed();
}

TEndOfShift::~TEndOfShift() = default;

QString TEndOfShift::LogFilePrefix() const { return AppFile(m_logName); }

// Gives an empty name for an unknown code and for the empty code that stands for all operators.
// The comparison is exact, and the codes were trimmed when loaded.
QString TEndOfShift::UserName(const QString &code) const {
    for (qsizetype i = 0; i < m_users.size(); ++i)
        if (m_users[i].Code == code) return m_userNames.value(i);
    return QString();
}

// Makes a fresh declaration on each call. Without multi-currency it holds the local notes alone
// and the settings of the foreign currencies are not read.
TEosDeclaration TEndOfShift::NewDeclaration() const {
    TEosDeclaration d(m_settings.withDecimals, m_settings.multiCurrency);
    d.SetLocalNotes(m_notes);
    if (!m_settings.multiCurrency) return d;
    const TEosDeclarationSettings foreign = ReadEosDeclarationSettings(m_till.System.EOSDeclarationIni);
    TDatabase &app = m_till.BackEnd.dbGavAppData;
    int group = 2;
    for (const TEosCurrencySettings *c : {&foreign.Currency1, &foreign.Currency2}) {
        std::optional<TEosExchangeRow> rate;
        if (c->Enabled) rate = ReadEosExchangeRow(app, c->Code);
        // Called for a switched-off currency too, with an empty rate, so Currency1 is always group
        // 2 and Currency2 group 3.
        d.SetForeignGroup(group++, *c, rate);
    }
    return d;
}

// ---------------------------------------------------------------- the run

TEndOfShiftOutcome TEndOfShift::Run(const TEndOfShiftChoice &choice, bool preview) {
    // Once a closing was begun, both another closing and a preview are refused on this object.
    if (m_ran) return TEndOfShiftOutcome::NotStarted;
    TRun run;
    run.choice = choice;

    // Only a user the screen offers, or every operator: anything else would
    // name a cashier in the reading, the activity row and the e-payment
    // program's end of day that the cashier filter never offered.
    m_view.SetOperatorHint(UserName(m_lockedOperator.isEmpty() ? choice.operatorText : m_lockedOperator));
    if (!m_lockedOperator.isEmpty()) {
        run.operatorText = m_lockedOperator;
    } else {
        const TEosOperatorCheck check = CheckEosOperator(m_users, choice.operatorText);
        if (!check.Accepted) {
            ui::ShowInfo(check.Message);
            return TEndOfShiftOutcome::NotStarted;
        }
        run.operatorText = check.OperatorCode;
    }
    run.operatorId = choice.allOperators ? QString() : run.operatorText;

    run.shiftDescription = choice.shiftDescription.trimmed();
    for (const TEosShift &shift : m_shifts) {
        // The test for an empty description keeps a shift without one from matching an empty
        // choice.
        if (!run.shiftDescription.isEmpty() && shift.Desc == run.shiftDescription) {
            run.shiftOfDescription = shift.Code;
            break;
        }
    }
    // A real shift is required even when all shifts are read, because the activity row and the
    // e-payment program are given its code.
    if (run.shiftOfDescription.isEmpty()) {
        ui::ShowInfo(S("Shift not found !"));
        return TEndOfShiftOutcome::NotStarted;
    }
    run.shiftCode = choice.allShifts ? QString() : run.shiftOfDescription;
    // A shift chosen by mistake (the one the clock is in, not the one sold
    // in) would be closed empty: the cashier is asked first.
    if (!preview && !choice.allShifts && !ShiftHasSales(run) &&
        !ui::Confirm(S("No Sales In Shift ") + run.shiftDescription + S(" !\nClose It Anyway ?")))
        return TEndOfShiftOutcome::NotStarted;

    m_view.EnableButtons({false, false, false});
    // Set before the work begins, so a closing that fails halfway is not tried again with this
    // object. A preview leaves it unset.
    if (!preview) m_ran = true;
    const TEndOfShiftControls stopped{preview, true, m_shiftClosed};
    try {
        // Must be created before ReadShift, whose e-payment posting can open the transaction it is
        // there to undo.
        TReadingTransaction transaction(m_till.BackEnd.DBGavo);
        // ReadShift has already told the cashier the reason when it returns false, so no message
        // follows here.
        if (!ReadShift(run)) {
            m_view.EnableButtons(stopped);
            return preview ? TEndOfShiftOutcome::NotStarted : TEndOfShiftOutcome::Stopped;
        }
        // The reading is made: the e-payment sales it took in leave the
        // sale tables before anything else is written.
        transaction.Undo();
        // A preview ends with the reading shown on the screen. No log file, journal entry,
        // activity row or next number has been written for it.
        if (preview) {
            m_view.EnableButtons(stopped);
            return TEndOfShiftOutcome::NotStarted;
        }
        StoreReading(run);
        // The activity row is what closes the shift; the settings follow it
        // in one save, and follow it at the next start when a stop came in
        // between (TdmFBackEnd::ReconcileShiftKeys).
        WriteActivity(run);
        m_xNumber = run.xNumber;
        // Set before the settings are saved. When that save fails, the handlers below see a closed
        // shift and go on to printing instead of reporting a stopped run.
        m_shiftClosed = true;
        // After reading number 12 the next number becomes 13. EOS_SHIFT_CLOSED is left empty when
        // all shifts were read, as shiftCode is empty then.
        m_till.Settings.Paths.KelvIniFile->WriteStrings(kEos, {{S("EOS_NEXT_NO"), QString::number(run.xNumber + 1)},
                                                               {S("EOS_SHIFT_RESET"), S("1")},
                                                               {S("EOS_SHIFT_CLOSED"), run.shiftCode}});
    } catch (const EAbort &) {
        // An abort shows no message of its own. After the closing it is passed over, and printing
        // follows.
        if (!m_shiftClosed) {
            m_view.EnableButtons(stopped);
            return preview ? TEndOfShiftOutcome::NotStarted : TEndOfShiftOutcome::Stopped;
        }
    } catch (const std::exception &e) {
        ui::ShowError(files::FailureText(e));
        // Once the number has moved on, the reading of that number is kept:
        // the shift counts as closed.
        if (!m_shiftClosed) {
            m_view.EnableButtons(stopped);
            return preview ? TEndOfShiftOutcome::NotStarted : TEndOfShiftOutcome::Stopped;
        }
    }

    // The shift is closed from here; what fails now is told and leaves it so.
    m_view.EnableButtons({false, true, true});
    // Prints from the file StoreReading has just written. The result is not needed, because a
    // failed printout does not reopen the shift.
    PrintReading(choice.kickDrawer, choice.print80, AppFile(S("Log/EOSClose.txt")));
    StartEpayProgram(run);
    ui::ShowInfo(S("Shift End Closing Completed !"));
    return TEndOfShiftOutcome::Closed;
}

// Counts the sales of the shift not yet closed, narrowed to the operator when one is chosen. It
// runs before the e-payment posting, so a shift that sold only by e-payment brings up the question
// too.
bool TEndOfShift::ShiftHasSales(const TRun &run) {
    QString sql = S("Select count(*) from POS_SALES Where SALES_STORE = ? and SALES_CTRNO = ? and SALES_SHIFT = ? "
                    "and SALES_CLOSEDATE is null");
    QVariantList params{m_store, m_counter, run.shiftOfDescription};
    if (!run.operatorId.isEmpty()) {
        sql += S(" and SALES_OPERID = ?");
        params << run.operatorId;
    }
    try {
        return m_till.BackEnd.DBGavo.SelectValue(sql, params).toInt() > 0;
    } catch (const std::exception &) {
        return true; // the run itself tells what is wrong with the database
    }
}

// Builds the reading in steps that depend on each other: e-payment sales first, then the totals
// over all sales, then the pay codes and figures, then the text. On false the caller still undoes
// the e-payment posting.
bool TEndOfShift::ReadShift(TRun &run) {
    TdmFBackEnd &be = m_till.BackEnd;
    TDatabase &front = be.DBGavo;
    const bool bir = m_settings.reading.common.EnableBir;
    TdmEODClose dm(m_till);
    dm.ClearTempReport();

    if (QFile::exists(AppFile(S("Epay/EPAY.FDB")))) {
        m_view.SetEpayLine(QString());
        // Closed and opened again so that the posting sees what the e-payment program has written
        // since the last connection.
        be.DBEpay.Close();
        try {
            be.DBEpay.Open();
        } catch (const std::exception &e) {
            ui::ShowError(files::FailureText(e) + QLatin1Char('\n') + S("Please Try Again"));
            return false;
        }
    }
    QString epayLine;
    if (be.DBEpay.Connected()) {
        // Comes before the totals are selected, so that the posted e-payment sales are counted
        // among the shift's sales. Run takes them out again once the reading is built.
        const TShiftEpayPosting posting = PostShiftEpaySales(
            be.DBEpay, front,
            {m_store, m_counter, run.shiftCode, run.operatorId, m_reportDate, m_till.System.DefaultPriceLevel});
        if (posting.posted) epayLine = posting.totalLine;
        // A home with e-payment tells a shift without its sales by a line of
        // nothing; a home without it has no e-payment line at all.
        if (epayLine.trimmed().isEmpty()) epayLine = NoEpayLine();
    }
    m_view.SetEpayLine(epayLine);

    std::vector<QVariantList> summary;
    try {
        // The counter is given twice, as start and end of a range. Only whether a row comes back
        // matters here; the contents are not used further on.
        summary = SelectRows(front, S("Select * from PrcSumPy(?, ?, ?, ?, ?)"),
                             {m_store, m_counter, m_counter, run.shiftCode, run.operatorId});
    } catch (const std::exception &e) {
        ui::ShowError(files::FailureText(e));
        return false;
    }
    if (summary.empty()) {
        ui::ShowInfo(S("No record to print !"));
        return false;
    }

    // The number is only taken here; it moves on once the reading is kept.
    run.xNumber = be.ReconcileShiftKeys(m_store, m_counter);

    // From here to the call of payCodes the order is fixed. The pay-code rows are brought up to
    // date, the totalisers and the rounding follow, and only then are the rows read; an earlier
    // read would give figures without the later parts.
    dm.UpdatePayCodes(m_store, m_counter, run.shiftCode, run.operatorId);

    // Store and counter stand twice because the selection takes ranges. An empty shift code or
    // operator ID means all of them.
    const TShiftSelection selection{m_store, m_store, m_counter, m_counter, run.shiftCode, run.operatorId};
    TShiftTotalisers totalisers(m_till, bir);
    totalisers.EnsureShiftPayCodeRows(selection);
    totalisers.SumShiftTaxExemptions(selection);
    if (bir) totalisers.SumShiftSeniorPwdDiscounts(selection);
    totalisers.SumShiftTaxTotals(selection);

    // Reads the finished pay-code rows of this counter, leaving out the CID row. Null counts and
    // amounts become 0, so a row without figures adds nothing.
    auto payCodes = [&] {
        TPayCodeTotals pc;
        const closing::TPayCodeRows rows = closing::PayCodeRows(front, m_store, m_counter);
        for (const QVariantList &r : SelectRows(front,
                                                S("Select PC_CODE, PC_COUNT, PC_AMOUNT from Pos_PayCode Where "
                                                  "PC_STORE = ? and PC_CTRNO = ? and PC_CODE <> ?"),
                                                {rows.store, rows.counter, S("CID")}))
            pc.insert(r[0].toString().trimmed(),
                      {QString(), r[1].isNull() ? 0.0 : r[1].toDouble(), r[2].isNull() ? 0.0 : r[2].toDouble()});
        return pc;
    };
    TXReadingInput &in = run.input;
    // The shift's total rounding, kept in its pay-code row, which the figures
    // take.
    in.rounded = dm.UpdateRoundingTotal(m_store, m_counter, m_counter, run.operatorId, run.shiftCode);
    const closing::TReadingFigures f = closing::FiguresOf(payCodes(), bir, m_settings.indiaGst);
    in.gross = f.totals.gross.ToDouble();
    in.discount = f.totals.discount.ToDouble();
    in.premium = f.totals.premium.ToDouble();
    in.taxTotal = f.totals.taxTotal.ToDouble();
    in.itemCount = f.itemCount;
    in.rounding = f.totals.rounding.ToDouble();
    in.vatAmount = f.totals.vat.ToDouble();

    in.selection = selection;
    // Taken from the choice and not from the selection, so the reading can name the accepted
    // operator even when the figures cover all of them.
    in.operatorText = run.operatorText;
    in.operatorName = UserName(run.operatorText);
    in.shiftDescription = run.shiftDescription;
    in.reportDate = m_reportDate;
    in.xNumber = run.xNumber;
    in.shopLine = m_till.System.ShopName;
    in.userName = m_till.System.UserName;
    in.showOnlyDeclaration = m_settings.showOnlyDeclaration;
    in.printEdc = run.choice.printEdc;
    in.epayLine = epayLine;
    in.declaration = run.choice.declaration;
    // The text is kept in run as well as shown, so the files, the journal and the view all get the
    // same lines.
    run.reading = TXReadingBuilder(m_till, m_settings.reading).Build(in);
    m_view.ShowReading(run.reading.lines);
    return true;
}

void TEndOfShift::StoreReading(TRun &run) {
    const QStringList &lines = run.reading.lines;
    // The files are rewritten whole and first, the journal, which only grows,
    // last: a run stopped in between leaves no second entry of its number.
    files::WriteTextFile(AppFile(S("Log/EOSClose.txt")), lines);
    // The name holds counter, day and shift description, so closing the same shift again on one
    // day replaces the earlier file.
    files::WriteTextFile(LogFilePrefix() + FileNamePart(run.shiftDescription) + S(".txt"), lines);
    const QString stars = Replicate(S("*"), 40);
    const QString reprint = PadCenter(S("RE-PRINT"), 40, S(" "));
    // The marked copy is made now, together with the original. Reprint then only has to print a
    // file and needs no database.
    QStringList framed{stars, reprint, stars, Replicate(S(" "), 40)};
    framed << lines << reprint << stars;
    files::WriteTextFile(AppFile(S("Log/EOSClose2.txt")), framed);
    m_till.BackEnd.WriteJournal(run.reading.text());
}

// Records the closing as one row of POS_ACTIVITIES, with the reading's number as transaction,
// receipt and sequence number.
void TEndOfShift::WriteActivity(const TRun &run) {
    // Both amounts are rounded to four decimals as Currency before subtracting, so no binary
    // remainder shows up as a difference. With 500.00 in the drawer and 480.00 declared, overShort
    // is -20.00: negative means short, positive means over.
    const Currency drawer = RoundAmount(4, Currency::FromDouble(run.reading.cashInDrawer));
    const Currency declared = RoundAmount(4, Currency::FromDouble(run.choice.declaration.declared));
    const Currency overShort = declared - drawer;
    const QString none = S("NPLU"), dash = S("-"), all = S("(ALL)");
    const QString amountPicture = S("#0.00");
    try {
        // The item columns carry cash figures in this row: OR_ITEMUNITCOST and OR_ITEMDISCBYMNY
        // hold the drawer amount, OR_ITEMDISCAMT the difference and OR_ITEMNETPRICE the declared
        // cash. Values match the columns by position only.
        m_till.BackEnd.DBGavo.ExecSQL(
            S("Insert into POS_ACTIVITIES (OR_DATE, OR_STORE, OR_CTRNO, OR_OPERID, OR_AUTHORISEID, OR_SHIFT, "
              "OR_CODE, OR_DESCRIPTION, OR_STATUS, OR_FRMPRICELVL, OR_TOPRICELVL, OR_DATETIME, OR_TRANSNO, "
              "OR_RCPTNO, OR_SEQNO, OR_GROSS, OR_SUMDISCBYMNY, OR_NETSALES, OR_PLUNO, OR_BARCODE, OR_ALU, "
              "OR_ITEMPLULINKID, OR_SHORTDESC, OR_ITEMTYPE, OR_ITEMUOM, OR_ITEMQTY, OR_GROUP, OR_DEPARTMENT, "
              "OR_CATEGORY, OR_BRAND, OR_ITEMUNITCOST, OR_ITEMDISCBYMNY, OR_ITEMDISCAMT, OR_ITEMNETPRICE, "
              "OR_REMARK1, OR_REMARK2) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
              "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {m_reportDate,
             m_store,
             m_counter,
             run.operatorText,
             run.operatorText,
             run.shiftOfDescription,
             kEos,
             S("EOS CLOSING REPORT"),
             S("NS"),
             all,
             all,
             Clock::Now(),
             run.xNumber,
             run.xNumber,
             run.xNumber,
             run.input.gross,
             run.input.discount,
             run.reading.netSales,
             none,
             none,
             none,
             none,
             QString(QLatin1String("")),
             S("NM"),
             S("PCS"),
             0,
             dash,
             dash,
             dash,
             dash,
             drawer.ToDouble(),
             drawer.ToDouble(),
             overShort.ToDouble(),
             declared.ToDouble(),
             S("CID ") + FormatFloat(amountPicture, drawer.ToDouble()),
             S("CASH DECLARE ") + FormatFloat(amountPicture, declared.ToDouble())});
    } catch (const std::exception &e) {
        ui::ShowError(files::FailureText(e) + QLatin1Char('\n') + S("- PosActivities(Short/Over)"));
    }
}

// The drawer opens first, whether or not the printing then succeeds. text40 is used for the
// 40-column printout only; the 80-column report is given EOSClose.txt.
bool TEndOfShift::PrintReading(bool kickDrawer, bool print80, const QString &text40) {
    if (kickDrawer) devices::KickCashDrawer();
    if (!print80) return closing::PrintClosingText(text40);
    if (m_view.PrintShiftReport80(AppFile(S("Log/EOSClose.txt")))) return true;
    ui::ShowWarning(S("EOS Closing Report Not Printed !\nIt can be printed again with Re-print."));
    return false;
}

// Tells problems as warnings and does not raise, because the shift is already closed when it is
// called.
void TEndOfShift::StartEpayProgram(const TRun &run) {
    const QString program = files::EpayProgram();
    if (program.isEmpty()) return;
    if (!files::IsProgramFile(program)) {
        ui::ShowWarning(S("E-Payment Program Not Executable : ") + QDir::toNativeSeparators(program));
        return;
    }
    // Each value its own argument: an operator or shift code never reaches
    // a command line it could change.
    QString error;
    // With all operators accepted, operatorText can be empty and its argument is a bare dash. It
    // is still passed, so the shift code keeps its place as the last argument.
    if (!process::StartDetached(program,
                                {S("-doEOD"), S("-") + m_store, S("-") + m_counter, S("-") + run.operatorText,
                                 S("-") + run.shiftOfDescription},
                                QString(), &error))
        ui::ShowWarning(S("E-Payment Program Not Started : ") + error);
}

// Refused until this object has closed a shift, since before that EOSClose2.txt could only hold
// the reading of an earlier one.
bool TEndOfShift::Reprint(bool kickDrawer, bool print80) {
    if (!m_shiftClosed) return false;
    return PrintReading(kickDrawer, print80, AppFile(S("Log/EOSClose2.txt")));
}
