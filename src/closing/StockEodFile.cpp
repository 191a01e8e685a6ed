/*
 * Writes a store's stock position for one closing day as a dBASE table, with a record for each
 * item of the item master. Run checks the template, the store code and that the day has no file
 * yet; BuildRows then works out the figures and WriteStockEodRows puts them on disk. The days form
 * a chain: a day opens with the balances read from the file of the day before, so the folder, the
 * file name and the fields PLULINKID and BALANCE must stay the same for writing and reading. The
 * template decides the types and widths of the fields.
 */
#include "closing/StockEodFile.h"

#include "closing/CloseOut.h"
#include "devices/TillContext.h"
#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/data/TableRows.h"
#include "platform/money/NumberPicture.h"
#include "platform/ui/UiService.h"
#include "shell/FileRoutines.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QVariant>

#include <cmath>
#include <functional>
#include <shapefil.h>
#include <unistd.h>

namespace {

const QString kLfCr = QStringLiteral("\n\r");

QString Native(const QString &path) { return QDir::toNativeSeparators(path); }

// A function-status mask of the sale lines: the first flag (free of charge)
// as given, the ninth "0", the others any.
QString FuncStatusMask(QChar first) {
    // A pattern for SQL's like, where "_" stands for exactly one character, so a status must be 40
    // characters long to match. For "1" it is "1", seven "_", "0" and 31 more "_".
    QString mask(40, QLatin1Char('_'));
    mask[0] = first;
    mask[8] = QLatin1Char('0');
    return mask;
}

// The fields of the file and where each takes its value from.
struct TEodField {
    const char *name;
    // The type inside the QVariant steers FieldBytes: only a double counts as a number there, so
    // an int would be refused by a numeric field.
    std::function<QVariant(const TStockEodRow &)> value;
};

const std::vector<TEodField> &Fields() {
    // dBASE field names have at most ten characters, which DEPARTMENT and TOTALPRICE fill. A field
    // added here must be in the template too, or WriteStockEodRows throws. The list is static
    // because the writer keeps pointers to its entries.
    static const std::vector<TEodField> fields = {
        {"STORE", [](const TStockEodRow &r) { return QVariant(r.store); }},
        {"LINKCODE", [](const TStockEodRow &r) { return QVariant(r.linkCode); }},
        {"PLULINKID", [](const TStockEodRow &r) { return QVariant(r.pluLinkId); }},
        {"PLUCODE", [](const TStockEodRow &r) { return QVariant(r.pluCode); }},
        {"ALU", [](const TStockEodRow &r) { return QVariant(r.alu); }},
        {"BARCODE", [](const TStockEodRow &r) { return QVariant(r.barcode); }},
        {"DESCR", [](const TStockEodRow &r) { return QVariant(r.descr); }},
        {"BRAND", [](const TStockEodRow &r) { return QVariant(r.brand); }},
        {"CATEGORY", [](const TStockEodRow &r) { return QVariant(r.category); }},
        {"DEPARTMENT", [](const TStockEodRow &r) { return QVariant(r.department); }},
        {"GROUPR", [](const TStockEodRow &r) { return QVariant(r.group); }},
        {"OPENBAL", [](const TStockEodRow &r) { return QVariant(r.openBal); }},
        {"SALES", [](const TStockEodRow &r) { return QVariant(r.sales); }},
        {"SALESFOC", [](const TStockEodRow &r) { return QVariant(r.salesFoc); }},
        {"DELIVERY", [](const TStockEodRow &r) { return QVariant(r.delivery); }},
        {"RECEIVE", [](const TStockEodRow &r) { return QVariant(r.receive); }},
        {"RETURN", [](const TStockEodRow &r) { return QVariant(r.returned); }},
        {"ADJUST", [](const TStockEodRow &r) { return QVariant(r.adjust); }},
        {"TRFIN", [](const TStockEodRow &r) { return QVariant(r.trfIn); }},
        {"TRFOUT", [](const TStockEodRow &r) { return QVariant(r.trfOut); }},
        {"BALANCE", [](const TStockEodRow &r) { return QVariant(r.balance); }},
        {"UNITPRICE", [](const TStockEodRow &r) { return QVariant(r.unitPrice); }},
        {"TOTALDISC", [](const TStockEodRow &r) { return QVariant(r.totalDisc); }},
        {"TOTALPRICE", [](const TStockEodRow &r) { return QVariant(r.totalPrice); }},
        {"CLOSEDATE", [](const TStockEodRow &r) { return QVariant(r.closeDate); }},
        {"DATETIME", [](const TStockEodRow &r) { return QVariant(r.added); }},
    };
    return fields;
}

// A field's value as the bytes the table keeps: texts in the ANSI code page
// of the table, numbers by "#0.00" to the right, dates as yyyyMMdd, the
// moment as "yyyy-MM-dd hh:mm:ss" in a text field.
QByteArray FieldBytes(const QString &name, char type, int width, const QVariant &value) {
    QByteArray bytes;
    const bool number = value.typeId() == QMetaType::Double;
    switch (type) {
    case 'N':
    case 'F':
        if (!number) throw EPosError(QStringLiteral("Stock EOD field %1 must be a text or date field").arg(name));
        // In a field eight wide, 12.5 becomes three spaces and "12.50".
        bytes = FormatFloat(QStringLiteral("#0.00"), value.toDouble()).toLatin1().rightJustified(width, ' ');
        break;
    case 'D':
        if (value.typeId() == QMetaType::QDate)
            bytes = value.toDate().toString(QStringLiteral("yyyyMMdd")).toLatin1();
        else if (value.typeId() == QMetaType::QDateTime)
            bytes = value.toDateTime().date().toString(QStringLiteral("yyyyMMdd")).toLatin1();
        else
            throw EPosError(QStringLiteral("Stock EOD field %1 must not be a date field").arg(name));
        break;
    // A text field takes every kind of value. The moment needs 19 characters, so a narrower field
    // for it ends in the width error below.
    case 'C':
        if (number)
            bytes = FormatFloat(QStringLiteral("#0.00"), value.toDouble()).toLatin1();
        else if (value.typeId() == QMetaType::QDate)
            bytes = value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        else if (value.typeId() == QMetaType::QDateTime)
            bytes = QLocale::c().toString(value.toDateTime(), QStringLiteral("yyyy-MM-dd hh:mm:ss")).toLatin1();
        else
            bytes = value.toString().toLatin1();
        break;
    default:
        throw EPosError(QStringLiteral("Stock EOD field %1 has a type this program does not write (%2)")
                            .arg(name, QString(QLatin1Char(type))));
    }
    // The library would cut a longer value to the field's width: 123456.78 in a field of eight
    // would be stored as 123456.7. The whole file is given up rather than storing a wrong figure.
    if (bytes.size() > width)
        throw EPosError(QStringLiteral("Stock EOD value too long for the field %1 (%2 characters): %3")
                            .arg(name)
                            .arg(width)
                            .arg(QString::fromLatin1(bytes)));
    return bytes;
}

struct TDbfCloser {
    void operator()(DBFInfo *h) const {
        if (h) DBFClose(h);
    }
};
using TDbf = std::unique_ptr<DBFInfo, TDbfCloser>;

TDbf OpenDbf(const QString &file, const char *access) {
    // The handle is null when the table cannot be opened, which the callers have to test before
    // using it.
    return TDbf(DBFOpen(QFile::encodeName(file).constData(), access));
}

// Removes the hidden file (and a code-page file beside it) unless released.
class TTempFileGuard {
public:
    explicit TTempFileGuard(const QString &file) : m_file(file) {}
    ~TTempFileGuard() {
        // An empty name is the mark Release leaves; without it the destructor would go on to
        // remove files.
        if (m_file.isEmpty()) return;
        QFile::remove(m_file);
        // Taking off four characters removes ".dbf", so the guard needs a name with an extension
        // of that length.
        QFile::remove(m_file.chopped(4) + QStringLiteral(".cpg"));
    }
    void Release() { m_file.clear(); }
    // A copy would remove the file as soon as it went out of scope, while the first guard's owner
    // was still writing.
    TTempFileGuard(const TTempFileGuard &) = delete;
    TTempFileGuard &operator=(const TTempFileGuard &) = delete;

private:
    QString m_file;
};

void SyncFile(const QString &file) {
    QFile f(file);
    // ReadWrite opens the finished table without emptying it, as WriteOnly alone would. fsync then
    // waits until the system has passed the data to the disk.
    if (!f.open(QIODevice::ReadWrite) || ::fsync(f.handle()) != 0)
        throw EPosError(QStringLiteral("Cannot write ") + Native(file));
}

// Item ids are compared as text, so the padding of fixed-width columns has to go on both sides;
// the ids from the previous day's file are trimmed in the same way.
QString Text(const QVariant &v) { return v.isNull() ? QString() : v.toString().trimmed(); }

} // namespace

// ---------------------------------------------------------------- the file

QHash<QString, double> ReadStockEodBalances(const QString &file) {
    TDbf dbf = OpenDbf(file, "rb");
    if (!dbf) throw EPosError(QStringLiteral("Cannot read ") + Native(file));
    const int id = DBFGetFieldIndex(dbf.get(), "PLULINKID");
    const int balance = DBFGetFieldIndex(dbf.get(), "BALANCE");
    // Without either field there is no balance to carry over, and going on would open the day with
    // wrong stock, so this is an error and not an empty result.
    if (id < 0 || balance < 0)
        throw EPosError(QStringLiteral("Stock EOD file without PLULINKID or BALANCE: ") + Native(file));
    QHash<QString, double> balances;
    const int n = DBFGetRecordCount(dbf.get());
    for (int i = 0; i < n; ++i) {
        // dBASE only marks a deleted record and leaves it in the table, so it still counts in n
        // and has to be passed over here.
        if (DBFIsRecordDeleted(dbf.get(), i)) continue;
        // The library reads every value into one buffer: the key is copied first.
        const char *text = DBFReadStringAttribute(dbf.get(), i, id);
        if (!text) throw EPosError(QStringLiteral("Cannot read ") + Native(file));
        const QString key = QString::fromLatin1(text).trimmed();
        // If an id stands in the file twice, the later record's balance replaces the earlier one.
        balances.insert(key, DBFReadDoubleAttribute(dbf.get(), i, balance));
    }
    return balances;
}

void WriteStockEodRows(const QString &templateFile, const QString &file, const std::vector<TStockEodRow> &rows) {
    TDbf layout = OpenDbf(templateFile, "rb");
    if (!layout) throw EPosError(QStringLiteral("Cannot read ") + Native(templateFile));

    // Which field of the table each of ours is, checked before anything is written.
    struct TColumn {
        const TEodField *field;
        int index;
        char type;
        int width;
    };
    // Looked up once for the whole table, as the position, type and width of a field are the same
    // for each row.
    std::vector<TColumn> columns;
    for (const TEodField &f : Fields()) {
        const int index = DBFGetFieldIndex(layout.get(), f.name);
        if (index < 0)
            throw EPosError(QStringLiteral("Stock EOD template without the field %1: %2")
                                .arg(QLatin1String(f.name), Native(templateFile)));
        int width = 0, decimals = 0;
        DBFGetFieldInfo(layout.get(), index, nullptr, &width, &decimals);
        columns.push_back({&f, index, DBFGetNativeFieldType(layout.get(), index), width});
    }

    // The temporary file lies in the target's own folder, so the final rename stays within one
    // file system and does not turn into a copy.
    const QFileInfo target(file);
    // The library names the file it makes with ".dbf"; the leading dot keeps
    // it out of the folder's list of day files until it is complete.
    const QString temp =
        target.absolutePath() + QStringLiteral("/.") + target.completeBaseName() + QStringLiteral(".dbf");
    // Declared before the block that holds the table, so when an error is thrown the table is
    // closed first and its file removed after that.
    TTempFileGuard guard(temp);
    // Clears away what a run cut short may have left under this name.
    QFile::remove(temp);
    {
        // The clone takes over the template's fields but none of its records. The block ends
        // before the check below because closing the table is what writes out the last record and
        // the record count in the header.
        TDbf out(DBFCloneEmpty(layout.get(), QFile::encodeName(temp).constData()));
        if (!out) throw EPosError(QStringLiteral("Cannot write ") + Native(temp));
        int record = 0;
        for (const TStockEodRow &row : rows) {
            for (const TColumn &c : columns) {
                QByteArray bytes = FieldBytes(QLatin1String(c.field->name), c.type, c.width, c.field->value(row));
                // Writing to the number just after the last record adds a new one, so the records
                // must be filled in order from 0.
                if (!DBFWriteAttributeDirectly(out.get(), record, c.index, bytes.data()))
                    throw EPosError(QStringLiteral("Cannot write ") + Native(temp));
            }
            ++record;
        }
    }
    // Complete: every row counted in the header and every byte of them there.
    {
        // Closing gave no result to test, so a full disk could have gone unnoticed. The table is
        // opened afresh to compare what really reached the file.
        TDbf check = OpenDbf(temp, "rb");
        if (!check || DBFGetRecordCount(check.get()) != int(rows.size()))
            throw EPosError(QStringLiteral("Cannot write ") + Native(temp));
        // Each dBASE record starts with one byte for its deletion mark, before the fields.
        qint64 recordLength = 1;
        for (int i = 0; i < DBFGetFieldCount(check.get()); ++i) {
            int width = 0;
            DBFGetFieldInfo(check.get(), i, nullptr, &width, nullptr);
            recordLength += width;
        }
        // 32 bytes of file header, 32 for each field and one end mark: 26 fields make 865. With
        // widths adding up to 400, ten rows need 10 * 401 more, so at least 4875 bytes. A longer
        // file passes, as an end-of-file byte may follow the records.
        const qint64 header = 32 + 32 * qint64(DBFGetFieldCount(check.get())) + 1;
        if (QFileInfo(temp).size() < header + recordLength * qint64(rows.size()))
            throw EPosError(QStringLiteral("Cannot write ") + Native(temp));
    }
    // Before the rename, so that a power cut cannot leave the final name on a table whose data
    // never reached the disk.
    SyncFile(temp);
    // Run looked for the file before the rows were built; another may have appeared since, and it
    // must not be replaced.
    if (QFileInfo::exists(file)) throw EPosError(QStringLiteral("Stock EOD Record Found : ") + Native(file));
    if (!QFile::rename(temp, file))
        throw EPosError(QStringLiteral("Cannot rename %1 to %2").arg(Native(temp), Native(file)));
    // The temporary name is gone after the rename, and the released guard does nothing more, so
    // the code-page file is removed by hand.
    guard.Release();
    QFile::remove(temp.chopped(4) + QStringLiteral(".cpg"));
}

// ---------------------------------------------------------------- the run

TStockEodFile::TStockEodFile(const TTillContext &till, const QString &store, IClosingProgress &progress)
    : m_till(till), m_store(store), m_progress(progress) {}

QString TStockEodFile::TemplateFile() { return AppFile(QStringLiteral("Data/EODS.DBF")); }

QString TStockEodFile::StoreFolder() const { return AppFile(QStringLiteral("Data/EODS/") + m_store); }

QString TStockEodFile::DayFileName(const QDate &date) {
    // BuildRows finds the previous day's file by this same name. A change to the pattern would
    // hide the files already written, and the next day would open without balances.
    return QStringLiteral("M") + date.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".DBF");
}

TStockEodOutcome TStockEodFile::Run(const QDate &closeDate, bool ask) {
    if (ask && !ui::Confirm(QStringLiteral("Are you sure want to [Stock EOD Closing] ?")))
        return TStockEodOutcome::Declined;
    const QString templateFile = TemplateFile();
    // Tested before the question of the day's file, since without the template no table can be
    // laid out.
    if (!QFileInfo(templateFile).isFile()) {
        ui::ShowError(QStringLiteral("Stock EOD not found !") + kLfCr + Native(templateFile));
        return TStockEodOutcome::Failed;
    }
    // The store code becomes part of a path in StoreFolder, so it is tested before the folder is
    // made.
    if (!files::IsSafeFileCode(m_store)) {
        ui::ShowError(QStringLiteral("Stock EOD Not Written : Store Code Not Usable In A Folder Name !"));
        return TStockEodOutcome::Refused;
    }
    try {
        const QString folder = StoreFolder();
        files::MakeFolder(folder);
        const QString file = folder + QLatin1Char('/') + DayFileName(closeDate);
        // A day is written once: a file already there is reported and kept as it is, and no
        // figures are worked out.
        const bool present = QFileInfo::exists(file);
        if (present)
            ui::ShowError(QStringLiteral("Error | Stock EOD Record Found") + kLfCr +
                          QStringLiteral("Closing Date Denied ") +
                          QLocale::c().toString(closeDate, QStringLiteral("dd-MMM-yyyy")) + kLfCr +
                          QStringLiteral("System Abort."));
        m_progress.ShowProgress(QStringLiteral("Checking Stock EOD Record [Done]"));
        if (present) return TStockEodOutcome::Present;
        const std::vector<TStockEodRow> rows = BuildRows(closeDate);
        WriteStockEodRows(templateFile, file, rows);
        m_progress.ShowProgress(QStringLiteral("Stock EOD Done ..."));
        return TStockEodOutcome::Written;
    } catch (const EAbort &) {
        // An abort goes on to the caller and stops the closing there; the handler below would turn
        // it into a message and Failed.
        throw;
    } catch (const std::exception &e) {
        ui::ShowError(files::FailureText(e));
        return TStockEodOutcome::Failed;
    }
}

// Starts with a row for each item, moved or not, and then lets each step add to its own field and
// to the running balance. Opening 50, sales 8, free 1, received 24, returned 5, adjusted by -2 and
// transferred out 4 leave 50 - 8 - 1 + 24 - 5 - 2 - 4 = 54.
std::vector<TStockEodRow> TStockEodFile::BuildRows(const QDate &closeDate) {
    TdmFBackEnd &be = m_till.BackEnd;
    TDatabase &stock = be.dbGavStkData;
    // Read once, so that all rows of the file carry the same moment.
    const QDateTime now = Clock::Now();

    m_progress.ShowProgress(QStringLiteral("Checking Mas_Stock ..."));
    std::vector<TStockEodRow> rows;
    QHash<QString, size_t> byId;
    for (const QVariantList &item :
         SelectRows(be.dbGavAppData,
                    QStringLiteral("Select M_LINKCODE, M_PLULINKID, M_PLUCODE, M_ALU, M_BARCODE, M_DESC, M_BRAND, "
                                   "M_CATEGORY, M_DEPARTMENT, M_GROUP from MAS_STOCK order by M_PLULINKID"))) {
        TStockEodRow row;
        row.store = m_store;
        row.linkCode = Text(item[0]);
        row.pluLinkId = Text(item[1]);
        row.pluCode = Text(item[2]);
        row.alu = Text(item[3]);
        row.barcode = Text(item[4]);
        row.descr = Text(item[5]);
        row.brand = Text(item[6]);
        row.category = Text(item[7]);
        row.department = Text(item[8]);
        row.group = Text(item[9]);
        row.closeDate = closeDate;
        row.added = now;
        // Taken before push_back, the size is the place the row is about to get. Places are kept
        // and not pointers, because the vector moves its rows as it grows; the pointers rowOf
        // gives out later hold only because no row is added after this loop. If an id comes twice,
        // the later row gets the movements.
        byId.insert(row.pluLinkId, rows.size());
        rows.push_back(row);
    }
    m_progress.ShowProgress(QStringLiteral("Checking Mas_Stock [Done]"));
    // A line of an item that is not in the item master changes nothing.
    auto rowOf = [&](const QVariant &id) -> TStockEodRow * {
        const auto it = byId.constFind(Text(id));
        return it == byId.constEnd() ? nullptr : &rows[*it];
    };

    m_progress.ShowProgress(QStringLiteral("Checking Openning Balance ..."));
    // Only the calendar day before is looked at. If it has no file, the step is passed over and
    // the balances stay as the rows started.
    const QString previous = StoreFolder() + QLatin1Char('/') + DayFileName(closeDate.addDays(-1));
    if (QFileInfo::exists(previous)) {
        const QHash<QString, double> balances = ReadStockEodBalances(previous);
        // The balance is set here, not added to, so this step has to come before the sales and
        // documents that change it.
        for (auto it = balances.constBegin(); it != balances.constEnd(); ++it)
            if (TStockEodRow *row = rowOf(it.key())) row->openBal = row->balance = it.value();
    }

    // An item sold at several prices: its sums over them, the price weighted
    // by the quantities.
    m_progress.ShowProgress(QStringLiteral("Checking Sales ..."));
    struct TPriced {
        double amount = 0, qty = 0, absAmount = 0, absQty = 0;
    };
    // The statement gives a line for each item and price, so one item can come several times and
    // its figures are added up. coalesce is needed because one null would make the whole sum of
    // that sale line null and drop it from the total. A net price of 18.00 with a subtotal
    // discount of 1.00 counts as 17.00.
    QHash<TStockEodRow *, TPriced> priced;
    for (const QVariantList &line :
         SelectRows(stock,
                    QStringLiteral("Select SDTL_PLULINKID, SDTL_SELLPRICE, "
                                   "sum(coalesce(SDTL_DISCAMT, 0) + coalesce(SDTL_DISCSUBTOTAL, 0)), "
                                   "sum(coalesce(SDTL_NETPRICE, 0) - coalesce(SDTL_DISCSUBTOTAL, 0)), sum(SDTL_QTY) "
                                   "from POS_SALESDTL Where SDTL_STORE = ? and SDTL_CLOSEDATE = ? and SDTL_STATUS = ? "
                                   "and SDTL_FUNCSTATUS like ? group by SDTL_PLULINKID, SDTL_SELLPRICE"),
                    {m_store, closeDate, QStringLiteral("NS"), FuncStatusMask(QLatin1Char('0'))})) {
        TStockEodRow *row = rowOf(line[0]);
        if (!row) continue;
        const double price = line[1].toDouble(), qty = line[4].toDouble();
        row->sales += qty;
        row->totalDisc += line[2].toDouble();
        row->totalPrice += line[3].toDouble();
        row->balance -= qty;
        TPriced &p = priced[row];
        p.amount += price * qty;
        p.qty += qty;
        p.absAmount += price * std::fabs(qty);
        p.absQty += std::fabs(qty);
    }
    for (auto it = priced.constBegin(); it != priced.constEnd(); ++it) {
        // 3 sold at 10.00 and 1 at 8.00 give 38.00 / 4 = 9.50. 1 sold at 10.00 and 1 taken back at
        // 8.00 leave a quantity of 0, so the absolute quantities are used: 18.00 / 2 = 9.00. With
        // nothing moved at all the price is 0, which avoids the division by zero.
        const TPriced &p = it.value();
        // Sold and taken back the same day: the prices by the quantities moved.
        it.key()->unitPrice = p.qty != 0 ? p.amount / p.qty : (p.absQty != 0 ? p.absAmount / p.absQty : 0);
    }

    m_progress.ShowProgress(QStringLiteral("Checking Sales FOC ..."));
    // The mask asks for "1" where the sales above ask for "0", so no line is taken off the balance
    // twice.
    for (const QVariantList &line :
         SelectRows(stock,
                    QStringLiteral("Select SDTL_PLULINKID, sum(SDTL_QTY) from POS_SALESDTL Where SDTL_STORE = ? and "
                                   "SDTL_CLOSEDATE = ? and SDTL_STATUS = ? and SDTL_FUNCSTATUS like ? "
                                   "group by SDTL_PLULINKID"),
                    {m_store, closeDate, QStringLiteral("NS"), FuncStatusMask(QLatin1Char('1'))})) {
        TStockEodRow *row = rowOf(line[0]);
        if (!row) continue;
        const double qty = line[1].toDouble();
        row->salesFoc += qty;
        row->balance -= qty;
    }

    // The posted documents of the day; held and trashed ones count nothing.
    struct TDocument {
        const char *progress;
        const char *code;
        // Points to the member of the row that receives the quantity, which lets one loop serve
        // all the document kinds.
        double TStockEodRow::*field;
        int sign;
    };
    static const TDocument documents[] = {
        {"Checking Receiving ...", "R", &TStockEodRow::receive, +1},
        {"Checking Stock Return ...", "E", &TStockEodRow::returned, -1},
        {"Checking Stock Change ...", "A", &TStockEodRow::adjust, +1},
        {"Checking Stock Transfer ...", "O", &TStockEodRow::trfOut, -1},
    };
    for (const TDocument &d : documents) {
        m_progress.ShowProgress(QLatin1String(d.progress));
        for (const QVariantList &line :
             SelectRows(stock,
                        QStringLiteral("Select S_PLULINKID, sum(S_QTY) from STK_SLEDGER Where S_STORE = ? and "
                                       "S_DATE = ? and S_STATUS = ? and S_DOCUMENT = ? group by S_PLULINKID"),
                        {m_store, closeDate, QStringLiteral("P"), QString::fromLatin1(d.code)})) {
            TStockEodRow *row = rowOf(line[0]);
            if (!row) continue;
            const double qty = line[1].toDouble();
            // The field keeps the quantity as the ledger has it, and the sign acts on the balance
            // alone: a return of 5 is stored as 5 and takes 5 off, while an adjustment of -2 is
            // stored as -2 and lowers the balance by 2.
            row->*d.field += qty;
            row->balance += d.sign * qty;
        }
    }
    return rows;
}
