// The stock end-of-day file of a real till home, read back with dbfread as
// another program reads it: the day's movements of each item, the chain of
// days, the refusal of a second file, failures that leave no file, and the
// file as an output of the day end.
#include "closing/CloseOutOutputs.h"
#include "closing/DayEnd.h"
#include "closing/StockEodFile.h"
#include "devices/TillContext.h"
#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "support/CaseName.h"
#include "support/DbfReader.h"
#include "support/TillHarness.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The harness clock, the default dates of sales and documents and the default run all use this
// day, so a test names a date only when it wants another one.
const QDate kDay(2026, 3, 10);
const QString kStore = QStringLiteral("S01");
// Items of the demo shop's item master.
const QString kWater = QStringLiteral("1001-1001"), kBread = QStringLiteral("1002-1002"),
              kCoffee = QStringLiteral("1003-1003");

// Positions count from 1, as the callers give them: Flags({9}) sets f[8], the ninth of 40
// characters.
QString Flags(std::initializer_list<int> on = {}) {
    QString f(40, QLatin1Char('0'));
    for (int p : on) f[p - 1] = QLatin1Char('1');
    return f;
}

// The defaults describe a normal sale of the day in the store, one that the file counts. A test
// changes a single field to get a line that must be left out.
struct TSaleLine {
    QString item;
    double qty = 1;
    double price = 0;
    double net = 0; // the line's amount before the subtotal discount
    double disc = 0;
    double discSubtotal = 0;
    QString flags = Flags();
    QString status = QStringLiteral("NS");
    QDate closeDate = kDay;
    QString store = kStore;
};

// The default status P is the posted one. The document letters used here are R for received, E for
// returned, A for adjusted and O for sent out.
struct TDocLine {
    QString item;
    QString document;
    double qty = 1;
    QString status = QStringLiteral("P");
    QDate date = kDay;
    QString store = kStore;
};

// The steps are kept in the order they come, so a test can check both how far a run got and that
// it stopped there.
class TRecordingProgress final : public IClosingProgress {
public:
    void ShowProgress(const QString &step) override { steps << step; }
    QStringList steps;
};

class StockEodFileTest : public ::testing::Test {
public:
    // The clock stands at 18:05:30 on the closing day, which makes the DATETIME written to the
    // file a value that can be checked. The context is built from the harness and holds no
    // devices.
    StockEodFileTest()
        : till([] {
              TillOptions o = TillOptions().DemoCashier();
              o.clock = QDateTime(kDay, QTime(18, 5, 30));
              return o;
          }()),
          context{*till.be, *till.su, till.su->Settings, noDevices} {}

    QString Home() const { return till.su->Settings.Paths.AppPath; }
    // The folder is not there before a run has made it. FolderFiles then gives an empty list.
    QString Folder() const { return QDir(Home()).filePath(QStringLiteral("Data/EODS/") + kStore); }
    QString DayFile(const QDate &date) const { return Folder() + QLatin1Char('/') + TStockEodFile::DayFileName(date); }
    TDatabase &Front() { return till.be->DBGavo; }
    TDatabase &Stock() { return till.be->dbGavStkData; }
    TDatabase &App() { return till.be->dbGavAppData; }
    // The file holds one row for each item of the master, moved or not, so this is the expected
    // row count.
    int MasterCount() { return App().SelectValue(QStringLiteral("Select count(*) from MAS_STOCK")).toInt(); }

    // The number shared with Doc goes up with each call and serves as the transaction number, so
    // each line is a sale of its own. The lines go into the stock database, not the front one.
    void Sale(const TSaleLine &l) {
        ++m_seq;
        Stock().ExecSQL(
            QStringLiteral(
                "Insert into POS_SALESDTL (SDTL_STORE, SDTL_CTRNO, SDTL_TRANSNO, SDTL_SEQNO, SDTL_DTLLINK, "
                "SDTL_PLUNO, SDTL_SHORTDESC, SDTL_PLULINKID, SDTL_ITEMTYPE, SDTL_QTY, SDTL_SELLPRICE, "
                "SDTL_NETPRICE, SDTL_DISCAMT, SDTL_DISCSUBTOTAL, SDTL_STATUS, SDTL_FUNCSTATUS, "
                "SDTL_CLOSEDATE) values (?, 'C01', ?, 1, 'X', 'P', 'ITEM', ?, 'NM', ?, ?, ?, ?, ?, ?, ?, ?)"),
            {l.store, m_seq, l.item, l.qty, l.price, l.net, l.disc, l.discSubtotal, l.status, l.flags,
             QDateTime(l.closeDate, QTime(0, 0))});
    }
    // The id is made from the same running number, such as D3, with a single line to each
    // document. The date is stored as midnight of the day.
    void Doc(const TDocLine &d) {
        ++m_seq;
        Stock().ExecSQL(QStringLiteral("Insert into STK_SLEDGER (S_ID, S_SEQNO, S_STATUS, S_PLULINKID, S_QTY, S_STORE, "
                                       "S_DOCUMENT, S_DATE) values (?, 1, ?, ?, ?, ?, ?, ?)"),
                        {QStringLiteral("D%1").arg(m_seq), d.status, d.item, d.qty, d.store, d.document,
                         QDateTime(d.date, QTime(0, 0))});
    }

    // Each run has a TStockEodFile of its own, so what a second run knows of the first comes from
    // the folder and the databases.
    TStockEodOutcome Run(const QDate &date = kDay, bool ask = false) {
        return TStockEodFile(context, kStore, progress).Run(date, ask);
    }

    // A file that cannot be read fails the test here but does not stop it. The checks that follow
    // then run on whatever was read.
    TDbfTable Read(const QDate &date = kDay) {
        TDbfTable t = ReadDbf(DayFile(date));
        EXPECT_TRUE(t.error.isEmpty()) << t.error.toStdString();
        return t;
    }
    // The map is empty when no row has this item, which is how the tests check that an item is
    // absent.
    QVariantMap Item(const TDbfTable &t, const QString &item) { return t.Row(QStringLiteral("PLULINKID"), item); }

    // A file that cannot be opened gives an empty array, so a test comparing two contents must
    // first make sure that the first one is not empty.
    QByteArray Bytes(const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // What the store folder holds, hidden files too.
    QStringList FolderFiles() {
        // The file is first written under a name with a leading dot, which a plain listing would
        // leave out on systems that hide such names.
        return QDir(Folder()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // The whole text has to match, unlike in the failure cases, which look for a part of it.
    bool Told(const QString &text) const {
        for (const auto &m : ui.messages)
            if (m.text == text) return true;
        return false;
    }

    // Members are built in the order they stand here. The context takes parts of the harness and
    // the device pointer, so both have to come before it.
    TillHarness till;
    TdmDeviceMgR *noDevices = nullptr;
    TTillContext context;
    ui::ScriptedUi ui;
    TRecordingProgress progress;

private:
    int m_seq = 0;
};

// The numbers of one item's row.
struct TExpected {
    QString item;
    // The balance follows from the others: openBal - sales - salesFoc + receive - returned +
    // adjust - trfOut. The order must match the lists in the tests, since the values are given by
    // position.
    double openBal, sales, salesFoc, receive, returned, adjust, trfOut, balance, unitPrice, totalDisc, totalPrice;
};

// DELIVERY and TRFIN are expected to be 0 in every row checked here, so TExpected has no place for
// them. The assertion on an empty row leaves this function but not the calling test.
void ExpectRow(const QVariantMap &row, const TExpected &e) {
    ASSERT_FALSE(row.isEmpty()) << e.item.toStdString();
    const std::pair<const char *, double> values[] = {
        {"OPENBAL", e.openBal},       {"SALES", e.sales},     {"SALESFOC", e.salesFoc},   {"DELIVERY", 0},
        {"RECEIVE", e.receive},       {"RETURN", e.returned}, {"ADJUST", e.adjust},       {"TRFIN", 0},
        {"TRFOUT", e.trfOut},         {"BALANCE", e.balance}, {"UNITPRICE", e.unitPrice}, {"TOTALDISC", e.totalDisc},
        {"TOTALPRICE", e.totalPrice},
    };
    for (const auto &[field, value] : values)
        EXPECT_NEAR(row.value(QLatin1String(field)).toDouble(), value, 0.0001) << e.item.toStdString() << " " << field;
}

// ---------------------------------------------------------------- the rows

TEST_F(StockEodFileTest, TheFirstDayHoldsEveryItemWithItsFieldsAndTheDaysMovementsOnly) {
    // Two sold and ten received from an opening of 0 give a balance of 0 - 2 + 10 = 8, and the
    // sale's 2 x 1.20 gives the total price of 2.40.
    Sale({.item = kWater, .qty = 2, .price = 1.20, .net = 2.40});
    Doc({.item = kWater, .document = QStringLiteral("R"), .qty = 10});
    ASSERT_EQ(Run(), TStockEodOutcome::Written) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(ui.messages.empty()) << ui.Texts().join(QStringLiteral(" / ")).toStdString();

    const TDbfTable t = Read();
    EXPECT_EQ(t.FieldNames(),
              QStringList({"STORE",     "LINKCODE",  "PLULINKID",  "PLUCODE",   "ALU",     "BARCODE", "DESCR",
                           "BRAND",     "CATEGORY",  "DEPARTMENT", "GROUPR",    "OPENBAL", "SALES",   "SALESFOC",
                           "DELIVERY",  "RECEIVE",   "RETURN",     "ADJUST",    "TRFIN",   "TRFOUT",  "BALANCE",
                           "UNITPRICE", "TOTALDISC", "TOTALPRICE", "CLOSEDATE", "DATETIME"}));
    // The row count is that of the item master, though a single item moved.
    EXPECT_EQ(int(t.rows.size()), MasterCount());
    const QVariantMap water = Item(t, kWater);
    ExpectRow(water, {kWater, 0, 2, 0, 10, 0, 0, 0, 8, 1.20, 0, 2.40});
    EXPECT_EQ(water.value("STORE").toString(), kStore);
    EXPECT_EQ(water.value("LINKCODE").toString(), QStringLiteral("1001"));
    EXPECT_EQ(water.value("PLUCODE").toString(), QStringLiteral("1001"));
    EXPECT_EQ(water.value("ALU").toString(), QStringLiteral("A1001"));
    EXPECT_EQ(water.value("BARCODE").toString(), QStringLiteral("9555000010012"));
    EXPECT_EQ(water.value("DESCR").toString(), QStringLiteral("MINERAL WATER 500ML BOTTLE"));
    EXPECT_EQ(water.value("BRAND").toString(), QStringLiteral("B01"));
    EXPECT_EQ(water.value("CATEGORY").toString(), QStringLiteral("C01"));
    EXPECT_EQ(water.value("DEPARTMENT").toString(), QStringLiteral("D01"));
    EXPECT_EQ(water.value("GROUPR").toString(), QStringLiteral("G01"));
    EXPECT_EQ(water.value("CLOSEDATE").toString(), QStringLiteral("2026-03-10"));
    EXPECT_EQ(water.value("DATETIME").toString(), QStringLiteral("2026-03-10 18:05:30"));
    // An item without movements: every number 0.
    ExpectRow(Item(t, kCoffee), {kCoffee, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});

    // Numbers are written with two decimals.
    const TDbfTable raw = ReadDbf(DayFile(kDay), true);
    // The raw reading keeps the blanks of a fixed-width field, so the key must be filled up to the
    // 56 characters of PLULINKID: 9 of the code and 47 blanks.
    const QVariantMap rawWater = raw.Row(QStringLiteral("PLULINKID"), kWater + QString(56 - kWater.size(), ' '));
    EXPECT_EQ(rawWater.value("BALANCE").toString().trimmed(), QStringLiteral("8.00"));
    EXPECT_EQ(rawWater.value("UNITPRICE").toString().trimmed(), QStringLiteral("1.20"));
    EXPECT_EQ(rawWater.value("DELIVERY").toString().trimmed(), QStringLiteral("0.00"));

    // The list is compared whole, so it fixes the order of the work too: the check for an existing
    // file comes first, then the item master, the opening balance and the movements.
    EXPECT_EQ(progress.steps,
              QStringList({"Checking Stock EOD Record [Done]", "Checking Mas_Stock ...", "Checking Mas_Stock [Done]",
                           "Checking Openning Balance ...", "Checking Sales ...", "Checking Sales FOC ...",
                           "Checking Receiving ...", "Checking Stock Return ...", "Checking Stock Change ...",
                           "Checking Stock Transfer ...", "Stock EOD Done ..."}));
    // Only the day's file is left in the folder.
    EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("M20260310.DBF")});
}

TEST_F(StockEodFileTest, TheNextDayOpensWithThePreviousDaysBalances) {
    Sale({.item = kWater, .qty = 2, .price = 1.20, .net = 2.40});
    Doc({.item = kWater, .document = QStringLiteral("R"), .qty = 10});
    // A second item with an adjustment and no sale shows that the chain carries balances of items
    // that do not move on the next day.
    Doc({.item = kBread, .document = QStringLiteral("A"), .qty = 5});
    ASSERT_EQ(Run(), TStockEodOutcome::Written);

    const QDate next = kDay.addDays(1);
    Sale({.item = kWater, .qty = 3, .price = 1.20, .net = 3.60, .closeDate = next});
    ASSERT_EQ(Run(next), TStockEodOutcome::Written) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    const TDbfTable first = Read(kDay), second = Read(next);
    for (const QString &item : {kWater, kBread, kCoffee})
        EXPECT_NEAR(Item(second, item).value("OPENBAL").toDouble(), Item(first, item).value("BALANCE").toDouble(),
                    0.0001)
            << item.toStdString();
    // Water opens with the 8 left from the day before and sells 3, leaving 5. The ten received on
    // the first day are in the opening balance and must not appear again under RECEIVE.
    ExpectRow(Item(second, kWater), {kWater, 8, 3, 0, 0, 0, 0, 0, 5, 1.20, 0, 3.60});
    ExpectRow(Item(second, kBread), {kBread, 5, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0});

    // A day whose previous day has no file starts from nothing again.
    const QDate gap = kDay.addDays(3);
    // The day before this one has no file, and the balance of 5 from two days earlier is not
    // looked up, so water opens with 0.
    ASSERT_EQ(Run(gap), TStockEodOutcome::Written);
    ExpectRow(Item(Read(gap), kWater), {kWater, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
}

TEST_F(StockEodFileTest, TheDaysSalesAndPostedDocumentsOfTheStoreFillTheirFields) {
    // Water at two prices: the sums over both, the price weighted by the
    // quantities, the balance lowered by both.
    Sale({.item = kWater, .qty = 2, .price = 3.00, .net = 5.50, .disc = 0.50});
    // This line's discount comes off the subtotal, so it is not yet taken from net. It has to be
    // added to the discounts and subtracted from the total price.
    Sale({.item = kWater, .qty = 1, .price = 4.50, .net = 4.50, .discSubtotal = 0.25});
    // Free of charge.
    Sale({.item = kWater, .qty = 1, .price = 3.00, .net = 0, .flags = Flags({1})});
    // Not counted: the ninth flag, another status, another store, another day.
    Sale({.item = kWater, .qty = 7, .price = 3.00, .net = 21, .flags = Flags({9})});
    // These lines have a quantity of 7, so a single one wrongly counted would change SALES from 3
    // to 10.
    Sale({.item = kWater, .qty = 7, .price = 3.00, .net = 21, .status = QStringLiteral("VD")});
    Sale({.item = kWater, .qty = 7, .price = 3.00, .net = 21, .store = QStringLiteral("S02")});
    Sale({.item = kWater, .qty = 7, .price = 3.00, .net = 21, .closeDate = kDay.addDays(-1)});
    // Bread: received, returned, adjusted and sent out.
    Doc({.item = kBread, .document = QStringLiteral("R"), .qty = 10});
    Doc({.item = kBread, .document = QStringLiteral("R"), .qty = 2});
    Doc({.item = kBread, .document = QStringLiteral("E"), .qty = 2});
    Doc({.item = kBread, .document = QStringLiteral("A"), .qty = 3});
    Doc({.item = kBread, .document = QStringLiteral("O"), .qty = 4});
    // Not posted, another store, another day: nothing.
    Doc({.item = kBread, .document = QStringLiteral("R"), .qty = 100, .status = QStringLiteral("H")});
    // The quantity of 100 does the same for the documents, and the statuses H and T must both be
    // passed over.
    Doc({.item = kBread, .document = QStringLiteral("O"), .qty = 100, .status = QStringLiteral("T")});
    Doc({.item = kBread, .document = QStringLiteral("R"), .qty = 100, .store = QStringLiteral("S02")});
    Doc({.item = kBread, .document = QStringLiteral("R"), .qty = 100, .date = kDay.addDays(1)});
    // An item that is not in the item master changes nothing.
    Sale({.item = QStringLiteral("GONE-1"), .qty = 1, .price = 9, .net = 9});
    // The sale and the document of an unknown item must neither add a row nor make the run fail.
    Doc({.item = QStringLiteral("GONE-1"), .document = QStringLiteral("R"), .qty = 1});

    ASSERT_EQ(Run(), TStockEodOutcome::Written) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    const TDbfTable t = Read();
    EXPECT_EQ(int(t.rows.size()), MasterCount());
    EXPECT_TRUE(Item(t, QStringLiteral("GONE-1")).isEmpty());
    // The price is (2 x 3.00 + 1 x 4.50) / 3 = 3.50, without the free line, which would bring it
    // to 3.375. Discounts are 0.50 + 0.25 = 0.75 and the total is 5.50 + 4.50 - 0.25 = 9.75. The
    // free piece still leaves the stock: 0 - 3 - 1 = -4, so a balance may fall below zero.
    ExpectRow(Item(t, kWater), {kWater, 0, 3, 1, 0, 0, 0, 0, -4, 3.50, 0.75, 9.75});
    // The balance is 12 received - 2 returned + 3 adjusted - 4 sent out = 9. Returns and transfers
    // are written as positive numbers and lower the balance.
    ExpectRow(Item(t, kBread), {kBread, 0, 0, 0, 12, 2, 3, 4, 9, 0, 0, 0});
}

// ---------------------------------------------------------------- refusals and failures

TEST_F(StockEodFileTest, ASecondRunForTheDayIsRefusedAndLeavesTheFirstFile) {
    Sale({.item = kWater, .qty = 2, .price = 1.20, .net = 2.40});
    ASSERT_EQ(Run(), TStockEodOutcome::Written);
    const QByteArray first = Bytes(DayFile(kDay));
    ASSERT_FALSE(first.isEmpty());

    // This sale would change the figures if the day were worked out again, so equal bytes at the
    // end prove that the file was not rewritten.
    Sale({.item = kWater, .qty = 5, .price = 1.20, .net = 6.00});
    // The date reads in English whatever the machine's language.
    const QLocale before;
    // The default locale belongs to the whole process, so it is put back straight after the run,
    // before the checks and the other tests.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    progress.steps.clear();
    const TStockEodOutcome again = Run();
    QLocale::setDefault(before);
    EXPECT_EQ(again, TStockEodOutcome::Present);
    EXPECT_EQ(ui.Texts(), QStringList(QStringLiteral("Error | Stock EOD Record Found\n\rClosing Date Denied "
                                                     "10-Mar-2026\n\rSystem Abort.")));
    // The refusal comes right after the first step, before the item master or any movement is
    // read.
    EXPECT_EQ(progress.steps, QStringList(QStringLiteral("Checking Stock EOD Record [Done]")));
    EXPECT_EQ(Bytes(DayFile(kDay)), first);
}

TEST_F(StockEodFileTest, WithoutTheTemplateNothingIsWritten) {
    const QString templateFile = QDir(Home()).filePath(QStringLiteral("Data/EODS.DBF"));
    // The assertion also proves that the template was there, so the failure that follows comes
    // from its removal.
    ASSERT_TRUE(QFile::remove(templateFile));
    EXPECT_EQ(Run(), TStockEodOutcome::Failed);
    EXPECT_EQ(ui.Texts(), QStringList(QStringLiteral("Stock EOD not found !\n\r") +
                                      QDir::toNativeSeparators(QFileInfo(templateFile).absoluteFilePath())));
    EXPECT_FALSE(QFile::exists(DayFile(kDay)));
}

TEST_F(StockEodFileTest, AStoreCodeThatCannotNameAFolderWritesNothing) {
    // Joined to the folder path, this code would lead out of Data/EODS. The outcome is Refused and
    // not Failed, since no work was begun.
    EXPECT_EQ(TStockEodFile(context, QStringLiteral("../S01"), progress).Run(kDay, false), TStockEodOutcome::Refused);
    EXPECT_EQ(ui.Texts(),
              QStringList(QStringLiteral("Stock EOD Not Written : Store Code Not Usable In A Folder Name !")));
    // The check comes before any folder is made, so not even the parent of the store folders
    // exists.
    EXPECT_FALSE(QDir(QDir(Home()).filePath(QStringLiteral("Data/EODS"))).exists());
}

TEST_F(StockEodFileTest, TheCashierIsAskedFirstAndNoWritesNothing) {
    // The answer has to be queued before the run, because the question is asked and answered
    // within it.
    ui.QueueButton(ui::mbNo);
    EXPECT_EQ(Run(kDay, true), TStockEodOutcome::Declined);
    EXPECT_EQ(ui.Texts(), QStringList(QStringLiteral("Are you sure want to [Stock EOD Closing] ?")));
    EXPECT_FALSE(QFile::exists(DayFile(kDay)));
    // The question comes before the first step, so a refusal by the cashier leaves no progress at
    // all.
    EXPECT_TRUE(progress.steps.isEmpty());
}

// Each case brings its own damage and the repair of it, because the test goes on to a good run in
// the same home after the failure.
struct TFailureCase {
    const char *name;
    std::function<void(StockEodFileTest &)> breakIt, mendIt;
    const char *told; // a part of what the cashier is told
};

// The parameter is an index into kFailures, not the case itself, so the test and its name both
// look the case up there.
class StockEodFailure : public StockEodFileTest, public ::testing::WithParamInterface<int> {};

// The demo template with one byte of a field's descriptor changed; the
// mending puts the template back.
std::function<void(StockEodFileTest &)> PatchTemplate(int field, int offset, char byte) {
    // The values are captured by copy because the returned function runs long after PatchTemplate
    // has ended, when the test calls it.
    return [=](StockEodFileTest &t) {
        const QString file = QDir(t.Home()).filePath(QStringLiteral("Data/EODS.DBF"));
        ASSERT_TRUE(QFile::copy(file, file + QStringLiteral(".good")));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // A DBF file has a header of 32 bytes followed by a 32-byte descriptor for each field,
        // with the name first and the type at byte 11. Field 2, offset 8 is byte 104 and turns
        // PLULINKID into PLULINKIX. Field 25, offset 11 is byte 843, the type of DATETIME.
        ASSERT_TRUE(f.seek(32 + 32 * field + offset));
        ASSERT_EQ(f.write(&byte, 1), 1);
    };
}
// The changed template is removed first because QFile::rename does not replace a file that exists.
void RestoreTemplate(StockEodFileTest &t) {
    const QString file = QDir(t.Home()).filePath(QStringLiteral("Data/EODS.DBF"));
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::rename(file + QStringLiteral(".good"), file));
}

// The cases fail at different points: in the template, while reading the database, while making
// the file and while reading the day before. Each must end with a single message and no day file.
const TFailureCase kFailures[] = {
    // A template without PLULINKID (its name changed), and one whose
    // DATETIME is a binary date-time this program does not write.
    {"template_field_missing", PatchTemplate(2, 8, 'X'), RestoreTemplate, "without the field PLULINKID"},
    {"template_field_type", PatchTemplate(25, 11, 'T'), RestoreTemplate, "DATETIME"},
    // The documents' lines cannot be read, after the item master and the sales were.
    {"database",
     [](StockEodFileTest &t) {
         t.Stock().ExecSQL(QStringLiteral("ALTER TABLE STK_SLEDGER DROP S_DOCUMENT"));
         TDatabase::SchemaChanged();
     },
     [](StockEodFileTest &t) {
         t.Stock().ExecSQL(QStringLiteral("ALTER TABLE STK_SLEDGER ADD S_DOCUMENT VARCHAR(1)"));
         TDatabase::SchemaChanged();
         // The column comes back empty for the rows already there, so the letter is set again.
         // Without it the test's receipt of 10 would not be counted in the good run.
         t.Stock().ExecSQL(QStringLiteral("Update STK_SLEDGER set S_DOCUMENT = 'R'"));
     },
     "S_DOCUMENT"},
    // The file cannot be made where it is written first.
    {"file", [](StockEodFileTest &t) { ASSERT_TRUE(QDir().mkpath(t.Folder() + QStringLiteral("/.M20260310.dbf/x"))); },
     [](StockEodFileTest &t) { ASSERT_TRUE(QDir(t.Folder() + QStringLiteral("/.M20260310.dbf")).removeRecursively()); },
     "Cannot write"},
    // The previous day's file is there but is no table.
    {"previous_file",
     [](StockEodFileTest &t) {
         // No run has made the store folder yet, so it is made here before a file can be put in
         // it.
         QDir().mkpath(t.Folder());
         QFile f(t.DayFile(kDay.addDays(-1)));
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write("not a table");
     },
     [](StockEodFileTest &t) { ASSERT_TRUE(QFile::remove(t.DayFile(kDay.addDays(-1)))); }, "Cannot read"},
};

TEST_P(StockEodFailure, LeavesNoDayFileAndAGoodRunAfterwardsWritesIt) {
    const TFailureCase &c = kFailures[GetParam()];
    Sale({.item = kWater, .qty = 2, .price = 1.20, .net = 2.40});
    Doc({.item = kWater, .document = QStringLiteral("R"), .qty = 10});
    c.breakIt(*this);
    // The listing is taken after the damage, since some cases put something into the folder
    // themselves. What is compared is what the failed run adds or removes.
    const QStringList before = FolderFiles();
    EXPECT_EQ(Run(), TStockEodOutcome::Failed);
    // One message is expected for each failure. The assertion also guards the access to the first
    // message below.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.contains(QLatin1String(c.told))) << ui.messages[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(DayFile(kDay)));
    EXPECT_EQ(FolderFiles(), before) << "nothing left behind";
    EXPECT_FALSE(progress.steps.contains(QStringLiteral("Stock EOD Done ...")));

    c.mendIt(*this);
    ui.Clear();
    ASSERT_EQ(Run(), TStockEodOutcome::Written) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    // The row is the same as after an undisturbed run, so the failed attempt neither counted a
    // movement twice nor stood in the way of the next one.
    ExpectRow(Item(Read(), kWater), {kWater, 0, 2, 0, 10, 0, 0, 0, 8, 1.20, 0, 2.40});
}

INSTANTIATE_TEST_SUITE_P(Failures, StockEodFailure, ::testing::Range(0, int(std::size(kFailures))),
                         [](const ::testing::TestParamInfo<int> &i) {
                             return CaseName({QString::fromLatin1(kFailures[i.param].name)});
                         });

// ---------------------------------------------------------------- as an output of the day end

class StockEodDayEndTest : public StockEodFileTest {
public:
    // The stock file is an output of the day end only when this setting is on, so it is written
    // before a test builds a TDayEnd.
    void SetUp() override {
        till.su->Settings.Paths.KelvIniFile->WriteBool(QStringLiteral("EOD_CLOSING"),
                                                       QStringLiteral("STOCK_EOD_CLOSING"), true);
    }
    // Building a TDayEnd already carries out outputs left over from an earlier day end. Several
    // tests therefore call Make without Run to play the next start of the till.
    std::unique_ptr<TDayEnd> Make(bool automatic) {
        TDayEndRequest request;
        request.automatic = automatic;
        request.printReport = !automatic;
        request.fromMainMenu = !automatic;
        request.closeDate = kDay;
        return std::make_unique<TDayEnd>(context, view, request);
    }
    // An output counts as pending until its row is marked T. That mark means settled and not
    // written, since a declined file gets it too.
    int Pending() {
        return Front()
            .SelectValue(QStringLiteral("Select count(*) from POS_EODOUTPUT Where EO_KIND = ? and EO_DONE <> 'T'"),
                         {closeout::kStockFile})
            .toInt();
    }
    TNullDayEndView view;
};

TEST_F(StockEodDayEndTest, TheCashiersDayEndAsksAndWritesTheDaysFile) {
    till.ConcludeCashSale({3.20}, 5.00);
    // No button is queued, so the questions get the scripted user's default answer, which lets the
    // day end and the file go ahead.
    auto dayEnd = Make(false);
    ASSERT_TRUE(dayEnd->Run()) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(Told(QStringLiteral("Are you sure want to [Stock EOD Closing] ?")));
    ASSERT_TRUE(QFile::exists(DayFile(kDay)));
    EXPECT_EQ(int(Read().rows.size()), MasterCount());
    EXPECT_EQ(Pending(), 0);
}

TEST_F(StockEodDayEndTest, AnAutomaticDayEndWritesTheFileWithoutAsking) {
    till.ConcludeCashSale({3.20}, 5.00);
    // The receipt gives the file a figure to check: coffee ends the day with 0 + 6 = 6, so the
    // automatic day end fills the file and does not merely create it.
    Doc({.item = kCoffee, .document = QStringLiteral("R"), .qty = 6});
    auto dayEnd = Make(true);
    ASSERT_TRUE(dayEnd->Run()) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    EXPECT_FALSE(Told(QStringLiteral("Are you sure want to [Stock EOD Closing] ?")));
    ASSERT_TRUE(QFile::exists(DayFile(kDay)));
    EXPECT_EQ(Pending(), 0);
    ExpectRow(Item(Read(), kCoffee), {kCoffee, 0, 0, 0, 6, 0, 0, 0, 6, 0, 0, 0});
}

TEST_F(StockEodDayEndTest, AFileTheCashierDeclinesIsNotWrittenAndNotAskedAgain) {
    // The answers are used in the order they are queued, so the one for the day end must come
    // before the one for the file. Swapped, the No would go to the day end.
    ui.QueueButton(ui::mbOK); // the day end itself
    ui.QueueButton(ui::mbNo); // the stock file
    auto dayEnd = Make(false);
    ASSERT_TRUE(dayEnd->Run()) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(Told(QStringLiteral("Are you sure want to [Stock EOD Closing] ?")));
    EXPECT_FALSE(QFile::exists(DayFile(kDay)));
    // Declining settles the output. If it stayed pending, the next start would take it up again.
    EXPECT_EQ(Pending(), 0);
    ui.Clear();
    // This stands for the next start. With nothing left to do it must not say or ask anything.
    Make(false);
    EXPECT_TRUE(ui.messages.empty()) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
}

TEST_F(StockEodDayEndTest, AFailedFileStaysToBeDoneAndTheNextStartWritesIt) {
    const QString templateFile = QDir(Home()).filePath(QStringLiteral("Data/EODS.DBF"));
    // The template's bytes are kept in memory before it is removed, so that it can be put back
    // unchanged later.
    const QByteArray layout = Bytes(templateFile);
    ASSERT_TRUE(QFile::remove(templateFile));
    auto dayEnd = Make(true);
    // The day end itself succeeds although one of its outputs failed. The failure is told and the
    // output stays on the list.
    ASSERT_TRUE(dayEnd->Run()) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(Told(QStringLiteral("Stock EOD not found !\n\r") + QDir::toNativeSeparators(templateFile)));
    EXPECT_EQ(Pending(), 1);

    QFile f(templateFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(layout);
    // The file is closed before the next start so that the buffered bytes are on disk when the
    // template is read.
    f.close();
    ui.Clear();
    // Run is not called: the constructor alone finds the pending output and writes the file for
    // the day that was closed.
    Make(true);
    EXPECT_TRUE(QFile::exists(DayFile(kDay))) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(Pending(), 0);
    EXPECT_TRUE(ui.messages.empty()) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
}

TEST_F(StockEodDayEndTest, ADayFileAlreadyThereIsToldOnceAndTheOutputIsDone) {
    // The file is made directly, outside the day end, so the day end finds it there while its own
    // output is still to be done.
    ASSERT_EQ(Run(), TStockEodOutcome::Written);
    const QByteArray first = Bytes(DayFile(kDay));
    auto dayEnd = Make(true);
    ASSERT_TRUE(dayEnd->Run()) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
    int told = 0;
    // Each comparison adds 1 when it matches, so the sum is the number of times the refusal was
    // told.
    for (const auto &m : ui.messages) told += m.text.startsWith(QStringLiteral("Error | Stock EOD Record Found"));
    EXPECT_EQ(told, 1);
    // A file that is already there settles the output. Left pending, it would bring the same
    // refusal at each start.
    EXPECT_EQ(Pending(), 0);
    EXPECT_EQ(Bytes(DayFile(kDay)), first);
    ui.Clear();
    Make(true);
    EXPECT_TRUE(ui.messages.empty()) << ui.Texts().join(QStringLiteral(" / ")).toStdString();
}

} // namespace
