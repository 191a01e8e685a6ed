/*
 * Runs a modal screen for one type of stock document: find or create it, edit its header and item
 * lines, then print it, mail it or fill it by paste. The business rules and storage sit behind
 * m_orders; the screen holds m_header, m_lines and at most one unsaved line in m_pending. An
 * action typically works on a copy of the header, hands it to m_orders, and on success rereads the
 * document and redraws it. m_filling marks redraws, so that the change signals they raise are not
 * taken for typing, and m_headerChanged marks header edits still to be saved. The layout has to be
 * built before anything is shown, and m_orders has to exist before the layout.
 */
#include "stock/forms/frm_StockOrder.h"

#include "shell/FileRoutines.h"
#include "stock/forms/dlg_ExcelDoc.h"

#include "shell/forms/dlg_SendEmailContent.h"
#include "devices/TillContext.h"
#include "payment/forms/u_80ColRc.h"
#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"
#include "platform/forms/LookupComp.h"
#include "platform/money/NumberPicture.h"
#include "platform/process/Process.h"
#include "platform/report/Report.h"
#include "platform/ui/UiService.h"
#include "shell/CompanionPrograms.h"
#include "shell/RightsCheck.h"
#include "shell/u_SysUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace stock;

namespace {

QString OrderScreenText(const char *s) { return QString::fromLatin1(s); }

const QColor kGreyCell(0xE0, 0xE0, 0xE0);
const QColor kGreenCell(128, 255, 128);

// A missing value gives an empty cell, which keeps it apart from zero; 1234.5 shows as 1,234.50.
QString Amount(const std::optional<double> &v) {
    return v ? FormatFloat(OrderScreenText("#,###,##0.00"), *v) : QString();
}
QString Quantity(const std::optional<double> &v) { return v ? QString::number(*v) : QString(); }

// Table items are editable by default, so a cell that must not be typed into has the flag taken
// away here.
QTableWidgetItem *Cell(const QString &text, bool editable) {
    auto *item = new QTableWidgetItem(text);
    if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// A number typed into a cell, whatever the machine's locale: with a "."
// the commas group thousands (as the grid shows prices), without one a
// comma is the decimal point.
std::optional<double> TypedNumber(const QString &text) {
    // For example "1,234.50" loses its comma and reads as 1234.5, while "12,5" becomes "12.5". The
    // conversion then uses the C locale, where "." is the decimal point.
    QString t = text.trimmed();
    if (t.contains(QLatin1Char('.')))
        t.remove(QLatin1Char(','));
    else
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Empty text, letters or two decimal points give no value, which CellChanged treats as nothing
    // to save.
    return ok ? std::optional<double>(v) : std::nullopt;
}

} // namespace

// The order of steps matters. The wording is looked up first, so an unknown code throws before
// anything is made. BuildLayout reads its captions from m_orders and creates the widgets that
// ApplyReadOnly, ShowHeader, ShowLines, AddLog and ShowStatus write to, so none of those may run
// before it. The screen opens without a document, with the price level for an empty customer.
TfrmStockOrder::TfrmStockOrder(const TTillContext &till, const QString &code, QWidget *parent)
    : QDialog(parent), m_till(till), m_code(code) {
    const auto wording = StockOrderWordingOf(code);
    if (!wording) throw EPosError(OrderScreenText("No stock order screen for type ") + code);
    files::MakeFolder(QDir(till.Settings.Paths.AppPath).filePath(wording->MailFolder));
    IStockOrderLog &log = *this;
    m_orders = std::make_unique<TStockOrders>(till, code, StockOrderReadOnlyFor(till, code), log);
    setObjectName(OrderScreenText("frmStockOrder"));
    setWindowTitle(wording->Title);
    BuildLayout();
    m_orders->ApplyPriceLevel(QString());
    ApplyReadOnly();
    ShowHeader();
    ShowLines();
}

TfrmStockOrder::~TfrmStockOrder() = default;

void TfrmStockOrder::BuildLayout() {
    const TStockOrderWording &w = m_orders->Wording();
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    Image3 = new QToolButton(this);
    Image3->setText(OrderScreenText("Keyboard"));
    lblTitle = new QLabel(w.Title, this);
    QFont big = lblTitle->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    lblTitle->setFont(big);
    top->addWidget(Image3);
    top->addWidget(lblTitle, 1);
    root->addLayout(top);

    // The search: by number, or the documents of a few days.
    auto *search = new QHBoxLayout;
    EditSearch = new QLineEdit(this);
    Image2 = new QToolButton(this);
    Image2->setText(OrderScreenText("Go"));
    // The date search starts out covering yesterday and today.
    dtFrom = new QDateEdit(Clock::Today().addDays(-1), this);
    dtTo = new QDateEdit(Clock::Today(), this);
    for (QDateEdit *d : {dtFrom, dtTo}) d->setDisplayFormat(OrderScreenText("dd/MM/yyyy"));
    Panel5 = new QToolButton(this);
    Panel5->setText(OrderScreenText("..."));
    search->addWidget(new QLabel(OrderScreenText("Reference #"), this));
    search->addWidget(EditSearch);
    search->addWidget(Image2);
    search->addSpacing(20);
    search->addWidget(dtFrom);
    search->addWidget(dtTo);
    search->addWidget(Panel5);
    search->addStretch(1);
    root->addLayout(search);
    wwDBGrid2 = new QTableWidget(0, 4, this);
    wwDBGrid2->setHorizontalHeaderLabels(
        {OrderScreenText("Reference #"), w.OtherStoreLabel, OrderScreenText("Date"), OrderScreenText("Remark")});
    // This list is for picking; a double click opens the row's document in the tabs below.
    wwDBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    wwDBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    wwDBGrid2->setMaximumHeight(120);
    root->addWidget(wwDBGrid2);

    PageControl = new QTabWidget(this);
    tsDetail = new QWidget(PageControl);
    tsLog = new QWidget(PageControl);
    PageControl->addTab(tsDetail, OrderScreenText("Detail"));
    PageControl->addTab(tsLog, OrderScreenText("Log"));
    root->addWidget(PageControl, 1);

    auto *detail = new QVBoxLayout(tsDetail);
    pnlHeader = new QWidget(tsDetail);
    auto *g = new QGridLayout(pnlHeader);
    lblRefNo = new QLabel(pnlHeader);
    lblDocStatus = new QLabel(pnlHeader);
    lblOtherStore = new QLabel(w.OtherStoreLabel, pnlHeader);
    edStoreTo = new QLineEdit(pnlHeader);
    edStoreTo->setReadOnly(true);
    Panel4 = new QToolButton(pnlHeader);
    Panel4->setText(OrderScreenText("..."));
    lblStoreName = new QLabel(pnlHeader);
    btnCustomer = new QPushButton(OrderScreenText("Select Customer"), pnlHeader);
    edCustomer = new QLineEdit(pnlHeader);
    edCustomer->setReadOnly(true);
    BitBtnCust_Delete = new QToolButton(pnlHeader);
    BitBtnCust_Delete->setText(OrderScreenText("X"));
    lblCustomerName = new QLabel(pnlHeader);
    lblPriceLevel = new QLabel(pnlHeader);
    edRemark = new QLineEdit(pnlHeader);
    edRemark->setMaxLength(40);
    dtDate = new QDateEdit(pnlHeader);
    dtDate->setDisplayFormat(OrderScreenText("dd/MM/yyyy"));
    dtDate->setCalendarPopup(true);
    // r is the grid row being filled. The last widget of a row is added with r++, so a widget
    // inserted after it would land on the next row.
    int r = 0;
    g->addWidget(new QLabel(OrderScreenText("Reference #"), pnlHeader), r, 0);
    g->addWidget(lblRefNo, r, 1);
    g->addWidget(lblDocStatus, r++, 2);
    g->addWidget(lblOtherStore, r, 0);
    g->addWidget(edStoreTo, r, 1);
    g->addWidget(Panel4, r, 2);
    g->addWidget(lblStoreName, r++, 3);
    g->addWidget(btnCustomer, r, 0);
    g->addWidget(edCustomer, r, 1);
    g->addWidget(BitBtnCust_Delete, r, 2);
    g->addWidget(lblCustomerName, r, 3);
    g->addWidget(lblPriceLevel, r++, 4);
    g->addWidget(new QLabel(OrderScreenText("Remark"), pnlHeader), r, 0);
    g->addWidget(edRemark, r++, 1, 1, 3);
    g->addWidget(new QLabel(OrderScreenText("Date"), pnlHeader), r, 0);
    g->addWidget(dtDate, r++, 1);
    detail->addWidget(pnlHeader);

    wwDBGrid1 = new QTableWidget(0, colCount, tsDetail);
    wwDBGrid1->setHorizontalHeaderLabels(
        {OrderScreenText("Enter Code"), OrderScreenText("SKU"), OrderScreenText("Description"), OrderScreenText("Qty"),
         OrderScreenText("Price"), OrderScreenText("Total"), OrderScreenText("Actual Qty")});
    wwDBGrid1->horizontalHeader()->setSectionResizeMode(colDesc, QHeaderView::Stretch);
    // The filter lets eventFilter see Enter and Down before the grid does its own handling of
    // them.
    wwDBGrid1->installEventFilter(this);
    detail->addWidget(wwDBGrid1, 1);

    // The bottom bar: the lines' navigator, the item lookup and the search
    // of a line by its SKU.
    auto *bottom = new QHBoxLayout;
    // Builds one button of the bottom bar. The captured references to locals are used while the
    // layout is being built; the click handler itself captures this and the method pointer by
    // value, so it stays valid after BuildLayout returns.
    auto tool = [&](const char *caption, void (TfrmStockOrder::*run)()) {
        auto *b = new QToolButton(tsDetail);
        b->setText(OrderScreenText(caption));
        // Clicking such a button leaves the keyboard focus where it was, so work in the grid can
        // go on.
        b->setFocusPolicy(Qt::NoFocus);
        // Qt does not support exceptions leaving a slot, so handlers go through
        // ui::RunReportingFailures instead of being connected directly. A new button should do the
        // same.
        connect(b, &QToolButton::clicked, this,
                [this, run] { ui::RunReportingFailures([this, run] { (this->*run)(); }); });
        bottom->addWidget(b);
        return b;
    };
    tool("|<", &TfrmStockOrder::FirstLine);
    tool("<", &TfrmStockOrder::PriorLine);
    tool(">", &TfrmStockOrder::NextLine);
    tool(">|", &TfrmStockOrder::LastLine);
    tool("+", &TfrmStockOrder::AppendLine);
    tool("-", &TfrmStockOrder::DeleteLine);
    tool("Cancel", &TfrmStockOrder::CancelLine);
    tool("Refresh", &TfrmStockOrder::RefreshLines);
    SpeedButton1 = tool("...", &TfrmStockOrder::SpeedButton1Click);
    bottom->addSpacing(20);
    Edit1Find = new QLineEdit(tsDetail);
    Edit1Find->setPlaceholderText(OrderScreenText("Find SKU..."));
    bottom->addWidget(Edit1Find);
    SpeedButton2 = tool("Find", &TfrmStockOrder::SpeedButton2Click);
    bottom->addStretch(1);
    detail->addLayout(bottom);

    mmoLog = new QPlainTextEdit(tsLog);
    mmoLog->setReadOnly(true);
    auto *logLayout = new QVBoxLayout(tsLog);
    logLayout->addWidget(mmoLog);

    // The command buttons and the print choices.
    auto *bar = new QHBoxLayout;
    auto button = [&](const char *caption, void (TfrmStockOrder::*run)()) {
        auto *b = new QPushButton(OrderScreenText(caption), this);
        // Push buttons in a QDialog are auto-default, which lets Enter press one of them. Enter is
        // used here for scanning and searching, so that is turned off for these buttons.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this,
                [this, run] { ui::RunReportingFailures([this, run] { (this->*run)(); }); });
        bar->addWidget(b);
        return b;
    };
    btnNew = button("New", &TfrmStockOrder::NewClick);
    btnSave = button("Save", &TfrmStockOrder::SaveClick);
    btnCancel = button("Cancel", &TfrmStockOrder::CancelClick);
    BitBtnEmail = button("Email", &TfrmStockOrder::BitBtnEmailClick);
    BitBtnPrint = button("Print", &TfrmStockOrder::BitBtnPrintClick);
    BitBtnExcel_In = button("Excel In", &TfrmStockOrder::BitBtnExcel_InClick);
    cbDesigner = new QCheckBox(OrderScreenText("Designer"), this);
    // The user's right decides first; ApplyReadOnly can still disable the box, and
    // BitBtnPrintClick looks at the enabled state as well as the tick.
    cbDesigner->setEnabled(UserHasRight(OrderScreenText("SDESIG")));
    cb40Columns = new QCheckBox(OrderScreenText("40 Columns"), this);
    bar->addWidget(cbDesigner);
    bar->addWidget(cb40Columns);
    bar->addStretch(1);
    BitBtnExit = new QPushButton(OrderScreenText("Exit"), this);
    BitBtnExit->setAutoDefault(false);
    bar->addWidget(BitBtnExit);
    root->addLayout(bar);
    lblStatusLine = new QLabel(this);
    root->addWidget(lblStatusLine);

    // The same wrapping as in the two button builders, for widgets made by hand. Signals that
    // carry arguments, such as cellDoubleClicked, can be connected too, as Qt lets a slot take
    // fewer arguments; the handler reads the current row itself.
    auto guarded = [this](void (TfrmStockOrder::*run)()) {
        return [this, run] { ui::RunReportingFailures([this, run] { (this->*run)(); }); };
    };
    connect(BitBtnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(Image3, &QToolButton::clicked, this, [] { StartOnScreenKeyboardQuietly(); });
    connect(Panel4, &QToolButton::clicked, this, guarded(&TfrmStockOrder::Panel4Click));
    connect(btnCustomer, &QPushButton::clicked, this, guarded(&TfrmStockOrder::btnCustomerClick));
    connect(BitBtnCust_Delete, &QToolButton::clicked, this, guarded(&TfrmStockOrder::BitBtnCust_DeleteClick));
    connect(Image2, &QToolButton::clicked, this, guarded(&TfrmStockOrder::EditSearchKeyPress));
    connect(EditSearch, &QLineEdit::returnPressed, this, guarded(&TfrmStockOrder::EditSearchKeyPress));
    connect(Panel5, &QToolButton::clicked, this, guarded(&TfrmStockOrder::Panel5Click));
    connect(wwDBGrid2, &QTableWidget::cellDoubleClicked, this, guarded(&TfrmStockOrder::wwDBGrid2DblClick));
    connect(Edit1Find, &QLineEdit::returnPressed, this, guarded(&TfrmStockOrder::SpeedButton2Click));
    // cellChanged also fires when ShowLines puts items into the grid, so CellChanged relies on
    // m_filling to tell typing from redrawing.
    connect(wwDBGrid1, &QTableWidget::cellChanged, this,
            [this](int row, int column) { ui::RunReportingFailures([&] { CellChanged(row, column); }); });
    auto headerEdited = [this] {
        // dateChanged fires for setDate in ShowHeader as well as for the user, so without the
        // m_filling test merely showing a document would mark it as changed.
        if (m_filling || !m_header) return;
        // A mailed document's header stays as it was sent.
        if (m_header->Status.trimmed() == kPosted) {
            ui::ShowError(OrderScreenText("Access Denied !"));
            // Puts the stored remark and date back over what was just typed, and leaves
            // m_headerChanged cleared.
            ShowHeader();
            return;
        }
        m_headerChanged = true;
    };
    connect(edRemark, &QLineEdit::textEdited, this, headerEdited);
    connect(dtDate, &QDateEdit::dateChanged, this, headerEdited);
}

void TfrmStockOrder::showEvent(QShowEvent *event) {
    // The screen covers the menu it was opened from.
    if (parentWidget()) resize(parentWidget()->size());
    QDialog::showEvent(event);
}

// A read-only screen can still search, show and print. The lines grid is not disabled here,
// because ShowLines opens the Actual Qty column in just this mode.
void TfrmStockOrder::ApplyReadOnly() {
    const bool ro = m_orders->ReadOnly();
    btnNew->setEnabled(!ro);
    BitBtnEmail->setEnabled(!ro);
    BitBtnExcel_In->setEnabled(!ro);
    pnlHeader->setEnabled(!ro);
    // The box is switched off but not on, so that a writable screen keeps the state the user's
    // right gave it.
    if (ro) cbDesigner->setEnabled(false);
}

void TfrmStockOrder::ShowStatus(const QString &text) { lblStatusLine->setText(text); }

void TfrmStockOrder::AddLog(const QString &line) { mmoLog->appendPlainText(line); }

// Fills the header fields from m_header, or blanks them when there is no document. It also clears
// m_headerChanged, so typed edits that were not saved are gone afterwards; save them before
// calling it if they matter.
void TfrmStockOrder::ShowHeader() {
    m_filling = true;
    const TStockHeader h = m_header.value_or(TStockHeader{});
    lblRefNo->setText(h.RefNo);
    // No document shows no status, a posted one "-Email Sent", and any other status "+New".
    lblDocStatus->setText(!m_header                       ? QString()
                          : h.Status.trimmed() == kPosted ? OrderScreenText("-Email Sent")
                                                          : OrderScreenText("+New"));
    edStoreTo->setText(h.StoreTo.trimmed());
    lblStoreName->setText(h.ShipDesc.trimmed());
    edCustomer->setText(h.Customer.trimmed());
    const TStockOrderCustomer customer = m_orders->CustomerOf(h.Customer);
    lblCustomerName->setText(customer.Name);
    lblPriceLevel->setText(customer.PriceLevel);
    edRemark->setText(h.Remark);
    // A document without a valid date shows today's. That date is not stored by being shown, but
    // SaveClick writes whatever the field holds, so saving a changed remark stores it too.
    dtDate->setDate(h.Date.isValid() ? h.Date.date() : Clock::Today());
    edRemark->setReadOnly(!m_header);
    dtDate->setReadOnly(!m_header);
    m_headerChanged = false;
    m_filling = false;
}

// Lines and descriptions are reloaded together because ShowLines looks up both by the same row
// number.
void TfrmStockOrder::ReadLines() {
    m_lines = m_header ? m_orders->Documents().ReadLines(m_header->Id) : std::vector<TStockLine>{};
    m_descriptions = m_orders->Descriptions(m_lines);
}

// Rebuilds the whole lines grid from memory without reading the database. Row r is m_lines[r], and
// an unsaved line, if there is one, is the last row. CellChanged, DeleteLine and EnterCodeAt
// depend on that mapping, so the grid must not be sorted or filtered on its own.
void TfrmStockOrder::ShowLines() {
    m_filling = true;
    const bool ro = m_orders->ReadOnly();
    const bool editable = m_header && TStockOrders::CanEditLine(*m_header);
    // With three saved lines and a pending one there are four rows, and row 3 is the pending one.
    const int rows = int(m_lines.size()) + (m_pending ? 1 : 0);
    // Read before setRowCount(0), which removes the rows and the current cell with them.
    const int atRow = wwDBGrid1->currentRow(), atColumn = wwDBGrid1->currentColumn();
    wwDBGrid1->setRowCount(0);
    wwDBGrid1->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        const bool saved = r < int(m_lines.size());
        const TStockLine l = saved ? m_lines[size_t(r)] : *m_pending;
        // The code column shows the line's Reason field. It can be typed into on a pending line
        // too, since entering a code is what gives that line its item.
        wwDBGrid1->setItem(r, colCode, Cell(l.Reason, editable && !ro));
        auto *sku = Cell(l.PluCode, false);
        sku->setBackground(kGreyCell);
        wwDBGrid1->setItem(r, colSku, sku);
        auto *desc = Cell(saved ? m_descriptions.value(r) : QString(), false);
        desc->setBackground(kGreyCell);
        wwDBGrid1->setItem(r, colDesc, desc);
        // Quantity and price open once the line is saved; on a pending row CellChanged would have
        // no stored line to update.
        wwDBGrid1->setItem(r, colQty, Cell(Quantity(l.Qty), editable && !ro && saved));
        wwDBGrid1->setItem(r, colPrice, Cell(Amount(l.Price), editable && !ro && saved));
        auto *total = Cell(Amount(l.Total), false);
        total->setBackground(kGreenCell);
        wwDBGrid1->setItem(r, colTotal, total);
        // The reverse of the columns before it: the actual quantity is typed on a read-only screen
        // and is closed on a writable one.
        wwDBGrid1->setItem(r, colActual, Cell(Quantity(l.SentQty), editable && ro && saved));
    }
    // The cursor stays where it was, so scanning goes on in the same column.
    if (rows > 0 && atRow >= 0) wwDBGrid1->setCurrentCell(qMin(atRow, rows - 1), qMax(atColumn, 0));
    m_filling = false;
}

// The common way to load or reload a document. It drops the pending line and, through ShowHeader,
// unsaved header edits, then reads header and lines afresh. If the id is not found, m_header is
// empty, the screen shows no document, and the price level stays as it was.
void TfrmStockOrder::ShowDocument(const QString &id) {
    m_pending.reset();
    m_header = m_orders->Documents().ReadHeader(id);
    // Set with each load, so that codes entered from here on are handled at the level of this
    // document's customer.
    if (m_header) m_orders->ApplyPriceLevel(m_header->Customer);
    ReadLines();
    ShowHeader();
    ShowLines();
}

// A gate for actions that work on the stored document or replace what is on screen, such as
// printing, mailing and pasting. It tells the user what to save and returns false; it saves
// nothing itself.
bool TfrmStockOrder::NothingUnsaved() {
    if (m_headerChanged) {
        ui::ShowError(OrderScreenText("Please Save The Document First"));
        return false;
    }
    if (m_pending) {
        ui::ShowError(OrderScreenText("Please Save The Item First"));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- header

void TfrmStockOrder::NewClick() {
    if (m_orders->ReadOnly()) return;
    auto h = m_orders->NewDocument();
    // When no document was made, the one on screen stays as it is.
    if (!h) return;
    ShowDocument(h->Id);
    wwDBGrid1->setFocus();
}

// Saves a copy of the header. If that is refused, m_header and the typed text stay and
// m_headerChanged remains set, which is how AppendLine and EnterCodeAt notice the failure. On
// success ShowDocument rereads everything, and a pending line is dropped with it.
void TfrmStockOrder::SaveClick() {
    if (!m_header || !m_headerChanged) return;
    TStockHeader h = *m_header;
    h.Remark = edRemark->text();
    h.Date = dtDate->date().startOfDay();
    if (!m_orders->SaveHeader(h)) return;
    ShowDocument(h.Id);
}

// Undoes by rereading: typed header edits and a pending line go, while lines already saved stay,
// as each was stored when it was entered.
void TfrmStockOrder::CancelClick() {
    if (m_header) ShowDocument(m_header->Id);
}

void TfrmStockOrder::Panel4Click() {
    if (!m_header || !m_orders->CanChooseParty(*m_header)) return;
    // The query is declared before the lookup that points to it, so it outlives the dialog. The
    // stores come from the Sys database, whereas the customers and stock items below come from
    // App.
    TQuery stores(OrderScreenText("qryStore"));
    stores.SetDatabase(&m_orders->Work().Sys);
    stores.SetSQL(OrderScreenText("Select M_CODE, M_DESC From MAS_STORE Order by M_CODE"));
    stores.Open();
    TLookupDialog lookup;
    lookup.LookupTable = &stores;
    lookup.SetCaption(m_orders->Wording().OtherStoreLabel);
    if (!lookup.Execute(this)) return;
    // The choice is made on a copy, so a refused store leaves the shown header untouched.
    TStockHeader h = *m_header;
    if (m_orders->ChooseStore(h, lookup.ResultValue(OrderScreenText("M_CODE")).toString())) ShowDocument(h.Id);
}

void TfrmStockOrder::btnCustomerClick() {
    if (!m_header || !m_orders->CanChooseParty(*m_header)) return;
    TQuery customers(OrderScreenText("qryCustomer"));
    customers.SetDatabase(&m_orders->Work().App);
    customers.SetSQL(OrderScreenText("Select M_CODE, M_DESC, M_PRICELEVEL From MAS_CUSTOMER Order by M_CODE"));
    customers.Open();
    TLookupDialog lookup;
    lookup.LookupTable = &customers;
    lookup.SetCaption(OrderScreenText("Select Customer"));
    if (!lookup.Execute(this)) return;
    TStockHeader h = *m_header;
    // Reloading through ShowDocument also applies the new customer's price level.
    if (m_orders->ChooseCustomer(h, lookup.ResultValue(OrderScreenText("M_CODE")).toString())) ShowDocument(h.Id);
}

void TfrmStockOrder::BitBtnCust_DeleteClick() {
    if (!m_header) return;
    TStockHeader h = *m_header;
    if (m_orders->ClearCustomer(h)) ShowDocument(h.Id);
}

// ---------------------------------------------------------------- lines

void TfrmStockOrder::AppendLine() {
    if (!m_header || m_pending) return;
    if (m_headerChanged) {
        // The header goes first, because saving it later would reload the document and lose the
        // new line. If the flag is still set afterwards the save failed, and no line is started.
        SaveClick();
        if (m_headerChanged) return;
    }
    auto line = m_orders->NewLine(*m_header);
    if (!line) return;
    m_pending = line;
    ShowLines();
    wwDBGrid1->setCurrentCell(wwDBGrid1->rowCount() - 1, colCode);
    wwDBGrid1->setFocus();
}

void TfrmStockOrder::FirstLine() { GoToLine(0); }
void TfrmStockOrder::PriorLine() { GoToLine(wwDBGrid1->currentRow() - 1); }
void TfrmStockOrder::NextLine() { GoToLine(wwDBGrid1->currentRow() + 1); }
void TfrmStockOrder::LastLine() { GoToLine(wwDBGrid1->rowCount() - 1); }

void TfrmStockOrder::GoToLine(int row) {
    if (wwDBGrid1->rowCount() == 0) return;
    // Going back from row 0 asks for row -1 and stays on 0; going on from the last row stays
    // there. Without a current column, the first one is used.
    wwDBGrid1->setCurrentCell(qBound(0, row, wwDBGrid1->rowCount() - 1), qMax(wwDBGrid1->currentColumn(), 0));
}

// Affects the unsaved line alone; edits to saved lines have been stored already.
void TfrmStockOrder::CancelLine() {
    if (!m_pending) return;
    m_pending.reset();
    ShowLines();
}

void TfrmStockOrder::RefreshLines() {
    if (m_header) ShowDocument(m_header->Id);
}

void TfrmStockOrder::DeleteLine() {
    if (!m_header || !m_orders->CanDeleteLine(*m_header)) return;
    const int row = wwDBGrid1->currentRow();
    if (row < 0) return;
    // A row past the saved lines is the pending one, so there is nothing to delete but the copy in
    // memory.
    if (row >= int(m_lines.size())) {
        m_pending.reset();
    } else {
        TStockHeader h = *m_header;
        m_orders->DeleteLine(h, m_lines[size_t(row)].SeqNo);
        // The copy is taken back, so that anything the deletion changed in the header is shown and
        // used by the next action.
        m_header = h;
        ReadLines();
    }
    ShowHeader();
    ShowLines();
}

// Handles one edited cell. A code goes to EnterCodeAt, which may set or add a line; a number in
// another column is stored in the saved line of that row at once. Either way the grid is then
// redrawn from memory, so it shows what was stored and not what was typed.
void TfrmStockOrder::CellChanged(int row, int column) {
    if (m_filling || !m_header) return;
    QTableWidgetItem *item = wwDBGrid1->item(row, column);
    const QString text = item ? item->text() : QString();
    auto refresh = [this] {
        // The grid is still inside its own edit: shown again afterwards.
        QTimer::singleShot(0, this, [this] {
            ShowHeader();
            ShowLines();
        });
    };
    if (column == colCode) {
        EnterCodeAt(row, text);
        refresh();
        return;
    }
    if (row >= int(m_lines.size()) || !TStockOrders::CanEditLine(*m_header)) return;
    const std::optional<double> value = TypedNumber(text);
    // Text that is no number saves nothing, and the redraw puts the old value back.
    if (value) {
        TStockLine line = m_lines[size_t(row)];
        if (column == colQty) line.Qty = value;
        if (column == colPrice) line.Price = value;
        if (column == colActual) line.SentQty = value;
        TStockHeader h = *m_header;
        if (m_orders->SaveLine(h, line)) m_header = h;
        // Read again even when the save was refused, so the typed value gives way to the stored
        // one.
        ReadLines();
    }
    refresh();
}

// Puts an item code on a line: a row below m_lines.size() changes that saved line, any other row
// fills the pending line or a new one. Work is done on copies, so a refused code on a saved line
// leaves it as it was. The caller must have a header loaded and redraws afterwards.
void TfrmStockOrder::EnterCodeAt(int row, const QString &code) {
    if (code.trimmed().isEmpty() || m_orders->ReadOnly() || !TStockOrders::CanEditLine(*m_header)) return;
    if (m_headerChanged) {
        // A successful save reloads the document and clears m_pending; the code below then asks
        // NewLine for a fresh line.
        SaveClick();
        if (m_headerChanged) return;
    }
    TStockHeader h = *m_header;
    if (row < int(m_lines.size())) {
        TStockLine line = m_lines[size_t(row)];
        // The line is saved only if the code was accepted, and m_header changes only if both steps
        // succeed.
        if (m_orders->EnterCode(h, line, code) && m_orders->SaveLine(h, line)) {
            m_header = h;
            ReadLines();
        }
        return;
    }
    std::optional<TStockLine> line = m_pending ? m_pending : m_orders->NewLine(h);
    if (!line) return;
    if (m_orders->EnterCode(h, *line, code) && m_orders->SaveLine(h, *line)) {
        m_pending.reset();
        m_header = h;
        ReadLines();
        return;
    }
    // Kept as typed, without an item: it cannot be saved until it has one.
    m_pending = line;
}

void TfrmStockOrder::GridEnter() {
    // Scan, Enter, scan, Enter: the line goes in and a new one starts.
    if (wwDBGrid1->currentColumn() != colCode) return;
    // If a cell editor has the focus, its text is not in the grid yet. Moving the current cell
    // away makes the view commit it, which leads through CellChanged to EnterCodeAt.
    if (QWidget *editor = QApplication::focusWidget(); editor && editor != wwDBGrid1 && wwDBGrid1->isAncestorOf(editor))
        wwDBGrid1->setCurrentCell(-1, -1);
    // Runs the redraw that CellChanged put off, so it does not come after AppendLine has placed
    // the cursor on the new row.
    QApplication::processEvents();
    // With three lines and a pending one, an accepted code leaves four saved lines and nothing
    // pending, so a fifth row opens. A refused code is still pending, and no further row is
    // started.
    if (m_pending) return;
    AppendLine();
}

bool TfrmStockOrder::eventFilter(QObject *watched, QEvent *event) {
    if (watched == wwDBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Returning true consumes the key, so neither the grid nor the dialog acts on it. Enter in
        // other columns passes through.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && wwDBGrid1->currentColumn() == colCode) {
            ui::RunReportingFailures([this] { GridEnter(); });
            return true;
        }
        // This holds for an empty grid too: the current row is -1 and so is the row count less
        // one, so Down starts the first line.
        if (key == Qt::Key_Down && wwDBGrid1->currentRow() == wwDBGrid1->rowCount() - 1) {
            ui::RunReportingFailures([this] { AppendLine(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmStockOrder::SpeedButton1Click() {
    if (!m_header || !m_orders->CanAddLine(*m_header) || m_header->RefNo.trimmed().isEmpty()) return;
    // Past this check no line is pending, so EnterCodeAt is bound to ask for a new one.
    if (!NothingUnsaved()) return;
    TQuery items(OrderScreenText("qryStock"));
    items.SetDatabase(&m_orders->Work().App);
    items.SetSQL(OrderScreenText("Select M_ALU, M_DESC, M_PLUCODE, M_BARCODE, M_BRAND, M_CATEGORY, M_DEPARTMENT, "
                                 "M_GROUP From MAS_STOCK Order by M_PLUCODE"));
    items.Open();
    TLookupDialog lookup;
    lookup.LookupTable = &items;
    lookup.SetCaption(OrderScreenText("Stock"));
    if (!lookup.Execute(this)) return;
    // The row just after the saved lines selects the adding branch of EnterCodeAt, wherever the
    // cursor is.
    EnterCodeAt(int(m_lines.size()), lookup.ResultValue(OrderScreenText("M_PLUCODE")).toString());
    ShowHeader();
    ShowLines();
}

// Looks for an exact match, case included, among the saved lines. Each search starts at the top,
// so if a SKU occurs twice the first line is found every time.
void TfrmStockOrder::SpeedButton2Click() {
    const QString text = Edit1Find->text().trimmed();
    if (text.isEmpty() || m_lines.empty()) return;
    for (int r = 0; r < int(m_lines.size()); ++r)
        if (m_lines[size_t(r)].PluCode.trimmed() == text) {
            wwDBGrid1->setCurrentCell(r, colCode);
            return;
        }
    ui::ShowError(OrderScreenText("Record not found !") + QLatin1Char('\r') + text);
}

// ---------------------------------------------------------------- finding

void TfrmStockOrder::EditSearchKeyPress() {
    if (EditSearch->text().trimmed().isEmpty()) return;
    // When nothing is found the current document stays on screen. The focus goes back to the field
    // in both cases, ready for the next number.
    if (auto found = m_orders->FindByNumber(EditSearch->text())) ShowDocument(found->Id);
    EditSearch->setFocus();
}

void TfrmStockOrder::Panel5Click() {
    // m_listed and the rows of the list stay in the same order; wwDBGrid2DblClick uses the row
    // number as an index into it.
    m_listed = m_orders->FindByDate(dtFrom->date(), dtTo->date());
    wwDBGrid2->setRowCount(0);
    wwDBGrid2->setRowCount(int(m_listed.size()));
    for (int r = 0; r < int(m_listed.size()); ++r) {
        const TStockHeader &h = m_listed[size_t(r)];
        const QStringList cells = {h.RefNo, h.StoreTo.trimmed(),
                                   h.Date.isValid() ? h.Date.toString(OrderScreenText("dd/MM/yyyy")) : QString(),
                                   h.Remark};
        for (int c = 0; c < int(cells.size()); ++c) {
            auto *item = Cell(cells[c], false);
            // Documents on hold stand out in blue.
            if (h.Status.trimmed() == kOnHold) item->setForeground(Qt::blue);
            wwDBGrid2->setItem(r, c, item);
        }
    }
}

void TfrmStockOrder::wwDBGrid2DblClick() {
    const int row = wwDBGrid2->currentRow();
    if (row < 0 || row >= int(m_listed.size())) return;
    // Opening goes through the number search, so the document is looked up again and not taken
    // from the list, which may be out of date.
    EditSearch->setText(m_listed[size_t(row)].RefNo);
    EditSearchKeyPress();
}

// ---------------------------------------------------------------- print

void TfrmStockOrder::LoadReport(report::TReport &rep) {
    rep.LoadFromFile(m_orders->TemplateFile());
    m_orders->FillPipelines(*m_header, m_mledger, m_sledger, m_store);
    rep.SetPipeline(OrderScreenText("DBMLedger"), &m_mledger);
    rep.SetPipeline(OrderScreenText("DBSLedger"), &m_sledger);
    rep.SetPipeline(OrderScreenText("DBPipelineStore"), &m_store);
    // Reset at the start of each run, so a report printed a second time does not begin with the
    // totals showing.
    rep.BeforePrint = [this] { m_allPrinted = false; };
    // The summary is the last band: once it printed, the footer to come
    // closes the last page and shows the totals; every earlier page says
    // it goes on.
    rep.RegisterBandHandler(OrderScreenText("ppSummaryBand1AfterPrint"), [this] { m_allPrinted = true; });
    report::TReport *r = &rep;
    rep.RegisterPrintHandler(OrderScreenText("ppFooterBand2BeforePrint"), [this, r](report::TReportComponent &c) {
        // On a two-page document the first footer shows this component and hides the totals; the
        // summary then prints, and the second footer does the opposite. A template without
        // ppFooterTotals is accepted.
        c.Visible = !m_allPrinted;
        if (report::TReportComponent *totals = r->FindComponent(OrderScreenText("ppFooterTotals")))
            totals->Visible = m_allPrinted;
    });
}

// Prints in one of three ways, the first that applies: the slip for 40 columns, the designer, or
// the page preview. A document with no number or no lines is not printed, and unsaved work stops
// it, since the printout is made from the stored document.
void TfrmStockOrder::BitBtnPrintClick() {
    if (!m_header || m_header->RefNo.trimmed().isEmpty() || m_lines.empty()) return;
    if (!NothingUnsaved()) return;
    if (cb40Columns->isChecked()) {
        mmoLog->clear();
        m_orders->PrintSlip(*m_header);
        return;
    }
    if (cbDesigner->isChecked() && cbDesigner->isEnabled()) {
        RunDesigner();
        return;
    }
    report::TReport rep;
    // A template that cannot be loaded or filled ends in a message with the error's own text, and
    // the screen stays open.
    try {
        LoadReport(rep);
        PageReportWindows().Preview(rep);
    } catch (const std::exception &e) {
        ui::ShowError(QString::fromLocal8Bit(e.what()));
    }
}

void TfrmStockOrder::RunDesigner() {
    // As the closing report's designer: it works on the template file.
    setEnabled(false);
    RunReportDesigner(m_orders->TemplateFile());
    setEnabled(true);
}

// ---------------------------------------------------------------- paste

void TfrmStockOrder::BitBtnExcel_InClick() {
    // Pasting needs a writable screen, a chosen store and a document not yet posted; otherwise the
    // click does nothing.
    if (!m_header || m_orders->ReadOnly() || m_header->StoreTo.trimmed().isEmpty() ||
        m_header->Status.trimmed() == kPosted)
        return;
    if (!NothingUnsaved()) return;
    TStockHeader h = *m_header;
    const TPasteResult result =
        RunExcelIn(this, m_till, m_orders->Documents(), h, TPasteTarget::Order, m_orders->PriceLevel());
    for (const QString &row : result.NotFound) {
        // The status line keeps just the last of these rows, while the log keeps them all with the
        // time and document number.
        ShowStatus(row);
        AddLog(StockOrderLogLine(Clock::Now().time(), h.RefNo, row));
    }
    // Reloaded even when some rows were not found, so the lines that did go in are shown.
    ShowDocument(h.Id);
}

// ---------------------------------------------------------------- mail

void TfrmStockOrder::BitBtnEmailClick() {
    if (!m_header || m_orders->ReadOnly()) return;
    if (!NothingUnsaved()) return;
    // A document that fails the preparation does not reach the mail dialog.
    if (!m_orders->PrepareMail(*m_header)) return;
    SendEmailContent(this, m_code);
    TStockHeader h = *m_header;
    m_orders->AfterMail(h);
    // Reads the document back, so the status shown, and with it the lock on a posted header,
    // follows what is stored.
    ShowDocument(h.Id);
}

// Blocks until the screen is closed. A code without wording makes the constructor throw EPosError,
// which reaches the caller before any window appears.
void ExecuteStockOrder(const TTillContext &till, const QString &code, QWidget *parent) {
    TfrmStockOrder screen(till, code, parent);
    screen.exec();
}
