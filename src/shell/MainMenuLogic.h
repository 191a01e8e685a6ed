#pragma once
// What the main menu decides, apart from its widgets: the command line, the
// start-up folders and settings, the menu rights, tile places, the refusal
// of Point Of Sales, the automatic day end after the end of shift and the
// orderly shut-down.
#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>

// The six parameters "-store -x -user -password -shift -function".
struct TCommandLine {
    bool Given = false;
    QString Store, Unused, UserID, Password, Shift, Function;
};
TCommandLine ParseCommandLine(const QStringList &arguments);

// Menu functions, in the order of the tiles.
enum class TMenuFunction {
    PointOfSales,
    SalesReporting,
    DayEnd,
    EndOfShift,
    SwitchUser,
    StockReceiving,
    ReturnOutward,
    StockAdjustment,
    PosSetup,
    SystemQuit,
    StockOrder,
    StockTransfer,
    TimeManagement,
    ShutDownPC,
    BackupData,
};
constexpr int kMenuFunctionCount = 15;

struct TMenuState {
    bool Visible[kMenuFunctionCount] = {};
    bool Enabled[kMenuFunctionCount] = {};
    // Row and column of each keyboard tile (Stock Order and Stock Transfer
    // move up into the places of hidden receiving and return tiles).
    int Row[kMenuFunctionCount] = {};
    int Column[kMenuFunctionCount] = {};
    bool PosToolsEnabled = false;
    bool Is(TMenuFunction f) const { return Visible[int(f)]; }
    bool On(TMenuFunction f) const { return Enabled[int(f)]; }
};

// The settings that show the companion-program tiles.
struct TMenuSettings {
    bool TimeManagement = false, ShutDownPC = false, BackupData = false;
};
TMenuSettings ReadMenuSettings();

// Shows, hides and enables the functions by the rights list. An empty user
// clears the rights list first.
TMenuState ComputeMenuRights(const QString &userId, QStringList &rights, const TMenuSettings &settings);

// x of the five keyboard tiles and the five touch tiles of a row for a form width.
QList<int> KeyboardTileColumns(int formWidth);
QList<int> TouchTileColumns(int formWidth);

// The reason Point Of Sales is refused today, empty when it may open.
QString PointOfSalesRefusal();

// The day-end cut-off ("CUTOFF_TIME"), the setup's when the key is absent
// or unreadable, so the menu's day-end check and its automatic day end
// agree with what the setup shows.
QTime ReadCutoffTime();

// The day of the automatic day end that follows the end of shift: the
// business date, or the next day when now is past the cut-off.
QDate AutoDayEndDate(const QDate &businessDate, const QString &cutoffTime, bool crossDate, const QDateTime &now);

// The start-up's folders (CRM and logs); raises "Cannot create " + folder.
void CreateStartUpFolders();
// The receipt log folder of the store for this month.
QString ReceiptLogFolder(const QString &store, const QDate &today);
// Counter points of the workstation; false (and 0, 0) when there is no row.
bool ReadCounterPoints(double *pointAmount, double *points);

// "Last Login : " + date and time as the menu shows it.
QString LastLoginText(const QDateTime &when);
// The clock line of the menu: weekday, " , ", date and time and a blank.
QString MenuClockText(const QDateTime &when);

// The orderly end: each step's memo line goes to progress, whatever fails.
void ShutDownProgram(const std::function<void(const QString &)> &progress);
