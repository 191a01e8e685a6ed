/*
 * Helpers around datasets: work tables built from text field lists, display and calculated fields
 * added at run time, receipt line order, keypad amounts and number pictures. The run-time fields
 * share a registry keyed by dataset address: AddRuntimeField records settings there, an observer
 * applies them to result columns after each opening, and RemoveRuntimeFields undoes both. Those
 * two functions close the dataset first and open it again only when asked. The keypad functions
 * hold no state; they take the edit's text and return the new one.
 */
#include "shell/DataRoutines.h"

#include "platform/Errors.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"
#include "platform/ui/UiService.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// ---------------------------------------------------------------- errors,
// catalogue

void ShowErrorAndAbort(const QString &text) {
    ui::Beep();
    ui::MessageBox(text, ui::MsgType::Error);
    Abort();
}

bool TableExists(const QString &databaseAlias, const QString &tableName) {
    TDatabase *db = TDatabase::FindByAlias(databaseAlias);
    // An unknown alias throws instead of returning false, so a misspelt alias is not mistaken for
    // a missing table.
    if (!db) throw EDatabaseError(QStringLiteral("Unknown database alias '%1'").arg(databaseAlias));
    return db->TableExists(tableName);
}

// Both bounds are inclusive, but the list itself counts from 0: bounds 1 to 5 give five empty
// values, and element 1 is at index 0. A high below low gives an empty list.
QVariantList MakeVarArray1D(int low, int high) {
    QVariantList list;
    // Widened before subtracting, so bounds far apart do not overflow an int.
    if (high >= low) list.resize(qsizetype(high) - low + 1);
    return list;
}

QVariantList MakeVarArray2D(int low1, int high1, int low2, int high2) {
    QVariantList list;
    if (high1 < low1) return list;
    const QVariantList row = MakeVarArray1D(low2, high2);
    list.reserve(qsizetype(high1) - low1 + 1);
    // The 64-bit counter can pass a high1 of the largest int, where an int would overflow. The
    // QVariant around the row keeps it one element; appending the bare list would add its values
    // one by one.
    for (qint64 i = low1; i <= high1; ++i) list.append(QVariant(row));
    return list;
}

// ---------------------------------------------------------------- work tables

TFieldType FieldTypeOfName(const QString &typeName) {
    static const QHash<QString, TFieldType> types = {
        {QStringLiteral("STRING"), TFieldType::ftString},      {QStringLiteral("FTSTRING"), TFieldType::ftString},
        {QStringLiteral("SMALLINT"), TFieldType::ftSmallint},  {QStringLiteral("FTSMALLINT"), TFieldType::ftSmallint},
        {QStringLiteral("INTEGER"), TFieldType::ftInteger},    {QStringLiteral("FTINTEGER"), TFieldType::ftInteger},
        {QStringLiteral("TRUE/FALSE"), TFieldType::ftBoolean}, {QStringLiteral("FTBOOLEAN"), TFieldType::ftBoolean},
        {QStringLiteral("FLOAT"), TFieldType::ftFloat},        {QStringLiteral("FTFLOAT"), TFieldType::ftFloat},
        {QStringLiteral("CURRENCY"), TFieldType::ftCurrency},  {QStringLiteral("FTCURRENCY"), TFieldType::ftCurrency},
        {QStringLiteral("DATE"), TFieldType::ftDate},          {QStringLiteral("FTDATE"), TFieldType::ftDate},
        {QStringLiteral("TIME"), TFieldType::ftTime},          {QStringLiteral("FTTIME"), TFieldType::ftTime},
        {QStringLiteral("DATETIME"), TFieldType::ftDateTime},  {QStringLiteral("FTDATETIME"), TFieldType::ftDateTime},
    };
    // Case does not matter, but blanks do, so callers trim first. A name not in the table gives
    // ftUnknown rather than an error.
    return types.value(typeName.toUpper(), TFieldType::ftUnknown);
}

void CreateClientTable(const QStringList &fieldList, const QString &fileName, TMemTable &dataSet,
                       const QString &indexName, const QString &indexFields, TIndexOptions indexOptions) {
    // Closing first saves an open table to the file it was bound to, with the
    // fields it was made with.
    dataSet.Close();
    // Unbound only after Close has saved the old contents; should a field line below throw, the
    // table is no longer tied to the old file.
    dataSet.FileName.clear();
    dataSet.SetIndexFieldNames(QString());

    // Collected apart from the dataset, so a bad line throws before FieldDefs is replaced.
    std::vector<TFieldDef> defs;
    for (const QString &line : fieldList) {
        // A line reads name^type^size^required: "CODE^String^10^TRUE" makes a required string CODE
        // of size 10. Pieces that are left out read as empty text.
        const QStringList pieces = line.split(QLatin1Char('^'));
        auto piece = [&](int i) { return i < pieces.size() ? pieces[i] : QString(); };
        TFieldDef def;
        def.Name = piece(0);
        def.DataType = FieldTypeOfName(piece(1).trimmed());
        bool ok = false;
        def.Size = piece(2).trimmed().toInt(&ok);
        // The size is compulsory for types that need none as well: "QTY^Float" throws, because its
        // empty size is not a number, while "QTY^Float^0" passes.
        if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(piece(2)));
        // Anything but TRUE, in either case, means not required, and so does a missing piece.
        def.Required = piece(3).trimmed().toUpper() == QLatin1String("TRUE");
        defs.push_back(def);
    }
    dataSet.FieldDefs = defs;
    dataSet.CreateDataSet();
    dataSet.SaveToFile(fileName);
    dataSet.FileName = fileName;
    // Comes last because the index fields are looked up in the finished table. If AddClientIndex
    // throws, the table and its file already exist.
    if (!indexName.isEmpty()) AddClientIndex(dataSet, indexName, indexFields, indexOptions);
}

void AddClientIndex(TMemTable &dataSet, const QString &indexName, const QString &indexFields,
                    TIndexOptions indexOptions) {
    // Refused before the table is opened or its order touched.
    if (indexOptions & (ixDescending | ixCaseInsensitive))
        throw EPosError(QStringLiteral("%1: index %2 on %3: descending and "
                                       "case-insensitive orders are not "
                                       "supported")
                            .arg(dataSet.Name, indexName, indexFields));
    dataSet.Open();
    // Checked before the order is set, so a bad field list leaves the table
    // in its old order instead of one that cannot be built.
    for (const QString &name : SplitFieldNames(indexFields)) dataSet.FieldByName(name);
    dataSet.SetIndexFieldNames(indexFields);
}

// ---------------------------------------------------------------- run-time
// fields

namespace {

// The display settings asked for in one AddRuntimeField call, kept because those of result columns
// are applied again at each opening.
struct RuntimeField {
    QString name;
    TFieldKind kind;
    bool visible;
    QString label;
    int width;
    // False for Boolean fields, whose width is then left alone.
    bool setWidth;
};

struct RuntimeEntry {
    // Tells this entry from a later one made for the same address, which RegistryGuard relies on.
    quint64 serial = 0;
    int observer = 0;
    bool dataApplied = false; // display settings of data fields set since the last open
    std::vector<RuntimeField> fields;
};

// Run-time fields by the dataset they were added to. An observer on the
// dataset applies the display settings of data fields when it opens; the
// observer's guard forgets the entry when the dataset is destroyed.
QHash<const TDataSet *, RuntimeEntry> &RuntimeRegistry() {
    // Allocated once and not deleted, so guards of datasets destroyed during program exit still
    // find a live registry.
    static auto *registry = new QHash<const TDataSet *, RuntimeEntry>;
    return *registry;
}

// Owned by the observer's lambda; when the last copy of that lambda goes, the destructor drops the
// dataset's registry entry.
class RegistryGuard {
public:
    RegistryGuard(const TDataSet *ds, quint64 serial) : m_ds(ds), m_serial(serial) {}
    ~RegistryGuard() {
        auto &reg = RuntimeRegistry();
        auto it = reg.find(m_ds);
        // The serial must match: the address may by now belong to a newer entry, which an older
        // guard must not erase.
        if (it != reg.end() && it->serial == m_serial) reg.erase(it);
    }
    RegistryGuard(const RegistryGuard &) = delete;
    RegistryGuard &operator=(const RegistryGuard &) = delete;

private:
    const TDataSet *m_ds;
    quint64 m_serial;
};

void ApplyDisplay(TField *f, const RuntimeField &rf) {
    f->Visible = rf.visible;
    f->DisplayLabel = rf.label;
    if (rf.setWidth) f->DisplayWidth = rf.width;
}

void ApplyDataFields(TDataSet &ds, const RuntimeEntry &entry) {
    for (const RuntimeField &rf : entry.fields) {
        if (rf.kind != TFieldKind::fkData) continue;
        TField *f = ds.FindField(rf.name);
        // A calculated field of that name is not the result's column, so these settings are not
        // meant for it.
        if (f && !f->IsCalculated()) ApplyDisplay(f, rf);
    }
}

// Finds or creates the dataset's entry, adding the observer on creation only. The reference points
// into the hash, so use it before anything else is inserted or erased.
RuntimeEntry &EntryFor(TDataSet &ds) {
    static quint64 nextSerial = 0;
    auto &reg = RuntimeRegistry();
    auto it = reg.find(&ds);
    if (it != reg.end()) return *it;
    RuntimeEntry entry;
    entry.serial = ++nextSerial;
    // Shared, since the guard cannot be copied but the lambda that holds it can; the copies then
    // count as one owner.
    auto guard = std::make_shared<RegistryGuard>(&ds, entry.serial);
    TDataSet *p = &ds;
    entry.observer = ds.AddObserver([p, guard](TDataEvent ev) {
        // Looked up at each event instead of kept as a reference, because the hash may move its
        // entries, and RemoveRuntimeFields may have erased this one.
        auto &reg = RuntimeRegistry();
        auto it = reg.find(p);
        if (it == reg.end()) return;
        if (ev == TDataEvent::Closed) {
            // The next opening has to apply the settings again.
            it->dataApplied = false;
        } else if (p->Active() && !it->dataApplied) {
            // Any event of an open dataset will do: the opening one is not
            // sent while controls are disabled, the one of EnableControls is.
            it->dataApplied = true;
            // The flag is already set, so an event raised while applying does not start a second
            // pass.
            ApplyDataFields(*p, *it);
        }
    });
    return *reg.insert(&ds, entry);
}

bool RuntimeTypeTaken(TFieldType t) {
    switch (t) {
    case TFieldType::ftString:
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftBoolean:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime: return true;
    default: return false;
    }
}

} // namespace

// Adds a field, or display settings for a result column. Returns null for a name already added or
// taken and for a type RuntimeTypeTaken refuses.
TField *AddRuntimeField(TDataSet &query, TFieldType fieldType, TFieldKind fieldKind, bool visible,
                        const QString &displayLabel, bool reopen, int displayWidth, int size,
                        const QString &fieldName) {
    query.Close();
    auto &reg = RuntimeRegistry();
    if (auto it = reg.find(&query); it != reg.end())
        for (const RuntimeField &rf : it->fields)
            if (rf.name.compare(fieldName, Qt::CaseInsensitive) == 0) return nullptr;
    // A result column may be given settings under its own name; a lookup or calculated field needs
    // a name that is still free.
    if (TField *present = query.FindField(fieldName))
        if (fieldKind != TFieldKind::fkData || present->IsCalculated()) return nullptr;

    if (!RuntimeTypeTaken(fieldType)) {
        if (reopen) query.Open();
        return nullptr;
    }
    const RuntimeField rf{fieldName,    fieldKind,
                          visible,      displayLabel.isEmpty() ? fieldName : displayLabel,
                          displayWidth, fieldType != TFieldType::ftBoolean};
    // Only strings carry a size; for the other types the caller's number is ignored.
    const int fieldSize = fieldType == TFieldType::ftString ? size : 0;
    switch (fieldKind) {
    case TFieldKind::fkData:
        // A column of the result: its settings are applied at each opening,
        // and now when the query has been open before.
        if (TField *f = query.FindField(fieldName)) ApplyDisplay(f, rf);
        break;
    case TFieldKind::fkLookup:
        ApplyDisplay(query.AddLookupField(fieldName, fieldType, nullptr, QString(), QString(), QString(), fieldSize),
                     rf);
        break;
    case TFieldKind::fkCalculated:
    case TFieldKind::fkInternalCalc: ApplyDisplay(query.AddCalcField(fieldName, fieldType, fieldSize), rf); break;
    }
    // Recorded once the field exists, so a throw above leaves no entry, and before Open, so the
    // observer already knows the settings when the dataset opens.
    EntryFor(query).fields.push_back(rf);
    if (reopen) query.Open();
    // For a result column this is null while the query has no such field yet, for instance before
    // its first opening. The settings are remembered all the same.
    return query.FindField(fieldName);
}

void RemoveRuntimeFields(TDataSet &query, bool reopen) {
    query.Close();
    auto &reg = RuntimeRegistry();
    if (auto it = reg.find(&query); it != reg.end()) {
        // Taken out of the registry before any field is touched, so an observer call during the
        // removal finds no entry and does nothing.
        const RuntimeEntry entry = std::move(*it);
        reg.erase(it);
        for (const RuntimeField &rf : entry.fields) {
            if (rf.kind != TFieldKind::fkData) {
                query.RemoveCalcField(rf.name);
            } else if (TField *f = query.FindField(rf.name); f && !f->IsCalculated()) {
                // Result columns go back to fixed defaults, not to the settings they had before
                // AddRuntimeField.
                f->Visible = true;
                f->DisplayLabel = f->FieldName();
                f->DisplayWidth = 0;
            }
        }
        // The number comes from the moved-out copy. The guard freed with the observer finds no
        // entry to erase.
        query.RemoveObserver(entry.observer);
    }
    if (reopen) query.Open();
}

// ---------------------------------------------------------------- receipt
// order

void SetReceiptItemOrder(TDataSet &saleLines, int codeSequence) {
    QString code;
    // Any other number leaves code empty: no order is set then, though a query is still closed and
    // a table still reopened.
    switch (codeSequence) {
    case 1: code = QStringLiteral("SDTL_PLUNO"); break;
    case 2: code = QStringLiteral("SDTL_BARCODE"); break;
    case 3: code = QStringLiteral("SDTL_ALU"); break;
    default: break;
    }
    const QString indexFields = QStringLiteral("SDTL_STORE;SDTL_CTRNO;SDTL_TRANSNO;SDTL_WITHPURCHASE;"
                                               "SDTL_CASHBILLNO;") +
                                code;

    // A query is ordered by its SQL, the other datasets by index fields. The clause is added to
    // the text and the query stays closed for the caller to open, so call this once per SQL text.
    if (auto *query = dynamic_cast<TQuery *>(&saleLines)) {
        query->Close();
        if (!code.isEmpty())
            query->AddSQL(QStringLiteral(" Order by SDTL_STORE,SDTL_CTRNO,SDTL_TRANSNO,%1 ").arg(code));
        return;
    }
    auto orderBy = [&](TDataSet &ds) {
        // The fields are checked before the order is set: an order naming a
        // missing field would make every later re-sort fail.
        for (const QString &name : SplitFieldNames(indexFields)) ds.FieldByName(name);
        ds.SetIndexFieldNames(indexFields);
    };
    if (auto *table = dynamic_cast<TTable *>(&saleLines)) {
        // Closed and opened again before the order is set, so orderBy can check the field names on
        // an open table.
        table->Close();
        table->Open();
        if (!code.isEmpty()) orderBy(*table);
        return;
    }
    if (!code.isEmpty()) orderBy(saleLines);
}

// ---------------------------------------------------------------- keypad entry

namespace {

bool IsAmountKey(QChar key) { return (key >= QLatin1Char('0') && key <= QLatin1Char('9')) || key == QLatin1Char('.'); }

// Cash-register entry: the key goes in at the last decimal of the picture and
// the amount moves one place to the left.
QString ShiftedAmountText(const QString &editText, QChar key, const QString &picture) {
    // The number of decimals and the position of the point come from the first section of the
    // picture, while the result is formatted with the whole picture.
    const QString firstSection = FirstPictureSection(picture);
    const int decimals = PictureDecimals(firstSection);
    const qsizetype point = firstSection.indexOf(QLatin1Char('.'));
    const double scale = std::pow(10.0, decimals);

    QString text;
    if (editText.isEmpty() && point >= 1) {
        // "#0.00" gives "0.0" and the first digit becomes the last decimal.
        text = firstSection.mid(point - 1, decimals + 1) + key;
    } else {
        const double amount = editText.isEmpty() ? 0.0 : ParseAmount(editText);
        // With two decimals, "1.25" and key 3 give "125", then "1253", then 12.53. Fifteen
        // significant digits hide binary noise: 1.15 * 100 is slightly below 115 as a double but
        // prints as "115", so the key lands in the right place.
        const QString digits = QString::number(amount * scale, 'g', 15) + key;
        double shifted = ParseAmount(digits) / scale;
        if (std::fabs(shifted) < 1e14) shifted = std::round(shifted * 10000.0) / 10000.0; // four decimals
        text = FormatFloat(picture, shifted);
    }
    // An amount above ten million empties the edit, so entry starts over; exactly ten million is
    // kept. "2000000.00" and key 5 would make 20000000.05 and so give an empty text.
    return ParseAmount(text) > 10000000.0 ? QString() : text;
}

} // namespace

// A numberWithDecimalPlaces of 1 means shifted entry and 0 means plain typing at the end; with
// another number, or a key that is neither digit nor point, the text comes back unchanged.
QString AmountKeyInDBEdit(const QString &editText, QChar key, const QString &picture, int numberWithDecimalPlaces) {
    if (!IsAmountKey(key)) return editText;
    if (numberWithDecimalPlaces == 1) return ShiftedAmountText(editText, key, picture);
    if (numberWithDecimalPlaces == 0) {
        const QString text = editText + key;
        // Plain typing has its own, higher limit, and here reaching it is enough to empty the
        // edit.
        return ParseAmount(text) >= 99999999999.0 ? QString() : text;
    }
    return editText;
}

QString AmountKeyInEdit(const QString &editText, QChar key, const QString &picture) {
    if (!IsAmountKey(key)) return editText;
    return ShiftedAmountText(editText, key, picture);
}

// ---------------------------------------------------------------- number
// pictures on fields

namespace {
// Names the dataset lacks are skipped silently, so one list can serve datasets with different
// columns. The fields must exist when this is called, since nothing is remembered for later.
void ShowByPicture(TDataSet &dataSet, std::initializer_list<const char *> fields, const QString &picture,
                   bool measured) {
    for (const char *name : fields)
        if (TField *f = dataSet.FindField(QString::fromLatin1(name))) {
            f->DisplayFormat = picture;
            // Written for amounts as well, so a field shown as a quantity before loses the mark
            // when ShowAmounts takes it over.
            f->MeasuredQuantity = measured;
        }
}
} // namespace

// The picture is read from the settings at the time of the call; fields already set keep the old
// one until this is called again.
void ShowAmounts(TDataSet &dataSet, std::initializer_list<const char *> fields) {
    ShowByPicture(dataSet, fields, SysSettings().Formats.AmtPicture, false);
}

void ShowQuantities(TDataSet &dataSet, std::initializer_list<const char *> fields) {
    ShowByPicture(dataSet, fields, SysSettings().Formats.QtyPicture, true);
}
