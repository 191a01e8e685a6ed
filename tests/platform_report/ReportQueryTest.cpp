// A detail band over a query on the embedded database that takes its
// parameters from the master's record: by the query's own master link, or by
// the refresh routine the program gives the report.
#include "ReportTestSupport.h"

#include "platform/data/DBDataSet.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

using namespace reporttest;

namespace {

// Prints sales with their lines from an embedded database, and both tests expect the same page.
// The fixture creates the tables, loads the template and ties the two queries to its pipelines; a
// test supplies the SQL for the lines and the way the current sale's number reaches it. Sales has
// to be open before the report is printed.
const char *kSchema = "sql:"
                      "create table SALES (S_TRANSNO integer not null primary key, S_RCPTNO varchar(10));"
                      "create table LINES (L_TRANSNO integer not null, L_SEQ integer not null,"
                      " L_DESC varchar(20), L_AMT numeric(15,4), primary key (L_TRANSNO, L_SEQ));"
                      "insert into SALES values (7, 'R0007');"
                      "insert into SALES values (8, 'R0008');"
                      "insert into SALES values (9, 'R0009');"
                      "insert into LINES values (7, 2, 'Bread', 3.5);"
                      "insert into LINES values (7, 1, 'Water', 1.2);"
                      "insert into LINES values (9, 1, 'O''Neil''s tea', 1000);";

// Amounts are right-aligned in the ten columns from 20, so they end at column 30: "1.20" starts at
// 26 and "1,000.00" at 22.
const char *kTemplate = R"(page width=80mm margin=2mm
band detail pipeline=dpSales
  dbtext name=dbtRcpt x=0 y=0 pipeline=dpSales field=S_RCPTNO
end
band subdetail pipeline=dpSalesDtl
  dbtext name=dbtDesc x=2ch y=0 pipeline=dpSalesDtl field=L_DESC
  dbtext name=dbtAmt x=20ch y=0 w=10ch align=right pipeline=dpSalesDtl field=L_AMT format="#,0.00"
end
)";

class ReportQueryTest : public ::testing::Test {
protected:
    ReportQueryTest() : tdb(L("RPTDB"), {L(kSchema)}) {
        sales.DatabaseName = lines.DatabaseName = L("RPTDB");
        sales.SetSQL(L("select * from SALES order by S_TRANSNO"));
        rep.LoadFromFile(dir.Write(L("Sales.rpt"), kTemplate));
        rep.SetPipeline(L("dpSales"), &sales);
        // The third argument names the master pipeline, whose current record decides which lines
        // are printed.
        rep.SetPipeline(L("dpSalesDtl"), &lines, L("dpSales"));
    }
    // Water comes before Bread although it was inserted after it, because the query sorts by
    // L_SEQ. R0008 has no lines and stands alone.
    QString Expected() const {
        return QStringList{
            L("R0007"), Cols({{2, "Water"}, {26, "1.20"}}),           Cols({{2, "Bread"}, {26, "3.50"}}), L("R0008"),
            L("R0009"), Cols({{2, "O'Neil's tea"}, {22, "1,000.00"}})}
            .join(QLatin1Char('\n'));
    }

    TempDir dir;
    // Declared before the queries, so they are destroyed while the database still exists.
    TempDatabase tdb;
    TQuery sales{L("qrySales")}, lines{L("qrySalesDtl")};
    report::TReport rep;
};

TEST_F(ReportQueryTest, DetailQueryFollowsItsMasterLink) {
    // The parameter bears the name of the master's field, from which the link fills it.
    lines.SetSQL(L("select * from LINES where L_TRANSNO = :S_TRANSNO order by L_SEQ"));
    lines.SetMasterSource(&sales, L("S_TRANSNO"), L("L_TRANSNO"));
    sales.Open();
    lines.Open();
    EXPECT_EQ(rep.PageTexts(), QStringList{Expected()});
}

TEST_F(ReportQueryTest, DetailQueryReopenedByTheRefreshRoutine) {
    lines.SetSQL(L("select * from LINES where L_TRANSNO = :TRANSNO order by L_SEQ"));
    int refreshes = 0;
    rep.SetPipelineRefresh(L("dpSalesDtl"), [&] {
        ++refreshes;
        // The query is closed first because a new parameter value takes effect when it is opened
        // again.
        lines.Close();
        lines.ParamByName(L("TRANSNO"))->Value = sales.FieldByName(L("S_TRANSNO"))->Value();
        lines.Open();
    });
    // Lines is not opened here; the routine does that during the print.
    sales.Open();
    EXPECT_EQ(rep.PageTexts(), QStringList{Expected()});
    // Once for each sale, R0008 without lines included.
    EXPECT_EQ(refreshes, 3);
}

} // namespace
