// The program's own wiring of the device routines and the shell's dialogs,
// made by the routine main calls: each interface the routines use is the
// program's implementation, and the one the program has nothing for is the
// declared null version.
#include "devices/MediaScreen.h"
#include "devices/PoleDisplay.h"
#include "devices/TextPrinter.h"
#include "payment/forms/frm_EntDlg.h"
#include "payment/forms/u_80ColRc.h"
#include "app/ProgramForms.h"
#include "shell/RightsCheck.h"
#include "shell/forms/LoginForms.h"
#include "shell/forms/dlg_Override.h"
#include "shell/forms/frm_MainMenu.h"
#include "support/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

template <typename Real, typename Interface>
bool Is(Interface &answer) {
    return dynamic_cast<Real *>(&answer) != nullptr;
}

class ProgramWiring : public ::testing::Test {
protected:
    void SetUp() override { InstallProgramForms(menuForms); }
    // The rest of this test program runs without windows again.
    void TearDown() override {
        static devices::TNullTextPrinterWindows noPrinterWindows;
        static devices::TNullCheckerTable noCheckerTable;
        devices::InstallTextPrinterWindows(noPrinterWindows);
        devices::InstallCheckerTable(noCheckerTable);
        SetMenuForms(nullptr);
        SetMenuDevices(nullptr);
        payment::InstallAmountDialog(payment::UiAmountDialog());
        static TNoOverrideDialog noOverrideDialog;
        InstallOverrideDialog(noOverrideDialog);
    }
    TTillStartUp startUp;
    TProgramMenuForms menuForms{startUp.till};
};

} // namespace

TEST_F(ProgramWiring, DeviceRoutinesAnswerWithTheProgramsWindows) {
    EXPECT_TRUE(Is<TProgramPrinterWindows>(devices::TextPrinterWindows()));
    EXPECT_TRUE(Is<TPageReportWindows>(PageReportWindows()));
    // The program has no table layer for the price checker's advertisement.
    EXPECT_TRUE(Is<devices::TNullCheckerTable>(devices::CheckerTable()));
    // No second screen has been made.
    EXPECT_TRUE(Is<devices::TNullMediaScreenView>(devices::MediaScreen()));
}

// The logic that asks for an amount without a form of its own (the tender's
// sale discounts) gets the program's amount dialog.
TEST_F(ProgramWiring, AmountsAreAskedWithTheProgramsAmountDialog) {
    EXPECT_TRUE(Is<TEntDlgAmountDialog>(payment::AmountDialog()));
}

// The guarded functions ask the supervisor in the program's override form,
// and the main menu, as main makes it, asks for the counter in the program's
// counter selection dialog and works the till's own devices.
TEST_F(ProgramWiring, TheShellAsksTheProgramsDialogs) {
    EXPECT_TRUE(Is<TOverrideDialogForm>(OverrideDialog()));
    TNullMenuStartUp startUp;
    TfrmMainMenu menu(ParseCommandLine({}), startUp);
    EXPECT_TRUE(Is<TCounterSelectionDialog>(menu.CounterSelection()));
    EXPECT_TRUE(Is<TProgramMenuDevices>(MenuDevices()));
}

TEST_F(ProgramWiring, TheReceiptLogoIsReadFromItsPictureFile) {
    TempDir dir;
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(2, 1, qRgb(0x12, 0x34, 0x56));
    const QString file = dir.File(QStringLiteral("logo.bmp"));
    ASSERT_TRUE(image.save(file, "BMP"));

    devices::TLogoPicture picture;
    ASSERT_TRUE(devices::TextPrinterWindows().LoadLogoPicture(file, picture));
    EXPECT_EQ(picture.width, 3);
    EXPECT_EQ(picture.height, 2);
    EXPECT_EQ(picture.Pixel(0, 0), 0x000000u);
    EXPECT_EQ(picture.Pixel(1, 0), 0xFFFFFFu);
    EXPECT_EQ(picture.Pixel(2, 1), 0x123456u);

    devices::TLogoPicture none;
    EXPECT_FALSE(devices::TextPrinterWindows().LoadLogoPicture(dir.File(QStringLiteral("missing.bmp")), none));
}
