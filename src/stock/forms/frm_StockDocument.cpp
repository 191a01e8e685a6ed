#include "stock/forms/frm_StockDocument.h"

#include "devices/TillContext.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/Errors.h"
#include "platform/ui/UiService.h"
#include "shell/CompanionPrograms.h"
#include "stock/StockPosting.h"
#include "stock/StockSlip.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QStyledItemDelegate>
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

QTableWidgetItem *NumberItem(const QString &text, bool editable) {
    auto *item = new QTableWidgetItem(text);
    if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

const QColor kButtonFace(0xF0, 0xF0, 0xF0);

// A field that cannot be typed into has the window's colour, so that only
// what the user may change looks like an edit box.
void ShowEditableLook(QWidget *w, bool editable) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(editable ? QPalette::Base : QPalette::Window));
    w->setPalette(p);
}

// Enter in a cell's editor puts the text into the cell and hands the key to
// the grid, which moves on to the next cell. Ctrl+Delete drops what was
// typed and hands the key on: it removes the line, as it does out of the
// cell. The other editing keys (BackSpace, Delete, the arrows) stay the
// editor's.
class TLineGridDelegate : public QStyledItemDelegate {
public:
    explicit TLineGridDelegate(QAbstractItemView *view) : QStyledItemDelegate(view), m_view(view) {}

protected:
    bool eventFilter(QObject *object, QEvent *event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            const auto *k = static_cast<QKeyEvent *>(event);
            auto *editor = qobject_cast<QWidget *>(object);
            const bool removeLine = k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier);
            if (editor && removeLine) {
                // The editor would take it as "delete the word".
                if (event->type() == QEvent::ShortcutOverride) return true;
                emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
                QCoreApplication::postEvent(m_view, new QKeyEvent(QEvent::KeyPress, k->key(), k->modifiers()));
                return true;
            }
            if (editor && event->type() == QEvent::KeyPress &&
                (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                // After the grid was filled anew for the change just made.
                QCoreApplication::postEvent(m_view, new QKeyEvent(QEvent::KeyPress, k->key(), Qt::NoModifier));
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    QAbstractItemView *m_view;
};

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
    new QVBoxLayout(settingsPage);
    pages->addWidget(settingsPage);
    pages->setCurrentWidget(documentPage);

    if (!m_kind.SupplierLabel.isEmpty()) LoadCodes(cbSupplier, m_docs.Work().App, QStringLiteral("MAS_SUPPLIER"));
    if (!m_kind.StoreToLabel.isEmpty()) LoadCodes(cbStoreTo, m_docs.Work().Sys, QStringLiteral("MAS_STORE"));
    ReadList();
    if (!m_list.empty())
        ShowDocument(m_list.back().Id);
    else
        ShowHeader();

    // The screen takes the display it opens on, so the lines get the
    // height the header leaves (the window is then kept inside the area).
    if (const QScreen *display = parent ? parent->screen() : QGuiApplication::primaryScreen())
        resize(display->availableGeometry().size());

    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &TfrmStockDocument::TickClock);
    m_clock->start();
    TickClock();
}

TfrmStockDocument::~TfrmStockDocument() = default;

void TfrmStockDocument::BuildDocumentPage() {
    documentPage = new QWidget(pages);
    auto *v = new QVBoxLayout(documentPage);
    auto *top = new QHBoxLayout;
    lblTitle = new QLabel(m_kind.Title, documentPage);
    QFont big = lblTitle->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    lblTitle->setFont(big);
    top->addWidget(lblTitle);
    // The number and status beside the title: the rows below are the
    // lines' room.
    lblRefNo = new QLabel(documentPage);
    lblStatus = new QLabel(documentPage);
    top->addSpacing(12);
    top->addWidget(lblRefNo);
    top->addWidget(lblStatus);
    top->addStretch();
    btnSettings = new QPushButton(QStringLiteral("Settings"), documentPage);
    btnSettings->setFlat(true);
    btnSettings->setFocusPolicy(Qt::NoFocus);
    btnSettings->setVisible(m_kind.SettingsLink);
    connect(btnSettings, &QPushButton::clicked, this, &TfrmStockDocument::ShowSettingsPage);
    top->addWidget(btnSettings);
    lblClock = new QLabel(documentPage);
    top->addWidget(lblClock);
    v->addLayout(top);

    auto *g = new QGridLayout;
    lblStore = new QLabel(documentPage);
    cbSupplier = new QComboBox(documentPage);
    lblSupplierName = new QLabel(documentPage);
    cbStoreTo = new QComboBox(documentPage);
    lblStoreToName = new QLabel(documentPage);
    // Long names would widen the screen past a small display.
    for (QComboBox *box : {cbSupplier, cbStoreTo}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(12);
    }
    lblUser = new QLabel(documentPage);
    edSubject = new QLineEdit(documentPage);
    edSubject->setMaxLength(40);
    dtDate = new QDateEdit(documentPage);
    // The whole date always: the field keeps the width its text needs.
    dtDate->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    dtDate->setMinimumWidth(dtDate->sizeHint().width());
    lblLastUpdate = new QLabel(documentPage);
    lblTotalQty = new QLabel(documentPage);
    lblShip = new QLabel(documentPage);
    // Names and stamps wrap rather than widen the screen.
    for (QLabel *l : {lblStore, lblSupplierName, lblStoreToName, lblUser, lblLastUpdate, lblShip}) l->setWordWrap(true);
    int r = 0;
    g->addWidget(new QLabel(QStringLiteral("Store"), documentPage), r, 0);
    g->addWidget(lblStore, r++, 1, 1, 2);
    auto *supplierLabel = new QLabel(m_kind.SupplierLabel, documentPage);
    g->addWidget(supplierLabel, r, 0);
    // A box and its name share the row: the box takes the room its entries
    // need when there is room, the name the rest.
    auto codeRow = [&](QComboBox *box, QLabel *name) {
        auto *row = new QHBoxLayout;
        row->addWidget(box, 1);
        row->addWidget(name, 1);
        g->addLayout(row, r++, 1, 1, 2);
    };
    codeRow(cbSupplier, lblSupplierName);
    for (QWidget *w : std::initializer_list<QWidget *>{supplierLabel, cbSupplier, lblSupplierName})
        w->setVisible(!m_kind.SupplierLabel.isEmpty());
    connect(cbSupplier, &QComboBox::currentIndexChanged, this, [this] {
        lblSupplierName->setText(
            LookUp(m_docs.Work().App, QStringLiteral("MAS_SUPPLIER"), cbSupplier->currentData().toString()));
    });
    auto *storeToLabel = new QLabel(m_kind.StoreToLabel, documentPage);
    g->addWidget(storeToLabel, r, 0);
    codeRow(cbStoreTo, lblStoreToName);
    for (QWidget *w : std::initializer_list<QWidget *>{storeToLabel, cbStoreTo, lblStoreToName})
        w->setVisible(!m_kind.StoreToLabel.isEmpty());
    connect(cbStoreTo, &QComboBox::currentIndexChanged, this, [this] {
        lblStoreToName->setText(
            LookUp(m_docs.Work().Sys, QStringLiteral("MAS_STORE"), cbStoreTo->currentData().toString()));
    });
    g->addWidget(new QLabel(m_kind.UserLabel, documentPage), r, 0);
    g->addWidget(lblUser, r++, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Subject"), documentPage), r, 0);
    g->addWidget(edSubject, r++, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("DATE"), documentPage), r, 0);
    g->addWidget(dtDate, r++, 1);
    // The total, the last update and "40 Columns" share a row.
    auto *totals = new QHBoxLayout;
    totals->addWidget(lblTotalQty);
    totals->addSpacing(12);
    totals->addWidget(lblLastUpdate, 1);
    cb40Columns = new QCheckBox(QStringLiteral("40 Columns"), documentPage);
    cb40Columns->setChecked(true);
    cb40Columns->setFocusPolicy(Qt::NoFocus);
    totals->addWidget(cb40Columns);
    g->addLayout(totals, r++, 0, 1, 3);
    g->addWidget(lblShip, r++, 0, 1, 3);
    lblShip->setVisible(!m_kind.ShipCaption.isEmpty());
    g->setColumnStretch(2, 1);
    auto *header = new QHBoxLayout;
    header->addLayout(g, 1);
    sideArea = new QWidget(documentPage);
    auto *side = new QVBoxLayout(sideArea);
    side->setContentsMargins(0, 0, 0, 0);
    header->addWidget(sideArea);
    v->addLayout(header);
    // While editing: Subject, the supplier or store, DATE, then the lines.
    setTabOrder(edSubject, cbSupplier);
    setTabOrder(cbSupplier, cbStoreTo);
    setTabOrder(cbStoreTo, dtDate);

    QStringList columns = {QStringLiteral("Enter code")};
    if (m_kind.Receiving)
        columns << QStringLiteral("Description(2)") << QStringLiteral("Sent") << QStringLiteral("Quantity")
                << QStringLiteral("Short Over Qty");
    else
        columns << QStringLiteral("Description") << QStringLiteral("Quantity");
    grdLines = new QTableWidget(0, int(columns.size()), documentPage);
    grdLines->setHorizontalHeaderLabels(columns);
    grdLines->setWordWrap(false);
    grdLines->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grdLines->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grdLines->horizontalHeader()->setStretchLastSection(false);
    grdLines->setItemDelegate(new TLineGridDelegate(grdLines));
    // A cell opens by typing into it or by a click; F2 is the screen's key
    // (next document), not the grid's.
    grdLines->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    grdLines->installEventFilter(this);
    setTabOrder(dtDate, grdLines);
    v->addWidget(grdLines, 1);
    connect(grdLines, &QTableWidget::cellChanged, this, &TfrmStockDocument::CellChanged);
    connect(grdLines, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        if (m_filling || row < 0) return;
        if (row != m_lastRow || column != m_lastColumn) m_newLineTaken = false;
        m_lastRow = row;
        m_lastColumn = column;
    });
    // A click on a cell that takes typing puts the input there, once the
    // grid was filled anew for what the click ended (a code being typed).
    connect(grdLines, &QTableWidget::cellClicked, this, [this](int row, int column) {
        QTimer::singleShot(0, this, [this, row, column] {
            QTableWidgetItem *item = grdLines->item(row, column);
            if (!item || !(item->flags() & Qt::ItemIsEditable) || grdLines->currentItem() != item) return;
            if (!CellBeingTyped()) grdLines->editItem(item);
        });
    });

    // The toolbar, in two rows so that the screen fits a small display:
    // each button runs its key.
    auto *bar = new QHBoxLayout;
    auto *bar2 = new QHBoxLayout;
    auto button = [&](QHBoxLayout *row, const QString &caption, void (TfrmStockDocument::*run)()) {
        auto *b = new QPushButton(caption, documentPage);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, run] {
            CommitTypedCell();
            (this->*run)();
        });
        row->addWidget(b);
        toolbarButtons << b;
    };
    button(bar, QStringLiteral("F1 Prior"), &TfrmStockDocument::PriorDocument);
    button(bar, QStringLiteral("F2 Next"), &TfrmStockDocument::NextDocument);
    button(bar, QStringLiteral("Add New"), &TfrmStockDocument::NewDocument);
    button(bar, QStringLiteral("F4 Edit"), &TfrmStockDocument::EditHeader);
    button(bar, QStringLiteral("F5 Save"), &TfrmStockDocument::SaveChanges);
    button(bar, QStringLiteral("F6 Cancel"), &TfrmStockDocument::CancelChanges);
    button(bar, QStringLiteral("Print"), &TfrmStockDocument::PrintDocument);
    bar->addStretch();
    button(bar2, QStringLiteral("F10 Update"), &TfrmStockDocument::PostDocument);
    button(bar2, QStringLiteral("F11 Trash"), &TfrmStockDocument::TrashDocument);
    button(bar2, QStringLiteral("ShowGrid"), &TfrmStockDocument::ShowSearchPage);
    auto *close = new QPushButton(QStringLiteral("Close"), documentPage);
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QPushButton::clicked, this, &TfrmStockDocument::reject);
    bar2->addWidget(close);
    toolbarButtons << close;
    btnKeyboard = new QPushButton(QStringLiteral("Keyboard"), documentPage);
    btnKeyboard->setFocusPolicy(Qt::NoFocus);
    connect(btnKeyboard, &QPushButton::clicked, this, [] { StartOnScreenKeyboardQuietly(); });
    bar2->addWidget(btnKeyboard);
    toolbarButtons << btnKeyboard;
    m_toolbarExtra = new QHBoxLayout;
    bar2->addLayout(m_toolbarExtra);
    bar2->addStretch();
    v->addLayout(bar);
    v->addLayout(bar2);
    pages->addWidget(documentPage);
    SetEditing(false);
}

QPushButton *TfrmStockDocument::AddToolbarButton(const QString &caption, const QString &hint) {
    auto *b = new QPushButton(caption, documentPage);
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolTip(hint);
    // Connected before the caller's handler, so it runs first.
    connect(b, &QPushButton::clicked, this, &TfrmStockDocument::CommitTypedCell);
    m_toolbarExtra->addWidget(b);
    toolbarButtons << b;
    return b;
}

void TfrmStockDocument::LoadCodes(QComboBox *box, TDatabase &db, const QString &table) {
    box->clear();
    try {
        QSqlQuery q(db.Connection());
        q.setForwardOnly(true);
        if (q.exec(QStringLiteral("Select M_CODE, M_DESC From %1 Order by M_CODE").arg(table)))
            while (q.next()) {
                const QString code = q.value(0).toString().trimmed();
                box->addItem(code + QStringLiteral(" - ") + q.value(1).toString().trimmed(), code);
            }
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
    // The box grows up to its longest entry where the screen has room, and
    // shrinks to a few letters on a small display; its list always opens
    // as wide as the longest entry.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const int whole = box->sizeHint().width();
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMaximumWidth(std::max(whole, box->minimumSizeHint().width()));
    box->setSizePolicy(QSizePolicy::Expanding, box->sizePolicy().verticalPolicy());
    QAbstractItemView *list = box->view();
    list->setTextElideMode(Qt::ElideNone);
    list->setMinimumWidth(list->sizeHintForColumn(0) + list->verticalScrollBar()->sizeHint().width() +
                          2 * list->frameWidth());
}

void TfrmStockDocument::ShowCode(QComboBox *box, const QString &code) {
    // A code that is not in the list (the new document's "0", a store that
    // sent an imported receiving) is shown but not offered: nothing in the
    // list is chosen, so the first key down picks the first entry.
    box->setPlaceholderText(code);
    box->setCurrentIndex(box->findData(code));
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
    m_lastRow = m_lastColumn = -1;
    m_newLineTaken = false;
    SetEditing(false);
    ShowHeader();
    ShowLines();
    DocumentShown();
}

void TfrmStockDocument::Reshow() {
    ReadList();
    if (m_header)
        ShowDocument(m_header->Id);
    else if (!m_list.empty())
        ShowDocument(m_list.back().Id);
}

bool TfrmStockDocument::SaveHeaderEdits() {
    CommitTypedCell();
    return !m_editing || SaveHeaderFields();
}

void TfrmStockDocument::DocumentPosted(const TStockHeader &) {}

void TfrmStockDocument::DocumentShown() {}

void TfrmStockDocument::ShowHeader() {
    const bool has = m_header.has_value();
    const TStockHeader h = m_header.value_or(TStockHeader{});
    lblRefNo->setText(QStringLiteral("Reference no. : ") + h.RefNo);
    lblStatus->setText(h.StatusText());
    const QString store = has ? h.StoreFrom.trimmed() : m_docs.Work().Store;
    lblStore->setText(store + QStringLiteral("  ") + LookUp(m_docs.Work().Sys, QStringLiteral("MAS_STORE"), store));
    if (!m_kind.SupplierLabel.isEmpty()) {
        ShowCode(cbSupplier, h.Supplier.trimmed());
        lblSupplierName->setText(LookUp(m_docs.Work().App, QStringLiteral("MAS_SUPPLIER"), h.Supplier));
    }
    if (!m_kind.StoreToLabel.isEmpty()) {
        ShowCode(cbStoreTo, h.StoreTo.trimmed());
        lblStoreToName->setText(LookUp(m_docs.Work().Sys, QStringLiteral("MAS_STORE"), h.StoreTo));
    }
    lblUser->setText(h.User.trimmed() + QStringLiteral("  ") +
                     LookUp(m_docs.Work().App, QStringLiteral("MAS_USER"), h.User));
    edSubject->setText(h.Remark);
    dtDate->setDate(h.Date.isValid() ? h.Date.date() : Clock::Today());
    lblLastUpdate->setText(QStringLiteral("Last update : ") + h.SalesPerson.trimmed() + QStringLiteral("  ") +
                           (h.Update.isValid() ? h.Update.toString(QStringLiteral("dd-MM-yyyy hh:mm:ss")) : QString()));
    lblTotalQty->setText(m_kind.TotalQtyCaption + QStringLiteral(" ") + Number(h.Qty));
    if (!m_kind.ShipCaption.isEmpty())
        lblShip->setText(
            m_kind.ShipCaption + QStringLiteral("  ") +
            QStringList{h.ShipPost.trimmed(), h.Ship2.trimmed(), h.Ship3.trimmed()}.join(QStringLiteral("  ")));
}

void TfrmStockDocument::ShowLines() {
    m_filling = true;
    const bool open = m_header && TStockDocuments::CanEdit(*m_header);
    const int rows = int(m_lines.size()) + (open ? 1 : 0);
    grdLines->setRowCount(0);
    grdLines->setRowCount(rows);
    const int qtyColumn = QtyColumn();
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
            auto *sent = NumberItem(Number(l.SentQty), false);
            sent->setBackground(kButtonFace);
            grdLines->setItem(r, 2, sent);
            auto *foc = NumberItem(Number(l.Foc), false);
            foc->setBackground(Qt::yellow);
            grdLines->setItem(r, 4, foc);
        }
        grdLines->setItem(r, qtyColumn, NumberItem(Number(l.Qty), open));
    }
    // Back to the cell the user was on: filling the grid anew lost it.
    if (m_lastRow >= 0 && m_lastRow < rows) grdLines->setCurrentCell(m_lastRow, m_lastColumn);
    m_filling = false;
}

void TfrmStockDocument::SetEditing(bool on) {
    m_editing = on;
    edSubject->setReadOnly(!on);
    dtDate->setReadOnly(!on);
    dtDate->setButtonSymbols(on ? QAbstractSpinBox::UpDownArrows : QAbstractSpinBox::NoButtons);
    dtDate->setCalendarPopup(on);
    ShowEditableLook(edSubject, on);
    ShowEditableLook(dtDate, on);
    cbSupplier->setEnabled(on);
    cbStoreTo->setEnabled(on);
    // Out of edit the header fields are passed over by Tab and Enter.
    const Qt::FocusPolicy focus = on ? Qt::StrongFocus : Qt::NoFocus;
    for (QWidget *w : std::initializer_list<QWidget *>{edSubject, dtDate, cbSupplier, cbStoreTo})
        w->setFocusPolicy(focus);
}

bool TfrmStockDocument::SaveHeaderFields() {
    if (!m_header || !TStockDocuments::CanEdit(*m_header)) return false;
    TStockHeader h = *m_header;
    h.Remark = edSubject->text();
    h.Date = QDateTime(dtDate->date(), QTime(0, 0));
    // Nothing chosen from a list keeps what the header holds.
    if (!m_kind.SupplierLabel.isEmpty() && cbSupplier->currentIndex() >= 0)
        h.Supplier = cbSupplier->currentData().toString();
    if (!m_kind.StoreToLabel.isEmpty() && cbStoreTo->currentIndex() >= 0)
        h.StoreTo = cbStoreTo->currentData().toString();
    // Refused: the fields keep what was typed and the screen stays in edit.
    if (!m_docs.SaveHeader(h)) return false;
    m_header = h;
    m_lines = m_docs.ReadLines(h.Id);
    SetEditing(false);
    ShowHeader();
    return true;
}

bool TfrmStockDocument::CellBeingTyped() const {
    const QWidget *focus = QApplication::focusWidget();
    return focus && focus != grdLines && grdLines->isAncestorOf(focus);
}

void TfrmStockDocument::CommitTypedCell() {
    // Leaving the cell commits its editor (and the line through CellChanged).
    if (CellBeingTyped()) grdLines->setCurrentCell(-1, -1);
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
    case Qt::Key_Enter:
        focusNextChild();
        if (QApplication::focusWidget() == grdLines) GoToNewLine();
        break;
    // As F8: what was typed in the header is kept.
    case Qt::Key_Escape: reject(); break;
    default: QDialog::keyPressEvent(event); return;
    }
    event->accept();
}

bool TfrmStockDocument::eventFilter(QObject *watched, QEvent *event) {
    // Tab or Shift+Tab into the lines lands on a cell, so the user sees
    // where the keys go: the new line's code, else the first line's.
    if (watched == grdLines && event->type() == QEvent::FocusIn && !grdLines->currentIndex().isValid() &&
        grdLines->rowCount() > 0) {
        const bool open = m_header && TStockDocuments::CanEdit(*m_header);
        grdLines->setCurrentCell(open ? int(m_lines.size()) : 0, 0);
    }
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == grdSearch && enter) {
        GoToFound();
        return true;
    }
    if (watched == grdLines) {
        if (enter) {
            AdvanceFromCell(m_lastRow, m_lastColumn);
            return true;
        }
        // Down from the last line goes to the new line's code.
        const bool open = m_header && TStockDocuments::CanEdit(*m_header);
        if (key == Qt::Key_Down && open && grdLines->currentRow() == int(m_lines.size()) - 1) {
            GoToNewLine();
            return true;
        }
        // Esc drops the new line whose code found no item, as a grid
        // cancels the row being added; with none, it closes the screen.
        if (key == Qt::Key_Escape && m_pending) {
            m_pending.reset();
            ShowLines();
            GoToNewLine();
            return true;
        }
        // BackSpace opens the cell with its text erased, ready for the
        // right code or quantity.
        QTableWidgetItem *item = grdLines->currentItem();
        if (key == Qt::Key_Backspace && item && (item->flags() & Qt::ItemIsEditable) && !CellBeingTyped()) {
            grdLines->editItem(item);
            if (QWidget *editor = QApplication::focusWidget(); editor && CellBeingTyped()) {
                QKeyEvent erase(QEvent::KeyPress, key, Qt::NoModifier);
                QCoreApplication::sendEvent(editor, &erase);
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmStockDocument::AdvanceFromCell(int row, int column) {
    const bool taken = m_newLineTaken;
    m_newLineTaken = false;
    const bool open = m_header && TStockDocuments::CanEdit(*m_header);
    const int newLine = int(m_lines.size());
    if (row < 0 || row >= grdLines->rowCount()) {
        GoToNewLine();
        return;
    }
    // A code that made its line goes straight on to the next code: a scan
    // must never land in a quantity.
    if (column == 0 && taken) {
        GoToNewLine();
        return;
    }
    // A code that found no item stays to be typed again.
    if (column == 0 && row >= newLine) {
        grdLines->setCurrentCell(row, 0);
        return;
    }
    if (column < QtyColumn() && row < newLine && open) {
        grdLines->setCurrentCell(row, QtyColumn());
        return;
    }
    if (row + 1 < grdLines->rowCount()) {
        grdLines->setCurrentCell(row + 1, 0);
        return;
    }
    GoToNewLine();
}

void TfrmStockDocument::GoToNewLine() {
    if (!m_header || !TStockDocuments::CanEdit(*m_header)) return;
    const int row = int(m_lines.size());
    if (row >= grdLines->rowCount()) return;
    grdLines->setFocus();
    grdLines->setCurrentCell(row, 0);
}

void TfrmStockDocument::reject() {
    if (m_posting) return;
    // What was typed since F4 is kept; a refused save keeps the screen.
    if (!SaveHeaderEdits()) return;
    QDialog::reject();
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

bool TfrmStockDocument::SavePendingLine() {
    if (!m_pending) return true;
    // A new line left without a code is no line.
    if (m_pending->Barcode.trimmed().isEmpty()) {
        m_pending.reset();
        return true;
    }
    TStockLine line = *m_pending;
    // A line without an item is refused, and the user told why.
    if (!m_docs.SaveLine(*m_header, line)) return false;
    m_pending.reset();
    m_lines = m_docs.ReadLines(m_header->Id);
    return true;
}

void TfrmStockDocument::SaveChanges() {
    if (!m_header) return;
    if (m_editing && !SaveHeaderFields()) return;
    if (!SavePendingLine()) return;
    ShowHeader();
    ShowLines();
}

void TfrmStockDocument::CancelChanges() {
    if (m_header) ShowDocument(m_header->Id);
}

void TfrmStockDocument::PrintDocument() {
    if (!m_header) return;
    PrintStockSlip(m_till, m_header->Id, SlipCopies(1));
}

int TfrmStockDocument::SlipCopies(int copies) const { return cb40Columns->isChecked() ? copies : 0; }

void TfrmStockDocument::PostDocument() {
    if (!m_header || m_posting) return;
    if (m_editing && !SaveHeaderFields()) return;
    // The typed line goes with the document, or the posting waits.
    if (!SavePendingLine()) return;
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
    ReadList();
    ShowDocument(m_header->Id);
    if (result.Outcome == TStockPostOutcome::Posted && m_header) DocumentPosted(*m_header);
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

void TfrmStockDocument::ShowSettingsPage() {
    if (m_kind.SettingsLink) pages->setCurrentWidget(settingsPage);
}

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

void TfrmStockDocument::CellChanged(int row, int column) {
    if (m_filling || !m_header) return;
    QTableWidgetItem *item = grdLines->item(row, column);
    const QString text = item ? item->text() : QString();
    const int qtyColumn = QtyColumn();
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
    if (!TStockDocuments::CanEdit(*m_header)) return;
    // The code of the new line erased: the line it would have made goes.
    if (code.isEmpty()) {
        if (row >= int(m_lines.size())) m_pending.reset();
        return;
    }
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
            m_newLineTaken = true;
            return;
        }
    }
    // Kept as typed, without an item: it cannot be saved until it has one.
    m_pending = line;
}

void TfrmStockDocument::TickClock() { lblClock->setText(Clock::Now().toString(QStringLiteral("dd-MM-yyyy hh:mm:ss"))); }
