// The lists the transaction void and the recall pick a sale from: their
// columns and two-line headers, the shift and customer names looked up, the
// amounts as "###,##0.00", and the recall's search by the first remark.
#include "platform/Latin1.h"
#include "support/ScreenFormFixture.h"

#include "platform/data/Database.h"
#include "platform/forms/frm_LookupDlg.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

namespace {
// One column as the list's model describes it. The width is the model's own number, 20 for the
// receipt column for example, not the pixel width that the later tests measure in the grid.
struct Shown {
    QString title;
    int width;
};

// The columns as the grid shows them, in its order.
std::vector<Shown> Columns(TfrmLookupDlg &d) {
    std::vector<Shown> cols;
    for (const TDataSetModel::Column &c : d.Model()->Columns()) cols.push_back({c.Title, c.Width});
    return cols;
}

// The texts of the row of the list's current record, by field.
QString Cell(TfrmLookupDlg &d, const char *field) {
    // A missing column gives a marker text instead of an empty one. Otherwise the check that a
    // bill without a customer shows a blank cell would also pass if the column were gone.
    const int col = d.Model()->ColumnOfField(S(field));
    if (col < 0) return S("<no column>");
    // Reads the model's current row, so callers move the data set with Locate first. CellText
    // returns the displayed form, such as 1,234.50 for a stored 1234.5.
    return d.CellText(d.Model()->index(d.Model()->CurrentRow(), col));
}
} // namespace

// Fills the sales table before the form exists, then opens the void or recall list through its
// menu action. The action shows a modal window, so a ModalAnswer is set up beforehand; its
// callback copies what the window shows into locals, and the checks run on those after the window
// has closed.
class PickList : public ScreenFormFixture {
protected:
    QString Rights() const override { return S("POSLGI POSLGO TRVOID"); }

    void BeforeForm() override {
        TDatabase &db = *TDatabase::FindByAlias(S("DBData"));
        // Two concluded sales of this counter, one a shift each.
        const QString sale = S("Insert into POS_SALES (SALES_STORE, SALES_CTRNO, SALES_TRANSNO, SALES_RCPTNO, "
                               "SALES_STATUS, SALES_COMPLETE, SALES_NETSALES, SALES_SUBTOTALDISCMNY, "
                               "SALES_SUMDISCBYMNY, SALES_DATETIME, SALES_OPERID, SALES_SHIFT) values ('S01', 'C01', "
                               "?, ?, 'NS', 'T', ?, ?, ?, ?, 'C01', ?)");
        // The values after the two numbers are net sales, subtotal discount and item discount,
        // then date and shift. Sale 900 covers padding to two decimals (0.5 as 0.50, 12 as 12.00);
        // sale 901 with 1000000 needs two thousands separators and has the other shift.
        db.ExecSQL(sale, {900, 900, 1234.5, 0.5, 12, QDateTime(QDate(2026, 12, 14), QTime(9, 30)), S("S1")});
        db.ExecSQL(sale, {901, 901, 1000000, 0, 0, QDateTime(QDate(2026, 12, 14), QTime(15, 5)), S("S2")});
        // Three suspended bills of the store, the list ordered by their first
        // remark, not by their numbers.
        const QString suspended =
            S("Insert into POS_SALES (SALES_STORE, SALES_CTRNO, SALES_TRANSNO, SALES_RCPTNO, SALES_STATUS, "
              "SALES_NETSALES, SALES_DEPAMT, SALES_DATETIME, SALES_SUSPENDDATE, SALES_OPERID, SALES_SHIFT, "
              "SALES_CUSTOMERID, SALES_REMARK1, SALES_REMARK2) values ('S01', ?, ?, ?, 'SP', ?, ?, ?, ?, 'C01', "
              "'S1', ?, ?, 'TABLE 4')");
        const QDateTime at(QDate(2026, 12, 14), QTime(9, 45));
        // Net sales 1500 less deposit 500 gives the balance of 1,000.00 expected below. By number
        // the remarks run ZEBRA, APPLE, MANGO, so a list left in number order would be noticed.
        db.ExecSQL(suspended, {S("C01"), 910, 910, 1500, 500, at, at, S("M001"), S("ZEBRA")});
        // The null customer covers the bill whose customer description must stay blank.
        db.ExecSQL(suspended, {S("C01"), 911, 911, 20, 0, at, at, QVariant(), S("APPLE")});
        // This bill belongs to counter C02, which shows that the recall list covers the whole
        // store and not just the counter in use.
        db.ExecSQL(suspended, {S("C02"), 912, 912, 7.25, 0, at, at, S("S001"), S("MANGO")});
    }
    // The transaction number of the sale now on the screen, which tells whether a recalled bill
    // was really loaded.
    int HeaderTrans() { return Header().FieldByName(S("SALES_TRANSNO"))->AsInteger(); }
};

TEST_F(PickList, VoidListNamesTheShiftAndShowsAmountsWithTwoDecimals) {
    std::vector<Shown> cols;
    QString receipt, shift, net, subDiscount, itemDiscount, bigNet, searchBy;
    ModalAnswer<TfrmLookupDlg> list([&](TfrmLookupDlg &d) {
        cols = Columns(d);
        searchBy = d.cboSearchBy->currentData().toString();
        d.DataSet()->Locate(S("SALES_TRANSNO"), 900);
        receipt = Cell(d, "ReceiptNo");
        shift = Cell(d, "ShiftDesc");
        net = Cell(d, "SALES_NETSALES");
        subDiscount = Cell(d, "SALES_SUBTOTALDISCMNY");
        itemDiscount = Cell(d, "SALES_SUMDISCBYMNY");
        d.DataSet()->Locate(S("SALES_TRANSNO"), 901);
        // Joins amount and shift so that one comparison proves both come from the second sale's
        // row.
        bigNet = Cell(d, "SALES_NETSALES") + S(" ") + Cell(d, "ShiftDesc");
        // Closes the list without a pick; the status query at the end relies on this to show that
        // merely looking voids nothing.
        d.reject();
    });
    form->RunAction(S("Transaction Void"));
    ASSERT_TRUE(list.Ran()) << Messages().toStdString();

    const std::vector<std::pair<const char *, int>> expected{
        {"Receipt No.", 20}, {"Date / Time", 18},  {"Cashier", 10},      {"Shift", 20},
        {"Net Sales", 15},   {"Sub-Discount", 10}, {"Item Discount", 10}};
    // Stops the test on a different column count, since the loop below indexes cols by the
    // expected size.
    ASSERT_EQ(cols.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(cols[i].title, S(expected[i].first)) << i;
        EXPECT_EQ(cols[i].width, expected[i].second) << i;
    }
    EXPECT_EQ(searchBy, S("ReceiptNo"));
    // Compared with the sale's own formatting of number 900, so the test does not fix the receipt
    // layout itself.
    EXPECT_EQ(receipt, form->Sale().DisplayReceiptNo(900));
    EXPECT_EQ(shift, S("MORNING"));
    EXPECT_EQ(net, S("1,234.50"));
    EXPECT_EQ(subDiscount, S("0.50"));
    EXPECT_EQ(itemDiscount, S("12.00"));
    EXPECT_EQ(bigNet, S("1,000,000.00 EVENING"));
    EXPECT_EQ(Front(S("Select SALES_STATUS from POS_SALES where SALES_CTRNO = 'C01' and SALES_TRANSNO = 900"))
                  .toString()
                  .trimmed(),
              S("NS"));
}

TEST_F(PickList, RecallListShowsTheCustomerAndTwoLineHeadersAndSearchesByTheFirstRemark) {
    std::vector<Shown> cols;
    QStringList remarksInOrder, searchByItems;
    QString searchBy, customer, noCustomer, otherCounterCustomer, net, balance;
    bool twoLineHeader = false;
    int found = 0;
    // Two steps on the same window: the first only reads and leaves it open, the second searches
    // and accepts. Searching may move the current record, so the order and the cells are collected
    // before it.
    ModalAnswer<TfrmLookupDlg> list(std::vector<ModalAnswer<TfrmLookupDlg>::Step>{
        [&](TfrmLookupDlg &d) {
            cols = Columns(d);
            searchBy = d.cboSearchBy->currentData().toString();
            for (int i = 0; i < d.cboSearchBy->count(); ++i) searchByItems << d.cboSearchBy->itemText(i);
            QHeaderView *header = d.grdLookup->horizontalHeader();
            // Measured against the header's own font, so the check holds for whatever font size is
            // in use: at 15 pixels a line, the header must be at least 30 high.
            twoLineHeader = header->sizeHint().height() >= 2 * header->fontMetrics().height();
            TDataSet &ds = *d.DataSet();
            // Walking the list leaves the cursor at its end, which is why each cell read below is
            // preceded by a Locate.
            for (ds.First(); !ds.Eof(); ds.Next()) remarksInOrder << ds.FieldByName(S("SALES_REMARK1"))->AsString();
            ds.Locate(S("SALES_TRANSNO"), 911);
            noCustomer = Cell(d, "CustomerDesc");
            ds.Locate(S("SALES_TRANSNO"), 912);
            otherCounterCustomer = Cell(d, "CustomerDesc");
            ds.Locate(S("SALES_TRANSNO"), 910);
            customer = Cell(d, "CustomerDesc");
            net = Cell(d, "SALES_NETSALES");
            balance = Cell(d, "ActualPaid");
            // The last Locate stood on bill 910, the very one the search should find. Going back
            // to the first row, APPLE, means that only a working search can reach ZEBRA.
            ds.First();
        },
        [&](TfrmLookupDlg &d) {
            // Lower case and only the start of the remark, so the search has to match ZEBRA by
            // prefix and regardless of case.
            d.edtSearchChr->setText(S("zeb"));
            d.Search();
            // Read before the window is accepted, to keep what the search found apart from what
            // the recall then loaded.
            found = d.DataSet()->FieldByName(S("SALES_TRANSNO"))->AsInteger();
            d.PressOK();
        }});
    form->RunAction(S("Recall"));
    ASSERT_TRUE(list.Ran()) << Messages().toStdString();

    // The search field leads the grid; the others follow in their order.
    const std::vector<std::pair<const char *, int>> expected{{"Remark1", 15},
                                                             {"Counter", 8},
                                                             {"Cashier", 8},
                                                             {"Receipt\nNo.", 15},
                                                             {"Suspend\nDate", 20},
                                                             {"Customer", 6},
                                                             {"Customer Description", 40},
                                                             {"Net\nSales", 10},
                                                             {"Balance", 10},
                                                             {"Remark2", 15},
                                                             {"Remark3", 15}};
    ASSERT_EQ(cols.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(cols[i].title, S(expected[i].first)) << i;
        EXPECT_EQ(cols[i].width, expected[i].second) << i;
    }
    EXPECT_TRUE(twoLineHeader);
    // The grid title breaks this name over two lines, but the search box must offer it on one line
    // with a space.
    EXPECT_TRUE(searchByItems.contains(S("Receipt No."))) << searchByItems.join(S("|")).toStdString();
    EXPECT_EQ(searchBy, S("SALES_REMARK1"));
    EXPECT_EQ(remarksInOrder, (QStringList{S("APPLE"), S("MANGO"), S("ZEBRA")}));
    EXPECT_EQ(customer, S("ALICE TAN"));
    EXPECT_EQ(noCustomer, QString());
    EXPECT_EQ(otherCounterCustomer, S("BENSON TRADING"));
    EXPECT_EQ(net, S("1,500.00"));
    EXPECT_EQ(balance, S("1,000.00"));

    // The search found the bill by its remark, and that bill came back.
    EXPECT_EQ(found, 910);
    EXPECT_EQ(HeaderTrans(), 910) << Messages().toStdString();
    // The list is back in its own order for its other users.
    EXPECT_EQ(form->Sale().tblSalesSdw.IndexFieldNames(), S("SALES_STORE;SALES_CTRNO;SALES_TRANSNO;SALES_OPERID"));
    // The customer description is a field needed by the list alone and must be gone from the
    // shared table once the list has closed.
    EXPECT_EQ(form->Sale().tblSalesSdw.FindField(S("CustomerDesc")), nullptr);
}

// Every title of the recall list reads whole, each line of a two-line one
// too, and the list offers OK and Cancel only.
TEST_F(PickList, RecallListTitlesAreWholeAndOnlyOkAndCancelShow) {
    QStringList cutTitles, shownButtons;
    ModalAnswer<TfrmLookupDlg> list([&](TfrmLookupDlg &d) {
        QHeaderView *header = d.grdLookup->horizontalHeader();
        const QFontMetrics fm(header->font());
        for (int i = 0; i < header->count(); ++i) {
            const QString title = d.Model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            // Each line is measured by itself because a broken title needs only the width of its
            // longest line: "Receipt\nNo." must fit "Receipt", not both words side by side.
            for (const QString &line : title.split(QLatin1Char('\n')))
                if (fm.horizontalAdvance(line) > header->sectionSize(i)) cutTitles << line;
        }
        // findChildren also returns hidden buttons, so visibility is tested here, while the window
        // is still open.
        for (QPushButton *b : d.findChildren<QPushButton *>())
            if (b->isVisible()) shownButtons << b->text();
        d.reject();
    });
    form->RunAction(S("Recall"));
    ASSERT_TRUE(list.Ran()) << Messages().toStdString();
    EXPECT_EQ(cutTitles, QStringList()) << cutTitles.join(S("|")).toStdString();
    EXPECT_EQ(shownButtons, (QStringList{S("&OK"), S("&Cancel")}));
}

// On the displays the tills have, every value of the recall list reads
// whole in its column: the dates, the names and the amounts.
TEST_F(PickList, RecallListShowsItsValuesWholeAt800x600And1024x768) {
    QStringList cut;
    ModalAnswer<TfrmLookupDlg> list([&](TfrmLookupDlg &d) {
        QTableView *grid = d.grdLookup;
        // Text in a cell is drawn with the style's focus margin plus one pixel on both sides. With
        // a margin of 3 that is 2 * (3 + 1) = 8 pixels, which the column must have beyond the
        // text.
        const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
        // Lifts any upper size limit on the window, which would otherwise clamp the resize below
        // and leave the larger display untested.
        d.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        for (const QSize size : {QSize(800, 600), QSize(1024, 768)}) {
            // Keeps the window 16 pixels smaller than the display each way, so 784 by 584 and 1008
            // by 752.
            d.resize(size - QSize(16, 16));
            // Lets the pending resize and layout events run, so that the column widths measured
            // next belong to the new size.
            QApplication::processEvents();
            const QFontMetrics fm(grid->font());
            for (int c = 0; c < d.Model()->columnCount(); ++c)
                for (int r = 0; r < d.Model()->rowCount(); ++r) {
                    const QString text = d.CellText(d.Model()->index(r, c));
                    // A value that does not fit is recorded with the display width in front, so a
                    // failure tells at which size it was cut.
                    if (fm.horizontalAdvance(text) + margins > grid->columnWidth(c))
                        cut << QString::number(size.width()) + S(": ") + text;
                }
        }
        d.reject();
    });
    form->RunAction(S("Recall"));
    ASSERT_TRUE(list.Ran()) << Messages().toStdString();
    EXPECT_EQ(cut, QStringList()) << cut.join(S("|")).toStdString();
}
