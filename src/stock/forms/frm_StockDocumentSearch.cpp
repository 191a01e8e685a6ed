// The search page of the stock document screen: a document by its number,
// or the documents of a span of dates and a status.
#include "stock/forms/frm_StockDocument.h"

#include "platform/clock/Clock.h"
#include "platform/ui/UiService.h"
#include "shell/CompanionPrograms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The cell has no owner until Search passes it to setItem, which makes the grid delete it.
// Clearing the editable flag keeps the cell read-only whatever the grid's edit triggers are.
QTableWidgetItem *FoundCell(const QString &text) {
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// A header without a quantity gives an empty cell, so it can be told from a stored zero, which
// shows as "0".
QString FoundNumber(const std::optional<double> &v) { return v ? QString::number(*v) : QString(); }

} // namespace

// Needs pages and m_kind to be set already, as the page is parented to the one and its columns are
// chosen from the other.
void TfrmStockDocument::BuildSearchPage() {
    searchPage = new QWidget(pages);
    auto *v = new QVBoxLayout(searchPage);
    // Two rows, so that the page fits a small screen.
    auto *row = new QHBoxLayout;
    auto *row2 = new QHBoxLayout;
    edSearchRefNo = new QLineEdit(QStringLiteral("0000000000"), searchPage);
    cbDate = new QCheckBox(QStringLiteral("Date"), searchPage);
    dtFrom = new QDateEdit(Clock::Today(), searchPage);
    dtTo = new QDateEdit(Clock::Today(), searchPage);
    cbStatus = new QComboBox(searchPage);
    // Search turns the index of the chosen entry into a status through its own list, so both lists
    // must keep the same order and length.
    cbStatus->addItems(
        {QStringLiteral("ALL"), QStringLiteral("ON-HOLD"), QStringLiteral("UPDATE"), QStringLiteral("TRASH")});
    auto *btnSearch = new QPushButton(QStringLiteral("Search"), searchPage);
    auto *btnGoTo = new QPushButton(QStringLiteral("Go To"), searchPage);
    auto *btnRecord = new QPushButton(QStringLiteral("Record"), searchPage);
    auto *btnKeys = new QPushButton(QStringLiteral("Keyboard"), searchPage);
    row->addWidget(new QLabel(QStringLiteral("Reference No."), searchPage));
    row->addWidget(edSearchRefNo);
    row->addWidget(btnSearch);
    row->addWidget(btnGoTo);
    row->addWidget(btnRecord);
    row->addWidget(btnKeys);
    row->addStretch();
    row2->addWidget(cbDate);
    row2->addWidget(dtFrom);
    row2->addWidget(new QLabel(QStringLiteral("To"), searchPage));
    row2->addWidget(dtTo);
    row2->addWidget(cbStatus);
    row2->addStretch();
    v->addLayout(row);
    v->addLayout(row2);
    QStringList columns = {QStringLiteral("Reference No."), QStringLiteral("Receive From"),
                           QStringLiteral("Date"),          QStringLiteral("Subject"),
                           QStringLiteral("Quantity"),      QStringLiteral("Receive by")};
    // The optional columns stand between the six fixed ones and "Update". Search appends its cells
    // under the same conditions and in the same order, or values would land under the wrong
    // heading. With both options on there are 6 + 1 + 2 + 1 = 10 columns, with both off 7.
    if (m_kind.UserPostColumn) columns << QStringLiteral("User Post");
    if (!m_kind.ShipColumn.isEmpty()) columns << m_kind.ShipColumn << QStringLiteral("Details");
    columns << QStringLiteral("Update");
    grdSearch = new QTableWidget(0, int(columns.size()), searchPage);
    grdSearch->setHorizontalHeaderLabels(columns);
    grdSearch->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSearch->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdSearch->setWordWrap(false);
    grdSearch->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grdSearch->horizontalHeader()->setStretchLastSection(true);
    grdSearch->installEventFilter(this);
    v->addWidget(grdSearch);
    pages->addWidget(searchPage);

    auto dateMode = [this](bool on) {
        edSearchRefNo->setEnabled(!on);
        dtFrom->setEnabled(on);
        dtTo->setEnabled(on);
        cbStatus->setEnabled(on);
    };
    // The box starts unticked and toggled fires only on a change, so the first state has to be set
    // by hand.
    dateMode(false);
    connect(cbDate, &QCheckBox::toggled, this, dateMode);
    connect(edSearchRefNo, &QLineEdit::returnPressed, this, &TfrmStockDocument::Search);
    connect(btnSearch, &QPushButton::clicked, this, &TfrmStockDocument::Search);
    connect(btnGoTo, &QPushButton::clicked, this, &TfrmStockDocument::GoToFound);
    connect(grdSearch, &QTableWidget::cellDoubleClicked, this, &TfrmStockDocument::GoToFound);
    connect(btnRecord, &QPushButton::clicked, this, &TfrmStockDocument::ShowDocumentPage);
    connect(btnKeys, &QPushButton::clicked, this, [] { StartOnScreenKeyboardQuietly(); });
}

// Reads the store's list anew and filters it in memory. Row r of the grid is m_found[r], which
// GoToFound relies on, so the two must be filled together and the grid never sorted on its own.
void TfrmStockDocument::Search() {
    ReadList();
    m_found.clear();
    // Pads to ten digits, so "123" looks for "0000000123"; a longer entry is not cut.
    const QString refNo = edSearchRefNo->text().trimmed().rightJustified(10, QLatin1Char('0'));
    // The empty first entry stands for "ALL" and switches the status test off; value() also gives
    // an empty string for an index of -1.
    static const QStringList statuses = {QString(), stock::kOnHold, stock::kPosted, stock::kTrashed};
    const QString status = statuses.value(cbStatus->currentIndex());
    for (const TStockHeader &h : m_list) {
        if (h.StoreFrom.trimmed() != m_docs.Work().Store.trimmed()) continue;
        // Searching by number ignores the dates and the status, and needs an exact match.
        if (!cbDate->isChecked()) {
            if (h.RefNo == refNo) m_found.push_back(h);
            continue;
        }
        const QDate d = h.Date.date();
        // Both ends count: the same day in both fields finds that day's documents, and a start
        // after the end finds none.
        if (d < dtFrom->date() || d > dtTo->date()) continue;
        if (!status.isEmpty() && h.Status != status) continue;
        m_found.push_back(h);
    }
    // Dropping to zero rows first discards the old cells along with the selection.
    grdSearch->setRowCount(0);
    grdSearch->setRowCount(int(m_found.size()));
    for (int r = 0; r < int(m_found.size()); ++r) {
        const TStockHeader &h = m_found[size_t(r)];
        QStringList cells = {h.RefNo,  h.Supplier.trimmed(), h.Date.date().toString(QStringLiteral("dd-MM-yyyy")),
                             h.Remark, FoundNumber(h.Qty),   h.User.trimmed()};
        if (m_kind.UserPostColumn) cells << h.UserPost.trimmed();
        if (!m_kind.ShipColumn.isEmpty()) cells << h.ShipPost.trimmed() << h.Ship2.trimmed();
        cells << (h.Update.isValid() ? h.Update.toString(QStringLiteral("dd-MM-yyyy hh:mm:ss")) : QString());
        for (int c = 0; c < int(cells.size()); ++c) {
            auto *item = FoundCell(cells[c]);
            // Column 4 is the quantity for every kind, since the optional columns come after the
            // fixed ones.
            if (c == 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (h.Status == stock::kPosted)
                item->setForeground(Qt::gray);
            else if (h.Status == stock::kTrashed)
                item->setForeground(Qt::red);
            grdSearch->setItem(r, c, item);
        }
    }
    // Makes the first row current as well, so "Go To" works without a click in the grid.
    if (!m_found.empty()) grdSearch->selectRow(0);
}

void TfrmStockDocument::GoToFound() {
    const int row = grdSearch->currentRow();
    if (m_found.empty() || row < 0 || row >= int(m_found.size())) return;
    // m_found dates from the last search, so the list is read again to see whether the document is
    // still there.
    ReadList();
    const QString id = m_found[size_t(row)].Id;
    // Compares by Id rather than by row, as positions in m_list and m_found differ. When the
    // document is gone, the search page stays open.
    if (std::none_of(m_list.begin(), m_list.end(), [&](const TStockHeader &h) { return h.Id == id; })) {
        ui::ShowError(QStringLiteral("Record no found."));
        return;
    }
    ShowDocument(id);
    ShowDocumentPage();
}
