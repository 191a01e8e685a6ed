// The fixed blocks of every text receipt (the shop's header, the closing
// identification block with its footer), the void part of a voided sale's
// receipt, the loan texts and the counter's running void number.
#include "support/SaleCoreFixture.h"
#include "support/CaseName.h"

#include "shell/GenRoutines.h"
#include "shell/u_SysUtil.h"

#include <QFile>
#include <ostream>

namespace {

// Composes the fixed blocks of a receipt on a fixture till and compares them with golden files or
// with text spelled out in the tests. ReceiptBlocks is the shared base: it writes the shop's
// settings to the ini file, then makes the module and rings up a sale, and that order matters
// because the module picks up its texts when it is made. The parameterised classes below it add
// just a table of cases or a few helpers. Composed text passes through AsGolden before it meets a
// golden file, so line ends are checked along with the words. The last tests leave the receipt
// text and follow the void number from the two databases into the ini file.
const QString kReceipt = "RECEIPT SETTING";
const QString kFront = "FRONT POS SETTING";

// A golden receipt of tests/golden/receipts, written with plain line feeds.
QString Golden(const QString &name) {
    // Opened without text translation, so a carriage return in the golden file would stay in the
    // string and show as a difference. A missing file comes back as a message naming it, which
    // then fails the comparison in plain sight.
    QFile f(QStringLiteral(POS_SOURCE_DIR) + "/tests/golden/receipts/" + name);
    if (!f.open(QIODevice::ReadOnly)) return "<missing golden file " + name + ">";
    return QString::fromUtf8(f.readAll());
}

// Receipt text as the golden files hold it. Every line of a receipt ends in
// CR LF; a bare line feed or carriage return is marked so that it shows as a
// difference.
QString AsGolden(QString text) {
    // The proper pairs are hidden behind a control character first, so that what is left over must
    // be bare. "A\r\nB\nC" becomes "A\nB<LF>C"; marking the bare ones first would break up every
    // good pair.
    text.replace("\r\n", "\x01");
    text.replace("\n", "<LF>").replace("\r", "<CR>");
    return text.replace("\x01", "\n");
}

// The last entry gets its CR LF too, and an empty list gives an empty text, which is how a case
// expects no header at all.
QString Lines(const QStringList &entries) {
    QString text;
    for (const QString &e : entries) text += e + "\r\n";
    return text;
}

} // namespace

class ReceiptBlocks : public SaleCoreFixture {
protected:
    // The shop's texts in Kelv.ini as the setup program stores them, one
    // line each with escaped line breaks; the module reads them when made.
    void SetText(const QString &key, const QString &text) {
        SysSettings().Paths.KelvIniFile->WriteString(kReceipt, key, EscapeNewLines(text));
    }

    // Has to run before Create(). "HEADER LINE DHDW" is left out on purpose: tests that depend on
    // the number of double-size lines write it themselves, and nothing here overwrites it.
    void ShopSettings() {
        SetText("HEADER", "DEMO MART\r\nNo. 1 Jalan Utama\r\n\r\nTel 03-1234 5678");
        SetText("FOOTER", "Thank you\r\nPlease come again");
        SetText("HEADER FOR BIR", "DEMO MART\r\nVAT REG TIN 000-123-456-000\r\n\r\nMIN 1234567890");
        SetText("FOOTER FOR BIR INVOICE", "THIS SERVES AS AN OFFICIAL RECEIPT");
        SetText("HEADER FOR BIR VOID", "DEMO MART\r\n\r\nVOID SLIP\r\nTIN 000-123");
        SetText("FOOTER FOR BIR VOID", "THIS IS NOT AN OFFICIAL RECEIPT\r\n\r\nVOID");
        SetText("RC/PD/SAFE DROP", "CASH MOVEMENT\r\nSIGNED: ________");
        // 0 centres the header lines; the cases of HeaderLines show the other values.
        SysSettings().Paths.KelvIniFile->WriteInteger(kReceipt, "HEADER ALIGNMENT", 0);
    }

    // The module on the demo till with the shop's texts, cashier C01 logged
    // in as the login leaves it, and a sale of two lines rung up at 14:05.
    TdmKELV &SaleWithShopTexts(bool bir = false) {
        ShopSettings();
        // Goes in ahead of Create(), like the shop's texts, so that the module starts in the
        // wanted mode.
        SysSettings().Paths.KelvIniFile->WriteBool(kFront, "ENABLE_BIR", bir);
        TdmKELV &m = Create();
        su->UserName = "Cashier 1";
        // The clock is set before the sale starts, because date and time appear in the closing
        // block and the expected texts hold 14:05.
        At(14, 5);
        m.StartNextSale();
        AddLine("P1", 1, 1200);
        AddLine("P2", 1, 49.48);
        Total();
        return m;
    }

    void SetStatus(TdmKELV &m, const QString &status) {
        TDataSet &h = m.tblSales;
        // Edit() is called just from browse state, so a record already being edited or appended
        // keeps its pending values. The record is left open and not posted; callers rely on this
        // and set further header fields without an Edit() of their own.
        if (h.State() == TDataSetState::dsBrowse) h.Edit();
        h.FieldByName("SALES_STATUS")->SetAsString(status);
    }
};

// ---------------------------------------------------------------- header and closing block

struct BlockCase {
    const char *name;
    // Written to the ini file by the test itself, ahead of the module, as the count of header
    // lines from the top that print in double size.
    int doubleSizeLines; // "HEADER LINE DHDW"
    bool bir;
    const char *status;
    // The case with a customer names the same golden file as the plain sale, which is what proves
    // that the customer does not reach these blocks.
    bool customer;
    const char *golden;
};

// Lets googletest print the case by name in a failure message instead of dumping the bytes of the
// struct.
void PrintTo(const BlockCase &c, std::ostream *os) { *os << c.name; }

class ReceiptBlockGolden : public ReceiptBlocks, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(ReceiptBlockGolden, HeaderAndClosingBlockReadAsWritten) {
    const BlockCase c = GetParam();
    // Must come before SaleWithShopTexts(), which makes the module.
    SysSettings().Paths.KelvIniFile->WriteInteger(kReceipt, "HEADER LINE DHDW", c.doubleSizeLines);
    TdmKELV &m = SaleWithShopTexts(c.bir);
    SetStatus(m, c.status);
    if (c.customer) {
        // The customer goes into the body of the receipt, not into these blocks.
        m.tblSales.FieldByName("SALES_CUSTOMERID")->SetAsString("CUST01");
        m.tblSales.FieldByName("SALES_CUSTOMERDESC")->SetAsString("ACME TRADING");
    }
    // The argument false asks for the closing block of a sale; true would open it with the cash
    // movement text.
    const QString text = m.ComposeReceiptHeader() + m.ComposeReceiptIdLines(false);
    EXPECT_EQ(AsGolden(text), Golden(c.golden));
}

// The void case counts three double-size lines because "HEADER FOR BIR VOID" starts with DEMO
// MART, a blank line and VOID SLIP: the blank uses up a position, so a count of 2 would stop short
// of the slip's title.
INSTANTIATE_TEST_SUITE_P(Sales, ReceiptBlockGolden,
                         ::testing::Values(BlockCase{"PlainSale", 1, false, "NS", false, "header_id_plain.txt"},
                                           BlockCase{"SaleWithCustomer", 1, false, "NS", true, "header_id_plain.txt"},
                                           BlockCase{"BirInvoice", 1, true, "NS", false, "header_id_bir.txt"},
                                           BlockCase{"BirTransactionVoid", 3, true, "TV", false,
                                                     "header_id_bir_void.txt"}),
                         [](const ::testing::TestParamInfo<BlockCase> &i) { return CaseName({i.param.name}); });

TEST_F(ReceiptBlocks, CashMovementTextOpensTheClosingBlock) {
    TdmKELV &m = SaleWithShopTexts();
    EXPECT_EQ(AsGolden(m.ComposeReceiptIdLines(true)), Golden("id_cash_movement.txt"));

    // Without a text the block still begins with one empty line.
    m.ReceiptTexts.RcPdSafeDrop.clear();
    // The text is cleared on the module, not in the ini file, since the module already holds its
    // copy. The rule line must then follow directly after the one empty line.
    EXPECT_TRUE(m.ComposeReceiptIdLines(true).startsWith("\r\n*-----")) << m.ComposeReceiptIdLines(true).toStdString();
}

TEST_F(ReceiptBlocks, SystemFooterLinesAndTheLabelReadAtEveryCall) {
    TdmKELV &m = SaleWithShopTexts();
    // The returned text is dropped; the call is made because composing the block also fills
    // SystemFooterLines and ReceiptFooterLines.
    m.ComposeReceiptIdLines(false);
    EXPECT_EQ(m.SystemFooterLines,
              QStringList({"Tuesday, 10-03-26  14:05", "OPERATOR Cashier 1", "WC01  SS1  OC01  Inv:000000001"}));
    // The closing block's entries for the purchase-information template: the
    // cashier's entry carries its own line break.
    ASSERT_EQ(m.ReceiptFooterLines.size(), 5);
    // The same cashier appears in two spellings: capitals in this list, as held in
    // SystemFooterLines. The size is asserted first because indexing a shorter list would be out
    // of range.
    EXPECT_EQ(m.ReceiptFooterLines[2], "OPERATOR CASHIER 1\r\n");

    // The label is no setting of the sales screen's start: a change shows at
    // the next receipt. The codes go in as held, not trimmed.
    SysSettings().Paths.KelvIniFile->WriteString(kReceipt, "RECEIPT FOOTER LABEL", "Rcpt#");
    // The trailing blank is the point of this value: "S1 " followed by the two separating blanks
    // gives three blanks before OC01 in the expected line.
    su->ShiftCode = "S1 ";
    m.ComposeReceiptIdLines(false);
    // Index 2 holding the new line also shows that the list is rebuilt at each call; if entries
    // were appended, the old line would still be found here.
    EXPECT_EQ(m.SystemFooterLines.value(2), "WC01  SS1   OC01  Rcpt#000000001");
}

TEST_F(ReceiptBlocks, BirModeLeavesTheReceiptNumberToTheInvoiceBlock) {
    TdmKELV &m = SaleWithShopTexts(true);
    m.ComposeReceiptIdLines(false);
    // The label stays and just the number after it is left out.
    EXPECT_EQ(m.SystemFooterLines.value(2), "WC01  SS1  OC01  Inv:");
    EXPECT_EQ(m.SystemFooterLines.value(1), "OPERATOR Cashier 1");
}

// The identification line in its two layouts, chosen by the trimmed length
// of the store code; every field is cut to its columns.
struct IdLineCase {
    const char *name;
    // Put into the session after the sale has been rung up, so the codes are taken when the block
    // is composed and not when the sale starts.
    const char *store, *counter, *shift;
    const char *expected;
};

void PrintTo(const IdLineCase &c, std::ostream *os) { *os << c.name; }

class IdentificationLine : public ReceiptBlocks, public ::testing::WithParamInterface<IdLineCase> {};

TEST_P(IdentificationLine, FieldsInTheirColumns) {
    const IdLineCase c = GetParam();
    TdmKELV &m = SaleWithShopTexts();
    su->StoreCode = c.store;
    su->CounterCode = c.counter;
    su->ShiftCode = c.shift;
    // The rule line comes first, so the identification line is the second entry; the assertion
    // keeps the index in range.
    const QStringList lines = m.ComposeReceiptIdLines(false).split("\r\n");
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[1], QString(c.expected));
    // Guards the table as well as the code: an expected text miscounted by a blank fails here even
    // if the composed line agrees with it.
    EXPECT_EQ(lines[1].size(), 40);
}

// Both layouts give the shift four columns, left-aligned after the time. A store code of up to
// four characters is right-aligned in four columns, then a blank and the counter right-aligned in
// four: "COUNTER" prints as COUN. From five characters on, the store takes six columns,
// left-aligned, and the counter three directly after it, so "STORE1" touches "C01" and "C0001"
// becomes C00. " S9  " is five characters long but two when trimmed, and so uses the first layout.
INSTANTIATE_TEST_SUITE_P(
    Layouts, IdentificationLine,
    ::testing::Values(
        IdLineCase{"ThreeCharacterStore", "S01", "C01", "S1", "10-03-26 14:05 S1    S01  C01  000000001"},
        IdLineCase{"FourCharacterStore", "ST01", "C01", "S1", "10-03-26 14:05 S1   ST01  C01  000000001"},
        IdLineCase{"BlanksAroundAShortStore", " S9  ", "C01", "S1", "10-03-26 14:05 S1     S9  C01  000000001"},
        IdLineCase{"FiveCharacterStore", "STORE", "C01", "S1", "10-03-26 14:05 S1   STORE C01  000000001"},
        IdLineCase{"SixCharacterStore", "STORE1", "C01", "S1", "10-03-26 14:05 S1   STORE1C01  000000001"},
        IdLineCase{"SevenCharacterStoreIsCut", "STORE12", "C01", "S1", "10-03-26 14:05 S1   STORE1C01  000000001"},
        IdLineCase{"LongCounterAndShiftAreCut", "S01", "COUNTER", "SHIFT1", "10-03-26 14:05 SHIF  S01 COUN  000000001"},
        IdLineCase{"LongCounterInTheWideStoreLayout", "STORE", "C0001", "S1",
                   "10-03-26 14:05 S1   STORE C00  000000001"}),
    [](const ::testing::TestParamInfo<IdLineCase> &i) { return CaseName({i.param.name}); });

// Header lines by alignment, double-size positions and the 40-column page
// printing.
struct HeaderCase {
    const char *name;
    QStringList lines;
    // Counts lines from the top, blank ones included. A negative count marks none, and one above
    // the number of lines marks them all.
    int doubleSizeLines;
    // 0 centres, 1 aligns left and 2 aligns right; with another value, such as the 3 in the table,
    // no header comes out, not even empty lines.
    int alignment;
    bool onLpt;
    QStringList expected;
};

void PrintTo(const HeaderCase &c, std::ostream *os) { *os << c.name; }

class HeaderLines : public ReceiptBlocks, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderLines, AlignedCutAndMarked) {
    const HeaderCase c = GetParam();
    TdmKELV &m = Create();
    // Set on the finished module, so the cases depend neither on the ini file nor on the escaping
    // of its texts.
    m.ReceiptTexts.Header = c.lines;
    m.Settings.HeaderLineDhdw = c.doubleSizeLines;
    m.ReceiptHeaderAlignment = c.alignment;
    SysSettings().Receipt.Receipt40ColOnLPT = c.onLpt;
    struct Reset {
        // The setting is global and would outlive this test. The destructor puts it back to false
        // however the test body is left, so later receipts get their double-size markers again.
        ~Reset() { SysSettings().Receipt.Receipt40ColOnLPT = false; }
    } reset;
    // Compares with real CR LF line ends on both sides, so AsGolden is not needed.
    EXPECT_EQ(m.ComposeReceiptHeader(), Lines(c.expected));
}

const QString k40(40, ' ');

// A normal line fills 40 columns: centring "ABC" leaves 37 blanks, 18 before and 19 after, and of
// 30 A and 15 B the last five B are cut. A double-size line holds 20 characters between the
// markers < and >, so the alphabet ends at T and a right-aligned "A" has 19 blanks before it. A
// blank line at a double-size position becomes 40 blanks without markers.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderLines,
    ::testing::Values(
        HeaderCase{"LeftAligned", {"ABC"}, 0, 1, false, {"ABC" + QString(37, ' ')}},
        HeaderCase{"RightAligned", {"ABC"}, 0, 2, false, {QString(37, ' ') + "ABC"}},
        HeaderCase{"CentredOddBlankAfter", {"ABC"}, 0, 0, false, {QString(18, ' ') + "ABC" + QString(19, ' ')}},
        HeaderCase{"UnknownAlignmentGivesNoHeader", {"ABC", "DEF"}, 1, 3, false, {}},
        HeaderCase{"NotTrimmedBeforeAligning", {"  AB"}, 0, 1, false, {"  AB" + QString(36, ' ')}},
        HeaderCase{
            "DoubleSizeKeepsTwentyCharacters", {"ABCDEFGHIJKLMNOPQRSTUVWXYZ"}, 1, 1, false, {"<ABCDEFGHIJKLMNOPQRST>"}},
        HeaderCase{"NormalLineKeepsFortyCharacters",
                   {QString(30, 'A') + QString(15, 'B')},
                   0,
                   0,
                   false,
                   {QString(30, 'A') + QString(10, 'B')}},
        HeaderCase{
            "EmptyLineAtDoubleSizePositionIsBlank", {"", "X"}, 5, 1, false, {k40, "<X" + QString(19, ' ') + ">"}},
        HeaderCase{"NegativeCountMakesNoDoubleSize",
                   {"A", "B"},
                   -1,
                   1,
                   false,
                   {"A" + QString(39, ' '), "B" + QString(39, ' ')}},
        HeaderCase{"CountAboveTheLinesMakesAllDoubleSize",
                   {"A", "B"},
                   9,
                   2,
                   false,
                   {"<" + QString(19, ' ') + "A>", "<" + QString(19, ' ') + "B>"}},
        HeaderCase{"FortyColumnsOnLptHaveNoMarkers",
                   {"A", "B"},
                   2,
                   1,
                   true,
                   {"A" + QString(39, ' '), "B" + QString(39, ' ')}}),
    [](const ::testing::TestParamInfo<HeaderCase> &i) { return CaseName({i.param.name}); });

TEST_F(ReceiptBlocks, HeaderAlignmentIsReadOnceAndThenHeld) {
    ShopSettings();
    // Replaces the 0 that ShopSettings() has just written, so it has to come after that call.
    SysSettings().Paths.KelvIniFile->WriteInteger(kReceipt, "HEADER ALIGNMENT", 1);
    TdmKELV &m = Create();
    m.ReceiptTexts.Header = QStringList{"ABC"};
    m.Settings.HeaderLineDhdw = 0;
    EXPECT_EQ(m.ComposeReceiptHeader(), "ABC" + QString(37, ' ') + "\r\n");
    // Alignment 2 would put the 37 blanks before "ABC"; the unchanged result shows that the value
    // from the first composing is held.
    SysSettings().Paths.KelvIniFile->WriteInteger(kReceipt, "HEADER ALIGNMENT", 2);
    EXPECT_EQ(m.ComposeReceiptHeader(), "ABC" + QString(37, ' ') + "\r\n");
}

// ---------------------------------------------------------------- transaction-void receipt

class VoidReceipt : public ReceiptBlocks {
protected:
    // Needs a module that is already made and must run before the sale is written. The amount due
    // and the amount paid are set alike, so these payments give no change.
    void AddPayment(const QString &code, const QString &desc, double amount, const QString &vcType = {},
                    const QString &vcId = {}) {
        TDataSet &p = dm->tblsPymt;
        p.Append();
        p.FieldByName("PYMT_PAYBYCODE")->SetAsString(code);
        p.FieldByName("PYMT_PAYBYCODEDESC")->SetAsString(desc);
        p.FieldByName("PYMT_PAYAMT")->SetAsFloat(amount);
        p.FieldByName("PYMT_ACTPAID")->SetAsFloat(amount);
        p.FieldByName("PYMT_VCTYPE")->SetAsString(vcType);
        p.FieldByName("PYMT_VCID")->SetAsString(vcId);
        p.Post();
    }

    // The voided sale: two lines, cash rounding, three payments of which one
    // is a tracked voucher and one a voucher payment that carries a number
    // without a voucher type.
    TdmKELV &VoidedSale(bool bir) {
        // These settings go in before SaleWithShopTexts() makes the module.
        SysSettings().Paths.KelvIniFile->WriteString(kFront, "DISPLAY CURRENCY SYMBOL", "RM");
        SysSettings().Paths.KelvIniFile->WriteBool(kFront, "RUN VOUCHER TRACKING", true);
        SysSettings().Paths.KelvIniFile->WriteInteger(kReceipt, "RECEIPT COUNTER RESET NO", 3);
        TdmKELV &m = SaleWithShopTexts(bir);
        // The three payments add up to 1249.45: the two lines come to 1249.48 and the rounding set
        // below takes off 0.03.
        AddPayment("CS", "CASH  ", 1200);
        AddPayment("VC", "VOUCHER", 5, "VC", "V0001");
        AddPayment("VC", "GIFT VOUCHER", 44.45, " ", "X999");
        // The sale is written with its payments first and given the void status afterwards, as a
        // void follows a finished sale. The rounding can then be set without Edit() because
        // SetStatus() leaves the header record open.
        till.Write();
        SetStatus(m, "TV");
        m.tblSales.FieldByName("SALES_ROUND_ADJ")->SetAsFloat(-0.03);
        return m;
    }

    // What the void receipt added to the list: from the first entry after
    // the caller's lines up to the reference line under the title.
    static QString VoidPart(const QStringList &receipt, int callerLines) {
        // A missing title gives -1, which is below any caller's line count, so the whole receipt
        // is returned as the failure text; a title without a line after it is treated the same.
        // With one caller's line and the title at index 6, mid(1, 7) takes entries 1 to 7, the
        // last being the reference line.
        const int title = int(receipt.indexOf("<* TRANSACTION VOID *>"));
        if (title < callerLines || title + 1 >= receipt.size()) return "<no void title in>\n" + receipt.join("\n");
        return Lines(receipt.mid(callerLines, title + 2 - callerLines));
    }
};

TEST_F(VoidReceipt, PaymentsAsPaidWithTheCurrencyAndTheReceiptNumber) {
    TdmKELV &m = VoidedSale(false);
    // The line put in beforehand shows that the void part is added after what the caller has
    // already collected.
    QStringList receipt{"ITEM LINES"};
    m.PrintTransVoidRcpt(receipt);
    EXPECT_EQ(receipt.value(0), "ITEM LINES");
    EXPECT_EQ(AsGolden(VoidPart(receipt, 1)), Golden("void_part.txt"));

    // The receipt is stored with the voided sale, closed by the
    // identification block.
    const QString stored = Front()
                               .SelectValue("select SALES_RCPT from POS_SALES where SALES_TRANSNO = ?",
                                            {m.tblSales.FieldByName("SALES_TRANSNO")->AsInteger()})
                               .toString();
    // Checks that the void part is followed at once by the 40-column rule, the identification line
    // and the operator. It searches within the stored text because more surrounds this piece.
    EXPECT_TRUE(AsGolden(stored).contains(Golden("void_part.txt") + "*" + QString(38, '-') + "*\n" +
                                          "10-03-26 14:05 S1    S01  C01  000000001\nOPERATOR CASHIER 1\n"))
        << stored.toStdString();
}

TEST_F(VoidReceipt, BirPaymentsNegativeWithoutCurrencyAndTheInvoiceReference) {
    // The same sale and payments as in the test before, so what differs between the two golden
    // files comes from the mode alone.
    TdmKELV &m = VoidedSale(true);
    QStringList receipt{"ITEM LINES"};
    m.PrintTransVoidRcpt(receipt);
    EXPECT_EQ(AsGolden(VoidPart(receipt, 1)), Golden("void_part_bir.txt"));
}

TEST_F(VoidReceipt, NoRoundingAndNoPaymentsPrintOnlyTheTitle) {
    SysSettings().Paths.KelvIniFile->WriteString(kFront, "DISPLAY CURRENCY SYMBOL", "RM");
    TdmKELV &m = SaleWithShopTexts();
    SetStatus(m, "TV");
    QStringList receipt;
    m.PrintTransVoidRcpt(receipt);
    // Two empty entries still come before the title. The reference is 18 characters long and is
    // centred in 40 columns with 11 blanks on each side.
    EXPECT_EQ(AsGolden(VoidPart(receipt, 0)),
              "\n\n<* TRANSACTION VOID *>\n" + QString(11, ' ') + "RCPT NO. 000000001" + QString(11, ' ') + "\n");
}

// ---------------------------------------------------------------- loan texts

struct LoanCase {
    const char *code;
    const char *expected;
};

void PrintTo(const LoanCase &c, std::ostream *os) { *os << c.code; }

class LoanText : public ReceiptBlocks, public ::testing::WithParamInterface<LoanCase> {};

TEST_P(LoanText, DescriptionOfTheLoanStatusesOnly) {
    TdmKELV &m = Create();
    EXPECT_EQ(m.LoanStatusDesc(GetParam().code), QString(GetParam().expected));
}

// Upper and lower case are alike, but the code must match as a whole: "LOX" finds nothing. "TV" is
// a status a sale can have, yet gives no text because it is no loan.
INSTANTIATE_TEST_SUITE_P(Codes, LoanText,
                         ::testing::Values(LoanCase{"LO", "LOAN OUT"}, LoanCase{"lo", "LOAN OUT"},
                                           LoanCase{"Lr", "LOAN RETURN"}, LoanCase{"TV", ""}, LoanCase{"", ""},
                                           LoanCase{"LOX", ""}),
                         [](const ::testing::TestParamInfo<LoanCase> &i) {
                             return CaseName({i.param.code, i.param.expected});
                         });

TEST_F(ReceiptBlocks, LoanStatusWithoutItsRowHasNoDescription) {
    // The description comes from this table, with no built-in text to fall back on. "LO" is asked
    // as well to show that just the deleted row is affected.
    Front().ExecSQL("delete from POS_STATUSCODE where SC_CODE = 'LR'");
    TdmKELV &m = Create();
    EXPECT_EQ(m.LoanStatusDesc("LR"), "");
    EXPECT_EQ(m.LoanStatusDesc("LO"), "LOAN OUT");
}

// ---------------------------------------------------------------- the running void number

struct VoidNoCase {
    const char *name;
    // Kept as text, as the remark column holds them, so that entries which are no numbers can be
    // tried too.
    QStringList stockRemarks; // this counter's void numbers on the stock database
    QStringList otherCounter; // those of counter C02 of the same store
    int expected;             // the number the next void goes on from
};

void PrintTo(const VoidNoCase &c, std::ostream *os) { *os << c.name; }

class VoidNumberSync : public ReceiptBlocks, public ::testing::WithParamInterface<VoidNoCase> {
protected:
    // Writes to the stock database, not to the counter's own, so that the counter has no void
    // records of its own in these cases.
    void StockVoid(const QString &counter, int trans, const QString &remark) {
        be->dbGavStkData.ExecSQL(
            "insert into POS_TRANSVOID (TV_STORE, TV_CTRNO, TV_TRANSNO, TV_REMARK1) values ('S01', ?, ?, ?)",
            {counter, trans, remark});
    }
};

TEST_P(VoidNumberSync, GoesOnFromTheHighestNumberInTheStockDatabase) {
    const VoidNoCase c = GetParam();
    int trans = 0;
    // The transaction number runs on through both loops, so no two records of a case share one.
    for (const QString &r : c.stockRemarks) StockVoid("C01", ++trans, r);
    for (const QString &r : c.otherCounter) StockVoid("C02", ++trans, r);
    // A value that no case expects, so a number left untouched cannot pass; with no records at all
    // it must still drop from 77 to 0.
    SysSettings().Paths.KelvIniFile->WriteInteger(kReceipt, "TRANSACTION VOID NO", 77);
    TdmKELV &m = Create();
    m.SyncTransVoidNo();
    // The default of -1 tells a missing key apart from a stored 0.
    EXPECT_EQ(SysSettings().Paths.KelvIniFile->ReadInteger(kReceipt, "TRANSACTION VOID NO", -1), c.expected);
    // The module's query has to be handed back closed and without a database name, so that its
    // next use does not start on the stock database.
    EXPECT_FALSE(m.qryBlank.Active());
    EXPECT_TRUE(m.qryBlank.DatabaseName.isEmpty());
}

// "9", "12", "10" must give 12: compared as text, "9" would come out highest. The number stored is
// the last one used, so from 9 the next void is 10.
INSTANTIATE_TEST_SUITE_P(Numbers, VoidNumberSync,
                         ::testing::Values(VoidNoCase{"NineSoTheNextIsTen", {"8", "9"}, {}, 9},
                                           VoidNoCase{"TwelveIsAboveNine", {"9", "12", "10"}, {}, 12},
                                           VoidNoCase{
                                               "RemarksThatAreNoNumberTakeNoPart", {"12", "ABC", "", " 7 "}, {}, 12},
                                           VoidNoCase{"OtherCountersTakeNoPart", {"3"}, {"50"}, 3},
                                           VoidNoCase{"NoRecordsAnywhereStartsAtZero", {}, {}, 0}),
                         [](const ::testing::TestParamInfo<VoidNoCase> &i) { return CaseName({i.param.name}); });

TEST_F(ReceiptBlocks, LocalVoidRecordsKeepTheRunningNumber) {
    Front().ExecSQL(
        "insert into POS_TRANSVOID (TV_STORE, TV_CTRNO, TV_TRANSNO, TV_REMARK1) values ('S01', 'C01', 1, '4')");
    // The higher 30 would be taken if the stock database were consulted here. With a local record
    // present the ini value 5 stands, and the local record's own 4 does not replace it either.
    be->dbGavStkData.ExecSQL(
        "insert into POS_TRANSVOID (TV_STORE, TV_CTRNO, TV_TRANSNO, TV_REMARK1) values ('S01', 'C01', 9, '30')");
    SysSettings().Paths.KelvIniFile->WriteInteger(kReceipt, "TRANSACTION VOID NO", 5);
    TdmKELV &m = Create();
    m.SyncTransVoidNo();
    EXPECT_EQ(SysSettings().Paths.KelvIniFile->ReadInteger(kReceipt, "TRANSACTION VOID NO", -1), 5);
}
