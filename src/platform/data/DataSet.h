#pragma once
// Datasets with fields, states, navigation, events, filters, master-detail
// links and cached updates, in the shape the data modules are written in.
// Every record of an open dataset is held in memory; database datasets
// (TTable, TQuery, TStoredProc) fill it from a query and write changes back
// with bound parameters.
#include "platform/data/Field.h"

#include <QHash>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields, dsFilter };
enum class TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
enum class TDataEvent { Opened, Closed, Scrolled, RecordChanged, DataSetChanged, StateChanged };

// loFromCurrent: the search starts at the current record instead of the
// first, for a caller that knows no record before it matches.
enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2, loFromCurrent = 4 };
using TLocateOptions = int;

using TBookmark = quint64; // 0 is no bookmark
using TDataSetNotifyEvent = std::function<void(TDataSet *)>;

struct TRecordData {
    TBookmark id = 0;
    QVector<QVariant> values;   // data fields, current
    QVector<QVariant> original; // data fields as read or last applied
    QVector<QVariant> calc;     // calculated and lookup fields
    bool calcValid = false;     // calc holds what the current values give
    TUpdateStatus status = TUpdateStatus::usUnmodified;
    quint64 changeOrder = 0; // order of first change, for applying updates
};
using TRecordPtr = std::shared_ptr<TRecordData>;

// What a dataset holds in memory at one moment: its records with their
// pending changes, the cached deletions, the position and an edit or insert
// under way with its values. Taken before a write that may fail half-way
// and put back when it did (TDataSet::TakeSnapshot, RestoreSnapshot).
class TDataSetSnapshot {
private:
    friend class TDataSet;
    bool active = false;
    std::vector<TRecordData> records, deleted;
    std::vector<int> view;
    int cur = -1;
    bool eof = true, bof = true;
    TDataSetState state = TDataSetState::dsInactive;
    QVector<QVariant> buffer, bufferCalc;
    bool bufferCalcValid = false;
    int insertPos = -1;
    bool modified = false;
    QVariantList lastMasterValues;
    bool viewInOrder = false, viewFiltered = false;
    quint64 changeCounter = 0;
};

class TDataSet {
public:
    explicit TDataSet(const QString &name = QString());
    virtual ~TDataSet();
    TDataSet(const TDataSet &) = delete;
    TDataSet &operator=(const TDataSet &) = delete;

    QString Name;

    // --- opening -------------------------------------------------------
    void Open();
    void Close();
    bool Active() const { return m_state != TDataSetState::dsInactive; }
    void SetActive(bool a) { a ? Open() : Close(); }
    // Reads the records again, keeping the position on the same record when
    // it still exists. Pending cached changes are kept.
    void Refresh();

    // --- fields --------------------------------------------------------
    // Field definitions used at the next Open. Database datasets fill them
    // from the result; in-memory tables take them from the caller.
    std::vector<TFieldDef> FieldDefs;
    // Adds a calculated or lookup field (kept across Close/Open).
    TField *AddCalcField(const QString &name, TFieldType type, int size = 0);
    TField *AddLookupField(const QString &name, TFieldType type, TDataSet *lookupDataSet, const QString &keyFields,
                           const QString &lookupKeyFields, const QString &resultField, int size = 0);
    void RemoveCalcField(const QString &name);

    TField *FieldByName(const QString &name) const; // raises when missing
    TField *FindField(const QString &name) const;   // null when missing
    TField *Fields(int i) const { return m_fields[size_t(i)].get(); }
    int FieldCount() const { return int(m_fields.size()); }
    QStringList FieldNames() const;
    // Values of the named fields ("A;B") of the active record.
    QVariantList FieldValues(const QString &names) const;

    // --- navigation ----------------------------------------------------
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const { return m_view.empty(); }
    int RecordCount() const { return int(m_view.size()); }
    int RecNo() const { return m_cur + 1; } // 1-based; 0 when empty
    void SetRecNo(int recNo);

    bool Locate(const QString &keyFields, const QVariantList &values, TLocateOptions options = 0);
    bool Locate(const QString &keyField, const QVariant &value, TLocateOptions options = 0) {
        return Locate(keyField, QVariantList{value}, options);
    }
    // The result fields of the first record with the key values, without moving.
    QVariant Lookup(const QString &keyFields, const QVariantList &values, const QString &resultFields) const;

    // The stored values of the current record, shared rather than copied:
    // they stay the same data (constData) until the record changes, so a
    // holder of a copy can tell a changed record from one it has seen.
    // Empty when there is no current record or it is being edited.
    QVector<QVariant> CurrentRecordValues() const;
    // Where the record being inserted stands among the records (0-based, a
    // view shows it there); -1 when none is being inserted.
    int InsertPosition() const;
    // Runs read with the fields reading the record at position pos (0-based)
    // and hands it that record's stored values (shared, as
    // CurrentRecordValues gives them). The position, the state and an edit
    // or insert under way stay as they are: a grid reads the other rows
    // without posting what is being typed.
    void ReadRecordAt(int pos, const std::function<void(const QVector<QVariant> &values)> &read);

    TBookmark GetBookmark() const;
    void GotoBookmark(TBookmark b);
    bool BookmarkValid(TBookmark b) const;

    // --- editing -------------------------------------------------------
    TDataSetState State() const { return m_state; }
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const { return m_modified; }
    // Posts pending edits of this dataset (edit or insert state).
    void CheckBrowseMode();

    // --- filters and order --------------------------------------------
    QString Filter; // "FIELD = 'x' and OTHER <> 1"
    bool Filtered = false;
    bool FilterCaseInsensitive = false;
    std::function<void(TDataSet *, bool &accept)> OnFilterRecord;
    // Re-evaluates the filter after Filter or Filtered changed.
    void ApplyFilter();
    void SetFilter(const QString &filter, bool filtered = true);
    // Local order of the records ("A;B"); empty keeps the read order.
    void SetIndexFieldNames(const QString &names);
    QString IndexFieldNames() const { return m_indexFieldNames; }

    // --- master-detail -------------------------------------------------
    // This dataset shows only the rows whose detail fields equal the master's
    // current master fields; it follows the master as it moves.
    void SetMasterSource(TDataSet *master, const QString &masterFields, const QString &detailFields);
    TDataSet *MasterSource() const { return m_master; }

    // --- controls --------------------------------------------------------
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }
    using TDataObserver = std::function<void(TDataEvent)>;
    int AddObserver(TDataObserver fn);
    void RemoveObserver(int handle);

    // --- cached updates --------------------------------------------------
    bool CachedUpdates() const { return m_cachedUpdates; }
    void SetCachedUpdates(bool on);
    bool UpdatesPending() const;
    TUpdateStatus UpdateStatus() const;
    // Writes the pending changes; the caller owns the transaction. On
    // failure the cache is left exactly as it was.
    virtual void ApplyUpdates();
    // Marks the applied changes as the new original state.
    void CommitUpdates();
    // Drops every pending change.
    void CancelUpdates();
    // The records, pending changes, position and edit of this moment; a
    // restore puts all of it back as it was, without running any event, so
    // a dataset and its details are restored together (master first). A
    // dataset closed or opened in between is left as it is.
    TDataSetSnapshot TakeSnapshot() const;
    void RestoreSnapshot(const TDataSetSnapshot &snapshot);

    // --- events ----------------------------------------------------------
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
    TDataSetNotifyEvent OnNewRecord, OnCalcFields;
    // Called for each cached change just before ApplyUpdates writes it; may
    // set values of the record (by field index) that are written with it.
    std::function<void(TDataSet *, TUpdateStatus, QVector<QVariant> &values)> OnUpdateRecord;
    bool AutoCalcFields = true;

    // Used by TField.
    QVariant GetFieldValue(const TField *f) const;
    void SetFieldValue(TField *f, const QVariant &v);
    QVariant GetOldFieldValue(const TField *f) const;

protected:
    // Fills FieldDefs (when the dataset defines them) and the records.
    virtual void InternalOpen(std::vector<TRecordPtr> &records) = 0;
    virtual void InternalClose() {}
    // Writes one changed record to the store at once (not cached). The record
    // holds the new values; for an update 'original' holds the old ones.
    virtual void InternalWrite(TRecordData &, TUpdateStatus) {}
    // Whether changes may be made at all.
    virtual bool CanModify() const { return true; }
    // Whether this dataset re-reads its rows when the master moves (database
    // datasets) rather than filtering what it holds (in-memory tables).
    virtual bool RefetchOnMasterChange() const { return false; }
    // Whether the rows held are narrowed to the master's values; a query
    // gets the master's values as parameters and shows what it selected.
    virtual bool RangeByMaster() const { return true; }
    // Whether Refresh reads the records again from their store; a memory
    // table is its own store and keeps them.
    virtual bool RefreshRereads() const { return true; }
    // The master's values for a refetch (database datasets use them as
    // parameters); empty when unlinked.
    QVariantList MasterValues() const;
    QStringList DetailFieldList() const { return m_detailFields; }
    // Key fields that identify a record across refetches (primary key).
    virtual QStringList KeyFieldNames() const { return {}; }

    // The fields were made again (at opening or when calculated fields
    // were added or removed).
    virtual void FieldsRebuilt() {}

    // Whether the records being written are cached changes being applied
    // (the caller keeps its own copy, so nothing need be read back).
    bool ApplyingUpdates() const { return m_applying; }

    TRecordPtr NewRecord() const;
    int DataFieldCount() const { return m_dataFieldCount; }
    void CheckActive() const;
    void CheckInactive() const;
    void Notify(TDataEvent e);

private:
    friend class TField;
    void BuildFields();
    void Rebuild(TBookmark keep);
    bool PassesFilter(const TRecordPtr &r);
    bool InMasterRange(const TRecordPtr &r) const;
    // Positions of the index fields: data fields as they are, calculated
    // ones offset by kCalcKey. Raises when a name is not a field.
    std::vector<int> IndexKeys() const;
    static constexpr int kCalcKey = 100000;
    // Whether record a comes before record b in the view's order: by the
    // index fields, then by their place among the records held.
    bool ViewLess(const std::vector<int> &keys, int a, int b) const;
    void SortView();
    // Puts a record just posted where a rebuild of the view would put it,
    // without going over the other records again.
    void PlacePosted(const TRecordPtr &rec, int recIndex, bool inserted, int oldPos);
    void CalcRecord(TRecordData &r);
    void EnsureCalc(TRecordData &r) {
        if (!r.calcValid) CalcRecord(r);
    }
    void ComputeCalcFields(QVector<QVariant> &values, QVector<QVariant> &calc);
    // The calculated values of the active record (or edit buffer), worked
    // out first when its data changed since they were last.
    QVector<QVariant> *CurrentCalc();
    void SetCurrent(int index);
    void DoScroll(int index, bool bof, bool eof);
    void MasterChanged();
    void MergeCache(std::vector<TRecordPtr> &fetched);
    void MarkChanged(TRecordData &r, TUpdateStatus s);
    void DoInsert(bool append);
    void RestoreRecord(TRecordData &r);
    std::vector<TRecordData *> PendingInOrder() const;
    QVector<QVariant> *ActiveValues() const;
    void Fire(const TDataSetNotifyEvent &ev) {
        if (ev) ev(this);
    }

    TDataSetState m_state = TDataSetState::dsInactive;
    std::vector<std::unique_ptr<TField>> m_fields;
    QHash<QString, TField *> m_fieldIndex; // upper-case name (and name as spelled) to field
    std::vector<TFieldDef> m_extraDefs;    // calculated and lookup fields
    struct LookupDef {
        QString name;
        TDataSet *ds;
        QString keyFields, lookupKeyFields, resultField;
    };
    std::vector<LookupDef> m_lookups;
    int m_dataFieldCount = 0;

    std::vector<TRecordPtr> m_records; // all records held
    std::vector<TRecordPtr> m_deleted; // cached deletions
    std::vector<int> m_view;           // indexes of records shown, in order
    // The view is in order and filtered as its last rebuild left it (a
    // posted row may then be placed into it alone); false once values
    // changed in place behind its back.
    bool m_viewInOrder = false;
    bool m_viewFiltered = false; // Filtered when the view was last built
    int m_cur = -1;
    bool m_eof = true, m_bof = true;

    // edit buffer
    QVector<QVariant> m_buffer, m_bufferCalc;
    bool m_bufferCalcValid = false;
    int m_insertPos = -1; // view position of an insert
    bool m_modified = false;
    mutable const QVector<QVariant> *m_calcValues = nullptr; // record under calc or filter
    mutable const QVector<QVariant> *m_calcCalc = nullptr;
    TRecordData *m_filterRecord = nullptr; // record under the filter
    TDataSetState m_savedState = TDataSetState::dsInactive;

    QString m_indexFieldNames;
    std::function<bool(TRecordData &)> m_filterFn;
    QString m_compiledFilter;

    TDataSet *m_master = nullptr;
    QStringList m_masterFields, m_detailFields;
    std::vector<TDataSet *> m_details;
    int m_masterObserver = -1;
    QVariantList m_lastMasterValues;

    int m_disableCount = 0;
    bool m_pendingDetailRefresh = false;
    std::vector<std::pair<int, TDataObserver>> m_observers;
    int m_nextObserver = 1;

    bool m_cachedUpdates = false;
    bool m_applying = false;
    bool m_inNewRecord = false; // calculated fields wait until the new row is filled
    quint64 m_changeCounter = 0;
    mutable TBookmark m_nextId = 1;
};

// The record is being edited or inserted (a post is pending).
inline bool Editing(const TDataSet &ds) {
    return ds.State() == TDataSetState::dsEdit || ds.State() == TDataSetState::dsInsert;
}
// Puts the record in edit unless it is already being edited or inserted.
inline void EnsureEdit(TDataSet &ds) {
    if (!Editing(ds)) ds.Edit();
}

// An in-memory table: fields from FieldDefs (or CreateDataSet), records kept
// only in memory. Stands in for local work tables and client datasets.
class TMemTable : public TDataSet {
public:
    using TDataSet::TDataSet;
    // Opens an empty table with the current FieldDefs.
    void CreateDataSet();
    void EmptyDataSet();
    // Saves and loads the records in a simple tagged binary form of our own.
    void SaveToFile(const QString &path) const;
    void LoadFromFile(const QString &path);
    QString FileName; // when set, Open loads it and Close saves to it

protected:
    void InternalOpen(std::vector<TRecordPtr> &records) override;
    void InternalClose() override;
    bool RefreshRereads() const override { return false; }

private:
    std::vector<TRecordPtr> m_pendingLoad;
    bool m_haveLoad = false;
};

// A dataset's controls disabled for a scope; with keepPosition the record
// that was current is current again at the end, also after an error.
class TDisabledControls {
public:
    explicit TDisabledControls(TDataSet &ds, bool keepPosition = false)
        : m_ds(ds), m_at(keepPosition ? ds.GetBookmark() : 0) {
        m_ds.DisableControls();
    }
    ~TDisabledControls() {
        try {
            if (m_at && m_ds.BookmarkValid(m_at)) m_ds.GotoBookmark(m_at);
        } catch (const std::exception &) {
            // The cursor only goes back where it was; an error is already on its way.
        }
        m_ds.EnableControls();
    }
    TDisabledControls(const TDisabledControls &) = delete;
    TDisabledControls &operator=(const TDisabledControls &) = delete;

private:
    TDataSet &m_ds;
    TBookmark m_at;
};

// Splits "A;B;C" into names (blanks trimmed, empties dropped).
QStringList SplitFieldNames(const QString &names);
