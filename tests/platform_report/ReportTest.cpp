// Template reports: templates read from files, bands over in-memory sales,
// handlers by name, pages of fixed height, and the PDF read back as text.
#include "ReportTestSupport.h"

#include "platform/report/Report.h"

#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace reporttest;
using report::EReportError;
using report::TReport;
using report::TReportComponent;

namespace {

// Loads templates from files, binds their pipelines to in-memory tables and compares the printed
// text, row by row, with what is expected. PageTexts gives one string per page, while RenderPages
// and RenderToPdf put out the same report as images and as a PDF. A usual test loads a template,
// sets the pipelines and handlers it names, and then prints; what is missing or misnamed comes out
// as an EReportError, either on loading or on printing. Cols builds an expected row from pairs of
// column and text.
const char *kInvoice = R"(# an invoice: sales, their lines, each line's serial numbers
page width=100mm height=0 margin=5mm size=9

band title
  label name=lbTitle x=0 y=0 caption="INVOICE"
end
band detail pipeline=dpSales name=ppDetailSales
  label  name=lbNo x=0 y=0 caption="No."
  dbtext name=dbtRcpt x=5ch y=0 pipeline=dpSales field=S_RCPTNO
  dbtext name=dbtDate x=15ch y=0 pipeline=dpSales field=S_DATETIME format="dd/MM/yyyy hh:mm"
  dbtext name=dbtNet x=32ch y=0 w=12ch align=right pipeline=dpSales field=S_NET format="#,0.00"
end
band subdetail pipeline=dpSalesDtl
  dbtext name=dbtDesc x=2ch y=0 pipeline=dpSalesDtl field=L_DESC   # the item
  dbtext name=dbtAmt x=32ch y=0 w=12ch align=right pipeline=dpSalesDtl field=L_AMT format="#,0.00"
end
band subdetail pipeline=plSubDtl
  dbtext name=dbtSn x=4ch y=0 pipeline=plSubDtl field=SN_NO
end
band summary
  label name=lbEnd x=0 y=0 caption="Thank \"You\""
end
)";

class ReportTest : public ::testing::Test {
protected:
    // Returns the path of the file written. Calls with the same name write to the same file, which
    // the reload test uses to change a template under the report.
    QString Template(const char *text, const QString &name = L("Rcpt.rpt")) {
        return dir.Write(name, QByteArray(text));
    }
    // Three levels, each naming its master in the third argument: sales, their lines, and the
    // serial numbers of a line.
    void SetInvoicePipelines() {
        rep.SetPipeline(L("dpSales"), &t.sales);
        rep.SetPipeline(L("dpSalesDtl"), &t.lines, L("dpSales"));
        rep.SetPipeline(L("plSubDtl"), &t.serials, L("dpSalesDtl"));
    }

    TempDir dir;
    // Declared before rep, which keeps pointers to these tables and so has to be destroyed first.
    SaleTables t;
    TReport rep;
};

TEST_F(ReportTest, InvoiceWalksSalesLinesAndSerialsInOrder) {
    rep.LoadFromFile(Template(kInvoice));
    SetInvoicePipelines();
    // Amounts end at column 44, 12 columns from 32, so "1,234.50" with its 8 characters starts at
    // 36, "-12.30" at 38 and "2.00" at 40. Serial numbers follow directly below their own line,
    // and a line without any, such as Bread, takes no extra row. The page height of 0 makes this
    // one page however long it gets.
    const QStringList expected = {
        L("INVOICE"),
        Cols({{0, "No."}, {5, "R0001"}, {15, "05/03/2024 14:07"}, {36, "1,234.50"}}),
        Cols({{2, "Water"}, {40, "2.00"}}),
        Cols({{4, "SN-A"}}),
        Cols({{4, "SN-B"}}),
        Cols({{2, "Bread"}, {36, "1,232.50"}}),
        Cols({{0, "No."}, {5, "R0002"}, {15, "06/03/2024 09:30"}, {38, "-12.30"}}),
        Cols({{2, "Milk"}, {38, "-12.30"}}),
        L("Thank \"You\""),
    };
    EXPECT_EQ(rep.PageTexts(), QStringList{expected.join(QLatin1Char('\n'))});
    // A second print walks the data again from the start.
    EXPECT_EQ(rep.PageTexts(), QStringList{expected.join(QLatin1Char('\n'))});
}

TEST_F(ReportTest, PdfReadsBackWithTheSameRowsInOrder) {
    if (!HavePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
    rep.LoadFromFile(Template(kInvoice));
    SetInvoicePipelines();
    const QString pdf = dir.File(L("invoice.pdf"));
    rep.RenderToPdf(pdf);
    const QString text = PdfText(pdf);
    // Patterns rather than plain text, because the number of blanks pdftotext puts between columns
    // is not fixed.
    const char *rows[] = {"INVOICE",
                          R"(No\.\s+R0001\s+05/03/2024 14:07\s+1,234\.50)",
                          R"(Water\s+2\.00)",
                          R"(SN-A)",
                          R"(SN-B)",
                          R"(Bread\s+1,232\.50)",
                          R"(No\.\s+R0002\s+06/03/2024 09:30\s+-12\.30)",
                          R"(Milk\s+-12\.30)",
                          R"(Thank "You")"};
    // Each search starts where the last match ended, so a row that is present but out of order
    // fails the test as well.
    qsizetype at = 0;
    for (const char *row : rows) {
        const QRegularExpressionMatch m = QRegularExpression(L(row)).match(text, at);
        ASSERT_TRUE(m.hasMatch()) << row << " not found after offset " << at << " in:\n" << text.toStdString();
        at = m.capturedEnd();
    }
    // pdftotext ends a page with a form feed, so one directly followed by the title would mean
    // that a second page had started.
    EXPECT_FALSE(text.contains(QLatin1Char('\f') + L("INVOICE"))) << "one continuous page";
}

const char *kHandlers = R"(page width=80mm margin=3mm
band title
  label  name=lbHead x=0 y=0 caption="HEAD"
  region name=rgReprint visible=0
  label  name=lbReprint x=0 y=1ln caption="** REPRINT COPY **" parent=rgReprint
  label  name=lbSales x=0 y=2ln caption="Sales"
  dbtext name=ppDBText28 x=8ch y=2ln pipeline=dpSales field=S_RCPTNO OnGetText=ppDBText28GetText
  variable name=vDouble x=0 y=3ln format="#,0.00" OnCalc=vDoubleCalc
  label  name=lbDepPaid x=0 y=4ln caption="Deposit Paid"
  label  name=lblChange x=0 y=4ln caption="CHANGE" OnPrint=lblChangePrint
end
band detail pipeline=dpPayment name=ppDetailBand5 AfterPrint=ppDetailBand5AfterPrint
  dbtext name=dbtPay x=0 y=0 pipeline=dpPayment field=L_DESC
  memo   name=mmRemark x=2ch y=1ln OnPrint=mmRemarkPrint
  label  name=lbRule x=0 y=2ln caption="--"
end
)";

class ReportHandlerTest : public ReportTest {
protected:
    // Registers a handler for each name used in the template, since a missing one fails the print.
    // The tests then change status, components or single handlers.
    void SetUp() override {
        rep.LoadFromFile(Template(kHandlers));
        rep.SetPipeline(L("dpSales"), &t.sales);
        // The sales lines serve as payments here. Linked to the sales, they give the two lines of
        // the first sale, Water and Bread.
        rep.SetPipeline(L("dpPayment"), &t.lines, L("dpSales"));
        // The text arrives as the field's own value and is printed as the handler leaves it, so an
        // empty status keeps the receipt number.
        rep.RegisterTextHandler(L("ppDBText28GetText"), [this](TReportComponent &, QString &text) {
            if (!status.isEmpty()) text = status;
        });
        // A calc handler sets Value, and the variable's own format does the rest: 1234.50 doubled
        // is printed as "2,469.00".
        rep.RegisterCalcHandler(L("vDoubleCalc"), [this](TReportComponent &c) {
            c.Value = t.sales.FieldByName(L("S_NET"))->AsFloat() * 2;
        });
        // Hides a label that stands before this one in the template. That works only because the
        // print handlers run before the band's parts are put on the page.
        rep.RegisterPrintHandler(L("lblChangePrint"), [this](TReportComponent &c) {
            c.Caption = L("New Balance");
            rep.Component(L("lbDepPaid")).Visible = false;
        });
        rep.RegisterPrintHandler(L("mmRemarkPrint"), [this](TReportComponent &c) {
            // Adds to what is there: a row left uncleared would show through.
            if (t.lines.FieldByName(L("L_DESC"))->AsString() == L("Water"))
                c.Lines << L("card ************1234") << L("exp 12/27");
        });
        // Runs after each printed row of the band and clears the memo, so that Bread does not
        // inherit the card lines of Water.
        rep.RegisterBandHandler(L("ppDetailBand5AfterPrint"), [this] {
            ++afterPrints;
            rep.Component(L("mmRemark")).Lines.clear();
        });
    }
    // Left empty by default, which means no replacement; a test sets it before printing.
    QString status;
    int afterPrints = 0;
};

TEST_F(ReportHandlerTest, HandlersRegionsAndMemoGrowthShapeTheReceipt) {
    status = L("LOAN RETURN");
    // The hidden region gives up row 1, so Sales follows HEAD directly. The change label appears
    // under its new caption without the deposit label beside it. Water's memo holds two lines and
    // moves the rule down by one row; Bread's memo is empty and lets the rule move up.
    const QStringList expected = {
        L("HEAD"),        Cols({{0, "Sales"}, {8, "LOAN RETURN"}}),
        L("2,469.00"),    L("New Balance"),
        L("Water"),       L("  card ************1234"),
        L("  exp 12/27"), L("--"),
        L("Bread"),
        L("--"), // the empty remark gives up its row
    };
    EXPECT_EQ(rep.PageTexts(), QStringList{expected.join(QLatin1Char('\n'))});
    EXPECT_EQ(afterPrints, 2);
}

TEST_F(ReportHandlerTest, ShownRegionPrintsAndFieldTextStandsWithoutReplacement) {
    // Set after SetUp has loaded the template, as loading replaces the components.
    rep.Component(L("rgReprint")).Visible = true;
    const QStringList rows = rep.PageTexts().value(0).split(QLatin1Char('\n'));
    ASSERT_GE(rows.size(), 3);
    EXPECT_EQ(rows[1], L("** REPRINT COPY **"));
    // No status is set in this test, so the handler passes on the receipt number.
    EXPECT_EQ(rows[2], Cols({{0, "Sales"}, {8, "R0001"}}));
}

TEST_F(ReportHandlerTest, BeforePrintRunsOncePerPrintBeforeTheBands) {
    QStringList order;
    rep.BeforePrint = [&] { order << L("before"); };
    rep.RegisterBandHandler(L("ppDetailBand5AfterPrint"), [&] { order << L("after"); });
    rep.PageTexts();
    // One call before the bands, then one for each of the two lines of the first sale.
    EXPECT_EQ(order, (QStringList{L("before"), L("after"), L("after")}));
}

TEST_F(ReportTest, MissingHandlerOrPipelineFailsThePrintNamingIt) {
    rep.LoadFromFile(Template(kHandlers));
    rep.SetPipeline(L("dpSales"), &t.sales);
    rep.SetPipeline(L("dpPayment"), &t.lines);
    rep.RegisterTextHandler(L("ppDBText28GetText"), [](TReportComponent &, QString &) {});
    try {
        rep.PageTexts();
        FAIL() << "printed without its handlers";
    } catch (const EReportError &e) {
        const QString msg = QString::fromStdString(e.what());
        EXPECT_TRUE(msg.contains(L("Rcpt.rpt line 8"))) << msg.toStdString();
        EXPECT_TRUE(msg.contains(L("vDoubleCalc"))) << msg.toStdString();
    }

    // The sales pipeline is set, so the next one the template asks for, dpSalesDtl, is the one to
    // be named.
    rep.LoadFromFile(Template(kInvoice));
    rep.SetPipeline(L("dpSales"), &t.sales);
    try {
        rep.PageTexts();
        FAIL() << "printed without its pipelines";
    } catch (const EReportError &e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(L("dpSalesDtl"))) << e.what();
    }
}

TEST_F(ReportTest, FieldMissingFromPipelineFailsThePrint) {
    // Loading succeeds, because the fields of a pipeline are not known until the data is there;
    // the name is looked up when printing.
    rep.LoadFromFile(Template("band title\n dbtext name=x pipeline=dpSales field=NO_SUCH\nend\n"));
    rep.SetPipeline(L("dpSales"), &t.sales);
    EXPECT_THROW(rep.PageTexts(), EReportError);
}

TEST_F(ReportTest, MemoGrowsToItsLinesAndPushesWhatIsBelow) {
    // The memo has three lines where its place is one row high, so INVOICE moves from row 1 to row
    // 3, while the label beside the memo stays in row 0. The empty memo gives up its row despite
    // its height of 1ln, and END follows INVOICE directly.
    rep.LoadFromFile(Template(R"(page width=80mm
band title
  memo  name=mmTitle1 x=0 y=0 lines="GAVO SHOP|1 Main Road|Tel 123"
  label name=lbBelow x=0 y=1ln caption="INVOICE"
  label name=lbBeside x=20ch y=0 caption="beside"
  memo  name=mmEmpty x=0 y=2ln h=1ln
  label name=lbLast x=0 y=3ln caption="END"
end
)"));
    const QStringList rows = {Cols({{0, "GAVO SHOP"}, {20, "beside"}}), L("1 Main Road"), L("Tel 123"), L("INVOICE"),
                              L("END")};
    EXPECT_EQ(rep.PageTexts(), QStringList{rows.join(QLatin1Char('\n'))});
    // A memo set by the code grows the roll too.
    const int shortHeight = rep.RenderPages(96).value(0).height();
    // The page has no fixed height, so 60 lines make the one image taller instead of adding pages.
    rep.Component(L("mmTitle1")).Lines = QStringList(60, L("line"));
    const QList<QImage> pages = rep.RenderPages(96);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_GT(pages[0].height(), shortHeight);
}

TEST_F(ReportTest, FixedHeightPagesBreakWithHeadersFootersAndNothingLost) {
    TMemTable numbers(L("numbers"));
    numbers.FieldDefs = {{L("N"), TFieldType::ftInteger}};
    numbers.CreateDataSet();
    for (int i = 1; i <= 20; ++i) {
        numbers.Append();
        numbers.FieldByName(L("N"))->SetAsInteger(i);
        numbers.Post();
    }
    // Of the 40 mm, the two margins leave 30 mm for header, footer and rows. The 20 numbers and
    // the 12 memo lines therefore spread over several pages, and the memo has to break between its
    // lines.
    rep.LoadFromFile(Template(R"(page width=80mm height=40mm margin=5mm size=10
band pageheader
  label name=lbHdr x=0 y=0 caption="HDR"
end
band detail pipeline=dpNumbers
  dbtext name=dbtN x=0 y=0 pipeline=dpNumbers field=N format="000"
end
band summary
  memo name=mmLong x=0 y=0
end
band pagefooter
  label  name=lbPage x=0 y=0 caption="Page"
  sysvar name=svPage x=5ch y=0 var=page
  label  name=lbOf x=7ch y=0 caption="of"
  sysvar name=svPages x=10ch y=0 var=pages
end
)"));
    rep.SetPipeline(L("dpNumbers"), &numbers);
    QStringList memo;
    for (int i = 1; i <= 12; ++i) memo << L("memo %1").arg(i);
    // Set after the load, because loading builds the components anew.
    rep.Component(L("mmLong")).Lines = memo;

    const QStringList pages = rep.PageTexts();
    ASSERT_GT(pages.size(), 2);
    QStringList body;
    // Takes the header and footer off each page and joins the rest, so that the body can be
    // compared as one list across the page breaks.
    for (int p = 0; p < pages.size(); ++p) {
        QStringList rows = pages[p].split(QLatin1Char('\n'));
        // Header, footer and at least one row between them. Checking this first also keeps
        // takeFirst and takeLast off an empty list.
        ASSERT_GE(rows.size(), 3) << "page " << p + 1 << " has no body";
        EXPECT_EQ(rows.takeFirst(), L("HDR"));
        const QByteArray no = QByteArray::number(p + 1), count = QByteArray::number(pages.size());
        // The first page already names the total, so the number of pages has to be known before
        // any footer is filled in.
        const QString footer = Cols({{0, "Page"}, {5, no.constData()}, {7, "of"}, {10, count.constData()}});
        EXPECT_EQ(rows.takeLast(), footer);
        body << rows;
    }
    QStringList expected;
    // The format "000" pads to three digits, so 1 is printed as 001.
    for (int i = 1; i <= 20; ++i) expected << QString::number(i).rightJustified(3, QLatin1Char('0'));
    expected << memo;
    // Equal lists mean that no row was lost, printed twice or moved at a page break.
    EXPECT_EQ(body, expected);

    EXPECT_EQ(rep.RenderPages(96).size(), pages.size());
    if (HavePdfToText()) {
        const QString pdf = dir.File(L("pages.pdf"));
        rep.RenderToPdf(pdf);
        const QString text = PdfText(pdf);
        // With one form feed at the end of each page, their count is the number of pages.
        EXPECT_EQ(text.count(QLatin1Char('\f')), pages.size()) << text.toStdString();
        EXPECT_TRUE(text.contains(L("memo 12")));
    }
}

TEST_F(ReportTest, BadTemplateLinesNameFileAndLine) {
    struct Case {
        const char *text;
        int line;
        const char *says;
    };
    // Each text breaks one rule and is paired with the line to be named. A missing end is reported
    // at the line that opened the band, not at the end of the file. Names are compared without
    // regard to case, so a and A clash. A parent has to be a region, and right alignment needs a
    // width to align within.
    const Case cases[] = {
        {"page width=80mm\nband title\n  lable name=a\nend\n", 3, "unknown keyword 'lable'"},
        {"band title\n  label x=0 caption=\"A\"\nend\n", 2, "without a name"},
        {"band title\n  label name=a x=1.5.2\nend\n", 2, "bad number '1.5.2'"},
        {"band title\n  label name=a x=-3\nend\n", 2, "bad number"},
        {"page width=wide\n", 1, "bad number 'wide'"},
        {"label name=a\n", 1, "outside a band"},
        {"# header\nband title\n  label name=a\n", 2, "without its end"},
        {"band title\n  label name=a colour=red\nend\n", 2, "unknown key 'colour'"},
        {"band title\n  label name=a\n  label name=A\nend\n", 3, "used twice"},
        {"band title\n  label name=a parent=b\n  label name=b\nend\n", 2, "not a region"},
        {"band title\n  label name=a caption=\"open\nend\n", 2, "not closed"},
        {"band detail\nend\n", 1, "needs its pipeline"},
        {"band title\n  dbtext name=a pipeline=dpSales\nend\n", 2, "needs pipeline and field"},
        {"band title\nend\nend\n", 3, "end without a band"},
        {"band title\n  label name=a bold=maybe\nend\n", 2, "bad flag"},
        {"band title\n  label name=a align=right\nend\n", 2, "has no width"},
    };
    for (const Case &c : cases) {
        const QString path = Template(c.text, L("Bad.rpt"));
        try {
            rep.LoadFromFile(path);
            // ADD_FAILURE does not stop the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const EReportError &e) {
            const QString msg = QString::fromStdString(e.what());
            EXPECT_TRUE(msg.contains(path + L(" line %1:").arg(c.line))) << msg.toStdString();
            EXPECT_TRUE(msg.contains(L(c.says))) << msg.toStdString();
        }
    }
}

TEST_F(ReportTest, MissingFileIsNamedAndTheOldLayoutStays) {
    rep.LoadFromFile(Template(kInvoice));
    const QString missing = dir.File(L("Report/Rcpt/NoSuch.rpt"));
    try {
        rep.LoadFromFile(missing);
        FAIL() << "loaded a missing file";
    } catch (const EReportError &e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(missing)) << e.what();
    }
    // The failed load changed neither the file name nor the components, so the report can still be
    // printed with its earlier layout.
    EXPECT_EQ(rep.FileName(), dir.File(L("Rcpt.rpt")));
    EXPECT_NE(rep.FindComponent(L("dbtNet")), nullptr);
    // The two lookups differ for an unknown name: FindComponent returns null, while Component
    // throws.
    EXPECT_EQ(rep.FindComponent(L("nothing")), nullptr);
    EXPECT_THROW(rep.Component(L("nothing")), EReportError);
}

TEST_F(ReportTest, ReloadTakesTheChangedFileAndKeepsPipelinesAndHandlers) {
    const QString path = Template("band title\n  label name=a caption=\"first\"\nend\n");
    rep.LoadFromFile(path);
    EXPECT_EQ(rep.PageTexts(), QStringList{L("first")});
    // Writes to the same path as before. The report does not notice until LoadFromFile is called
    // again.
    Template("band title\n  label name=b caption=\"second\" OnPrint=Mark\nend\n");
    // Registered before the reload and still in force after it, since handlers are kept by name
    // and not with the components.
    rep.RegisterPrintHandler(L("Mark"), [](TReportComponent &c) { c.Caption += L("!"); });
    rep.LoadFromFile(path);
    EXPECT_EQ(rep.FindComponent(L("a")), nullptr);
    EXPECT_EQ(rep.PageTexts(), QStringList{L("second!")});
}

TEST_F(ReportTest, EmptyDetailPrintsOnlyWhenAskedTo) {
    SaleTables unlinked{false};
    // Empty but still there, so the pipeline can be set and the field be found; just the records
    // are missing.
    unlinked.lines.EmptyDataSet();
    // The %1 takes an extra key for the band: nothing at first, then printwhenempty=1.
    const char *text = R"(band detail pipeline=dpSalesDtl %1
  label name=lbRow x=0 y=0 caption="row"
  dbtext name=dbtDesc x=4ch y=0 pipeline=dpSalesDtl field=L_DESC
end
band footer
  label name=lbEnd x=0 y=0 caption="end"
end
)";
    // Set once, before both loads, and kept through them.
    rep.SetPipeline(L("dpSalesDtl"), &unlinked.lines);
    rep.LoadFromFile(Template(L(text).arg(QString()).toUtf8().constData()));
    EXPECT_EQ(rep.PageTexts(), QStringList{L("end")});
    rep.LoadFromFile(Template(L(text).arg(L("printwhenempty=1")).toUtf8().constData()));
    // The band is printed once with its label. The field has no record to read from and adds no
    // text to the row.
    EXPECT_EQ(rep.PageTexts(), QStringList{L("row\nend")});
}

} // namespace
