// The day-end screen as the supervisor sees it on the till's small screens
// (800x600, 1024x768 and 1366x768): with a mall interface and its FTP server set, every
// field and button is whole and in reach, the server's password shows only
// masked, and the stock box's pop-up reads whole.
#include "DayEndFormFixture.h"
#include "support/ScreenLook.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace closingforms;

namespace {

const QString kPassword = S("Pw-9f3K7q");

using screenlook::TScreenSize;

class EODCloseLook : public DayEndFormFixture, public ::testing::WithParamInterface<TScreenSize> {};

} // namespace

TEST_P(EODCloseLook, TheInterfacePanelFitsAndMasksThePassword) {
    Kelv(S("POS_INTERFACE"), S("INTERFACE_TO"), S("1"));
    Kelv(S("POS_INTERFACE"), S("KLIA2_TENANT_CODE"), S("T0001234567"));
    Kelv(S("FTP_SERVER1"), S("FILE_DIRECTORY"), S("C:\\Mall"));
    Kelv(S("FTP_SERVER1"), S("FTP_SERVER"), S("sales-upload.klia2-gateway.example.com"));
    Kelv(S("FTP_SERVER1"), S("USER_NAME"), S("tenant-t0001234567"));
    Kelv(S("FTP_SERVER1"), S("PASSWORD"), kPassword);
    TfrmEODClose &f = Make();
    screenlook::ShowAt(&f, GetParam().Size());
    ASSERT_TRUE(f.Panel_KLIA->isVisible());
    screenlook::Shot(&f, S("frmEODClose-") + GetParam().Name() + S("-interface1"));
    const QStringList faults = screenlook::Faults(&f, GetParam().Size());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(S("\n")).toStdString();
    const QStringList texts = screenlook::Texts(&f);
    for (const QString &text : texts) EXPECT_FALSE(text.contains(kPassword)) << text.toStdString();
    for (const char *caption : {"gateway@klia2", "FTP Server", "User Name", "Password", "Upload Location", "OK",
                                "Close", "EOD Check", "Stock EOD Closing"})
        EXPECT_TRUE(texts.contains(S(caption))) << caption;
    EXPECT_TRUE(texts.contains(S("sales-upload.klia2-gateway.example.com")));
    EXPECT_FALSE(f.EditFtpPwd->displayText().isEmpty()) << "a password is set: its mask shows";
    // The day end runs with the settings: the panel shows them, it takes no
    // other interface or tenant.
    EXPECT_TRUE(f.EditKlia->isReadOnly());
    QTest::keyClick(f.cbPOSInterface, Qt::Key_Down);
    EXPECT_EQ(f.cbPOSInterface->currentIndex(), 1);

    // The closing history beside the fields ("EOD Check"): both still whole.
    f.dxButton2->click();
    QApplication::processEvents();
    ASSERT_TRUE(f.Memo1->isVisible()) << Messages().toStdString();
    screenlook::Shot(&f, S("frmEODClose-") + GetParam().Name() + S("-history"));
    const QStringList historyFaults = screenlook::Faults(&f, GetParam().Size());
    EXPECT_TRUE(historyFaults.isEmpty()) << historyFaults.join(S("\n")).toStdString();
    // The history's lines are read whole, without scrolling sideways (on the
    // smallest screen that depends on how long the database's path is).
    if (GetParam().width >= 1024) {
        for (const QPlainTextEdit *memo : {f.Memo1, f.Memo2})
            EXPECT_EQ(memo->horizontalScrollBar()->maximum(), 0) << memo->objectName().toStdString();
    }
    f.dxButton2->click();

    // The stock box's pop-up, opened as on a usable panel.
    f.pnlClosingOptions->setEnabled(true);
    f.pmStockEOD->popup(f.cbStockEOD->mapToGlobal(QPoint(3, 3)));
    QApplication::processEvents();
    ASSERT_TRUE(f.pmStockEOD->isVisible());
    screenlook::Shot(f.pmStockEOD, S("frmEODClose-") + GetParam().Name() + S("-stockmenu"));
    EXPECT_GE(f.pmStockEOD->width(), f.pmStockEOD->fontMetrics().horizontalAdvance(f.ExecuteStockEOD1->text()));
    f.pmStockEOD->hide();
}

INSTANTIATE_TEST_SUITE_P(Screens, EODCloseLook,
                         ::testing::Values(TScreenSize{800, 600}, TScreenSize{1024, 768}, TScreenSize{1366, 768}),
                         [](const ::testing::TestParamInfo<TScreenSize> &info) {
                             return info.param.Name().toStdString();
                         });
