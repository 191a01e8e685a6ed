/*
 * Each function here serves one button and takes its values as a struct or from the till,
 * independent of the others. They pass those values to the device, process, live-data and mail
 * services and tell the user about the failures they recognise; exceptions they do not catch go on
 * to the caller. What they share is outside them: the device flags in the till's settings, which
 * stay changed after a test, and the global dmDeviceMgR. The e-mail test is the longest path: it
 * saves the form's values, reads them back as the mail-out's settings, and writes and sends from
 * those.
 */
#include "setup/SetupDeviceTests.h"

#include "closing/MailOut.h"
#include "devices/CashDrawer.h"
#include "devices/PoleDisplay.h"
#include "devices/TextPrinter.h"
#include "devices/TillContext.h"
#include "devices/dm_DeviceMgR.h"
#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/ini/IniFile.h"
#include "platform/process/Process.h"
#include "platform/ui/UiService.h"
#include "shell/CompanionPrograms.h"
#include "shell/FileRoutines.h"
#include "shell/GenRoutines.h"
#include "shell/KelvKeys.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <exception>
#include <memory>

namespace setup {

namespace {

QString DevTestS(const char *text) { return QString::fromUtf8(text); }

const QString kDevTestFrontPos = QStringLiteral("FRONT POS SETTING");
const QString kDevTestSendMail = QStringLiteral("SEND_MAIL");

// The launch token as the outside programs check it: the decimal text of a
// signed 32-bit number (as the tender screen passes it to the same programs).
QString DevTestLaunchToken() { return DailyLaunchTokenText(); }

// The outside program a setting names, or why there is none, told to the user.
QString DevTestProgram(const QString &key, const QString &defaultPath, const QString &what) {
    // An empty return means that there is nothing to start and the user has already been told why,
    // so callers just give up. The two warnings separate a setting that names no program from one
    // whose file is missing.
    const TOutsideProgram p = OutsideProgramFromSetting(key, defaultPath);
    if (!p.Program.isEmpty()) return p.Program;
    const QString setting = QStringLiteral("[%1] %2 of Kelv.ini").arg(kDevTestFrontPos, key);
    if (p.NotSet)
        ui::ShowWarning(QStringLiteral("No %1 is set up: %2 names it.").arg(what, setting));
    else
        ui::ShowWarning(QStringLiteral("The %1 is not there: %2\nCheck %3.")
                            .arg(what, QDir::toNativeSeparators(p.Missing), setting));
    return {};
}

// The password line is a fixed text and v.Password is not used, so the mail does not even show its
// length. The C locale keeps the date and time the same on every workstation.
QStringList DevTestMailLines(const TTestMailValues &v, const QDateTime &now) {
    const QString br = DevTestS("<br>");
    return {DevTestS("<p><font face=\"Lucida Console\" size=\"2\">"),
            DevTestS("Email : ") + v.Email + br,
            DevTestS("Date/Time  : ") + QLocale::c().toString(now, DevTestS("dd/MM/yyyy hh:mm:ss")) + br,
            br,
            DevTestS("<b>*Mail Server*</b><br>"),
            br,
            DevTestS("Host Name : ") + v.Smtp + br,
            DevTestS("User Name : ") + v.UserName + br,
            DevTestS("Password : ******<br>"),
            DevTestS("Require Authentication : [") + DevTestS(v.RequireAuthentication ? "True" : "False") +
                DevTestS("]<br>"),
            DevTestS("Server Port : ") + v.SmtpPort + br,
            DevTestS("Time Out (Sec) : ") + v.TimeOut + br,
            DevTestS("<br><br><br>"),
            DevTestS("This is a system generated email. Please do not reply to it.<br>"),
            QString(60, u'*') + br,
            DevTestS("</font></p>")};
}

} // namespace

// ---------------------------------------------------------------- display

void TestDisplay(const TTillContext &till, const TDisplayTestValues &values) {
    TSysSettings::TDevices &flags = till.Settings.Devices;
    // The flag is only ever switched on here. With the box unticked, a display already enabled in
    // the settings stays enabled and still gets the test text, because the branch further down
    // asks the flag and not the box.
    if (values.CustomerDisplay) flags.EnableCustomerDisplay = true;

    // The main menu frees its module before the setup opens: the test makes
    // its own and lets it go again, so no port stays held after the test.
    std::unique_ptr<TdmDeviceMgR> own;
    // The next line depends on the constructor entering the new module in dmDeviceMgR. A module
    // that already exists is borrowed and not freed.
    if (!dmDeviceMgR) own = std::make_unique<TdmDeviceMgR>();
    TdmDeviceMgR &module = *dmDeviceMgR;

    devices::SetDisplayParams(values.DisplayLength, values.SendInitial, values.InitialCodes);

    // Closes both ports whichever was opened, since the display port may already be open when the
    // second one fails.
    const auto closeBoth = [&module] {
        module.cpDisplay.Close();
        module.cpTOV.Close();
    };
    bool opened = false;
    try {
        // Closed before the port is changed, because the module may be one already in use with a
        // port open.
        module.cpDisplay.Close();
        module.cpDisplay.Port = values.DisplayPort;
        module.cpDisplay.Open();
        // The second port is tried only after the display port has opened; a failure there skips
        // it.
        if (values.CustomerDisplay && values.TovDisplay) {
            module.cpTOV.Close();
            module.cpTOV.Port = values.TovPort;
            module.cpTOV.Open();
        }
        opened = true;
    } catch (const std::exception &) {
        // The port's own reason is in its exception; the user is told which
        // port, as the form names it.
    }
    if (!opened) {
        closeBoth();
        ui::ShowError(DevTestS("Unable To Open Display Port on ") + values.DisplayPort);
    }

    if (flags.EnableCustomerDisplay) {
        devices::ShowCustomerDisplay(DevTestS("1.CUSTOMER DISPLAY\r\n2.") + values.DisplayPort + DevTestS(" TIME:") +
                                         Clock::Now().time().toString(DevTestS("hh:mm:ss")),
                                     false);
        closeBoth();
    } else {
        ui::ShowInfo(DevTestS("Display Not Connected !\nPlease Check on Display Configuration ."));
    }
    // A module made here is destroyed on return. This covers the "Not Connected" branch, which
    // does not close the ports itself.
    if (own) closeBoth();
}

// ---------------------------------------------------------------- drawers

void KickDrawerTest(const TDrawerTestValues &values) {
    if (values.KickCode.trimmed().isEmpty()) ui::ShowError(DevTestS("Invalid Drawer Code !"));
    // Only this branch sends the code from the form. "#$1B#$70" becomes the two bytes 1B 70,
    // followed by 0D 0A.
    if (values.PrinterPort.trimmed().compare(DevTestS("PRN DRIVER"), Qt::CaseInsensitive) == 0) {
        // A driver without a raw queue drops the bytes without a word; a
        // test that opened nothing must not look like one that worked.
        if (!PrinterPassThroughPChar(DecodeHexEscapes(values.KickCode) + QByteArray("\r\n")))
            ui::ShowWarning(DevTestS("The printer driver took no drawer code: no raw print queue is set up for it, or "
                                     "the queue refused the code."));
        return;
    }
    // Takes no arguments, so neither the code nor the port on the form reaches this call.
    devices::KickCashDrawer();
}

// ---------------------------------------------------------------- printer

void PrinterTest(const TTillContext &till, const TPrinterTestValues &values) {
    if (!values.PrintReceipt) {
        ui::ShowInfo(DevTestS("Please Tick On Use Receipt Printer"));
        return;
    }
    // Set before printing so that the test page already goes out with it on.
    till.Settings.Devices.DirectToPrinter = true;
    devices::PrintPrinterTestPage(values.HeaderLines);
}

// ---------------------------------------------------------------- outside programs

bool StartEdcSetup() {
    const QString program =
        DevTestProgram(kCardTerminalProgramKey, DevTestS("EDC.EXE"), DevTestS("card terminal program"));
    if (program.isEmpty()) return false;
    QString error;
    // The program starts in its own folder, so relative file names in it resolve there. True means
    // only that it was started; how it ends is not known here.
    if (process::StartDetached(program, {DevTestS("SETUP#") + DevTestLaunchToken()}, QFileInfo(program).absolutePath(),
                               &error))
        return true;
    ui::ShowWarning(DevTestS("The card terminal program could not be started: ") + error);
    return false;
}

bool RunEpaySystem(const TTillContext &till) {
    const QString program =
        DevTestProgram(kEpayGatewayProgramKey, DevTestS("Epay/Epay.exe"), DevTestS("e-payment program"));
    if (program.isEmpty()) return false;
    const TSysUtil &s = till.System;
    // The programs's arguments are told apart by position. The leading "-" keeps the place of an
    // empty value: a blank shift code still arrives as "-" instead of as an empty argument.
    const QStringList arguments{DevTestS("-") + DevTestLaunchToken(), DevTestS("-") + s.StoreCode,
                                DevTestS("-") + s.CounterCode, DevTestS("-") + s.UserID, DevTestS("-") + s.ShiftCode};
    process::Options options;
    options.workingFolder = QFileInfo(program).absolutePath();
    // The call waits until the program ends; without this the screens would stand still for that
    // long.
    options.keepEventsFlowing = true;
    const process::Result run = process::RunAndWait(program, arguments, options);
    if (run.started) return true;
    ui::ShowWarning(DevTestS("The e-payment program could not be started: ") + run.error);
    return false;
}

// ---------------------------------------------------------------- live data

bool GenerateLiveData(const TTillContext &till, const TLiveDataValues &values) {
    // Trimmed first, so that a field holding only spaces counts as blank and the generation gets
    // the name without stray spaces.
    const QString file = values.DataFile.trimmed();
    if (file.isEmpty()) return false;
    till.BackEnd.RunLiveData(DevTestS(values.PeriodicSales ? "1" : "0"), file, values.Date);
    ui::ShowInfo(DevTestS("Done!"));
    return true;
}

// ---------------------------------------------------------------- test e-mail

TTestMailResult SendTestEmail(TIniFile &kelv, const QString &home, const TTestMailValues &values,
                              IMailOutWindow &mailOut) {
    TTestMailResult result;
    // Past this line SendByServerDataFiles is true, so SEND_EMAIL_EOD_SERVER below is always
    // written as on.
    if (!values.SendByServerDataFiles) return result;

    // Works on the same kelv that ReadMailOutSettings reads further down. All keys must be written
    // before that read, or the test would run on the earlier settings instead of the form's.
    TKelvSettings keys(kelv, home);
    const auto text = [&](const char *key, const QString &value) {
        keys.WriteText(kDevTestSendMail, DevTestS(key), value);
    };
    const auto flag = [&](const char *key, bool value) { keys.WriteFlag(kDevTestSendMail, DevTestS(key), value); };
    text("NAME", values.Name);
    text("EMAIL", values.Email);
    text("SMTP", values.Smtp);
    text("USER_NAME", values.UserName);
    text("PASSWORD", values.Password);
    flag("REQUIRE_PASSWORD_AUTHENTICATION", values.RequireAuthentication);
    flag("SEND_EMAIL_EOD", values.SendEodMail);
    flag("SEND_EMAIL_EOD_SERVER", values.SendByServerDataFiles);
    flag("ENABLE_GAVO_LIVE", values.EnableLiveData);
    text("ENABLE_GAVO_LIVE_DATA_FILENAME", values.LiveDataFile);
    text("SEND_TO", values.SendTo);
    text("SEND_CC", values.SendCc);
    text("SEND_BCC", values.SendBcc);
    text("SMTP_PORT", values.SmtpPort);
    text("TIME_OUT", values.TimeOut);
    text("DATE_FILE", values.MailOutFolder);

    // The folder exactly as the mail-out will look for it.
    const TMailOutSettings mail = ReadMailOutSettings(kelv, home);
    // Cleaning drops doubled and trailing slashes, so "out//mail/" becomes "out/mail" and the file
    // name can be added with one slash.
    const QString folder = QDir::cleanPath(mail.folder);
    // The folder must exist before the test file is written into it.
    files::MakeFolder(folder);
    result.File = folder + DevTestS("/EOD Test ") + Clock::Today().toString(DevTestS("yy-MM-dd")) + DevTestS(".txt");
    // Written whole in place of the day's earlier test file.
    files::WriteTextFile(result.File, DevTestMailLines(values, Clock::Now()));
    result.Written = true;

    // Without the end-of-day tick the settings are saved and the file is written, but nothing is
    // sent. Tried tells this from a mail-out that ran and sent nothing, as Sent is 0 in both
    // cases.
    if (!values.SendEodMail) return result;
    result.Tried = true;
    // Sends from the settings read back above, so it looks in the folder the test file went to.
    // The count covers the whole folder: one file left from before plus the test file can give 2.
    result.Sent = mailOut.SendMailOutFiles(mail).sent;
    return result;
}

} // namespace setup
