// The report preview: its pages, printing through the print command and
// saving a PDF, offscreen.
#include "ReportTestSupport.h"

#include "platform/forms/ReportPreview.h"
#include "platform/ui/ScriptedUi.h"

#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace reporttest;

namespace {

// Opens the preview over a small slip report and checks its pages, the saved PDF and the print
// job. The fixture prepares the report, a stub print command and a work folder, and each test then
// builds the dialog from them, so changes to target or rep come before that. Messages the dialog
// shows are collected in ui, where the tests count and read them.
class ReportPreviewTest : public ::testing::Test {
protected:
    ReportPreviewTest() {
        // Made to need several pages: 30 mm less two margins of 3 mm leaves 24 mm, and the three
        // extra labels make each row four lines tall.
        rep.LoadFromFile(dir.Write(L("Slip.rpt"), R"(page width=80mm height=30mm margin=3mm size=10
band detail pipeline=dpSalesDtl
  dbtext name=dbtDesc x=0 y=0 pipeline=dpSalesDtl field=L_DESC
  label  name=lbGap x=0 y=1ln caption="."
  label  name=lbGap2 x=0 y=2ln caption="."
  label  name=lbGap3 x=0 y=3ln caption="."
end
)"));
        rep.SetPipeline(L("dpSalesDtl"), &t.lines);
        target.program = WriteStubLp(dir, "ok");
        target.queue = L("SLIP");
        work = dir.File(L("home/Log"));
    }
    TempDir dir;
    // Printed without a master, so the lines of both sales appear, Milk from the second one
    // included.
    SaleTables t{false};
    // Holds a pointer to t.lines, so it is declared after t and destroyed before it.
    report::TReport rep;
    report::TPrintTarget target;
    QString work;
    ui::ScriptedUi ui;
};

TEST_F(ReportPreviewTest, ShowsEveryPageAndSavesAPdf) {
    TfrmReportPreview dlg(rep, nullptr, target, true, work);
    // Taken from the report rather than written as a number, since the page count depends on line
    // heights.
    const int pages = int(rep.PageTexts().size());
    ASSERT_GT(pages, 1);
    EXPECT_EQ(dlg.PageCount(), pages);
    EXPECT_FALSE(dlg.btnSavePdf->isHidden());
    for (const QImage &page : dlg.Pages()) EXPECT_FALSE(page.isNull());

    const QString pdf = dir.File(L("saved.pdf"));
    EXPECT_TRUE(dlg.SavePdf(pdf));
    EXPECT_TRUE(dir.Read(L("saved.pdf")).startsWith("%PDF"));
    if (HavePdfToText()) {
        const QString text = PdfText(pdf);
        for (const char *item : {"Water", "Bread", "Milk"}) EXPECT_TRUE(text.contains(L(item))) << item;
    }
    // The folder does not exist, so saving fails with a message. It is the single one expected,
    // which also shows that the good save above was silent.
    EXPECT_FALSE(dlg.SavePdf(dir.File(L("no/such/folder/x.pdf"))));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.LastText().contains(L("x.pdf"))) << ui.LastText().toStdString();
}

TEST_F(ReportPreviewTest, PrintHandsAWorkFileToThePrintCommand) {
    TfrmReportPreview dlg(rep, nullptr, target, false, work);
    EXPECT_TRUE(dlg.btnSavePdf->isHidden());
    ASSERT_TRUE(dlg.PrintReport());
    EXPECT_TRUE(ui.messages.empty());
    const QStringList args = QString::fromUtf8(dir.Read(L("args.txt"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The queue takes two arguments and the file one; a single copy adds no -n.
    ASSERT_EQ(args.size(), 3);
    EXPECT_EQ(args.mid(0, 2), (QStringList{L("-d"), L("SLIP")}));
    EXPECT_TRUE(args[2].startsWith(work + QLatin1Char('/'))) << args[2].toStdString();
    // This is the stub's own copy, so it can still be read after the work file is gone.
    EXPECT_TRUE(dir.Read(L("printed.pdf")).startsWith("%PDF"));
    // The work file goes once printed.
    EXPECT_TRUE(QDir(work).entryList(QDir::Files).isEmpty());
}

TEST_F(ReportPreviewTest, FailedPrintIsShownToTheCashier) {
    target.program = WriteStubLp(dir, "fail");
    TfrmReportPreview dlg(rep, nullptr, target, true, work);
    EXPECT_FALSE(dlg.PrintReport());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].type, ui::MsgType::Error);
    EXPECT_TRUE(ui.LastText().contains(L("exit code 3"))) << ui.LastText().toStdString();
}

TEST_F(ReportPreviewTest, AReportThatCannotBePaintedOpensNoPreview) {
    // The template itself loads. Its handler has not been registered, which comes out when the
    // pages are painted, inside the dialog's constructor.
    rep.LoadFromFile(dir.Write(L("Bad.rpt"), "band title\n  label name=a OnPrint=Missing\nend\n"));
    EXPECT_THROW(TfrmReportPreview(rep, nullptr, target, true, work), report::EReportError);
}

} // namespace
