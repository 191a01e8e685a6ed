// Printing a PDF through the system's print command, here a stub script.
#include "ReportTestSupport.h"

#include <gtest/gtest.h>

using namespace reporttest;
using report::PrintPdf;
using report::TPrintTarget;

namespace {

// Runs PrintPdf with a stub script in the place of the system's print command and checks what the
// script received. WriteStubLp takes the behaviour wanted: ok, fail or sleep. After a good run
// args.txt holds the arguments and printed.pdf the file's bytes, both in dir, where the tests read
// them back.
class PrintPdfTest : public ::testing::Test {
protected:
    QString Pdf() { return dir.Write(L("receipt.pdf"), "%PDF-1.4 test\n"); }
    // Expects one argument to a line. Empty lines are dropped, so an empty argument would not show
    // here.
    QStringList Args() const {
        return QString::fromUtf8(dir.Read(L("args.txt"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    TempDir dir;
};

TEST_F(PrintPdfTest, QueueCopiesAndFileReachTheCommandAsArguments) {
    TPrintTarget target;
    target.program = WriteStubLp(dir, "ok");
    // Blanks and shell characters have to arrive as one argument, which they do only if no shell
    // reads the command line.
    target.queue = L("Front Desk; rm -rf /");
    target.copies = 2;
    const QString pdf = Pdf();
    const report::TPrintResult r = PrintPdf(pdf, target);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(Args(), (QStringList{L("-d"), L("Front Desk; rm -rf /"), L("-n"), L("2"), pdf}));
    EXPECT_EQ(dir.Read(L("printed.pdf")), QByteArray("%PDF-1.4 test\n"));
}

TEST_F(PrintPdfTest, DefaultPrinterOneCopyPassesOnlyTheFile) {
    // Queue and copies keep their defaults, so neither -d nor -n is passed.
    TPrintTarget target;
    target.program = WriteStubLp(dir, "ok");
    const QString pdf = Pdf();
    EXPECT_TRUE(PrintPdf(pdf, target).ok);
    EXPECT_EQ(Args(), QStringList{pdf});
}

TEST_F(PrintPdfTest, FailuresAreReportedNotPrinted) {
    const QString pdf = Pdf();
    TPrintTarget target;

    target.program = WriteStubLp(dir, "fail");
    report::TPrintResult r = PrintPdf(pdf, target);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(L("exit code 3"))) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(L("does not exist"))) << r.error.toStdString();

    target.program = WriteStubLp(dir, "sleep");
    // Stays set for the cases that follow, which have to finish within it as well.
    target.timeoutMs = 300;
    r = PrintPdf(pdf, target);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(L("did not finish"))) << r.error.toStdString();

    target.program = dir.File(L("no-such-lp"));
    r = PrintPdf(pdf, target);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(target.program)) << r.error.toStdString();

    target.program = WriteStubLp(dir, "ok");
    r = PrintPdf(dir.File(L("gone.pdf")), target);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(L("gone.pdf"))) << r.error.toStdString();
    // An earlier run may have left its arguments behind, so the file need not be empty; it just
    // must not name gone.pdf.
    EXPECT_TRUE(dir.Read(L("args.txt")).isEmpty() || !Args().contains(dir.File(L("gone.pdf"))));
}

} // namespace
