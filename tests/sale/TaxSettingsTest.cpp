// Tax.ini rebuilt from the tax master and the tax mode it gives.
#include "TaxFixture.h"

#include "platform/Errors.h"

#include <QFile>

namespace {

// One MAS_TAX row to insert. Rows written with three values get tax system "0"; the one row given
// a fourth value, "1", is the row the rebuild must pass over.
struct TaxRow {
    const char *code;
    const char *active;
    // The first digit is the tax mode the row asks for: "250040600001" asks for mode 2. Rows may
    // differ in later digits and still agree on the mode.
    const char *status;
    const char *taxSystem = "0";
};

struct RebuildCase {
    const char *name;
    std::vector<TaxRow> rows;
    int mode;
    // An active row that disagrees with the mode found before it adds one message, and the last
    // active row decides the mode: 1, 2, 3 give two messages and mode 3.
    int messages;
    QStringList present; // slots whose keys Tax.ini holds
};

} // namespace

class TaxSettings : public TaxFixture {
protected:
    // Empties the table first, so a case sees its own rows and none left from before. The
    // description is built from the code, so the test can work out the text it expects back.
    void Rows(const std::vector<TaxRow> &rows) {
        App("delete from MAS_TAX");
        for (const TaxRow &r : rows)
            App("insert into MAS_TAX (M_CODE, M_DESC, M_ACTIVE, M_STATUS, M_TAX_SYSTEM) values (?, ?, ?, ?, ?)",
                {QString::fromLatin1(r.code), QStringLiteral("DESC ") + r.code, QString::fromLatin1(r.active),
                 QString::fromLatin1(r.status), QString::fromLatin1(r.taxSystem)});
    }
    QString Key(const QString &key) { return TIniFile(su->TaxIni).ReadString("TAX SETTING", key, "<none>"); }
};

TEST_F(TaxSettings, RebuildGivesTheModeOfTheActiveRows) {
    const std::vector<RebuildCase> cases = {
        {"no active row", {{"TAX1", "F", "150020600001"}, {"TAX2", "F", "250020600001"}}, 0, 0, {"1", "2"}},
        {"one mode everywhere", {{"TAX1", "T", "250040600001"}, {"TAX2", "T", "250041000001"}}, 2, 0, {"1", "2"}},
        {"modes 1 and 3 in that order",
         {{"TAX1", "T", "150020600001"}, {"TAX2", "T", "350020600001"}},
         3,
         1,
         {"1", "2"}},
        {"three rows, two disagree",
         {{"TAX1", "T", "150020600001"}, {"TAX2", "T", "250020600001"}, {"TAX3", "T", "350020600001"}},
         3,
         2,
         {"1", "2", "3"}},
        {"an active row of another code sets the mode",
         {{"TAX1", "F", "150020600001"}, {"VAT", "T", "250020600001"}},
         2,
         0,
         {"1"}},
        {"another tax system is invisible",
         {{"TAX1", "T", "150020600001"}, {"TAX3", "T", "350020600001", "1"}},
         1,
         0,
         {"1"}},
    };
    // One till serves all the cases, so a rebuild meets the file left by the case before: after
    // the three-row case, the next one must show no TAX3 keys.
    Create();
    for (const RebuildCase &c : cases) {
        SCOPED_TRACE(c.name);
        Rows(c.rows);
        script.Clear();
        // No case expects 9, so a rebuild that left TaxMode untouched would fail, even where 0 is
        // expected.
        TdmFCustomer::TaxMode = 9;
        TdmKELV::RebuildTaxIni();
        EXPECT_EQ(TdmFCustomer::TaxMode, c.mode);
        ASSERT_EQ(int(script.messages.size()), c.messages);
        for (const auto &m : script.messages) {
            EXPECT_EQ(m.text, "TAX Configuration Error !\nPlease Contact Your Program Vendor !");
            EXPECT_EQ(m.type, ui::MsgType::Error);
        }
        for (int n = 1; n <= 4; ++n) {
            const QString slot = QString::number(n);
            // Found by code, not by position. The iterator is dereferenced just for slots listed
            // in present, so a case that lists a slot must also hold its row.
            const auto row = std::find_if(c.rows.begin(), c.rows.end(),
                                          [&](const TaxRow &r) { return QString::fromLatin1(r.code) == "TAX" + slot; });
            if (c.present.contains(slot)) {
                EXPECT_EQ(Key("TAX" + slot + " DESCRIPTION"), "DESC TAX" + slot);
                EXPECT_EQ(Key("TAX" + slot + " ACTIVE"), QString::fromLatin1(row->active) == "T" ? "1" : "0");
                EXPECT_EQ(Key("TAX" + slot + " STATUS"), QString::fromLatin1(row->status));
            } else {
                EXPECT_EQ(Key("TAX" + slot + " STATUS"), "<none>") << "slot " << n;
                EXPECT_EQ(Key("TAX" + slot + " ACTIVE"), "<none>") << "slot " << n;
            }
        }
    }
}

TEST_F(TaxSettings, ASlotTakenOffTheMasterLosesItsKeys) {
    Create();
    Rows({{"TAX1", "T", "150020600001"}, {"TAX4", "T", "150020600001"}});
    TdmKELV::RebuildTaxIni();
    // Without this check, the missing TAX4 keys below could also mean that they were never
    // written.
    ASSERT_EQ(Key("TAX4 STATUS"), "150020600001");
    {
        // A hand-made key of the file goes too: the file is made anew.
        TIniFile(su->TaxIni).WriteString("OTHER", "KEY", "x");
    }
    Rows({{"TAX1", "T", "150020600001"}});
    TdmKELV::RebuildTaxIni();
    EXPECT_EQ(Key("TAX4 STATUS"), "<none>");
    EXPECT_EQ(Key("TAX4 ACTIVE"), "<none>");
    EXPECT_EQ(TIniFile(su->TaxIni).ReadString("OTHER", "KEY", "<none>"), "<none>");
    EXPECT_EQ(Key("TAX1 STATUS"), "150020600001");
    // ReadTaxIni gives an empty string for a missing key, not an error.
    EXPECT_EQ(TdmKELV::ReadTaxIni("TAX SETTING", "TAX4 STATUS"), "");
    EXPECT_EQ(TdmKELV::ReadTaxIni("TAX SETTING", "TAX1 ACTIVE"), "1");
}

// The status starts with "X" where the mode digit belongs, so the rebuild must throw instead of
// choosing a mode.
TEST_F(TaxSettings, AnActiveStatusWithoutAModeDigitIsRefused) {
    Create();
    Rows({{"TAX1", "T", "X50020600001"}});
    try {
        TdmKELV::RebuildTaxIni();
        FAIL() << "no error";
    } catch (const EConvertError &e) {
        EXPECT_TRUE(e.Message().startsWith("TAX Configuration Error !")) << e.Message().toStdString();
    }
    EXPECT_EQ(TdmFCustomer::TaxMode, 0);
    // The table is closed again for the next attempt.
    EXPECT_FALSE(cust->tblTax.Active());
}

// The rate stands in digits six to nine, in hundredths of a percent: 0600 in "250020600001" is 6,
// and 1250 in "150031250003" is 12.5. The header status keeps the first five digits, and the flag
// passed in comes back as its seventh.
TEST_F(TaxSettings, TheHeaderStatusAndRateComeFromTheMasterStatus) {
    const QString master = Master(2, "500", 2, 6, 1);
    EXPECT_EQ(master, "250020600001");
    EXPECT_EQ(TdmKELV::HeaderTaxStatus(master, "1"), "2500211000");
    EXPECT_EQ(TdmKELV::HeaderTaxStatus(master, "0"), "2500210000");
    EXPECT_EQ(TdmKELV::MasterTaxRate(master), Currency(6));
    EXPECT_EQ(TdmKELV::MasterTaxRate("150031250003"), M("12.5"));
    // An empty status, as read for a missing slot, gives a zero rate instead of an error.
    EXPECT_EQ(TdmKELV::MasterTaxRate(""), Currency());
}

// The demo master gives the demo shop a tax mode and two taxes, one added on
// top and one contained in the price.
TEST_F(TaxSettings, TheDemoSaleShowsTax) {
    TdmKELV &m = CreateTax(0);
    TdmKELV::RebuildTaxIni();
    ASSERT_EQ(TdmFCustomer::TaxMode, 1);
    ASSERT_TRUE(script.messages.empty());
    TDataSet &h = m.tblSales;
    // The header needs its status and rate for both slots before the first line is added, since
    // the line's tax is worked out from them.
    for (int n = 1; n <= 2; ++n) {
        const QString master = TdmKELV::ReadTaxIni("TAX SETTING", QStringLiteral("TAX%1 STATUS").arg(n));
        ASSERT_EQ(TdmKELV::ReadTaxIni("TAX SETTING", QStringLiteral("TAX%1 ACTIVE").arg(n)), "1");
        h.FieldByName(QStringLiteral("SALES_TAX%1STATUS").arg(n))->SetAsString(TdmKELV::HeaderTaxStatus(master, "0"));
        h.FieldByName(QStringLiteral("SALES_TAX%1PCN").arg(n))->SetAsCurrency(TdmKELV::MasterTaxRate(master));
    }
    AddTaxLine({.qty = 1, .price = 10.00, .taxable = {1}});
    // Slot 2's tax is inside the price: 11.00 splits into 10.00 taxable and 1.00 tax. Slot 1 adds
    // 6 % to 10.00, which gives 0.60.
    AddTaxLine({.qty = 1, .price = 11.00, .taxable = {2}});
    EXPECT_EQ(H("SALES_TAX1"), M("0.60"));
    EXPECT_EQ(H("SALES_TAX2"), M("1.00"));
    EXPECT_EQ(H("SALES_TAXABLEAMT2"), M("10.00"));
    // Only the tax added on top raises the sale's amount.
    EXPECT_EQ(H("SALES_TAXAMT"), M("0.60"));
}

// ---------------------------------------------------------------- a damaged Tax.ini

namespace {

// The exact bytes the damage cases search for, so they must match what the rebuild writes for the
// demo master's TAX1 row.
const QByteArray kTax1Status = "TAX1 STATUS=150020600001";

// The damage takes the bytes of a good file and returns those to write in its place. It is a plain
// function pointer, so the lambdas below cannot capture anything.
struct DamageCase {
    // Also becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char *name;
    QByteArray (*damage)(QByteArray file);
};
// Lets GoogleTest print the case by name; otherwise it would dump the bytes of the struct.
void PrintTo(const DamageCase &c, std::ostream *os) { *os << c.name; }

// The check fails the test when the text to damage is not found; otherwise the file would stay
// intact and the case would test nothing.
QByteArray Replaced(QByteArray file, const QByteArray &from, const QByteArray &to) {
    EXPECT_TRUE(file.contains(from)) << from.toStdString();
    return file.replace(from, to);
}

} // namespace

// The demo tax master as the sales screen's start makes Tax.ini from it, and
// a sale of the water, taxable in slot 1 (6 % added on top).
class DamagedTaxIni : public TaxSettings, public ::testing::WithParamInterface<DamageCase> {
protected:
    void SetUp() override {
        Create();
        TdmKELV::RebuildTaxIni();
        ASSERT_EQ(TdmFCustomer::TaxMode, 1);
        // Kept as the reference for the remade file. The next check shows it has real content,
        // because File() also returns empty bytes when the file cannot be opened.
        good = File();
        ASSERT_TRUE(good.contains(kTax1Status));
        dm->StartNextSale();
    }
    QByteArray File() {
        QFile f(su->TaxIni);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Truncating matters for damage that shortens the file, which would otherwise keep its old
    // tail. A failed assertion leaves just this helper, and the test goes on.
    void Write(const QByteArray &bytes) {
        QFile f(su->TaxIni);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    void SellWater(double qty) {
        const std::optional<TStockItem> item = dm->FindItemWithPrices("M_BARCODE", "9555000010012");
        ASSERT_TRUE(item && item->HasLevelPrice);
        dm->AddItemLine(*item, qty, "F", "", 0, 0, true, true);
    }
    QByteArray good;
};

TEST_P(DamagedTaxIni, IsReportedAndMadeAgainBeforeAnyTaxIsTakenFromIt) {
    Write(GetParam().damage(good));
    script.Clear();
    // Ten units come to 15.00, so one costs 1.50. This sale is the first to need the damaged file.
    SellWater(10);
    ASSERT_EQ(script.messages.size(), 1u) << script.Texts().join("|").toStdString();
    EXPECT_TRUE(script.messages[0].text.startsWith("TAX Configuration Error !\n")) << script.LastText().toStdString();
    EXPECT_EQ(script.messages[0].type, ui::MsgType::Error);
    // Compared byte for byte, so the remade file must equal the one from SetUp, including the
    // slots that were not damaged.
    EXPECT_EQ(File(), good);

    // The line is taxed as the master says: 6 % added to 15.00.
    EXPECT_EQ(dm->tblSales.FieldByName("SALES_TAX1STATUS")->AsString(), TdmKELV::HeaderTaxStatus("150020600001", "0"));
    EXPECT_EQ(H("SALES_TAX1PCN"), M("6"));
    EXPECT_EQ(L("SDTL_TAXABLEAMT1"), M("15.00"));
    EXPECT_EQ(H("SALES_TAX1"), M("0.90"));
    EXPECT_EQ(H("SALES_TAXAMT"), M("0.90"));

    // Made again, the file is used as it is: no more messages.
    SellWater(1);
    // The messages are not cleared in between, so a count still at 1 means the second line raised
    // none. Eleven units make 16.50, and 6 % of that is 0.99.
    EXPECT_EQ(script.messages.size(), 1u) << script.Texts().join("|").toStdString();
    EXPECT_EQ(H("SALES_TAX1"), M("0.99"));
}

// The NUL case passes a length of 20 because the text would otherwise end at its first NUL: 16
// characters and four NULs are kept. The status with letters has the full twelve characters, so
// its length alone does not give it away.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedTaxIni,
    ::testing::Values(
        DamageCase{"StatusCutShort", [](QByteArray f) { return Replaced(f, kTax1Status, "TAX1 STATUS=15002"); }},
        DamageCase{"LettersInTheStatus",
                   [](QByteArray f) { return Replaced(f, kTax1Status, "TAX1 STATUS=15002O6OOOO1"); }},
        DamageCase{
            "NulBytesInTheStatus",
            [](QByteArray f) { return Replaced(f, kTax1Status, QByteArray("TAX1 STATUS=1500\0\0\0\0\0\0\0\0", 20)); }},
        DamageCase{"NulBytesOverTheWholeFile", [](QByteArray f) { return QByteArray(f.size(), '\0'); }},
        DamageCase{"LettersForActive", [](QByteArray f) { return Replaced(f, "TAX1 ACTIVE=1", "TAX1 ACTIVE=yes"); }},
        DamageCase{"ActiveOfAnotherNumber", [](QByteArray f) { return Replaced(f, "TAX1 ACTIVE=1", "TAX1 ACTIVE=2"); }},
        DamageCase{"ActiveKeyMissing", [](QByteArray f) { return Replaced(f, "TAX1 ACTIVE=1\n", ""); }},
        DamageCase{"StatusKeyMissing", [](QByteArray f) { return Replaced(f, kTax1Status + "\n", ""); }},
        // Values that parse but are not what the master gave.
        DamageCase{"SlotSwitchedOff", [](QByteArray f) { return Replaced(f, "TAX1 ACTIVE=1", "TAX1 ACTIVE=0"); }},
        DamageCase{"EmptyFile", [](QByteArray) { return QByteArray(); }}),
    [](const auto &info) { return std::string(info.param.name); });

// A master whose own status cannot be read: the file made from it is no
// better, so lines taxed in that slot are refused rather than sold with a
// guessed tax, and lines of other items still sell.
TEST_F(DamagedTaxIni, AMasterStatusThatDoesNotParseRefusesTheLinesOfItsSlot) {
    App("update MAS_TAX set M_STATUS = '15002' where M_CODE = 'TAX1'");
    // SetUp has already made a good file from the old master. Emptying it forces the sale to make
    // the file again, now from the changed row.
    Write(QByteArray());
    script.Clear();
    const std::optional<TStockItem> item = dm->FindItemWithPrices("M_BARCODE", "9555000010012");
    ASSERT_TRUE(item && item->HasLevelPrice);
    EXPECT_THROW(dm->AddItemLine(*item, 1, "F", "", 0, 0, true, true), EAbort);
    EXPECT_EQ(dm->TblSalesDtl.RecordCount(), 0);
    // The first message reports the empty file, the second the status that is still unreadable
    // after the file was made again.
    ASSERT_EQ(script.messages.size(), 2u) << script.Texts().join("|").toStdString();
    EXPECT_EQ(script.messages[0].text, "TAX Configuration Error !\nTAX1 is missing\n"
                                       "Tax.ini is made again from the tax master.");
    EXPECT_EQ(script.messages[1].text, "TAX Configuration Error !\nTAX1 STATUS \"15002\" is not a tax status\n"
                                       "Please Contact Your Program Vendor !");
    // The bad status is copied as the master holds it, neither repaired nor dropped.
    EXPECT_TRUE(File().contains("TAX1 STATUS=15002\n"));
    EXPECT_EQ(H("SALES_TAX1"), Currency());

    // Asked again, the same master gives the same refusal without making
    // the file once more.
    script.Clear();
    const std::optional<TStockItem> again = dm->FindItemWithPrices("M_BARCODE", "9555000010012");
    ASSERT_TRUE(again && again->HasLevelPrice);
    EXPECT_THROW(dm->AddItemLine(*again, 1, "F", "", 0, 0, true, true), EAbort);
    ASSERT_EQ(script.messages.size(), 1u) << script.Texts().join("|").toStdString();
    EXPECT_TRUE(script.LastText().endsWith("Please Contact Your Program Vendor !"));

    // The bread is taxed in no slot and sells.
    const std::optional<TStockItem> bread = dm->FindItemWithPrices("M_BARCODE", "9555000010029");
    ASSERT_TRUE(bread && bread->HasLevelPrice);
    EXPECT_NO_THROW(dm->AddItemLine(*bread, 1, "F", "", 0, 0, true, true));
    // One record in all: neither refused attempt left a line behind.
    EXPECT_EQ(dm->TblSalesDtl.RecordCount(), 1);
}
