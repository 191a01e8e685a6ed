#pragma once
// The demo till with sales written straight into its front POS database, as
// the sale module leaves them, for the 80-column template receipts: a header,
// lines, payments and serial numbers of one sale each, numbered from 9001 so
// that they meet no demo sale.
#include "support/ScreenLogicFixture.h"
#include "payment/forms/u_80ColRc.h"
#include "platform/clock/Clock.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QVariantMap>

namespace receipts80 {

// The templates come with the home; a build whose program does not carry
// them takes them from the source tree.
inline void EnsureTemplates() {
    if (QFile::exists(SysSettings().Paths.AppPath + QStringLiteral("Report/Rcpt/Rcpt80.rtm"))) return;
    const QString from = QStringLiteral(POS_SOURCE_DIR "/reports");
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString to = SysSettings().Paths.AppPath + QStringLiteral("Report/") + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(to).absolutePath());
        QFile::copy(file, to);
    }
}

inline void Insert(const QString &alias, const QString &table, const QVariantMap &row) {
    QStringList columns, marks;
    QVariantList values;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        columns << it.key();
        marks << QStringLiteral("?");
        values << it.value();
    }
    TDatabase::FindByAlias(alias)->ExecSQL(
        QStringLiteral("insert into %1 (%2) values (%3)")
            .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
        values);
}

// A sale's header; `more` adds or replaces columns.
inline void Sale(int transNo, double net, const QString &status, const QVariantMap &more = {}) {
    QVariantMap row{{QStringLiteral("SALES_STORE"), QStringLiteral("S01")},
                    {QStringLiteral("SALES_CTRNO"), QStringLiteral("C01")},
                    {QStringLiteral("SALES_TRANSNO"), transNo},
                    {QStringLiteral("SALES_OPERID"), QStringLiteral("C01")},
                    {QStringLiteral("SALES_DATETIME"), Clock::Now()},
                    {QStringLiteral("SALES_RCPTNO"), transNo},
                    {QStringLiteral("SALES_SHIFT"), QStringLiteral("S1")},
                    {QStringLiteral("SALES_STATUS"), status},
                    {QStringLiteral("SALES_QTY"), 1},
                    {QStringLiteral("SALES_GROSS"), net},
                    {QStringLiteral("SALES_NETSALES"), net}};
    for (auto it = more.cbegin(); it != more.cend(); ++it) row[it.key()] = it.value();
    Insert(QStringLiteral("DBData"), QStringLiteral("POS_SALES"), row);
}
inline void Line(int transNo, int seq, const QString &plu, const QString &desc, double qty, double price,
                 const QVariantMap &more = {}) {
    QVariantMap row{{QStringLiteral("SDTL_STORE"), QStringLiteral("S01")},
                    {QStringLiteral("SDTL_CTRNO"), QStringLiteral("C01")},
                    {QStringLiteral("SDTL_TRANSNO"), transNo},
                    {QStringLiteral("SDTL_SEQNO"), seq},
                    {QStringLiteral("SDTL_DTLLINK"), QStringLiteral("S01C01-%1-%2").arg(transNo).arg(seq)},
                    {QStringLiteral("SDTL_PLUNO"), plu},
                    {QStringLiteral("SDTL_SHORTDESC"), desc},
                    {QStringLiteral("SDTL_PLULINKID"), QStringLiteral("L") + plu},
                    {QStringLiteral("SDTL_ITEMTYPE"), QStringLiteral("N")},
                    {QStringLiteral("SDTL_QTY"), qty},
                    {QStringLiteral("SDTL_SELLPRICE"), price},
                    {QStringLiteral("SDTL_NETPRICE"), qty * price}};
    for (auto it = more.cbegin(); it != more.cend(); ++it) row[it.key()] = it.value();
    Insert(QStringLiteral("DBData"), QStringLiteral("POS_SALESDTL"), row);
}
inline void SerialNo(int transNo, int seq, int snSeq, const QString &serial) {
    Insert(QStringLiteral("DBData"), QStringLiteral("POS_SUBDTL"),
           {{QStringLiteral("SD_DTLLINK"), QStringLiteral("S01C01-%1-%2").arg(transNo).arg(seq)},
            {QStringLiteral("SD_DTLSEQNO"), seq},
            {QStringLiteral("SD_SNSEQNO"), snSeq},
            {QStringLiteral("SD_STORE"), QStringLiteral("S01")},
            {QStringLiteral("SD_CTRNO"), QStringLiteral("C01")},
            {QStringLiteral("SD_TRANSNO"), transNo},
            {QStringLiteral("SD_SEQNO"), seq},
            {QStringLiteral("SD_TYPE"), QStringLiteral("SNI")},
            {QStringLiteral("SD_SN"), serial}});
}
inline void Payment(int transNo, int seq, const QString &desc, double amount, int splitLink,
                    const QVariantMap &more = {}) {
    QVariantMap row{{QStringLiteral("PYMT_STORE"), QStringLiteral("S01")},
                    {QStringLiteral("PYMT_CTRNO"), QStringLiteral("C01")},
                    {QStringLiteral("PYMT_TRANSNO"), transNo},
                    {QStringLiteral("PYMT_SEQNO"), seq},
                    {QStringLiteral("PYMT_PAYBYCODEDESC"), desc},
                    {QStringLiteral("PYMT_PAYAMT"), amount},
                    {QStringLiteral("PYMT_ACTPAID"), amount},
                    {QStringLiteral("PYMT_SPLINK"), splitLink}};
    for (auto it = more.cbegin(); it != more.cend(); ++it) row[it.key()] = it.value();
    Insert(QStringLiteral("DBData"), QStringLiteral("POS_PAYMENT"), row);
}

// A deposit sale of 300.00 still suspended: 100.00 paid on an earlier
// visit (split link 1), 50.00 now (split link 2).
inline void SuspendedDeposit(int transNo) {
    const QDateTime earlier = Clock::Now().addDays(-3);
    Sale(transNo, 300, QStringLiteral("SP"),
         {{QStringLiteral("SALES_SUSPENDDATE"), earlier},
          {QStringLiteral("SALES_DEPAMT"), 150},
          {QStringLiteral("SALES_DEPCHANGE"), 0},
          {QStringLiteral("SALES_REMARK1"), QStringLiteral("COLLECT FRIDAY")}});
    Line(transNo, 1, QStringLiteral("1001"), QStringLiteral("MINERAL WATER"), 100, 3);
    Payment(transNo, 1, QStringLiteral("CASH"), 100, 1);
    Payment(transNo, 2, QStringLiteral("CASH"), 50, 2);
}
// The same kind of sale concluded on its completing payment (split link 0).
inline void CompletedDeposit(int transNo) {
    Sale(transNo, 300, QStringLiteral("SP"),
         {{QStringLiteral("SALES_SUSPENDDATE"), Clock::Now().addDays(-3)},
          {QStringLiteral("SALES_DEPAMT"), 100},
          {QStringLiteral("SALES_CHANGE"), 0}});
    Line(transNo, 1, QStringLiteral("1001"), QStringLiteral("MINERAL WATER"), 100, 3);
    Payment(transNo, 1, QStringLiteral("CASH"), 100, 1);
    Payment(transNo, 2, QStringLiteral("CASH"), 200, 0);
}

// ---- settings of the moment (Kelv.ini through the open settings file)

inline void Kelv(const QString &section, const QString &key, const QString &value) {
    SysSettings().Paths.KelvIniFile->WriteString(section, key, value);
}

// ---- reading a report back

inline QString PdfFileText(const QString &pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000)) return QStringLiteral("<pdftotext did not finish>");
    return QString::fromUtf8(p.readAllStandardOutput());
}
// The report painted into a PDF of the home and read back as text with
// its layout kept.
inline QString PdfText(report::TReport &report, const QString &name = QStringLiteral("test")) {
    const QString pdf = SysSettings().Paths.AppPath + QStringLiteral("Log/") + name + QStringLiteral(".pdf");
    QDir().mkpath(SysSettings().Paths.AppPath + QStringLiteral("Log"));
    report.RenderToPdf(pdf);
    return PdfFileText(pdf);
}
// The first line holding the words once its blanks are squeezed (a
// reader of the PDF puts blanks by the glyphs' places), squeezed.
// A golden file of tests/golden, line by line.
inline QStringList GoldenLines(const QString &name) {
    QFile f(QStringLiteral(POS_SOURCE_DIR "/tests/golden/") + name);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing golden file " << name.toStdString();
        return {};
    }
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
}
// The lines that show something, without the blanks after them: what a
// reader of the page sees, row after row.
inline QStringList ShownRows(const QStringList &lines) {
    QStringList rows;
    for (QString line : lines) {
        while (line.endsWith(QLatin1Char(' '))) line.chop(1);
        if (!line.isEmpty()) rows << line;
    }
    return rows;
}
inline QString LineWith(const QString &text, const QString &words) {
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.simplified().contains(words)) return line.simplified();
    return QString();
}

} // namespace receipts80

using namespace receipts80;

// Stands for the preview window and the printer dialog while it exists:
// notes the reports previewed and answers the dialog as set.
struct RecordingPageWindows : IPageReportWindows {
    RecordingPageWindows() { UsePageReportWindows(this); }
    ~RecordingPageWindows() override { UsePageReportWindows(nullptr); }
    RecordingPageWindows(const RecordingPageWindows &) = delete;
    RecordingPageWindows &operator=(const RecordingPageWindows &) = delete;

    QStringList previewed;  // the reports' files
    QStringList shownPages; // the last report previewed, a text a page
    int printDialogs = 0;
    int dialogCopies = 1;
    bool dialogAnswer = true;
    void Preview(report::TReport &r) override {
        previewed << r.FileName();
        shownPages = r.PageTexts();
    }
    bool PrintDialog(report::TPrintTarget &t) override {
        ++printDialogs;
        t.copies = dialogCopies;
        return dialogAnswer;
    }
};

// The till of these tests, with its sale module made and printing off.
class Receipt80Fixture : public DemoTill {
protected:
    void SetUp() override {
        DemoTill::SetUp();
        Keep(SysSettings().Devices.DirectToPrinter);
        Keep(SysSettings().Receipt.Receipt40ColOnLPT);
        SysSettings().Devices.DirectToPrinter = false;
        till->CreateSale();
        EnsureTemplates();
    }
    QString Rights() const override { return QStringLiteral("POSLGI POSLGO"); }

    // A print command that records its arguments (one a line) in lp-args.txt
    // of the home and keeps a copy of the file it was given as lp-copy.pdf.
    QString StubPrintCommand() {
        const QString script = SysSettings().Paths.AppPath + QStringLiteral("lp-stub.sh");
        QFile f(script);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QStringLiteral("#!/bin/sh\n"
                               "printf '%s\\n' \"$@\" > '%1lp-args.txt'\n"
                               "for last in \"$@\"; do :; done\n"
                               "cp \"$last\" '%1lp-copy.pdf'\n")
                    .arg(SysSettings().Paths.AppPath)
                    .toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        const QString hw = QStringLiteral("HARDWARE SETTING");
        Kelv(hw, QStringLiteral("80 COLUMN PRINT COMMAND"), script);
        Kelv(hw, QStringLiteral("80 COLUMN PRINTER"), QStringLiteral("FRONT80"));
        return script;
    }
    QStringList PrintArgs() const {
        QFile f(SysSettings().Paths.AppPath + QStringLiteral("lp-args.txt"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QString PrintedText() const { return PdfFileText(SysSettings().Paths.AppPath + QStringLiteral("lp-copy.pdf")); }
};
