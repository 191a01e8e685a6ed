#pragma once
// An item model over a dataset, feeding grids and lists. It reads the
// dataset's records into a snapshot when the dataset opens or changes and
// follows the dataset's current record; grids never query the database.
#include "platform/data/DataSet.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

#include <vector>

class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString FieldName;
        QString Title; // empty: the field's display label
        int Width = 0; // characters; 0: the field's display width
    };

    explicit TDataSetModel(QObject *parent = nullptr);
    ~TDataSetModel() override;

    // The dataset must outlive the model or be detached with SetDataSet(nullptr).
    void SetDataSet(TDataSet *dataSet);
    TDataSet *DataSet() const { return m_dataSet; }
    // No columns: one for each visible field.
    void SetColumns(const QList<Column> &columns);
    const QList<Column> &Columns() const { return m_columns; }
    int ColumnOfField(const QString &fieldName) const; // -1 when not shown
    void MoveColumn(int from, int to);
    // The field's column shows its numbers by the picture (as FormatFloat
    // formats them), as a grid column's display format; a null value
    // stays blank. An empty picture shows the field's display text again
    // (its own display format, TField::DisplayText). Numbers shown by a
    // picture or a display format stand right in their cells.
    void SetColumnPicture(const QString &fieldName, const QString &picture);

    // Row of the dataset's current record; -1 when none.
    int CurrentRow() const;
    // Moves the dataset to the row's record.
    void SetCurrentRow(int row);
    // Reads the records again.
    void Reload();
    // A reload asked for by the dataset's changes and not yet made: the
    // changes of one step (a line posted, the totals summed with the
    // controls held) are read once, when the event loop next runs. Reads it
    // now when one is pending.
    void ReloadPending();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void currentRowChanged(int row);

private:
    void OnDataEvent(TDataEvent e);
    // Reads the rows; with the rows read before, a record whose values are
    // still those its row was read from keeps its texts (but for calculated
    // columns), so a step that changes one line reads one line.
    QList<QStringList> ReadRows(const QList<QStringList> *before = nullptr);
    void ScheduleReload();
    void EmitChangedCells(int first, int last, const QList<QStringList> &before, int offset);
    // The fields of the shown columns (null where the dataset lacks one).
    std::vector<const TField *> ColumnFields() const;
    QStringList RowTexts(const std::vector<const TField *> &fields) const;
    QString CellText(const TField *field, int column) const;
    QList<Column> ShownColumns() const;
    void SetShownColumns(QList<Column> columns);

    TDataSet *m_dataSet = nullptr;
    int m_observer = -1;
    QList<Column> m_givenColumns;
    QList<Column> m_columns;
    // Column by field name, as spelled and in upper case: painting a cell
    // asks for columns by name many times over.
    QHash<QString, int> m_columnOfField;
    // Pictures by upper-case field name, and those of the shown columns.
    QHash<QString, QString> m_pictures;
    QStringList m_columnPictures;
    QList<bool> m_numberColumns; // shown columns whose numbers stand right
    QList<QStringList> m_rows;
    // The record values each row was read from, and the fields read.
    std::vector<QVector<QVariant>> m_rowValues;
    std::vector<const TField *> m_rowFields;
    bool m_reading = false;
    bool m_reloadPending = false;
    int m_lastCurrent = -1;
};
