// The price checker's answers on the demo till's item database: the item a
// code finds (additional bar codes exactly, item codes trimmed, inactive
// items never), the price row at the level with its four offer windows at
// their edges and overlapping, the foreign price, the photo from the folder
// or the item master, the amount and clock texts and the return to the idle
// message.
#include "StockFixture.h"
#include "platform/Latin1.h"
#include "platform/clock/Clock.h"
#include "platform/ini/IniFile.h"
#include "stock/PriceEnquiry.h"

#include <QDir>
#include <QFile>
#include <QLocale>

namespace {

class PriceEnquiryTest : public StockFixture {
public:
    PriceEnquiryTest() {
        // PC1 active with an additional bar code holding blanks; PC2
        // inactive under every kind of code; DUP1 is PC4's PLU code and PC3's
        // ALU code.
        Item("PC1", "PC1", "8880000000011", "ALU-PC1", "T", "PRICE CHECK ITEM");
        Item("PC2", "PC2", "8880000000028", "ALU-PC2", "F", "RETIRED ITEM");
        Item("PC3", "PC3", "8880000000035", "DUP1", "T", "ITEM WITH ALU DUP1");
        Item("PC4", "DUP1", "8880000000042", "ALU-PC4", "T", "ITEM WITH PLU DUP1");
        App().ExecSQL("insert into MAS_STOCK_BARCODE (M_BARCODE, M_PLULINKID) values (' 777 ', 'PC1')");
        App().ExecSQL("insert into MAS_STOCK_BARCODE (M_BARCODE, M_PLULINKID) values ('8889999', 'PC2')");
        // An additional bar code that is also an active item's ALU code
        // belongs to the inactive item it names.
        App().ExecSQL("insert into MAS_STOCK_BARCODE (M_BARCODE, M_PLULINKID) values ('ALU-PC4', 'PC2')");
        App().ExecSQL("insert into MAS_STOCK_PRICE (M_PLULINKID, M_LEVEL, M_OFQTY, M_QTY, M_PRICE, M_DISCPRICE, "
                      "M_DISCPRICE2) values ('PC1', '1', 1, 1, 10.00, 8.00, 6.00)");
        // A mix-and-match row of the same level is not the price.
        App().ExecSQL("insert into MAS_STOCK_PRICE (M_PLULINKID, M_LEVEL, M_OFQTY, M_QTY, M_PRICE) "
                      "values ('PC1', '1', 3, 3, 25.00)");
        App().ExecSQL("insert into MAS_STOCK_PRICE (M_PLULINKID, M_LEVEL, M_OFQTY, M_QTY, M_PRICE) "
                      "values ('PC1', '2', 1, 1, 9.50)");
    }

    TDatabase &App() { return till.be->dbGavAppData; }

    void Item(const char *link, const char *plu, const char *bar, const char *alu, const char *active,
              const char *desc) {
        App().ExecSQL("insert into MAS_STOCK (M_PLULINKID, M_PLUCODE, M_BARCODE, M_ALU, M_ACTIVE, M_DESC, "
                      "M_PHOTO_NAME) values (?, ?, ?, ?, ?, ?, ?)",
                      {S(link), S(plu), S(bar), S(alu), S(active), S(desc), S(link) + S(".png")});
    }
    // The level-1 row's window columns as given (NULL for null).
    void Windows(const QString &assignments) {
        App().ExecSQL(S("update MAS_STOCK_PRICE set M_DATEACTIVE = 'F', M_TIMEACTIVE = 'F', M_DATEACTIVE2 = 'F', "
                        "M_TIMEACTIVE2 = 'F' where M_PLULINKID = 'PC1'"));
        if (!assignments.isEmpty())
            App().ExecSQL(S("update MAS_STOCK_PRICE set ") + assignments +
                          S(" where M_PLULINKID = 'PC1' and M_LEVEL = '1' and M_OFQTY = 1"));
    }
    TPriceEnquiry Enquiry(TPriceEnquirySettings settings = {}, TPriceEnquirySale sale = Level1()) {
        return TPriceEnquiry(App(), std::move(settings), std::move(sale));
    }
    static TPriceEnquirySale Level1() {
        TPriceEnquirySale s;
        s.PriceLevel = S("1");
        return s;
    }
    static QDateTime At(int h, int m, int s, QDate day = QDate(2026, 3, 10)) { return QDateTime(day, QTime(h, m, s)); }
    static QByteArray Png() {
        // The smallest picture the loader takes: a 1x1 PNG.
        return QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c4944"
                                   "415408d763f8cfc000000301010018dd8db00000000049454e44ae426082");
    }
};

// ---------------------------------------------------------------- the item a code finds

TEST_F(PriceEnquiryTest, EachKindOfCodeFindsOnlyActiveItems) {
    struct Case {
        QString code;
        QString link; // empty: not found
    };
    const Case cases[] = {
        {S("PC1"), S("PC1")},                       // PLU code
        {S("  PC1 "), S("PC1")},                    // item codes trimmed
        {S("8880000000011"), S("PC1")},             // bar code
        {S("ALU-PC1"), S("PC1")},                   // ALU code
        {S(" 777 "), S("PC1")},                     // additional bar code as entered
        {S("777"), QString()},                      // ... and only so
        {S("DUP1"), S("PC4")},                      // a PLU code before an ALU code
        {S("PC2"), QString()},                      // inactive by PLU code
        {S("8880000000028"), QString()},            // ... by bar code
        {S("ALU-PC2"), QString()},                  // ... by ALU code
        {S("8889999"), QString()},                  // ... by additional bar code
        {S("ALU-PC4"), QString()},                  // an additional bar code of an inactive item wins
        {S("NOSUCHCODE"), QString()},               // unknown
        {QString(), QString()},                     // nothing typed
        {S("   "), QString()},                      // blanks alone
        {QString(20, QLatin1Char('9')), QString()}, // longer than the PLU code column
        {QString(41, QLatin1Char('9')), QString()}, // longer than any code column
        {S("PC1' or '1'='1"), QString()},           // a quote is part of the code
        {S("9555000010999"), S("1001-1001")},       // the demo water's additional bar code
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("code [" + c.code.toStdString() + "]");
        const std::optional<TPriceItem> item = FindPriceItem(App(), c.code);
        ASSERT_EQ(item.has_value(), !c.link.isEmpty());
        if (item) {
            EXPECT_EQ(item->LinkId, c.link);
        }
    }
}

// ---------------------------------------------------------------- the price in force

TEST_F(PriceEnquiryTest, OfferWindowsApplyWithinBothEndsAndTheLastThatAppliesWins) {
    struct Case {
        const char *name;
        const char *windows;
        QDateTime now;
        double price;
    };
    const QDateTime at1015 = At(10, 15, 0);
    const Case cases[] = {
        {"no window", "", at1015, 10.00},
        {"date window of today alone", "M_DATEACTIVE = 'T', M_DATEFROM = '2026-03-10', M_DATETO = '2026-03-10'", at1015,
         8.00},
        {"date window starting tomorrow", "M_DATEACTIVE = 'T', M_DATEFROM = '2026-03-11', M_DATETO = '2026-03-20'",
         at1015, 10.00},
        {"date window ended yesterday", "M_DATEACTIVE = 'T', M_DATEFROM = '2026-03-01', M_DATETO = '2026-03-09'",
         at1015, 10.00},
        // Today counts from midnight: a window starting later today is not
        // in force yet.
        {"date window starting later today",
         "M_DATEACTIVE = 'T', M_DATEFROM = '2026-03-10 08:00:00', M_DATETO = '2026-03-31'", at1015, 10.00},
        {"date window ending before it starts",
         "M_DATEACTIVE = 'T', M_DATEFROM = '2026-03-20', M_DATETO = '2026-03-01'", at1015, 10.00},
        {"date window switched off", "M_DATEACTIVE = 'F', M_DATEFROM = '2026-03-01', M_DATETO = '2026-03-31'", at1015,
         10.00},
        {"flag in lower case", "M_DATEACTIVE = 't', M_DATEFROM = '2026-03-01', M_DATETO = '2026-03-31'", at1015, 10.00},
        {"time window at its start",
         "M_TIMEACTIVE = 'T', M_TIMEFROM = '1899-12-30 09:00:00', M_TIMETO = '1899-12-30 17:30:00'", At(9, 0, 0), 8.00},
        {"time window a second before its start",
         "M_TIMEACTIVE = 'T', M_TIMEFROM = '1899-12-30 09:00:00', M_TIMETO = '1899-12-30 17:30:00'", At(8, 59, 59),
         10.00},
        {"time window at its end",
         "M_TIMEACTIVE = 'T', M_TIMEFROM = '1899-12-30 09:00:00', M_TIMETO = '1899-12-30 17:30:00'", At(17, 30, 0),
         8.00},
        {"time window a second after its end",
         "M_TIMEACTIVE = 'T', M_TIMEFROM = '1899-12-30 09:00:00', M_TIMETO = '1899-12-30 17:30:00'", At(17, 30, 1),
         10.00},
        {"time window stored on another day counts its time of day only",
         "M_TIMEACTIVE = 'T', M_TIMEFROM = '2020-01-01 09:00:00', M_TIMETO = '2030-06-30 17:30:00'", At(12, 0, 0),
         8.00},
        {"time window across midnight never applies, late",
         "M_TIMEACTIVE = 'T', M_TIMEFROM = '1899-12-30 22:00:00', M_TIMETO = '1899-12-30 06:00:00'", At(23, 0, 0),
         10.00},
        {"time window across midnight never applies, early",
         "M_TIMEACTIVE = 'T', M_TIMEFROM = '1899-12-30 22:00:00', M_TIMETO = '1899-12-30 06:00:00'", At(5, 0, 0),
         10.00},
        {"second offer's date window", "M_DATEACTIVE2 = 'T', M_DATEFROM2 = '2026-03-01', M_DATETO2 = '2026-03-31'",
         at1015, 6.00},
        {"second offer's time window",
         "M_TIMEACTIVE2 = 'T', M_TIMEFROM2 = '1899-12-30 10:00:00', M_TIMETO2 = '1899-12-30 11:00:00'", at1015, 6.00},
        {"first date window and second time window both apply: the second",
         "M_DATEACTIVE = 'T', M_DATEFROM = '2026-03-01', M_DATETO = '2026-03-31', M_TIMEACTIVE2 = 'T', "
         "M_TIMEFROM2 = '1899-12-30 10:00:00', M_TIMETO2 = '1899-12-30 11:00:00'",
         at1015, 6.00},
        {"first date window applies, second time window not yet",
         "M_DATEACTIVE = 'T', M_DATEFROM = '2026-03-01', M_DATETO = '2026-03-31', M_TIMEACTIVE2 = 'T', "
         "M_TIMEFROM2 = '1899-12-30 17:00:00', M_TIMETO2 = '1899-12-30 19:00:00'",
         at1015, 8.00},
        {"the date and time windows of one offer are tried each on its own",
         "M_DATEACTIVE = 'T', M_DATEFROM = '2026-04-01', M_DATETO = '2026-04-30', M_TIMEACTIVE = 'T', "
         "M_TIMEFROM = '1899-12-30 10:00:00', M_TIMETO = '1899-12-30 11:00:00'",
         at1015, 8.00},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Windows(S(c.windows));
        const std::optional<TPriceRow> row = ReadPriceRow(App(), S("PC1"), S("1"));
        ASSERT_TRUE(row.has_value());
        EXPECT_DOUBLE_EQ(PriceInForce(*row, c.now), c.price);
        EXPECT_EQ(Enquiry().Enquire(S("PC1"), c.now).Price, S(" ") + QString::number(c.price, 'f', 2));
    }
}

// ---------------------------------------------------------------- the answer's lines

TEST_F(PriceEnquiryTest, AFoundItemShowsItsLinesAtTheSalesLevel) {
    Windows(QString());
    TPriceEnquirySale sale = Level1();
    sale.CurrencySymbol = S("$");
    TPriceAnswer a = Enquiry({}, sale).Enquire(S(" 8880000000011 "), At(10, 15, 0));
    EXPECT_TRUE(a.Found);
    EXPECT_EQ(a.Description, S("PRICE CHECK ITEM"));
    EXPECT_EQ(a.Code, S(" 8880000000011 ")) << "the code as entered";
    EXPECT_EQ(a.Price, S("$ 10.00"));

    // Without a symbol the line begins with a blank; level 2 has its own row.
    sale = Level1();
    sale.PriceLevel = S("2");
    EXPECT_EQ(Enquiry({}, sale).Enquire(S("PC1"), At(10, 15, 0)).Price, S(" 9.50"));

    // No row at the level: the amount 0.
    sale.PriceLevel = S("3");
    EXPECT_EQ(Enquiry({}, sale).Enquire(S("PC1"), At(10, 15, 0)).Price, S(" 0.00"));

    // The amount picture of the settings.
    TPriceEnquirySettings settings;
    settings.AmountPicture = S("#,##0.000");
    App().ExecSQL("update MAS_STOCK_PRICE set M_PRICE = 1234.5 where M_PLULINKID = 'PC1' and M_LEVEL = '1'");
    EXPECT_EQ(Enquiry(settings).Enquire(S("PC1"), At(10, 15, 0)).Price, S(" 1,234.500"));
}

TEST_F(PriceEnquiryTest, AnUnknownOrInactiveCodeShowsTheNotFoundLinesOnly) {
    for (const char *code : {"NOSUCHCODE", "ALU-PC2"}) {
        SCOPED_TRACE(code);
        const TPriceAnswer a = Enquiry().Enquire(S(code), At(10, 15, 0));
        EXPECT_FALSE(a.Found);
        EXPECT_EQ(a.Description, S("Item Code Not Found (or in-active) !"));
        EXPECT_EQ(a.Code, S(code));
        EXPECT_TRUE(a.Price.isEmpty());
        EXPECT_TRUE(a.ForeignPrice.isEmpty());
        EXPECT_FALSE(a.HasPhoto());
    }
}

TEST_F(PriceEnquiryTest, TheForeignPriceIsThePriceInForceTimesTheRateOfTheDeclaredCurrency) {
    Windows(S("M_DATEACTIVE = 'T', M_DATEFROM = '2026-03-01', M_DATETO = '2026-03-31'"));
    TPriceEnquirySettings settings;
    settings.ForeignCurrencyCode = S("RIEL"); // the demo row: M_FOREIGN 1000
    TPriceEnquirySale sale = Level1();
    sale.MultiCurrencyChange = true;
    sale.BalanceChangeCurrency = S("RIEL");
    const TPriceEnquiry withRate = Enquiry(settings, sale);
    EXPECT_DOUBLE_EQ(withRate.Rate(), 1000.0);
    EXPECT_EQ(withRate.Enquire(S("PC1"), At(10, 15, 0)).ForeignPrice, S("RIEL 8000.00"));

    // No exchange row, or no code declared: the rate 0.
    for (const char *code : {"XYZ", ""}) {
        SCOPED_TRACE(code);
        settings.ForeignCurrencyCode = S(code);
        const TPriceEnquiry noRate = Enquiry(settings, sale);
        EXPECT_DOUBLE_EQ(noRate.Rate(), 0.0);
        EXPECT_EQ(noRate.Enquire(S("PC1"), At(10, 15, 0)).ForeignPrice, S("RIEL 0.00"));
    }
}

// ---------------------------------------------------------------- the photo

TEST_F(PriceEnquiryTest, ThePhotoComesFromTheFolderWithEitherSlashOrFromTheItemMaster) {
    const QString home = SysSettings().Paths.AppPath;
    ASSERT_TRUE(QDir(home).mkpath(S("Photos/Items/sub")));
    QFile file(home + S("Photos/Items/sub/PC1.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Png());
    file.close();
    App().ExecSQL("update MAS_STOCK set M_PHOTO_NAME = 'sub\\PC1.png' where M_PLULINKID = 'PC1'");
    App().ExecSQL("update MAS_STOCK set M_PHOTO_NAME = '' where M_PLULINKID = 'PC4'");
    // A picture in the item master is not used while a folder is set.
    App().ExecSQL("update MAS_STOCK set M_PHOTO = ? where M_PLULINKID in ('PC3', 'PC4')", {Png()});

    for (const QString &folder : {S("Photos\\Items"), S("Photos/Items/"), home + S("Photos/Items")}) {
        SCOPED_TRACE(folder.toStdString());
        TPriceEnquirySettings settings;
        settings.PhotoFolder = folder;
        const TPriceEnquiry enquiry = Enquiry(settings);
        const TPriceAnswer found = enquiry.Enquire(S("PC1"), At(10, 15, 0));
        EXPECT_EQ(QFileInfo(found.PhotoFile).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
        EXPECT_TRUE(found.Photo.isEmpty());
        // The file the item names is not in the folder.
        const TPriceAnswer missing = enquiry.Enquire(S("PC3"), At(10, 15, 0));
        EXPECT_TRUE(missing.Found);
        EXPECT_FALSE(missing.HasPhoto());
        // No name names the folder itself, which is no photo.
        EXPECT_FALSE(enquiry.Enquire(S("DUP1"), At(10, 15, 0)).HasPhoto());
    }

    // Photos in the item master: the stored picture, none when null.
    const TPriceEnquiry master = Enquiry();
    EXPECT_EQ(master.Enquire(S("PC3"), At(10, 15, 0)).Photo, Png());
    EXPECT_FALSE(master.Enquire(S("PC1"), At(10, 15, 0)).HasPhoto());
}

// ---------------------------------------------------------------- settings, texts, reset

TEST_F(PriceEnquiryTest, SettingsComeFromKelvSetupRegisterAndTheDeclarationFile) {
    TPriceEnquirySettings s = ReadPriceEnquirySettings(*till.be, *till.su);
    EXPECT_EQ(s.IdleMessage, S("Welcome to GAVO"));
    EXPECT_EQ(s.AmountPicture, S("#0.00"));

    SysSettings().Paths.KelvIniFile->WriteString(S("FRONT POS SETTING"), S("DISPLAY MESSAGE"), S("PRICES CHECKED"));
    TIniFile(till.su->EOSDeclarationIni).WriteString(S("CURRENCY1"), S("EOS_CURRENCY_CODE"), S("USD"));
    till.be->StockPhotoPath = S("Photos\\Items");
    s = ReadPriceEnquirySettings(*till.be, *till.su);
    EXPECT_EQ(s.IdleMessage, S("PRICES CHECKED"));
    EXPECT_EQ(s.ForeignCurrencyCode, S("USD"));
    EXPECT_EQ(s.PhotoFolder, S("Photos\\Items"));
}

TEST(PriceEnquiryTexts, TheClockShowsEnglishMonthsAndTwelveHoursWhateverTheLocale) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case {
        QDateTime at;
        const char *text;
    };
    const Case cases[] = {
        {QDateTime(QDate(2026, 3, 10), QTime(9, 5, 7)), "10-Mar-2026 09:05:07 AM"},
        {QDateTime(QDate(2026, 3, 1), QTime(0, 0, 0)), "01-Mar-2026 12:00:00 AM"},
        {QDateTime(QDate(2026, 5, 2), QTime(12, 30, 0)), "02-May-2026 12:30:00 PM"},
        {QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)), "31-Dec-2026 11:59:59 PM"},
    };
    for (const Case &c : cases) EXPECT_EQ(PriceEnquiryClock(c.at), S(c.text));
    EXPECT_EQ(PriceEnquiryAmount(S("RM"), S("#,##0.00"), 1234.5), S("RM 1,234.50"));
    QLocale::setDefault(before);
}

TEST(PriceEnquiryReset, TheIdleMessageIsDueAtTheTickThatFindsElevenSecondsGone) {
    Clock::SetTicks(5000);
    TPriceEnquiryReset reset;
    EXPECT_FALSE(reset.Tick()) << "not started";
    reset.Start();
    for (int second = 1; second <= 10; ++second) {
        Clock::AdvanceTicks(1000);
        EXPECT_FALSE(reset.Tick()) << second;
    }
    Clock::AdvanceTicks(1000);
    EXPECT_TRUE(reset.Tick());
    EXPECT_FALSE(reset.Running());
    Clock::AdvanceTicks(1000);
    EXPECT_FALSE(reset.Tick()) << "once only";

    // A new answer starts the count again.
    reset.Start();
    Clock::AdvanceTicks(10000);
    EXPECT_FALSE(reset.Tick());
    reset.Start();
    Clock::AdvanceTicks(10000);
    EXPECT_FALSE(reset.Tick());
    Clock::AdvanceTicks(1000);
    EXPECT_TRUE(reset.Tick());
    Clock::SetTicks(-1);
}

} // namespace
