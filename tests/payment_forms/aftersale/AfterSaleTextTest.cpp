// The receipt texts the after-sale changes rebuild, against hand-written
// receipts: the customer block of both layouts, the payment change note,
// and the address checks with their messages.
#include "AfterSaleFixture.h"
#include "platform/Latin1.h"

#include <gtest/gtest.h>

namespace {

using namespace payment;

QString Dashes(int n) { return QString(n, QLatin1Char('-')); }
// The frame lines are 40 characters wide, 38 dashes and a corner at each end, the same width as
// the blank line. The start has plus signs and the end has stars, which is how the rebuild tells
// them apart.
const QString kStart = S("+") + Dashes(38) + S("+");
const QString kEnd = S("*") + Dashes(38) + S("*");
// Must stay above kBirBlock, which copies it: constants in one source file are set up in the order
// they are written.
const QString kBlank40(40, QLatin1Char(' '));

TCustomerChangeSettings BirSettings() {
    TCustomerChangeSettings s;
    // Switches on the first three of the five remarks.
    for (int k : {0, 1, 2}) s.displayRemark[k] = true;
    s.remarkCaption[0] = S("CUST NAME:");
    s.remarkCaption[1] = S("OSCA ID:");
    s.remarkCaption[2] = S("ADDRESS:");
    // Captions for the two remarks that are switched off. If one were printed by mistake, its
    // question mark would break the comparison with the golden receipt.
    s.remarkCaption[3] = s.remarkCaption[4] = S("?");
    s.displaySign = true;
    return s;
}

TCustomerDetails BirRemarks() {
    TCustomerDetails d;
    d.birLayout = true;
    // The blank after this name and the one before the number below are part of the test; without
    // them padded input would no longer be covered.
    d.birRemark[0] = S("JUAN DELA CRUZ ");
    d.birRemark[1] = S(" 12345");
    d.birRemark[2] = S("QUEZON CITY");
    return d;
}

// Runs both halves together: the block is built from the details and then put into the old receipt
// in place of the old customer lines.
TEST(AfterSaleText, AddressBlockOfAnOrdinaryReceipt) {
    const TCustomerDetails d = AfterSaleFixture::NewAddress();
    const QStringList block = AddressCustomerBlock(d, S("GST 6%"), S("S01"));
    EXPECT_EQ(ReplaceAddressCustomerBlock(GoldenLines(S("address_before.txt")), block),
              GoldenLines(S("address_after.txt")));
}

TEST(AfterSaleText, AddressBlockShowsOnlyWhatIsGiven) {
    TCustomerDetails d;
    d.name = S("  ACME  ");
    d.remarkChoice = S("EXPORT");
    d.name2 = S("SECOND LINE");
    d.address[2] = S("LINE 3");
    d.contact = S("MR LEE");
    // The order is fixed: name, remark choice, second name, address lines, contact. The name loses
    // its blanks, the two empty address lines leave no gap, and the tax caption is missing because
    // there is no tax number.
    EXPECT_EQ(AddressCustomerBlock(d, S("VAT"), S("S01")),
              (QStringList{S("ACME"), S("EXPORT"), S("SECOND LINE"), S("LINE 3"), S("Ptc : MR LEE")}));
    // A choice of nothing but blanks counts as not given, so the five lines become four.
    d.remarkChoice = S("   ");
    EXPECT_EQ(AddressCustomerBlock(d, S("VAT"), S("S01")).size(), 4);
}

TEST(AfterSaleText, BirBlockOfABirReceipt) {
    EXPECT_EQ(ReplaceBirCustomerBlock(GoldenLines(S("bir_before.txt")), BirCustomerBlock(BirRemarks(), BirSettings())),
              GoldenLines(S("bir_after.txt")));
}

TEST(AfterSaleText, BirBlockWithoutDisplayKeysHoldsOnlyItsFrameAndBlankLine) {
    // Default settings show no remark and no signature, although the details do hold remarks.
    TCustomerChangeSettings none;
    const QStringList rebuilt =
        ReplaceBirCustomerBlock(GoldenLines(S("bir_before.txt")), BirCustomerBlock(BirRemarks(), none));
    const qsizetype start = rebuilt.indexOf(kStart);
    // indexOf gives -1 when the start line is missing; stopping here keeps that out of mid().
    ASSERT_GE(start, 0);
    // What remains is one blank line between the frame lines, so that line does not depend on a
    // remark being shown.
    EXPECT_EQ(rebuilt.mid(start, 3), (QStringList{kStart, kBlank40, kEnd}));
}

TEST(AfterSaleText, PaymentNoteBeforeTheFooter) {
    // The 42 seconds do not matter, since the note prints the time to the minute.
    const QStringList note = PaymentChangeNote(NoteDescription(S("Cash")), S("Credit Card"), S("Cashier One"),
                                               QDateTime(QDate(2026, 12, 14), QTime(10, 0, 42)));
    EXPECT_EQ(InsertPaymentChangeNote(GoldenLines(S("address_before.txt")), note), GoldenLines(S("payment_after.txt")));
}

TEST(AfterSaleText, StoredTextKeepsItsLineBreaks) {
    const QString text = GoldenText(S("address_before.txt"));
    EXPECT_TRUE(text.endsWith(S("OPERATOR CASHIER ONE\r\n")));
    // Splitting and joining must give back the very same text, including the final break, so
    // rewriting a receipt does not add or lose a line at its end.
    EXPECT_EQ(ReceiptText(ReceiptLines(text)), text);
    // All three kinds of line break count as one break each, and the pair \r\n gives no empty line
    // in between.
    EXPECT_EQ(ReceiptLines(S("A\nB\r\nC\rD")), (QStringList{S("A"), S("B"), S("C"), S("D")}));
    EXPECT_TRUE(ReceiptLines(QString()).isEmpty());
}

// ---- edge cases of the rebuilds, as a table

enum class TRebuild { Bir, Address, PaymentNote };

// One row of the table: the lines before, the rebuild to run on them, and the lines expected. The
// name becomes part of the test name, so it must be unique and made of letters and digits.
struct RebuildCase {
    const char *name;
    TRebuild kind;
    QStringList before;
    QStringList after;
};

// Stands for what the block builder returns, without the frame lines: those belong to the receipt
// and are kept or written by the rebuild.
const QStringList kBirBlock{S("CUST NAME: JUAN"), kBlank40};
const QStringList kAddressBlock{S("ACME")};
const QStringList kNote{S("NOTE 1"), S("NOTE 2")};

std::vector<RebuildCase> RebuildCases() {
    // The address layout ends its customer block at a plain line of 40 dashes, not at the starred
    // line of the other layout.
    const QString rule = Dashes(40);
    // Without a start line nothing changes. With a start but no closing line, all that follows is
    // dropped, even TOTAL. For the payment note, "B -*" is no copy title although it ends like
    // one, while the starred frame line and the indented "*- COPY -*" are, and each gets the note
    // in front of it.
    return {
        {"BirWithoutBlockStartUnchanged", TRebuild::Bir, {S("A"), kEnd, S("B")}, {S("A"), kEnd, S("B")}},
        {"AddressWithoutBlockStartUnchanged", TRebuild::Address, {S("A"), rule, S("B")}, {S("A"), rule, S("B")}},
        {"BirWithoutClosingLineTakesTheRest",
         TRebuild::Bir,
         {S("A"), kStart, S("OLD 1"), S("OLD 2"), S("TOTAL")},
         {S("A"), kStart, S("CUST NAME: JUAN"), kBlank40}},
        {"BirClosingLineWrittenAgainAndCopyingGoesOn",
         TRebuild::Bir,
         {S("A"), kStart, S("OLD"), kEnd, S("FOOT")},
         {S("A"), kStart, S("CUST NAME: JUAN"), kBlank40, kEnd, S("FOOT")}},
        {"AddressRuleStays",
         TRebuild::Address,
         {kStart, S("OLD"), S("OLD 2"), rule, S("ITEM")},
         {kStart, S("ACME"), rule, S("ITEM")}},
        {"PaymentWithoutCopyTitleUnchanged", TRebuild::PaymentNote, {S("A"), S("B -*")}, {S("A"), S("B -*")}},
        {"PaymentNoteBeforeEachCopyTitle",
         TRebuild::PaymentNote,
         {S("A"), kEnd, S("B"), S("  *- COPY -*")},
         {S("A"), S("NOTE 1"), S("NOTE 2"), kEnd, S("B"), S("NOTE 1"), S("NOTE 2"), S("  *- COPY -*")}},
    };
}

class Rebuild : public ::testing::TestWithParam<RebuildCase> {};

TEST_P(Rebuild, Text) {
    const RebuildCase &c = GetParam();
    QStringList result;
    // A kind without a case here leaves the result empty, so the comparison below fails instead of
    // passing unnoticed.
    switch (c.kind) {
    case TRebuild::Bir: result = ReplaceBirCustomerBlock(c.before, kBirBlock); break;
    case TRebuild::Address: result = ReplaceAddressCustomerBlock(c.before, kAddressBlock); break;
    case TRebuild::PaymentNote: result = InsertPaymentChangeNote(c.before, kNote); break;
    }
    EXPECT_EQ(result, c.after);
}

// The generator replaces the running number with the row's name, so a failure names its case.
INSTANTIATE_TEST_SUITE_P(AfterSaleText, Rebuild, ::testing::ValuesIn(RebuildCases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(AfterSaleText, PaymentNoteLines) {
    const QDateTime when(QDate(2026, 1, 5), QTime(9, 7));
    // A long name is cut so the operator part is exactly 26 characters.
    const QStringList note = PaymentChangeNote(S("Cash"), S("Credit Card"), S("Maria Clara de los Santos"), when);
    // The lines are read by index below, so a wrong count has to stop the test first.
    ASSERT_EQ(note.size(), 4);
    EXPECT_EQ(note[0], S(".........CHANGE PAYMENT DETAIL.........."));
    // "OPERATOR " takes 9 characters, which leaves 17 for the name in capitals, "MARIA CLARA DE
    // LO". With the 14 of date and time the line is exactly 40 wide.
    EXPECT_EQ(note[2], S("OPERATOR MARIA CLARA DE LO05-01-26 09:07"));
    EXPECT_EQ(note[3], kBlank40);
    // A description with a comma: only what comes before it.
    EXPECT_EQ(NoteDescription(S("VISA, MASTER")), S("VISA"));
    // The cut at the comma is made by NoteDescription and not by the note itself, so a caller has
    // to pass the old description through it.
    EXPECT_EQ(PaymentChangeNote(NoteDescription(S("VISA, MASTER")), S("Cash"), S("A"), when)[1], S("VISA -> Cash"));
}

// ---- the address checks

struct CheckCase {
    const char *name;
    // Spoils one thing in an address that is otherwise complete, so the message can come from that
    // change alone.
    std::function<void(TCustomerDetails &)> change;
    // An empty message means the address was accepted; the field is then None.
    QString message;
    TAddressField field;
};

std::vector<CheckCase> CheckCases() {
    // A value of blanks alone counts as missing, as the rows with " " show. The VAT number is
    // demanded just for the exact text COMPANY, so neither INDIVIDUAL nor small-letter company
    // needs one.
    return {
        {"AllGiven", [](TCustomerDetails &) {}, QString(), TAddressField::None},
        {"NoName", [](TCustomerDetails &d) { d.name = S("  "); }, S("Name : cannot empty !"), TAddressField::Name},
        {"NoAddress1", [](TCustomerDetails &d) { d.address[0].clear(); }, S("Address : (1) cannot empty !"),
         TAddressField::Address1},
        {"NoAddress2", [](TCustomerDetails &d) { d.address[1] = S(" "); }, S("Address : (2) cannot empty !"),
         TAddressField::Address2},
        {"NoCustomerType", [](TCustomerDetails &d) { d.customerType.clear(); }, S("COMPANY/INDIVIDUAL cannot empty !"),
         TAddressField::CustomerType},
        {"CompanyWithoutGstNo", [](TCustomerDetails &d) { d.gstNo = S(" "); }, S("VAT/GST No. : cannot empty !"),
         TAddressField::GstNo},
        {"IndividualWithoutGstNo",
         [](TCustomerDetails &d) {
             d.customerType = S("INDIVIDUAL");
             d.gstNo.clear();
         },
         QString(), TAddressField::None},
        {"LowerCaseCompanyIsNoCompany",
         [](TCustomerDetails &d) {
             d.customerType = S("company");
             d.gstNo.clear();
         },
         QString(), TAddressField::None},
        {"RemarkLayoutNotChecked",
         [](TCustomerDetails &d) {
             // Empties every field before choosing the remark layout. The check must accept this,
             // since that layout does not use the address fields.
             d = TCustomerDetails{};
             d.birLayout = true;
         },
         QString(), TAddressField::None},
    };
}

class AddressCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(AddressCheck, Message) {
    // A complete company address that passes the check as it stands; the row's change is applied
    // last so that nothing here overwrites it.
    TCustomerDetails d;
    d.name = S("ACME");
    d.address[0] = S("1 MAIN ROAD");
    d.address[1] = S("TOWN");
    d.customerType = S("COMPANY");
    d.gstNo = S("GST-001");
    GetParam().change(d);
    // Starts on a value other than None, so the rows that expect None prove that the check sets
    // the field on success too.
    TAddressField field = TAddressField::Name;
    EXPECT_EQ(CheckCustomerAddress(d, &field), GetParam().message);
    EXPECT_EQ(field, GetParam().field);
}

INSTANTIATE_TEST_SUITE_P(AfterSaleText, AddressCheck, ::testing::ValuesIn(CheckCases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(AfterSaleText, Remark2CaptionFromTheSaleFlags) {
    // 32 characters of padding put the digit in 33rd place, where the caption is read from.
    const QString before(32, QLatin1Char('0'));
    EXPECT_EQ(BirRemark2Caption(before + S("1")), S("OSCA ID:"));
    EXPECT_EQ(BirRemark2Caption(before + S("2")), S("PWD ID:"));
    EXPECT_EQ(BirRemark2Caption(before + S("3")), S("DIPLOMAT ID:"));
    EXPECT_EQ(BirRemark2Caption(before + S("4")), S("TIN:"));
    // Flags too short to hold that character give the same caption as a 4.
    EXPECT_EQ(BirRemark2Caption(QString()), S("TIN:"));
}

} // namespace
