// The day-end screen over the demo till: its controls, the first focus of
// OK, the closing history beside the transaction dates, and the automatic
// day end that starts by itself and asks nothing.
#include "DayEndFormFixture.h"

#include "platform/clock/Clock.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace closingforms;

namespace {

class EODCloseForm : public DayEndFormFixture {
protected:
    void SetUp() override {
        DayEndFormFixture::SetUp();
        // The reading is printed on the demo's receipt printer file.
        SysSettings().Devices.DirectToPrinter = true;
    }
    // The focus coming to OK, as the window system gives it.
    void FocusOk(Qt::FocusReason reason) {
        QFocusEvent in(QEvent::FocusIn, reason);
        QApplication::sendEvent(form->dxButton1, &in);
        QApplication::processEvents();
    }
    int Confirmations() const {
        int n = 0;
        for (const auto &m : script.messages)
            if (m.type == ui::MsgType::Confirmation) ++n;
        return n;
    }
    int ZNumber() {
        return Front(S("Select CTR_ZCTRNO from POS_COUNTER Where CTR_STORE = 'S01' and CTR_CODE = 'C01'")).toInt();
    }
};

} // namespace

TEST_F(EODCloseForm, ControlsShowTheCounterAndTheSettings) {
    Kelv(S("EOD_CLOSING"), S("STOCK_EOD_CLOSING"), S("1"));
    Kelv(S("CLOSING REPORT"), S("Eod_Run_Bakcup_Data"), S("1"));
    TfrmEODClose &f = Make();
    EXPECT_EQ(f.windowTitle(), S("EOD Closing"));
    EXPECT_FALSE(f.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(f.dxButton1->text(), S("OK"));
    EXPECT_EQ(f.btnCancel->text(), S("Close"));
    EXPECT_EQ(f.dxButton2->text(), S("EOD Check"));
    EXPECT_EQ(f.cbStockEOD->text(), S("Stock EOD Closing"));
    EXPECT_EQ(f.cbRunBackupData->text(), S("Run Backup Data"));
    EXPECT_TRUE(f.cbStockEOD->isChecked());
    EXPECT_TRUE(f.cbRunBackupData->isChecked());
    EXPECT_FALSE(f.pnlClosingOptions->isEnabled()) << "the boxes show their settings only";
    EXPECT_EQ(f.cbPrintEDC->text(), S("EDC"));
    EXPECT_TRUE(f.cbPrintEDC->isHidden());
    EXPECT_TRUE(f.cbGavoLive->isHidden());
    EXPECT_TRUE(f.Panel_KLIA->isHidden());
    EXPECT_EQ(f.cbPOSInterface->currentText(), S("None"));
    for (QWidget *w : {static_cast<QWidget *>(f.Memo1), static_cast<QWidget *>(f.Memo2),
                       static_cast<QWidget *>(f.btnPrint), static_cast<QWidget *>(f.bbtnok)})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_TRUE(f.lblStore->text().startsWith(S("S01"))) << f.lblStore->text().toStdString();
    EXPECT_TRUE(f.lblTerminal->text().startsWith(S("C01"))) << f.lblTerminal->text().toStdString();
    EXPECT_EQ(f.lblSuspendRec->text(), S("0"));
    EXPECT_EQ(f.Timer1->interval(), 100);
    EXPECT_TRUE(f.Timer1->isSingleShot());
    EXPECT_FALSE(f.Timer1->isActive());
}

// "Location" names where the day goes as the shop knows it: the office
// server, or this machine; never a path of the machine.
TEST_F(EODCloseForm, TheLocationIsTheServerAndNeverAPath) {
    TDatabase &stock = dmFBackEnd->dbGavStkData;
    const QString file = stock.Location();
    ASSERT_TRUE(file.startsWith(QLatin1Char('/'))) << file.toStdString();
    EXPECT_EQ(Make().lblLocation->text(), S("LOCAL"));
    form.reset();

    // The same stock database as the settings name it on an office server;
    // the connection made at start stays as it is.
    stock.SetParam(S("SERVER NAME"), S("backoffice/3051:/srv/gavo/STOCK.FDB"));
    const QString shown = Make().lblLocation->text();
    stock.SetParam(S("SERVER NAME"), file);
    EXPECT_EQ(shown, S("BACKOFFICE"));
}

TEST_F(EODCloseForm, LiveDataShowsOnlyWhenTheSettingsTickIt) {
    Kelv(S("SEND_MAIL"), S("ENABLE_GAVO_LIVE"), S("T"));
    Kelv(S("SEND_MAIL"), S("ENABLE_GAVO_LIVE_DATA_FILENAME"), S("LIVE01.DAT"));
    TfrmEODClose &f = Make();
    EXPECT_FALSE(f.cbGavoLive->isHidden());
    EXPECT_TRUE(f.cbGavoLive->isChecked());
    EXPECT_EQ(f.cbGavoLive->text(), S("LIVE01.DAT"));
}

TEST_F(EODCloseForm, ShowingPutsTodayInThePickerAndADateChangeInTheLabel) {
    TfrmEODClose &f = Make();
    f.dtpClosing->setDate(QDate(2026, 1, 2));
    f.show();
    EXPECT_EQ(f.dtpClosing->date(), QDate(2026, 12, 14));
    EXPECT_EQ(f.lblCloseDate->text(), S("14-Dec-2026"));
    EXPECT_FALSE(f.Timer1->isActive()) << "only an automatic day end starts by itself";
    f.dtpClosing->setDate(QDate(2026, 12, 13));
    EXPECT_EQ(f.lblCloseDate->text(), S("13-Dec-2026"));
    EXPECT_EQ(f.DayEnd().CloseDate(), QDate(2026, 12, 13));
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
}

// The first focus OK gets when the screen shows passes; a later move onto
// it (Tab) starts the day end as a click would, and the screen getting the
// keyboard back (after a message box) does not.
TEST_F(EODCloseForm, TheFirstFocusOfOkPassesALaterOneRunsTheDayEnd) {
    TfrmEODClose &f = Make();
    f.show();
    FocusOk(Qt::OtherFocusReason);
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();

    FocusOk(Qt::ActiveWindowFocusReason);
    EXPECT_TRUE(script.messages.empty()) << "the window coming back is no entry: " << Messages().toStdString();

    script.QueueButton(ui::mbCancel);
    FocusOk(Qt::TabFocusReason);
    EXPECT_EQ(Confirmations(), 1) << Messages().toStdString();
    EXPECT_EQ(script.LastText(), S("Confirm Process Day End Closing ?"));
    EXPECT_TRUE(f.isVisible()) << "Cancel leaves the screen as it was";
    EXPECT_TRUE(f.dxButton1->isEnabled());
    EXPECT_TRUE(f.btnCancel->isEnabled());
    EXPECT_TRUE(f.dtpClosing->isEnabled());
}

TEST_F(EODCloseForm, AClickBeforeAnyFocusRunsTheDayEnd) {
    TfrmEODClose &f = Make();
    script.QueueButton(ui::mbCancel);
    f.dxButton1->click();
    EXPECT_EQ(Confirmations(), 1) << Messages().toStdString();
    // The first focus that follows is then no entry of its own.
    f.show();
    FocusOk(Qt::OtherFocusReason);
    EXPECT_EQ(Confirmations(), 1) << Messages().toStdString();
}

TEST_F(EODCloseForm, EodCheckShowsBothListsAndHidesThemAgain) {
    SysUtil->UserName = S("CASHIER 1");
    TfrmEODClose &f = Make();
    f.show();
    f.dxButton2->click();
    EXPECT_TRUE(f.Memo1->isVisible());
    EXPECT_TRUE(f.Memo2->isVisible());
    EXPECT_TRUE(f.btnPrint->isVisible());
    EXPECT_FALSE(f.dxButton1->isEnabled()) << "no day end while the lists show";
    EXPECT_FALSE(f.dtpClosing->isVisible());
    // A counter that never closed a day: the title, then the footer at once.
    const QString blank(40, QLatin1Char(' '));
    const QStringList footer = {blank, S("14-12-2026 10:00:00     S01   C01   @End"), S("PRINTED BY : CASHIER 1"),
                                blank, QString(40, QLatin1Char('*'))};
    const QStringList closings = f.Memo1->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(closings, QStringList({S("EOD Close Date"), blank}) + footer);
    const QStringList dates = f.Memo2->toPlainText().split(QLatin1Char('\n'));
    ASSERT_GE(dates.size(), 2);
    EXPECT_EQ(dates.mid(0, 2), QStringList({S("Transaction Date"), blank}));
    EXPECT_EQ(dates.mid(dates.size() - footer.size()), footer);

    // Print: the closing list into Log/tEODCheck.txt.
    Kelv(S("RECEIPT SETTING"), S("RECEIPT COLUMN"), S("80"));
    f.btnPrint->click();
    EXPECT_EQ(FileText(Home() + S("Log/tEODCheck.txt")), closings.join(S("\r\n")) + S("\r\n"));

    f.dxButton2->click();
    EXPECT_FALSE(f.Memo1->isVisible());
    EXPECT_FALSE(f.Memo2->isVisible());
    EXPECT_FALSE(f.btnPrint->isVisible());
    EXPECT_TRUE(f.dxButton1->isEnabled());
    EXPECT_TRUE(f.dtpClosing->isVisible());
    EXPECT_TRUE(f.dtpClosing->isEnabled());
}

// The day end after the last shift: the screen keeps the date it was given,
// starts by itself and closes the day without a question; without the
// print flag nothing is printed.
TEST_F(EODCloseForm, AnAutomaticDayEndStartsByItselfAndAsksNothing) {
    const int z = ZNumber();
    TDayEndRequest request;
    request.automatic = true;
    request.printReport = false;
    request.closeDate = QDate(2026, 12, 14);
    TfrmEODClose &f = Make(request);
    QTimer::singleShot(0, &f, [&] {
        EXPECT_EQ(f.dtpClosing->date(), QDate(2026, 12, 14));
        EXPECT_EQ(f.lblCloseDate->text(), S("14-Dec-2026"));
        EXPECT_TRUE(f.Timer1->isActive());
    });
    CloseWhenRunOver(f);
    const int result = f.exec();
    EXPECT_EQ(result, QDialog::Accepted) << Messages().toStdString();
    EXPECT_EQ(Confirmations(), 0) << Messages().toStdString();
    EXPECT_EQ(script.Texts(), QStringList{S("Day End Closing Completed !")});
    EXPECT_EQ(ZNumber(), z + 1);
    EXPECT_EQ(TIniFile(Home() + S("Kelv.ini")).ReadString(S("EOS"), S("EOS_SHIFT_RESET"), S("")), S("1"));
}
