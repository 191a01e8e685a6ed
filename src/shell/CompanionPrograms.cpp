/*
 * Finds outside programs through Kelv.ini settings and starts them. ResolveCompanion combines the
 * defaults of CompanionSpec with the settings and returns either a program with its arguments or a
 * problem text, without starting anything. StartCompanionProgram and StartOnScreenKeyboardQuietly
 * both build on it and differ in whether a failure is shown. OutsideProgramFromSetting only
 * locates a file, while RunReportDesigner starts its program and waits for it to end.
 */
#include "shell/CompanionPrograms.h"

#include "platform/process/Process.h"
#include "platform/ui/UiService.h"
#include "shell/u_SysUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

// Sales reporting, time management and backup have no default program, so they start nothing until
// their key is set. A value without a case gets an empty spec.
TCompanionSpec CompanionSpec(TCompanion companion) {
    switch (companion) {
    case TCompanion::SalesReporting:
        // The dashes are literal text around the place-holders: with USER as 12 the first argument
        // becomes "-12".
        return {QStringLiteral("Sales Reporting"),
                QStringLiteral("SALES_REPORTING"),
                {},
                QStringLiteral("-%USER% -%PASSWORD% -%SHIFT% -0")};
    case TCompanion::TimeManagement:
        return {QStringLiteral("Time Management"), QStringLiteral("TIME_MANAGEMENT"), {}, {}};
    case TCompanion::ShutDown:
        return {QStringLiteral("Shut Down PC"),
                QStringLiteral("SHUT_DOWN"),
                {QStringLiteral("systemctl")},
                QStringLiteral("poweroff")};
    case TCompanion::Backup: return {QStringLiteral("Backup Data"), QStringLiteral("BACKUP"), {}, {}};
    case TCompanion::TaskManager:
        return {QStringLiteral("Task Manager"),
                QStringLiteral("TASK_MANAGER"),
                {QStringLiteral("gnome-system-monitor"), QStringLiteral("xfce4-taskmanager"), QStringLiteral("lxtask")},
                {}};
    case TCompanion::OnScreenKeyboard:
        return {QStringLiteral("On-Screen Keyboard"),
                QStringLiteral("ON_SCREEN_KEYBOARD"),
                {QStringLiteral("onboard"), QStringLiteral("florence")},
                {}};
    }
    return {};
}

namespace {

QString SettingName(const QString &key) {
    return QStringLiteral("[") + kCompanionSection + QStringLiteral("] ") + key + QStringLiteral(" in Kelv.ini");
}

// The full path of a program named in the settings; empty when there is none.
QString FindProgram(const QString &name) {
    // Settings written on the shop's other machines may use either slash.
    QString path = name.trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty()) return {};
    // Existence is enough here; ResolveCompanion later tests for a runnable file, so a path to a
    // folder is reported as not runnable rather than as not found.
    if (QDir::isAbsolutePath(path)) return QFileInfo::exists(path) ? path : QString();
    const QString inHome = QDir::cleanPath(AppFile(path));
    // A name with a slash is tried against the program folder only: "bin/tool" does not go on to
    // the PATH, while a bare "tool" does.
    if (path.contains(QLatin1Char('/'))) return QFileInfo::exists(inHome) ? inHome : QString();
    // Tests for a file, not mere existence, so a folder of the same name does not hide a program
    // on the PATH.
    if (QFileInfo(inHome).isFile()) return inHome;
    return QStandardPaths::findExecutable(path);
}

// Each %NAME% with a value is replaced once; what a value holds is not
// looked at again, so a password may contain anything.
QString Fill(const QString &argument, const TCompanionValues &values) {
    // Names consist of capitals and underscores only, so "%user%" or "%A1%" is left as ordinary
    // text.
    static const QRegularExpression holder(QStringLiteral("%([A-Z_]+)%"));
    QString out;
    qsizetype from = 0;
    for (auto it = holder.globalMatch(argument); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const auto value = values.constFind(m.captured(1));
        // from stays where it was, so an unknown place-holder is copied with the next piece or the
        // tail. With only USER known as 7, "-%A%-%USER%" becomes "-%A%-7".
        if (value == values.constEnd()) continue;
        out += argument.mid(from, m.capturedStart() - from) + *value;
        from = m.capturedEnd();
    }
    return out + argument.mid(from);
}

} // namespace

// Decides what to start, in three steps: find the program, check that it can be run, then build
// the arguments. On each failure the result has a Problem and an empty Program.
TCompanionLaunch ResolveCompanion(TCompanion companion, const TCompanionValues &values) {
    const TCompanionSpec spec = CompanionSpec(companion);
    TCompanionLaunch launch;
    const QString set = KelvString(kCompanionSection, spec.Key, QString()).trimmed();
    const QString change = QStringLiteral("Set ") + SettingName(spec.Key) + QStringLiteral(" to the program to start.");
    // A key that is set is binding: when its program is not found the defaults are not tried, so a
    // wrong setting is reported instead of another program starting in its place.
    if (!set.isEmpty()) {
        launch.Program = FindProgram(set);
        if (launch.Program.isEmpty()) {
            launch.Problem =
                spec.Caption + QStringLiteral(": program \"") + set + QStringLiteral("\" not found.\n") + change;
            return launch;
        }
    } else {
        // The order of the defaults is the order of preference; the first one found wins.
        for (const QString &candidate : spec.DefaultPrograms) {
            launch.Program = FindProgram(candidate);
            if (!launch.Program.isEmpty()) break;
        }
        if (launch.Program.isEmpty()) {
            launch.Problem = spec.DefaultPrograms.isEmpty()
                                 ? spec.Caption + QStringLiteral(" is not set up.\n") + change
                                 : spec.Caption + QStringLiteral(": none of ") +
                                       spec.DefaultPrograms.join(QStringLiteral(", ")) +
                                       QStringLiteral(" is installed.\n") + change;
            return launch;
        }
    }
    // FindProgram may return a folder or a file without execute permission, so this check covers
    // both the configured program and the defaults.
    const QFileInfo file(launch.Program);
    if (!file.isFile() || !file.isExecutable()) {
        launch.Problem = spec.Caption + QStringLiteral(": \"") + launch.Program +
                         QStringLiteral("\" is not a program that can be run.\n") + change;
        // Emptied after the message has used it, so a launch with a Problem does not carry a
        // program.
        launch.Program.clear();
        return launch;
    }
    // The default arguments belong to the key, not to the default program: with only SHUT_DOWN
    // set, the program named there still gets "poweroff".
    const QString arguments =
        KelvString(kCompanionSection, spec.Key + QStringLiteral("_ARGUMENTS"), spec.DefaultArguments);
    // The line is split before the values go in, so a password with blanks or quotes stays within
    // one argument and cannot add others.
    for (const QString &a : process::SplitCommandLine(arguments)) launch.Arguments << Fill(a, values);
    return launch;
}

bool StartCompanionProgram(TCompanion companion, const TCompanionValues &values) {
    const TCompanionLaunch launch = ResolveCompanion(companion, values);
    if (!launch.Problem.isEmpty()) {
        ui::ShowWarning(launch.Problem);
        return false;
    }
    QString error;
    if (process::StartDetached(launch.Program, launch.Arguments, SysSettings().Paths.AppPath, &error)) return true;
    const TCompanionSpec spec = CompanionSpec(companion);
    ui::ShowWarning(spec.Caption + QStringLiteral(" could not be started: ") + error + QStringLiteral("\nCheck ") +
                    SettingName(spec.Key) + QStringLiteral("."));
    return false;
}

void StartOnScreenKeyboardQuietly() {
    const TCompanionLaunch launch = ResolveCompanion(TCompanion::OnScreenKeyboard);
    if (!launch.Problem.isEmpty() || launch.Program.isEmpty()) return;
    process::StartDetached(launch.Program, launch.Arguments, SysSettings().Paths.AppPath);
}

// Unlike FindProgram this does not search the PATH: a bare name is looked for in the program
// folder only. Execute permission is not tested, so a found file may still fail to start.
TOutsideProgram OutsideProgramFromSetting(const QString &key, const QString &defaultPath) {
    TOutsideProgram p;
    // Settings written on the shop's other machines may use either slash.
    const QString set = KelvString(QStringLiteral("FRONT POS SETTING"), key, defaultPath)
                            .trimmed()
                            .replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (set.isEmpty()) {
        p.NotSet = true;
        return p;
    }
    // Cleaned in both cases, so Missing shows the path without leftovers such as "a/../b".
    const QString path = QDir::isAbsolutePath(set) ? QDir::cleanPath(set) : QDir::cleanPath(AppFile(set));
    if (!QFileInfo(path).isFile()) {
        p.Missing = path;
        return p;
    }
    p.Program = path;
    return p;
}

bool RunReportDesigner(const QString &templateFile) {
    const QString setting =
        KelvString(QStringLiteral("RECEIPT SETTING"), QStringLiteral("REPORT DESIGNER"), QString()).trimmed();
    // The setting is a whole command line: the first piece is the program and the rest are its own
    // options, so a program path with blanks needs double quotes.
    QStringList command = process::SplitCommandLine(setting);
    if (command.isEmpty()) {
        ui::ShowWarning(QStringLiteral("No report designer is set up.\n") +
                        QStringLiteral("[RECEIPT SETTING] \"REPORT DESIGNER\" of Kelv.ini names the program."));
        return false;
    }
    QString program = command.takeFirst();
    // Either slash marks a path to be resolved against the home; a bare name is left for the
    // system's path.
    if (program.contains(QLatin1Char('/')) || program.contains(QLatin1Char('\\'))) program = HomePath(program);
    process::Options options;
    options.keepEventsFlowing = true;
    // The template goes last, after the options from the setting.
    const process::Result run = process::RunAndWait(program, command << templateFile, options);
    // Only the start is judged; a designer that ran and ended with an error still counts as true.
    if (!run.started) {
        ui::ShowError(QStringLiteral("The report designer could not be started: %1\n%2")
                          .arg(QDir::toNativeSeparators(program), run.error));
        return false;
    }
    return true;
}
