// The counter detail tool on the demo home's databases: the row shown, the
// numbers refused (not numbers, or numbers the counter would hand out again)
// and a change written with its audit-roll line.
#include "setup/CounterDetail.h"

#include "support/ZToolsFixture.h"

namespace {

// Google Test builds a new fixture object for each TEST_F, so the constructor's rows are put in
// before every test body. The tests then work through three helpers: Tool() for the code under
// test, Numbers() and AuditRoll() for what really stands in the counter row.
class CounterDetailTest : public ZToolsFixture {
public:
    CounterDetailTest() {
        // The audit roll in the counter row, where it shares the change's
        // transaction.
        till.be->SaveAuditToFile = false;
        // The row's numbers sit one above the highest used ones: 13 against 12, 12 against 11 and
        // 6 against 5. A test can so tell a value read from the row from one worked out of the
        // sales.
        Front().ExecSQL("update POS_COUNTER set CTR_TRANSNO = 13, CTR_RCPTNO = 12, CTR_ZCTRNO = 6, "
                        "CTR_PREFIX_RCPTNO = 'A' where CTR_STORE = 'S01' and CTR_CODE = 'C01'");
        // Used: transactions up to 9 (front) and 12 (stock, copied by an
        // earlier day end), receipts up to 11, Z numbers up to 5.
        AddSale(Front(), "C01", 9, 11);
        // The highest transaction is here (12 over the front's 9) but the highest receipt is in
        // the front (11 over 10), so each number needs its own maximum across both databases.
        AddSale(Stock(), "C01", 12, 10);
        // Left in by a query that forgets the counter code, these would raise the highest numbers
        // to 500.
        AddSale(Front(), "C02", 500, 500); // another counter's numbers
        Insert(History(), "CTRAUDIT",
               {{"AUD_STORE", "S01"}, {"AUD_CODE", "C01"}, {"AUD_CLOSEDATE", QDate(2026, 3, 8)}, {"AUD_ZCTRNO", 4}});
        // Reset number 5 beats the 4 in CTRAUDIT, so the highest Z number is found only when both
        // tables are looked at.
        Insert(Stock(), "POS_CLOSEINFO",
               {{"CI_STORE", "S01"}, {"CI_CTRNO", "C01"}, {"CI_CLOSEDATE", QDate(2026, 3, 9)}, {"CI_RESETNO", 5}});
        Insert(History(), "CTRAUDIT",
               {{"AUD_STORE", "S01"}, {"AUD_CODE", "C02"}, {"AUD_CLOSEDATE", QDate(2026, 3, 9)}, {"AUD_ZCTRNO", 90}});
    }
    void AddSale(TDatabase &db, const QString &ctr, int transNo, int rcptNo) {
        Insert(db, "POS_SALES",
               {{"SALES_STORE", "S01"}, {"SALES_CTRNO", ctr}, {"SALES_TRANSNO", transNo}, {"SALES_RCPTNO", rcptNo}});
    }
    // Each call builds another tool from the context, so nothing read by one call is carried into
    // the next through the object.
    TCounterDetail Tool() { return TCounterDetail::Of(context); }
    // The four columns are joined into one text such as 13/12/A/6. In SQL a NULL part makes the
    // whole text NULL, so an expected 40/41//7 also shows that an empty prefix is stored as an
    // empty string.
    QString Numbers() {
        return Front()
            .SelectValue("select CTR_TRANSNO || '/' || CTR_RCPTNO || '/' || CTR_PREFIX_RCPTNO || '/' || CTR_ZCTRNO "
                         "from POS_COUNTER where CTR_STORE = 'S01' and CTR_CODE = 'C01'")
            .toString();
    }
    QString AuditRoll() {
        return Front()
            .SelectValue("select CTR_AUDITLST from POS_COUNTER where CTR_STORE = 'S01' and CTR_CODE = 'C01'")
            .toString();
    }
};

TEST(CounterNumberTest, OnlyWholeNumbersParse) {
    // Zero is a value while an empty text is none, which is why the result is optional. The
    // eleven-digit case would fit a qint64, so it is refused by a narrower limit than the result
    // type's.
    const struct {
        const char *text;
        std::optional<qint64> value;
    } cases[] = {
        {"12", 12},
        {" 7 ", 7},
        {"-3", -3},
        {"0", 0},
        {"--", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1-2", std::nullopt},
        {"12a", std::nullopt},
        {"1.5", std::nullopt},
        {"99999999999", std::nullopt}, // beyond the column
    };
    for (const auto &c : cases) EXPECT_EQ(ParseCounterNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST_F(CounterDetailTest, ReadsTheLoggedInCountersRowAndWhatItUsed) {
    const auto row = Tool().Read();
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->Code, QStringLiteral("C01"));
    EXPECT_EQ(row->Description, QStringLiteral("COUNTER 1"));
    EXPECT_EQ(row->TransNo, 13);
    EXPECT_EQ(row->RcptNo, 12);
    EXPECT_EQ(row->Prefix, QStringLiteral("A"));
    EXPECT_EQ(row->ZCount, 6);
    // The three maxima come from three places: 12 from the stock sale, 11 from the front sale and
    // 5 from POS_CLOSEINFO.
    const TCounterUsed used = Tool().HighestUsed();
    EXPECT_EQ(used.TransNo, 12);
    EXPECT_EQ(used.RcptNo, 11);
    EXPECT_EQ(used.ZCount, 5);

    Front().ExecSQL("delete from POS_COUNTER where CTR_CODE = 'C01'");
    EXPECT_FALSE(Tool().Read().has_value());
    EXPECT_FALSE(Tool().Change({"20", "20", "", "9"}));
    // The list is compared whole: without a row, an entry that would otherwise pass gets this one
    // message and no question.
    EXPECT_EQ(script.Texts(), QStringList{"Counter Not Setup Yet !"});
}

TEST_F(CounterDetailTest, RefusedEntriesChangeNothingAndAskNothing) {
    // Each entry fails on one field, with the fields before it acceptable. A number equal to the
    // highest used is refused (12), one above it passes (13), and -5 parses but fails the
    // comparison.
    const struct {
        TCounterEntry entry;
        const char *message;
    } cases[] = {
        {{"--", "20", "", "9"}, "Trans. No. \"--\" is not a whole number !"},
        {{"", "20", "", "9"}, "Trans. No. \"\" is not a whole number !"},
        {{"20", "2O", "", "9"}, "Rcpt. No. \"2O\" is not a whole number !"},
        {{"20", "20", "", "-"}, "Z Count \"-\" is not a whole number !"},
        {{"12", "20", "", "9"}, "Trans. No. 12 Refused !\r\nThe highest Trans. No. this counter has used is 12."},
        {{"-5", "20", "", "9"}, "Trans. No. -5 Refused !\r\nThe highest Trans. No. this counter has used is 12."},
        {{"13", "11", "", "9"}, "Rcpt. No. 11 Refused !\r\nThe highest Rcpt. No. this counter has used is 11."},
        {{"13", "12", "", "5"}, "Z Count 5 Refused !\r\nThe highest Z Count this counter has used is 5."},
        {{"13", "12", "AB", "6"}, "Rcpt. Prefix is one character at most !"},
    };
    // Taken once ahead of the loop, so a write by any of the cases shows in the comparison after
    // it.
    const QString before = Numbers(), roll = AuditRoll();
    for (const auto &c : cases) {
        // Without this the texts of earlier cases would stay in the list and the exact comparison
        // would fail from the second case on.
        script.Clear();
        EXPECT_FALSE(Tool().Change(c.entry)) << c.message;
        EXPECT_EQ(script.Texts(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(script.messages.back().type, ui::MsgType::Error);
    }
    EXPECT_EQ(Numbers(), before);
    EXPECT_EQ(AuditRoll(), roll);
}

TEST_F(CounterDetailTest, AChangeCommitsWithItsAuditRollLine) {
    // Just above what was used, lower than the row held: allowed.
    EXPECT_TRUE(Tool().Change({" 13", "12", "B", "6"}));
    // No button was queued, and the script's own answer to the question lets the change through.
    EXPECT_EQ(script.Texts(), (QStringList{"Are you sure want to [CHANGE]?", "Counter Detail [CHANGE]"}));
    EXPECT_EQ(script.messages.front().buttons, ui::mbYes | ui::mbNo);
    EXPECT_EQ(Numbers(), QStringLiteral("13/12/B/6"));

    EXPECT_TRUE(Tool().Change({"40", "41", "", "7"}));
    EXPECT_EQ(Numbers(), QStringLiteral("40/41//7"));
    // Read after both changes, so finding the first line too shows that the second was added to
    // the roll and did not replace it.
    const QString roll = AuditRoll();
    EXPECT_TRUE(roll.contains(QStringLiteral("Counter Detail [CHANGE] by C01\r\nTrans. No. 13 To 13, Rcpt. No. 12 "
                                             "To 12, Rcpt. Prefix \"A\" To \"B\", Z Count 6 To 6")))
        << roll.toStdString();
    EXPECT_TRUE(roll.contains(QStringLiteral("Trans. No. 13 To 40, Rcpt. No. 12 To 41, Rcpt. Prefix \"B\" To \"\", "
                                             "Z Count 6 To 7")))
        << roll.toStdString();
}

TEST_F(CounterDetailTest, NoLeavesTheRowAsItWas) {
    const QString before = Numbers();
    // The answer has to be queued first, because the question is put and answered inside Change.
    script.QueueButton(ui::mbNo);
    EXPECT_FALSE(Tool().Change({"40", "41", "", "7"}));
    EXPECT_EQ(Numbers(), before);
    EXPECT_EQ(script.Texts(), QStringList{"Are you sure want to [CHANGE]?"});
}

TEST_F(CounterDetailTest, AFailingAuditRollLineUndoesTheChange) {
    const QString before = Numbers();
    // The audit roll's write of the counter row fails, after the numbers
    // were written in the same transaction.
    Front().ExecSQL("CREATE EXCEPTION ZT_AUDIT 'audit roll broken'");
    // IS DISTINCT FROM also counts a step from NULL to text as a change. An update that leaves
    // CTR_AUDITLST alone passes, so the trigger stops the roll's write and not that of the
    // numbers.
    Front().ExecSQL("CREATE TRIGGER ZT_AUDIT_FAIL FOR POS_COUNTER BEFORE UPDATE AS BEGIN "
                    "IF (NEW.CTR_AUDITLST IS DISTINCT FROM OLD.CTR_AUDITLST) THEN EXCEPTION ZT_AUDIT; END");
    TDatabase::SchemaChanged();
    EXPECT_FALSE(Tool().Change({"40", "41", "", "7"}));
    EXPECT_TRUE(script.LastText().contains(QStringLiteral("audit roll broken"))) << script.LastText().toStdString();
    EXPECT_EQ(Numbers(), before);
}

} // namespace
