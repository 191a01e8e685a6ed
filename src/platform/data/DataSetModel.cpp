#include "platform/data/DataSetModel.h"

#include "platform/money/NumberPicture.h"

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
    m_columnPictures.clear();
    m_numberColumns.clear();
    for (const Column &c : m_columns) {
        m_columnPictures << m_pictures.value(c.FieldName.toUpper());
        const TField *f = m_dataSet && m_dataSet->Active() ? m_dataSet->FindField(c.FieldName) : nullptr;
        m_numberColumns << (f && IsNumericType(f->DataType()) &&
                            !(m_columnPictures.last().isEmpty() && f->DisplayFormat.isEmpty()));
    }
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

QString TDataSetModel::CellText(const TField *field, int column) const {
    if (!field) return QString();
    const QString &picture = m_columnPictures.at(column);
    if (picture.isEmpty() || field->IsNull()) return field->DisplayText();
    return FormatFloat(picture, field->AsFloat());
}

QStringList TDataSetModel::RowTexts(const std::vector<const TField *> &fields) const {
    QStringList texts;
    texts.reserve(qsizetype(fields.size()));
    for (size_t i = 0; i < fields.size(); ++i) texts << CellText(fields[i], int(i));
    return texts;
}

void TDataSetModel::SetColumnPicture(const QString &fieldName, const QString &picture) {
    if (picture.isEmpty())
        m_pictures.remove(fieldName.toUpper());
    else
        m_pictures.insert(fieldName.toUpper(), picture);
    Reload();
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
// A record being edited or inserted cannot be left by moving (that would
// post it): the rows are then read where they stand, the record being
// typed from its edit, a new one in the place it is inserted at.
QList<QStringList> TDataSetModel::ReadRows(const QList<QStringList> *before) {
    QList<QStringList> rows;
    std::vector<QVector<QVariant>> values;
    const std::vector<QVector<QVariant>> seen = std::move(m_rowValues);
    m_rowValues.clear();
    if (!m_dataSet || !m_dataSet->Active()) return rows;
    const bool editing = Editing(*m_dataSet);
    if (m_dataSet->IsEmpty() && m_dataSet->InsertPosition() < 0) return rows;
    const std::vector<const TField *> fields = ColumnFields();
    const bool reuse = before && fields == m_rowFields && before->size() == qsizetype(seen.size());
    m_rowFields = fields;
    std::vector<int> calculated;
    for (int c = 0; c < int(fields.size()); ++c)
        if (fields[size_t(c)] && fields[size_t(c)]->IsCalculated()) calculated.push_back(c);
    // The row's texts: those read before when its record is the very one
    // read then (calculated columns always anew).
    auto addRow = [&](QVector<QVariant> now) {
        const qsizetype i = rows.size();
        if (reuse && i < before->size() && !now.isEmpty() && now.constData() == seen[size_t(i)].constData()) {
            QStringList texts = (*before)[i];
            for (int c : calculated) texts[c] = CellText(fields[size_t(c)], c);
            rows << texts;
        } else {
            rows << RowTexts(fields);
        }
        values.push_back(std::move(now));
    };
    m_reading = true;
    ++g_modelsReading;
    if (editing) {
        const int count = m_dataSet->RecordCount();
        const int insertAt = m_dataSet->InsertPosition();
        const int editAt = insertAt < 0 ? m_dataSet->RecNo() - 1 : -1;
        try {
            for (int pos = 0; pos <= count; ++pos) {
                // The record being typed is read again each time: it is
                // not what is stored.
                if (pos == insertAt) addRow({});
                if (pos == count) break;
                if (pos == editAt)
                    addRow({});
                else
                    m_dataSet->ReadRecordAt(pos, addRow);
            }
            m_rowValues = std::move(values);
        } catch (...) {
            rows.clear();
            m_rowValues.clear();
        }
        --g_modelsReading;
        m_reading = false;
        return rows;
    }
    TDataSetNotifyEvent beforeScroll = std::move(m_dataSet->BeforeScroll),
                        afterScroll = std::move(m_dataSet->AfterScroll);
    m_dataSet->BeforeScroll = nullptr;
    m_dataSet->AfterScroll = nullptr;
    const int recNo = m_dataSet->RecNo();
    m_dataSet->DisableControls();
    try {
        for (m_dataSet->First(); !m_dataSet->Eof(); m_dataSet->Next()) addRow(m_dataSet->CurrentRecordValues());
        m_dataSet->SetRecNo(recNo);
        m_rowValues = std::move(values);
    } catch (...) {
        rows.clear();
        m_rowValues.clear();
    }
    m_dataSet->EnableControls();
    m_dataSet->BeforeScroll = std::move(beforeScroll);
    m_dataSet->AfterScroll = std::move(afterScroll);
    --g_modelsReading;
    m_reading = false;
    return rows;
}

void TDataSetModel::Reload() {
    m_reloadPending = false;
    beginResetModel();
    SetShownColumns(ShownColumns());
    m_rows = ReadRows();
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
    case TDataEvent::Opened:
    case TDataEvent::Closed: Reload(); break;
    // A record being filled changes field by field; what changed is read
    // once, when the event loop next runs.
    default: ScheduleReload(); break;
    }
}

// What changed in rows first..last, whose texts were before[row - offset]:
// the cells themselves when they are few (a view then paints those alone),
// the rows whole otherwise.
void TDataSetModel::EmitChangedCells(int first, int last, const QList<QStringList> &before, int offset) {
    if (first > last) return;
    const int columns = columnCount();
    QList<QPair<int, int>> cells;
    for (int r = first; r <= last && cells.size() <= columns; ++r)
        for (int c = 0; c < columns && cells.size() <= columns; ++c)
            if (m_rows[r].value(c) != before[r - offset].value(c)) cells.append({r, c});
    if (cells.size() > columns) {
        emit dataChanged(index(first, 0), index(last, columns - 1));
        return;
    }
    for (const auto &[r, c] : cells) emit dataChanged(index(r, c), index(r, c));
}

void TDataSetModel::ScheduleReload() {
    if (m_reloadPending) return;
    m_reloadPending = true;
    QMetaObject::invokeMethod(this, &TDataSetModel::ReloadPending, Qt::QueuedConnection);
}

// The rows read again and handed to the views as what changed: a row
// added at the end, one row gone, rows changed in place; anything else
// resets the model. While a record is edited only its row is read. A view then lays out only what changed, which keeps a
// long sale's grid quick on each scan.
void TDataSetModel::ReloadPending() {
    if (!m_reloadPending) return;
    m_reloadPending = false;
    if (m_dataSet && m_dataSet->Active() && m_dataSet->State() == TDataSetState::dsEdit) {
        // Only the record being edited can have changed; its post is told,
        // and read, in its turn.
        const int row = CurrentRow();
        if (row >= 0 && row < m_rows.size() && m_columns.size() == ShownColumns().size()) {
            const QList<QStringList> before{m_rows[row]};
            m_rows[row] = RowTexts(ColumnFields());
            // Posted or cancelled, the row is read again.
            if (size_t(row) < m_rowValues.size()) m_rowValues[size_t(row)] = {};
            EmitChangedCells(row, row, before, row);
        }
        return;
    }
    const QList<Column> shown = ShownColumns();
    bool sameColumns = shown.size() == m_columns.size();
    for (int i = 0; sameColumns && i < shown.size(); ++i)
        sameColumns = shown[i].FieldName == m_columns[i].FieldName && shown[i].Title == m_columns[i].Title;
    if (!sameColumns) {
        Reload();
        return;
    }
    QList<QStringList> fresh = ReadRows(&m_rows);
    const qsizetype n = m_rows.size();
    qsizetype common = 0;
    while (common < n && common < fresh.size() && m_rows[common] == fresh[common]) ++common;
    if (fresh.size() == n) {
        qsizetype last = n - 1;
        while (last >= common && m_rows[last] == fresh[last]) --last;
        std::swap(m_rows, fresh);
        EmitChangedCells(int(common), int(last), fresh, 0);
        // The rows stand where they stood: the views keep their current row
        // unless the dataset's moved.
        const int row = CurrentRow();
        if (row != m_lastCurrent) {
            m_lastCurrent = row;
            emit currentRowChanged(row);
        }
        return;
    }
    if (fresh.size() == n + 1 && common == n) {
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
    if (!m_dataSet || !m_dataSet->Active()) return -1;
    const int inserting = m_dataSet->InsertPosition();
    if (inserting >= 0) return inserting;
    if (m_dataSet->IsEmpty()) return -1;
    return m_dataSet->RecNo() - 1;
}

void TDataSetModel::SetCurrentRow(int row) {
    if (!m_dataSet || !m_dataSet->Active() || row < 0 || row == CurrentRow()) return;
    if (!Editing(*m_dataSet)) {
        m_dataSet->SetRecNo(row + 1);
        return;
    }
    // Leaving the record being typed posts it, and a posted record may take
    // another place: the row's record is found again by its values, which
    // the post leaves as they were. The rows below a record being inserted
    // stand one lower than their records.
    const int inserting = m_dataSet->InsertPosition();
    const int pos = inserting >= 0 && row > inserting ? row - 1 : row;
    if (pos >= m_dataSet->RecordCount()) return;
    QVector<QVariant> target;
    m_dataSet->ReadRecordAt(pos, [&target](const QVector<QVariant> &values) { target = values; });
    m_dataSet->CheckBrowseMode();
    for (int i = 0; i < m_dataSet->RecordCount(); ++i) {
        bool same = false;
        m_dataSet->ReadRecordAt(
            i, [&](const QVector<QVariant> &values) { same = values.constData() == target.constData(); });
        if (same) {
            m_dataSet->SetRecNo(i + 1);
            return;
        }
    }
    m_dataSet->SetRecNo(std::min(pos + 1, m_dataSet->RecordCount()));
}

int TDataSetModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int TDataSetModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant TDataSetModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size()) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return m_rows[index.row()].value(index.column());
    // Numbers shown by a picture stand right, their points one under another.
    if (role == Qt::TextAlignmentRole && m_numberColumns.value(index.column()))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return section < m_columns.size() ? m_columns[section].Title : QVariant();
    // The record indicator.
    return section == CurrentRow() ? QStringLiteral("\u25B6") : QString();
}
