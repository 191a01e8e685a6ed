// The setup's device tests on a till of the demo home: the pole display and
// the drawer heard on pseudo-terminal pairs, the printer driver's queue and
// the outside programs as stub scripts that write down how they were
// called, and the test e-mail sent to a mail server of the test's own.
#include "platform/Latin1.h"
#include "setup/SetupDeviceTests.h"

#include "closing/MailOut.h"
#include "devices/TillContext.h"
#include "devices/dm_DeviceMgR.h"
#include "payment/OutsidePayment.h"
#include "platform/Errors.h"
#include "platform/device/Port.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "shell/u_SysUtil.h"

#include "support/EscPos.h"
#include "support/SmtpTestServer.h"
#include "support/TillHarness.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

const QString kHw = S("HARDWARE SETTING");
// 2026-03-10 as "20260310", summed c by c as sum * 31 + c modulo 2^32
// (2374482788), passed as a signed 32-bit number.
const QString kToken = S("-1920484508");

// Everything the program logs while a test runs, for the password checks.
QStringList &DevTestLog() {
    // A static, because a Qt message handler is a plain function with no object to keep the lines
    // in. SetUp empties it, so a test sees only its own lines.
    static QStringList lines;
    return lines;
}
QtMessageHandler gDevTestPreviousHandler = nullptr;
void DevTestHandler(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    DevTestLog() << message;
    if (gDevTestPreviousHandler) gDevTestPreviousHandler(type, context, message);
}

// Two pseudo-terminals joined by socat; the till writes on one under a port
// name of the settings, the test listens on the other as the device.
class PtyPair {
public:
    // A constructor cannot use gtest's ASSERT macros, so a failure is left in m_error and the test
    // asserts on Error() before it goes on. m_listener stays null then, and Heard() returns
    // nothing.
    PtyPair(const TempDir &dir, const QString &name) {
        const QString socat = QStandardPaths::findExecutable(S("socat"));
        if (socat.isEmpty()) {
            m_error = S("socat is needed for the serial device tests and was not found");
            return;
        }
        // Serial ports are locked by their base name, so the names are unique per run.
        const QString base = QFileInfo(dir.Path()).fileName() + u'-' + name;
        m_till = dir.File(base + S("-till"));
        m_device = dir.File(base + S("-device"));
        // raw and echo=0 keep the terminals from changing bytes or sending them back, which
        // control codes such as 0x19 or a CR LF need. link= gives each end a known path in the
        // test's folder.
        m_socat.start(socat, {S("pty,raw,echo=0,link=") + m_till, S("pty,raw,echo=0,link=") + m_device});
        if (!m_socat.waitForStarted()) {
            m_error = m_socat.errorString();
            return;
        }
        // A started socat has not necessarily made its links yet, so both are looked for every 20
        // ms, for 10 seconds at most.
        QDeadlineTimer deadline(10000);
        while (!(QFileInfo::exists(m_till) && QFileInfo::exists(m_device)) && !deadline.hasExpired())
            QThread::msleep(20);
        if (!QFileInfo::exists(m_till) || !QFileInfo::exists(m_device)) {
            m_error = S("socat did not make its terminals");
            return;
        }
        m_listener = std::make_unique<device::Port>(m_device);
        m_listener->Open();
    }
    ~PtyPair() {
        // The listener closes its end while socat is still running; then socat is killed and
        // waited for, so no process outlives the test's folder. The tests declare their TempDir
        // before the pair for the same reason.
        m_listener.reset();
        m_socat.kill();
        m_socat.waitForFinished();
    }
    QString Error() const { return m_error; }
    QString TillEnd() const { return m_till; }
    // What reached the device: waits for the first bytes, then while more come.
    QByteArray Heard() { return m_listener ? m_listener->Read(256, 5000, 300) : QByteArray(); }

private:
    QProcess m_socat;
    QString m_till, m_device, m_error;
    std::unique_ptr<device::Port> m_listener;
};

class SetupDeviceTests : public ::testing::Test {
protected:
    SetupDeviceTests()
        : till([] {
              // The fixed clock is what the expected texts rest on: 10:15:30 on the display, the
              // token, the name of the test mail file. context is built from till, so till has to
              // be declared before it.
              TillOptions o = TillOptions().DemoCashier();
              o.clock = QDateTime(QDate(2026, 3, 10), QTime(10, 15, 30));
              return o;
          }()),
          context{*till.be, *till.su, till.su->Settings, dmDeviceMgR} {}

    void SetUp() override {
        // Settings and device maps outlive a test, so SetUp keeps the old state and switches the
        // devices off for a known start, and TearDown puts it back.
        m_flags = SysSettings().Devices;
        SysSettings().Devices.EnableCustomerDisplay = false;
        SysSettings().Devices.EnableTOV = false;
        SysSettings().Devices.DirectToPrinter = false;
        SysSettings().Devices.KickDrawer = false;
        m_rawProgram = device::RawPrintProgram();
        DevTestLog().clear();
        gDevTestPreviousHandler = qInstallMessageHandler(DevTestHandler);
    }
    void TearDown() override {
        // The handler is taken out before the pointer is cleared, so while DevTestHandler is
        // installed it can still pass messages on.
        qInstallMessageHandler(gDevTestPreviousHandler);
        gDevTestPreviousHandler = nullptr;
        // A mapping left here would send a later test's COM port to a terminal that is gone.
        device::ClearPortMappings();
        device::SetPrinterDriverQueue(QString());
        device::SetRawPrintProgram(m_rawProgram);
        // Put back field by field. A test that changes another field of Devices has to add it
        // here, or the change reaches the tests after it.
        TSysSettings::TDevices &d = SysSettings().Devices;
        d.EnableCustomerDisplay = m_flags.EnableCustomerDisplay;
        d.EnableTOV = m_flags.EnableTOV;
        d.DirectToPrinter = m_flags.DirectToPrinter;
        d.KickDrawer = m_flags.KickDrawer;
        d.PrinterPort = m_flags.PrinterPort;
    }

    QString Home(const QString &name = QString()) const { return AppFile(name); }
    TIniFile &Kelv() { return *SysSettings().Paths.KelvIniFile; }
    void Set(const QString &section, const char *key, const QString &value) {
        Kelv().WriteString(section, S(key), value);
    }
    // A missing file and an empty one both come back as an empty array; where the difference
    // matters, test for the file itself.
    QByteArray ReadHome(const QString &name) const {
        QFile f(Home(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A program in the home that writes each argument it was given on a
    // line of <name>.args beside it.
    QString Stub(const QString &name) {
        const QString path = Home(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // "$@" in quotes keeps an argument with a blank on one line. The list is written under
        // another name and then renamed, so whoever sees the .args file finds it complete.
        f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\nmv \"$0.args.tmp\" "
                "\"$0.args\"\n");
        f.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // The arguments a stub was started with; waits for a program not waited for.
    static QStringList ArgsOf(const QString &stub) {
        const QString file = stub + S(".args");
        // A program that never starts costs 20 seconds, then yields "<not started>", which fails
        // the comparison with a readable text.
        QDeadlineTimer deadline(20000);
        while (!QFileInfo::exists(file) && !deadline.hasExpired()) QThread::msleep(20);
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return {S("<not started>")};
        QString text = QString::fromUtf8(f.readAll());
        // Only the last line end goes, so an empty last argument survives: "a\n\n" becomes "a\n"
        // and splits into "a" and an empty string.
        if (text.endsWith(u'\n')) text.chop(1);
        return text.split(u'\n');
    }
    QString Messages() const { return script.Texts().join(S(" | ")); }

    ui::ScriptedUi script;
    TillHarness till;
    TTillContext context;

private:
    TSysSettings::TDevices m_flags;
    QString m_rawProgram;
};

} // namespace

// ---------------------------------------------------------------- display

TEST_F(SetupDeviceTests, DisplayTestShowsItsTwoLinesOnTheDisplayAndTheTovDisplay) {
    TempDir ptyDir;
    PtyPair pole(ptyDir, S("pole"));
    ASSERT_TRUE(pole.Error().isEmpty()) << pole.Error().toStdString();
    PtyPair tov(ptyDir, S("tov"));
    ASSERT_TRUE(tov.Error().isEmpty()) << tov.Error().toStdString();
    device::SetPortMapping(S("COM7"), {device::PortTarget::Serial, pole.TillEnd()});
    device::SetPortMapping(S("COM8"), {device::PortTarget::Serial, tov.TillEnd()});
    SysSettings().Devices.EnableTOV = true;

    setup::TestDisplay(context, {true, S("COM7"), true, S("COM8"), true, S("#$0C"), 20});

    // The clear-screen code, line 1 filled to the width, then line 2.
    const QByteArray shown = "\x0c"
                             "1.CUSTOMER DISPLAY  "
                             "2.COM7 TIME:10:15:30";
    EXPECT_EQ(pole.Heard(), shown);
    EXPECT_EQ(tov.Heard(), shown);
    EXPECT_TRUE(SysSettings().Devices.EnableCustomerDisplay) << "a ticked display switches the display on";
    EXPECT_EQ(dmDeviceMgR, nullptr) << "the module the test made goes with it";
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
}

TEST_F(SetupDeviceTests, DisplayTestKeepsAModuleThatWasThereAndClosesItsPorts) {
    TempDir ptyDir;
    PtyPair pole(ptyDir, S("pole"));
    ASSERT_TRUE(pole.Error().isEmpty()) << pole.Error().toStdString();
    device::SetPortMapping(S("COM3"), {device::PortTarget::Serial, pole.TillEnd()});
    // Making the module sets dmDeviceMgR to it, which is how TestDisplay finds one already there
    // and must leave it in place.
    TdmDeviceMgR module;

    setup::TestDisplay(context, {true, S("COM3"), false, S("COM4"), false, S("27,@"), 40});

    EXPECT_EQ(pole.Heard(), QByteArray("1.CUSTOMER DISPLAY") + QByteArray(22, ' ') + "2.COM3 TIME:10:15:30");
    EXPECT_EQ(dmDeviceMgR, &module);
    EXPECT_FALSE(module.cpDisplay.Connected());
    EXPECT_FALSE(module.cpTOV.Connected());
}

namespace {

struct DisplayCase {
    const char *name;
    bool ticked;
    bool enabledBefore;
    const char *port;
    QStringList messages;
    const char *written; // what the display port file holds afterwards; nullptr: no such file
};

void PrintTo(const DisplayCase &c, std::ostream *os) { *os << c.name; }

class DisplayTestCases : public SetupDeviceTests, public ::testing::WithParamInterface<DisplayCase> {};

const QString kNotConnected = S("Display Not Connected !\nPlease Check on Display Configuration .");

} // namespace

TEST_P(DisplayTestCases, MessagesAndWhatTheDisplayGets) {
    const DisplayCase &c = GetParam();
    SysSettings().Devices.EnableCustomerDisplay = c.enabledBefore;
    // The port is a plain name, not a mapped COM port, so it stands for a file in the home and
    // what the display gets can be read there.
    setup::TestDisplay(context, {c.ticked, S(c.port), false, QString(), false, QString(), 20});
    // The whole list is compared, so the order counts: a dead port is reported before the display
    // is said not to be connected.
    EXPECT_EQ(script.Texts(), c.messages);
    const QString file = Home(S(c.port));
    if (c.written)
        EXPECT_EQ(ReadHome(S(c.port)), QByteArray(c.written)) << file.toStdString();
    else
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    // Ticking switches the display on, even if its port turns out dead, and leaving it unticked
    // does not switch it off.
    EXPECT_EQ(SysSettings().Devices.EnableCustomerDisplay, c.ticked || c.enabledBefore);
    EXPECT_EQ(dmDeviceMgR, nullptr);
}

// The second case shows the cut at the width: "2.pole.txt TIME:10:15:30" has 24 characters and
// ends after 20, at "10:1". The first has an empty text and not nullptr, since the port file is
// made although nothing is shown.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayTestCases,
    ::testing::Values(
        // The port opens (the file is made) and then the display is found switched off.
        DisplayCase{"UntickedOpensThePortThenSaysNotConnected", false, false, "pole.txt", {kNotConnected}, ""},
        DisplayCase{"EnabledBeforeShowsTheLinesThoughUnticked",
                    false,
                    true,
                    "pole.txt",
                    {},
                    "1.CUSTOMER DISPLAY  2.pole.txt TIME:10:1"},
        DisplayCase{"DeadPortTickedNamesThePort",
                    true,
                    false,
                    "no/such/folder/pole.txt",
                    {S("Unable To Open Display Port on no/such/folder/pole.txt")},
                    nullptr},
        DisplayCase{"DeadPortUntickedNamesThePortThenSaysNotConnected",
                    false,
                    false,
                    "no/such/folder/pole.txt",
                    {S("Unable To Open Display Port on no/such/folder/pole.txt"), kNotConnected},
                    nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- drawers

namespace {

class DrawerTest : public SetupDeviceTests {
protected:
    // The cashier's drawer 1 in use on the port, with its saved kick code.
    void SavedDrawer(const QString &port) {
        SysSettings().Devices.KickDrawer = true;
        till.su->UserDrawer = S("1");
        Set(kHw, "USE_DRAWER1", S("1"));
        Set(kHw, "PORT_DRAWER1", port);
        // In decimal the code is 27 112 48 25 250: the ESC p of an ESC/POS drawer kick and its
        // three values, which escpos::Decode gives back as KICK 48 25 250.
        Set(kHw, "KICK_DRAWER1_CODE", S("#$1B#$70#$30#$19#$FA"));
    }
    // The printer driver's raw queue: a stub of the print command that keeps
    // each job's bytes in queue.bin of the home.
    void DriverQueue() {
        const QString lp = Home(S("lp"));
        QFile f(lp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Jobs are appended, so a second job would show as extra bytes in queue.bin and not hide
        // the first.
        f.write("#!/bin/sh\ncat >> \"$(dirname \"$0\")/queue.bin\"\n");
        f.close();
        QFile::setPermissions(lp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        device::SetRawPrintProgram(lp);
        device::SetPrinterDriverQueue(S("receipt"));
    }
};

} // namespace

TEST_F(DrawerTest, KickReachesTheCashiersSerialDrawerOnItsSavedSettings) {
    TempDir ptyDir;
    PtyPair drawer(ptyDir, S("drawer"));
    ASSERT_TRUE(drawer.Error().isEmpty()) << drawer.Error().toStdString();
    device::SetPortMapping(S("COM6"), {device::PortTarget::Serial, drawer.TillEnd()});
    SavedDrawer(S("COM6"));

    // The form's code is for the driver; the port's kick takes the saved one.
    setup::KickDrawerTest({S("#$1B#$70#$31#$32#$64"), S("COM2")});

    // The form's code would decode as KICK 49 50 100 and its port COM2 has no mapping, so these
    // values can only have come from the saved settings.
    EXPECT_EQ(escpos::Decode(drawer.Heard()), (QStringList{S("INIT"), S("KICK 48 25 250")}));
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
}

TEST_F(DrawerTest, BlankCodeIsToldAndTheTestGoesOn) {
    SavedDrawer(S("drawer1.txt"));
    setup::KickDrawerTest({S("  "), S("COM2")});
    EXPECT_EQ(script.Texts(), QStringList{S("Invalid Drawer Code !")});
    EXPECT_EQ(script.messages.front().type, ui::MsgType::Error);
    // The blank code belongs to the form alone: the saved one is still sent to the saved port
    // after the error.
    EXPECT_EQ(escpos::Decode(ReadHome(S("drawer1.txt"))), (QStringList{S("INIT"), S("KICK 48 25 250")}));
}

namespace {

struct DriverCase {
    const char *name;
    const char *port;
    const char *code;
    QByteArray sent;
    QStringList messages;
};

void PrintTo(const DriverCase &c, std::ostream *os) { *os << c.name; }

class DriverKick : public DrawerTest, public ::testing::WithParamInterface<DriverCase> {};

} // namespace

TEST_P(DriverKick, PrinterDriverInAnyCaseTakesTheFormsCodeAndALineEnd) {
    const DriverCase &c = GetParam();
    SavedDrawer(S("drawer1.txt"));
    DriverQueue();
    setup::KickDrawerTest({S(c.code), S(c.port)});
    // Read at once without waiting, so the call must not return before the print program has
    // finished with the job.
    EXPECT_EQ(ReadHome(S("queue.bin")), c.sent);
    EXPECT_EQ(script.Texts(), c.messages);
    EXPECT_FALSE(QFileInfo::exists(Home(S("drawer1.txt")))) << "the driver road leaves the saved drawer alone";
}

// The hex pairs turn into bytes: 31, 32 and 64 are "1", "2" and "d". In the C++ texts a \x escape
// takes in every hex digit after it, so "\x1bp" ends where it should only because p is none.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriverKick,
    ::testing::Values(DriverCase{"UpperCase", "PRN DRIVER", "#$1B#$70#$31#$32#$64", "\x1bp12d\r\n", {}},
                      DriverCase{"LowerCase", "prn driver", "#$1B#$70#$30#$19#$FA", "\x1bp0\x19\xfa\r\n", {}},
                      DriverCase{"MixedCaseWithBlanks", " Prn Driver ", "#$07", "\x07\r\n", {}},
                      DriverCase{
                          "BlankCodeSendsTheLineEndOnly", "prn driver", "", "\r\n", {S("Invalid Drawer Code !")}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DrawerTest, DriverWithoutItsQueueSaysNothingWasSent) {
    SavedDrawer(S("drawer1.txt"));
    setup::KickDrawerTest({S("#$1B#$70#$30#$19#$FA"), S("prn driver")});
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_TRUE(script.LastText().startsWith(S("The printer driver took no drawer code"))) << Messages().toStdString();
    // No fall-back: the saved drawer's port is not even opened, or its file would be there.
    EXPECT_FALSE(QFileInfo::exists(Home(S("drawer1.txt"))));
}

// ---------------------------------------------------------------- printer

TEST_F(SetupDeviceTests, PrinterUntickedGivesTheMessageOnly) {
    // A name that is no COM port makes the printout a file in the home, which the test can decode
    // afterwards or find missing.
    SysSettings().Devices.PrinterPort = S("printer.txt");
    setup::PrinterTest(context, {false, {S("DEMO MART")}});
    EXPECT_EQ(script.Texts(), QStringList{S("Please Tick On Use Receipt Printer")});
    EXPECT_FALSE(SysSettings().Devices.DirectToPrinter);
    EXPECT_FALSE(QFileInfo::exists(Home(S("printer.txt"))));
}

TEST_F(SetupDeviceTests, PrinterTickedSwitchesPrintingOnAndPrintsTheTestPageUnderTheHeader) {
    SysSettings().Devices.PrinterPort = S("printer.txt");
    setup::PrinterTest(context, {true, {S("DEMO MART"), S("MAIN STREET 1")}});
    EXPECT_TRUE(SysSettings().Devices.DirectToPrinter);
    const QStringList printed = escpos::Decode(ReadHome(S("printer.txt")));
    for (const char *line :
         {"TEXT DEMO MART", "TEXT MAIN STREET 1", "TEXT Congratulations!", "TEXT printer test page."})
        EXPECT_TRUE(printed.contains(S(line))) << line << " in " << printed.join(S(" | ")).toStdString();
    // indexOf gives -1 for a missing line, which would count as earlier. The loop above is what
    // catches that.
    EXPECT_LT(printed.indexOf(S("TEXT MAIN STREET 1")), printed.indexOf(S("TEXT Congratulations!")));
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
}

// ---------------------------------------------------------------- outside programs

TEST_F(SetupDeviceTests, EdcSetupStartsTheCardTerminalWithSetupAndTheDaysToken) {
    const QString edc = Stub(S("EDC.EXE"));
    EXPECT_TRUE(setup::StartEdcSetup());
    // ArgsOf waits here, because the call may return before the program it started has run. Word
    // and token come as one argument.
    EXPECT_EQ(ArgsOf(edc), QStringList{S("SETUP#") + kToken});
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
}

TEST_F(SetupDeviceTests, EdcSetupTakesTheProgramTheSettingNames) {
    const QString edc = Stub(S("Card/edc setup.sh"));
    // The setting is taken relative to the home, its backslash as a folder separator, and the
    // blank in the file name does not split it.
    Set(S("FRONT POS SETTING"), "CARD_TERMINAL_PROGRAM", S("Card\\edc setup.sh"));
    EXPECT_TRUE(setup::StartEdcSetup());
    EXPECT_EQ(ArgsOf(edc), QStringList{S("SETUP#") + kToken});
}

// The tender screen runs the very program the setup configures.
TEST_F(SetupDeviceTests, PaymentTakesTheCardTerminalTheSetupStarts) {
    // Attached means that the program file is there: with no setting, EDC.EXE of the home decides.
    EXPECT_FALSE(payment::TOutsidePaymentSettings::Read().CardTerminalAttached()) << "none in the home yet";
    const QString atDefault = Stub(S("EDC.EXE"));
    EXPECT_EQ(payment::TOutsidePaymentSettings::Read().CardTerminalProgram, atDefault);
    EXPECT_TRUE(payment::TOutsidePaymentSettings::Read().CardTerminalAttached());

    const QString set = Stub(S("Card/edc.sh"));
    // EDC.EXE is still in the home, so this shows the setting winning over the default.
    Set(S("FRONT POS SETTING"), "CARD_TERMINAL_PROGRAM", S("Card\\edc.sh"));
    EXPECT_EQ(payment::TOutsidePaymentSettings::Read().CardTerminalProgram, set);
    EXPECT_TRUE(setup::StartEdcSetup());
    EXPECT_EQ(ArgsOf(set), QStringList{S("SETUP#") + kToken});

    // A key that is there but blank is not the same as no key: the default is not used, although
    // EDC.EXE exists.
    Set(S("FRONT POS SETTING"), "CARD_TERMINAL_PROGRAM", S(""));
    EXPECT_FALSE(payment::TOutsidePaymentSettings::Read().CardTerminalAttached()) << "a blank setting attaches none";
}

TEST_F(SetupDeviceTests, EpaySystemRunsWithTheTokenAndTheCashiersSessionAsSeparateArguments) {
    const QString epay = Stub(S("Epay/Epay.exe"));
    till.su->UserID = S("ANN LEE");
    EXPECT_TRUE(setup::RunEpaySystem(context));
    // Waited for: the stub's record is there as soon as the call returns.
    ASSERT_TRUE(QFileInfo::exists(epay + S(".args")));
    // The minus of the argument is put before the token's own, giving "--1920484508". The blank in
    // the user's name must not split "-ANN LEE" in two.
    EXPECT_EQ(ArgsOf(epay), (QStringList{S("-") + kToken, S("-S01"), S("-C01"), S("-ANN LEE"), S("-S1")}));
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
}

namespace {

struct MissingCase {
    const char *name;
    bool epay;
    const char *setting; // nullptr: the default
    QStringList told;    // parts of the one warning
};

void PrintTo(const MissingCase &c, std::ostream *os) { *os << c.name; }

class MissingProgram : public SetupDeviceTests, public ::testing::WithParamInterface<MissingCase> {};

} // namespace

TEST_P(MissingProgram, SaysWhichFileAndWhichSetting) {
    const MissingCase &c = GetParam();
    // With nullptr the key is not written at all, so the default path is tried; a blank text is
    // written and means that no program is set up.
    if (c.setting) Set(S("FRONT POS SETTING"), c.epay ? "EPAY_GATEWAY_PROGRAM" : "CARD_TERMINAL_PROGRAM", S(c.setting));
    EXPECT_FALSE(c.epay ? setup::RunEpaySystem(context) : setup::StartEdcSetup());
    ASSERT_EQ(script.messages.size(), 1u) << Messages().toStdString();
    EXPECT_EQ(script.messages.front().type, ui::MsgType::Warning);
    for (QString part : c.told) {
        // The cases are built before any till exists and cannot know its temporary home, so they
        // carry "<home>" and it is filled in here. part is a copy, which leaves the case as it
        // was.
        part.replace(S("<home>"), QDir::toNativeSeparators(QDir(Home()).absolutePath()));
        EXPECT_TRUE(script.LastText().contains(part)) << part.toStdString() << " in " << Messages().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MissingProgram,
    ::testing::Values(
        MissingCase{
            "EdcDefault",
            false,
            nullptr,
            {S("card terminal program is not there: <home>/EDC.EXE"), S("[FRONT POS SETTING] CARD_TERMINAL_PROGRAM")}},
        MissingCase{"EdcSetting", false, "Card\\EDC.EXE", {S("<home>/Card/EDC.EXE"), S("CARD_TERMINAL_PROGRAM")}},
        MissingCase{
            "EdcBlankSetting", false, " ", {S("No card terminal program is set up"), S("CARD_TERMINAL_PROGRAM")}},
        MissingCase{"EpayDefault",
                    true,
                    nullptr,
                    {S("e-payment program is not there: <home>/Epay/Epay.exe"),
                     S("[FRONT POS SETTING] EPAY_GATEWAY_PROGRAM")}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- live data

TEST_F(SetupDeviceTests, LiveDataStartsWithThePeriodFlagTheFileAndTheDate) {
    const QString live = Stub(S("GavoLiveData.exe"));
    EXPECT_FALSE(setup::GenerateLiveData(context, {true, S("   "), QDate(2026, 3, 9)}));
    EXPECT_TRUE(script.messages.empty()) << "a blank file edit does nothing";
    EXPECT_FALSE(QFileInfo::exists(live + S(".args")));

    EXPECT_TRUE(setup::GenerateLiveData(context, {true, S(" Log\\GavoLive "), QDate(2026, 3, 9)}));
    // All values travel in one argument, joined by commas. The blanks around the file name are
    // gone, its backslash stays, and the date is the one passed in, 9 March, not the till's 10
    // March.
    EXPECT_EQ(ArgsOf(live), QStringList{S("RM,1,Log\\GavoLive,S01,C01,20260309")});
    EXPECT_EQ(script.Texts(), QStringList{S("Done!")});
}

// ---------------------------------------------------------------- test e-mail

namespace {

const QString kMailUser = S("till7");
// Has to stay a text that turns up nowhere else in the home or the log, as ExpectPasswordNowhere
// searches for it byte by byte.
const QString kMailPassword = S("Pw-9d7Kq2x!");

// The mail-out's lines kept in place of its window.
struct RecordingMailStatus : IMailOutStatus, IMailOutWindow {
    QStringList lines;
    void AddStatusLine(const QString &line) override { lines << line; }
    // The real mail-out is called directly with this object as its status, so no window is needed
    // and the lines can be read once the call returns.
    TMailOutResult SendMailOutFiles(const TMailOutSettings &settings) override { return RunMailOut(settings, *this); }
};

// The test file of 2026-03-10 10:15:30, line by line as the user reads it.
QByteArray GoldenTestFile(const char *email, const char *auth) {
    // The password is masked whatever it is, authentication is written True or False where
    // Kelv.ini has T or F, and the port is always 2525; Written() turns a running server's port
    // into that.
    return QByteArray("<p><font face=\"Lucida Console\" size=\"2\">\r\n"
                      "Email : ") +
           email +
           "<br>\r\n"
           "Date/Time  : 10/03/2026 10:15:30<br>\r\n"
           "<br>\r\n"
           "<b>*Mail Server*</b><br>\r\n"
           "<br>\r\n"
           "Host Name : 127.0.0.1<br>\r\n"
           "User Name : till7<br>\r\n"
           "Password : ******<br>\r\n"
           "Require Authentication : [" +
           auth +
           "]<br>\r\n"
           "Server Port : 2525<br>\r\n"
           "Time Out (Sec) : 15<br>\r\n"
           "<br><br><br>\r\n"
           "This is a system generated email. Please do not reply to it.<br>\r\n"
           "************************************************************<br>\r\n"
           "</font></p>\r\n";
}

class TestMail : public SetupDeviceTests {
protected:
    // Call it before Values(), which takes the port from the running server.
    void StartServer() {
        const QString cert = m_serverDir.File(S("cert.pem")), key = m_serverDir.File(S("key.pem"));
        QString error;
        ASSERT_TRUE(smtptest::MakeCertificate(cert, key, &error)) << error.toStdString();
        m_server = std::make_unique<smtptest::MailServer>(m_serverDir.File(S("received")), kMailUser, kMailPassword,
                                                          cert, key, false);
        ASSERT_TRUE(m_server->Error().isEmpty()) << m_server->Error().toStdString();
        // Not on the form: the connection's security and the certificate it trusts.
        Set(S("SEND_MAIL"), "Server_Security", S("STARTTLS"));
        // The certificate was made a moment ago by the test and no system store knows it, so the
        // mail-out has to be told to trust it.
        Set(S("SEND_MAIL"), "CA_File", cert);
    }
    // The form's values; the port is the server's when one runs.
    setup::TTestMailValues Values(bool send) const {
        setup::TTestMailValues v;
        v.Name = S("STORE 12");
        v.Email = S("store12@shop.example");
        v.Smtp = S("127.0.0.1");
        v.UserName = kMailUser;
        v.Password = kMailPassword;
        v.RequireAuthentication = true;
        v.SendEodMail = send;
        v.SendByServerDataFiles = true;
        v.EnableLiveData = false;
        v.LiveDataFile = S("Log\\GavoLive");
        v.SendTo = S("owner@shop.example");
        v.SendCc = S("area@shop.example");
        v.SendBcc = QString();
        v.SmtpPort = m_server ? QString::number(m_server->Port()) : S("2525");
        v.TimeOut = S("15");
        v.MailOutFolder = S("Mail\\Out");
        return v;
    }
    QString Folder() const { return Home(S("Mail/Out")); }
    QString FileName() const { return S("EOD Test 26-03-10.txt"); }
    // The file as the test wrote it, its port put back to the golden's.
    QByteArray Written(const QString &path) const {
        QFile f(path);
        // The text names the path, so a missing file shows up as such in the comparison with the
        // golden text.
        if (!f.open(QIODevice::ReadOnly)) return "<missing " + path.toUtf8() + ">";
        QByteArray text = f.readAll();
        if (m_server) text.replace("Server Port : " + QByteArray::number(m_server->Port()), "Server Port : 2525");
        return text;
    }
    // No trace of the password in the files of the home other than Kelv.ini,
    // in the status lines or in the program's log.
    void ExpectPasswordNowhere(const RecordingMailStatus &status) const {
        const QByteArray pw = kMailPassword.toUtf8();
        QDirIterator files(Home(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            // Kelv.ini is where the form's password is stored, see WritesTheMailKeysOfTheForm, and
            // database files are left out by their suffix in either case.
            if (QFileInfo(file).fileName() == S("Kelv.ini") ||
                QFileInfo(file).suffix().compare(S("fdb"), Qt::CaseInsensitive) == 0)
                continue;
            QFile f(file);
            if (f.open(QIODevice::ReadOnly)) {
                EXPECT_FALSE(f.readAll().contains(pw)) << file.toStdString();
            }
        }
        for (const QString &line : status.lines) EXPECT_FALSE(line.contains(kMailPassword)) << line.toStdString();
        for (const QString &line : DevTestLog()) EXPECT_FALSE(line.contains(kMailPassword)) << line.toStdString();
        for (const QString &text : script.Texts()) EXPECT_FALSE(text.contains(kMailPassword)) << text.toStdString();
    }

    TempDir m_serverDir;
    std::unique_ptr<smtptest::MailServer> m_server;
};

} // namespace

TEST_F(TestMail, ReachesTheMailServerAsTheDaysTestMessage) {
    StartServer();
    RecordingMailStatus status;
    const setup::TTestMailResult r = setup::SendTestEmail(Kelv(), Home(), Values(true), status);
    EXPECT_TRUE(r.Written);
    EXPECT_TRUE(r.Tried);
    EXPECT_EQ(r.Sent, 1) << status.lines.join(S(" | ")).toStdString() << " / " << Messages().toStdString();
    EXPECT_EQ(QDir(r.File).absolutePath(), QDir(Folder() + u'/' + FileName()).absolutePath());

    // ASSERT, since the records of message 1 read below exist only if one arrived.
    ASSERT_EQ(m_server->Messages(), 1);
    const QByteArray eml = m_server->Record(S("1.eml"));
    // The subject is the file's name without its .txt.
    EXPECT_TRUE(eml.contains("\r\nSubject: EOD Test 26-03-10\r\n")) << eml.left(600).toStdString();
    EXPECT_TRUE(eml.contains("Content-Type: text/html")) << eml.left(600).toStdString();
    EXPECT_FALSE(eml.contains(kMailPassword.toUtf8()));
    // The recipients given to the server: the copy address has to be among them, not just in the
    // message's header.
    EXPECT_TRUE(m_server->Record(S("1.rcpt")).contains("owner@shop.example"));
    EXPECT_TRUE(m_server->Record(S("1.rcpt")).contains("area@shop.example"));

    // Sent, the file went to the sent folder of the day, as it was written.
    EXPECT_FALSE(QFileInfo::exists(r.File));
    EXPECT_EQ(Written(Folder() + S("/Sent/2026-03-10/") + FileName()), GoldenTestFile("store12@shop.example", "True"));
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
    ExpectPasswordNowhere(status);
}

TEST_F(TestMail, WritesTheMailKeysOfTheForm) {
    RecordingMailStatus status;
    setup::TTestMailValues v = Values(false);
    // Both are turned round from what Values() gives, so the keys below show a T and an F that
    // come from the form.
    v.EnableLiveData = true;
    v.RequireAuthentication = false;
    setup::SendTestEmail(Kelv(), Home(), v, status);
    const struct {
        const char *key, *value;
    } keys[] = {{"NAME", "STORE 12"},
                {"EMAIL", "store12@shop.example"},
                {"SMTP", "127.0.0.1"},
                {"USER_NAME", "till7"},
                {"PASSWORD", "Pw-9d7Kq2x!"},
                {"REQUIRE_PASSWORD_AUTHENTICATION", "F"},
                {"SEND_EMAIL_EOD", "F"},
                {"SEND_EMAIL_EOD_SERVER", "T"},
                {"ENABLE_GAVO_LIVE", "T"},
                {"ENABLE_GAVO_LIVE_DATA_FILENAME", "Log\\GavoLive"},
                {"SEND_TO", "owner@shop.example"},
                {"SEND_CC", "area@shop.example"},
                {"SEND_BCC", ""},
                {"SMTP_PORT", "2525"},
                {"TIME_OUT", "15"},
                {"DATE_FILE", "Mail\\Out"}};
    // A new object reads the file from the disk; asking Kelv() would not show that the keys were
    // written out.
    const TIniFile onDisk(Home(S("Kelv.ini")));
    // The default "<absent>" tells a missing key from SEND_BCC, which must be there and empty.
    for (const auto &k : keys)
        EXPECT_EQ(onDisk.ReadString(S("SEND_MAIL"), S(k.key), S("<absent>")), S(k.value)) << k.key;
    EXPECT_EQ(Written(Folder() + u'/' + FileName()), GoldenTestFile("store12@shop.example", "False"));
}

TEST_F(TestMail, UntickedSendWritesTheFileAndSendsNothingAndTheDaysSecondTestReplacesIt) {
    // The server runs although nothing is to be sent; only then does a count of 0 further down
    // prove anything.
    StartServer();
    RecordingMailStatus status;
    setup::TTestMailValues first = Values(false);
    first.Email = S("first@shop.example");
    const setup::TTestMailResult r1 = setup::SendTestEmail(Kelv(), Home(), first, status);
    EXPECT_TRUE(r1.Written);
    EXPECT_FALSE(r1.Tried);
    EXPECT_EQ(Kelv().ReadString(S("SEND_MAIL"), S("EMAIL"), QString()), S("first@shop.example"));

    const setup::TTestMailResult r2 = setup::SendTestEmail(Kelv(), Home(), Values(false), status);
    EXPECT_EQ(r2.File, r1.File);
    // The name holds only the day, so both tests of a day share it and one file is left.
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList{FileName()});
    EXPECT_EQ(Written(r2.File), GoldenTestFile("store12@shop.example", "True"));
    EXPECT_EQ(m_server->Messages(), 0);
    EXPECT_TRUE(status.lines.isEmpty()) << status.lines.join(S(" | ")).toStdString();
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
    ExpectPasswordNowhere(status);
}

TEST_F(TestMail, WithoutServerDataFilesNothingAtAll) {
    // Compared as bytes: not one mail key may be written, nor the file rewritten with the same
    // values in another form.
    const QByteArray kelvBefore = ReadHome(S("Kelv.ini"));
    RecordingMailStatus status;
    setup::TTestMailValues v = Values(true);
    v.SendByServerDataFiles = false;
    const setup::TTestMailResult r = setup::SendTestEmail(Kelv(), Home(), v, status);
    EXPECT_FALSE(r.Written);
    EXPECT_FALSE(r.Tried);
    EXPECT_EQ(ReadHome(S("Kelv.ini")), kelvBefore);
    EXPECT_FALSE(QFileInfo::exists(Folder()));
}

TEST_F(TestMail, FolderThatCannotBeMadeRaisesCannotCreate) {
    // The parent folder is made first, so that the file put in it next is the only thing in the
    // way. Unlike taken permissions it also stops root.
    ASSERT_TRUE(QDir().mkpath(Home(S("Mail"))));
    QFile blocker(Home(S("Mail/Out")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    RecordingMailStatus status;
    try {
        setup::SendTestEmail(Kelv(), Home(), Values(true), status);
        ADD_FAILURE() << "no failure raised";
    } catch (const EPosError &e) {
        EXPECT_EQ(e.Message(), S("Cannot create ") + QDir::toNativeSeparators(QDir::cleanPath(Folder())));
    }
    // Sending was ticked, but the failure comes before the mail-out starts, so it has said
    // nothing.
    EXPECT_TRUE(status.lines.isEmpty());
}
