// The day-end screen's part in the interface files: the interface panel
// with the FTP server of the settings (the password masked), and interface
// 1's PDF of the Z reading read back by a PDF reader: Letter pages, every
// line whole and unwrapped, as many pages as the reading needs.
#include "DayEndFormFixture.h"

#include "closing/forms/dlg_EOD80Col.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

using namespace closingforms;

namespace {

const QString kPassword = S("Pw-9f3K7q");

// What pdfinfo says of the file's pages.
struct TPdfInfo {
    int pages = 0;
    QString pageSize;
};
TPdfInfo PdfInfo(const QString &pdf) {
    QProcess p;
    p.start(S("pdfinfo"), {pdf});
    TPdfInfo info;
    if (!p.waitForFinished(30000)) return info;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(S("Pages:"))) info.pages = line.mid(6).trimmed().toInt();
        if (line.startsWith(S("Page size:"))) info.pageSize = line.mid(10).simplified();
    }
    return info;
}

// The hidden files of a folder: a write under way or one that failed.
QStringList HiddenFiles(const QString &folder) {
    QStringList hidden;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.startsWith(QLatin1Char('.'))) hidden << name;
    return hidden;
}

class EODInterfaceForm : public DayEndFormFixture {
protected:
    void SetUp() override {
        DayEndFormFixture::SetUp();
        SysSettings().Devices.DirectToPrinter = true;
    }
    void Interface1() {
        Kelv(S("POS_INTERFACE"), S("INTERFACE_TO"), S("1"));
        Kelv(S("POS_INTERFACE"), S("KLIA2_TENANT_CODE"), S("T01"));
        Kelv(S("FTP_SERVER1"), S("FILE_DIRECTORY"), S("C:\\Mall"));
    }
};

} // namespace

TEST_F(EODInterfaceForm, ThePanelShowsTheInterfaceAndItsServerWithThePasswordMasked) {
    Interface1();
    Kelv(S("FTP_SERVER1"), S("FTP_SERVER"), S("ftp.mall.example"));
    Kelv(S("FTP_SERVER1"), S("USER_NAME"), S("tenant7"));
    Kelv(S("FTP_SERVER1"), S("PASSWORD"), kPassword);
    TfrmEODClose &f = Make();
    EXPECT_FALSE(f.Panel_KLIA->isHidden());
    EXPECT_EQ(f.cbPOSInterface->currentText(), S("gateway@klia2"));
    EXPECT_EQ(f.EditKlia->text(), S("T01"));
    EXPECT_EQ(f.EditFtpServer->text(), S("ftp.mall.example"));
    EXPECT_EQ(f.EditFtpUser->text(), S("tenant7"));
    EXPECT_EQ(f.EditFtpUpload->text(), S("Incoming"));
    EXPECT_EQ(f.EditFtpPwd->echoMode(), QLineEdit::Password);
    EXPECT_NE(f.EditFtpPwd->displayText(), kPassword);
    // Nowhere else on the screen.
    for (const QLabel *l : f.findChildren<QLabel *>()) EXPECT_FALSE(l->text().contains(kPassword));
    for (const QLineEdit *e : f.findChildren<QLineEdit *>())
        EXPECT_FALSE(e->displayText().contains(kPassword)) << e->objectName().toStdString();
}

// A reading of three pages and more, with a line longer than the reading's
// 40 columns: every line comes back whole, in order, one line each.
TEST_F(EODInterfaceForm, TheReadingsPdfHoldsEveryLineWholeOverAsManyPagesAsItNeeds) {
    QStringList reading;
    for (int i = 1; i <= 170; ++i)
        reading << S("LINE %1  CASH SALES %2").arg(i, 3, 10, QLatin1Char('0')).arg(i * 1.25, 12, 'f', 2);
    reading[3] = S("  DAY END CLOSING          Z COUNTER : 0015");
    reading[40] = S("A LONG LINE ") + QString(70, QLatin1Char('=')) + S(" ITS END");
    reading[41] = QString();
    WriteText(S("Log/TmpClose.Txt"), reading);
    const QString pdf = Home() + S("reading.pdf");
    WriteClosingReportPdf(Home() + S("Log/TmpClose.Txt"), pdf);

    const TPdfInfo info = PdfInfo(pdf);
    EXPECT_TRUE(info.pageSize.startsWith(S("612 x 792 pts"))) << info.pageSize.toStdString();
    const QStringList pages = PdfFileText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    EXPECT_EQ(pages.size(), info.pages);
    ASSERT_GE(info.pages, 3);
    QStringList read;
    QList<int> perPage;
    for (const QString &page : pages) {
        const QStringList lines = SqueezedLines(page);
        perPage << int(lines.size());
        read << lines;
    }
    EXPECT_EQ(read, SqueezedLines(reading.join(QLatin1Char('\n'))));
    // Each page full but the last: the text runs on, no page is wasted.
    for (int i = 0; i + 1 < perPage.size(); ++i) EXPECT_GE(perPage[i], perPage.last()) << "page " << i + 1;
    EXPECT_NEAR(perPage[0], perPage[1], 1);
}

TEST_F(EODInterfaceForm, APdfThatCannotBeMadeIsToldAndAnswersFalse) {
    TfrmEODClose &f = Make();
    const QString pdf = Home() + S(".reading.pdf.part");
    EXPECT_FALSE(f.WriteClosingReportPdf(Home() + S("Log/NoSuchReading.Txt"), pdf));
    EXPECT_FALSE(QFile::exists(pdf));
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_TRUE(script.messages[0].text.startsWith(S("The Z reading's PDF was not written.")))
        << script.messages[0].text.toStdString();
}

// The whole day end with interface 1: the reading's PDF and the day's line
// in the interface folder, the PDF holding the reading of the day.
TEST_F(EODInterfaceForm, TheDayEndWritesInterfaceOnesPdfAndLine) {
    Interface1();
    TDayEndRequest request;
    request.automatic = true;
    request.printReport = false;
    request.closeDate = QDate(2026, 12, 14);
    TfrmEODClose &f = Make(request);
    CloseWhenRunOver(f);
    ASSERT_EQ(f.exec(), QDialog::Accepted) << Messages().toStdString();
    const QString folder = QDir::cleanPath(Home()) + S("/Mall");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{S("T01_14122026_A.txt"), S("T01_14122026_ZRPT.pdf")}));
    EXPECT_EQ(HiddenFiles(folder), QStringList());
    QString text = PdfFileText(folder + S("/T01_14122026_ZRPT.pdf"));
    EXPECT_TRUE(text.contains(S("EOD CLOSING REPORT"))) << text.toStdString();
    // The reading as its paper shows it: the file keeps the printer's marker
    // of its empty large first line, the PDF shows none.
    const QString reading = FileText(Home() + S("Log/TmpClose.Txt"));
    EXPECT_TRUE(reading.startsWith(S("<>\r\n"))) << reading.left(80).toStdString();
    EXPECT_FALSE(text.contains(QLatin1Char('<'))) << text.toStdString();
    EXPECT_EQ(SqueezedLines(text.remove(QLatin1Char('\f'))), SqueezedLines(reading).mid(1));
}
