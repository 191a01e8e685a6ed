/*
 * Exercises the sale data module directly, without selling through it: its settings, its datasets
 * and their links, the cached post of a sale and the stored procedures. The helpers fill the
 * cached header, line and payment datasets, PostSale sends them to the front database together,
 * and the tests then count rows there with their own SQL. The order matters: the module's events
 * are unhooked before the first append, the header is posted before its details, and a sale must
 * be stored before a procedure can mark or void it. Rows are tied together by store S01, counter
 * C01 and the transaction number.
 */
#include "support/SaleFixture.h"

#include "platform/Errors.h"
#include "sale/dm_KElv.h"
#include "shell/u_SysUtil.h"

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// A fixed moment, so that the stored rows do not depend on the clock.
QDateTime At9() { return QDateTime(QDate(2026, 3, 10), QTime(9, 0)); }

// Writes into the current record, so the caller must have called Append or Edit first and must
// call Post afterwards. A field left out of the list is not touched.
void SetFields(TDataSet &ds, std::initializer_list<std::pair<const char *, QVariant>> values) {
    for (const auto &[name, v] : values) ds.FieldByName(QString::fromLatin1(name))->SetValue(v);
}

// These tests drive the datasets as the data model alone; the module's own
// sale events are switched off.
void Unwire(TdmKELV &dm) {
    // Must run before the first Append: the handlers sit on the same steps the helpers go through,
    // and would change or refuse records that a test fills by hand. Datasets outside this list
    // keep their events.
    for (TDataSet *ds : std::initializer_list<TDataSet *>{&dm.tblSales, &dm.TblSalesDtl, &dm.tblsPymt}) {
        ds->OnNewRecord = nullptr;
        ds->BeforeInsert = ds->BeforeEdit = ds->BeforePost = ds->AfterPost = nullptr;
        ds->AfterCancel = ds->BeforeDelete = ds->AfterDelete = nullptr;
    }
}

void AppendHeader(TdmKELV &dm, int trans) {
    dm.tblSales.Append();
    SetFields(dm.tblSales, {{"SALES_STORE", "S01"},
                            {"SALES_CTRNO", "C01"},
                            {"SALES_TRANSNO", trans},
                            {"SALES_OPERID", "U01"},
                            {"SALES_DATETIME", At9()},
                            {"SALES_RCPTNO", trans},
                            {"SALES_SHIFT", "SH1"},
                            {"SALES_STATUS", "NS"},
                            {"SALES_QTY", 3.0},
                            {"SALES_NETSALES", 30.5}});
    dm.tblSales.Post();
}

void AppendLine(TdmKELV &dm, int trans, int seq, double qty, double price) {
    dm.TblSalesDtl.Append();
    SetFields(
        dm.TblSalesDtl,
        {{"SDTL_STORE", "S01"},
         {"SDTL_CTRNO", "C01"},
         {"SDTL_TRANSNO", trans},
         {"SDTL_SEQNO", seq},
         {"SDTL_DTLLINK", QStringLiteral("S01-C01-%1-%2").arg(trans, 10, 10, QChar('0')).arg(seq, 6, 10, QChar('0'))},
         {"SDTL_STATUS", "NS"},
         {"SDTL_PLUNO", "P1"},
         {"SDTL_SHORTDESC", "ITEM"},
         {"SDTL_PLULINKID", "L1"},
         {"SDTL_ITEMTYPE", "NM"},
         {"SDTL_QTY", qty},
         {"SDTL_SELLPRICE", price}});
    dm.TblSalesDtl.Post();
}

// The caller gives the payment number and nothing here checks it, so that a test can append the
// same number twice and let the database refuse it.
void AppendPayment(TdmKELV &dm, int trans, int seq, double amount) {
    dm.tblsPymt.Append();
    SetFields(dm.tblsPymt, {{"PYMT_STORE", "S01"},
                            {"PYMT_CTRNO", "C01"},
                            {"PYMT_TRANSNO", trans},
                            {"PYMT_SEQNO", seq},
                            {"PYMT_STATUS", "NS"},
                            {"PYMT_PAYBYCODE", "CA"},
                            {"PYMT_PAYAMT", amount}});
    dm.tblsPymt.Post();
}

// Lines, payments, counter row, then header, in one transaction.
void PostSale(TdmKELV &dm, TDatabase &db) {
    // If any ApplyUpdates throws, Commit is not reached and the transaction ends with this scope,
    // taking back the rows already sent.
    TTransaction tr(db);
    dm.TblSalesDtl.ApplyUpdates();
    dm.tblsPymt.ApplyUpdates();
    dm.qryCounter.ApplyUpdates();
    dm.tblSales.ApplyUpdates();
    tr.Commit();
    // The caches are marked as written after the commit, not before. On a failure this loop is
    // skipped, so the changes stay pending and the same sale can be posted again.
    for (TDataSet *ds : std::initializer_list<TDataSet *>{&dm.TblSalesDtl, &dm.tblsPymt, &dm.qryCounter, &dm.tblSales})
        ds->CommitUpdates();
}

// Opens the module and stores a sale of two lines.
void StoreTwoLineSale(TdmKELV &dm, TDatabase &db, int trans) {
    // Leaves the sale in the database and no payment behind it; the payment cache is applied
    // empty. Do not call it twice on one module with the same number, as the header and lines
    // would be appended again.
    Unwire(dm);
    dm.OpenDataSets();
    AppendHeader(dm, trans);
    AppendLine(dm, trans, 1, 1, 5);
    AppendLine(dm, trans, 2, 1, 5);
    PostSale(dm, db);
}

} // namespace

TEST_F(SaleFixture, TheModuleIsTheOneInstanceWhileItLives) {
    {
        // The inner block ends the module's life before the second check, which needs the
        // destructor to have cleared the global pointer.
        TdmKELV dm{TSaleViews::Headless(), SysSettings()};
        EXPECT_EQ(dmKELV, &dm);
    }
    EXPECT_EQ(dmKELV, nullptr);
}

// The module rounds and shows amounts by the settings it is handed, not by
// a copy of them: a change the POS setup makes reaches it at once.
TEST_F(SaleFixture, AmountsFollowTheSettingsItIsHandedAsTheyChange) {
    // A settings object of the test's own, so that the changes below do not reach the shared
    // SysSettings(). It is declared before the module because the module refers to it and must not
    // outlive it.
    TSysSettings settings;
    settings.Formats.AmtDecimals = 1;
    settings.Formats.AmtPicture = QStringLiteral("#0.0");
    TdmKELV dm{TSaleViews::Headless(), settings};
    EXPECT_EQ(&dm.SystemSettings(), &settings);
    // With one decimal 2.46 becomes 2.5 and 2.44 shows as 2.4. After the change to two decimals
    // the same module gives 2.47 for 2.466 and $2.44 for 2.444, without being built again.
    EXPECT_EQ(dm.Rounded(2.46), Currency::FromDouble(2.5));
    EXPECT_EQ(dm.ReceiptFigure(QString(), 2.44), "2.4");

    settings.Formats.AmtDecimals = 2;
    settings.Formats.AmtPicture = QStringLiteral("#0.00");
    EXPECT_EQ(dm.Rounded(Currency::FromDouble(2.466)), Currency::FromDouble(2.47));
    EXPECT_EQ(dm.ReceiptFigure(QStringLiteral("$"), 2.444), "$2.44");
}

TEST_F(SaleFixture, ComponentsSitOnTheirDatabasesAndLinks) {
    TdmKELV dm{TSaleViews::Headless(), SysSettings()};
    for (TDBDataSet *ds : dm.DataSets()) {
        SCOPED_TRACE(ds->Name.toStdString());
        // Two tables live on the application database and the rest on the sale data. qryBlank is
        // held to neither name, and a dataset newly added to DataSets() is expected on DBData
        // unless it is named here.
        if (ds == &dm.tblCustLookup || ds == &dm.tblGiftVoucher) {
            EXPECT_EQ(ds->DatabaseName, "dbGavApp");
        } else if (ds != &dm.qryBlank) {
            EXPECT_EQ(ds->DatabaseName, "DBData");
        }
    }
    // Caching is what lets a sale be put together in memory and posted whole. A dataset of the
    // sale without it would write at its own Post, outside the transaction.
    for (TDataSet *ds : std::initializer_list<TDataSet *>{&dm.tblSales, &dm.TblSalesDtl, &dm.tblsPymt, &dm.tblPointDtl,
                                                          &dm.tblSubDtl, &dm.qryCounter, &dm.tblMasLocPymt})
        EXPECT_TRUE(ds->CachedUpdates()) << ds->Name.toStdString();
    EXPECT_FALSE(dm.tblSalesSdw.CachedUpdates());
    // Lines, payments and points follow the header, and sub-details follow the line, so moving the
    // header moves the whole chain.
    EXPECT_EQ(dm.TblSalesDtl.MasterSource(), &dm.tblSales);
    EXPECT_EQ(dm.tblsPymt.MasterSource(), &dm.tblSales);
    EXPECT_EQ(dm.tblPointDtl.MasterSource(), &dm.tblSales);
    EXPECT_EQ(dm.tblSubDtl.MasterSource(), &dm.TblSalesDtl);
    EXPECT_EQ(dm.dsSalesDtl.DataSet, &dm.TblSalesDtl);
    EXPECT_EQ(dm.SDlgSuspend.Caption, "Recall");
    EXPECT_EQ(dm.SDlgSuspend.SearchTable, &dm.tblRecall);
    EXPECT_EQ(dm.sdlgvTrans.Caption, "Search Suspend Transaction");
    EXPECT_EQ(dm.sdlgvTrans.ShadowTable, &dm.tblvTranssdw);
}

TEST_F(SaleFixture, OpensItsDatasetsOnTheDemoHomeAndClosesThem) {
    TdmKELV dm{TSaleViews::Headless(), SysSettings()};
    dm.OpenDataSets();
    for (TDataSet *ds : std::initializer_list<TDataSet *>{&dm.tblSales, &dm.tblSalesSdw, &dm.TblSalesDtl, &dm.tblsPymt,
                                                          &dm.qryCounter, &dm.tblSales_Status, &dm.QryLastItemNo})
        EXPECT_TRUE(ds->Active()) << ds->Name.toStdString();
    // The counter query must bring one row, that of this till: the tests edit it in place to move
    // the transaction number on.
    ASSERT_EQ(dm.qryCounter.RecordCount(), 1);
    EXPECT_EQ(dm.qryCounter.FieldByName("CTR_CODE")->AsString(), "C01");
    // With no lines stored the last number is null, not a row with 0 in it; code that counts on
    // from it has to allow for that.
    EXPECT_TRUE(dm.QryLastItemNo.FieldByName("SEQNO")->IsNull());
    // The other scratch tables open on their tables too.
    for (TDataSet *ds : std::initializer_list<TDataSet *>{&dm.tblRecall, &dm.tblRecallAppend, &dm.tblvTranssdw,
                                                          &dm.tblsfDrop, &dm.tblMasLocPymt, &dm.tblPointDtl})
        EXPECT_NO_THROW(ds->Open()) << ds->Name.toStdString();
    dm.CloseDataSets();
    EXPECT_FALSE(dm.tblSales.Active());
    EXPECT_FALSE(dm.qryCounter.Active());
}

TEST_F(SaleFixture, WithoutTheBackEndTheCounterCannotBeOpened) {
    TdmKELV dm{TSaleViews::Headless(), SysSettings()};
    // The global is put back before the module and the fixture are torn down. EXPECT_THROW does
    // not leave the test when it fails, so the restoring line is reached either way.
    TdmFBackEnd *keep = dmFBackEnd;
    dmFBackEnd = nullptr;
    EXPECT_THROW(dm.OpenDataSets(), EPosError);
    dmFBackEnd = keep;
}

TEST_F(SaleFixture, ACachedSaleLandsInOneTransaction) {
    TdmKELV dm{TSaleViews::Headless(), SysSettings()};
    Unwire(dm);
    dm.OpenDataSets();
    AppendHeader(dm, 7);
    AppendLine(dm, 7, 1, 1, 10.25);
    AppendLine(dm, 7, 2, 2, 10.125);
    AppendPayment(dm, 7, 1, 30.5);
    // The counter moves on to 8 in the cache as well, so the next number is stored together with
    // sale 7 or not at all.
    dm.qryCounter.Edit();
    dm.qryCounter.FieldByName("CTR_TRANSNO")->SetAsInteger(8);
    dm.qryCounter.Post();
    // Nothing is written before the post of the whole sale.
    EXPECT_EQ(Count("select count(*) from POS_SALESDTL"), 0);
    EXPECT_EQ(dm.TblSalesDtl.RecordCount(), 2);

    PostSale(dm, Front());
    EXPECT_EQ(Count("select count(*) from POS_SALES where SALES_TRANSNO = 7 and SALES_COMPLETE = 'F'"), 1);
    EXPECT_EQ(Count("select count(*) from POS_SALESDTL where SDTL_TRANSNO = 7"), 2);
    // The price keeps its third decimal in the database. 10.125 is exact in binary, so comparing
    // doubles for equality is sound here.
    EXPECT_EQ(Front().SelectValue("select SDTL_SELLPRICE from POS_SALESDTL where SDTL_SEQNO = 2").toDouble(), 10.125);
    EXPECT_EQ(Front().SelectValue("select SDTL_DTLLINK from POS_SALESDTL where SDTL_SEQNO = 2").toString(),
              "S01-C01-0000000007-000002");
    EXPECT_EQ(Count("select count(*) from POS_PAYMENT where PYMT_TRANSNO = 7"), 1);
    EXPECT_EQ(Count("select CTR_TRANSNO from POS_COUNTER where CTR_STORE = 'S01' and CTR_CODE = 'C01'"), 8);
    EXPECT_FALSE(dm.tblSales.UpdatesPending());

    // The query was opened before the sale existed and holds that old answer. It is bound to the
    // current sale, then closed and opened again to read the last line number, 2.
    dm.BindSaleParams(dm.QryLastItemNo);
    dm.QryLastItemNo.Close();
    dm.QryLastItemNo.Open();
    EXPECT_EQ(dm.QryLastItemNo.FieldByName("SEQNO")->AsInteger(), 2);
}

TEST_F(SaleFixture, AFailureHalfWayLeavesNothingAndKeepsTheCache) {
    TdmKELV dm{TSaleViews::Headless(), SysSettings()};
    Unwire(dm);
    dm.OpenDataSets();
    AppendHeader(dm, 9);
    AppendLine(dm, 9, 1, 1, 5);
    AppendLine(dm, 9, 2, 1, 5);
    AppendPayment(dm, 9, 1, 5);
    AppendPayment(dm, 9, 1, 5); // same payment number: the database refuses the second row
    // PostSale sends the lines first, so both are already in the transaction when the second
    // payment is refused. The zero counts below therefore show a rollback, not merely that nothing
    // was sent.
    EXPECT_THROW(PostSale(dm, Front()), EDatabaseError);
    EXPECT_FALSE(Front().InTransaction());
    EXPECT_EQ(Count("select count(*) from POS_SALESDTL"), 0);
    EXPECT_EQ(Count("select count(*) from POS_PAYMENT"), 0);
    EXPECT_EQ(Count("select count(*) from POS_SALES"), 0);
    // The sale is still in the cache; once put right it posts whole.
    EXPECT_TRUE(dm.TblSalesDtl.UpdatesPending());
    // The last payment is the duplicate; as number 2 it no longer clashes. The second PostSale
    // then sends the lines and both payments again from the cache.
    dm.tblsPymt.Last();
    dm.tblsPymt.Edit();
    dm.tblsPymt.FieldByName("PYMT_SEQNO")->SetAsInteger(2);
    dm.tblsPymt.Post();
    PostSale(dm, Front());
    EXPECT_EQ(Count("select count(*) from POS_SALESDTL where SDTL_TRANSNO = 9"), 2);
    EXPECT_EQ(Count("select count(*) from POS_PAYMENT where PYMT_TRANSNO = 9"), 2);
}

TEST_F(SaleFixture, SubDetailsFollowTheirLineAndAreWrittenByProcedures) {
    TdmKELV dm{TSaleViews::Headless(), SysSettings()};
    StoreTwoLineSale(dm, Front(), 3);
    const QString link2 = "S01-C01-0000000003-000002";
    auto add = [&](const QString &link, int seq, int sn) {
        // Parameters keep their values between calls, so each call starts by clearing them all;
        // otherwise a value from the row before could slip into the next one.
        for (int i = 0; i < dm.spAddSubDtl.Params.Count(); ++i) {
            TParam &p = dm.spAddSubDtl.Params.Items(i);
            p.Value = QVariant(p.Value.metaType()); // a typed null for every column not set below
        }
        dm.spAddSubDtl.ParamByName("IDTLLINK")->SetAsString(link);
        dm.spAddSubDtl.ParamByName("IDTLSEQNO")->SetAsInteger(seq);
        dm.spAddSubDtl.ParamByName("IHMSEQNO")->SetAsInteger(0);
        dm.spAddSubDtl.ParamByName("ISNSEQNO")->SetAsInteger(sn);
        dm.spAddSubDtl.ParamByName("ISTORE")->SetAsString("S01");
        dm.spAddSubDtl.ParamByName("ICTRNO")->SetAsString("C01");
        dm.spAddSubDtl.ParamByName("ITRANSNO")->SetAsInteger(3);
        dm.spAddSubDtl.ParamByName("ISEQNO")->SetAsInteger(seq);
        dm.spAddSubDtl.ParamByName("IRCPTNO")->SetAsInteger(0);
        dm.spAddSubDtl.ParamByName("ITYPE")->SetAsString("SNI");
        dm.spAddSubDtl.ParamByName("ISN")->SetAsString(QStringLiteral("SN%1").arg(sn));
        dm.spAddSubDtl.ParamByName("IPLUNO")->SetAsString("P1");
        dm.spAddSubDtl.ParamByName("ISTATUS")->SetAsString("NS");
        dm.spAddSubDtl.ParamByName("ISELLPRICE")->SetAsFloat(5);
        dm.spAddSubDtl.ExecProc();
    };
    add(link2, 2, 1);
    add(link2, 2, 2);
    add(link2, 2, 2); // the same serial slot again replaces the row
    add("S01-C01-0000000003-000001", 1, 1);
    EXPECT_EQ(Count("select count(*) from POS_SUBDTL where SD_DTLLINK = ?", {link2}), 2);

    dm.tblSubDtl.Open();
    dm.TblSalesDtl.Locate("SDTL_SEQNO", 2);
    EXPECT_EQ(dm.tblSubDtl.RecordCount(), 2);
    dm.TblSalesDtl.Locate("SDTL_SEQNO", 1);
    EXPECT_EQ(dm.tblSubDtl.RecordCount(), 1);

    dm.spEditSubDtl.ParamByName("ITYPE")->SetAsInteger(0);
    dm.spEditSubDtl.ParamByName("ISTORE")->SetAsString("S01");
    dm.spEditSubDtl.ParamByName("ICTRNO")->SetAsString("C01");
    dm.spEditSubDtl.ParamByName("ITRANSNO")->SetAsInteger(3);
    dm.spEditSubDtl.ParamByName("IDTLLINK")->SetAsString(link2);
    dm.spEditSubDtl.ParamByName("IPRICE")->SetAsFloat(4.5);
    dm.spEditSubDtl.ExecProc();
    EXPECT_EQ(Count("select count(*) from POS_SUBDTL where SD_SELLPRICE = 4.5"), 2);

    dm.spDelSubDtl.ParamByName("IPROCESSTYPE")->SetAsString("");
    dm.spDelSubDtl.ParamByName("ISTORE")->SetAsString("S01");
    dm.spDelSubDtl.ParamByName("ICTRNO")->SetAsString("C01");
    dm.spDelSubDtl.ParamByName("ITRANSNO")->SetAsInteger(3);
    dm.spDelSubDtl.ParamByName("IDTLLINK")->SetAsString(link2);
    dm.spDelSubDtl.ExecProc();
    EXPECT_EQ(Count("select count(*) from POS_SUBDTL"), 1);
    dm.spDelSubDtl.ParamByName("IDTLLINK")->SetAsString("");
    dm.spDelSubDtl.ExecProc();
    EXPECT_EQ(Count("select count(*) from POS_SUBDTL"), 0);
}

TEST_F(SaleFixture, SetStatusMarksTheSaleAndItsLinesAndCompletedMarksTheHeader) {
    TdmKELV dm{TSaleViews::Headless(), SysSettings()};
    StoreTwoLineSale(dm, Front(), 4);
    // Each procedure object holds its own parameters, so the sale's key has to be set on every one
    // of them before it is run.
    auto key = [](TStoredProc &sp) {
        sp.ParamByName("ISTORE")->SetAsString("S01");
        sp.ParamByName("ICTRNO")->SetAsString("C01");
        sp.ParamByName("ITRANSNO")->SetAsInteger(4);
    };
    key(dm.spSetStatus);
    dm.spSetStatus.ParamByName("ISTATUS")->SetAsString("SP");
    dm.spSetStatus.ParamByName("ICOMPLETEFLG")->SetAsString("F");
    dm.spSetStatus.ExecProc();
    // One call changes the header and both of its lines, straight in the database and not through
    // the module's caches.
    EXPECT_EQ(Count("select count(*) from POS_SALES where SALES_STATUS = 'SP'"), 1);
    EXPECT_EQ(Count("select count(*) from POS_SALESDTL where SDTL_STATUS = 'SP'"), 2);

    key(dm.spSetCompleted);
    dm.spSetCompleted.ParamByName("IEXCLUSIVEFLAG")->SetAsString("F");
    dm.spSetCompleted.ParamByName("ISTATUS")->SetAsString("SP");
    dm.spSetCompleted.ExecProc();
    EXPECT_EQ(Count("select count(*) from POS_SALES where SALES_COMPLETE = 'T'"), 1);

    key(dm.spTransVoid);
    dm.spTransVoid.ParamByName("IVOIDCODE")->SetAsString("TV");
    dm.spTransVoid.ParamByName("IOPERID")->SetAsString("U01");
    dm.spTransVoid.ParamByName("ISHIFT")->SetAsString("SH1");
    dm.spTransVoid.ExecProc();
    // The void replaces the SP status that the first procedure put on both lines.
    EXPECT_EQ(Count("select count(*) from POS_SALESDTL where SDTL_STATUS = 'TV'"), 2);
}

TEST_F(SaleFixture, APaySummaryRowIsWrittenWithItsTotal) {
    TdmKELV dm{TSaleViews::Headless(), SysSettings()};
    dm.spPaySumm.ParamByName("ICTRNO")->SetAsString("C01");
    dm.spPaySumm.ParamByName("IDATE")->SetAsDateTime(At9());
    dm.spPaySumm.ParamByName("ISHIFT")->SetAsString("SH1");
    dm.spPaySumm.ParamByName("IOPERID")->SetAsString("U01");
    dm.spPaySumm.ParamByName("IPAYCODE")->SetAsString("SD");
    dm.spPaySumm.ParamByName("IPAYDESC")->SetAsString("SAFE DROP");
    dm.spPaySumm.ParamByName("ITYPE")->SetAsString("SD");
    dm.spPaySumm.ParamByName("ITOTAL")->SetAsFloat(100.25);
    // The quotes must come back unchanged: they would end the text early if the value were pasted
    // into the statement.
    dm.spPaySumm.ParamByName("IREMARK1")->SetAsString("it's a 'drop'");
    dm.spPaySumm.ParamByName("IREMARK2")->SetAsString("");
    dm.spPaySumm.ParamByName("ISTORE")->SetAsString("S01");
    dm.spPaySumm.ExecProc();
    EXPECT_EQ(Front().SelectValue("select PYSUMM_TOTAL from POS_PAYSUMM").toDouble(), 100.25);
    EXPECT_EQ(Front().SelectValue("select PYSUMM_REMARK1 from POS_PAYSUMM").toString(), "it's a 'drop'");

    dm.tblsfDrop.Open();
    dm.tblsfDrop.Append();
    EXPECT_EQ(dm.tblsfDrop.FieldByName("PYSUMM_TOTAL")->AsFloat(), 0.0);
    // The new row was wanted just for its starting total and is dropped without a post.
    dm.tblsfDrop.Cancel();
}

// The module is not built without each of the views it asks.
TEST(SaleViews, TheModuleIsNotBuiltWithoutOneOfItsViews) {
    // One entry for each view the constructor insists on; a new required view needs its own entry
    // here to be covered.
    const std::vector<std::function<void(TSaleViews &)>> drops = {
        [](TSaleViews &v) { v.Screen = nullptr; },   [](TSaleViews &v) { v.Tender = nullptr; },
        [](TSaleViews &v) { v.Printer = nullptr; },  [](TSaleViews &v) { v.Promotions = nullptr; },
        [](TSaleViews &v) { v.Progress = nullptr; },
    };
    for (size_t i = 0; i < drops.size(); ++i) {
        // A fresh full set each round, so that exactly one view is missing. Reusing the set would
        // let an earlier gap cause the exception and hide a view that is not checked.
        TSaleViews views = TSaleViews::Headless();
        drops[i](views);
        // The extra parentheses keep the macro from splitting its argument at the comma inside the
        // braces.
        EXPECT_THROW((TdmKELV{views, SysSettings()}), std::invalid_argument) << "view " << i;
    }
}
