/*
 * Lets the cashier give each unit of a sale line its serial number and confirms them only after a
 * check. EnterSerialNumbers opens the row query and runs the dialog on it; the model copies the
 * rows into strings for the grid and posts each edited number back to its row. A check works on
 * the dataset, not on the copy, so an open editor is stored first and the model is reloaded
 * afterwards. OK checks twice, with a timer between, and the second result decides whether the
 * dialog closes.
 */
#include "screen/forms/dlg_EnterSN.h"

#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/UiService.h"

#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Besides naming the field, this is how the model recognises its one editable column.
const QString kSerialField = QStringLiteral("SD_SN");
// The longest number the sub-detail row holds.
constexpr int kSerialLength = 40;

// The serial column's editor takes no more than the row can hold.
class TSerialDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class picks the editor by the value's type; text gets a line edit, and another kind
    // of editor would be left without the limit.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor)) line->setMaxLength(kSerialLength);
        return editor;
    }
};

// The grid of the units; a number still in its editor can be stored before
// the rows are checked.
class TSerialGrid : public QTableView {
public:
    using QTableView::QTableView;
    bool Editing() const { return state() == EditingState; }
    // Commits before closing, since the typed text goes with the editor. Closing through the view
    // with no hint leaves the current cell where it is and does not raise the delegate's
    // closeEditor signal, so NextRow is not run.
    void PostEditor() {
        if (state() != EditingState) return;
        if (QWidget *editor = indexWidget(currentIndex())) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
};

// The last value of each column is its width in digits. The dialog turns it into pixels: 4 becomes
// four times the width of a zero, plus 8.
QList<TSerialRowsModel::Column> ColumnsOf(screen::TSerialLayout layout, const QString &codeHeading) {
    if (layout == screen::TSerialLayout::Packaging)
        return {{S("SD_HMSEQNO"), S("No."), 4},
                {S("SD_SNSEQNO"), S("HMNo."), 4},
                {S("CODE"), codeHeading, 15}, // the code column of the search-code kind, named below
                {S("SD_SHORTDESC"), S("Description"), 30},
                {S("SD_STK_COLOR"), S("Attr"), 10},
                {S("SD_STK_SIZE"), S("Size"), 10},
                {S("SD_VALIDATEMSG"), S("Status"), 25},
                {kSerialField, S("Serial Number"), 20}};
    return {
        {S("SD_SNSEQNO"), S("No."), 4}, {S("SD_VALIDATEMSG"), S("Status"), 40}, {kSerialField, S("Serial Number"), 40}};
}

} // namespace

// ------------------------------------------------------------------- rows

TSerialRowsModel::TSerialRowsModel(TDataSet &rows, const QList<Column> &columns, QObject *parent)
    : QAbstractTableModel(parent), m_rows(rows), m_columns(columns) {
    // The position depends on the layout: the serial number is column 7 for packaging and column 2
    // otherwise.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].FieldName == kSerialField) m_serialColumn = i;
    Reload();
}

// Takes a fresh copy of every row, with m_values and m_failed kept in step, one entry each per
// record. The reset makes the view drop its current cell and any open editor, so callers store the
// editor first and choose a cell again afterwards. An inactive dataset gives an empty grid.
void TSerialRowsModel::Reload() {
    beginResetModel();
    m_values.clear();
    m_failed.clear();
    if (m_rows.Active()) {
        TDisabledControls hold(m_rows, true);
        for (m_rows.First(); !m_rows.Eof(); m_rows.Next()) {
            QStringList values;
            for (const Column &c : m_columns) values << m_rows.FieldByName(c.FieldName)->AsString();
            m_values << values;
            m_failed << (m_rows.FieldByName(S("SD_VALIDATE"))->AsString().trimmed() == QLatin1String("E"));
        }
    }
    endResetModel();
}

// A row outside the copy counts as not failed, so a caller need not check the range first.
bool TSerialRowsModel::RowFailed(int row) const { return row >= 0 && row < m_failed.size() && m_failed[row]; }

int TSerialRowsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_values.size()); }

int TSerialRowsModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TSerialRowsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_values.size()) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole: return m_values[index.row()].value(index.column());
    case Qt::ForegroundRole:
        if (m_failed[index.row()]) return QColor(Qt::red);
        return {};
    default: return {};
    }
}

QVariant TSerialRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return section < m_columns.size() ? m_columns[section].Title : QVariant();
    return section + 1;
}

Qt::ItemFlags TSerialRowsModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == m_serialColumn) f |= Qt::ItemIsEditable;
    return f;
}

// Writes one serial number to its record and then to the copy. Grid row 2 is record 3, which holds
// only while the dataset keeps the order it had at the last Reload. The row's status and red
// colour stay as they were until the next check reloads them.
bool TSerialRowsModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.column() != m_serialColumn) return false;
    const QString serial = value.toString().trimmed();
    // An unchanged number counts as stored, so passing through a cell with Enter writes nothing to
    // the row.
    if (serial == m_values[index.row()].value(m_serialColumn)) return true;
    try {
        m_rows.SetRecNo(index.row() + 1);
        m_rows.Edit();
        m_rows.FieldByName(kSerialField)->SetAsString(serial);
        m_rows.Post();
    } catch (const EPosError &e) {
        // A refused post can leave the record in edit state; cancelling puts the old value back,
        // so the dataset matches the copy, which has not been touched yet.
        if (m_rows.State() == TDataSetState::dsEdit) m_rows.Cancel();
        ui::ShowError(e.Message());
        return false;
    }
    m_values[index.row()][m_serialColumn] = serial;
    emit dataChanged(index, index);
    return true;
}

// ----------------------------------------------------------------- dialog

int TdlgEnterSN::OkDelayMs = 1000;

TdlgEnterSN::TdlgEnterSN(QWidget *parent, TQuery &rows, screen::TSerialLayout layout, const QString &code,
                         const QString &description, const screen::TSerialNumberCheck &check)
    : TTouchDialog(parent, S("dlgEnterSN"), S("Serial Number Entry") + S(" | ") + description), m_rows(rows),
      m_check(check) {
    setWindowFlag(Qt::WindowStaysOnTopHint, true);

    lblTitle = new QLabel(code, this);
    lblTitle->setObjectName(S("lblTitle"));
    lblTitle->setStyleSheet(S("QLabel{font-weight:bold;font-size:14pt}"));
    lblDesc = new QLabel(description, this);
    lblDesc->setObjectName(S("lblDesc"));
    lblDesc->setStyleSheet(S("QLabel{font-size:12pt}"));
    Body()->addWidget(lblTitle);
    Body()->addWidget(lblDesc);

    // The heading is the part of the code before its colon: "PLU: 1234" gives "PLU". Without a
    // colon the whole text becomes the heading.
    QList<TSerialRowsModel::Column> columns =
        ColumnsOf(layout, lblTitle->text().section(QLatin1Char(':'), 0, 0).trimmed());
    // The packaging layout shows the code column the row query selected.
    for (auto &c : columns)
        if (c.FieldName == QLatin1String("CODE"))
            for (const QString &name : {S("SD_PLUNO"), S("SD_BARCODE"), S("SD_ALU")})
                if (rows.FindField(name)) c.FieldName = name;
    // The model reads the rows in its constructor, so the placeholder CODE must already have been
    // replaced by a real field name.
    m_model = new TSerialRowsModel(rows, columns, this);

    dbgSN = new TSerialGrid(this);
    dbgSN->setObjectName(S("dbgSN"));
    dbgSN->setModel(m_model);
    dbgSN->setItemDelegateForColumn(m_model->SerialColumn(), new TSerialDelegate(dbgSN));
    dbgSN->setSelectionBehavior(QAbstractItemView::SelectItems);
    dbgSN->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgSN->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                           QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    dbgSN->verticalHeader()->hide();
    const int digit = dbgSN->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int i = 0; i < columns.size(); ++i) dbgSN->setColumnWidth(i, digit * columns[i].Width + 8);
    dbgSN->installEventFilter(this);
    // Enter in the number's editor stores it and goes on to the next unit.
    connect(dbgSN->itemDelegateForColumn(m_model->SerialColumn()), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                if (hint == QAbstractItemDelegate::SubmitModelCache) NextRow();
            });
    Body()->addWidget(dbgSN, 1);

    lblResult = new QLabel(this);
    lblResult->setObjectName(S("lblResult"));
    lblResult->setAlignment(Qt::AlignCenter);
    lblResult->setVisible(false);
    Body()->addWidget(lblResult);

    auto *buttons = new QHBoxLayout;
    btnValidate = new QPushButton(S("Validate"), this);
    btnValidate->setObjectName(S("btnValidate"));
    // Neither Enter nor Tab can land on this button, and pressing it leaves the focus in the grid.
    // An editor may therefore still be open when the check begins.
    btnValidate->setAutoDefault(false);
    btnValidate->setFocusPolicy(Qt::NoFocus);
    btnValidate->setMinimumHeight(40);
    connect(btnValidate, &QPushButton::clicked, this, [this] { ValidateRows(); });
    buttons->addWidget(btnValidate);
    buttons->addStretch(1);
    Body()->addLayout(buttons);

    // Past the last unit the focus goes to OK, where Enter confirms.
    pnlOK->setFocusPolicy(Qt::TabFocus);

    m_okTimer = new QTimer(this);
    m_okTimer->setSingleShot(true);
    connect(m_okTimer, &QTimer::timeout, this, [this] { SecondCheck(); });

    if (m_model->rowCount() > 0) dbgSN->setCurrentIndex(m_model->index(0, m_model->SerialColumn()));
    dbgSN->setFocus();
}

TdlgEnterSN::~TdlgEnterSN() {
    // The grid lets go of the rows before the caller closes the query.
    dbgSN->setModel(nullptr);
}

// Runs the check over all rows and reloads the grid to show the marks it left. Success keeps the
// cashier's place, while a failed check goes back to the first unit and gives the grid the focus.
// An error thrown by the check is shown and counts as not passed.
bool TdlgEnterSN::Check() {
    // Noted before the check because the reload loses the current cell. It is limited to the last
    // row later: place 5 with three rows left becomes index 2.
    const int current = dbgSN->currentIndex().isValid() ? dbgSN->currentIndex().row() : 0;
    bool passed = false;
    try {
        passed = m_check.CheckRows(m_rows);
    } catch (const EPosError &e) {
        m_model->Reload();
        ui::ShowError(e.Message());
        return false;
    }
    m_model->Reload();
    // With no rows there is no cell to select, so the result goes back as it is.
    if (m_model->rowCount() == 0) return passed;
    if (passed) {
        dbgSN->setCurrentIndex(m_model->index(qMin(current, m_model->rowCount() - 1), m_model->SerialColumn()));
    } else {
        dbgSN->setCurrentIndex(m_model->index(0, m_model->SerialColumn()));
        dbgSN->setFocus();
    }
    return passed;
}

bool TdlgEnterSN::ValidateRows() {
    // A number still in its editor counts.
    static_cast<TSerialGrid *>(dbgSN)->PostEditor();
    lblResult->setVisible(true);
    const bool passed = Check();
    if (passed) {
        lblResult->setText(S("* Serial No. Checked.OK *"));
        lblResult->setStyleSheet(S("QLabel{background:blue;color:white;font-weight:bold;padding:6px}"));
    } else {
        lblResult->setText(S("* Serial No. Found Error *"));
        lblResult->setStyleSheet(S("QLabel{background:red;color:white;font-weight:bold;padding:6px}"));
    }
    return passed;
}

// Never closes the dialog itself. The first check only puts its result on show, and the timer
// starts whether it passed or not, since SecondCheck decides. Pressing OK again during the wait
// does nothing, so the wait is not restarted.
void TdlgEnterSN::OkClicked() {
    if (m_okTimer->isActive()) return;
    ValidateRows();
    // The result stays on show for a moment; the numbers are then checked
    // once more, so one taken meanwhile by another counter is caught.
    m_okTimer->start(qMax(0, OkDelayMs));
}

// Does nothing if the dialog was hidden during the wait. A failed check leaves the dialog open
// with the result showing, and OK can be pressed again.
void TdlgEnterSN::SecondCheck() {
    if (!isVisible()) return;
    if (ValidateRows()) accept();
}

// With three units, row 0 leads to 1, 1 to 2, and 2 to the OK panel. No current cell counts as row
// -1 and so leads to the first unit, or to OK when the grid is empty.
void TdlgEnterSN::NextRow() {
    const int row = dbgSN->currentIndex().isValid() ? dbgSN->currentIndex().row() : -1;
    if (row + 1 < m_model->rowCount()) {
        dbgSN->setCurrentIndex(m_model->index(row + 1, m_model->SerialColumn()));
        dbgSN->setFocus();
    } else {
        pnlOK->setFocus();
    }
}

// Handles Enter on a cell that is not being edited. While an editor is open the key is left to it,
// because its closing already calls NextRow and a unit would otherwise be skipped.
bool TdlgEnterSN::eventFilter(QObject *watched, QEvent *event) {
    if (watched == dbgSN && event->type() == QEvent::KeyPress && !static_cast<TSerialGrid *>(dbgSN)->Editing()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            NextRow();
            return true;
        }
    }
    return TTouchDialog::eventFilter(watched, event);
}

// Enter confirms only while the OK panel has the focus, which NextRow gives it after the last
// unit.
void TdlgEnterSN::keyPressEvent(QKeyEvent *event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() == pnlOK) {
        OkClicked();
        return;
    }
    TTouchDialog::keyPressEvent(event);
}

// Accepting and rejecting both end here, so a second check still waiting cannot run after the
// dialog has closed.
void TdlgEnterSN::done(int r) {
    m_okTimer->stop();
    TTouchDialog::done(r);
}

// ------------------------------------------------------------------ entry

bool EnterSerialNumbers(QWidget *parent, int searchCodeKind, const QString &lineKey, const QString &description,
                        const QString &code, const QString &kindCode, const QString &saleStatus) {
    const std::optional<screen::TSerialLayout> layout = screen::SerialLayoutOf(kindCode);
    if (!layout) {
        ui::ShowError(S("Invalid Parameter Pass In : ") + kindCode);
        return false;
    }
    TQuery rows(S("qrySN"));
    screen::PrepareSerialRows(rows, *layout, searchCodeKind, lineKey);
    rows.Open();
    // No units to number gives false without a message, the same answer as Cancel.
    if (rows.IsEmpty()) return false;
    // Declared after the query so that it is destroyed first; its destructor takes the model off
    // the grid while the query still exists.
    TdlgEnterSN dialog(parent, rows, *layout, code, description,
                       screen::TSerialNumberCheck::ForCurrentStore(saleStatus));
    const bool ok = dialog.exec() == QDialog::Accepted;
    return ok;
}
