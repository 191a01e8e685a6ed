#include "stock/forms/frm_StockDocument.h"

#include "devices/TillContext.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/Errors.h"
#include "platform/ui/UiService.h"
#include "shell/CompanionPrograms.h"
#include "stock/StockPosting.h"
#include "stock/StockSlip.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QString Number(const std::optional<double> &v) { return v ? QString::number(*v) : QString(); }

QTableWidgetItem *ReadOnlyItem(const QString &text) {
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

const QColor kButtonFace(0xF0, 0xF0, 0xF0);

} // namespace

TfrmStockDocument::TfrmStockDocument(const TTillContext &till, const TStockScreenKind &kind, QWidget *parent)
    : QDialog(parent), m_till(till), m_kind(kind), m_docs(TStockWork::Of(till)) {
    setWindowTitle(kind.Caption);
    auto *layout = new QVBoxLayout(this);
    // The pages have no tabs: the screen's keys switch between them.
    pages = new QStackedWidget(this);
    layout->addWidget(pages);
    BuildSearchPage();
    BuildDocumentPage();
    settingsPage = new QWidget(pages);
    pages->addWidget(settingsPage);
    pages->setCurrentWidget(documentPage);

    LoadSuppliers();
    ReadList();
    if (!m_list.empty())
        ShowDocument(m_list.back().Id);
    else
        ShowHeader();

    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &TfrmStockDocument::TickClock);
    m_clock->start();
    TickClock();
}

TfrmStockDocument::~TfrmStockDocument() = default;

void TfrmStockDocument::BuildSearchPage() {
    searchPage = new QWidget(pages);
    auto *v = new QVBoxLayout(searchPage);
    auto *row = new QHBoxLayout;
    edSearchRefNo = new QLineEdit(QStringLiteral("0000000000"), searchPage);
    cbDate = new QCheckBox(QStringLiteral("Date"), searchPage);
    dtFrom = new QDateEdit(Clock::Today(), searchPage);
    dtTo = new QDateEdit(Clock::Today(), searchPage);
    cbStatus = new QComboBox(searchPage);
    cbStatus->addItems(
        {QStringLiteral("ALL"), QStringLiteral("ON-HOLD"), QStringLiteral("UPDATE"), QStringLiteral("TRASH")});
    auto *btnSearch = new QPushButton(QStringLiteral("Search"), searchPage);
    auto *btnGoTo = new QPushButton(QStringLiteral("Go To"), searchPage);
    auto *btnRecord = new QPushButton(QStringLiteral("Record"), searchPage);
    auto *btnKeys = new QPushButton(QStringLiteral("Keyboard"), searchPage);
    row->addWidget(new QLabel(QStringLiteral("Reference No."), searchPage));
    row->addWidget(edSearchRefNo);
    row->addWidget(cbDate);
    row->addWidget(dtFrom);
    row->addWidget(new QLabel(QStringLiteral("To"), searchPage));
    row->addWidget(dtTo);
    row->addWidget(cbStatus);
    row->addWidget(btnSearch);
    row->addWidget(btnGoTo);
    row->addWidget(btnRecord);
    row->addWidget(btnKeys);
    v->addLayout(row);
    QStringList columns = {QStringLiteral("Reference No."), QStringLiteral("Receive From"),
                           QStringLiteral("Date"),          QStringLiteral("Subject"),
                           QStringLiteral("Quantity"),      QStringLiteral("Receive by")};
    if (m_kind.Receiving)
        columns << QStringLiteral("Download") << QStringLiteral("Details");
    else
        columns << QStringLiteral("User Post");
    columns << QStringLiteral("Update");
    grdSearch = new QTableWidget(0, int(columns.size()), searchPage);
    grdSearch->setHorizontalHeaderLabels(columns);
    grdSearch->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSearch->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->addWidget(grdSearch);
    pages->addWidget(searchPage);

    auto dateMode = [this](bool on) {
        edSearchRefNo->setEnabled(!on);
        dtFrom->setEnabled(on);
        dtTo->setEnabled(on);
        cbStatus->setEnabled(on);
    };
    dateMode(false);
    connect(cbDate, &QCheckBox::toggled, this, dateMode);
    connect(edSearchRefNo, &QLineEdit::returnPressed, this, &TfrmStockDocument::Search);
    connect(btnSearch, &QPushButton::clicked, this, &TfrmStockDocument::Search);
    connect(btnGoTo, &QPushButton::clicked, this, &TfrmStockDocument::GoToFound);
    connect(grdSearch, &QTableWidget::cellDoubleClicked, this, &TfrmStockDocument::GoToFound);
    connect(btnRecord, &QPushButton::clicked, this, &TfrmStockDocument::ShowDocumentPage);
    connect(btnKeys, &QPushButton::clicked, this, [] { StartOnScreenKeyboardQuietly(); });
}

void TfrmStockDocument::BuildDocumentPage() {
    documentPage = new QWidget(pages);
    auto *v = new QVBoxLayout(documentPage);
    lblTitle = new QLabel(m_kind.Title, documentPage);
    QFont big = lblTitle->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    lblTitle->setFont(big);
    v->addWidget(lblTitle);

    auto *g = new QGridLayout;
    lblRefNo = new QLabel(documentPage);
    lblStatus = new QLabel(documentPage);
    lblStore = new QLabel(documentPage);
    cbSupplier = new QComboBox(documentPage);
    lblSupplierName = new QLabel(documentPage);
    lblUser = new QLabel(documentPage);
    edSubject = new QLineEdit(documentPage);
    edSubject->setMaxLength(40);
    dtDate = new QDateEdit(documentPage);
    dtDate->setCalendarPopup(true);
    lblLastUpdate = new QLabel(documentPage);
    lblTotalQty = new QLabel(documentPage);
    lblShip = new QLabel(documentPage);
    int r = 0;
    g->addWidget(lblRefNo, r, 0);
    g->addWidget(lblStatus, r++, 1);
    g->addWidget(new QLabel(QStringLiteral("Store"), documentPage), r, 0);
    g->addWidget(lblStore, r++, 1);
    auto *supplierLabel = new QLabel(m_kind.SupplierLabel, documentPage);
    g->addWidget(supplierLabel, r, 0);
    g->addWidget(cbSupplier, r, 1);
    g->addWidget(lblSupplierName, r++, 2);
    supplierLabel->setVisible(!m_kind.SupplierLabel.isEmpty());
    cbSupplier->setVisible(!m_kind.SupplierLabel.isEmpty());
    lblSupplierName->setVisible(!m_kind.SupplierLabel.isEmpty());
    connect(cbSupplier, &QComboBox::currentIndexChanged, this, [this] {
        lblSupplierName->setText(
            LookUp(m_docs.Work().App, QStringLiteral("MAS_SUPPLIER"), cbSupplier->currentData().toString()));
    });
    g->addWidget(new QLabel(m_kind.UserLabel, documentPage), r, 0);
    g->addWidget(lblUser, r++, 1);
    g->addWidget(new QLabel(QStringLiteral("Subject"), documentPage), r, 0);
    g->addWidget(edSubject, r++, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("DATE"), documentPage), r, 0);
    g->addWidget(dtDate, r++, 1);
    g->addWidget(lblLastUpdate, r++, 0, 1, 3);
    g->addWidget(lblTotalQty, r++, 0, 1, 3);
    g->addWidget(lblShip, r++, 0, 1, 3);
    v->addLayout(g);

    QStringList columns = {QStringLiteral("Enter code")};
    if (m_kind.Receiving)
        columns << QStringLiteral("Description(2)") << QStringLiteral("Sent") << QStringLiteral("Quantity")
                << QStringLiteral("Short Over Qty");
    else
        columns << QStringLiteral("Description") << QStringLiteral("Quantity");
    grdLines = new QTableWidget(0, int(columns.size()), documentPage);
    grdLines->setHorizontalHeaderLabels(columns);
    grdLines->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(grdLines);
    connect(grdLines, &QTableWidget::cellChanged, this, &TfrmStockDocument::CellChanged);

    // The toolbar: each button runs its key.
    auto *bar = new QHBoxLayout;
    auto button = [&](const QString &caption, void (TfrmStockDocument::*run)()) {
        auto *b = new QPushButton(caption, documentPage);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, run] {
            CommitTypedCell();
            (this->*run)();
        });
        bar->addWidget(b);
    };
    button(QStringLiteral("F1 Prior"), &TfrmStockDocument::PriorDocument);
    button(QStringLiteral("F2 Next"), &TfrmStockDocument::NextDocument);
    button(QStringLiteral("Add New"), &TfrmStockDocument::NewDocument);
    button(QStringLiteral("F4 Edit"), &TfrmStockDocument::EditHeader);
    button(QStringLiteral("F5 Save"), &TfrmStockDocument::SaveChanges);
    button(QStringLiteral("F6 Cancel"), &TfrmStockDocument::CancelChanges);
    button(QStringLiteral("Print"), &TfrmStockDocument::PrintDocument);
    button(QStringLiteral("F10 Update"), &TfrmStockDocument::PostDocument);
    button(QStringLiteral("F11 Trash"), &TfrmStockDocument::TrashDocument);
    button(QStringLiteral("ShowGrid"), &TfrmStockDocument::ShowSearchPage);
    auto *close = new QPushButton(QStringLiteral("Close"), documentPage);
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(close);
    btnKeyboard = new QPushButton(QStringLiteral("Keyboard"), documentPage);
    btnKeyboard->setFocusPolicy(Qt::NoFocus);
    connect(btnKeyboard, &QPushButton::clicked, this, [] { StartOnScreenKeyboardQuietly(); });
    bar->addWidget(btnKeyboard);
    bar->addStretch();
    lblClock = new QLabel(documentPage);
    bar->addWidget(lblClock);
    v->addLayout(bar);
    pages->addWidget(documentPage);
    SetEditing(false);
}

void TfrmStockDocument::LoadSuppliers() {
    if (m_kind.SupplierLabel.isEmpty()) return;
    cbSupplier->clear();
    cbSupplier->addItem(QString(), QString());
    try {
        QSqlQuery q(m_docs.Work().App.Connection());
        q.setForwardOnly(true);
        if (q.exec(QStringLiteral("Select M_CODE, M_DESC From MAS_SUPPLIER Order by M_CODE")))
            while (q.next()) {
                const QString code = q.value(0).toString().trimmed();
                cbSupplier->addItem(code + QStringLiteral(" - ") + q.value(1).toString().trimmed(), code);
            }
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
}

QString TfrmStockDocument::LookUp(TDatabase &db, const QString &table, const QString &code) const {
    if (code.trimmed().isEmpty()) return {};
    try {
        return db.SelectValue(QStringLiteral("Select M_DESC From %1 Where M_CODE = ?").arg(table), {code.trimmed()})
            .toString()
            .trimmed();
    } catch (const EPosError &) {
        // A name that cannot be read is left blank: the code still shows.
        return {};
    }
}

void TfrmStockDocument::ReadList() {
    m_list = m_docs.ListDocuments(m_docs.Work().Store, m_kind.Type);
    std::sort(m_list.begin(), m_list.end(),
              [](const TStockHeader &a, const TStockHeader &b) { return a.RefNo < b.RefNo; });
}

void TfrmStockDocument::ShowDocument(const QString &id) {
    m_pending.reset();
    m_header = m_docs.ReadHeader(id);
    m_lines = m_header ? m_docs.ReadLines(id) : std::vector<TStockLine>{};
    SetEditing(false);
    ShowHeader();
    ShowLines();
}

void TfrmStockDocument::ShowHeader() {
    const bool has = m_header.has_value();
    const TStockHeader h = m_header.value_or(TStockHeader{});
    lblRefNo->setText(QStringLiteral("Reference no. : ") + h.RefNo);
    lblStatus->setText(h.StatusText());
    const QString store = has ? h.StoreFrom.trimmed() : m_docs.Work().Store;
    lblStore->setText(store + QStringLiteral("  ") + LookUp(m_docs.Work().Sys, QStringLiteral("MAS_STORE"), store));
    if (!m_kind.SupplierLabel.isEmpty()) {
        const QString supplier = h.Supplier.trimmed();
        int at = cbSupplier->findData(supplier);
        if (at < 0) {
            cbSupplier->addItem(supplier, supplier);
            at = cbSupplier->count() - 1;
        }
        cbSupplier->setCurrentIndex(at);
        lblSupplierName->setText(LookUp(m_docs.Work().App, QStringLiteral("MAS_SUPPLIER"), supplier));
    }
    lblUser->setText(h.User.trimmed() + QStringLiteral("  ") +
                     LookUp(m_docs.Work().App, QStringLiteral("MAS_USER"), h.User));
    edSubject->setText(h.Remark);
    dtDate->setDate(h.Date.isValid() ? h.Date.date() : Clock::Today());
    lblLastUpdate->setText(QStringLiteral("Last update : ") + h.SalesPerson.trimmed() + QStringLiteral("  ") +
                           (h.Update.isValid() ? h.Update.toString(QStringLiteral("dd-MM-yyyy hh:mm:ss")) : QString()));
    lblTotalQty->setText(QStringLiteral("Total Quantity :") + QStringLiteral(" ") + Number(h.Qty));
    QStringList ship = {h.ShipPost, h.Ship2};
    if (m_kind.Receiving) ship << h.Ship3;
    lblShip->setText(QStringLiteral("Download details:-  ") + ship.join(QStringLiteral("  ")));
}

void TfrmStockDocument::ShowLines() {
    m_filling = true;
    const bool open = m_header && TStockDocuments::CanEdit(*m_header);
    const int rows = int(m_lines.size()) + (open ? 1 : 0);
    grdLines->setRowCount(0);
    grdLines->setRowCount(rows);
    const int qtyColumn = m_kind.Receiving ? 3 : 2;
    for (int r = 0; r < rows; ++r) {
        const bool saved = r < int(m_lines.size());
        const TStockLine l = saved ? m_lines[size_t(r)] : m_pending.value_or(TStockLine{});
        auto *code = new QTableWidgetItem(l.Barcode);
        if (!open) code->setFlags(code->flags() & ~Qt::ItemIsEditable);
        grdLines->setItem(r, 0, code);
        auto *desc = ReadOnlyItem(l.Desc);
        desc->setBackground(kButtonFace);
        grdLines->setItem(r, 1, desc);
        if (m_kind.Receiving) {
            auto *sent = ReadOnlyItem(Number(l.SentQty));
            sent->setBackground(kButtonFace);
            grdLines->setItem(r, 2, sent);
            auto *foc = ReadOnlyItem(Number(l.Foc));
            foc->setBackground(Qt::yellow);
            grdLines->setItem(r, 4, foc);
        }
        auto *qty = new QTableWidgetItem(Number(l.Qty));
        if (!open) qty->setFlags(qty->flags() & ~Qt::ItemIsEditable);
        grdLines->setItem(r, qtyColumn, qty);
    }
    m_filling = false;
}

void TfrmStockDocument::SetEditing(bool on) {
    m_editing = on;
    edSubject->setReadOnly(!on);
    dtDate->setReadOnly(!on);
    cbSupplier->setEnabled(on);
}

bool TfrmStockDocument::SaveHeaderFields() {
    if (!m_header || !TStockDocuments::CanEdit(*m_header)) return false;
    TStockHeader h = *m_header;
    h.Remark = edSubject->text();
    h.Date = QDateTime(dtDate->date(), QTime(0, 0));
    if (!m_kind.SupplierLabel.isEmpty()) h.Supplier = cbSupplier->currentData().toString();
    if (!m_docs.SaveHeader(h)) return false;
    m_header = h;
    m_lines = m_docs.ReadLines(h.Id);
    SetEditing(false);
    ShowHeader();
    return true;
}

void TfrmStockDocument::CommitTypedCell() {
    // Leaving the cell commits its editor (and the line through CellChanged).
    const QWidget *focus = QApplication::focusWidget();
    if (focus && focus != grdLines && grdLines->isAncestorOf(focus)) grdLines->setCurrentCell(-1, -1);
}

void TfrmStockDocument::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) CommitTypedCell();
    switch (key) {
    case Qt::Key_F1: PriorDocument(); break;
    case Qt::Key_F2: NextDocument(); break;
    case Qt::Key_F3: NewDocument(); break;
    case Qt::Key_F4: EditHeader(); break;
    case Qt::Key_F5: SaveChanges(); break;
    case Qt::Key_F6: CancelChanges(); break;
    case Qt::Key_F7: PrintDocument(); break;
    case Qt::Key_F8: reject(); break;
    case Qt::Key_F10: PostDocument(); break;
    case Qt::Key_F11: TrashDocument(); break;
    case Qt::Key_F12: ShowSearchPage(); break;
    case Qt::Key_Delete: DeleteCurrentLine(); break;
    // Enter goes to the next field, not to the dialog's default button.
    case Qt::Key_Return:
    case Qt::Key_Enter: focusNextChild(); break;
    case Qt::Key_Escape: break;
    default: QDialog::keyPressEvent(event); return;
    }
    event->accept();
}

void TfrmStockDocument::PriorDocument() {
    if (m_list.empty()) return;
    auto at = m_header ? std::find_if(m_list.begin(), m_list.end(),
                                      [this](const TStockHeader &h) { return h.Id == m_header->Id; })
                       : m_list.end();
    if (at == m_list.begin()) return;
    ShowDocument(std::prev(at)->Id);
}

void TfrmStockDocument::NextDocument() {
    if (m_list.empty() || !m_header) return;
    auto at =
        std::find_if(m_list.begin(), m_list.end(), [this](const TStockHeader &h) { return h.Id == m_header->Id; });
    if (at == m_list.end() || std::next(at) == m_list.end()) return;
    ShowDocument(std::next(at)->Id);
}

void TfrmStockDocument::NewDocument() {
    auto h = m_docs.CreateHeader(m_kind.Type);
    if (!h) return;
    ReadList();
    ShowDocument(h->Id);
    pages->setCurrentWidget(documentPage);
    SetEditing(true);
    edSubject->setFocus();
}

void TfrmStockDocument::EditHeader() {
    // A posted or trashed header is not edited; nothing is said.
    if (!m_header || !TStockDocuments::CanEdit(*m_header)) return;
    SetEditing(true);
    edSubject->setFocus();
}

void TfrmStockDocument::SaveChanges() {
    if (!m_header) return;
    if (m_editing && !SaveHeaderFields()) return;
    if (m_pending) {
        TStockLine line = *m_pending;
        // A line without an item is refused, and the user told why.
        if (!m_docs.SaveLine(*m_header, line)) return;
        m_pending.reset();
        m_lines = m_docs.ReadLines(m_header->Id);
    }
    ShowHeader();
    ShowLines();
}

void TfrmStockDocument::CancelChanges() {
    if (m_header) ShowDocument(m_header->Id);
}

void TfrmStockDocument::PrintDocument() {
    if (!m_header) return;
    PrintStockSlip(m_till, m_header->Id, 1);
}

void TfrmStockDocument::PostDocument() {
    if (!m_header || m_posting) return;
    if (m_editing && !SaveHeaderFields()) return;
    if (m_pending) {
        // The typed line goes with the document, or the posting waits.
        TStockLine line = *m_pending;
        if (!m_docs.SaveLine(*m_header, line)) return;
        m_pending.reset();
    }
    // No key, click or typing reaches the screen while the balances move.
    m_posting = true;
    setEnabled(false);
    TStockPostResult result;
    try {
        result = PostStockDocument(m_docs, *m_header);
    } catch (...) {
        setEnabled(true);
        m_posting = false;
        throw;
    }
    setEnabled(true);
    m_posting = false;
    // A posted receiving prints two slips once its message is read. Sending
    // its short and over note waits for the screen's transfer page.
    if (result.Outcome == TStockPostOutcome::Posted && m_kind.Receiving) PrintStockSlip(m_till, m_header->Id, 2);
    ReadList();
    ShowDocument(m_header->Id);
}

void TfrmStockDocument::TrashDocument() {
    if (!m_header || !TStockDocuments::CanEdit(*m_header)) return;
    if (m_editing && !SaveHeaderFields()) return;
    m_pending.reset();
    TStockHeader h = *m_header;
    m_docs.TrashDocument(h);
    ReadList();
    ShowDocument(h.Id);
}

void TfrmStockDocument::ShowSearchPage() { pages->setCurrentWidget(searchPage); }

void TfrmStockDocument::ShowDocumentPage() { pages->setCurrentWidget(documentPage); }

void TfrmStockDocument::DeleteCurrentLine() {
    if (!m_header || !TStockDocuments::CanEdit(*m_header)) return;
    const int row = grdLines->currentRow();
    if (row < 0) return;
    if (row >= int(m_lines.size())) {
        m_pending.reset();
        ShowLines();
        return;
    }
    if (m_editing && !SaveHeaderFields()) return;
    m_docs.DeleteLine(*m_header, m_lines[size_t(row)].SeqNo);
    m_lines = m_docs.ReadLines(m_header->Id);
    ShowHeader();
    ShowLines();
}

void TfrmStockDocument::Search() {
    ReadList();
    m_found.clear();
    const QString refNo = edSearchRefNo->text().trimmed().rightJustified(10, QLatin1Char('0'));
    static const QStringList statuses = {QString(), stock::kOnHold, stock::kPosted, stock::kTrashed};
    const QString status = statuses.value(cbStatus->currentIndex());
    for (const TStockHeader &h : m_list) {
        if (h.StoreFrom.trimmed() != m_docs.Work().Store.trimmed()) continue;
        if (!cbDate->isChecked()) {
            if (h.RefNo == refNo) m_found.push_back(h);
            continue;
        }
        const QDate d = h.Date.date();
        if (d < dtFrom->date() || d > dtTo->date()) continue;
        if (!status.isEmpty() && h.Status != status) continue;
        m_found.push_back(h);
    }
    grdSearch->setRowCount(0);
    grdSearch->setRowCount(int(m_found.size()));
    for (int r = 0; r < int(m_found.size()); ++r) {
        const TStockHeader &h = m_found[size_t(r)];
        QStringList cells = {h.RefNo,  h.Supplier.trimmed(), h.Date.date().toString(QStringLiteral("dd-MM-yyyy")),
                             h.Remark, Number(h.Qty),        h.User.trimmed()};
        if (m_kind.Receiving)
            cells << h.ShipPost << h.Ship2;
        else
            cells << h.UserPost.trimmed();
        cells << (h.Update.isValid() ? h.Update.toString(QStringLiteral("dd-MM-yyyy hh:mm:ss")) : QString());
        for (int c = 0; c < int(cells.size()); ++c) {
            auto *item = ReadOnlyItem(cells[c]);
            if (h.Status == stock::kPosted)
                item->setForeground(Qt::gray);
            else if (h.Status == stock::kTrashed)
                item->setForeground(Qt::red);
            grdSearch->setItem(r, c, item);
        }
    }
    if (!m_found.empty()) grdSearch->selectRow(0);
}

void TfrmStockDocument::GoToFound() {
    const int row = grdSearch->currentRow();
    if (m_found.empty() || row < 0 || row >= int(m_found.size())) return;
    ReadList();
    const QString id = m_found[size_t(row)].Id;
    if (std::none_of(m_list.begin(), m_list.end(), [&](const TStockHeader &h) { return h.Id == id; })) {
        ui::ShowError(QStringLiteral("Record no found."));
        return;
    }
    ShowDocument(id);
    ShowDocumentPage();
}

void TfrmStockDocument::CellChanged(int row, int column) {
    if (m_filling || !m_header) return;
    QTableWidgetItem *item = grdLines->item(row, column);
    const QString text = item ? item->text() : QString();
    const int qtyColumn = m_kind.Receiving ? 3 : 2;
    // Reshown after the logic had its say, at the next turn of the event
    // loop: the grid is still in the middle of its own edit.
    auto refresh = [this] {
        QTimer::singleShot(0, this, [this] {
            ShowHeader();
            ShowLines();
        });
    };
    if (column == 0) {
        EnterCodeAt(row, text.trimmed());
        refresh();
        return;
    }
    if (column != qtyColumn) return;
    bool ok = false;
    const double qty = text.trimmed().toDouble(&ok);
    if (ok && TStockDocuments::CanEdit(*m_header)) {
        if (row < int(m_lines.size())) {
            if (!m_editing || SaveHeaderFields()) {
                TStockLine line = m_lines[size_t(row)];
                line.Qty = qty;
                if (m_docs.SaveLine(*m_header, line)) m_lines = m_docs.ReadLines(m_header->Id);
            }
        } else if (m_pending) {
            m_pending->Qty = qty;
        }
    }
    refresh();
}

void TfrmStockDocument::EnterCodeAt(int row, const QString &code) {
    if (!TStockDocuments::CanEdit(*m_header) || code.isEmpty()) return;
    if (m_editing && !SaveHeaderFields()) return;
    if (row < int(m_lines.size())) {
        TStockLine line = m_lines[size_t(row)];
        if (m_docs.EnterCode(*m_header, line, code) && m_docs.SaveLine(*m_header, line))
            m_lines = m_docs.ReadLines(m_header->Id);
        return;
    }
    std::optional<TStockLine> line = m_pending ? m_pending : m_docs.NewLine(*m_header);
    // A document that takes no line (no supplier yet) refuses it silently.
    if (!line) return;
    if (m_docs.EnterCode(*m_header, *line, code)) {
        if (m_docs.SaveLine(*m_header, *line)) {
            m_pending.reset();
            m_lines = m_docs.ReadLines(m_header->Id);
            return;
        }
    }
    // Kept as typed, without an item: it cannot be saved until it has one.
    m_pending = line;
}

void TfrmStockDocument::TickClock() { lblClock->setText(Clock::Now().toString(QStringLiteral("dd-MM-yyyy hh:mm:ss"))); }
