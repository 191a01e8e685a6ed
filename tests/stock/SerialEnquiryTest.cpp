// The serial-number enquiry on the demo till: the phone's serial numbers in
// the store's serial-number stock, its sub-detail rows in the counter's
// sales and in the closed sales of the stock database with each status
// word, a refund, a component of a packaging item, the close-date range at
// its edges, a code that is two items' codes, and the refusals.
#include "StockFixture.h"
#include "platform/data/Field.h"
#include "stock/SerialEnquiry.h"

#include <map>

namespace {

// The link ids of two demo items. The tests reach the phone by the codes 1013, A1013 and
// 9555000010135, and the hamper by A1017.
const QString kPhone = QStringLiteral("1013-1013");
const QString kHamper = QStringLiteral("1017-1017");

// Puts serial-number rows beside the demo data and runs enquiries on them. Rows for the daily
// answer go into Front(), rows for the periodic answer into Stock(), so a row put into the wrong
// database is simply not found.
class SerialEnquiryTest : public StockFixture {
public:
    TDatabase &Front() { return till.be->DBGavo; }

    // A sub-detail row of a sale in db: the serial number, its status and
    // quantity, the item and the packaging item it is a component of.
    void SubDtl(TDatabase &db, int seq, const QString &serial, const QVariant &status, double qty,
                const QString &item = kPhone, const QString &packaging = QString(), const QString &customer = QString(),
                const QString &store = QStringLiteral("S01"), const QDateTime &closed = QDateTime()) {
        // All rows share one sale line, and seq tells them apart. It is also the minute of
        // SD_DATETIME, so it must stay below 60: seq 13 gives 09:13. A null serial is stored as
        // NULL but an empty one as empty text, which lets a test cover both. An empty packaging
        // item and an invalid close date become NULL.
        db.ExecSQL(QStringLiteral("insert into POS_SUBDTL (SD_DTLLINK, SD_DTLSEQNO, SD_SNSEQNO, SD_STORE, SD_CTRNO, "
                                  "SD_TRANSNO, SD_TYPE, SD_STATUS, SD_PLULINKID, SD_HMPLULINKID, SD_PLUNO, SD_SN, "
                                  "SD_QTY, SD_DATETIME, SD_CLOSEDATE, SD_RCPTNO, SD_CUSTOMERID, SD_SHORTDESC) values "
                                  "(?, 1, ?, ?, 'C01', 7, 'SNI', ?, ?, ?, '1013', ?, ?, ?, ?, 7, ?, 'MOBILE PHONE')"),
                   {QStringLiteral("S01-C01-7-1"), seq, store, status, item,
                    packaging.isEmpty() ? QVariant() : QVariant(packaging), serial.isNull() ? QVariant() : serial, qty,
                    QDateTime(QDate(2026, 3, 10), QTime(9, seq)), closed.isValid() ? QVariant(closed) : QVariant(),
                    customer});
    }

    // Both ends of the store range are S01 and both dates are 10 March 2026, the day SubDtl gives
    // its rows. A test that needs a wider range changes the fields afterwards.
    TSerialRequest Request(int type, const QString &code, const QString &serial = QString()) {
        TSerialRequest r;
        r.Type = type;
        r.Code = code;
        r.Serial = serial;
        r.StoreFrom = r.StoreTo = QStringLiteral("S01");
        r.DateFrom = r.DateTo = QDate(2026, 3, 10);
        return r;
    }

    // Serial number -> STATUS of each answer row (a number sold twice shows
    // its words joined).
    static std::map<QString, QString> Words(TSerialEnquiry &e, const QString &serialField) {
        // The map sorts by serial number, so a comparison does not depend on the order of the
        // rows; only the joined words of a repeated number do. A row whose status word is empty
        // still makes an entry. The loop leaves the answer's cursor at its end, so position it
        // again before reading a field.
        std::map<QString, QString> out;
        TQuery &q = e.qryEnqSN;
        for (q.First(); !q.Eof(); q.Next()) {
            QString &w = out[q.FieldByName(serialField)->AsString()];
            w += (w.isEmpty() ? QString() : QStringLiteral("+")) + q.FieldByName("STATUS")->AsString();
        }
        return out;
    }
};

// ---------------------------------------------------------------- words

TEST(SerialStatusWords, MovementCodesAreExactSalesCodesAnyCase) {
    // Case matters here: F is AVAILABLE while f, like an unknown code, gives an empty word.
    const std::pair<const char *, const char *> movement[] = {
        {"F", "AVAILABLE"}, {"T", "SOLD"}, {"S", "SUSPENDED / COMMITTED"}, {"L", "WRITE OFF"}, {"f", ""},
        {"", ""},           {"X", ""}};
    for (const auto &[code, word] : movement) EXPECT_EQ(MovementStatusWord(code), word) << code;

    struct Case {
        const char *code;
        double qty;
        const char *word;
    };
    // Case does not matter here, and an unknown or empty code gives NIL instead of an empty word.
    // The quantity turns NS into REFUND only below zero: 0 is still a normal sale and -0.5 is a
    // refund, while TV keeps its word at -1.
    const Case sales[] = {{"NS", 1, "NORMAL SALES"}, {"ns", 0, "NORMAL SALES"},
                          {"NS", -1, "REFUND"},      {"Ns", -0.5, "REFUND"},
                          {"RD", 1, "REDEEM"},       {"sp", 1, "SUSPENDED / COMMITTED"},
                          {"SV", 1, "SUSPEND VOID"}, {"TV", -1, "TRANSACTION VOID"},
                          {"av", 1, "ALL VOID"},     {"", 1, "NIL"},
                          {"XX", 1, "NIL"}};
    for (const Case &c : sales) EXPECT_EQ(SalesStatusWord(c.code, c.qty), c.word) << c.code << " " << c.qty;
}

TEST(SerialAnswerColumns, TitlesAndHiddenFieldsOfEachAnswer) {
    // Writes each column as field:title, the shown ones before the bar and the hidden ones after
    // it. The order within each group is checked, but not how shown and hidden columns are mixed.
    auto titles = [](int type) {
        QStringList shown, hidden;
        for (const TSerialColumn &c : SerialAnswerColumns(type)) (c.Shown ? shown : hidden) << c.Field + ':' + c.Title;
        return shown.join(',') + " | " + hidden.join(',');
    };
    // The raw status code is hidden and the STATUS word is shown in its place. The daily answer
    // hides the quantity too, which decides between a sale and a refund.
    EXPECT_EQ(titles(seMovement), "S_STORE:STORE,S_SN:SERIAL NUMBER,STATUS:STATUS | S_STATUS:,S_PLULINKID:");
    EXPECT_EQ(titles(seDailySales),
              "SD_STORE:STORE,SD_CTRNO:COUNTER,SD_DATETIME:DATE,SD_OPERID:OPERATOR,SD_RCPTNO:RECEIPT,"
              "SD_CUSTOMERID:CUST #,SD_SN:SERIAL NUMBER,STATUS:STATUS,SD_PLUNO:PLU CODE,SD_BARCODE:BAR CODE,"
              "SD_ALU:ALU CODE,SD_SHORTDESC:DESRIPTION,SD_STK_COLOR:COLOR,SD_STK_SIZE:SIZE | SD_STATUS:,SD_QTY:");
    // The date shown here is the close date, where the daily answer shows SD_DATETIME.
    EXPECT_TRUE(titles(sePeriodicSales).contains(QLatin1String("SD_CLOSEDATE:DATE")));
    EXPECT_TRUE(titles(sePeriodicSales).contains(QLatin1String("SD_SHORTDESC:DESCRIPTION,")));
    EXPECT_EQ(SerialAnswerColumns(seDailySales).at(2).Width, 22);
    EXPECT_EQ(SerialAnswerColumns(sePeriodicSales).at(2).Width, 15);
}

// ---------------------------------------------------------------- the item

TEST_F(SerialEnquiryTest, ACodeOfTwoItemsPicksThePluCodeThenTheBarCode) {
    TDatabase &app = till.be->dbGavAppData;
    const QString insert =
        QStringLiteral("insert into MAS_STOCK (M_PLULINKID, M_PLUCODE, M_BARCODE, M_ALU, M_LINKCODE, "
                       "M_TYPE, M_DESC) values (?, ?, ?, ?, ?, 'NM', 'TWIN')");
    // Made in this order, so the row read first is the wrong one each time.
    app.ExecSQL(insert, {"A-BAR", "SN78", "SN77", "SNB1", "SN78"});
    app.ExecSQL(insert, {"B-PLU", "SN77", "SNB1", "SNA9", "SN77"});
    app.ExecSQL(insert, {"C-ALU", "SN79", "SNX", "SNA1", "SN79"});
    app.ExecSQL(insert, {"D-BAR2", "SN80", "SNA1", "", "SN80"});

    // SN77 is the bar code of A-BAR and the PLU code of B-PLU, so the kind of code has to decide
    // and not the order of the rows. In the same way SNB1 is A-BAR's ALU code and B-PLU's bar
    // code, and SNA1 is C-ALU's ALU code and D-BAR2's bar code.
    EXPECT_EQ(FindSerialItem(app, "SN77"), "B-PLU") << "PLU code before bar code";
    EXPECT_EQ(FindSerialItem(app, "SNB1"), "B-PLU") << "bar code before ALU code";
    EXPECT_EQ(FindSerialItem(app, "SNA1"), "D-BAR2") << "bar code before ALU code";
    // SNA9 is an ALU code and nothing else, so the last kind of code tried still finds its item.
    EXPECT_EQ(FindSerialItem(app, "SNA9"), "B-PLU");
    EXPECT_EQ(FindSerialItem(app, "9555000010135"), kPhone);
    EXPECT_EQ(FindSerialItem(app, " 1013"), std::nullopt) << "matched as typed";
    // The quote is matched as part of the code, so the text finds no item.
    EXPECT_EQ(FindSerialItem(app, "1013' or '1'='1"), std::nullopt);
}

// ---------------------------------------------------------------- answers

TEST_F(SerialEnquiryTest, MovementListsTheItemsNumbersInTheStoreRangeWithTheirWords) {
    // PH0001 to PH0004 are in the demo data already. The first two rows here add numbers to the
    // phone in S01; the other two, a number in S02 and a number of another item, must stay out of
    // the first answer.
    for (const QVariantList &row :
         {QVariantList{"S01", kPhone, "PH0005", "S"}, QVariantList{"S01", kPhone, "PH0006", "f"},
          QVariantList{"S02", kPhone, "PH0100", "F"}, QVariantList{"S01", "1001-1001", "XX0001", "F"}})
        Stock().ExecSQL("insert into STK_MOVEMENT_SN (S_STORE, S_PLULINKID, S_SN, S_STATUS) values (?, ?, ?, ?)", row);
    TSerialEnquiry e(context);
    ASSERT_TRUE(e.Run(Request(seMovement, "A1013"))) << script.Texts().join(" / ").toStdString();
    // PH0006 has the unknown status f: its row is listed with an empty word, not dropped.
    const std::map<QString, QString> expected = {{"PH0001", "AVAILABLE"},
                                                 {"PH0002", "AVAILABLE"},
                                                 {"PH0003", "SOLD"},
                                                 {"PH0004", "WRITE OFF"},
                                                 {"PH0005", "SUSPENDED / COMMITTED"},
                                                 {"PH0006", ""}};
    EXPECT_EQ(Words(e, "S_SN"), expected);
    EXPECT_EQ(e.AnswerType(), seMovement);

    // One number; and the store range widened to S02.
    ASSERT_TRUE(e.Run(Request(seMovement, "1013", "PH0003")));
    EXPECT_EQ(Words(e, "S_SN"), (std::map<QString, QString>{{"PH0003", "SOLD"}}));
    TSerialRequest wide = Request(seMovement, "9555000010135");
    wide.StoreTo = QStringLiteral("S02");
    ASSERT_TRUE(e.Run(wide));
    // The six numbers of S01 and PH0100 of S02. The other item's XX0001 stays out of the wider
    // range as well.
    EXPECT_EQ(e.qryEnqSN.RecordCount(), 7);
    e.qryEnqSN.Last();
    EXPECT_EQ(e.qryEnqSN.FieldByName("S_STORE")->AsString(), "S02") << "ordered by store, then number";
}

TEST_F(SerialEnquiryTest, DailySalesShowEachWordARefundAndComponentsOfPackagingItems) {
    // One number sold and then refunded makes two rows, which Words joins under one key.
    SubDtl(Front(), 1, "PH0001", "NS", 1);
    SubDtl(Front(), 2, "PH0001", "NS", -1);
    SubDtl(Front(), 3, "PH0002", "rd", 1);
    SubDtl(Front(), 4, "PH0003", "SP", 1);
    SubDtl(Front(), 5, "PH0004", "SV", 1);
    SubDtl(Front(), 6, "PH0005", "TV", 1);
    SubDtl(Front(), 7, "PH0006", "AV", 1);
    SubDtl(Front(), 8, "PH0007", "XX", 1);
    // A NULL status is listed as NIL, just as the unknown code XX is.
    SubDtl(Front(), 9, "PH0008", QVariant(), 1);
    // Rows without a serial number are no answer.
    SubDtl(Front(), 10, "", "NS", 1);
    // A null QString is stored as NULL, where the row before holds empty text; neither may be
    // listed.
    SubDtl(Front(), 11, QString(), "NS", 1);
    // Another store's sale.
    SubDtl(Front(), 12, "PH0009", "NS", 1, kPhone, QString(), QString(), QStringLiteral("S02"));
    // The phone as a component of the hamper.
    SubDtl(Front(), 13, "PH0010", "NS", 1, kPhone, kHamper);

    TSerialEnquiry e(context);
    ASSERT_TRUE(e.Run(Request(seDailySales, "1013"))) << script.Texts().join(" / ").toStdString();
    // PH0009 is missing because it was sold in S02. PH0010 is present although it was sold inside
    // the hamper, because the row's own item is the phone.
    const std::map<QString, QString> expected = {{"PH0001", "NORMAL SALES+REFUND"},
                                                 {"PH0002", "REDEEM"},
                                                 {"PH0003", "SUSPENDED / COMMITTED"},
                                                 {"PH0004", "SUSPEND VOID"},
                                                 {"PH0005", "TRANSACTION VOID"},
                                                 {"PH0006", "ALL VOID"},
                                                 {"PH0007", "NIL"},
                                                 {"PH0008", "NIL"},
                                                 {"PH0010", "NORMAL SALES"}};
    auto words = Words(e, "SD_SN");
    // The two PH0001 rows in either order.
    if (words["PH0001"] == QLatin1String("REFUND+NORMAL SALES")) words["PH0001"] = "NORMAL SALES+REFUND";
    EXPECT_EQ(words, expected);

    // The hamper's enquiry finds its component's row.
    ASSERT_TRUE(e.Run(Request(seDailySales, "A1017")));
    // No row has the hamper as its own item. PH0010 is found through the packaging item in
    // SD_HMPLULINKID, so one row answers to either item's code.
    EXPECT_EQ(Words(e, "SD_SN"), (std::map<QString, QString>{{"PH0010", "NORMAL SALES"}}));

    // One number, and only the customer's.
    SubDtl(Front(), 14, "PH0011", "NS", 1, kPhone, QString(), QStringLiteral("M001"));
    // PH0011 is added only now, so that it does not disturb the full list compared above. The
    // enquiries before this one left the customer unset and listed rows of no customer, so an
    // unset customer does not narrow the answer.
    ASSERT_TRUE(e.Run(Request(seDailySales, "1013", "PH0002")));
    EXPECT_EQ(Words(e, "SD_SN"), (std::map<QString, QString>{{"PH0002", "REDEEM"}}));
    TSerialRequest customer = Request(seDailySales, "1013");
    customer.Customer = QStringLiteral("M001");
    ASSERT_TRUE(e.Run(customer));
    EXPECT_EQ(Words(e, "SD_SN"), (std::map<QString, QString>{{"PH0011", "NORMAL SALES"}}));
}

TEST_F(SerialEnquiryTest, PeriodicSalesAreTheStockDatabasesWithinTheCloseDates) {
    // The demo's closed sale of PH0003 on 13-12-2026, and one more.
    SubDtl(Stock(), 1, "PH0001", "NS", -1, kPhone, QString(), QString(), QStringLiteral("S01"),
           QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
    struct Case {
        QDate from, to;
        QStringList serials;
    };
    // PH0001 closed at midnight, the first moment of the 14th. A range ending on the 13th must
    // leave it out, and one starting on the 14th must take it in. A range whose end is before its
    // start is not refused: Run succeeds with an empty answer.
    const Case cases[] = {{QDate(2026, 12, 13), QDate(2026, 12, 13), {"PH0003"}},
                          {QDate(2026, 12, 13), QDate(2026, 12, 14), {"PH0001", "PH0003"}},
                          {QDate(2026, 12, 14), QDate(2026, 12, 31), {"PH0001"}},
                          {QDate(2026, 12, 12), QDate(2026, 12, 12), {}},
                          {QDate(2026, 12, 14), QDate(2026, 12, 13), {}}};
    // One enquiry serves all the cases, so each Run must replace the answer before it, also when
    // the new one is empty.
    TSerialEnquiry e(context);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString() + " " + c.to.toString(Qt::ISODate).toStdString());
        TSerialRequest r = Request(sePeriodicSales, "9555000010135");
        r.DateFrom = c.from;
        r.DateTo = c.to;
        ASSERT_TRUE(e.Run(r)) << script.Texts().join(" / ").toStdString();
        QStringList serials;
        // The map hands the numbers over sorted, so the expected lists are written in ascending
        // order.
        for (const auto &[serial, word] : Words(e, "SD_SN")) serials << serial;
        EXPECT_EQ(serials, c.serials);
    }
    TSerialRequest r = Request(sePeriodicSales, "1013");
    r.DateFrom = r.DateTo = QDate(2026, 12, 13);
    ASSERT_TRUE(e.Run(r));
    ASSERT_EQ(e.qryEnqSN.RecordCount(), 1);
    EXPECT_EQ(e.qryEnqSN.FieldByName("STATUS")->AsString(), "NORMAL SALES");
    // SubDtl writes counter C01 and receipt 7, so C02 and 41 show that this is the demo's own row.
    EXPECT_EQ(e.qryEnqSN.FieldByName("SD_CTRNO")->AsString(), "C02");
    EXPECT_EQ(e.qryEnqSN.FieldByName("SD_RCPTNO")->AsInteger(), 41);
    EXPECT_EQ(e.qryEnqSN.FieldByName("SD_CLOSEDATE")->AsDateTime().date(), QDate(2026, 12, 13));
    // The daily answer of the counter knows nothing of it.
    ASSERT_TRUE(e.Run(Request(seDailySales, "1013")));
    EXPECT_TRUE(e.qryEnqSN.IsEmpty());
}

TEST_F(SerialEnquiryTest, RefusalsKeepOrCloseTheAnswerAsTheyShould) {
    TSerialEnquiry e(context);
    ASSERT_TRUE(e.Run(Request(seMovement, "1013")));
    // The demo's four numbers in S01. The count serves below to tell whether this answer is still
    // there.
    ASSERT_EQ(e.qryEnqSN.RecordCount(), 4);

    TSerialRequest noStore = Request(seMovement, "1013");
    noStore.StoreTo = QStringLiteral(" ");
    // A blank item code and a blank end of the store range are both refused before the open answer
    // is touched.
    for (const TSerialRequest &r : {Request(seMovement, "   "), noStore}) {
        script.Clear();
        EXPECT_FALSE(e.Run(r));
        EXPECT_EQ(script.Texts(), QStringList{"Invalid Entry !"});
        EXPECT_EQ(e.qryEnqSN.RecordCount(), 4) << "the previous answer stays";
    }

    script.Clear();
    // This entry is complete but names no item. Unlike the refusals above it closes the answer, so
    // the rows of the item asked for before are not left standing under the new code.
    EXPECT_FALSE(e.Run(Request(seDailySales, "NOSUCH")));
    EXPECT_EQ(script.Texts(), QStringList{"Item Not Found !"});
    EXPECT_FALSE(e.qryEnqSN.Active());

    // A database failure: a serial number longer than the column.
    script.Clear();
    EXPECT_FALSE(e.Run(Request(seMovement, "1013", QString(60, QLatin1Char('9')))));
    // Only the number of messages is checked, not the wording.
    ASSERT_EQ(script.Texts().size(), 1);
    // The refusal before had closed the answer already, so this shows that a failed query leaves
    // it closed.
    EXPECT_FALSE(e.qryEnqSN.Active());
    // The same enquiry object must work again after a database failure.
    EXPECT_TRUE(e.Run(Request(seMovement, "1013")));
}

} // namespace
