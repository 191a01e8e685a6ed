// The closing report on an 80-column page: the reading's text on the page
// template, printed through the receipts' print command, asked for when the
// settings say so, and the template opened in the report designer.
#include "ClosingFormsFixture.h"

#include "closing/forms/dlg_EOD80Col.h"
#include "shell/u_SysUtil.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace closingforms;

namespace {

// A reading as the day end leaves it: its title and shop lines first.
const QStringList kReading = {
    S("             DAY END CLOSING"),
    S("             GAVO DEMO MART"),
    S("Z COUNTER : 0015"),
    S("----------------------------------------"),
    S("GROSS SALES               12      345.60"),
    S("NET SALES                         300.00"),
    S("****************************************"),
};

// Fixture for the 80-column report: a test starts with the print stub in place, a day's reading on
// disk and both print questions switched off. A test that wants a question turns its setting back
// to 1 itself.
class EOD80Col : public ClosingFormsFixture {
protected:
    void SetUp() override {
        // The base set-up comes first, since the steps after it write into the till's home and
        // settings.
        ClosingFormsFixture::SetUp();
        // This header is the first line expected on the printed page; it comes from here and not
        // from the reading.
        SysUtil->ReportHeader = S("GAVO DEMO MART (123456-X)");
        StubPrintCommand();
        Kelv(S("RECEIPT SETTING"), S("80 COLUMN SHOW PRINT DIALOG"), S("0"));
        Kelv(S("RECEIPT SETTING"), S("ASKING FOR PRINT RECEIPT"), S("0"));
        // The tests that call PrintClosingReport80 read this file; those that use Dialog() get the
        // same lines handed over directly.
        WriteText(S("Log/TmpClose.Txt"), kReading);
    }
    // The dialog as the operation makes it, without its modal showing.
    std::unique_ptr<TdlgEOD80Col> Dialog() {
        auto dlg = std::make_unique<TdlgEOD80Col>();
        // LoadReport takes the text already cut: mid(2) drops the title and shop lines, so five of
        // the seven lines remain, from the Z counter on.
        dlg->LoadReport(kReading.mid(2));
        return dlg;
    }

    // As a member it is registered before SetUp and withdrawn when the fixture is destroyed, so no
    // real preview or printer dialog can block a test in between.
    RecordingPageWindows page;
};

} // namespace

// The button names do not tell their work: btnCancel prints and dxButton3 closes. The other tests
// click them by these names, so this pairing is what they rest on.
TEST_F(EOD80Col, TheDialogsControls) {
    auto dlg = Dialog();
    EXPECT_EQ(dlg->windowTitle(), S("EOD Closing Report"));
    EXPECT_EQ(dlg->rbClosingReport->text(), S("EOD Closing Report"));
    EXPECT_TRUE(dlg->rbClosingReport->isChecked());
    EXPECT_EQ(dlg->dxButton1->text(), S("Preview"));
    EXPECT_EQ(dlg->btnCancel->text(), S("Print"));
    EXPECT_EQ(dlg->dxButton2->text(), S("Designer"));
    EXPECT_EQ(dlg->dxButton3->text(), S("Close"));
}

// Print with the print dialog off: the page goes straight to the receipts'
// print command and queue; the PDF it was given reads back as the report
// with the reading's first two lines left to the page's own title.
TEST_F(EOD80Col, PrintGoesToThePrintCommandWithoutADialog) {
    auto dlg = Dialog();
    dlg->btnCancel->click();
    EXPECT_EQ(page.printDialogs, 0);
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
    const QStringList args = PrintArgs();
    // The size is asserted because the lines below index into the list. A single copy gives three
    // arguments: -d, the queue and the file.
    ASSERT_EQ(args.size(), 3) << args.join(S(" ")).toStdString();
    EXPECT_EQ(args[0], S("-d"));
    EXPECT_EQ(args[1], S("FRONT80"));
    EXPECT_EQ(args[2], Home() + S("Log/RptClosing.pdf"));

    // SqueezedLines turns each run of blanks into one, so "GROSS SALES               12
    // 345.60" is compared as "GROSS SALES 12 345.60". The first two lines and the footer belong to
    // the page, the five between them to the reading. The footer's time is a literal, so it needs
    // the till's clock to stand at that moment.
    const QStringList expected = {
        S("GAVO DEMO MART (123456-X)"),
        S("DAILY CLOSING REPORT"),
        S("Z COUNTER : 0015"),
        S("----------------------------------------"),
        S("GROSS SALES 12 345.60"),
        S("NET SALES 300.00"),
        S("****************************************"),
        S("14/12/2026 10:00:00 Page 1 of 1"),
    };
    EXPECT_EQ(SqueezedLines(PrintedText()), expected) << PrintedText().toStdString();
}

TEST_F(EOD80Col, PrintAsksForThePrinterAndCopiesWhenTheSettingsSay) {
    Kelv(S("RECEIPT SETTING"), S("80 COLUMN SHOW PRINT DIALOG"), S("1"));
    auto dlg = Dialog();
    page.dialogCopies = 2;
    dlg->btnCancel->click();
    EXPECT_EQ(page.printDialogs, 1);
    EXPECT_EQ(PrintArgs(), (QStringList{S("-d"), S("FRONT80"), S("-n"), S("2"), Home() + S("Log/RptClosing.pdf")}));

    // Cancel in the printer dialog prints nothing.
    ForgetPrint();
    // The first print's record has to be gone by now, or PrintArgs would still return its five
    // arguments. A missing file reads as no arguments, which is how the test sees that the command
    // did not run.
    page.dialogAnswer = false;
    dlg->btnCancel->click();
    EXPECT_EQ(page.printDialogs, 2);
    EXPECT_TRUE(PrintArgs().isEmpty());
}

TEST_F(EOD80Col, PrintAsksPrintReportEveryTimeWhenTheReceiptSettingAsks) {
    Kelv(S("RECEIPT SETTING"), S("ASKING FOR PRINT RECEIPT"), S("1"));
    auto dlg = Dialog();
    // The answer is queued before the click, because the question comes up and is answered while
    // the click is being handled.
    script.QueueButton(ui::mbCancel);
    dlg->btnCancel->click();
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text, S("Print Report ?"));
    EXPECT_EQ(script.messages[0].type, ui::MsgType::Confirmation);
    EXPECT_TRUE(PrintArgs().isEmpty()) << "Cancel prints nothing";
    EXPECT_TRUE(dlg->isEnabled());

    script.QueueButton(ui::mbOK);
    dlg->btnCancel->click();
    // The script's messages add up over both clicks, so the second question shows as a second
    // entry. OK then lets the print through with its usual three arguments.
    EXPECT_EQ(script.Texts(), (QStringList{S("Print Report ?"), S("Print Report ?")}));
    EXPECT_EQ(PrintArgs().size(), 3);
}

TEST_F(EOD80Col, PreviewShowsTheReportAndPrintsNothing) {
    auto dlg = Dialog();
    dlg->dxButton1->click();
    ASSERT_EQ(page.previewed.size(), 1);
    EXPECT_TRUE(page.previewed[0].contains(S("DAILY CLOSING REPORT")));
    EXPECT_TRUE(page.previewed[0].contains(S("Z COUNTER : 0015")));
    // "DAY END CLOSING" is the reading's own first line, which must not appear under the page's
    // title.
    EXPECT_FALSE(page.previewed[0].contains(S("DAY END CLOSING")));
    EXPECT_TRUE(PrintArgs().isEmpty());
}

// The operation shows the dialog with the text of the file and forgets it
// when it closes; nothing prints unless a button says so.
TEST_F(EOD80Col, TheOperationShowsTheFilesTextUntilClosed) {
    bool seen = false;
    // PrintClosingReport80 does not return until the dialog closes, so the clicks are queued
    // beforehand and run from the dialog's own event loop. Without the last click the call would
    // wait on.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(dlgEOD80Col, nullptr);
        seen = dlgEOD80Col->isVisible();
        dlgEOD80Col->btnCancel->click();
        dlgEOD80Col->dxButton3->click();
    });
    // The path is given with a backslash here and with a slash further down; both must find the
    // same file.
    PrintClosingReport80(S("Log\\TmpClose.Txt"));
    // This also proves that the queued clicks ran: an assertion failing inside the lambda leaves
    // only the lambda, and seen would stay false.
    EXPECT_TRUE(seen);
    EXPECT_EQ(dlgEOD80Col, nullptr);
    EXPECT_TRUE(PrintedText().contains(S("NET SALES"))) << PrintedText().toStdString();

    ForgetPrint();
    QTimer::singleShot(0, [&] { dlgEOD80Col->dxButton3->click(); });
    PrintClosingReport80(S("Log/TmpClose.Txt"));
    EXPECT_TRUE(PrintArgs().isEmpty());
}

// A shift's reading on the same page, titled as the shift's: its first two
// lines are the page's title too. The run names the file by its full path.
TEST_F(EOD80Col, AShiftsReadingIsTheEosClosingReport) {
    WriteText(S("Log/EOSClose.txt"),
              {S("            END OF SHIFT"), S("             GAVO DEMO MART"), S("X COUNTER : 0007"),
               S("SHIFT : MORNING"), S("CASH DECLARED                      12.50")});
    QTimer::singleShot(0, [&] {
        ASSERT_NE(dlgEOD80Col, nullptr);
        EXPECT_EQ(dlgEOD80Col->windowTitle(), S("EOS Closing Report"));
        EXPECT_EQ(dlgEOD80Col->rbClosingReport->text(), S("EOS Closing Report"));
        EXPECT_EQ(dlgEOD80Col->rptClosing.Component(S("lblRptTitle")).Caption, S("EOS Closing Report"));
        // Five lines were written and the first two are dropped, which leaves three, with their
        // blanks untouched in the memo.
        EXPECT_EQ(
            dlgEOD80Col->rptClosing.Component(S("ppMemoTransShift")).Lines,
            QStringList({S("X COUNTER : 0007"), S("SHIFT : MORNING"), S("CASH DECLARED                      12.50")}));
        dlgEOD80Col->btnCancel->click();
        dlgEOD80Col->dxButton3->click();
    });
    PrintShiftReport80(Home() + S("Log/EOSClose.txt"));
    EXPECT_EQ(dlgEOD80Col, nullptr);
    const QStringList expected = {
        S("GAVO DEMO MART (123456-X)"), S("EOS Closing Report"),  S("X COUNTER : 0007"),
        S("SHIFT : MORNING"),           S("CASH DECLARED 12.50"), S("14/12/2026 10:00:00 Page 1 of 1"),
    };
    EXPECT_EQ(SqueezedLines(PrintedText()), expected) << PrintedText().toStdString();

    // The day's report keeps its own titles.
    QTimer::singleShot(0, [&] {
        // Runs after a shift's report in the same test, so a title left over from the shift would
        // show here. For the day the window and the page carry different titles; for the shift
        // they are the same.
        EXPECT_EQ(dlgEOD80Col->windowTitle(), S("EOD Closing Report"));
        EXPECT_EQ(dlgEOD80Col->rptClosing.Component(S("lblRptTitle")).Caption, S("DAILY CLOSING REPORT"));
        dlgEOD80Col->dxButton3->click();
    });
    PrintClosingReport80(S("Log/TmpClose.Txt"));
}

// No closing click is queued, so both calls must raise before the dialog waits for the user, or
// the test would hang.
TEST_F(EOD80Col, AMissingTemplateOrTextIsRaisedAndTheDialogForgotten) {
    QFile::remove(ClosingReportTemplate());
    EXPECT_THROW(PrintClosingReport80(S("Log/TmpClose.Txt")), report::EReportError);
    EXPECT_EQ(dlgEOD80Col, nullptr);
    // The template is still removed at this point, so with both files missing the error expected
    // is the one for the text.
    EXPECT_THROW(PrintClosingReport80(S("Log/NoSuchReport.Txt")), EPosError);
    EXPECT_EQ(dlgEOD80Col, nullptr);
}

// A text shorter than the two heading lines is no error; nothing is left for the memo and the
// dialog still opens.
TEST_F(EOD80Col, AShortTextLeavesAnEmptyReport) {
    WriteText(S("Log/TmpClose.Txt"), {S("DAY END CLOSING")});
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(dlgEOD80Col->rptClosing.Component(S("ppMemoTransShift")).Lines.isEmpty());
        dlgEOD80Col->dxButton3->click();
    });
    PrintClosingReport80(S("Log/TmpClose.Txt"));
}

// ---- the report designer

class EOD80ColDesigner : public EOD80Col {
protected:
    // The stub's loop leaves "last" holding the final argument, which is the template's path, and
    // sed edits that file in place. The footer's "Page" becomes "Leaf", a mark that shows whether
    // the template was read again.
    void SetUp() override {
        EOD80Col::SetUp();
        // Notes its arguments and changes the template it was given.
        designer = Script(S("designer.sh"), S("printf '%s\\n' \"$@\" > '%1designer-args.txt'\n"
                                              "for last in \"$@\"; do :; done\n"
                                              "sed -i 's/caption=\"Page\"/caption=\"Leaf\"/' \"$last\"\n")
                                                .arg(Home()));
    }
    // Empty when the designer did not run, since its argument file then does not exist.
    QStringList DesignerArgs() const {
        return FileText(Home() + S("designer-args.txt")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Path of the stub; SetUp does not enter it in the settings, so a test chooses how the command
    // is written there.
    QString designer;
};

TEST_F(EOD80ColDesigner, RefusedWithoutTheRightAndNoSupervisor) {
    SysSettings().Session.UserRights = QStringList{S("POSLGI POSEND")};
    Kelv(S("RECEIPT SETTING"), S("REPORT DESIGNER"), designer);
    // The override is asked for the SDESIG right. It fills in an id and still returns false, so
    // the refusal must follow the result and not the id.
    AnswerOverrides([](const QString &, const QString &code, QString &id) {
        EXPECT_EQ(code, S("SDESIG"));
        id = S("C02");
        return false;
    });
    auto dlg = Dialog();
    dlg->dxButton2->click();
    EXPECT_TRUE(script.Texts().contains(S("Invalid User Level On Module Access !"))) << Messages().toStdString();
    EXPECT_TRUE(DesignerArgs().isEmpty()) << "the designer did not start";
}

TEST_F(EOD80ColDesigner, OpensTheTemplateWithTheRightAndReadsItAgain) {
    SysSettings().Session.UserRights = QStringList{S("POSLGI SDESIG")};
    // The setting is a command line with quotes: the quoted path is the program, "two words" stays
    // one argument, and the template's path is added last.
    Kelv(S("RECEIPT SETTING"), S("REPORT DESIGNER"), S("\"%1\" --layout \"two words\"").arg(designer));
    auto dlg = Dialog();
    dlg->dxButton2->click();
    EXPECT_TRUE(script.messages.empty()) << Messages().toStdString();
    EXPECT_EQ(DesignerArgs(), (QStringList{S("--layout"), S("two words"), ClosingReportTemplate()}));
    EXPECT_TRUE(dlg->isEnabled());
    // The changed template counts at once, still filled with the reading.
    dlg->btnCancel->click();
    // The same dialog prints after the designer has ended, so the changed footer and the reading
    // must both be there without loading the text again.
    const QStringList lines = SqueezedLines(PrintedText());
    EXPECT_TRUE(lines.contains(S("14/12/2026 10:00:00 Leaf 1 of 1"))) << lines.join(S("|")).toStdString();
    EXPECT_TRUE(lines.contains(S("Z COUNTER : 0015")));
    EXPECT_TRUE(lines.contains(S("DAILY CLOSING REPORT")));
}

TEST_F(EOD80ColDesigner, ASupervisorMayOpenIt) {
    SysSettings().Session.UserRights = QStringList{S("POSLGI")};
    Kelv(S("RECEIPT SETTING"), S("REPORT DESIGNER"), designer);
    // The user lacks the right here; the supervisor's approval alone opens the designer.
    AnswerOverrides([](const QString &, const QString &, QString &id) {
        id = S("SUP01");
        return true;
    });
    auto dlg = Dialog();
    dlg->dxButton2->click();
    EXPECT_EQ(DesignerArgs(), QStringList{ClosingReportTemplate()});
}

TEST_F(EOD80ColDesigner, AMissingDesignerIsTold) {
    SysSettings().Session.UserRights = QStringList{S("SDESIG")};
    auto dlg = Dialog();
    Kelv(S("RECEIPT SETTING"), S("REPORT DESIGNER"), S(""));
    dlg->dxButton2->click();
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_TRUE(script.LastText().startsWith(S("No report designer is set up."))) << Messages().toStdString();

    // Cleared so that the count of one below covers the second message alone.
    script.Clear();
    Kelv(S("RECEIPT SETTING"), S("REPORT DESIGNER"), Home() + S("no-such-designer"));
    dlg->dxButton2->click();
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_TRUE(
        script.LastText().startsWith(S("The report designer could not be started: ") + Home() + S("no-such-designer")))
        << Messages().toStdString();
    // A designer that fails to start must not leave the dialog disabled.
    EXPECT_TRUE(dlg->isEnabled());
}
