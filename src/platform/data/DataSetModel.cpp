#include "platform/data/DataSetModel.h"

#include <algorithm>

TDataSetModel::TDataSetModel(QObject *parent) : QAbstractTableModel(parent) {}

// A grid deletes its model after its header and viewport: the model lets go
// of the dataset without a reset that would call into the half-gone grid.
TDataSetModel::~TDataSetModel() {
    if (m_dataSet && m_observer >= 0) m_dataSet->RemoveObserver(m_observer);
}

void TDataSetModel::SetDataSet(TDataSet *dataSet) {
    if (m_dataSet && m_observer >= 0) m_dataSet->RemoveObserver(m_observer);
    m_observer = -1;
    m_dataSet = dataSet;
    if (m_dataSet) m_observer = m_dataSet->AddObserver([this](TDataEvent e) { OnDataEvent(e); });
    Reload();
}

void TDataSetModel::SetColumns(const QList<Column> &columns) {
    m_givenColumns = columns;
    Reload();
}

QList<TDataSetModel::Column> TDataSetModel::ShownColumns() const {
    QList<Column> cols;
    if (!m_dataSet || !m_dataSet->Active()) return m_givenColumns;
    if (!m_givenColumns.isEmpty()) {
        for (Column c : m_givenColumns) {
            const TField *f = m_dataSet->FindField(c.FieldName);
            if (f && c.Title.isEmpty()) c.Title = f->DisplayLabel;
            if (f && c.Width <= 0) c.Width = f->DisplayWidth;
            cols << c;
        }
        return cols;
    }
    for (int i = 0; i < m_dataSet->FieldCount(); ++i) {
        const TField *f = m_dataSet->Fields(i);
        if (f->Visible) cols << Column{f->FieldName(), f->DisplayLabel, f->DisplayWidth};
    }
    return cols;
}

int TDataSetModel::ColumnOfField(const QString &fieldName) const {
    auto it = m_columnOfField.constFind(fieldName);
    if (it == m_columnOfField.constEnd()) it = m_columnOfField.constFind(fieldName.toUpper());
    return it == m_columnOfField.constEnd() ? -1 : it.value();
}

void TDataSetModel::SetShownColumns(QList<Column> columns) {
    m_columns = std::move(columns);
    m_columnOfField.clear();
    // The first column of a name wins, whatever case it is asked in.
    for (int i = 0; i < m_columns.size(); ++i) {
        const QString upper = m_columns[i].FieldName.toUpper();
        if (!m_columnOfField.contains(upper)) m_columnOfField.insert(upper, i);
    }
    for (int i = 0; i < m_columns.size(); ++i) {
        const QString &name = m_columns[i].FieldName;
        if (m_columnOfField.value(name.toUpper()) == i && !m_columnOfField.contains(name))
            m_columnOfField.insert(name, i);
    }
}

void TDataSetModel::MoveColumn(int from, int to) {
    if (from < 0 || from >= m_columns.size() || to < 0 || to >= m_columns.size() || from == to) return;
    beginResetModel();
    QList<Column> moved = m_columns;
    moved.move(from, to);
    SetShownColumns(std::move(moved));
    for (QStringList &r : m_rows)
        if (from < r.size() && to < r.size()) r.move(from, to);
    if (!m_givenColumns.isEmpty() && from < m_givenColumns.size() && to < m_givenColumns.size())
        m_givenColumns.move(from, to);
    else
        m_givenColumns = m_columns;
    endResetModel();
}

std::vector<const TField *> TDataSetModel::ColumnFields() const {
    std::vector<const TField *> fields;
    fields.reserve(size_t(m_columns.size()));
    for (const Column &c : m_columns) fields.push_back(m_dataSet->FindField(c.FieldName));
    return fields;
}

QStringList TDataSetModel::RowTexts(const std::vector<const TField *> &fields) {
    QStringList texts;
    texts.reserve(qsizetype(fields.size()));
    for (const TField *f : fields) texts << (f ? f->AsString() : QString());
    return texts;
}

namespace {
// Models reading their rows now. A read ends with the dataset's "changed"
// notice (controls enabled again); another model on the same dataset must
// not take that for a change, or two grids on one dataset would re-read
// each other without end.
int g_modelsReading = 0;
} // namespace

// Reading every row moves the cursor; the dataset's scroll handlers are held
// back and the position restored, so the data module never sees the grid read.
void TDataSetModel::ReadRows() {
    m_rows.clear();
    if (!m_dataSet || !m_dataSet->Active() || m_dataSet->IsEmpty()) return;
    const TDataSetState st = m_dataSet->State();
    if (st == TDataSetState::dsEdit || st == TDataSetState::dsInsert) return; // moving would post the edit
    m_reading = true;
    ++g_modelsReading;
    TDataSetNotifyEvent before = std::move(m_dataSet->BeforeScroll), after = std::move(m_dataSet->AfterScroll);
    m_dataSet->BeforeScroll = nullptr;
    m_dataSet->AfterScroll = nullptr;
    const int recNo = m_dataSet->RecNo();
    m_dataSet->DisableControls();
    try {
        const std::vector<const TField *> fields = ColumnFields();
        for (m_dataSet->First(); !m_dataSet->Eof(); m_dataSet->Next()) m_rows << RowTexts(fields);
        m_dataSet->SetRecNo(recNo);
    } catch (...) {
        m_rows.clear();
    }
    m_dataSet->EnableControls();
    m_dataSet->BeforeScroll = std::move(before);
    m_dataSet->AfterScroll = std::move(after);
    --g_modelsReading;
    m_reading = false;
}

void TDataSetModel::Reload() {
    m_reloadPending = false;
    beginResetModel();
    SetShownColumns(ShownColumns());
    ReadRows();
    endResetModel();
    m_lastCurrent = CurrentRow();
    emit currentRowChanged(m_lastCurrent);
}

void TDataSetModel::OnDataEvent(TDataEvent e) {
    if (m_reading || g_modelsReading > 0) return;
    switch (e) {
    case TDataEvent::Scrolled: {
        const int row = CurrentRow();
        if (row != m_lastCurrent) {
            const int old = m_lastCurrent;
            m_lastCurrent = row;
            if (old >= 0) emit headerDataChanged(Qt::Vertical, old, old);
            if (row >= 0) emit headerDataChanged(Qt::Vertical, row, row);
            emit currentRowChanged(row);
        }
        break;
    }
    case TDataEvent::RecordChanged:
    case TDataEvent::StateChanged: {
        const TDataSetState st = m_dataSet->State();
        const int row = CurrentRow();
        if ((st == TDataSetState::dsEdit || st == TDataSetState::dsInsert) && row >= 0 && row < m_rows.size()) {
            m_rows[row] = RowTexts(ColumnFields());
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
            break;
        }
        ScheduleReload();
        break;
    }
    case TDataEvent::Opened:
    case TDataEvent::Closed: Reload(); break;
    default: ScheduleReload(); break;
    }
}

void TDataSetModel::ScheduleReload() {
    if (m_reloadPending) return;
    m_reloadPending = true;
    QMetaObject::invokeMethod(this, &TDataSetModel::ReloadPending, Qt::QueuedConnection);
}

// The rows read again and handed to the views as what changed: a row
// added at the end, one row gone, rows changed in place; anything else
// resets the model. A view then lays out only what changed, which keeps a
// long sale's grid quick on each scan.
void TDataSetModel::ReloadPending() {
    if (!m_reloadPending) return;
    m_reloadPending = false;
    const QList<Column> shown = ShownColumns();
    bool sameColumns = shown.size() == m_columns.size();
    for (int i = 0; sameColumns && i < shown.size(); ++i)
        sameColumns = shown[i].FieldName == m_columns[i].FieldName && shown[i].Title == m_columns[i].Title;
    if (!sameColumns) {
        Reload();
        return;
    }
    QList<QStringList> old = std::move(m_rows);
    ReadRows();
    QList<QStringList> fresh = std::move(m_rows);
    m_rows = std::move(old);
    const qsizetype n = m_rows.size();
    qsizetype common = 0;
    while (common < n && common < fresh.size() && m_rows[common] == fresh[common]) ++common;
    if (fresh.size() == n) {
        qsizetype last = n - 1;
        while (last >= common && m_rows[last] == fresh[last]) --last;
        m_rows = std::move(fresh);
        if (common <= last) emit dataChanged(index(int(common), 0), index(int(last), columnCount() - 1));
    } else if (fresh.size() == n + 1 && common == n) {
        beginInsertRows(QModelIndex(), int(n), int(n));
        m_rows = std::move(fresh);
        endInsertRows();
    } else if (fresh.size() == n - 1 && std::equal(fresh.begin() + common, fresh.end(), m_rows.begin() + common + 1)) {
        beginRemoveRows(QModelIndex(), int(common), int(common));
        m_rows = std::move(fresh);
        endRemoveRows();
    } else {
        beginResetModel();
        m_rows = std::move(fresh);
        endResetModel();
    }
    m_lastCurrent = CurrentRow();
    emit currentRowChanged(m_lastCurrent);
}

int TDataSetModel::CurrentRow() const {
    if (!m_dataSet || !m_dataSet->Active() || m_dataSet->IsEmpty()) return -1;
    return m_dataSet->RecNo() - 1;
}

void TDataSetModel::SetCurrentRow(int row) {
    if (!m_dataSet || !m_dataSet->Active() || row < 0 || row == CurrentRow()) return;
    m_dataSet->SetRecNo(row + 1);
}

int TDataSetModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int TDataSetModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant TDataSetModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size()) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return m_rows[index.row()].value(index.column());
    return {};
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return section < m_columns.size() ? m_columns[section].Title : QVariant();
    // The record indicator.
    return section == CurrentRow() ? QStringLiteral("\u25B6") : QString();
}
