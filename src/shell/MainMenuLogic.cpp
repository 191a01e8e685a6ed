/*
 * Holds the decisions behind the main menu and draws nothing itself. Start-up arguments are split
 * into fields, a user's rights and the stored switches become tile visibility and grid places,
 * selling is allowed or refused, and the menu's folders, paths and texts are built.
 * ReadMenuSettings supplies the switches that ComputeMenuRights folds into its TMenuState.
 * Database work goes through the shared dmFBackEnd, and a routine that finds it unset gives a
 * neutral answer. ShutDownProgram must run last, because it closes the connections the sale checks
 * query.
 */
#include "shell/MainMenuLogic.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/process/Process.h"
#include "shell/GenRoutines.h"
#include "shell/KelvKeys.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QDir>
#include <QFile>
#include <QLocale>

namespace {
const QString kFrontPos = QStringLiteral("FRONT POS SETTING");

// mkpath also creates missing parents and succeeds on a folder that already exists, so repeating
// it at each start does no harm. A failure raises EPosError and so ends CreateStartUpFolders at
// the first folder that cannot be made.
void MakeFolder(const QString &folder) {
    if (!QDir().mkpath(folder)) throw EPosError(QStringLiteral("Cannot create ") + folder);
}

// The locale is fixed so that day names and AM/PM stay English whatever language the machine is
// set to.
QString EnglishDateTime(const QDateTime &when, const QString &format) {
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(when, format);
}
} // namespace

TCommandLine ParseCommandLine(const QStringList &arguments) {
    TCommandLine c;
    // Options of our own (--home) are not part of the six parameters.
    QStringList params;
    // Starts at 1 because entry 0 is the program's own name.
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--home")) {
            // Steps over the folder that follows "--home"; when nothing follows, the loop simply
            // ends.
            ++i;
            continue;
        }
        if (arguments[i].startsWith(QLatin1String("--home="))) continue;
        params << arguments[i];
    }
    // An empty first parameter counts as no command line at all, even when others follow it.
    if (params.isEmpty() || params[0].isEmpty()) return c;
    c.Given = true;
    // Drops the first character of a parameter, whatever it is, so "/S01" gives "S01". A parameter
    // that was not passed gives an empty text, so short command lines are accepted.
    auto piece = [&](int i) { return i < params.size() ? params[i].mid(1) : QString(); };
    c.Store = piece(0);
    c.Unused = piece(1);
    c.UserID = piece(2);
    c.Password = piece(3);
    c.Shift = piece(4);
    c.Function = piece(5);
    return c;
}

TMenuSettings ReadMenuSettings() {
    TMenuSettings s;
    s.TimeManagement = KelvBool(kFrontPos, QStringLiteral("Menu_Time_Management"), false);
    s.ShutDownPC = KelvBool(kFrontPos, QStringLiteral("Menu_Shut_Down_PC"), false);
    s.BackupData = KelvBool(kFrontPos, QStringLiteral("Menu_Backup_Data"), false);
    return s;
}

// The rights list is changed for the caller too: a blank user id empties it, which leaves only the
// tiles that need no right or hang on a setting.
TMenuState ComputeMenuRights(const QString &userId, QStringList &rights, const TMenuSettings &settings) {
    if (userId.trimmed().isEmpty()) rights.clear();
    // The entries are joined without a separator and each code is sought as a case-sensitive
    // substring, so a right also counts inside a longer entry.
    const QString text = rights.join(QString());
    auto holds = [&](const char *code) { return text.contains(QString::fromLatin1(code)); };
    TMenuState m;
    auto set = [&](TMenuFunction f, bool on) {
        m.Visible[int(f)] = on;
        m.Enabled[int(f)] = on;
    };
    set(TMenuFunction::PointOfSales, holds("POSLGI"));
    set(TMenuFunction::SalesReporting, true);
    set(TMenuFunction::DayEnd, holds("POSEND"));
    set(TMenuFunction::EndOfShift, holds("POSEOS"));
    set(TMenuFunction::SwitchUser, true);
    set(TMenuFunction::StockReceiving, holds("RECEIV"));
    set(TMenuFunction::ReturnOutward, holds("RETURN"));
    set(TMenuFunction::StockAdjustment, holds("ADJUST"));
    set(TMenuFunction::PosSetup, holds("HARDST"));
    set(TMenuFunction::SystemQuit, true);
    set(TMenuFunction::StockOrder, holds("TRFOUT"));
    set(TMenuFunction::StockTransfer, holds("TRFOUT"));
    set(TMenuFunction::TimeManagement, settings.TimeManagement);
    set(TMenuFunction::ShutDownPC, settings.ShutDownPC);
    set(TMenuFunction::BackupData, settings.BackupData);
    m.PosToolsEnabled = holds("POSTOL");
    // The enum's numeric order fixes the layout, five tiles to a row: function 7 lands in row 1,
    // column 2. Reordering TMenuFunction moves tiles.
    for (int i = 0; i < kMenuFunctionCount; ++i) {
        m.Row[i] = i / 5;
        m.Column[i] = i % 5;
    }
    // Stock order takes over the receiving tile's cell when that tile is off, so no gap stays
    // there. Both then hold the same coordinates, which works only while the receiving tile is
    // hidden.
    if (!m.Is(TMenuFunction::StockReceiving)) {
        m.Row[int(TMenuFunction::StockOrder)] = m.Row[int(TMenuFunction::StockReceiving)];
        m.Column[int(TMenuFunction::StockOrder)] = m.Column[int(TMenuFunction::StockReceiving)];
    }
    if (!m.Is(TMenuFunction::ReturnOutward)) {
        m.Row[int(TMenuFunction::StockTransfer)] = m.Row[int(TMenuFunction::ReturnOutward)];
        m.Column[int(TMenuFunction::StockTransfer)] = m.Column[int(TMenuFunction::ReturnOutward)];
    }
    return m;
}

// Centres a block 864 wide, 432 to each side, with columns 176 apart. A form width of 1024 gives
// 512 - 432 = 80, hence 80, 256, 432, 608 and 784.
QList<int> KeyboardTileColumns(int formWidth) {
    const int left = qRound(formWidth / 2.0) - 432;
    return {left, left + 176, left + 352, left + 528, left + 704};
}

// Wider steps of 190, starting 40 further left than the keyboard layout: a width of 1024 gives 40,
// 230, 420, 610 and 800.
QList<int> TouchTileColumns(int formWidth) {
    const int left = qRound(formWidth / 2.0) - 432;
    return {left - 40, left + 150, left + 340, left + 530, left + 720};
}

// An empty result means selling may start; otherwise the text is the reason for refusal. The
// unfinished earlier day is tested before today's closing, so its message wins when both apply.
QString PointOfSalesRefusal() {
    if (!dmFBackEnd || !SysUtil) return QString();
    const QDate today = Clock::Today();
    if (KelvBool(kFrontPos, QStringLiteral("NO_POS_ALLOW_IF_PREVIOUS_EOD_NOT_DONE"), false)) {
        // The limit is inclusive and starts as today's midnight. With a cutoff of 03:00 a sale
        // stamped 02:30 today also counts as belonging to the day not yet ended.
        QDateTime limit(today, QTime(0, 0));
        if (KelvBool(kFrontPos, QStringLiteral("EOD_CUTOFF_TIME"), false)) limit.setTime(ReadCutoffTime());
        const int n = dmFBackEnd->DBGavo
                          .SelectValue(QStringLiteral("Select Count(*) from POS_SALES where SALES_STORE = ? and "
                                                      "SALES_CTRNO = ? and SALES_DATETIME <= ?"),
                                       {SysUtil->StoreCode, SysUtil->CounterCode, limit})
                          .toInt();
        if (n > 0) return QStringLiteral("Previous Day End not done");
    }
    // A closing record of today with a reset number above 0 blocks this counter for the rest of
    // the date.
    if (KelvBool(kFrontPos, QStringLiteral("NO POS ALLOW AFTER EOD"), true)) {
        const int n = dmFBackEnd->dbGavStkData
                          .SelectValue(QStringLiteral("Select Count(*) from Pos_CloseInfo where ci_Store = ? and "
                                                      "ci_CtrNo = ? and ci_CloseDate = ? and ci_ResetNo > 0 "),
                                       {SysUtil->StoreCode, SysUtil->CounterCode, today})
                          .toInt();
        if (n > 0) return QStringLiteral("Closing Record Found !");
    }
    return QString();
}

QTime ReadCutoffTime() {
    return ReadKelvTime(SysSettings().Paths.KelvIniFile.get(), kFrontPos, QStringLiteral("CUTOFF_TIME"));
}

// Moves the business date on by one day at most, however late it is. With crossDate the cutoff
// falls on the following day: for business day 10 and "03:00:00", 03:00:00 on day 11 still gives
// day 10 and 03:00:01 gives day 11.
QDate AutoDayEndDate(const QDate &businessDate, const QString &cutoffTime, bool crossDate, const QDateTime &now) {
    QString digits = cutoffTime;
    digits.remove(QLatin1Char(':'));
    const QDate cutDay = crossDate ? businessDate.addDays(1) : businessDate;
    const QString cutoff = cutDay.toString(QStringLiteral("yyyyMMdd")) + digits;
    const QString nowText = now.toString(QStringLiteral("yyyyMMddHHmmss"));
    // Text order equals time order only because both sides run from year to second in fixed width,
    // so the cutoff's hour needs its leading zero.
    return QString::compare(nowText, cutoff) > 0 ? businessDate.addDays(1) : businessDate;
}

void CreateStartUpFolders() {
    const QDate today = Clock::Today();
    // Two-digit year, "M" and two-digit month, so May 2024 gives "24M05"; ReceiptLogFolder names
    // its month folders the same way.
    const QString ym = QStringLiteral("%1M%2")
                           .arg(today.year() - 2000, 2, 10, QLatin1Char('0'))
                           .arg(today.month(), 2, 10, QLatin1Char('0'));
    MakeFolder(AppFile(QStringLiteral("CRM_Data/Upload")));
    MakeFolder(AppFile(QStringLiteral("CRM_Data/Download")));
    MakeFolder(AppFile(QStringLiteral("Log/CRM_Log/")) + ym);
    MakeFolder(AppFile(QStringLiteral("Log/GavoLive")));
}

// Only builds the path; the folder is not created here.
QString ReceiptLogFolder(const QString &store, const QDate &today) {
    return AppFile(QStringLiteral("Log/RCPT/")) + store + QLatin1Char('/') +
           QStringLiteral("%1M%2")
               .arg(today.year() - 2000, 2, 10, QLatin1Char('0'))
               .arg(today.month(), 2, 10, QLatin1Char('0'));
}

// Both outputs are zeroed first, so they hold 0 whenever the result is false. True means the
// workstation row exists, even if its point columns do not.
bool ReadCounterPoints(double *pointAmount, double *points) {
    *pointAmount = *points = 0;
    if (!dmFBackEnd) return false;
    TQuery &q = dmFBackEnd->qryTempApp;
    // The query object is shared, so an earlier result is closed before the SQL is replaced, and
    // this one is closed again after reading.
    q.Close();
    q.SetSQL(QStringLiteral("Select * from mas_Workstation where m_store = :store and m_Code = :code"));
    q.ParamByName(QStringLiteral("store"))->SetAsString(SysSettings().Session.TerminalInfo.Store);
    q.ParamByName(QStringLiteral("code"))->SetAsString(SysSettings().Session.TerminalInfo.Terminal);
    q.Open();
    const bool found = !q.IsEmpty();
    if (found) {
        if (TField *f = q.FindField(QStringLiteral("M_POINTAMT"))) *pointAmount = f->AsFloat();
        if (TField *f = q.FindField(QStringLiteral("M_POINT"))) *points = f->AsFloat();
    }
    q.Close();
    return found;
}

QString LastLoginText(const QDateTime &when) {
    return QStringLiteral("Last Login : ") + EnglishDateTime(when, QStringLiteral("dd/MM/yyyy  hh:mm:ss AP"));
}

QString MenuClockText(const QDateTime &when) {
    return EnglishDateTime(when, QStringLiteral("dddd")) + QStringLiteral(" , ") +
           EnglishDateTime(when, QStringLiteral("dd/MM/yyyy  hh:mm:ss AP")) + QLatin1Char(' ');
}

// Runs each step in its own try block, so one failure does not stop the later ones. The progress
// call stands outside that block, so an exception from it would end the shutdown; an empty
// callback is allowed.
void ShutDownProgram(const std::function<void(const QString &)> &progress) {
    auto step = [&](const char *line, const std::function<void()> &work) {
        if (progress) progress(QString::fromLatin1(line));
        try {
            work();
        } catch (const std::exception &) {
            // The remaining steps still run: the databases must be closed.
        }
    };
    // Must stay ahead of the closing steps, since the workstation flag is written while
    // dbGavAppData is still connected.
    step(" * FormClose * Program shutting down...", [] {
        if (SysSettings().Paths.KelvIniFile) {
            SysSettings().Paths.KelvIniFile->WriteString(QStringLiteral("TERMINAL SETTING"),
                                                         QStringLiteral("LAST_LOGIN"), LastLoginText(Clock::Now()));
            SysSettings().Paths.KelvIniFile->WriteBool(QStringLiteral("TERMINAL SETTING"),
                                                       QStringLiteral("TERMINAL UNPROPER SHUTDOWN"), false);
        }
        if (dmFBackEnd && dmFBackEnd->dbGavAppData.Connected())
            dmFBackEnd->SetWorkstationConnect(SysSettings().Session.TerminalInfo.Store,
                                              SysSettings().Session.TerminalInfo.Terminal, QStringLiteral("F"));
    });
    step(" * FormClose * Closing database connection [Ctr]...", [] {
        if (dmFBackEnd) dmFBackEnd->qryCounter.Close();
    });
    step(" * FormClose * Closing database connection [KELV]...", [] {
        if (dmFBackEnd) dmFBackEnd->DBGavo.Close();
    });
    step(" * FormClose * Closing database connection [POSAPP]...", [] {
        if (dmFBackEnd) dmFBackEnd->dbGavAppData.Close();
    });
    step(" * FormClose * Closing database connection [POSSYS]...", [] {
        if (dmFBackEnd) dmFBackEnd->dbGavSysData.Close();
    });
    step(" * FormClose * Closing database connection [KELV]...", [] {
        if (dmFBackEnd) dmFBackEnd->dbFrontPosCtr.Close();
    });
    step(" * FormClose * Closing database connection [POSSTK]...", [] {
        if (dmFBackEnd) dmFBackEnd->dbGavStkData.Close();
    });
    step(" * FormClose * Deleting [*.MB][*.DB]...", [] {
        // Local work tables only: the databases are *.FDB.
        CleanFolder(SysSettings().Paths.AppPath, QStringLiteral("*.MB"), true);
        CleanFolder(SysSettings().Paths.AppPath, QStringLiteral("*.DB"), true);
    });
    step(" * FormClose * Closing database connection [Remote]...", [] {
        if (dmFBackEnd) {
            dmFBackEnd->DBRemoteApp.Close();
            dmFBackEnd->DBRemoteStk.Close();
        }
    });
}
