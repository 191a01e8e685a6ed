// The item searches on the demo till: each search's windows answered by the
// test (the window's caption and rows recorded, a row picked by its field),
// the pick entered behind the typed quantity and rung up through the code
// entry; the right "SEARCH", the busy label and the restriction of the item
// list to a group, bound and never written into the statement.
#include "platform/Latin1.h"
#include "support/ScreenLogicFixture.h"

#include "platform/Errors.h"
#include "platform/data/DataSet.h"
#include "promotions/dm_FCustomer.h"
#include "screen/ItemSearch.h"
#include "platform/data/LookupRoutines.h"
#include "support/OverrideAnswers.h"

#include <QFile>
#include <QSet>

namespace {

const QString kWater = S("9555000010012");
const QString kChocolate = S("9555000010043");

using screen::TItemSearchKind;

// One window of a search as the test answers it.
struct Window {
    QString caption;
    QString firstColumn; // the column the window searches on
    QStringList rows;    // the picked-by field of every row
    QString sql;         // the statement as it ran
};

class ItemSearch : public ScreenLogicFixture {
protected:
    QString Rights() const override { return S("SEARCH"); }

    void SetUp() override {
        Keep(SysSettings().Devices.EnableTOVLog);
        Keep(SysSettings().Devices.TOVLogFileName);
        ScreenLogicFixture::SetUp();
        SysSettings().Devices.EnableTOVLog = true;
        SysSettings().Devices.TOVLogFileName = S("Log/TOV.txt");
        search = std::make_unique<screen::TItemSearch>(*screen, dialogs);
        dialogs.pickFromLookup = [this](TLookupSpec &spec) {
            Window w;
            w.caption = spec.Settings.Caption;
            if (!spec.Settings.Selected.isEmpty())
                w.firstColumn = ParseLookupColumn(spec.Settings.Selected[0]).FieldName;
            if (auto *q = dynamic_cast<TQuery *>(spec.LookupTable)) w.sql = q->SQL();
            const size_t step = windows.size();
            const auto &[field, value] = step < picks.size() ? picks[step] : std::pair<QString, QString>{};
            if (!field.isEmpty() && spec.LookupTable->FindField(field))
                for (spec.LookupTable->First(); !spec.LookupTable->Eof(); spec.LookupTable->Next())
                    w.rows << spec.LookupTable->FieldByName(field)->AsString().trimmed();
            windows.push_back(w);
            if (field.isEmpty()) return false;
            return spec.LookupTable->Locate(field, value);
        };
    }
    void TearDown() override {
        search.reset();
        ScreenLogicFixture::TearDown();
    }

    QString Messages() const { return script.Texts().join(S(" | ")); }
    // The TOV log keeps the first 30 characters of an entry.
    bool Logged(const QString &caption) const { return Tov().contains((S("Login To ") + caption).left(30)); }
    QString LineText(const char *field) { return Lines().FieldByName(S(field))->AsString().trimmed(); }
    double LineNum(const char *field) { return Lines().FieldByName(S(field))->AsFloat(); }
    QStringList Captions() const {
        QStringList c;
        for (const Window &w : windows) c << w.caption;
        return c;
    }

    std::unique_ptr<screen::TItemSearch> search;
    // The answer of each window in turn: the field and value of the row to
    // pick; an empty field closes the window without a pick.
    std::vector<std::pair<QString, QString>> picks;
    std::vector<Window> windows;
};

struct KindCase {
    const char *name;
    TItemSearchKind kind;
    // The windows' answers in turn (field, value) and their captions.
    std::vector<std::pair<const char *, const char *>> picks;
    QStringList captions;
    const char *searchedColumn; // of the item list; empty without one
};

const KindCase kKindCases[] = {
    {"Code", TItemSearchKind::Code, {{"M_BARCODE", "9555000010012"}}, {S("Item Selection 1")}, "M_BARCODE"},
    {"ShortDesc",
     TItemSearchKind::ShortDesc,
     {{"M_SHORTDESC", "MINERAL WATER 500ML"}},
     {S("Item Selection 1")},
     "M_SHORTDESC"},
    {"LongDesc",
     TItemSearchKind::LongDesc,
     {{"M_DESC", "MINERAL WATER 500ML BOTTLE"}},
     {S("Item Selection 1")},
     "M_DESC"},
    {"OtherDesc", TItemSearchKind::OtherDesc, {{"M_ODESC", "MINERAL WATER"}}, {S("Item Selection 1")}, "M_ODESC"},
    {"Group",
     TItemSearchKind::Group,
     {{"M_CODE", "G01"}, {"M_BARCODE", "9555000010012"}},
     {S("Search Item By Group "), S("Item Selection 1")},
     "M_BARCODE"},
    {"Category",
     TItemSearchKind::Category,
     {{"M_CODE", "C01"}, {"M_BARCODE", "9555000010012"}},
     {S("Search Item By Category "), S("Item Selection 1")},
     "M_BARCODE"},
    {"Department",
     TItemSearchKind::Department,
     {{"M_CODE", "D01"}, {"M_BARCODE", "9555000010012"}},
     {S("Search Item By Department "), S("Item Selection 1")},
     "M_BARCODE"},
    {"Brand",
     TItemSearchKind::Brand,
     {{"M_CODE", "B01"}, {"M_BARCODE", "9555000010012"}},
     {S("Search Item By Brand "), S("Item Selection 1")},
     "M_BARCODE"},
    // The water's second bar code.
    {"MultipleBarcode",
     TItemSearchKind::MultipleBarcode,
     {{"M_BARCODE", "9555000010999"}},
     {S("Search Item By Multiple Barcode")},
     ""},
};

class ItemSearchKinds : public ItemSearch, public ::testing::WithParamInterface<KindCase> {};

// Each search picks the water and rings it three times, the "3*" typed
// before the search staying in front of the pick.
TEST_P(ItemSearchKinds, PicksAnItemAndRingsItWithTheTypedQuantity) {
    const KindCase &c = GetParam();
    for (const auto &[field, value] : c.picks) picks.emplace_back(S(field), S(value));
    entry = S("3*");
    search->Run(c.kind, true);

    EXPECT_EQ(Captions(), c.captions);
    if (*c.searchedColumn) {
        EXPECT_EQ(windows.back().firstColumn, S(c.searchedColumn));
    }
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    EXPECT_EQ(LineText("SDTL_PLUNO"), S("1001"));
    EXPECT_DOUBLE_EQ(LineNum("SDTL_QTY"), 3);
    EXPECT_EQ(entry, QString()) << "the code entry empties the field";
    EXPECT_TRUE(Logged(screen::ItemSearchCaption(c.kind)));
    EXPECT_FALSE(search->SearchRunning());
    EXPECT_EQ(dmFCustomer->ItemLookupFilter, QString());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ItemSearchKinds, ::testing::ValuesIn(kKindCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The list of a department holds its items and no other; the picked code is
// bound, so a code with a quote is just a code.
TEST_F(ItemSearch, TheItemListHoldsOnlyThePickedGroupsItems) {
    App(S("insert into MAS_DEPARTMENT (M_CODE, M_DESC) values ('D''9', 'QUOTED')"));
    App(S("update MAS_STOCK set M_DEPARTMENT = 'D''9' where M_PLULINKID = '1004-1004'"));
    for (const char *department : {"D02", "D'9"}) {
        windows.clear();
        // The item list is closed without a pick: only its rows are wanted.
        picks = {{S("M_CODE"), S(department)}, {S("M_BARCODE"), QString()}};
        search->Run(TItemSearchKind::Department, true);
        ASSERT_EQ(windows.size(), 2u) << department << " " << Messages().toStdString();

        TQuery expected(S("qExpected"));
        expected.DatabaseName = S("dbGavApp");
        expected.SetSQL(S("select s.M_BARCODE from MAS_STOCK s join MAS_STOCK_PRICE p on p.M_PLULINKID = "
                          "s.M_PLULINKID where s.M_DEPARTMENT = :d and p.M_LEVEL = '1' and p.M_QTY = 1 and "
                          "p.M_OFQTY = 1"));
        expected.ParamByName(S("d"))->SetAsString(S(department));
        expected.Open();
        QSet<QString> want;
        for (expected.First(); !expected.Eof(); expected.Next())
            want << expected.FieldByName(S("M_BARCODE"))->AsString().trimmed();
        const QStringList &rows = windows[1].rows;
        EXPECT_EQ(QSet<QString>(rows.begin(), rows.end()), want) << department;
        EXPECT_FALSE(want.isEmpty()) << department;
        EXPECT_FALSE(windows[1].sql.contains(S(department))) << windows[1].sql.toStdString();
        EXPECT_EQ(Lines().RecordCount(), 0);
        EXPECT_EQ(dmFCustomer->ItemLookupFilter, QString());
    }
    // Back on the whole list afterwards: the chocolate of D'9 is offered
    // again beside the water of D01.
    windows.clear();
    picks = {{S("M_BARCODE"), kChocolate}};
    search->Run(TItemSearchKind::Code, true);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_TRUE(windows[0].rows.contains(kWater));
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    EXPECT_EQ(LineText("SDTL_BARCODE"), kChocolate);
}

// The list shows the sale's price level and the items' prices at it.
TEST_F(ItemSearch, TheItemListIsPricedAtTheSalesLevel) {
    EnsureEdit(till->sale->tblSales);
    till->sale->tblSales.FieldByName("SALES_PRICELVL")->SetAsString(S("2"));
    double price = 0;
    QString caption;
    dialogs.pickFromLookup = [&](TLookupSpec &spec) {
        caption = spec.Settings.Caption;
        if (!spec.LookupTable->Locate(S("M_BARCODE"), kWater)) return false;
        price = spec.LookupTable->FieldByName(S("M_PRICE"))->AsFloat();
        return false;
    };
    search->Run(TItemSearchKind::Code, true);
    EXPECT_EQ(caption, S("Item Selection 2"));
    EXPECT_DOUBLE_EQ(price, 1.40);
}

// Without SEARCH and without the supervisor the search stops after its
// log line: no window, no line, the typed quantity left in the field.
TEST_F(ItemSearch, ARefusedRightRingsNothing) {
    SysSettings().Session.UserRights = QStringList{S("POSLGI")};
    QStringList asked;
    AnswerOverrides([&](const QString &, const QString &code, QString &) {
        asked << code;
        return false;
    });
    picks = {{S("M_BARCODE"), kWater}};
    entry = S("3*");
    EXPECT_TRUE(Aborted([&] { search->Run(TItemSearchKind::ShortDesc, true); }));
    EXPECT_EQ(asked, QStringList{S("SEARCH")});
    EXPECT_TRUE(windows.empty());
    EXPECT_EQ(Lines().RecordCount(), 0);
    EXPECT_EQ(entry, S("3*"));
    EXPECT_TRUE(Logged(S("Search Item By Short Desc")));
    EXPECT_FALSE(search->SearchRunning());

    // Called by another routine, neither the log nor the right.
    search->Run(TItemSearchKind::Code, false);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(Lines().RecordCount(), 1);
    EXPECT_EQ(Tov().count(S("Login To ")), 1);
}

// While the busy label shows text (an entry in progress) a search does
// nothing at all; blanks are no text.
TEST_F(ItemSearch, TheBusyLabelBlocksTheSearches) {
    picks = {{S("M_BARCODE"), kWater}, {S("M_BARCODE"), kWater}};
    view.busyLabel = S("<< BUSY >>");
    search->Run(TItemSearchKind::Code, true);
    view.busyLabel = S("   ");
    screen->BusyLabel = S("Get Data ...");
    search->Run(TItemSearchKind::MultipleBarcode, true);
    EXPECT_TRUE(windows.empty());
    EXPECT_EQ(Lines().RecordCount(), 0);
    EXPECT_FALSE(Tov().contains(S("Login To ")));

    screen->BusyLabel.clear();
    search->Run(TItemSearchKind::Code, true);
    EXPECT_EQ(windows.size(), 1u);
    EXPECT_EQ(Lines().RecordCount(), 1);
}

// The pick goes through the code entry as an Enter: a typed quantity the
// entry refuses rings nothing; a closed window enters nothing.
TEST_F(ItemSearch, ThePickMeetsTheCodeEntrysChecks) {
    picks = {{S("M_BARCODE"), kWater}};
    entry = S("0*");
    search->Run(TItemSearchKind::Code, true);
    EXPECT_EQ(Lines().RecordCount(), 0);
    EXPECT_TRUE(script.Texts().contains(S("Invalid Quantity !"))) << Messages().toStdString();

    windows.clear();
    picks = {{QString(), QString()}};
    entry = S("2*");
    search->Run(TItemSearchKind::LongDesc, true);
    EXPECT_EQ(windows.size(), 1u);
    EXPECT_EQ(entry, S("2*"));
    EXPECT_EQ(Lines().RecordCount(), 0);

    // A group window closed without a pick opens no item list.
    windows.clear();
    picks = {{QString(), QString()}};
    search->Run(TItemSearchKind::Brand, true);
    EXPECT_EQ(Captions(), QStringList{S("Search Item By Brand ")});
    EXPECT_EQ(dmFCustomer->ItemLookupFilter, QString());
}

// The column a description search looks in changes places with the first;
// a list too short for it stays as it is.
TEST(ItemSearchColumns, TheSearchedColumnComesFirst) {
    QList<TColumnDef> list;
    for (const char *f :
         {"M_BARCODE", "M_SHORTDESC", "M_PRICE", "M_SALEUNIT", "M_SHELF", "M_REMARK", "M_DESC", "M_ODESC"})
        list << TColumnDef{S(f), 10, S(f), QString()};
    auto fields = [](const QList<TColumnDef> &l) {
        QStringList f;
        for (const TColumnDef &c : l) f << c.field;
        return f;
    };
    EXPECT_EQ(fields(screen::SearchColumnsFor(TItemSearchKind::Code, list)), fields(list));
    EXPECT_EQ(fields(screen::SearchColumnsFor(TItemSearchKind::ShortDesc, list)).mid(0, 2),
              (QStringList{S("M_SHORTDESC"), S("M_BARCODE")}));
    const QStringList longDesc = fields(screen::SearchColumnsFor(TItemSearchKind::LongDesc, list));
    EXPECT_EQ(longDesc[0], S("M_DESC"));
    EXPECT_EQ(longDesc[6], S("M_BARCODE"));
    EXPECT_EQ(fields(screen::SearchColumnsFor(TItemSearchKind::OtherDesc, list))[0], S("M_ODESC"));
    EXPECT_EQ(fields(screen::SearchColumnsFor(TItemSearchKind::OtherDesc, list.mid(0, 5))), fields(list.mid(0, 5)));
}

} // namespace
