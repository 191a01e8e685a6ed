/*
 * Holds a dataset's rows in memory and lets callers move through, edit, filter, sort and link
 * them, while reading and storing is left to the virtual InternalOpen and InternalWrite. The rows
 * live in m_records; m_view lists indices into it for the rows that show, and m_cur is a position
 * in m_view, so reaching the current row takes two steps. Edits go to m_buffer: Edit or DoInsert
 * fills it, SetFieldValue changes it, and Post writes it out or marks it in the cache before
 * placing the row in the view. Navigation calls CheckBrowseMode first, which ends an open edit.
 * After a move or a change, observers hear through Notify and detail datasets through
 * MasterChanged. TMemTable builds on this with rows kept in a file.
 */
#include "platform/data/DataSet.h"

#include "platform/Errors.h"
#include "platform/data/FilterExpr.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <algorithm>

// Blank parts are dropped, so " A; ;B" gives A and B, and an empty text gives an empty list.
// Callers that pair names with values rely on the count after this cleaning.
QStringList SplitFieldNames(const QString &names) {
    QStringList out;
    for (const QString &n : names.split(QLatin1Char(';'))) {
        QString t = n.trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

namespace {

// Restores a value when the scope ends, also on exceptions.
template <typename T>
class Restore {
public:
    // The old value is saved in the initialiser list, before the body overwrites ref. Guards
    // nested on one variable unwind in reverse order, so an inner calculation puts back what an
    // outer one had set.
    Restore(T &ref, T value) : m_ref(ref), m_old(ref) { m_ref = value; }
    ~Restore() { m_ref = m_old; }

private:
    // A reference, so the guarded variable has to outlive the guard.
    T &m_ref;
    T m_old;
};

// A null key matches a null value and nothing else. With loPartialKey the value's text need only
// begin with the key's text: "Ab" finds "Abel", and "abel" too once loCaseInsensitive is set.
// Options of 0 compare whole values with case folding off, as the master and record key checks do.
bool KeyMatches(const QVariant &have, const QVariant &want, TLocateOptions options) {
    const bool ci = options & loCaseInsensitive;
    if (options & loPartialKey) {
        // Nulls are settled before the text compare. A null key turned into text is empty, and
        // startsWith is true for an empty text, so a null key would otherwise match whatever the
        // row holds.
        if (IsNullValue(want)) return IsNullValue(have);
        if (IsNullValue(have)) return false;
        return have.toString().startsWith(want.toString(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
    if (IsNullValue(want) || IsNullValue(have)) return IsNullValue(want) && IsNullValue(have);
    return CompareValues(have, want, ci) == 0;
}

} // namespace

TDataSet::TDataSet(const QString &name) : Name(name) {}

// Both ends of the link are undone, so neither a master nor a detail keeps a pointer to a
// destroyed dataset. Lookup fields that refer to this dataset are not told, so a lookup dataset
// must outlive the datasets that read from it.
TDataSet::~TDataSet() {
    if (m_master) {
        auto &d = m_master->m_details;
        d.erase(std::remove(d.begin(), d.end(), this), d.end());
    }
    for (TDataSet *d : m_details) d->m_master = nullptr;
}

void TDataSet::CheckActive() const {
    if (!Active())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(Name));
}

void TDataSet::CheckInactive() const {
    if (Active())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on an open dataset").arg(Name));
}

// ---------------------------------------------------------------- fields

void TDataSet::BuildFields() {
    // The old fields are moved aside and handed out again by take; those no definition claims are
    // destroyed when this method returns.
    std::vector<std::unique_ptr<TField>> old = std::move(m_fields);
    m_fields.clear();
    // f is null once take has moved a field out, so one object is not given to two definitions
    // that share a name, type and kind.
    auto same = [](const std::unique_ptr<TField> &f, const TFieldDef &def) {
        return f && f->DataType() == def.DataType && f->FieldKind() == def.Kind &&
               f->FieldName().compare(def.Name, Qt::CaseInsensitive) == 0;
    };
    // Whether every field stays at its place under the name it had, so
    // that the name index still holds: a query opened again mostly does.
    bool samePlaces = true;
    // index is the position within the field's own value array: stored columns count from 0 in
    // values, calculated and lookup fields count from 0 again in calc. The place among the fields
    // is m_fields.size(), because the caller pushes the result right after.
    auto take = [&](const TFieldDef &def, int index) {
        // A query opened again has its columns where they were: the field
        // at the same place is looked at first.
        std::unique_ptr<TField> *found = nullptr;
        if (const size_t place = m_fields.size(); place < old.size() && same(old[place], def)) found = &old[place];
        for (size_t n = 0; !found && n < old.size(); ++n)
            if (same(old[n], def)) found = &old[n];
        // same ignores case but the index also holds names as spelled. A column that comes back as
        // "CODE" instead of "Code" keeps its field object, yet the index has to be built again.
        if (!found || found != old.data() + m_fields.size() || (*found)->FieldName() != def.Name) samePlaces = false;
        if (found) {
            // Keep the field object (and its event handlers) across reopening.
            auto keep = std::move(*found);
            // The new field brings the current size, required flag and index from the definition;
            // the settings made by callers are then copied onto it. A setting added to TField has
            // to be copied here as well, or reopening resets it.
            auto fresh = std::make_unique<TField>(this, def, index);
            fresh->DisplayLabel = keep->DisplayLabel;
            fresh->DisplayWidth = keep->DisplayWidth;
            fresh->Visible = keep->Visible;
            fresh->DisplayFormat = keep->DisplayFormat;
            fresh->MeasuredQuantity = keep->MeasuredQuantity;
            fresh->OnChange = keep->OnChange;
            fresh->OnValidate = keep->OnValidate;
            fresh->LookupDataSet = keep->LookupDataSet;
            fresh->KeyFields = keep->KeyFields;
            fresh->LookupKeyFields = keep->LookupKeyFields;
            fresh->LookupResultField = keep->LookupResultField;
            *keep = *fresh; // same address as before
            // Since the object itself is kept, pointers that callers got from FindField and those
            // in m_fieldIndex stay valid.
            return keep;
        }
        return std::make_unique<TField>(this, def, index);
    };
    int i = 0;
    for (const auto &d : FieldDefs) {
        TFieldDef def = d;
        // Columns from FieldDefs count as stored ones whatever kind they carry. The kind is set on
        // the copy before take runs, because same compares it.
        def.Kind = TFieldKind::fkData;
        m_fields.push_back(take(def, i++));
    }
    // Marks the border in m_fields: entries below it index into values, those from it on into
    // calc. The arrays of a record are sized from it, so it must be set before records are.
    m_dataFieldCount = i;
    int c = 0;
    for (const auto &d : m_extraDefs) {
        auto f = take(d, c++);
        // The link of a lookup field is kept beside its definition and joined by name, without
        // regard to case. It is set again at each build, as a newly made field has none.
        for (const auto &l : m_lookups)
            if (l.name.compare(d.Name, Qt::CaseInsensitive) == 0) {
                f->LookupDataSet = l.ds;
                f->KeyFields = l.keyFields;
                f->LookupKeyFields = l.lookupKeyFields;
                f->LookupResultField = l.resultField;
            }
        m_fields.push_back(std::move(f));
    }
    // The size test catches columns that fell away at the end. With A, B, C before and A, B now,
    // both kept fields are at their places, yet C still has to leave the index.
    if (samePlaces && m_fields.size() == old.size()) {
        // Derived classes must hear of the rebuild even when the index holds: TDBDataSet drops its
        // write plan here.
        FieldsRebuilt();
        return;
    }
    m_fieldIndex.clear();
    // Of several fields whose names differ just in case, the first keeps the upper-case key and
    // later ones are passed over.
    for (const auto &f : m_fields)
        if (!m_fieldIndex.contains(f->FieldName().toUpper())) m_fieldIndex.insert(f->FieldName().toUpper(), f.get());
    // Names in mixed case are found as spelled too, without upper-casing
    // them first; upper case still decides which field a name means.
    for (const auto &f : m_fields)
        if (m_fieldIndex.value(f->FieldName().toUpper()) == f.get() && !m_fieldIndex.contains(f->FieldName()))
            m_fieldIndex.insert(f->FieldName(), f.get());
    FieldsRebuilt();
}

// The definition goes to m_extraDefs, apart from FieldDefs, so it survives an open that sets the
// columns anew. The name should be new: the index keeps the first field of a name, and that is the
// one returned.
TField *TDataSet::AddCalcField(const QString &name, TFieldType type, int size) {
    CheckInactive();
    m_extraDefs.push_back({name, type, size, false, TFieldKind::fkCalculated});
    BuildFields();
    return FindField(name);
}

// Both lists must be filled before BuildFields, which joins them by name. keyFields belong to this
// dataset and lookupKeyFields to the other one; they pair by position, and if their counts differ
// Lookup finds no row.
TField *TDataSet::AddLookupField(const QString &name, TFieldType type, TDataSet *lookupDataSet,
                                 const QString &keyFields, const QString &lookupKeyFields, const QString &resultField,
                                 int size) {
    CheckInactive();
    m_extraDefs.push_back({name, type, size, false, TFieldKind::fkLookup});
    m_lookups.push_back({name, lookupDataSet, keyFields, lookupKeyFields, resultField});
    BuildFields();
    return FindField(name);
}

// The definition and its lookup link go together. BuildFields then destroys the field object, so
// pointers to it that callers still hold are dead. Stored columns are not searched, and an unknown
// name changes no definition.
void TDataSet::RemoveCalcField(const QString &name) {
    CheckInactive();
    auto same = [&](const QString &n) { return n.compare(name, Qt::CaseInsensitive) == 0; };
    m_extraDefs.erase(std::remove_if(m_extraDefs.begin(), m_extraDefs.end(), [&](auto &d) { return same(d.Name); }),
                      m_extraDefs.end());
    m_lookups.erase(std::remove_if(m_lookups.begin(), m_lookups.end(), [&](auto &l) { return same(l.name); }),
                    m_lookups.end());
    BuildFields();
}

// Returns null when the name is unknown. Asking "code" for a field called "Code" misses at first
// and is found under "CODE", the key BuildFields stores for each name.
TField *TDataSet::FindField(const QString &name) const {
    // Most callers spell names in upper case already.
    auto it = m_fieldIndex.constFind(name);
    if (it == m_fieldIndex.constEnd()) it = m_fieldIndex.constFind(name.toUpper());
    return it == m_fieldIndex.constEnd() ? nullptr : it.value();
}

TField *TDataSet::FieldByName(const QString &name) const {
    TField *f = FindField(name);
    if (!f) throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(Name, name));
    return f;
}

QStringList TDataSet::FieldNames() const {
    QStringList l;
    for (const auto &f : m_fields) l << f->FieldName();
    return l;
}

QVariantList TDataSet::FieldValues(const QString &names) const {
    QVariantList l;
    for (const QString &n : SplitFieldNames(names)) l << FieldByName(n)->Value();
    return l;
}

// Gives an empty vector unless the dataset is browsing on a row, so the caller has to check the
// size before indexing. Calculated fields are not in it; they are held in calc.
QVector<QVariant> TDataSet::CurrentRecordValues() const {
    if (m_state != TDataSetState::dsBrowse || m_cur < 0 || m_cur >= int(m_view.size())) return {};
    return m_records[size_t(m_view[size_t(m_cur)])]->values;
}

// A position in the view. For an appended row it equals the number of rows shown, one past the
// last.
int TDataSet::InsertPosition() const { return m_state == TDataSetState::dsInsert ? m_insertPos : -1; }

// Lets the fields show another row without moving the cursor, firing scroll events or ending an
// open edit. pos counts from 0 in the view. The reference handed to read belongs to the held
// record, so read must not remove or replace records.
void TDataSet::ReadRecordAt(int pos, const std::function<void(const QVector<QVariant> &values)> &read) {
    CheckActive();
    if (pos < 0 || pos >= int(m_view.size()))
        throw EDatabaseError(QStringLiteral("%1: No record at position %2").arg(Name).arg(pos));
    TRecordData &r = *m_records[size_t(m_view[size_t(pos)])];
    Restore<const QVector<QVariant> *> v(m_calcValues, &r.values);
    Restore<const QVector<QVariant> *> c(m_calcCalc, &r.calc);
    // With m_filterRecord set, CurrentCalc has this row's calculated fields worked out before one
    // of them is read.
    Restore<TRecordData *> rec(m_filterRecord, &r);
    read(r.values);
}

// Decides which row the fields show: first the one put in place for a filter, a calculation or
// ReadRecordAt, then the edit buffer, then the record under the cursor. The override must come
// first, since other records are filtered and calculated while the cursor stands elsewhere. Null
// means there is no row.
QVector<QVariant> *TDataSet::ActiveValues() const {
    if (m_calcValues) return const_cast<QVector<QVariant> *>(m_calcValues);
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert)
        return const_cast<QVector<QVariant> *>(&m_buffer);
    if (m_cur >= 0 && m_cur < int(m_view.size())) return &m_records[size_t(m_view[size_t(m_cur)])]->values;
    return nullptr;
}

// Chooses the row in the same order as ActiveValues, so a calculated field and a stored one read
// together belong to the same row.
QVector<QVariant> *TDataSet::CurrentCalc() {
    // The state test stops a recursion: a handler of OnCalcFields that reads a calculated field
    // would otherwise start the same calculation again.
    if (m_calcValues) {
        // Under calculation the values being worked out are read as they
        // stand; a record under the filter is worked out first.
        if (m_state != TDataSetState::dsCalcFields && m_filterRecord) EnsureCalc(*m_filterRecord);
        return const_cast<QVector<QVariant> *>(m_calcCalc);
    }
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert) {
        // A new row's calculated fields wait until it is filled.
        if (!m_bufferCalcValid && !m_inNewRecord) {
            // Skipped while OnNewRecord runs; a calculated field read there gives the null that
            // DoInsert put into m_bufferCalc.
            ComputeCalcFields(m_buffer, m_bufferCalc);
            m_bufferCalcValid = true;
        }
        return &m_bufferCalc;
    }
    if (m_cur >= 0 && m_cur < int(m_view.size())) {
        TRecordData &r = *m_records[size_t(m_view[size_t(m_cur)])];
        EnsureCalc(r);
        return &r.calc;
    }
    return nullptr;
}

// Answers with an invalid QVariant, not an exception, on a closed dataset, without a current row,
// or when the row's array is shorter than the field's index.
QVariant TDataSet::GetFieldValue(const TField *f) const {
    if (!Active()) return QVariant();
    if (f->IsCalculated()) {
        // Calculated values are worked out when read, not on every change.
        auto *c = const_cast<TDataSet *>(this)->CurrentCalc();
        if (!c || f->Index() >= c->size()) return QVariant();
        return c->at(f->Index());
    }
    auto *v = ActiveValues();
    if (!v || f->Index() >= v->size()) return QVariant();
    return v->at(f->Index());
}

// Old means as last read or stored, not as before the present edit. Under cached updates a value
// changed from 5 to 7 and posted still reports 5 while it is edited again. A new row has no old
// values, and a calculated field reports its current one.
QVariant TDataSet::GetOldFieldValue(const TField *f) const {
    if (f->IsCalculated() || !Active()) return GetFieldValue(f);
    if (m_state == TDataSetState::dsInsert) return QVariant();
    if (m_cur < 0 || m_cur >= int(m_view.size())) return QVariant();
    const auto &r = m_records[size_t(m_view[size_t(m_cur)])];
    return f->Index() < r->original.size() ? r->original[f->Index()] : QVariant();
}

void TDataSet::SetFieldValue(TField *f, const QVariant &value) {
    CheckActive();
    if (f->IsCalculated()) {
        // OnCalcFields stores its results through here. A running filter sets m_calcCalc too, so
        // the pointer alone does not prove that a calculation is under way.
        if (m_state != TDataSetState::dsCalcFields || !m_calcCalc)
            throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(f->FieldName()));
        (*const_cast<QVector<QVariant> *>(m_calcCalc))[f->Index()] = CoerceValue(value, f->DataType(), f->FieldName());
        return;
    }
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        throw EDatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(Name));
    QVariant v = CoerceValue(value, f->DataType(), f->FieldName());
    QVariant old = m_buffer[f->Index()];
    m_buffer[f->Index()] = v;
    // The new value is already in the buffer, so the handler reads it through the field. If it
    // throws, the former value goes back and m_modified is left as it was.
    if (f->OnValidate) {
        try {
            f->OnValidate(f);
        } catch (...) {
            m_buffer[f->Index()] = old;
            throw;
        }
    }
    m_modified = true;
    // The calculated fields follow when next read.
    if (AutoCalcFields) m_bufferCalcValid = false;
    // The handler may set further fields, which enters this method again; the buffer and both
    // flags are settled before that can happen.
    if (f->OnChange) f->OnChange(f);
    // Details linked by this field follow while the master row is still being edited, without
    // waiting for Post.
    for (TDataSet *d : m_details)
        if (d->m_masterFields.contains(f->FieldName(), Qt::CaseInsensitive)) d->MasterChanged();
    Notify(TDataEvent::RecordChanged);
}

// ---------------------------------------------------------------- open/close

TRecordPtr TDataSet::NewRecord() const {
    auto r = std::make_shared<TRecordData>();
    // Ids serve as bookmarks, where 0 stands for no row. Records that reach Open or MergeCache
    // without an id are numbered from the same counter.
    r->id = m_nextId++;
    // With five fields of which three are stored, values gets three places and calc two.
    r->values.resize(m_dataFieldCount);
    r->calc.resize(int(m_fields.size()) - m_dataFieldCount);
    return r;
}

// Does nothing when already open. InternalOpen runs before BuildFields because it may set
// FieldDefs, as TMemTable does when it loads a file. If it throws, the state has not changed and
// the dataset is still closed.
void TDataSet::Open() {
    if (Active()) return;
    Fire(BeforeOpen);
    std::vector<TRecordPtr> records;
    // The master's key values that these rows are read under. Rebuild compares rows with them, and
    // MasterChanged uses them to see whether the master now stands on another key.
    if (m_master) m_lastMasterValues = MasterValues();
    InternalOpen(records);
    BuildFields();
    m_records.clear();
    m_deleted.clear();
    for (auto &r : records) {
        if (!r->id) r->id = m_nextId++;
        r->values.resize(m_dataFieldCount);
        // A source may leave original empty; the fetched values then count as the old ones, which
        // GetOldFieldValue reports and RestoreRecord goes back to.
        if (r->original.isEmpty()) r->original = r->values;
        r->calc.resize(int(m_fields.size()) - m_dataFieldCount);
        r->calcValid = false;
        m_records.push_back(r);
    }
    m_state = TDataSetState::dsBrowse;
    m_modified = false;
    // 0 asks for no particular row; the next line puts the cursor on the first one, or at -1 for
    // an empty view.
    Rebuild(0);
    SetCurrent(m_view.empty() ? -1 : 0);
    Fire(AfterOpen);
    Notify(TDataEvent::Opened);
    // Details opened earlier are brought in line with the first row; closed ones return at once.
    for (TDataSet *d : m_details) d->MasterChanged();
}

void TDataSet::Close() {
    if (!Active()) return;
    Fire(BeforeClose);
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert) {
        m_buffer.clear();
        m_bufferCalc.clear();
    }
    // Called while the records and the state still stand, because TMemTable writes its rows to the
    // file from here.
    InternalClose();
    m_state = TDataSetState::dsInactive;
    m_records.clear();
    m_deleted.clear();
    m_view.clear();
    m_cur = -1;
    // Reports both ends, as for an empty view.
    m_eof = m_bof = true;
    m_modified = false;
    Fire(AfterClose);
    Notify(TDataEvent::Closed);
    for (TDataSet *d : m_details) d->MasterChanged();
}

// Ends an open edit first, so nothing is left in m_buffer when the records are exchanged. Changes
// waiting in the cache survive the reread through MergeCache.
void TDataSet::Refresh() {
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeRefresh);
    TBookmark keep = GetBookmark();
    if (m_master) m_lastMasterValues = MasterValues();
    if (RefreshRereads()) {
        // Stays empty when the read is skipped, and MergeCache then leaves just the pending
        // changes in m_records.
        std::vector<TRecordPtr> fetched;
        // Under a master row not stored yet nothing is stored.
        if (!m_master || m_master->State() != TDataSetState::dsInsert) InternalOpen(fetched);
        MergeCache(fetched);
    }
    // If the row came back under a new id, the bookmark finds nothing and the cursor keeps its
    // former position, or takes the last row when fewer are left.
    Rebuild(keep);
    Fire(AfterRefresh);
    Notify(TDataEvent::DataSetChanged);
    for (TDataSet *d : m_details) d->MasterChanged();
}

// Replaces the records with the fetched ones without losing unsaved changes. Rows are paired by
// the key in original: a cached change of key 7 to 9 still meets the fetched row 7. A fetched row
// waiting in m_deleted is left out, so a cached deletion does not come back to view.
void TDataSet::MergeCache(std::vector<TRecordPtr> &fetched) {
    const QStringList keys = KeyFieldNames();
    std::vector<int> keyIdx;
    for (const QString &k : keys)
        if (TField *f = FindField(k)) keyIdx.push_back(f->Index());
    auto keyOf = [&](const TRecordData &r, bool original) {
        QVariantList l;
        const auto &vals = original ? r.original : r.values;
        for (int i : keyIdx) l << (i < vals.size() ? vals[i] : QVariant());
        return l;
    };
    // Without key fields both lists are empty. They must not count as equal, or a fetched row
    // would pair with the first pending edit that has nothing to do with it.
    auto sameKey = [&](const QVariantList &a, const QVariantList &b) {
        if (a.size() != b.size() || a.isEmpty()) return false;
        for (int i = 0; i < a.size(); ++i)
            if (!KeyMatches(a[i], b[i], 0)) return false;
        return true;
    };
    std::vector<TRecordPtr> pending;
    for (auto &r : m_records)
        if (r->status != TUpdateStatus::usUnmodified) pending.push_back(r);
    std::vector<TRecordPtr> out;
    for (auto &f : fetched) {
        if (!f->id) f->id = m_nextId++;
        f->values.resize(m_dataFieldCount);
        if (f->original.isEmpty()) f->original = f->values;
        f->calc.resize(int(m_fields.size()) - m_dataFieldCount);
        QVariantList k = keyOf(*f, true);
        bool dropped = false;
        for (auto &d : m_deleted)
            if (sameKey(keyOf(*d, true), k)) dropped = true;
        if (dropped) continue;
        TRecordPtr use = f;
        for (auto it = pending.begin(); it != pending.end(); ++it)
            if ((*it)->status == TUpdateStatus::usModified && sameKey(keyOf(**it, true), k)) {
                // The held record stands in for the fetched one, with its pending values, its id
                // and its original. Values that changed in storage meanwhile are not taken over
                // into it.
                use = *it;
                // Taken off the list, or the loop below would add the record a second time.
                pending.erase(it);
                break;
            }
        if (use == f) f->calcValid = false;
        out.push_back(use);
    }
    // Pending inserts (and edits of rows outside this read) stay in the cache;
    // the master range decides whether they show.
    for (auto &p : pending) out.push_back(p);
    m_records = std::move(out);
}

// ---------------------------------------------------------------- view

bool TDataSet::InMasterRange(const TRecordPtr &r) const {
    // Without a master nothing is held back, nor where RangeByMaster says no, as in TQuery.
    if (!m_master || !RangeByMaster()) return true;
    // Under a closed or empty master no detail shows. The exception is a master that is inserting
    // its first row, whose details may be entered already.
    if (!m_master->Active() || m_master->IsEmpty()) {
        if (!m_master->Active()) return false;
        if (m_master->m_state != TDataSetState::dsInsert) return false;
    }
    // Compares with the values remembered in m_lastMasterValues, not with the master's present
    // ones, so a caller that updates them must do so before it rebuilds the view. Names pair by
    // position.
    for (int i = 0; i < m_detailFields.size() && i < m_lastMasterValues.size(); ++i) {
        TField *f = FindField(m_detailFields[i]);
        if (!f) return false;
        if (!KeyMatches(r->values.at(f->Index()), m_lastMasterValues[i], 0)) return false;
    }
    return true;
}

// Both the compiled filter and OnFilterRecord have to accept, and the event is not asked about a
// row the filter refused. The guards let the fields read r while this lasts, also if a handler
// throws.
bool TDataSet::PassesFilter(const TRecordPtr &r) {
    if (!Filtered) return true;
    if (!m_filterFn && !OnFilterRecord) return true;
    Restore<const QVector<QVariant> *> v(m_calcValues, &r->values);
    Restore<const QVector<QVariant> *> c(m_calcCalc, &r->calc);
    Restore<TRecordData *> rec(m_filterRecord, r.get());
    // In this state SetFieldValue refuses to write, and CurrentCalc still works out calculated
    // fields, which it does not do in dsCalcFields.
    Restore<TDataSetState> s(m_state, TDataSetState::dsFilter);
    if (m_filterFn && !m_filterFn(*r)) return false;
    // Starts as true, so a handler that leaves it alone keeps the row.
    bool accept = true;
    if (OnFilterRecord) OnFilterRecord(this, accept);
    return accept;
}

// Turns the sort names into numbers: a stored field into its index, a calculated one into its
// index plus kCalcKey. That constant has to lie above the number of stored columns, because
// ViewLess tells the two kinds apart by it. Raises for an unknown name.
std::vector<int> TDataSet::IndexKeys() const {
    std::vector<int> keys;
    for (const QString &n : SplitFieldNames(m_indexFieldNames)) {
        TField *f = FindField(n);
        if (!f) throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(Name, n));
        keys.push_back(f->Index() + (f->IsCalculated() ? kCalcKey : 0));
    }
    return keys;
}

// a and b are indices into m_records, not positions in the view. Since ties fall back to the
// index, two different rows do not compare as equal: std::sort gives a repeatable order and
// lower_bound in PlacePosted a definite place. Without keys the record order alone decides.
bool TDataSet::ViewLess(const std::vector<int> &keys, int a, int b) const {
    const TRecordData &ra = *m_records[size_t(a)], &rb = *m_records[size_t(b)];
    for (int k : keys) {
        const int c = k >= kCalcKey ? CompareValues(ra.calc[k - kCalcKey], rb.calc[k - kCalcKey])
                                    : CompareValues(ra.values.at(k), rb.values.at(k));
        if (c) return c < 0;
    }
    // Equal keys keep the order the records are held in.
    return a < b;
}

void TDataSet::SortView() {
    const std::vector<int> keys = IndexKeys();
    // Rebuild has gathered the view in record order, so without sort fields nothing is left to do.
    if (keys.empty()) return;
    // ViewLess reads calc as it stands, so the calculated values must be there before the
    // comparing starts.
    if (std::any_of(keys.begin(), keys.end(), [](int k) { return k >= kCalcKey; }))
        for (int i : m_view) EnsureCalc(*m_records[size_t(i)]);
    auto less = [&](int a, int b) { return ViewLess(keys, a, b); };
    // Rows are mostly held in order already; checking is cheaper than sorting.
    if (!std::is_sorted(m_view.begin(), m_view.end(), less)) std::sort(m_view.begin(), m_view.end(), less);
}

// Puts one posted row in its place without filtering and sorting the others again. recIndex is its
// index in m_records; oldPos is where the view held it before, and is used just for edited rows.
void TDataSet::PlacePosted(const TRecordPtr &rec, int recIndex, bool inserted, int oldPos) {
    const std::vector<int> keys = IndexKeys();
    // A view that may be out of order, filtered otherwise, or ordered by
    // calculated values of other rows is built again as a whole.
    if (!m_viewInOrder || m_viewFiltered != Filtered ||
        std::any_of(keys.begin(), keys.end(), [](int k) { return k >= kCalcKey; })) {
        Rebuild(rec->id);
        return;
    }
    if (inserted) {
        // The record has already been put into m_records, so later ones have moved up by one. With
        // recIndex 2 a view of 0, 1, 2, 3 becomes 0, 1, 3, 4, and 2 is then free for the new row.
        for (int &i : m_view)
            if (i >= recIndex) ++i;
    } else if (oldPos >= 0 && oldPos < int(m_view.size()) && m_view[size_t(oldPos)] == recIndex) {
        // The old entry must go before the search below. The row's values have changed, and a view
        // that still held it might be out of order, which lower_bound does not allow.
        m_view.erase(m_view.begin() + oldPos);
    } else {
        m_view.erase(std::remove(m_view.begin(), m_view.end(), recIndex), m_view.end());
    }
    int pos = -1;
    // An edit can take a row out of the filter or away from the master's key; it then stays in
    // m_records but leaves the view.
    if (rec->status != TUpdateStatus::usDeleted && InMasterRange(rec) && PassesFilter(rec)) {
        auto at = std::lower_bound(m_view.begin(), m_view.end(), recIndex,
                                   [&](int a, int b) { return ViewLess(keys, a, b); });
        pos = int(at - m_view.begin());
        m_view.insert(at, recIndex);
    }
    // A row the view does not show leaves the cursor where a rebuild would.
    if (pos < 0) pos = m_view.empty() ? -1 : std::min(std::max(m_cur, 0), int(m_view.size()) - 1);
    m_cur = pos;
    // The cursor counts as at neither end after a post, even on the first or last row, unless the
    // view is empty.
    m_bof = m_eof = m_view.empty();
}

// Gathers the view from scratch and fires no event; telling others is left to the caller. The
// cursor goes to the record whose id is keep. For 0, or an id that no longer shows, it stays at
// its position within the new bounds: position 8 becomes 4 when five rows are left.
void TDataSet::Rebuild(TBookmark keep) {
    m_view.clear();
    for (int i = 0; i < int(m_records.size()); ++i) {
        const auto &r = m_records[size_t(i)];
        if (r->status == TUpdateStatus::usDeleted) continue;
        if (!InMasterRange(r)) continue;
        if (!PassesFilter(r)) continue;
        m_view.push_back(i);
    }
    SortView();
    m_viewInOrder = true;
    // Remembered so that PlacePosted notices when Filtered was switched since, and builds the view
    // again instead of trusting it.
    m_viewFiltered = Filtered;
    int pos = -1;
    if (keep)
        for (int i = 0; i < int(m_view.size()); ++i)
            if (m_records[size_t(m_view[size_t(i)])]->id == keep) pos = i;
    if (pos < 0) pos = m_view.empty() ? -1 : std::min(std::max(m_cur, 0), int(m_view.size()) - 1);
    m_cur = pos;
    m_bof = m_eof = m_view.empty();
}

void TDataSet::ApplyFilter() {
    if (!Active()) {
        m_compiledFilter.clear();
        return;
    }
    CheckBrowseMode();
    if (Filtered && !Filter.trimmed().isEmpty()) {
        // Parsed before m_filterFn is replaced, so a text that cannot be parsed leaves the former
        // filter in force.
        auto expr = TFilterExpr::Parse(Filter);
        const bool ci = FilterCaseInsensitive;
        // The record parameter is not needed: PassesFilter has already pointed the fields at the
        // row, so names resolve through FieldByName and calculated fields can be used in a filter
        // too.
        m_filterFn = [this, expr, ci](TRecordData &) {
            return expr->Matches([this](const QString &n) { return FieldByName(n)->Value(); }, ci);
        };
    } else {
        m_filterFn = nullptr;
    }
    m_compiledFilter = Filter;
    TBookmark keep = GetBookmark();
    Rebuild(keep);
    // After a new filter the cursor starts at the first row, wherever the bookmark led.
    if (m_cur != 0 && !m_view.empty()) m_cur = 0;
    m_bof = true;
    m_eof = m_view.empty();
    Notify(TDataEvent::DataSetChanged);
    for (TDataSet *d : m_details) d->MasterChanged();
}

// Text and switch are set together and applied once, so the view is not built with the new text
// and the old switch.
void TDataSet::SetFilter(const QString &filter, bool filtered) {
    Filter = filter;
    Filtered = filtered;
    if (Active()) ApplyFilter();
}

// An unknown name raises in IndexKeys during the rebuild, which for a closed dataset means at the
// next Open. The current row stays current at its new position, so the details need no word.
void TDataSet::SetIndexFieldNames(const QString &names) {
    m_indexFieldNames = names;
    if (Active()) {
        CheckBrowseMode();
        Rebuild(GetBookmark());
        Notify(TDataEvent::DataSetChanged);
    }
}

// Marked as valid after the calculation, so a handler that throws does not leave half-done values
// marked as good.
void TDataSet::CalcRecord(TRecordData &r) {
    ComputeCalcFields(r.values, r.calc);
    r.calcValid = true;
}

// Takes plain arrays, so a held record and the edit buffer are worked out by the same code. Lookup
// fields come first and OnCalcFields last, so the handler can build on what was looked up.
void TDataSet::ComputeCalcFields(QVector<QVariant> &values, QVector<QVariant> &calc) {
    const int n = int(m_fields.size()) - m_dataFieldCount;
    if (n <= 0) return;
    // Cleared first, so a field the handler leaves unset is null and does not show the result of
    // an earlier run.
    calc.fill(QVariant(), n);
    Restore<const QVector<QVariant> *> v(m_calcValues, &values);
    Restore<const QVector<QVariant> *> c(m_calcCalc, &calc);
    Restore<TDataSetState> s(m_state, TDataSetState::dsCalcFields);
    for (int i = m_dataFieldCount; i < int(m_fields.size()); ++i) {
        TField *f = m_fields[size_t(i)].get();
        // With a closed lookup dataset the field stays null instead of raising.
        if (f->FieldKind() != TFieldKind::fkLookup || !f->LookupDataSet || !f->LookupDataSet->Active()) continue;
        QVariantList keys;
        // A key may itself be a lookup field, but it has to stand earlier in the field order; one
        // further on still reads as null here.
        for (const QString &k : SplitFieldNames(f->KeyFields)) keys << FieldByName(k)->Value();
        calc[f->Index()] = CoerceValue(f->LookupDataSet->Lookup(f->LookupKeyFields, keys, f->LookupResultField),
                                       f->DataType(), f->FieldName());
    }
    Fire(OnCalcFields);
}

// ---------------------------------------------------------------- navigation

void TDataSet::SetCurrent(int index) {
    m_cur = index;
    m_bof = m_eof = m_view.empty();
}

// index must already be a valid position, or -1 for an empty view. BeforeScroll handlers still see
// the old row, AfterScroll handlers the new one. Details follow last, when the master's position
// is settled.
void TDataSet::DoScroll(int index, bool bof, bool eof) {
    Fire(BeforeScroll);
    m_cur = index;
    // The flags are right before anyone hears of the move.
    m_bof = bof;
    m_eof = eof;
    Fire(AfterScroll);
    Notify(TDataEvent::Scrolled);
    for (TDataSet *d : m_details) d->MasterChanged();
}

void TDataSet::First() {
    CheckActive();
    CheckBrowseMode();
    DoScroll(m_view.empty() ? -1 : 0, true, m_view.empty());
}

void TDataSet::Last() {
    CheckActive();
    CheckBrowseMode();
    // For an empty view the subtraction gives -1, the mark for no row, so no separate case is
    // needed.
    DoScroll(int(m_view.size()) - 1, m_view.empty(), true);
}

// Returns the rows really moved, with the sign of the direction. Standing on the last row is not
// yet the end; trying to pass it is. With three rows, MoveBy(1) from position 2 moves 0 and sets
// m_eof, and MoveBy(5) from position 0 moves 2 and sets it too.
int TDataSet::MoveBy(int distance) {
    CheckActive();
    CheckBrowseMode();
    if (m_view.empty()) {
        m_bof = m_eof = true;
        return 0;
    }
    int target = std::clamp(m_cur + distance, 0, int(m_view.size()) - 1);
    int moved = target - m_cur;
    const bool eof = distance > 0 && moved != distance;
    const bool bof = distance < 0 && moved != distance;
    if (moved != 0) {
        DoScroll(target, bof, eof);
    } else {
        // Nothing moved, so no scroll events fire, but the flag must change or a loop over Next
        // would not end.
        m_eof = eof;
        m_bof = bof;
    }
    return moved;
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

// Counts from 1. A number out of range moves nothing, though an open edit has been ended by then.
void TDataSet::SetRecNo(int recNo) {
    CheckActive();
    CheckBrowseMode();
    if (recNo < 1 || recNo > int(m_view.size())) return;
    DoScroll(recNo - 1, false, false);
}

// Searches the view row by row, so rows hidden by the filter or the master are not found. The
// cursor moves on success and stays put otherwise. An open edit is ended first in either case,
// which may itself reorder the rows.
bool TDataSet::Locate(const QString &keyFields, const QVariantList &values, TLocateOptions options) {
    CheckActive();
    CheckBrowseMode();
    QList<TField *> fields;
    for (const QString &n : SplitFieldNames(keyFields)) fields << FieldByName(n);
    if (fields.size() != values.size())
        throw EDatabaseError(QStringLiteral("%1: Locate needs one value per key field").arg(Name));
    const bool byCalc = std::any_of(fields.begin(), fields.end(), [](TField *f) { return f->IsCalculated(); });
    // loFromCurrent includes the current row, so to find the next match a caller has to step on
    // first.
    for (int i = (options & loFromCurrent) ? std::max(m_cur, 0) : 0; i < int(m_view.size()); ++i) {
        const auto &r = m_records[size_t(m_view[size_t(i)])];
        if (byCalc) EnsureCalc(*r);
        bool ok = true;
        for (int k = 0; k < fields.size() && ok; ++k) {
            TField *f = fields[k];
            const QVariant &have = f->IsCalculated() ? r->calc.at(f->Index()) : r->values.at(f->Index());
            ok = KeyMatches(have, values[k], options);
        }
        if (ok) {
            DoScroll(i, false, false);
            return true;
        }
    }
    return false;
}

// Leaves the cursor and the events alone, so a calculation may ask in the middle of a scroll. It
// reads held records, not an edit in progress. One result name gives the bare value, several give
// a list in their order, and no match gives an invalid QVariant. Where Locate raises for unequal
// counts of keys and values, here nothing matches.
QVariant TDataSet::Lookup(const QString &keyFields, const QVariantList &values, const QString &resultFields) const {
    if (!Active()) return QVariant();
    QList<TField *> fields;
    for (const QString &n : SplitFieldNames(keyFields)) fields << FieldByName(n);
    QList<TField *> results;
    for (const QString &n : SplitFieldNames(resultFields)) results << FieldByName(n);
    auto calculated = [](const QList<TField *> &l) {
        return std::any_of(l.begin(), l.end(), [](TField *f) { return f->IsCalculated(); });
    };
    const bool byCalc = calculated(fields), resultCalc = calculated(results);
    auto *self = const_cast<TDataSet *>(this);
    for (int idx : m_view) {
        const auto &r = m_records[size_t(idx)];
        if (byCalc) self->EnsureCalc(*r);
        bool ok = fields.size() == values.size();
        for (int k = 0; k < fields.size() && ok; ++k) {
            TField *f = fields[k];
            ok = KeyMatches(f->IsCalculated() ? r->calc.at(f->Index()) : r->values.at(f->Index()), values[k], 0);
        }
        if (!ok) continue;
        if (resultCalc) self->EnsureCalc(*r);
        auto val = [&](TField *f) { return f->IsCalculated() ? r->calc.at(f->Index()) : r->values.at(f->Index()); };
        if (results.size() == 1) return val(results[0]);
        QVariantList l;
        for (TField *f : results) l << val(f);
        return l;
    }
    return QVariant();
}

// During an insert this is the id of the row the cursor stood on before, as the new row has no id
// until it is posted. 0 means there is no current row.
TBookmark TDataSet::GetBookmark() const {
    if (m_cur < 0 || m_cur >= int(m_view.size())) return 0;
    return m_records[size_t(m_view[size_t(m_cur)])]->id;
}

// A row that is held but hidden counts as not valid, in line with GotoBookmark, which searches the
// view as well.
bool TDataSet::BookmarkValid(TBookmark b) const {
    if (!b) return false;
    for (int idx : m_view)
        if (m_records[size_t(idx)]->id == b) return true;
    return false;
}

// The position is looked up after CheckBrowseMode, because posting an open edit can shift the
// rows.
void TDataSet::GotoBookmark(TBookmark b) {
    CheckActive();
    CheckBrowseMode();
    for (int i = 0; i < int(m_view.size()); ++i)
        if (m_records[size_t(m_view[size_t(i)])]->id == b) {
            DoScroll(i, false, false);
            return;
        }
    throw EDatabaseError(QStringLiteral("%1: Record not found").arg(Name));
}

// ---------------------------------------------------------------- editing

void TDataSet::CheckBrowseMode() {
    CheckActive();
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert) {
        // Entering edit and moving on without setting a field writes nothing. If Post throws, the
        // exception also stops the move that called this, so the user stays on the row.
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

// Prepares a new row in the buffer alone. m_records, m_view and m_cur are untouched until Post, so
// Cancel has little more to do than drop the buffer.
void TDataSet::DoInsert(bool append) {
    CheckActive();
    CheckBrowseMode();
    if (!CanModify()) throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(Name));
    Fire(BeforeInsert);
    Fire(BeforeScroll);
    m_buffer = QVector<QVariant>(m_dataFieldCount);
    m_bufferCalc = QVector<QVariant>(int(m_fields.size()) - m_dataFieldCount);
    m_bufferCalcValid = false;
    // Insert goes before the current row. Append, or an empty view, gives the size of the view,
    // which Post takes to mean the end of the records.
    m_insertPos = append || m_cur < 0 ? int(m_view.size()) : m_cur;
    // Set before OnNewRecord fires, since SetFieldValue takes stored values just in edit or insert
    // state.
    m_state = TDataSetState::dsInsert;
    try {
        // A detail row starts with its master's key.
        if (m_master)
            for (int i = 0; i < m_detailFields.size() && i < m_masterFields.size(); ++i)
                if (TField *f = FindField(m_detailFields[i]))
                    m_buffer[f->Index()] =
                        CoerceValue(m_master->FieldByName(m_masterFields[i])->Value(), f->DataType(), f->FieldName());
        Restore<bool> filling(m_inNewRecord, true);
        Fire(OnNewRecord);
    } catch (...) {
        // A master value that does not convert or a handler that throws puts the dataset back to
        // browsing on the row it was on.
        m_state = TDataSetState::dsBrowse;
        m_buffer.clear();
        m_bufferCalc.clear();
        throw;
    }
    // The master's key and the defaults from OnNewRecord do not count as changes, so
    // CheckBrowseMode drops a new row that nobody filled in.
    m_modified = false;
    // Read when wanted; without automatic calculation they stay as the new
    // row left them.
    if (!AutoCalcFields) {
        ComputeCalcFields(m_buffer, m_bufferCalc);
        m_bufferCalcValid = true;
    }
    m_eof = append;
    m_bof = !append;
    Fire(AfterInsert);
    Fire(AfterScroll);
    Notify(TDataEvent::StateChanged);
    for (TDataSet *d : m_details) d->MasterChanged();
}

void TDataSet::Append() { DoInsert(true); }
void TDataSet::Insert() { DoInsert(false); }

// Does nothing when a row is already open, so callers may call it before setting a value without
// asking for the state. On an empty view it starts a new row instead.
void TDataSet::Edit() {
    CheckActive();
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert) return;
    if (m_view.empty()) {
        Insert();
        return;
    }
    if (!CanModify()) throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(Name));
    Fire(BeforeEdit);
    const auto &r = m_records[size_t(m_view[size_t(m_cur)])];
    // Without automatic calculation the edit shows the values the record had.
    if (!AutoCalcFields) EnsureCalc(*r);
    m_buffer = r->values;
    m_bufferCalc = r->calc;
    // The flag is copied along with the values: if the record's calculated fields are out of date,
    // those of the buffer are worked out when next read.
    m_bufferCalcValid = r->calcValid;
    m_state = TDataSetState::dsEdit;
    m_modified = false;
    Fire(AfterEdit);
    Notify(TDataEvent::StateChanged);
}

// The order number is given at the first change and kept through later ones. A new row edited
// again stays an insert, because storage does not know it yet and could not update it.
void TDataSet::MarkChanged(TRecordData &r, TUpdateStatus s) {
    if (r.status == TUpdateStatus::usUnmodified) r.changeOrder = ++m_changeCounter;
    if (r.status == TUpdateStatus::usInserted && s == TUpdateStatus::usModified) return;
    r.status = s;
}

// Checks and writes first, and changes the record, the list and the state afterwards. If
// BeforePost, the required check or the write throws, the edit stays open with what was entered.
// Outside edit and insert it does nothing.
void TDataSet::Post() {
    CheckActive();
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert) return;
    Fire(BeforePost);
    // Comes after BeforePost, so a handler of that event can still fill in a required field.
    for (int i = 0; i < m_dataFieldCount; ++i) {
        TField *f = m_fields[size_t(i)].get();
        if (f->Required() && IsNullValue(m_buffer[i]))
            throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->FieldName()));
    }
    const bool inserting = m_state == TDataSetState::dsInsert;
    TRecordPtr rec;
    int recIndex = -1;
    if (inserting) {
        rec = NewRecord();
        rec->values = m_buffer;
        rec->original = QVector<QVariant>(m_dataFieldCount);
    } else {
        recIndex = m_view[size_t(m_cur)];
        rec = m_records[size_t(recIndex)];
    }
    if (!m_cachedUpdates) {
        // The copy carries the new values beside the old original. Should the write fail, rec is
        // unchanged; what InternalWrite alters in the copy's values is taken over below.
        TRecordData attempt = *rec;
        attempt.values = m_buffer;
        // A failed write leaves the dataset in its edit state with the entry.
        InternalWrite(attempt, inserting ? TUpdateStatus::usInserted : TUpdateStatus::usModified);
        rec->values = attempt.values;
        rec->original = rec->values;
        rec->status = TUpdateStatus::usUnmodified;
    } else {
        // original keeps the values as stored, so the change can be cancelled later.
        rec->values = m_buffer;
        MarkChanged(*rec, inserting ? TUpdateStatus::usInserted : TUpdateStatus::usModified);
    }
    if (inserting) {
        // Turns a position in the view into an index of m_records. With a view of 4, 0, 2 and
        // m_insertPos 1, the new record goes in front of record 0; past the end of the view it
        // goes behind the last record.
        int at =
            m_insertPos >= 0 && m_insertPos < int(m_view.size()) ? m_view[size_t(m_insertPos)] : int(m_records.size());
        m_records.insert(m_records.begin() + at, rec);
        recIndex = at;
    }
    rec->calcValid = false;
    m_state = TDataSetState::dsBrowse;
    m_buffer.clear();
    m_bufferCalc.clear();
    m_modified = false;
    m_insertPos = -1;
    // For an edited row m_cur is still its former place in the view, which saves a search there.
    PlacePosted(rec, recIndex, inserting, m_cur);
    Fire(AfterPost);
    Notify(TDataEvent::RecordChanged);
    for (TDataSet *d : m_details) d->MasterChanged();
}

void TDataSet::Cancel() {
    CheckActive();
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert) return;
    Fire(BeforeCancel);
    const bool inserting = m_state == TDataSetState::dsInsert;
    m_state = TDataSetState::dsBrowse;
    m_buffer.clear();
    m_bufferCalc.clear();
    m_modified = false;
    m_insertPos = -1;
    if (inserting) {
        // DoInsert left the view and the cursor alone, so the former row is current again; the end
        // flags it had set for the new row are put right.
        m_bof = m_eof = m_view.empty();
        if (m_cur >= int(m_view.size())) m_cur = int(m_view.size()) - 1;
    }
    Fire(AfterCancel);
    Notify(TDataEvent::StateChanged);
    // SetFieldValue may have led the details to another key during the edit, so they have to come
    // back.
    for (TDataSet *d : m_details) d->MasterChanged();
}

// On a row being inserted this just cancels. Otherwise the record goes one of three ways: deleted
// in storage at once, dropped if it was a cached insert that storage does not have, or moved to
// m_deleted until ApplyUpdates writes it or CancelUpdates brings it back.
void TDataSet::Delete() {
    CheckActive();
    if (m_state == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (m_view.empty())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(Name));
    if (!CanModify()) throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(Name));
    if (m_state == TDataSetState::dsEdit) Cancel();
    Fire(BeforeDelete);
    Fire(BeforeScroll);
    const int recIndex = m_view[size_t(m_cur)];
    TRecordPtr rec = m_records[size_t(recIndex)];
    if (!m_cachedUpdates) {
        // Written before the record is removed, so if the write throws the row is still there.
        InternalWrite(*rec, TUpdateStatus::usDeleted);
        m_records.erase(m_records.begin() + recIndex);
    } else if (rec->status == TUpdateStatus::usInserted) {
        m_records.erase(m_records.begin() + recIndex);
    } else {
        MarkChanged(*rec, TUpdateStatus::usDeleted);
        m_deleted.push_back(rec);
        m_records.erase(m_records.begin() + recIndex);
    }
    const int keepPos = m_cur;
    Rebuild(0);
    // The next row takes over the position. Of five rows, deleting position 2 leaves the cursor at
    // 2, while deleting position 4 moves it to 3.
    m_cur = m_view.empty() ? -1 : std::min(keepPos, int(m_view.size()) - 1);
    m_bof = m_eof = m_view.empty();
    Fire(AfterDelete);
    Fire(AfterScroll);
    Notify(TDataEvent::DataSetChanged);
    for (TDataSet *d : m_details) d->MasterChanged();
}

// ---------------------------------------------------------------- master-detail

void TDataSet::SetMasterSource(TDataSet *master, const QString &masterFields, const QString &detailFields) {
    // Leaves the former master's list first; setting the same master again would otherwise list
    // this dataset twice.
    if (m_master) {
        auto &d = m_master->m_details;
        d.erase(std::remove(d.begin(), d.end(), this), d.end());
    }
    m_master = master;
    m_masterFields = SplitFieldNames(masterFields);
    // An empty detailFields means the names are alike on both sides. Fields pair by position:
    // "ID;KIND" with "PARENT;KIND" compares ID with PARENT.
    m_detailFields = SplitFieldNames(detailFields.isEmpty() ? masterFields : detailFields);
    if (m_masterFields.size() != m_detailFields.size())
        throw EDatabaseError(QStringLiteral("%1: master and detail field lists differ in length").arg(Name));
    if (master) master->m_details.push_back(this);
    if (!Active()) return;
    if (master) {
        MasterChanged();
        return;
    }
    // Without a master every record held shows again.
    m_lastMasterValues.clear();
    Rebuild(GetBookmark());
    Notify(TDataEvent::DataSetChanged);
    for (TDataSet *d : m_details) d->MasterChanged();
}

// A closed master gives as many nulls as there are linked fields, so the list keeps its length and
// MasterChanged can compare it item by item.
QVariantList TDataSet::MasterValues() const {
    QVariantList l;
    if (!m_master || !m_master->Active()) {
        for (int i = 0; i < m_masterFields.size(); ++i) l << QVariant();
        return l;
    }
    for (const QString &n : m_masterFields) l << m_master->FieldByName(n)->Value();
    return l;
}

// Called by the master after a move, a change, an opening or a closing. With the same key values
// just the view is built again and the cursor kept; with others the rows are reread where the
// dataset does so, and the cursor goes to the first. Its own details are told in turn, so a change
// runs down the chain.
void TDataSet::MasterChanged() {
    if (!Active() || !m_master) return;
    if (m_master->m_disableCount > 0) {
        // A loop over the master with its controls disabled would otherwise reread the details at
        // each step; EnableControls sees the flag and does it once.
        m_master->m_pendingDetailRefresh = true;
        return;
    }
    QVariantList now = MasterValues();
    bool same = now.size() == m_lastMasterValues.size();
    for (int i = 0; same && i < now.size(); ++i) same = KeyMatches(now[i], m_lastMasterValues[i], 0);
    // With no records held the longer path is taken even for the same key, so rows stored in the
    // meantime can be read.
    if (same && !m_records.empty()) {
        // Same master row: the view may still change when the master was closed or emptied.
        TBookmark keep = GetBookmark();
        std::vector<int> before = m_view;
        Rebuild(keep);
        // An unchanged view raises no event, which spares observers and further details needless
        // work.
        if (before != m_view) {
            Notify(TDataEvent::DataSetChanged);
            for (TDataSet *d : m_details) d->MasterChanged();
        }
        return;
    }
    // Must come before the new values are remembered: a row posted here is still checked against
    // the master row it was entered under.
    CheckBrowseMode();
    m_lastMasterValues = now;
    if (RefetchOnMasterChange()) {
        std::vector<TRecordPtr> fetched;
        // A master row not stored yet has nothing stored under it.
        const bool masterHasRow =
            m_master->Active() && !m_master->IsEmpty() && m_master->State() != TDataSetState::dsInsert;
        if (masterHasRow) InternalOpen(fetched);
        MergeCache(fetched);
    }
    Rebuild(0);
    m_cur = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    Fire(AfterScroll);
    Notify(TDataEvent::DataSetChanged);
    for (TDataSet *d : m_details) d->MasterChanged();
}

// ---------------------------------------------------------------- controls

void TDataSet::DisableControls() { ++m_disableCount; }

void TDataSet::EnableControls() {
    // Calls nest by count, and the last one tells the observers once. A call without a matching
    // DisableControls is ignored, so the count does not fall below zero.
    if (m_disableCount == 0) return;
    if (--m_disableCount > 0) return;
    Notify(TDataEvent::DataSetChanged);
    if (m_pendingDetailRefresh) {
        m_pendingDetailRefresh = false;
        for (TDataSet *d : m_details) d->MasterChanged();
    }
}

// The handle comes from a rising counter, so a handle already removed does not later hit another
// observer.
int TDataSet::AddObserver(TDataObserver fn) {
    int h = m_nextObserver++;
    m_observers.emplace_back(h, std::move(fn));
    return h;
}

void TDataSet::RemoveObserver(int handle) {
    m_observers.erase(
        std::remove_if(m_observers.begin(), m_observers.end(), [&](auto &p) { return p.first == handle; }),
        m_observers.end());
}

void TDataSet::Notify(TDataEvent e) {
    if (m_disableCount > 0) return;
    // Walks a copy, because an observer may add or remove observers while it is called. One
    // removed during the round still gets this event.
    auto copy = m_observers;
    for (auto &o : copy) o.second(e);
}

// ---------------------------------------------------------------- cached updates

void TDataSet::SetCachedUpdates(bool on) {
    if (on == m_cachedUpdates) return;
    // Turning the cache off discards the pending changes and does not write them; a caller that
    // wants them has to apply and commit first.
    if (!on && Active()) CancelUpdates();
    m_cachedUpdates = on;
}

// Counts posted changes; an edit still open in the buffer is not among them.
bool TDataSet::UpdatesPending() const {
    if (!m_deleted.empty()) return true;
    for (const auto &r : m_records)
        if (r->status != TUpdateStatus::usUnmodified) return true;
    return false;
}

TUpdateStatus TDataSet::UpdateStatus() const {
    if (m_state == TDataSetState::dsInsert) return TUpdateStatus::usInserted;
    if (m_cur < 0 || m_cur >= int(m_view.size())) return TUpdateStatus::usUnmodified;
    return m_records[size_t(m_view[size_t(m_cur)])]->status;
}

// Deletions come first, in the order they were made, so a new row can take over the key of a
// deleted one. The rest follow in the order of their first change. The pointers refer to held
// records and last as long as those do.
std::vector<TRecordData *> TDataSet::PendingInOrder() const {
    std::vector<TRecordData *> out;
    for (const auto &d : m_deleted) out.push_back(d.get());
    std::vector<TRecordData *> rest;
    for (const auto &r : m_records)
        if (r->status != TUpdateStatus::usUnmodified) rest.push_back(r.get());
    std::stable_sort(rest.begin(), rest.end(), [](auto *a, auto *b) { return a->changeOrder < b->changeOrder; });
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// Writes the pending changes but leaves them marked as pending. CommitUpdates clears the marks
// once the writes are known to hold; until then the same changes can be applied again or
// cancelled. What OnUpdateRecord sets stays in the cache, while what InternalWrite alters in the
// copy does not.
void TDataSet::ApplyUpdates() {
    CheckActive();
    CheckBrowseMode();
    // Work on copies: whatever fails half-way, the cache stays as it was.
    Restore<bool> applying(m_applying, true);
    for (TRecordData *r : PendingInOrder()) {
        if (OnUpdateRecord && r->status != TUpdateStatus::usDeleted) {
            OnUpdateRecord(this, r->status, r->values);
            // Values changed in place: the view's order and the calculated
            // fields are worked out again when next needed.
            r->calcValid = false;
            m_viewInOrder = false;
        }
        TRecordData copy = *r;
        InternalWrite(copy, r->status);
    }
}

// Writes nothing itself. It declares the present values to be the stored ones, so it belongs after
// ApplyUpdates has gone through; from then on the old values are gone and CancelUpdates cannot go
// back past this point.
void TDataSet::CommitUpdates() {
    if (!Active()) return;
    m_deleted.clear();
    for (auto &r : m_records) {
        r->status = TUpdateStatus::usUnmodified;
        r->original = r->values;
        r->changeOrder = 0;
    }
}

void TDataSet::RestoreRecord(TRecordData &r) {
    r.values = r.original;
    r.status = TUpdateStatus::usUnmodified;
    r.changeOrder = 0;
    r.calcValid = false;
}

void TDataSet::CancelUpdates() {
    if (!Active()) return;
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert) Cancel();
    TBookmark keep = GetBookmark();
    std::vector<TRecordPtr> out;
    for (auto &r : m_records) {
        // A new row has no stored state to return to, so it is dropped, while a changed one gets
        // its old values back.
        if (r->status == TUpdateStatus::usInserted) continue;
        if (r->status == TUpdateStatus::usModified) RestoreRecord(*r);
        out.push_back(r);
    }
    // Deleted rows come back at the end of the records, so without sort fields they show last and
    // not where they were.
    for (auto &d : m_deleted) {
        RestoreRecord(*d);
        out.push_back(d);
    }
    m_deleted.clear();
    m_records = std::move(out);
    Rebuild(keep);
    Notify(TDataEvent::DataSetChanged);
    for (TDataSet *d : m_details) d->MasterChanged();
}

// A closed dataset gives a snapshot marked inactive, which RestoreSnapshot ignores. Fields, filter
// and sort names are not in it; they should be the same when it is restored, since the view and
// the value arrays were made under them.
TDataSetSnapshot TDataSet::TakeSnapshot() const {
    TDataSetSnapshot s;
    s.active = Active();
    if (!s.active) return s;
    // Copies of the records: what happens to the held ones afterwards (values
    // stamped while applying, a commit or cancel of the cache) leaves these
    // alone.
    s.records.reserve(m_records.size());
    for (const auto &r : m_records) s.records.push_back(*r);
    for (const auto &d : m_deleted) s.deleted.push_back(*d);
    s.view = m_view;
    s.cur = m_cur;
    s.eof = m_eof;
    s.bof = m_bof;
    s.state = m_state;
    s.buffer = m_buffer;
    s.bufferCalc = m_bufferCalc;
    s.bufferCalcValid = m_bufferCalcValid;
    s.insertPos = m_insertPos;
    s.modified = m_modified;
    s.lastMasterValues = m_lastMasterValues;
    s.viewInOrder = m_viewInOrder;
    s.viewFiltered = m_viewFiltered;
    s.changeCounter = m_changeCounter;
    return s;
}

void TDataSet::RestoreSnapshot(const TDataSetSnapshot &s) {
    if (!s.active || !Active()) return;
    std::vector<TRecordPtr> records, deleted;
    records.reserve(s.records.size());
    // Copied once more, so later edits do not reach the snapshot and it can be restored again.
    for (const TRecordData &r : s.records) records.push_back(std::make_shared<TRecordData>(r));
    for (const TRecordData &d : s.deleted) deleted.push_back(std::make_shared<TRecordData>(d));
    // Calculated values may rest on other datasets that have changed since, so they are worked out
    // again when needed.
    for (auto &r : records) r->calcValid = false;
    m_records = std::move(records);
    m_deleted = std::move(deleted);
    // Holds indices into m_records, so the two have to come from the same snapshot.
    m_view = s.view;
    m_cur = s.cur;
    m_eof = s.eof;
    m_bof = s.bof;
    m_state = s.state;
    m_buffer = s.buffer;
    m_bufferCalc = s.bufferCalc;
    m_bufferCalcValid = s.bufferCalcValid;
    m_insertPos = s.insertPos;
    m_modified = s.modified;
    m_lastMasterValues = s.lastMasterValues;
    m_viewInOrder = s.viewInOrder;
    m_viewFiltered = s.viewFiltered;
    // The counter does not go back, so a change made after restoring does not get a number already
    // handed out.
    m_changeCounter = std::max(m_changeCounter, s.changeCounter);
    Notify(TDataEvent::DataSetChanged);
    Notify(TDataEvent::StateChanged);
}

// ---------------------------------------------------------------- memory table

void TMemTable::CreateDataSet() {
    // Close comes first because it saves the old rows when FileName is set. An empty m_pendingLoad
    // with m_haveLoad on then makes InternalOpen start without rows instead of reading that file
    // back.
    Close();
    m_pendingLoad.clear();
    m_haveLoad = true;
    Open();
}

void TMemTable::EmptyDataSet() {
    CheckActive();
    const bool cached = CachedUpdates();
    // With the cache off, Delete removes a record outright instead of keeping it in m_deleted.
    // Changes still pending are dropped at this point, and the former setting returns at the end.
    SetCachedUpdates(false);
    DisableControls();
    First();
    while (!IsEmpty()) Delete();
    EnableControls();
    SetCachedUpdates(cached);
}

// Rows handed over by CreateDataSet or LoadFromFile come first, then the file if there is one.
// Failing both, the table opens empty with the columns in FieldDefs.
void TMemTable::InternalOpen(std::vector<TRecordPtr> &records) {
    if (m_haveLoad) {
        records = std::move(m_pendingLoad);
        m_pendingLoad.clear();
        // Good for one opening; the next one reads the file again.
        m_haveLoad = false;
        return;
    }
    if (!FileName.isEmpty() && QFile::exists(FileName)) {
        // While Open is running the table still counts as closed, so this just fills FieldDefs and
        // m_pendingLoad and does not open the table again from within.
        LoadFromFile(FileName);
        records = std::move(m_pendingLoad);
        m_pendingLoad.clear();
        m_haveLoad = false;
    }
}

// Closing saves a table that has a file name; without one the rows are gone once it is closed.
void TMemTable::InternalClose() {
    if (!FileName.isEmpty()) SaveToFile(FileName);
}

namespace {
// The first value in the file; LoadFromFile refuses a file that begins otherwise.
constexpr quint32 kMemTableMagic = 0x47544231; // "GTB1"
}

// Writes the mark, the column count, the columns, the row count and the rows, which LoadFromFile
// reads in the same order. QSaveFile puts the new file in place at commit, so a failed write
// leaves an earlier file whole.
void TMemTable::SaveToFile(const QString &path) const {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw EPosError(QStringLiteral("Cannot write table file %1: %2").arg(path, f.errorString()));
    QDataStream s(&f);
    // Fixed so that the bytes do not depend on the Qt release in use. Reading must set the same
    // version, or existing files no longer load.
    s.setVersion(QDataStream::Qt_6_0);
    s << kMemTableMagic << quint32(FieldDefs.size());
    for (const auto &d : FieldDefs) s << d.Name << qint32(d.DataType) << qint32(d.Size) << d.Required;
    QList<QVector<QVariant>> rows;
    auto *self = const_cast<TMemTable *>(this);
    if (Active()) {
        TBookmark keep = self->GetBookmark();
        self->CheckBrowseMode();
        self->DisableControls();
        for (self->First(); !self->Eof(); self->Next()) {
            QVector<QVariant> row;
            for (int i = 0; i < DataFieldCount(); ++i) row << Fields(i)->Value();
            rows << row;
        }
        // The cursor returns before the controls are enabled, so details that waited are brought
        // in line once, with the row the user was on. A bookmark of 0 means there was no row to
        // return to.
        if (keep) self->GotoBookmark(keep);
        self->EnableControls();
    }
    s << quint32(rows.size());
    for (const auto &r : rows) s << r;
    if (!f.commit()) throw EPosError(QStringLiteral("Cannot write table file %1: %2").arg(path, f.errorString()));
}

// Reads the whole file into local lists before it touches the table, so a file that proves damaged
// leaves columns and rows as they were.
void TMemTable::LoadFromFile(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EPosError(QStringLiteral("Cannot read table file %1: %2").arg(path, f.errorString()));
    QDataStream s(&f);
    s.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, nf = 0;
    s >> magic >> nf;
    // The loop over the columns runs to its count without looking at the stream, so the count is
    // bounded here. The loop over the rows stops by itself at the first stream error.
    if (magic != kMemTableMagic || nf > 10000) throw EPosError(QStringLiteral("%1 is not a table file").arg(path));
    std::vector<TFieldDef> defs;
    for (quint32 i = 0; i < nf; ++i) {
        TFieldDef d;
        qint32 t = 0, size = 0;
        s >> d.Name >> t >> size >> d.Required;
        d.DataType = TFieldType(t);
        d.Size = size;
        defs.push_back(d);
    }
    quint32 nr = 0;
    s >> nr;
    std::vector<TRecordPtr> recs;
    for (quint32 i = 0; i < nr && s.status() == QDataStream::Ok; ++i) {
        auto r = std::make_shared<TRecordData>();
        s >> r->values;
        // Fits the row to the columns read above: missing values become null and surplus ones are
        // dropped.
        r->values.resize(int(defs.size()));
        recs.push_back(r);
    }
    if (s.status() != QDataStream::Ok) throw EPosError(QStringLiteral("Table file %1 is damaged").arg(path));
    const bool wasActive = Active();
    if (wasActive) {
        QString keepName = FileName;
        FileName.clear(); // do not save over what we are loading
        Close();
        FileName = keepName;
    }
    // Set between Close and Open, because Open builds the fields from it. If the table was closed,
    // the rows wait in m_pendingLoad for the next Open.
    FieldDefs = defs;
    m_pendingLoad = std::move(recs);
    m_haveLoad = true;
    if (wasActive) Open();
}
