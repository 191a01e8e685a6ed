// The item searches of the real sales screen, started by their touch codes
// 0203 to 0211 and by their menu items, their windows answered as a cashier
// answers them: a row picked, or text typed into the search field and the
// first row found taken. The pick is rung up behind the typed quantity.
#include "platform/Latin1.h"
#include "support/ScreenFormFixture.h"

#include "platform/data/DataSet.h"
#include "shell/RightsCheck.h"
#include "platform/forms/frm_LookupDlg.h"
#include "shell/u_SysUtil.h"
#include "support/OverrideAnswers.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

const QString kWater = S("9555000010012");
const QString kChocolate = S("9555000010043"); // department D02

// Answers the search-and-pick windows that open one after another, each
// with the next answer (none left: closed without a pick), and records
// their captions and the rows they offered.
class LookupAnswers {
public:
    using Answer = std::function<void(TfrmLookupDlg &)>;
    explicit LookupAnswers(std::vector<Answer> answers) : m_answers(std::move(answers)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start(20);
    }
    QStringList captions;
    std::vector<QStringList> rows; // the bar code or code of every row, a window each

private:
    void Tick() {
        auto *dlg = qobject_cast<TfrmLookupDlg *>(QApplication::activeModalWidget());
        if (!dlg || dlg == m_last) return;
        m_last = dlg;
        captions << dlg->windowTitle();
        QStringList offered;
        TDataSet *ds = dlg->DataSet();
        const QString field = ds && ds->FindField(S("M_BARCODE")) ? S("M_BARCODE") : S("M_CODE");
        if (ds && ds->Active())
            for (ds->First(); !ds->Eof(); ds->Next()) offered << ds->FieldByName(field)->AsString().trimmed();
        rows.push_back(offered);
        const size_t i = captions.size() - 1;
        if (i < m_answers.size() && m_answers[i])
            m_answers[i](*dlg);
        else
            dlg->reject();
    }
    std::vector<Answer> m_answers;
    QPointer<TfrmLookupDlg> m_last;
    QTimer m_timer;
};

// Types the text into the window's search field, searches and takes the
// first row found.
LookupAnswers::Answer Search(const QString &text) {
    return [text](TfrmLookupDlg &dlg) {
        dlg.edtSearchChr->setText(text);
        dlg.Search();
        dlg.PressOK();
    };
}
LookupAnswers::Answer Pick(const QString &field, const QString &value) {
    return [field, value](TfrmLookupDlg &dlg) {
        if (dlg.DataSet()->Locate(field, value))
            dlg.PressOK();
        else
            dlg.reject();
    };
}

class ItemSearchScreen : public ScreenFormFixture {
protected:
    QString Rights() const override { return S("POSLGI POSLGO SEARCH"); }
    bool FormAtSetUp() const override { return false; }
    bool Touch() const override { return touch; }
    void BeforeForm() override {
        Keep(SysSettings().Devices.EnableTOVLog);
        Keep(SysSettings().Devices.TOVLogFileName);
        SysSettings().Devices.EnableTOVLog = true;
        SysSettings().Devices.TOVLogFileName = S("Log/TOV.txt");
    }
    bool Logged(const QString &caption) const {
        QFile f(SysSettings().Paths.AppPath + S("Log/TOV.txt"));
        // The TOV log keeps the first 30 characters of an entry.
        return f.open(QIODevice::ReadOnly) &&
               QString::fromUtf8(f.readAll()).contains((S("Login To ") + caption).left(30));
    }
    void TypeIntoEntry(const QString &text) {
        form->EntryField()->setText(text);
        Settle();
    }
    QString LineText(const char *field) { return Lines().FieldByName(S(field))->AsString().trimmed(); }

    bool touch = true;
};

struct CodeCase {
    const char *code;
    const char *caption;
    // The answers in turn: a pick in the master's window, then the typed
    // search of the item list (or the bar-code list).
    const char *master;
    const char *search;
    QStringList captions;
};

const CodeCase kCodeCases[] = {
    {"0203", "Search Item By Code", nullptr, "9555000010012", {S("Item Selection 1")}},
    {"0204", "Search Item By Short Desc", nullptr, "MINERAL WATER 5", {S("Item Selection 1")}},
    {"0205", "Search Item By Long Desc", nullptr, "500ML BOTTLE", {S("Item Selection 1")}},
    {"0206", "Search Item By Other Desc", nullptr, "MINERAL WAT", {S("Item Selection 1")}},
    {"0207", "Search Item By Group", "G01", "9555000010012", {S("Search Item By Group "), S("Item Selection 1")}},
    {"0208", "Search Item By Category", "C01", "9555000010012", {S("Search Item By Category "), S("Item Selection 1")}},
    {"0209",
     "Search Item By Department",
     "D01",
     "9555000010012",
     {S("Search Item By Department "), S("Item Selection 1")}},
    {"0210", "Search Item By Brand", "B01", "9555000010012", {S("Search Item By Brand "), S("Item Selection 1")}},
    {"0211", "Search Item By Multiple Barcode", nullptr, "010999", {S("Search Item By Multiple Barcode")}},
};

class ItemSearchCodes : public ItemSearchScreen, public ::testing::WithParamInterface<CodeCase> {};

// Each touch code runs its search; the text typed into the item list's
// search field is looked for in the column of that search, and the item
// found comes in three times.
TEST_P(ItemSearchCodes, TheTouchCodeRunsItsSearchAndRingsThePick) {
    const CodeCase &c = GetParam();
    MakeForm();
    std::vector<LookupAnswers::Answer> answers;
    if (c.master) answers.push_back(Pick(S("M_CODE"), S(c.master)));
    answers.push_back(Search(S(c.search)));
    LookupAnswers windows(answers);
    TypeIntoEntry(S("3*"));
    form->execFunction(S(c.code));
    Settle();

    EXPECT_EQ(windows.captions, c.captions);
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    EXPECT_EQ(LineText("SDTL_PLUNO"), S("1001"));
    EXPECT_DOUBLE_EQ(Lines().FieldByName(S("SDTL_QTY"))->AsFloat(), 3);
    EXPECT_EQ(form->EntryField()->text(), QString());
    EXPECT_TRUE(Logged(S(c.caption)));
}

INSTANTIATE_TEST_SUITE_P(Codes, ItemSearchCodes, ::testing::ValuesIn(kCodeCases),
                         [](const auto &info) { return std::string(info.param.code); });

// The item list after a department was picked holds that department's
// items only.
TEST_F(ItemSearchScreen, TheDepartmentsItemListHoldsOnlyItsItems) {
    touch = false;
    MakeForm();
    LookupAnswers windows({Pick(S("M_CODE"), S("D02")), Search(kChocolate)});
    TypeIntoEntry(S("2*"));
    ASSERT_TRUE(form->RunAction(S("Search Item By Department")));
    Settle();
    ASSERT_EQ(windows.rows.size(), 2u) << Messages().toStdString();
    EXPECT_TRUE(windows.rows[1].contains(kChocolate));
    EXPECT_FALSE(windows.rows[1].contains(kWater));
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    EXPECT_EQ(LineText("SDTL_BARCODE"), kChocolate);
    EXPECT_DOUBLE_EQ(Lines().FieldByName(S("SDTL_QTY"))->AsFloat(), 2);
}

// The search picture beside the code field runs the search by long
// description as its menu item does: the text typed into the list is looked
// for in the long description.
TEST_F(ItemSearchScreen, TheSearchPictureSearchesByLongDescription) {
    touch = false;
    MakeForm();
    LookupAnswers windows({Search(S("500ML BOTTLE"))});
    TypeIntoEntry(S("2*"));
    QTest::mouseClick(form->Image2, Qt::LeftButton);
    Settle();
    EXPECT_EQ(windows.captions, QStringList{S("Item Selection 1")});
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    EXPECT_EQ(LineText("SDTL_PLUNO"), S("1001"));
    EXPECT_DOUBLE_EQ(Lines().FieldByName(S("SDTL_QTY"))->AsFloat(), 2);
    EXPECT_TRUE(Logged(S("Search Item By Long Desc")));
}

// The item list shows its prices by the amount picture, standing right,
// and every value of its columns whole.
TEST_F(ItemSearchScreen, TheItemListShowsPricesByTheAmountPicture) {
    touch = false;
    MakeForm();
    QString water, bread;
    bool right = false;
    QStringList cut;
    LookupAnswers windows({[&](TfrmLookupDlg &d) {
        TDataSetModel *m = d.Model();
        const int price = m->ColumnOfField(S("M_PRICE"));
        const int code = m->ColumnOfField(S("M_BARCODE"));
        ASSERT_GE(price, 0);
        ASSERT_GE(code, 0);
        for (int r = 0; r < m->rowCount(); ++r) {
            const QString barcode = m->index(r, code).data().toString().trimmed();
            if (barcode == kWater) water = d.CellText(m->index(r, price));
            if (barcode == S("9555000010029")) bread = d.CellText(m->index(r, price));
        }
        right = m->index(0, price).data(Qt::TextAlignmentRole).toInt() == int(Qt::AlignRight | Qt::AlignVCenter);
        const QFontMetrics fm(d.grdLookup->font());
        for (int c = 0; c < m->columnCount(); ++c)
            for (int r = 0; r < m->rowCount(); ++r)
                if (fm.horizontalAdvance(d.CellText(m->index(r, c))) > d.grdLookup->columnWidth(c))
                    cut << d.CellText(m->index(r, c));
        d.reject();
    }});
    ASSERT_TRUE(form->RunAction(S("Search Item By Long Desc")));
    Settle();
    ASSERT_EQ(windows.captions.size(), 1) << Messages().toStdString();
    EXPECT_EQ(water, S("1.50"));
    EXPECT_EQ(bread, S("3.20"));
    EXPECT_TRUE(right);
    EXPECT_EQ(cut, QStringList()) << cut.join(S("|")).toStdString();
}

// Items looked up by PLU code: the list searches the item's own PLU code.
TEST_F(ItemSearchScreen, ThePluListSearchesThePluCode) {
    touch = false;
    SysSettings().Paths.KelvIniFile->WriteInteger(S("FRONT POS SETTING"), S("DEFAULT CODE"), 0);
    MakeForm();
    LookupAnswers windows({Search(S("1002"))});
    ASSERT_TRUE(form->RunAction(S("Search Item By Code")));
    Settle();
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    EXPECT_EQ(LineText("SDTL_PLUNO"), S("1002"));
}

// Without SEARCH, and the supervisor refusing, the key opens no window
// and rings nothing.
TEST_F(ItemSearchScreen, ARefusedSearchRightRingsNothing) {
    MakeForm();
    SysSettings().Session.UserRights = QStringList{S("POSLGI POSLGO")};
    QStringList asked;
    AnswerOverrides([&](const QString &, const QString &code, QString &) {
        asked << code;
        return false;
    });
    LookupAnswers windows({Search(kWater)});
    TypeIntoEntry(S("3*"));
    form->execFunction(S("0203"));
    Settle();
    EXPECT_EQ(asked, QStringList{S("SEARCH")});
    EXPECT_TRUE(windows.captions.isEmpty());
    EXPECT_EQ(Lines().RecordCount(), 0);
    EXPECT_TRUE(script.Texts().contains(S("Invalid User Level On Module Access !"))) << Messages().toStdString();
    EXPECT_EQ(form->EntryField()->text(), S("3*"));
}

// While the busy label shows text no search opens; once it is emptied the
// same key works.
TEST_F(ItemSearchScreen, TheBusyLabelBlocksTheKeys) {
    MakeForm();
    LookupAnswers windows({Search(S("010999"))});
    form->LabelErr->setText(S("Get Data ..."));
    form->execFunction(S("0211"));
    Settle();
    EXPECT_TRUE(windows.captions.isEmpty());
    EXPECT_FALSE(Logged(S("Search Item By Multiple Barcode")));

    form->LabelErr->clear();
    form->execFunction(S("0211"));
    Settle();
    EXPECT_EQ(windows.captions, QStringList{S("Search Item By Multiple Barcode")});
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    EXPECT_EQ(LineText("SDTL_PLUNO"), S("1001"));
}

// The quantity-only entry drops the item list down at the sale's level.
TEST_F(ItemSearchScreen, AQuantityAndAStarDropTheListDown) {
    touch = false;
    MakeForm();
    {
        LookupAnswers windows({Search(S("WHITE BREAD"))});
        form->lcdSearchCode->setText(S("4*"));
        QTest::keyClick(form->lcdSearchCode, Qt::Key_Return);
        Settle();
        EXPECT_EQ(windows.captions, QStringList{S("Item Selection 1")});
        ASSERT_EQ(Lines().RecordCount(), 0) << "the list searches the bar code, not the description";
    }
    LookupAnswers again({Search(S("9555000010029"))});
    form->lcdSearchCode->setText(S("4*"));
    QTest::keyClick(form->lcdSearchCode, Qt::Key_Return);
    Settle();
    ASSERT_EQ(Lines().RecordCount(), 1) << Messages().toStdString();
    EXPECT_EQ(LineText("SDTL_PLUNO"), S("1002"));
    EXPECT_DOUBLE_EQ(Lines().FieldByName(S("SDTL_QTY"))->AsFloat(), 4);
}

} // namespace
