/*
 * Lets the user search stock balances by one of five options, shows the result in a grid and hands
 * back the chosen item. The radio buttons, range boxes and search field are gathered by
 * CurrentSearch; RunSearch gives that to m_enquiry, whose query qryStkBalance is then attached to
 * m_model for the grid. Grid and query share one current row, kept in step by two connections, and
 * Chosen reads the item from it. ChooseItem wraps this in a modal call. The model must let go of
 * the query before the query is refilled or destroyed.
 */
#include "stock/forms/dlg_StkBal.h"

#include "devices/TillContext.h"
#include "platform/Errors.h"
#include "platform/data/DataSetModel.h"
#include "platform/data/Field.h"
#include "platform/ui/UiService.h"
#include "shell/u_SysUtil.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QString Sd(const char *s) { return QString::fromLatin1(s); }

// The grey of an input that cannot be used now, the white of one that can.
void PaintInput(QWidget *w, bool white) { w->setStyleSheet(white ? Sd("background:white") : Sd("background:#d4d0c8")); }

// A range look-up: the box shows the code, its list the code with the
// description and the other description.
void FillRangeLookup(QComboBox *box, const std::vector<TStkBalRangeCode> &codes) {
    auto *model = new QStandardItemModel(int(codes.size()), 3, box);
    model->setHorizontalHeaderLabels({Sd("Code"), Sd("Description"), Sd("Other Description")});
    for (int row = 0; row < int(codes.size()); ++row) {
        const TStkBalRangeCode &c = codes[size_t(row)];
        auto *code = new QStandardItem(c.Code);
        // CurrentSearch reads the code through currentData(), whose default role is UserRole.
        code->setData(c.Code, Qt::UserRole);
        model->setItem(row, 0, code);
        model->setItem(row, 1, new QStandardItem(c.Desc));
        model->setItem(row, 2, new QStandardItem(c.ODesc));
    }
    box->setModel(model);
    auto *list = new QTableView(box);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->hide();
    list->setShowGrid(false);
    box->setView(list);
    // The columns can be measured only now: setView has just given the list the box's model.
    list->resizeColumnsToContents();
    list->horizontalHeader()->setStretchLastSection(true);
    // The popup would otherwise be no wider than the box and cut the descriptions off; the scroll
    // bar's width and 4 pixels are added to the columns.
    list->setMinimumWidth(list->horizontalHeader()->length() + list->verticalScrollBar()->sizeHint().width() + 4);
}

} // namespace

TdlgStkBal::TdlgStkBal(const TTillContext &till, QWidget *parent) : QDialog(parent), m_till(till), m_enquiry(till) {
    setObjectName(Sd("dlgStkBal"));
    setWindowTitle(Sd("Stock Balance Enquiry"));
    auto *root = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    auto *rgSearch = new QGroupBox(Sd("Search By"), this);
    rgSearch->setObjectName(Sd("rgSearch"));
    auto *searchRows = new QVBoxLayout(rgSearch);
    auto *searchGroup = new QButtonGroup(this);
    const QStringList captions = StkBalSearchCaptions();
    // The button's index is the option number that SearchOption returns and the settings file
    // keeps, so the order of the captions must match it.
    for (int i = 0; i < 5; ++i) {
        rbSearch[i] = new QRadioButton(captions.at(i), rgSearch);
        rbSearch[i]->setObjectName(Sd("rbSearch%1").arg(i));
        searchGroup->addButton(rbSearch[i], i);
        searchRows->addWidget(rbSearch[i]);
    }
    top->addWidget(rgSearch);

    rgRange = new QGroupBox(Sd("Range Filter Option"), this);
    rgRange->setObjectName(Sd("rgRange"));
    auto *rangeGrid = new QGridLayout(rgRange);
    auto *rangeGroup = new QButtonGroup(this);
    const QStringList ranges = StkBalRangeCaptions();
    // One index ties together a range's radio button, its From and To boxes and the number passed
    // to RangeCodes.
    for (int i = 0; i < 4; ++i) {
        rbRange[i] = new QRadioButton(ranges.at(i), rgRange);
        rbRange[i]->setObjectName(Sd("rbRange%1").arg(i));
        rangeGroup->addButton(rbRange[i], i);
        cbFrom[i] = new QComboBox(rgRange);
        cbFrom[i]->setObjectName(Sd("cbFrom%1").arg(i));
        cbTo[i] = new QComboBox(rgRange);
        cbTo[i]->setObjectName(Sd("cbTo%1").arg(i));
        rangeGrid->addWidget(rbRange[i], i, 0);
        rangeGrid->addWidget(cbFrom[i], i, 1);
        rangeGrid->addWidget(new QLabel(Sd("To"), rgRange), i, 2);
        rangeGrid->addWidget(cbTo[i], i, 3);
    }
    rbRange[0]->setChecked(true);
    top->addWidget(rgRange, 1);

    auto *rgSort = new QGroupBox(Sd("Sort Order By"), this);
    rgSort->setObjectName(Sd("rgSort"));
    auto *sortRows = new QVBoxLayout(rgSort);
    const QStringList sorts = StkBalSortCaptions();
    // These buttons need no button group: radio buttons with the same parent exclude each other by
    // default.
    for (int i = 0; i < 3; ++i) {
        rbSort[i] = new QRadioButton(sorts.at(i), rgSort);
        rbSort[i]->setObjectName(Sd("rbSort%1").arg(i));
        sortRows->addWidget(rbSort[i]);
    }
    rbSort[0]->setChecked(true);
    top->addWidget(rgSort);
    root->addLayout(top);

    auto *searchRow = new QHBoxLayout;
    lblSearch = new QLabel(this);
    lblSearch->setObjectName(Sd("lblSearch"));
    edSearch = new QLineEdit(this);
    edSearch->setObjectName(Sd("edSearch"));
    btnSearch = new QPushButton(Sd(">>"), this);
    btnSearch->setObjectName(Sd("btnSearch"));
    // In a QDialog an auto-default button can be pressed by Enter; here Enter is left to
    // eventFilter.
    btnSearch->setAutoDefault(false);
    searchRow->addWidget(lblSearch);
    searchRow->addWidget(edSearch, 1);
    searchRow->addWidget(btnSearch);
    root->addLayout(searchRow);

    dbgStkBal = new QTableView(this);
    dbgStkBal->setObjectName(Sd("dbgStkBal"));
    dbgStkBal->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgStkBal->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgStkBal->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_model = new TDataSetModel(this);
    dbgStkBal->setModel(m_model);
    // Grid to query: moving in the grid moves the query's row. setModel gives the view a new
    // selection model, so this must be connected after it. The comparison with CurrentRow stops
    // the two directions from calling each other without end.
    connect(dbgStkBal->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && current.row() != m_model->CurrentRow()) m_model->SetCurrentRow(current.row());
            });
    root->addWidget(dbgStkBal, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The OK button has never done anything: OK is Enter or a double click
    // in the grid.
    btnOK = new QPushButton(Sd("OK"), this);
    btnOK->setObjectName(Sd("btnOK"));
    btnOK->setEnabled(false);
    btnPrint = new QPushButton(Sd("Print"), this);
    btnPrint->setObjectName(Sd("btnPrint"));
    btnClose = new QPushButton(Sd("Close"), this);
    btnClose->setObjectName(Sd("btnClose"));
    for (QPushButton *b : {btnOK, btnPrint, btnClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);

    auto *status = new QHBoxLayout;
    StatusPanel1 = new QLabel(Sd("Total Record : 0"), this);
    StatusPanel1->setObjectName(Sd("StatusPanel1"));
    StatusPanel1->setStyleSheet(Sd("color:maroon"));
    StatusPanel2 = new QLabel(this);
    StatusPanel2->setObjectName(Sd("StatusPanel2"));
    status->addWidget(StatusPanel1, 1);
    status->addWidget(StatusPanel2, 1);
    root->addLayout(status);

    // idClicked comes from a user's click and not from setChecked, so the constructor has to call
    // ApplyOption itself after restoring the option.
    connect(searchGroup, &QButtonGroup::idClicked, this, [this] { ApplyOption(); });
    connect(rangeGroup, &QButtonGroup::idClicked, this, [this] { ApplyOption(); });
    connect(btnSearch, &QPushButton::clicked, this, [this] { RunSearch(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { PrintSlip(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The row is set on the model before accept(), because Chosen reads the query's current row,
    // not the grid's.
    connect(dbgStkBal, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (!index.isValid()) return;
        m_model->SetCurrentRow(index.row());
        accept();
    });
    // Query to grid: follows a row change made through the model. The column is kept; with no
    // current cell it is -1, which qMax turns into 0.
    connect(m_model, &TDataSetModel::currentRowChanged, this, [this](int row) {
        if (row >= 0 && dbgStkBal->currentIndex().row() != row)
            dbgStkBal->setCurrentIndex(m_model->index(row, qMax(0, dbgStkBal->currentIndex().column())));
    });
    edSearch->installEventFilter(this);
    dbgStkBal->installEventFilter(this);

    // Opening: the option used last, each range over all its codes.
    rbSearch[ReadStkBalSearchIndex(till.Settings.Paths.KelvIniFile.get())]->setChecked(true);
    // The ranges are read one after another, so a failure ends the loop and leaves the boxes of
    // the later ranges empty.
    ui::RunReportingFailures([this] {
        for (int r = 0; r < 4; ++r) {
            const std::vector<TStkBalRangeCode> codes = m_enquiry.RangeCodes(r);
            FillRangeLookup(cbFrom[r], codes);
            FillRangeLookup(cbTo[r], codes);
            // From stays on the first code and To goes to the last: with 12 codes, index 11. An
            // empty list gives -1, no selection, and CurrentSearch then passes an empty code.
            cbTo[r]->setCurrentIndex(cbTo[r]->count() - 1);
        }
    });
    ApplyOption();
    const TStkBalColumnList columns = ReadStkBalColumns(till.Settings.Paths.AppPath);
    m_columns = columns.Columns;
    ShowColumns();
    if (!columns.Problem.isEmpty()) ui::ShowWarning(columns.Problem);
    resize(900, 600);
}

// m_model is a child object and is deleted by the base class after the member m_enquiry has gone,
// so it must drop its pointer to the query here. The radio buttons are children too and can still
// be read.
TdlgStkBal::~TdlgStkBal() {
    m_model->SetDataSet(nullptr);
    // An exception leaving a destructor would end the program.
    try {
        WriteStkBalSearchIndex(m_till.Settings.Paths.KelvIniFile.get(), SearchOption());
    } catch (const EPosError &) {
        // A settings file that cannot be written keeps the option it had.
    }
}

// The dialog lives on the stack, so the choice is returned as a value of its own. The result is
// empty when the dialog was not accepted, and also when no row was current.
std::optional<TStkBalChoice> TdlgStkBal::ChooseItem(const TTillContext &till, QWidget *owner, const QString &caption) {
    TdlgStkBal dialog(till, owner);
    dialog.setWindowTitle(caption);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Chosen();
}

// Also serves eventFilter as the test whether Enter has an item to accept.
std::optional<TStkBalChoice> TdlgStkBal::Chosen() const {
    // The cast is there to reach the query from a const method; its state and fields are only
    // read.
    TQuery &q = const_cast<TStockBalanceEnquiry &>(m_enquiry).qryStkBalance;
    // RecNo counts from 1, so a lower value means there is no current record.
    if (!q.Active() || q.IsEmpty() || q.RecNo() < 1) return std::nullopt;
    return TStkBalChoice{q.FieldByName(Sd("M_PLUCODE"))->AsString(), q.FieldByName(Sd("M_BARCODE"))->AsString(),
                         q.FieldByName(Sd("M_ALU"))->AsString()};
}

int TdlgStkBal::SearchOption() const {
    for (int i = 0; i < 5; ++i)
        if (rbSearch[i]->isChecked()) return i;
    return 0;
}

int TdlgStkBal::RangeOption() const {
    for (int i = 0; i < 4; ++i)
        if (rbRange[i]->isChecked()) return i;
    return 0;
}

// Leaves one kind of input usable: the search field, or the From and To boxes of the chosen range.
// Runs on each click on a search or range button, and clears the text each time so that words
// typed for one option are not searched under another.
void TdlgStkBal::ApplyOption() {
    const int option = SearchOption();
    const bool range = option == kStkBalRangeOption;
    edSearch->clear();
    rgRange->setEnabled(range);
    edSearch->setEnabled(!range);
    PaintInput(edSearch, !range);
    for (int r = 0; r < 4; ++r) {
        const bool chosen = range && r == RangeOption();
        for (QComboBox *c : {cbFrom[r], cbTo[r]}) {
            c->setEnabled(chosen);
            PaintInput(c, chosen);
        }
    }
    // Focus comes after the enabling above, since a disabled widget cannot take it.
    if (range)
        cbFrom[RangeOption()]->setFocus();
    else
        edSearch->setFocus();
    // The "&" marks a shortcut letter on the buttons and is taken out for the label: "&Name" would
    // read "Name".
    lblSearch->setText(QString(StkBalSearchCaptions().at(option)).remove(QLatin1Char('&')));
}

// From and To are filled in for every option, not just for the range one; s.Option tells which of
// the inputs counts.
TStkBalSearch TdlgStkBal::CurrentSearch() const {
    TStkBalSearch s;
    s.Option = SearchOption();
    s.Range = RangeOption();
    s.From = cbFrom[s.Range]->currentData().toString();
    s.To = cbTo[s.Range]->currentData().toString();
    s.Text = edSearch->text();
    for (int i = 0; i < 3; ++i)
        if (rbSort[i]->isChecked()) s.Sort = i;
    return s;
}

void TdlgStkBal::ShowColumns() {
    QList<TDataSetModel::Column> columns;
    for (const TStkBalColumn &c : m_columns) columns.append({c.Field, c.Title, c.Width});
    m_model->SetColumns(columns);
    m_model->SetColumnPicture(Sd("M_PRICE"), Sd("#0.00"));
    const int digit = dbgStkBal->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // Widths are given in characters: 12 with digits 7 pixels wide makes 12 * 7 + 8 = 92 pixels. A
    // width of 0 or less leaves the column as the grid has it.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].Width > 0) dbgStkBal->setColumnWidth(i, digit * m_columns[i].Width + 8);
}

void TdlgStkBal::SetRunning(bool running) {
    StatusPanel2->setText(running ? Sd("Running...") : Sd("Done"));
    StatusPanel2->setStyleSheet(running ? Sd("color:red") : Sd("color:black"));
    // The search blocks the event loop, so "Running..." must be painted now. User input is held
    // back meanwhile, or a second click could start another search inside this one.
    if (running) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TdlgStkBal::RunSearch() {
    const TStkBalSearch search = CurrentSearch();
    // Checked before anything is touched, so a refused search leaves the grid attached and the
    // status texts as they were.
    if (CheckStkBalSearch(search) != TStkBalRefusal::None) {
        m_enquiry.Search(search); // tells why
        return;
    }
    SetRunning(true);
    // The grid is detached while the result is read again.
    m_model->SetDataSet(nullptr);
    // Without a result the model stays detached and the grid empty; the total is refreshed in both
    // cases.
    const bool found = m_enquiry.Search(search);
    if (found) {
        m_model->SetDataSet(&m_enquiry.qryStkBalance);
        ShowColumns();
        // Making the first row current also sets the query's row through the connection above, so
        // Enter in the grid can accept it straight away.
        if (m_model->rowCount() > 0) dbgStkBal->setCurrentIndex(m_model->index(0, 0));
    }
    StatusPanel1->setText(m_enquiry.TotalText());
    SetRunning(false);
}

void TdlgStkBal::PrintSlip() {
    // Without a search result, or with an empty one, Print does nothing.
    if (!m_enquiry.qryStkBalance.Active() || m_enquiry.qryStkBalance.IsEmpty()) return;
    m_enquiry.PrintSlip();
}

// Sees the keys of the search field and the grid before they do. Returning true consumes the key;
// others go on as usual, including Enter in the grid while there is nothing to choose.
bool TdlgStkBal::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == edSearch && enter) {
        RunSearch();
        return true;
    }
    if (watched == dbgStkBal) {
        if (enter && Chosen()) {
            accept();
            return true;
        }
        // Up on the top row leaves the grid for the search field. With no current cell row() is
        // -1, which counts as the top too.
        if (key == Qt::Key_Up && dbgStkBal->currentIndex().row() <= 0) {
            edSearch->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
