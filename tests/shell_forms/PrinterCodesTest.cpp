// The receipt printer's command codes as the setup edits them: defaults of a
// missing section, the order the keys are written in, the cut switch, the
// refusals that keep the settings as they were, and the dialog's pages.
#include "devices/PrinterCodes.h"
#include "devices/TextPrinter.h"
#include "devices/forms/dlg_SelPrintr.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "support/TempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace devices;

namespace {

// The keys of a section in the order the file holds them.
QStringList KeysOf(const QString &file, const QString &section) {
    // Opens the file by its path instead of borrowing the caller's TIniFile, so the order it
    // returns is read through an object of its own.
    TIniFile ini(file);
    return ini.ReadSection(section);
}

// Google Test builds a new fixture object for each test, so each one starts with its own directory
// and with both ini files absent. What a test finds in them it has written itself, or the load
// functions have filled in as defaults.
class PrinterCodes : public ::testing::Test {
protected:
    // Must stay declared before the two paths: members are initialised in the order of
    // declaration, and both path initialisers call dir.File.
    TempDir dir;
    QString kelvPath = dir.File("Kelv.ini"), drvPath = dir.File("PrinterDrv.ini");
    // Takes the place of real message boxes; the dialog test reads the last text from it instead
    // of having to close a window.
    ui::ScriptedUi script;
};

// Nothing is written first, so each value checked here is a default. Fields of another kind, such
// as the driver name or the cut switch, hold no control code and are passed over in the loop.
TEST_F(PrinterCodes, EveryDriverDefaultIsCodeTheDriverCanSend) {
    TIniFile drv(drvPath);
    const TPrinterCodeValues v = LoadPrinterDriverCodes(drv);
    for (const TPrinterCodeField &f : PrinterDriverFields()) {
        if (f.Kind == TPrinterCodeField::TKind::Code) {
            EXPECT_TRUE(IsControlCodeText(v.Value(f.Key)))
                << f.Key.toStdString() << "=" << v.Value(f.Key).toStdString();
        }
    }
    // An empty string means accepted; a refusal comes back as its message text. The same
    // convention holds for CheckPrinterModelCodes.
    EXPECT_EQ(CheckPrinterDriverCodes(v), QString());
    EXPECT_EQ(v.Value("Reset_Font"), "#$1D#$21#$00");
    EXPECT_EQ(v.Value("Cut_Paper_TrueFalse"), "False");
}

TEST_F(PrinterCodes, DriverPageWritesItsKeysInOrderAndTheCutSwitchAsText) {
    {
        // Lives in a block of its own so that this object is gone before the file is opened again
        // below.
        TIniFile drv(drvPath);
        drv.WriteString("Printer_Cmd", "Cut_Paper_TrueFalse", "false"); // not exactly "False": ticked
    }
    TIniFile drv(drvPath);
    TPrinterCodeValues v = LoadPrinterDriverCodes(drv);
    // The load already turns the odd spelling into the fixed text, so the save puts "True" where
    // the file had "false" although the switch was not touched in between.
    EXPECT_EQ(v.Value("Cut_Paper_TrueFalse"), "True");
    v.Set("Printer_Driver_Name", "receipt-queue");
    SavePrinterDriverCodes(drv, v);
    // Saving the driver page also selects it: Print_Source gets the name of the section that holds
    // the driver name.
    EXPECT_EQ(drv.ReadString("Settings", "Print_Source", ""), "Com_Driver");
    EXPECT_EQ(drv.ReadString("Com_Driver", "Printer_Driver_Name", ""), "receipt-queue");
    EXPECT_EQ(drv.ReadString("Printer_Cmd", "Cut_Paper_TrueFalse", ""), "True");
    EXPECT_EQ(KeysOf(drvPath, "Printer_Cmd"),
              QStringList({"Cut_Paper_TrueFalse", "Printer_Init", "x1_Font", "x2_Font", "x3_Font", "Reset_Font",
                           "Feedline_Init", "Feedline_Footer", "End_Paper", "Cut_Paper", "Print_Downloaded_Image"}))
        << "the key already there keeps its place; the new ones follow in the page's order";
}

TEST_F(PrinterCodes, ModelPageWritesTheModelInUseAndItsKeysInOrder) {
    TIniFile kelv(kelvPath);
    kelv.WriteString("PRINTER TYPE", "EPSON TM", "");
    // NEW MODEL has no section yet, so the values are the defaults, and the save below creates the
    // whole section.
    TPrinterCodeValues v = LoadPrinterModelCodes(kelv, "NEW MODEL"); // typed, not in the list
    EXPECT_EQ(v.Value("SLIP TOTAL LINE"), "40");
    EXPECT_EQ(v.Value("SLIP BOF"), "#$1B#$63#$34#$32");
    v.Set("INITIAL 1", "#$1B#$40");
    // The %s stands in the place of the line count, and the check accepts it as a group of its
    // own. The same code without it, "#$1B#$64", is refused in the FeedWithoutCount case below.
    v.Set("FEED MULTI LINE", "#$1B#$64#$%s");
    v.Set("USE SLIP PRINTER", "1");
    v.Set("SLIP INITIAL FEED LINE", "-3"); // any whole number
    // Checking and saving are separate steps, and the save is not told about the logo. An ASSERT
    // stops here because the file contents below mean little once the values are refused.
    ASSERT_EQ(CheckPrinterModelCodes(v, false), QString());
    SavePrinterModelCodes(kelv, "NEW MODEL", v);
    EXPECT_EQ(kelv.ReadString("RECEIPT SETTING", "RECEIPT PRINTER", ""), "NEW MODEL");
    EXPECT_EQ(kelv.ReadString("NEW MODEL", "USE SLIP PRINTER", ""), "1");
    // This switch was not set above: the save writes untouched defaults too, not just the changed
    // values.
    EXPECT_EQ(kelv.ReadString("NEW MODEL", "PRINT DOWNLOADED IMAGE", ""), "0");
    EXPECT_EQ(kelv.ReadString("NEW MODEL", "SLIP INITIAL FEED LINE", ""), "-3");
    // The section was empty before, so all 23 keys stand in the order the save wrote them. Adding
    // or moving a field of the model page means changing this list as well.
    EXPECT_EQ(KeysOf(kelvPath, "NEW MODEL"), QStringList({"PRINT DOWNLOADED IMAGE",
                                                          "PRINT DOWNLOADED IMAGE COMMAND",
                                                          "INITIAL 1",
                                                          "INITIAL 2",
                                                          "INITIAL 3",
                                                          "CUT PAPER",
                                                          "FEED SINGLE LINE",
                                                          "FEED MULTI LINE",
                                                          "REVERSE SINGLE LINE",
                                                          "REVERSE MULTI LINE",
                                                          "PRINT DOUBLE_HEIGHT DOUBLE WIDTH",
                                                          "RELEASE DOUBLE HEIGHT DOUBLE WIDTH",
                                                          "FINALISE 1",
                                                          "FINALISE 2",
                                                          "USE SLIP PRINTER",
                                                          "SLIP INITIAL FEED LINE",
                                                          "SLIP TOTAL LINE",
                                                          "SLIP RELEASE CODE",
                                                          "SLIP PAPER OUT CODE",
                                                          "SLIP PAPER READY",
                                                          "SLIP EJECT CUT SHEET",
                                                          "SLIP BOF",
                                                          "CHECK SLIP PAPER INSERTION"}));

    SavePrinterModelCodes(kelv, "  ", v);
    EXPECT_EQ(kelv.ReadString("RECEIPT SETTING", "RECEIPT PRINTER", ""), "NEW MODEL") << "a blank model writes nothing";
}

// One refusal: value is put under key on top of the defaults, and logoOn is handed to the check.
// The name serves both as the test's suffix and as its printed form.
struct RefusalCase {
    const char *name, *key, *value;
    bool logoOn;
    const char *message; // start of the refusal
};
// Google Test finds this by argument-dependent lookup, so it has to stay in the namespace of
// RefusalCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

// WithParamInterface adds GetParam without bringing in a second testing::Test, which the fixture
// already derives from.
class ModelRefusal : public PrinterCodes, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ModelRefusal, NamesWhatIsWrong) {
    const RefusalCase &c = GetParam();
    TIniFile kelv(kelvPath);
    // M1 has no section, so all other values are defaults and the refusal can be put down to the
    // key under test.
    TPrinterCodeValues v = LoadPrinterModelCodes(kelv, "M1");
    v.Set(c.key, c.value);
    // The image command matters when the image switch is on, so those cases tick it too. The
    // wrapping in QLatin1String compares the texts; == on two plain char pointers would compare
    // addresses.
    if (QLatin1String(c.key) == QLatin1String("PRINT DOWNLOADED IMAGE COMMAND")) v.Set("PRINT DOWNLOADED IMAGE", "1");
    EXPECT_TRUE(CheckPrinterModelCodes(v, c.logoOn).startsWith(QString::fromLatin1(c.message)))
        << CheckPrinterModelCodes(v, c.logoOn).toStdString();
}

// "#$1B#$6" ends in a group with one hex digit instead of two, "#$1G" has a letter outside A to F,
// and "ESC @" has no #$ group at all. In the last case the command itself is well formed, but the
// logo setting rules the image out. The names become parts of test names, so they may hold no
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Codes, ModelRefusal,
    ::testing::Values(RefusalCase{"ShortGroup", "CUT PAPER", "#$1B#$6", false, "Invalid printer code in \"Cut Paper\""},
                      RefusalCase{"NotHex", "INITIAL 2", "#$1G", false, "Invalid printer code in \"Initial [ 2 ]\""},
                      RefusalCase{"PlainText", "FINALISE 1", "ESC @", false,
                                  "Invalid printer code in \"Finalise [ 1 ]\""},
                      RefusalCase{"FeedWithoutCount", "FEED MULTI LINE", "#$1B#$64", false,
                                  "Invalid printer code in \"Feed Multi Line\""},
                      RefusalCase{"ImageWithoutCommand", "PRINT DOWNLOADED IMAGE COMMAND", " ", false,
                                  "Invalid Print Downloaded Image Command !"},
                      RefusalCase{"ImageWhileLogoIsOn", "PRINT DOWNLOADED IMAGE COMMAND", "#$1C#$70#$01#$00", true,
                                  "Receipt Use Print Logo Already In User !"}),
    [](const auto &info) { return std::string(info.param.name); });

// The dialog: the model page opens on the model in use; a bad code keeps it
// open with nothing written; the driver page's "..." offers the queues.
TEST_F(PrinterCodes, DialogRefusesBadNotationAndSavesGoodCodes) {
    TIniFile kelv(kelvPath), drv(drvPath);
    // M2 is listed second but named as the printer in use, so a dialog that simply opened on the
    // first entry would fail below.
    kelv.WriteString("PRINTER TYPE", "M1", "");
    kelv.WriteString("PRINTER TYPE", "M2", "");
    kelv.WriteString("RECEIPT SETTING", "RECEIPT PRINTER", "M2");
    kelv.WriteString("M2", "CUT PAPER", "#$1D#$56#$00");

    TdlgSelPrintr dlg(nullptr, kelv, drv);
    dlg.ShowPage(TdlgSelPrintr::TPage::Model);
    EXPECT_EQ(dlg.cbPrinterType->count(), 2);
    EXPECT_EQ(dlg.cbPrinterType->currentText(), "M2");
    EXPECT_EQ(dlg.Edit("CUT PAPER")->text(), "#$1D#$56#$00");

    // The second group lacks a digit, so the click on OK has to stop at the check, before the
    // save.
    dlg.Edit("CUT PAPER")->setText("#$1D#$5");
    dlg.bbtnokClick();
    // QDialog holds Rejected (0) from construction on, so this value means that the click did not
    // accept.
    EXPECT_EQ(dlg.result(), QDialog::Rejected) << "still open";
    EXPECT_TRUE(script.LastText().startsWith("Invalid printer code in \"Cut Paper\""))
        << script.LastText().toStdString();
    EXPECT_EQ(kelv.ReadString("M2", "CUT PAPER", ""), "#$1D#$56#$00");

    // The same dialog goes on after the refusal: correcting the text is enough for the next click
    // to save and accept.
    dlg.Edit("CUT PAPER")->setText("#$1D#$56#$01");
    dlg.Box("CHECK SLIP PAPER INSERTION")->setChecked(true);
    dlg.bbtnokClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(kelv.ReadString("M2", "CUT PAPER", ""), "#$1D#$56#$01");
    EXPECT_EQ(kelv.ReadString("M2", "CHECK SLIP PAPER INSERTION", ""), "1");

    TdlgSelPrintr drvDlg(nullptr, kelv, drv);
    drvDlg.ShowPage(TdlgSelPrintr::TPage::Driver);
    {
        // A computer without print queues: "lpstat -e" lists none.
        const QString bin = dir.File("bin");
        QDir().mkpath(bin);
        // An empty answer with exit code 0 means a working command that lists no queue, as opposed
        // to a command that fails.
        const QString lpstat = dir.Write("bin/lpstat", "#!/bin/sh\nexit 0\n");
        // A file written this way is not executable by default, and the search along PATH would
        // pass over it.
        QFile::setPermissions(lpstat, QFile::permissions(lpstat) | QFileDevice::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin) + ":" + path);
        drvDlg.PickPrinter();
        qputenv("PATH", path);
    }
    EXPECT_EQ(script.LastText(), "No print queue was found on this computer.");
    drvDlg.Edit("Printer_Driver_Name")->setText("receipt-queue");
    drvDlg.Box("Cut_Paper_TrueFalse")->setChecked(true);
    drvDlg.bbtnokClick();
    EXPECT_EQ(drvDlg.result(), QDialog::Accepted);
    EXPECT_EQ(drv.ReadString("Com_Driver", "Printer_Driver_Name", ""), "receipt-queue");
    EXPECT_EQ(drv.ReadString("Printer_Cmd", "Cut_Paper_TrueFalse", ""), "True");
    // Not edited on the page: the default is written along with the two changes.
    EXPECT_EQ(drv.ReadString("Printer_Cmd", "Feedline_Init", ""), "#$0A");
}

} // namespace
