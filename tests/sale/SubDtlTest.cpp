// Sub-details of sale lines: line key, hamper/component/line rows, serial
// numbers released, re-flagged and validated against the stock database.
#include "support/SaleFixture.h"

#include "platform/Errors.h"
#include "promotions/dm_FCustomer.h"

namespace {

const QString kLink1 = QStringLiteral("S01-C01-0000000005-000001");
const QString kLink2 = QStringLiteral("S01-C01-0000000005-000002");

// Values are set in the order listed and the row is left unposted, so the caller decides when it
// is stored.
void SetFields(TDataSet &ds, std::initializer_list<std::pair<const char *, QVariant>> values) {
    for (const auto &[name, v] : values) ds.FieldByName(QString::fromLatin1(name))->SetValue(v);
}

// A sale line as the line routines see it (the columns the sub-details read).
void MakeLines(TMemTable &t) {
    t.FieldDefs.clear();
    for (const char *n : {"SDTL_STORE", "SDTL_CTRNO", "SDTL_DTLLINK", "SDTL_STATUS", "SDTL_PLUNO", "SDTL_BARCODE",
                          "SDTL_ALU", "SDTL_SHORTDESC", "SDTL_PLULINKID", "SDTL_ITEMTYPE", "SDTL_STK_SN", "SDTL_UOM",
                          "SDTL_SALES_OPERID", "SDTL_SALES_SHIFT", "SDTL_SALES_CUSTOMERID", "SDTL_SALES_PRICELVL",
                          "SDTL_PROMOTERID", "SDTL_STK_COLOR", "SDTL_STK_SIZE"})
        t.FieldDefs.push_back({QString::fromLatin1(n), TFieldType::ftString, 60});
    for (const char *n : {"SDTL_TRANSNO", "SDTL_SEQNO", "SDTL_SALES_RCPTNO"})
        t.FieldDefs.push_back({QString::fromLatin1(n), TFieldType::ftInteger});
    // Quantities are floating point because several tests need lines of 0.5 or 1.5 units.
    for (const char *n : {"SDTL_QTY", "SDTL_SELLPRICE", "SDTL_UNITCOST"})
        t.FieldDefs.push_back({QString::fromLatin1(n), TFieldType::ftFloat});
    t.CreateDataSet();
}

// Appends line seq of transaction 5 and leaves it in insert state (as the
// quantity change of a new line finds it).
void StartLine(TMemTable &t, int seq, const QString &type, double qty, const QString &sn = "T") {
    t.Append();
    SetFields(t, {{"SDTL_STORE", "S01"},
                  {"SDTL_CTRNO", "C01"},
                  {"SDTL_TRANSNO", 5},
                  {"SDTL_SEQNO", seq},
                  {"SDTL_DTLLINK", TdmKELV::MakeLineKey("S01", "C01", 5, seq)},
                  {"SDTL_STATUS", "NS"},
                  {"SDTL_PLUNO", "P" + QString::number(seq)},
                  {"SDTL_BARCODE", "B" + QString::number(seq)},
                  {"SDTL_ALU", "A" + QString::number(seq)},
                  {"SDTL_SHORTDESC", "LINE " + QString::number(seq)},
                  {"SDTL_PLULINKID", "ITEM" + QString::number(seq)},
                  {"SDTL_ITEMTYPE", type},
                  {"SDTL_STK_SN", sn},
                  {"SDTL_UOM", "PCS"},
                  {"SDTL_SALES_OPERID", "U01"},
                  {"SDTL_SALES_SHIFT", "SH1"},
                  {"SDTL_SALES_RCPTNO", 0},
                  {"SDTL_QTY", qty},
                  {"SDTL_SELLPRICE", 9.9},
                  {"SDTL_UNITCOST", 4.126}});
}

// A hamper or component item's component record.
void MakeComponent(TMemTable &c, const QString &link, double qty, const QString &sn, double unitCost = 0) {
    // The table is closed and built anew, so it holds one component at a time. A test with two
    // components has to pass the first to AddLineSubDtl before it makes the second.
    c.Close();
    c.FieldDefs.clear();
    for (const char *n : {"M_HMPLULINKID", "M_PLUCODE_1", "M_BARCODE", "M_ALU", "M_DESC", "M_TYPE", "M_SN", "M_SIZE",
                          "M_CS", "M_STOCKPACK", "M_LINKCODE_1"})
        c.FieldDefs.push_back({QString::fromLatin1(n), TFieldType::ftString, 60});
    for (const char *n : {"M_QTY", "M_UNITCOST"}) c.FieldDefs.push_back({QString::fromLatin1(n), TFieldType::ftFloat});
    c.CreateDataSet();
    c.Append();
    SetFields(c, {{"M_HMPLULINKID", link},
                  {"M_PLUCODE_1", "C-" + link},
                  {"M_BARCODE", "CB"},
                  {"M_ALU", "CA"},
                  {"M_DESC", "COMPONENT " + link},
                  {"M_TYPE", "NM"},
                  {"M_SN", sn},
                  {"M_SIZE", "XL"},
                  {"M_STOCKPACK", "BOX"},
                  {"M_QTY", qty},
                  {"M_UNITCOST", unitCost}});
    c.Post();
}

class SubDtlTest : public SaleFixture {
protected:
    SubDtlTest() {
        // The component table gets its size before a test fills it through SetComp, whose first
        // index is the line and second the component.
        dm.OnlineStk.Size(10, 5);
        MakeLines(lines);
    }
    TDatabase &Stock() { return be->dbGavStkData; }
    // The status letters follow the reasons given in the void test below: F is in stock, T is
    // sold, S is held by a suspended sale and L is written off.
    void StockSn(const QString &link, const QString &sn, const QString &status) {
        Stock().ExecSQL("insert into STK_MOVEMENT_SN (S_STORE, S_PLULINKID, S_SN, S_STATUS) values ('S01', ?, ?, ?)",
                        {link, sn, status});
    }
    // A number the store does not hold gives an empty string.
    QString SnStatus(const QString &link, const QString &sn) {
        return Stock()
            .SelectValue("select S_STATUS from STK_MOVEMENT_SN where S_STORE = 'S01' and S_PLULINKID = ? and S_SN = ?",
                         {link, sn})
            .toString();
    }
    // A serial-number row of transaction trans, as the serial-number entry
    // leaves it.
    void Sni(int trans, const QString &link, int seq, int snSeq, const QString &sn, const QString &status,
             double qty = 1, const QString &item = "ITEM1", const QString &comp = "") {
        // The component number SD_HMSEQNO is fixed at 0, so these rows belong to the line itself.
        // The values are bound in column order, which differs from the parameter order: trans and
        // seq come after the line key and both sequence numbers.
        Front().ExecSQL("insert into POS_SUBDTL (SD_DTLLINK, SD_DTLSEQNO, SD_HMSEQNO, SD_SNSEQNO, SD_STORE, "
                        "SD_CTRNO, SD_TRANSNO, SD_SEQNO, SD_TYPE, SD_STATUS, SD_PLULINKID, SD_HMPLULINKID, SD_PLUNO, "
                        "SD_SN, SD_QTY) values (?, ?, 0, ?, 'S01', 'C01', ?, ?, 'SNI', ?, ?, ?, 'P', ?, ?)",
                        {link, seq, snSeq, trans, seq, status, item, comp, sn, qty});
    }
    // This counts all kinds of rows under the key: the line or component row as well as the
    // serial-number rows.
    int Rows(const QString &link) { return Count("select count(*) from POS_SUBDTL where SD_DTLLINK = ?", {link}); }
    // The number goes straight into the stored row, as if it had been typed in, so the row must
    // have been made by AddLineSubDtl before.
    void TypeSn(const QString &link, int snSeq, const QString &sn) {
        Front().ExecSQL("update POS_SUBDTL set SD_SN = ? where SD_DTLLINK = ? and SD_TYPE = 'SNI' and SD_SNSEQNO = ?",
                        {sn, link, snSeq});
    }

    // The sale tables stay closed here. A test that works on the real sale calls OpenDataSets
    // first; the others pass the lines table instead.
    TdmKELV &dm = till.CreateSale(/*open=*/false);
    // Serial-number validation runs its stock query in the customer module, so the tests need that
    // module to see the query closed.
    TdmFCustomer &cust = *till.customer;
    TMemTable lines{QStringLiteral("lines")};
    TMemTable item{QStringLiteral("item")};
};

} // namespace

TEST(LineKey, StoreCounterTransactionAndLineArePaddedAndJoined) {
    // The transaction is padded to ten digits and the line to six.
    EXPECT_EQ(TdmKELV::MakeLineKey("S01", "C01", 123, 4), "S01-C01-0000000123-000004");
    // Blanks around the store and counter are trimmed. The largest 32-bit integer has exactly ten
    // digits, so no transaction number can outgrow its place and shift the parts behind it.
    EXPECT_EQ(TdmKELV::MakeLineKey(" S01 ", "C01  ", 2147483647, 999999), "S01-C01-2147483647-999999");
}

TEST_F(SubDtlTest, TheKeptLineKeyFollowsTheCurrentLineOfBothLineViews) {
    dm.OpenDataSets();
    dm.tblSales.Append();
    SetFields(dm.tblSales, {{"SALES_STORE", "S01"},
                            {"SALES_CTRNO", "C01"},
                            {"SALES_TRANSNO", 123},
                            {"SALES_OPERID", "U01"},
                            {"SALES_DATETIME", QDateTime(QDate(2026, 3, 10), QTime(9, 0))},
                            {"SALES_RCPTNO", 1},
                            {"SALES_SHIFT", "SH1"},
                            {"SALES_STATUS", "NS"},
                            {"SALES_QTY", 2.0},
                            {"SALES_NETSALES", 2.0}});
    // The header is written alone. The lines added next stay pending until the second WriteSale
    // further down, and the redemption view depends on that one.
    dm.WriteSale();
    for (int seq : {4, 5}) {
        dm.TblSalesDtl.Append();
        SetFields(dm.TblSalesDtl, {{"SDTL_STORE", "S01"},
                                   {"SDTL_CTRNO", "C01"},
                                   {"SDTL_TRANSNO", 123},
                                   {"SDTL_SEQNO", seq},
                                   {"SDTL_DTLLINK", TdmKELV::MakeLineKey("S01", "C01", 123, seq)},
                                   {"SDTL_STATUS", "NS"},
                                   {"SDTL_PLUNO", "P1"},
                                   {"SDTL_SHORTDESC", "ITEM"},
                                   {"SDTL_PLULINKID", "L1"},
                                   {"SDTL_ITEMTYPE", "NM"},
                                   {"SDTL_QTY", 1.0},
                                   {"SDTL_SELLPRICE", 1.0}});
        dm.TblSalesDtl.Post();
    }
    // Moving the cursor is enough to rebuild the key; SetLineKey is not called here.
    dm.TblSalesDtl.First();
    EXPECT_EQ(dm.LineKey, "S01-C01-0000000123-000004");
    EXPECT_EQ(dm.LineKeyStore, "S01");
    EXPECT_EQ(dm.LineKeyCtrNo, "C01");
    // The parts of the key are kept as plain numbers, without the zeros that pad them inside the
    // key.
    EXPECT_EQ(dm.LineKeyTransNo, "123");
    EXPECT_EQ(dm.LineKeySeqNo, "4");
    dm.TblSalesDtl.Next();
    EXPECT_EQ(dm.LineKey, "S01-C01-0000000123-000005");

    // A line without its number yet keeps the key of the line before.
    StartLine(lines, 9, "NM", 1);
    lines.FieldByName("SDTL_SEQNO")->Clear();
    // The line is passed in from a separate table, so SetLineKey works on whichever dataset it is
    // given and not just on the sale's own lines.
    dm.SetLineKey(lines);
    EXPECT_EQ(dm.LineKey, "S01-C01-0000000123-000005");
    EXPECT_EQ(dm.LineKeySeqNo, "5");

    // The redemption view of the stored lines rebuilds it too.
    dm.WriteSale(); // writes the sale
    ASSERT_FALSE(dm.TblSalesDtl.UpdatesPending());
    // This view reads the stored lines, so it can find them only after the write above.
    dm.tblPointDtl.Open();
    dm.tblPointDtl.First();
    EXPECT_EQ(dm.LineKey, "S01-C01-0000000123-000004");
    dm.tblPointDtl.Last();
    EXPECT_EQ(dm.LineKey, "S01-C01-0000000123-000005");
}

TEST_F(SubDtlTest, AHamperComponentRowCarriesTheComponentAndTotalQuantities) {
    // Only COMPA has a stock row, so its average cost can be used, while COMPB has to fall back on
    // the cost in its component record.
    Stock().ExecSQL("insert into STK_MOVEMENT (S_STORE, S_PLULINKID, S_BALANCE, S_AVGCOST) values ('S01', 'COMPA', 10, "
                    "1.2345)");
    StartLine(lines, 1, "HM", 2);
    MakeComponent(item, "COMPA", 3, "F", 7);
    // The cost of 7 given to COMPA must not appear in the row, because the average cost takes its
    // place.
    dm.AddLineSubDtl("HM", 1, item, lines, 1);
    MakeComponent(item, "COMPB", 1, "F", 2.345);
    dm.AddLineSubDtl("HM", 1, item, lines, 2);

    const auto col = [&](const char *c, int comp) {
        // A column name cannot be bound as a parameter, so it is put into the statement's text;
        // the key and the component number are bound.
        return Front().SelectValue(QStringLiteral("select %1 from POS_SUBDTL where SD_DTLLINK = ? and SD_HMSEQNO = ?")
                                       .arg(QString::fromLatin1(c)),
                                   {kLink1, comp});
    };
    EXPECT_EQ(Rows(kLink1), 2);
    EXPECT_EQ(col("SD_TYPE", 1).toString(), "HMI");
    EXPECT_EQ(col("SD_HMQTY", 1).toDouble(), 3);
    // Two hampers of three components each make a total of 6. SD_HMQTY keeps the 3 for one hamper
    // and SD_QTY the 2 of the line.
    EXPECT_EQ(col("SD_TOTQTY", 1).toDouble(), 6);
    EXPECT_EQ(col("SD_QTY", 1).toDouble(), 2);
    EXPECT_EQ(col("SD_DTLSEQNO", 1).toInt(), 1);
    EXPECT_EQ(col("SD_HMPLULINKID", 1).toString(), "COMPA");
    // SD_PLULINKID holds the hamper's item and SD_HMPLULINKID the component's, and the
    // serial-number routines depend on that split.
    EXPECT_EQ(col("SD_PLULINKID", 1).toString(), "ITEM1");
    EXPECT_EQ(col("SD_PLUNO", 1).toString(), "C-COMPA");
    EXPECT_EQ(col("SD_DTLPLUNO", 1).toString(), "P1");
    EXPECT_EQ(col("SD_STK_SIZE", 1).toString(), "XL");
    EXPECT_DOUBLE_EQ(col("SD_SELLPRICE", 1).toDouble(), 9.9);
    // The store's average cost wins; without one the item's cost, rounded.
    EXPECT_DOUBLE_EQ(col("SD_UNITCOST", 1).toDouble(), 1.23);
    EXPECT_DOUBLE_EQ(col("SD_UNITCOST", 2).toDouble(), 2.35);
    // Both components were made with the serial-number flag "F", so they get no rows for single
    // units.
    EXPECT_EQ(Count("select count(*) from POS_SUBDTL where SD_TYPE = 'SNI'"), 0);
}

TEST_F(SubDtlTest, SerialNumberedUnitsGetOneRowEachAndKeepTypedNumbersWhenTheQuantityDrops) {
    StartLine(lines, 1, "HM", 2);
    MakeComponent(item, "COMPA", 3, "T");
    // Two hampers with three numbered components each need six rows of quantity 1.
    dm.AddLineSubDtl("HM", 1, item, lines, 1);
    EXPECT_EQ(Count("select count(*) from POS_SUBDTL where SD_TYPE = 'SNI' and SD_HMPLULINKID = 'COMPA' "
                    "and SD_HMSEQNO = 1 and SD_QTY = 1"),
              6);
    TypeSn(kLink1, 1, "X1");
    TypeSn(kLink1, 5, "X5");

    lines.FieldByName("SDTL_QTY")->SetAsFloat(1);
    // Calling it again for the same line adjusts the rows already there. One hamper needs three,
    // so rows 4 to 6 go, X5 among them, while the number typed into row 1 survives.
    dm.AddLineSubDtl("HM", 1, item, lines, 1);
    EXPECT_EQ(Count("select count(*) from POS_SUBDTL where SD_TYPE = 'SNI'"), 3);
    EXPECT_EQ(Front().SelectValue("select SD_SN from POS_SUBDTL where SD_TYPE = 'SNI' and SD_SNSEQNO = 1").toString(),
              "X1");

    // A refund of a serial-numbered line: its units come back, one row each.
    StartLine(lines, 2, "NM", -2);
    // A normal item has no component, so the blank query and component number 0 are passed. The
    // line's own row is NMI with serial sequence 0, and the units follow from 1.
    dm.AddLineSubDtl("NM", 2, dm.qryBlank, lines, 0);
    EXPECT_EQ(Front()
                  .SelectValue("select SD_TYPE from POS_SUBDTL where SD_DTLLINK = ? and SD_SNSEQNO = 0", {kLink2})
                  .toString(),
              "NMI");
    // The sign moves to the units: -2 gives two rows of -1, and that sign later decides which way
    // a number's status changes.
    EXPECT_EQ(
        Count("select count(*) from POS_SUBDTL where SD_DTLLINK = ? and SD_TYPE = 'SNI' and SD_QTY = -1", {kLink2}), 2);
    // Without a stock row for this item the cost comes from the line, 4.126 rounded to 4.13.
    EXPECT_DOUBLE_EQ(
        Front()
            .SelectValue("select SD_UNITCOST from POS_SUBDTL where SD_DTLLINK = ? and SD_SNSEQNO = 0", {kLink2})
            .toDouble(),
        4.13);
}

TEST_F(SubDtlTest, FractionalQuantitiesOfCountedUnitsAreRefused) {
    // For a hamper or package with a numbered component, the line quantity times the component
    // quantity must be whole: 0.5 x 3 = 1.5 is refused, while 0.5 x 2 = 1 and 0.1 x 30 = 3 pass.
    // Without serial numbers 1.5 passes too. A numbered NM or CS line has no component, so its own
    // quantity must be whole.
    struct Case {
        const char *type;
        double lineQty, compQty;
        const char *compSn;
        const char *message; // empty: accepted
    } cases[] = {
        {"HM", 0.5, 3, "T", "Invalid Floating Quantity For Uncountable Package !"},
        {"CP", 1.5, 1, "T", "Invalid Floating Quantity For Uncountable Package !"},
        {"HM", 0.5, 3, "F", ""},
        {"HM", 0.5, 2, "T", ""},
        {"HM", 0.1, 30, "T", ""},
        {"NM", 1.5, 0, "T", "Floating Quantity Not Allow !"},
        {"CS", 0.25, 0, "T", "Floating Quantity Not Allow !"},
        {"NM", 2, 0, "T", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.lineQty) + " x " + std::to_string(c.compQty));
        Front().ExecSQL("delete from POS_SUBDTL");
        script.Clear();
        // An accepted case leaves its line in insert state, and that row has to be dropped before
        // the table is emptied for the next case.
        if (lines.State() != TDataSetState::dsBrowse) lines.Cancel();
        lines.EmptyDataSet();
        StartLine(lines, 1, c.type, c.lineQty);
        MakeComponent(item, "COMPA", c.compQty, c.compSn);
        if (*c.message) {
            // A refusal shows its message and then raises EAbort. By then the new line has been
            // cancelled, so the table is empty and in browse state and no row is stored under its
            // key.
            EXPECT_THROW(dm.AddLineSubDtl(c.type, 1, item, lines, 1), EAbort);
            EXPECT_EQ(script.LastText(), c.message);
            EXPECT_EQ(lines.State(), TDataSetState::dsBrowse);
            EXPECT_TRUE(lines.IsEmpty());
            EXPECT_EQ(Rows(kLink1), 0);
        } else {
            EXPECT_NO_THROW(dm.AddLineSubDtl(c.type, 1, item, lines, 1));
            EXPECT_TRUE(script.messages.empty());
            // The number of rows differs between the accepted cases, for instance one without
            // serial numbers and three for two numbered units, so the test asks for at least one.
            EXPECT_GE(Rows(kLink1), 1);
        }
    }
}

TEST_F(SubDtlTest, ARefusedLineTakesItsOwnRowsAwayNotThoseOfTheLineNowCurrent) {
    dm.UseOnlineStock = true;
    StartLine(lines, 1, "NM", 2);
    dm.AddLineSubDtl("NM", 1, dm.qryBlank, lines, 0);
    lines.Post();
    dm.SetLineKey(lines);
    dm.OnlineStk.SetComp(1, 1, 0, "KEEP");

    // Line 2: the first component fits, the second is a fractional count.
    StartLine(lines, 2, "HM", 0.5);
    dm.OnlineStk.SetComp(2, 1, 0, "COMPA");
    MakeComponent(item, "COMPA", 2, "T");
    dm.AddLineSubDtl("HM", 2, item, lines, 1);
    // 0.5 x 2 is one unit: one component row and one serial-number row.
    EXPECT_EQ(Rows(kLink2), 2);
    MakeComponent(item, "COMPB", 3, "T");
    // The second component gives 0.5 x 3 = 1.5 units and is refused. The whole line goes with it,
    // including the rows and the table entry of COMPA, which had been accepted.
    EXPECT_THROW(dm.AddLineSubDtl("HM", 2, item, lines, 2), EAbort);

    EXPECT_EQ(lines.RecordCount(), 1);
    EXPECT_EQ(Rows(kLink2), 0);
    EXPECT_EQ(Rows(kLink1), 3); // the line row and its two serial-number rows
    EXPECT_EQ(dm.OnlineStk.Comp(2, 1, 0), "");
    EXPECT_EQ(dm.OnlineStk.Comp(1, 1, 0), "KEEP");
}

TEST_F(SubDtlTest, SerialNumberStatusesFollowTheOperationAndTheSignOfTheQuantity) {
    // NM marks a sold unit T and a refunded one F, and TV does the reverse. SP holds the number as
    // S whatever the sign. SV lifts that hold, back to F for a sale and to T for a refund, so the
    // sign has to be kept in the row.
    struct Case {
        const char *status;
        double qty;
        const char *before, *after;
    } cases[] = {
        {"NM", 1, "F", "T"}, {"NM", -1, "T", "F"}, {"SP", 1, "F", "S"}, {"SP", -1, "T", "S"},
        {"TV", 1, "T", "F"}, {"TV", -1, "F", "T"}, {"SV", 1, "S", "F"}, {"SV", -1, "S", "T"},
    };
    TMemTable row{QStringLiteral("row")};
    // The row has just the columns the update is given here; the item, or the component if there
    // is one, and the number select the stock row.
    for (const char *n : {"SD_STORE", "SD_PLULINKID", "SD_HMPLULINKID", "SD_SN"})
        row.FieldDefs.push_back({QString::fromLatin1(n), TFieldType::ftString, 60});
    row.FieldDefs.push_back({QStringLiteral("SD_QTY"), TFieldType::ftFloat});
    row.CreateDataSet();
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.status) + " " + std::to_string(c.qty));
        // Each case gets a number of its own, so the result of an earlier case cannot be mistaken
        // for this one.
        const QString sn = QStringLiteral("SN%1").arg(++n);
        StockSn("ITEM1", sn, c.before);
        row.Append();
        SetFields(
            row,
            {{"SD_STORE", "S01"}, {"SD_PLULINKID", "ITEM1"}, {"SD_HMPLULINKID", ""}, {"SD_SN", sn}, {"SD_QTY", c.qty}});
        row.Post();
        dm.UpdateSerialNo(row, c.status);
        EXPECT_EQ(SnStatus("ITEM1", sn), c.after);
    }

    // A component's number is the component item's, not the hamper's.
    StockSn("HAMPER", "H1", "F");
    StockSn("COMPA", "H1", "F");
    row.Append();
    SetFields(row, {{"SD_STORE", "S01"},
                    {"SD_PLULINKID", "HAMPER"},
                    {"SD_HMPLULINKID", "COMPA"},
                    {"SD_SN", "H1"},
                    {"SD_QTY", 1.0}});
    row.Post();
    dm.UpdateSerialNo(row, "NM");
    EXPECT_EQ(SnStatus("COMPA", "H1"), "T");
    EXPECT_EQ(SnStatus("HAMPER", "H1"), "F");

    script.Clear();
    // An unknown status shows an error and aborts before the stock row is changed.
    EXPECT_THROW(dm.UpdateSerialNo(row, "XX"), EAbort);
    EXPECT_EQ(script.LastText(), "Invalid Parameter Pass In !");
    EXPECT_EQ(script.messages.back().type, ui::MsgType::Error);
    EXPECT_EQ(SnStatus("COMPA", "H1"), "T");
}

TEST_F(SubDtlTest, TheSaleStatusReflagsOnlyThatSalesNumbersAndOnlyWithOnlineStock) {
    StockSn("ITEM1", "A", "F");
    StockSn("ITEM1", "B", "F");
    StockSn("ITEM1", "C", "F");
    Sni(5, kLink1, 1, 1, "A", "NS");
    // B is a refunded unit, so the sale leaves it at F and its void turns it to T, the opposite of
    // A.
    Sni(5, kLink1, 1, 2, "B", "NS", -1);
    // C is the same item in transaction 6 and must keep its status while transaction 5 is
    // processed.
    Sni(6, "S01-C01-0000000006-000001", 1, 1, "C", "NS");

    dm.UpdateSerialNoStatus("S01", "C01", "NM", 5);
    EXPECT_EQ(SnStatus("ITEM1", "A"), "F"); // online stock off: nothing

    dm.UseOnlineStock = true;
    dm.UpdateSerialNoStatus("S01", "C01", "NM", 5);
    EXPECT_EQ(SnStatus("ITEM1", "A"), "T");
    EXPECT_EQ(SnStatus("ITEM1", "B"), "F");
    EXPECT_EQ(SnStatus("ITEM1", "C"), "F");
    dm.UpdateSerialNoStatus("S01", "C01", "TV", 5);
    EXPECT_EQ(SnStatus("ITEM1", "A"), "F");
    EXPECT_EQ(SnStatus("ITEM1", "B"), "T");
    // The work query over the sale's rows is closed again when the call returns.
    EXPECT_FALSE(dm.qryTempSubDtl.Active());
}

TEST_F(SubDtlTest, VoidingALineReleasesItsSuspendedNumbersBeforeTheRowsGo) {
    dm.UseOnlineStock = true;
    // All four numbers start as held; A and B belong to the line removed first, C to another line
    // of the sale and D to another sale.
    for (const char *sn : {"A", "B", "C", "D"}) StockSn("ITEM1", sn, "S");
    Sni(5, kLink1, 1, 1, "A", "SP");
    Sni(5, kLink1, 1, 2, "B", "SP", -1);
    Sni(5, kLink2, 2, 1, "C", "SP");
    Sni(6, "S01-C01-0000000006-000001", 1, 1, "D", "SP");

    // Reading a recalled sale back never removes rows.
    dm.DeleteSubDtl("NONE", "S01", kLink1, 5, "C01");
    EXPECT_EQ(Rows(kLink1), 2);
    EXPECT_EQ(SnStatus("ITEM1", "A"), "S");

    // The rows carry the numbers and the sign of their quantity, so the stock has to be updated
    // from them before they are deleted; afterwards nothing would tell which numbers to release.
    dm.DeleteSubDtl("VITEM", "S01", kLink1, 5, "C01");
    EXPECT_EQ(Rows(kLink1), 0);
    EXPECT_EQ(SnStatus("ITEM1", "A"), "F"); // a sold unit back in stock
    EXPECT_EQ(SnStatus("ITEM1", "B"), "T"); // a refunded unit sold again
    EXPECT_EQ(Rows(kLink2), 1);
    EXPECT_EQ(SnStatus("ITEM1", "C"), "S");

    // Without a line: the whole sale, and only that sale.
    dm.DeleteSubDtl("VITEM", "S01", "", 5, "C01");
    EXPECT_EQ(Count("select count(*) from POS_SUBDTL where SD_TRANSNO = 5"), 0);
    EXPECT_EQ(SnStatus("ITEM1", "C"), "F");
    // The rows are chosen by transaction as well, so the rows of transaction 6 and its held number
    // D stay as they were.
    EXPECT_EQ(Count("select count(*) from POS_SUBDTL where SD_TRANSNO = 6"), 1);
    EXPECT_EQ(SnStatus("ITEM1", "D"), "S");
}

TEST_F(SubDtlTest, RemovingTheCurrentLineEmptiesItsComponentRowsAndItsSubDetails) {
    dm.UseOnlineStock = true;
    Sni(5, kLink1, 1, 1, "A", "NS");
    Sni(5, kLink2, 2, 1, "B", "NS");

    // No line in hand: nothing of the sale is touched.
    dm.RemoveLineSubDtl(2, "VITEM");
    EXPECT_EQ(Count("select count(*) from POS_SUBDTL"), 2);

    dm.OnlineStk.SetComp(2, 1, 0, "COMPA");
    dm.OnlineStk.SetComp(2, 2, 0, "COMPB");
    dm.OnlineStk.SetComp(3, 1, 0, "OTHER");

    StartLine(lines, 2, "NM", 1);
    lines.Post();
    // The key is set after the post, and it is this key that tells RemoveLineSubDtl which stored
    // rows to delete.
    dm.SetLineKey(lines);
    dm.RemoveLineSubDtl(2, "NONE");
    EXPECT_EQ(dm.OnlineStk.Comp(2, 1, 0), "");
    EXPECT_EQ(dm.OnlineStk.Comp(2, 2, 0), "");
    EXPECT_EQ(dm.OnlineStk.Comp(3, 1, 0), "OTHER");
    EXPECT_EQ(Rows(kLink2), 1);
    dm.RemoveLineSubDtl(2, "VITEM");
    EXPECT_EQ(Rows(kLink2), 0);
    EXPECT_EQ(Rows(kLink1), 1);
    // The component table was sized for ten lines, so a number beyond it has to be skipped instead
    // of being used as an index.
    EXPECT_NO_THROW(dm.RemoveLineSubDtl(99, "VITEM")); // beyond MAX ITEMS
}

TEST_F(SubDtlTest, OpenSubDtlShowsTheRowsOfTheCurrentLineWithOnlineStockOnly) {
    Sni(5, kLink1, 1, 1, "A", "NS");
    Sni(5, kLink2, 2, 1, "B", "NS");
    Sni(5, kLink2, 2, 2, "C", "NS");
    dm.OpenDataSets();
    dm.tblSales.Append();
    SetFields(dm.tblSales, {{"SALES_STORE", "S01"},
                            {"SALES_CTRNO", "C01"},
                            {"SALES_TRANSNO", 5},
                            {"SALES_OPERID", "U01"},
                            {"SALES_DATETIME", QDateTime(QDate(2026, 3, 10), QTime(9, 0))},
                            {"SALES_RCPTNO", 1},
                            {"SALES_SHIFT", "SH1"},
                            {"SALES_STATUS", "NS"},
                            {"SALES_QTY", 2.0},
                            {"SALES_NETSALES", 2.0}});
    // The header is written before the lines are added. The lines are only posted, so the
    // sub-details follow the lines held in memory.
    dm.WriteSale();
    for (int seq : {1, 2}) {
        dm.TblSalesDtl.Append();
        SetFields(dm.TblSalesDtl, {{"SDTL_STORE", "S01"},
                                   {"SDTL_CTRNO", "C01"},
                                   {"SDTL_TRANSNO", 5},
                                   {"SDTL_SEQNO", seq},
                                   {"SDTL_DTLLINK", TdmKELV::MakeLineKey("S01", "C01", 5, seq)},
                                   {"SDTL_STATUS", "NS"},
                                   {"SDTL_PLUNO", "P1"},
                                   {"SDTL_SHORTDESC", "ITEM"},
                                   {"SDTL_PLULINKID", "ITEM1"},
                                   {"SDTL_ITEMTYPE", "NM"},
                                   {"SDTL_QTY", 1.0},
                                   {"SDTL_SELLPRICE", 1.0}});
        dm.TblSalesDtl.Post();
    }
    // With online stock off the call leaves the table closed, although rows for both lines exist.
    dm.OpenSubDtl();
    EXPECT_FALSE(dm.tblSubDtl.Active());
    dm.UseOnlineStock = true;
    dm.OpenSubDtl();
    ASSERT_TRUE(dm.tblSubDtl.Active());
    // Moving to another line changes the rows shown without a second call to OpenSubDtl.
    dm.TblSalesDtl.Locate("SDTL_SEQNO", 2);
    EXPECT_EQ(dm.tblSubDtl.RecordCount(), 2);
    dm.TblSalesDtl.Locate("SDTL_SEQNO", 1);
    EXPECT_EQ(dm.tblSubDtl.RecordCount(), 1);
}

TEST_F(SubDtlTest, ASalesSerialNumbersAreValidOnlyWhenCompleteUniqueAndFreeToMove) {
    // A sale needs numbers that are in stock and a refund needs numbers that are sold. A number
    // held as S passes only with the sale flag "F" of a recalled sale. An empty number, a repeated
    // one or one the store does not hold makes the sale invalid.
    struct Case {
        const char *name;
        double qty;            // the line's quantity (2 units)
        const char *sn1, *sn2; // numbers typed
        const char *status2;   // stock status of sn2; "" not held by the store
        const char *saleFlag;
        bool valid;
    } cases[] = {
        {"available numbers sold", 2, "A1", "A2", "F", "T", true},
        {"a number not typed", 2, "A1", "", "F", "T", false},
        {"the same number twice", 2, "A1", "A1", "F", "T", false},
        {"a number already sold", 2, "A1", "A2", "T", "T", false},
        {"a number unknown to the store", 2, "A1", "A2", "", "T", false},
        {"a written-off number", 2, "A1", "A2", "L", "T", false},
        {"a number held by a suspend, normal sale", 2, "A1", "A2", "S", "T", false},
        {"a number held by a suspend, recalled sale", 2, "A1", "A2", "S", "F", true},
        {"sold numbers refunded", -2, "A1", "A2", "T", "T", true},
        {"a number in stock refunded", -2, "A1", "A2", "F", "T", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The sub-details and the stock numbers are in different databases, so both are emptied
        // for each case.
        Front().ExecSQL("delete from POS_SUBDTL");
        Stock().ExecSQL("delete from STK_MOVEMENT_SN");
        lines.EmptyDataSet();
        StartLine(lines, 1, "NM", c.qty);
        // A quantity of 2 or -2 makes two serial-number rows with empty numbers, which the next
        // steps fill in.
        dm.AddLineSubDtl("NM", 1, dm.qryBlank, lines, 0);
        lines.Post();
        TypeSn(kLink1, 1, c.sn1);
        TypeSn(kLink1, 2, c.sn2);
        // The first number gets the status that fits the direction, F for a sale and T for a
        // refund, so the second number alone decides the result.
        StockSn("ITEM1", "A1", c.qty > 0 ? "F" : "T");
        // No stock row is added for a number unknown to the store. When the second number repeats
        // A1, its row is already there and a second one would blur the case.
        if (*c.status2 && QString(c.sn2) != "A1") StockSn("ITEM1", c.sn2, c.status2);
        EXPECT_EQ(dm.ValidateSerialNos("S01", "C01", c.saleFlag, 5), c.valid);
    }
    // Validation changes nothing and leaves its work queries closed.
    EXPECT_EQ(SnStatus("ITEM1", "A1"), "T");
    EXPECT_FALSE(dm.qrytemp.Active());
    EXPECT_FALSE(cust.qryTempStk.Active());
}

TEST_F(SubDtlTest, TheTransactionVoidAsksWhetherEachNumberCanGoBack) {
    StockSn("ITEM1", "SOLD", "T");
    StockSn("ITEM1", "FREE", "F");
    StockSn("ITEM1", "HELD", "S");
    StockSn("ITEM1", "GONE", "L");
    struct Case {
        // The quantity is a text because it is passed to the query as a string, which lets the "x"
        // case reach the check for a bad quantity.
        const char *process, *sn, *qty, *reason;
    } cases[] = {
        {"VOID", "SOLD", "1", ""},
        {"VOID", "FREE", "1", "Serial Number In Stock !"},
        {"VOID", "FREE", "-1", ""},
        {"VOID", "SOLD", "-1", "Serial Number Sold !"},
        {"VOID", "HELD", "1", "Suspended / Committed !"},
        {"VOID", "GONE", "1", "Serial Number Write Off !"},
        {"VOID", "NONE", "1", ""}, // nothing held to put back
        {"VOID", "SOLD", "x", "Invalid Quantity !"},
        {"XX", "SOLD", "1", "Invalid Parameter Pass In !"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.process) + " " + c.sn + " " + c.qty);
        TQuery &q = cust.qryTempStk;
        q.Close();
        q.SetSQL(" Select * from PRC_VLD_SN ( :a , :b , :c , :d , :e , :f , :g , :h , :i ) ");
        // There are nine values for the nine parameters a to i and they are matched by position,
        // so an inserted or missing entry would shift all the values behind it.
        const QStringList args{c.process, "S01", "ITEM1", c.sn, c.qty, "", "F", "", ""};
        for (int i = 0; i < args.size(); ++i) q.ParamByName(QString(QChar('a' + i)))->SetAsString(args[i]);
        q.Open();
        // The query answers with one row even when there is nothing to object to; the reason is in
        // its first column.
        ASSERT_EQ(q.RecordCount(), 1);
        EXPECT_EQ(q.Fields(0)->AsString(), c.reason);
        // The query is closed at the end of each case, before the next one sets its statement and
        // parameters.
        q.Close();
    }
}
