// The check of serial numbers typed for sale lines, on a demo home's front
// and stock databases: the rows of a line, the failures against the line,
// the receipt and the store's stock file, and the marks left on the rows.
#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"
#include "platform/data/Field.h"
#include "screen/SerialNumbers.h"
#include "support/CaseName.h"
#include "support/TillHarness.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace screen;

// Serial numbers are looked up under an item, so a test that means to hit the demo stock must use
// the phone, either as the line's item or as the component's.
const QString kPhone = QStringLiteral("1013-1013");  // serial-numbered item of the demo shop
const QString kHamper = QStringLiteral("2000-2000"); // a packaging item holding a phone
// Both lines belong to receipt 1. A line of another receipt needs its own link text and also its
// own number through Trans.
const QString kLineA = QStringLiteral("S01-C01-0000000001-000001");
const QString kLineB = QStringLiteral("S01-C01-0000000001-000002");

// One unit's row of a sale line: a plain unit unless it names a component.
struct Unit {
    // The defaults describe unit 1 of a phone on line A. The setters return the unit itself, so a
    // test chains just what differs, as in Unit().Seq(2).Serial("PH0001").
    QString line = kLineA;
    int snSeq = 1;
    QString serial;
    double qty = 1;
    int trans = 1;
    QString component;     // the component's item inside a packaging line
    QString item = kPhone; // the line's item
    int dtlSeq = 1, hmSeq = 0;

    // Link and line number are set together because both go into the row and have to name the same
    // line.
    Unit &Line(const QString &v, int seq) {
        line = v;
        dtlSeq = seq;
        return *this;
    }
    Unit &Seq(int v) {
        snSeq = v;
        return *this;
    }
    Unit &Serial(const QString &v) {
        serial = v;
        return *this;
    }
    Unit &Qty(double v) {
        qty = v;
        return *this;
    }
    Unit &Trans(int v) {
        trans = v;
        return *this;
    }
    Unit &Item(const QString &v) {
        item = v;
        return *this;
    }
    // A unit of a component inside a packaging line.
    Unit &Component(const QString &v, int seq) {
        // The line's item becomes the packaging item and the phone moves to the component, so the
        // two item columns of the row differ. Calling Item afterwards would replace the packaging
        // item again.
        component = v;
        hmSeq = seq;
        item = kHamper;
        return *this;
    }
};

// The members are public because the row cases reach them from outside the class, through
// functions that take the fixture by reference.
class SerialNumberCheck : public ::testing::Test {
public:
    void SetUp() override {
        TillOptions options;
        till = std::make_unique<TillHarness>(options.DemoCashier());
    }
    void TearDown() override { till.reset(); }

    // The result of the alias lookup is dereferenced at once, so these two can be used only while
    // the harness from SetUp is alive.
    TDatabase &Front() { return *TDatabase::FindByAlias(QStringLiteral("DBData")); }
    TDatabase &Stock() { return *TDatabase::FindByAlias(QStringLiteral("dbGavStk")); }

    void Add(const Unit &u) {
        // A new unit starts with the mark "F" and an empty message, the same state a passed check
        // leaves. A row that passes is therefore expected to read "F|".
        Front().ExecSQL(QStringLiteral("insert into POS_SUBDTL (SD_DTLLINK, SD_DTLSEQNO, SD_HMSEQNO, SD_SNSEQNO, "
                                       "SD_STORE, SD_CTRNO, SD_TRANSNO, SD_TYPE, SD_PLULINKID, SD_HMPLULINKID, "
                                       "SD_PLUNO, SD_BARCODE, SD_ALU, SD_SHORTDESC, SD_SN, SD_QTY, SD_VALIDATE, "
                                       "SD_VALIDATEMSG) values (?, ?, ?, ?, 'S01', 'C01', ?, 'SNI', ?, ?, '1013', "
                                       "'9555000010135', 'A1013', 'MOBILE PHONE', ?, ?, 'F', '')"),
                        {u.line, u.dtlSeq, u.hmSeq, u.snSeq, u.trans, u.item, u.component, u.serial, u.qty});
    }
    // The line's own row, which carries no number.
    void AddLineRow(const QString &line) {
        // This row has unit number 0 and an empty serial number. It must stay out of the check, or
        // a line whose units are all fine would fail for a blank number.
        Front().ExecSQL(QStringLiteral("insert into POS_SUBDTL (SD_DTLLINK, SD_DTLSEQNO, SD_HMSEQNO, SD_SNSEQNO, "
                                       "SD_STORE, SD_CTRNO, SD_TRANSNO, SD_TYPE, SD_PLULINKID, SD_HMPLULINKID, "
                                       "SD_SN, SD_QTY) values (?, 1, 0, 0, 'S01', 'C01', 1, 'NMI', ?, '', '', 1)"),
                        {line, kPhone});
    }
    void AddStock(const QString &store, const QString &link, const QString &serial, const QString &status) {
        Stock().ExecSQL(QStringLiteral("insert into STK_MOVEMENT_SN (S_STORE, S_PLULINKID, S_SN, S_STATUS) "
                                       "values (?, ?, ?, ?)"),
                        {store, link, serial, status});
    }

    // Checks every row of the line; true when all passed.
    bool CheckLine(const QString &line, const QString &saleStatus = QStringLiteral("NS"),
                   TSerialLayout layout = TSerialLayout::Plain) {
        // The query has to be prepared for the layout and the line, then opened, before CheckRows
        // can walk through it. The 1 is the search-code kind, which decides the code column shown
        // and has no part in the expected results.
        TQuery rows(QStringLiteral("rows"));
        PrepareSerialRows(rows, layout, 1, line);
        rows.Open();
        return TSerialNumberCheck::ForCurrentStore(saleStatus).CheckRows(rows);
    }
    QString Mark(const QString &line, int snSeq, int hmSeq = 0) {
        // Reads the database and not the checked query, so the marks must really have been
        // written. Mark and message are joined by a bar, as in "E|" followed by the message. A
        // component's unit is found only with its hmSeq, since 0 stands for a plain unit.
        return Front()
            .SelectValue(QStringLiteral("select SD_VALIDATE || '|' || SD_VALIDATEMSG from POS_SUBDTL "
                                        "where SD_DTLLINK = ? and SD_SNSEQNO = ? and SD_HMSEQNO = ?"),
                         {line, snSeq, hmSeq})
            .toString();
    }

    std::unique_ptr<TillHarness> till;
};

// ---- one number against the line, the receipt and the stock file

struct RowCase {
    QString name;
    QString serial;
    // The sign tells a sale from a refund and turns the stock check round: an available number
    // passes with 1 and fails with -1, a sold one the other way about. A number written off fails
    // with both.
    double qty;                                    // of the unit checked (line A, unit 1)
    QString saleStatus;                            // of the open sale
    // Null when the row needs no company. It runs after the checked unit is added and before the
    // check.
    std::function<void(SerialNumberCheck &)> more; // other rows and stock entries
    QString message;                               // empty: passes
};
std::ostream &operator<<(std::ostream &os, const RowCase &c) { return os << c.name.toStdString(); }

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in that base a second time.
class SerialNumberRow : public SerialNumberCheck, public ::testing::WithParamInterface<RowCase> {};

// The demo store S01 holds PH0001 and PH0002 available, PH0003 sold and
// PH0004 written off.
const RowCase kRowCases[] = {
    {"Blank", "", 1, "NS", nullptr, serial_msg::Blank},
    {"OnlySpaces", "   ", 1, "NS", nullptr, serial_msg::Blank},
    {"AvailableSold", "PH0001", 1, "NS", nullptr, ""},
    {"AvailableTypedWithSpaces", "  PH0001 ", 1, "NS", nullptr, ""},
    {"AvailableRefunded", "PH0001", -1, "NS", nullptr, serial_msg::InStock},
    {"SoldRefunded", "PH0003", -1, "NS", nullptr, ""},
    {"SoldSoldAgain", "PH0003", 1, "NS", nullptr, serial_msg::Sold},
    {"WrittenOffSold", "PH0004", 1, "NS", nullptr, serial_msg::WrittenOff},
    {"WrittenOffRefunded", "PH0004", -1, "NS", nullptr, serial_msg::WrittenOff},
    {"UnknownNumber", "PH9999", 1, "NS", nullptr, serial_msg::NotFound},
    {"NumberWithAQuote", "PH'01", 1, "NS", nullptr, serial_msg::NotFound},
    {"OtherStoresNumber", "PX0001", 1, "NS", [](SerialNumberCheck &t) { t.AddStock("S02", kPhone, "PX0001", "F"); },
     serial_msg::NotFound},
    {"OtherItemsNumber", "PX0002", 1, "NS", [](SerialNumberCheck &t) { t.AddStock("S01", "1012-1012", "PX0002", "F"); },
     serial_msg::NotFound},
    {"HeldInNormalSale", "PH0005", 1, "NS", [](SerialNumberCheck &t) { t.AddStock("S01", kPhone, "PH0005", "S"); },
     serial_msg::Held},
    {"HeldInSuspendedSale", "PH0005", 1, "SP", [](SerialNumberCheck &t) { t.AddStock("S01", kPhone, "PH0005", "S"); },
     ""},
    {"OnAnotherPlainLineOfTheReceipt", "PH0001", 1, "NS",
     [](SerialNumberCheck &t) { t.Add(Unit().Line(kLineB, 2).Serial("PH0001")); }, serial_msg::DuplicatedOnReceipt},
    {"InsideAPackagingLineOfTheReceipt", "PH0001", 1, "NS",
     [](SerialNumberCheck &t) { t.Add(Unit().Line(kLineB, 2).Serial("PH0001").Component(kPhone, 1)); },
     serial_msg::DuplicatedOnReceipt},
    {"OnALineOfAnotherReceipt", "PH0001", 1, "NS",
     [](SerialNumberCheck &t) { t.Add(Unit().Line("S01-C01-0000000002-000001", 1).Serial("PH0001").Trans(2)); }, ""},
    {"OnALineOfAnotherItem", "PH0001", 1, "NS",
     [](SerialNumberCheck &t) { t.Add(Unit().Line(kLineB, 2).Serial("PH0001").Item("1012-1012")); }, ""},
};

// Neighbouring cases differ in one detail that decides the result. A held number fails with sale
// status "NS" and passes with "SP"; the same number on another line is a duplicate only if receipt
// and item match too.
INSTANTIATE_TEST_SUITE_P(Cases, SerialNumberRow, ::testing::ValuesIn(kRowCases),
                         [](const auto &info) { return CaseName({info.param.name}); });

} // namespace

TEST_P(SerialNumberRow, TheFirstFailingCheckMarksTheRow) {
    const RowCase &c = GetParam();
    AddLineRow(kLineA);
    Add(Unit().Serial(c.serial).Qty(c.qty));
    // An empty std::function throws when called, hence the test.
    if (c.more) c.more(*this);

    const bool passed = CheckLine(kLineA, c.saleStatus);

    EXPECT_EQ(passed, c.message.isEmpty());
    // The message and the return value must agree: an empty message goes with true and "F|", any
    // other with false and "E|" plus that text.
    EXPECT_EQ(Mark(kLineA, 1), (c.message.isEmpty() ? QStringLiteral("F|") : QStringLiteral("E|") + c.message));
}

// Both units are marked, not just the second one met, and the check goes on past them: the third
// unit still gets its own result. One failure is enough to make the whole line return false.
TEST_F(SerialNumberCheck, TwoUnitsOfOneLineWithTheSameNumberBothFail) {
    Add(Unit().Seq(1).Serial("PH0001"));
    Add(Unit().Seq(2).Serial("PH0001"));
    Add(Unit().Seq(3).Serial("PH0002"));

    EXPECT_FALSE(CheckLine(kLineA));

    EXPECT_EQ(Mark(kLineA, 1), "E|" + serial_msg::DuplicatedOnLine);
    EXPECT_EQ(Mark(kLineA, 2), "E|" + serial_msg::DuplicatedOnLine);
    EXPECT_EQ(Mark(kLineA, 3), "F|");
}

TEST_F(SerialNumberCheck, AComponentUnitIsCheckedAgainstTheComponentsItem) {
    // A packaging line holding two phones: the numbers are the phone's.
    Add(Unit().Seq(1).Serial("PH0001").Component(kPhone, 1));
    // PH0003 is sold in the stock file under the phone. Getting the "sold" message shows that the
    // lookup used the component's item and not the packaging item of the line.
    Add(Unit().Seq(2).Serial("PH0003").Component(kPhone, 1));
    // The first phone is also sold as a plain line of the receipt.
    Add(Unit().Line(kLineB, 2).Serial("PH0001"));

    // PH0001 is available in stock, so the first unit can fail only because of line B, where the
    // phone is the line's own item. Plain and component units are thus compared with each other.
    EXPECT_FALSE(CheckLine(kLineA, "NS", TSerialLayout::Packaging));

    EXPECT_EQ(Mark(kLineA, 1, 1), "E|" + serial_msg::DuplicatedOnReceipt);
    EXPECT_EQ(Mark(kLineA, 2, 1), "E|" + serial_msg::Sold);
}

// PH0002 is available and appears once in each line, which leaves the other packaging line as the
// sole reason to fail. Here the item is matched from component to component.
TEST_F(SerialNumberCheck, AComponentNumberInAnotherPackagingLineIsADuplicate) {
    Add(Unit().Seq(1).Serial("PH0002").Component(kPhone, 1));
    Add(Unit().Line(kLineB, 2).Serial("PH0002").Component(kPhone, 1));

    EXPECT_FALSE(CheckLine(kLineA, "NS", TSerialLayout::Packaging));
    EXPECT_EQ(Mark(kLineA, 1, 1), "E|" + serial_msg::DuplicatedOnReceipt);
}

TEST_F(SerialNumberCheck, ACorrectedNumberLosesItsFailure) {
    Add(Unit().Seq(1).Serial("PH0003"));
    Add(Unit().Seq(2).Serial("PH0002"));
    // The failure must be on the row before the correction, or the last checks would prove nothing
    // about clearing it.
    ASSERT_FALSE(CheckLine(kLineA));
    ASSERT_EQ(Mark(kLineA, 1), "E|" + serial_msg::Sold);

    // Changes the number alone and leaves the old "E" mark in place. The second check has to
    // overwrite both the mark and its message.
    Front().ExecSQL(QStringLiteral("update POS_SUBDTL set SD_SN = 'PH0001' where SD_DTLLINK = ? and SD_SNSEQNO = 1"),
                    {kLineA});

    EXPECT_TRUE(CheckLine(kLineA));
    EXPECT_EQ(Mark(kLineA, 1), "F|");
    EXPECT_EQ(Mark(kLineA, 2), "F|");
}

TEST_F(SerialNumberCheck, AFailedCheckLeavesTheRowsOnTheFirstUnit) {
    Add(Unit().Seq(1).Serial("PH0001"));
    Add(Unit().Seq(2).Serial(""));
    TQuery rows(QStringLiteral("rows"));
    PrepareSerialRows(rows, TSerialLayout::Plain, 1, kLineA);
    rows.Open();
    // Puts the query on the second record, so that finding it on record 1 later shows that
    // CheckRows moved it. The failing unit is the second one: the query goes back to the first
    // unit of the line, not to the first failure.
    rows.Last();

    EXPECT_FALSE(TSerialNumberCheck::ForCurrentStore("NS").CheckRows(rows));
    EXPECT_EQ(rows.RecNo(), 1);
    // The records show what was written.
    rows.Next();
    // Read through the query that was open during the check, so its own records must carry the new
    // message without being opened again.
    EXPECT_EQ(rows.FieldByName("SD_VALIDATEMSG")->AsString(), serial_msg::Blank);
}

// The rows of one line only, its units in order, and a number typed on one
// unit lands on that unit alone, even where two components share a unit
// number.
TEST_F(SerialNumberCheck, TheRowQueryWritesEachUnitAlone) {
    // Four rows that look alike surround the three wanted ones or vary in one key: the line's own
    // row and line B's unit must not appear, and the component units of line A are added out of
    // order.
    AddLineRow(kLineA);
    Add(Unit().Seq(2).Component(kPhone, 1));
    Add(Unit().Seq(1).Component(kPhone, 1));
    Add(Unit().Seq(1).Component("1012-1012", 2));
    Add(Unit().Line(kLineB, 2).Seq(1));

    TQuery rows(QStringLiteral("rows"));
    // Kind 0 asks for the PLU column, which is why SD_PLUNO has to be among the fields.
    PrepareSerialRows(rows, TSerialLayout::Packaging, 0, kLineA);
    rows.Open();
    ASSERT_EQ(rows.RecordCount(), 3);
    EXPECT_NE(rows.FindField("SD_PLUNO"), nullptr) << "the code column of the search-code kind";
    QStringList order;
    for (rows.First(); !rows.Eof(); rows.Next())
        order << rows.FieldByName("SD_HMSEQNO")->AsString() + "/" + rows.FieldByName("SD_SNSEQNO")->AsString();
    // Sorted by component first and unit second: the rows went in as 1/2, 1/1, 2/1.
    EXPECT_EQ(order, QStringList({"1/1", "1/2", "2/1"}));

    // The loop above ran to the end, so the query must return to a record before Edit. The first
    // one is component 1, unit 1.
    rows.First();
    rows.Edit();
    rows.FieldByName("SD_SN")->SetAsString("PH0002");
    rows.Post();

    // Components 1 and 2 both have a unit 1 on this line. An update that matched line and unit
    // number alone would write two rows and give a count of 2.
    EXPECT_EQ(Front().SelectValue("select count(*) from POS_SUBDTL where SD_SN = 'PH0002'").toInt(), 1);
    EXPECT_EQ(Front()
                  .SelectValue("select SD_SN from POS_SUBDTL where SD_DTLLINK = ? and SD_HMSEQNO = 1 and "
                               "SD_SNSEQNO = 1",
                               {kLineA})
                  .toString(),
              "PH0002");
}

// Line types are matched whole and in capitals: "nmi" and "NM" give no layout. Neither does "SNI",
// the type that the unit rows themselves carry.
TEST(SerialNumberKinds, OnlyPackagingNormalAndColourSizeLinesHaveALayout) {
    EXPECT_EQ(SerialLayoutOf("HMI"), TSerialLayout::Packaging);
    EXPECT_EQ(SerialLayoutOf("NMI"), TSerialLayout::Plain);
    EXPECT_EQ(SerialLayoutOf("CSI"), TSerialLayout::Plain);
    for (const char *other : {"SNI", "CPI", "nmi", "", "NM"}) EXPECT_FALSE(SerialLayoutOf(other)) << other;
    // Column names, unlike line types, are matched in any case. The number returned is the kind
    // that SerialCodeColumn and PrepareSerialRows take, so M_ALU leads to 2 and from there to
    // SD_ALU.
    EXPECT_EQ(SearchCodeKindOf("M_PluCode"), 0);
    EXPECT_EQ(SearchCodeKindOf("m_barcode"), 1);
    EXPECT_EQ(SearchCodeKindOf("M_ALU"), 2);
    EXPECT_EQ(SerialCodeColumn(2), "SD_ALU");
}
