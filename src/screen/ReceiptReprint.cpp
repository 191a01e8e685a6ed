/*
 * Finds stored sales and prints their receipts again. The find functions and LoadReceiptList read
 * POS_SALES of the database an alias names, coping with sources that lack some columns. From there
 * two ways lead to paper: the text kept with the sale goes through a work file and RunTextReprint,
 * which prints the copies PlanTextReprint chose, or ComposeReceiptAgain places the sale module's
 * header on the sale and lets the module print it anew. OnlineTextPieces serves on-line printing,
 * including that of free-of-charge lines.
 */
#include "screen/ReceiptReprint.h"

#include "devices/TextPrinter.h"
#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/data/Database.h"
#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"
#include "shell/DataRoutines.h"
#include "shell/GenRoutines.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace screen {

namespace {

const QString kFront = QStringLiteral("FRONT POS SETTING");
const QString kReceipt = QStringLiteral("RECEIPT SETTING");

// A missing connection ends in an exception rather than a null pointer, so callers use the result
// without a test.
TDatabase &SourceDatabase(const QString &alias) {
    TDatabase *db = TDatabase::FindByAlias(alias);
    if (!db) throw EDatabaseError(S("The sales database \"") + alias + S("\" is not connected."));
    return *db;
}

// The wanted columns the source's POS_SALES holds: the sales copied out at
// day end keep fewer of them than the day's sales.
QStringList ColumnsHeld(TDatabase &db, const QStringList &wanted) {
    // The names come out in the order and spelling of the wanted list, each taken once at its
    // first match, so they can be joined straight into a SELECT. Without this step a column the
    // source lacks would make the whole statement fail.
    QStringList held;
    const TDatabase::TableInfo &info = db.GetTableInfo(S("POS_SALES"));
    for (const QString &name : wanted)
        for (const auto &c : info.columns)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0) {
                held << name;
                break;
            }
    return held;
}

// A column left out by ColumnsHeld reads the same as a null one: empty.
QString Text(const TDataSet &ds, const char *field) {
    const TField *f = ds.FindField(S(field));
    return f && !f->IsNull() ? f->AsString() : QString();
}

// The inner SELECT finds the highest transaction number of the store and counter, narrowed to one
// receipt number if that is given; the outer one reads that sale. If receipt 12 stands on
// transactions 41 and 57, the result is 57. Without a match the maximum is null, no row fits and
// nullopt comes back.
std::optional<TReprintSale> RunFind(const QString &alias, const QString &store, const QString &ctrNo,
                                    const std::optional<int> &rcptNo) {
    TDatabase &db = SourceDatabase(alias);
    const QStringList columns =
        ColumnsHeld(db, {S("SALES_STORE"), S("SALES_CTRNO"), S("SALES_TRANSNO"), S("SALES_RCPTNO"), S("SALES_RCPT"),
                         S("SALES_STATUS"), S("SALES_CUSTOMERID")});
    TQuery q(S("qryMaxTrans"));
    q.SetDatabase(&db);
    q.SetSQL(S("SELECT ") + columns.join(S(", ")) +
             S(" FROM POS_SALES WHERE SALES_STORE = :STORE AND SALES_CTRNO = :CTRNO AND SALES_TRANSNO = "
               "(SELECT MAX(SALES_TRANSNO) FROM POS_SALES WHERE SALES_STORE = :STORE2 AND SALES_CTRNO = :CTRNO2") +
             (rcptNo ? S(" AND SALES_RCPTNO = :RCPTNO)") : S(")")));
    // The inner and outer SELECT have parameter names of their own, so store and counter are bound
    // twice. Both pairs must hold the same values, or the maximum would belong to another till.
    q.ParamByName(S("STORE"))->SetAsString(store);
    q.ParamByName(S("CTRNO"))->SetAsString(ctrNo);
    q.ParamByName(S("STORE2"))->SetAsString(store);
    q.ParamByName(S("CTRNO2"))->SetAsString(ctrNo);
    // The parameter is in the statement only when a receipt number was given, so binding it hangs
    // on the same test.
    if (rcptNo) q.ParamByName(S("RCPTNO"))->SetAsInteger(*rcptNo);
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    TReprintSale sale;
    sale.Store = Text(q, "SALES_STORE").trimmed();
    sale.CtrNo = Text(q, "SALES_CTRNO").trimmed();
    sale.TransNo = q.FieldByName(S("SALES_TRANSNO"))->AsInteger();
    if (const TField *f = q.FindField(S("SALES_RCPTNO")); f && !f->IsNull()) sale.RcptNo = f->AsInteger();
    sale.Status = Text(q, "SALES_STATUS").trimmed();
    sale.CustomerId = Text(q, "SALES_CUSTOMERID").trimmed();
    // HasText tells a sale stored with a text, even an empty one, from a sale whose text is null
    // or whose source has no such column.
    if (const TField *f = q.FindField(S("SALES_RCPT")); f && !f->IsNull()) {
        sale.HasText = true;
        sale.Text = f->AsString();
    }
    return sale;
}

} // namespace

// Source 0 is the day's database, the one LoadReceiptList takes the status descriptions from and
// ComposeReceiptAgain falls back to. Any other number gives the second alias.
QString ReprintSourceAlias(int source) { return source == 0 ? S("DBData") : S("dbGavStk"); }

TReprintSettings TReprintSettings::Read(bool enableBir) {
    TReprintSettings s;
    s.EnableBir = enableBir;
    // Without BIR the copy settings are not read and keep the defaults of the struct.
    if (enableBir) {
        s.PrintXCopy = KelvBool(kReceipt, S("PRINT X COPY"), true);
        s.PrintOscaCopy = KelvBool(kReceipt, S("PRINT OSCA COPY"), true);
        s.PrintDiplomatCopy = KelvBool(kReceipt, S("PRINT DIPLOMAT COPY"), true);
        const QString titles[3] = {S("-- CUSTOMER COPY --"), S("-- ACCOUNTING COPY --"), QString()};
        for (int n = 0; n < 3; ++n) {
            // The setting names count from 1: n = 0 reads PRINT COPY 1 and OSCA COPY 1. Copies 1
            // and 2 default to on, copy 3 to off with an empty title.
            s.PrintCopy[n] = KelvBool(kReceipt, S("PRINT COPY %1").arg(n + 1), n < 2);
            s.CopyTitle[n] = KelvString(kReceipt, S("OSCA COPY %1").arg(n + 1), titles[n]);
        }
    }
    s.ReceiptColumn = KelvInt(kReceipt, S("RECEIPT COLUMN"), 40);
    s.Receipt40ColOnLpt = SysSettings().Receipt.Receipt40ColOnLPT;
    s.OnLinePrinting = KelvBool(kFront, S("ON-LINE PRINTING"), false);
    s.CustGstChange = KelvBool(kFront, S("RE_PRINTRC_CUST_GST_CHANGE"), false);
    return s;
}

std::optional<TReprintSale> FindNewestSale(const QString &alias, const QString &store, const QString &ctrNo) {
    return RunFind(alias, store, ctrNo, std::nullopt);
}

std::optional<TReprintSale> FindSaleByReceipt(const QString &alias, const QString &store, const QString &ctrNo,
                                              const QString &rcptNo) {
    bool ok = false;
    // Leading zeros and outer blanks do no harm, "0012" finds receipt 12. Text that is no whole
    // number, such as "A12", returns nullopt before the database is asked.
    const int number = rcptNo.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return RunFind(alias, store, ctrNo, number);
}

// The list fields RCPTNO and SALES_TRANSNO have no column here; they carry the plain numbers
// behind the receipt number as displayed.
QStringList ReceiptListColumns() {
    return {S("SALES_RCPTNO\t13\tReceipt No."),
            S("SALES_CTRNO\t8\tCounter"),
            S("SALES_OPERID\t8\tOperator"),
            S("SALES_DATETIME\t18\tDate/Time"),
            S("SALES_NETSALES\t12\tAmount"),
            S("SALES_REMARK1\t30\tRemark"),
            S("STATUS\t20\tStatus")};
}

void LoadReceiptList(TMemTable &list, const QString &alias, const QString &store, const QString &ctrNo,
                     const std::function<QString(int)> &displayNo) {
    // The field definitions can only be replaced while the list is closed, so a reload starts by
    // closing it.
    if (list.Active()) list.Close();
    // The receipt number is kept twice, as an integer in RCPTNO and as display text in
    // SALES_RCPTNO. Date and amount are strings because they are stored already formatted.
    list.FieldDefs = {{S("RCPTNO"), TFieldType::ftInteger},
                      {S("SALES_TRANSNO"), TFieldType::ftInteger},
                      {S("SALES_RCPTNO"), TFieldType::ftString, 30},
                      {S("SALES_CTRNO"), TFieldType::ftString, 6},
                      {S("SALES_OPERID"), TFieldType::ftString, 6},
                      {S("SALES_DATETIME"), TFieldType::ftString, 20},
                      {S("SALES_NETSALES"), TFieldType::ftString, 20},
                      {S("SALES_REMARK1"), TFieldType::ftString, 40},
                      {S("STATUS"), TFieldType::ftString, 40}};
    list.CreateDataSet();

    // The descriptions are the till's own: the day's database holds them.
    QHash<QString, QString> statuses;
    // Without the day's database or its status table the list still loads, with an empty status on
    // each row.
    if (TDatabase *front = TDatabase::FindByAlias(S("DBData")); front && front->TableExists(S("POS_STATUSCODE"))) {
        TQuery codes(S("tblSales_Status"));
        codes.SetDatabase(front);
        codes.SetSQL(S("SELECT SC_CODE, SC_DESCRIPTION FROM POS_STATUSCODE"));
        codes.Open();
        for (codes.First(); !codes.Eof(); codes.Next())
            statuses.insert(Text(codes, "SC_CODE").trimmed(), Text(codes, "SC_DESCRIPTION"));
    }

    TDatabase &db = SourceDatabase(alias);
    const QStringList columns =
        ColumnsHeld(db, {S("SALES_TRANSNO"), S("SALES_RCPTNO"), S("SALES_CTRNO"), S("SALES_OPERID"),
                         S("SALES_DATETIME"), S("SALES_NETSALES"), S("SALES_REMARK1"), S("SALES_STATUS")});
    TQuery q(S("tblSales"));
    q.SetDatabase(&db);
    q.SetSQL(S("SELECT ") + columns.join(S(", ")) +
             S(" FROM POS_SALES WHERE SALES_STORE = :STORE AND SALES_CTRNO = :CTRNO ORDER BY SALES_TRANSNO"));
    q.ParamByName(S("STORE"))->SetAsString(store);
    q.ParamByName(S("CTRNO"))->SetAsString(ctrNo);
    q.Open();
    TDisabledControls quiet(list);
    for (q.First(); !q.Eof(); q.Next()) {
        list.Append();
        // A sale whose receipt number is null or whose source lacks the column is listed with
        // number 0.
        const TField *rcpt = q.FindField(S("SALES_RCPTNO"));
        const int number = rcpt && !rcpt->IsNull() ? rcpt->AsInteger() : 0;
        list.FieldByName(S("RCPTNO"))->SetAsInteger(number);
        list.FieldByName(S("SALES_TRANSNO"))->SetAsInteger(q.FieldByName(S("SALES_TRANSNO"))->AsInteger());
        list.FieldByName(S("SALES_RCPTNO"))->SetAsString(displayNo ? displayNo(number) : QString::number(number));
        list.FieldByName(S("SALES_CTRNO"))->SetAsString(Text(q, "SALES_CTRNO").trimmed());
        list.FieldByName(S("SALES_OPERID"))->SetAsString(Text(q, "SALES_OPERID").trimmed());
        if (const TField *when = q.FindField(S("SALES_DATETIME")); when && !when->IsNull())
            list.FieldByName(S("SALES_DATETIME"))->SetAsString(when->AsDateTime().toString(S("dd/MM/yyyy hh:mm:ss")));
        if (const TField *net = q.FindField(S("SALES_NETSALES")); net && !net->IsNull())
            list.FieldByName(S("SALES_NETSALES"))
                ->SetAsString(FormatFloat(SysSettings().Formats.AmtPicture, net->AsFloat()));
        list.FieldByName(S("SALES_REMARK1"))->SetAsString(Text(q, "SALES_REMARK1"));
        // The code is trimmed here as it was when the map was filled, otherwise padded codes would
        // not match. An unknown code gives an empty status.
        list.FieldByName(S("STATUS"))->SetAsString(statuses.value(Text(q, "SALES_STATUS").trimmed()));
        list.Post();
    }
    // The rows come in order of transaction number, so the last row, where the list is left
    // standing, is the newest sale.
    list.Last();
}

// Without a sale module the bare number is shown.
QString ReceiptNoText(const TdmKELV *sale, int rcptNo) {
    return sale ? sale->DisplayReceiptNo(rcptNo) : QString::number(rcptNo);
}

TCopyPanel DecideCopyPanel(const TReprintSettings &settings,
                           const std::function<bool(const QString &kind)> &saleIsOfKind) {
    if (!settings.EnableBir || !settings.PrintXCopy) return {};
    // Each kind is asked for only if its own setting is on, and DIPLOMAT only when OSCA did not
    // already settle it. The two flags of the result exclude each other; both are off when BIR or
    // PRINT X COPY is off.
    const bool copySale = (settings.PrintOscaCopy && saleIsOfKind(S("OSCA"))) ||
                          (settings.PrintDiplomatCopy && saleIsOfKind(S("DIPLOMAT")));
    if (copySale) return {true, false};
    return {false, true};
}

// A copy is printed only if it is both ticked and enabled. With copies 1 and 3 ticked and copy 3
// disabled, the plan is copy 1 alone, with logo. If nothing is left, one plain print with number 0
// and no logo takes its place, so the plan has at least one entry.
QList<TTextReprint> PlanTextReprint(const TReprintSettings &settings, const bool ticked[3]) {
    QList<TTextReprint> plan;
    for (int n = 0; n < 3; ++n)
        if (ticked[n] && settings.PrintCopy[n]) plan.append({n + 1, true});
    if (plan.isEmpty()) plan.append({0, false});
    return plan;
}

bool RunTextReprint(const QString &file, const TReprintSettings &settings, const QList<TTextReprint> &plan,
                    bool printingFlag) {
    // Sets the direct printing flag at every way out, exceptions included. It gets the value the
    // caller passed in, not the one it had before the call.
    struct FlagBack {
        bool value;
        ~FlagBack() { SysSettings().Devices.DirectToPrinter = value; }
    } back{printingFlag};
    SysSettings().Devices.DirectToPrinter = true;
    bool all = true;
    for (const TTextReprint &print : plan) {
        const bool printed = devices::PrintTextReceipt(true, file, !settings.OnLinePrinting, true, false, QString(),
                                                       true, true, true, true, print.Logo, print.CopyNumber);
        // The print call stands outside the && so that a failed copy does not keep the following
        // ones from being tried; one failure is enough for a false result.
        all = all && printed;
    }
    return all;
}

// The name is fixed, so each reprint overwrites the text of the one before.
QString ReprintWorkFile() { return AppFile(S("Log/TempRcpt.Txt")); }

void WriteReprintFile(const QString &path, const QString &text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    const QByteArray bytes = text.toUtf8();
    // The flush is part of the test because written bytes may still sit in the buffer, and a full
    // disk can show up only when they go out.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        throw EPosError(S("Cannot write ") + QDir::toNativeSeparators(path) + S(": ") + f.errorString());
}

QStringList ReceiptTextLines(const QString &text) {
    QString t = text;
    // Pairs are replaced before single returns, otherwise each pair would become two line ends.
    // "A\r\nB\r\n" splits into A, B and an empty rest, which is dropped. Only one such rest goes,
    // so blank lines before it stay, and an empty text gives an empty list.
    t.replace(S("\r\n"), S("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

bool ComposeReceiptAgain(TdmKELV &sale, const QString &rcptNo) {
    TTable &h = sale.tblSales;
    // Pending updates are cancelled before caching is switched off, so the header below works on
    // stored data alone. A caller must not have changes waiting that it still needs.
    sale.CancelSaleUpdates();
    h.SetCachedUpdates(false);
    struct CachedAgain {
        TTable &h;
        // Caching comes back on at each return and on an exception. It is set to true regardless
        // of its state before the call.
        ~CachedAgain() { h.SetCachedUpdates(true); }
    } again{h};

    const QString store = SysUtil ? SysUtil->StoreCode.trimmed() : QString();
    const QString ctrNo = SysUtil ? SysUtil->CounterCode.trimmed() : QString();
    // The search uses the header's own database, so that a sale found there can also be located in
    // the header.
    const QString alias = h.DatabaseName.isEmpty() ? ReprintSourceAlias(0) : h.DatabaseName;
    const std::optional<TReprintSale> found = FindSaleByReceipt(alias, store, ctrNo, rcptNo);
    bool onIt = false;
    if (found) {
        const QString keys = S("SALES_STORE;SALES_CTRNO;SALES_TRANSNO");
        // The values must stay in the order of the names in keys.
        const QVariantList key{found->Store, found->CtrNo, found->TransNo};
        // The header reads the sale as it is stored now: another road
        // (a void, the other counter's recall) may have changed it.
        h.Refresh();
        onIt = h.Locate(keys, key);
    }
    // Only the sale just found is printed: a number without a sale must not
    // print whatever the header happens to stand on.
    if (!onIt || h.FieldByName(S("SALES_STATUS"))->AsString().trimmed() != QLatin1String("NS")) {
        // The same box answers a number without a sale, a header that could not be placed on it
        // and a sale whose status is not NS.
        ui::MessageBox(S("Reprint Operation Fail ! "));
        return false;
    }
    // Prints the sale the header stands on, which is why the Locate above must have succeeded.
    sale.PrintSaleReceipt(QString());
    return true;
}

// Gives two pieces, the title and the body, which the caller prints one after the other. The width
// serves only to centre the title; the lines are not cut to it. A single line A gives the body
// "\r\nA\r\n\r\n", and an empty list still gives two line ends.
QStringList OnlineTextPieces(const QString &title, int width, const QStringList &lines) {
    const QString crLf = S("\r\n");
    QString body = crLf;
    for (const QString &line : lines) body += line + crLf;
    body += crLf;
    return {crLf + PadCenter(title, width) + crLf, body};
}

} // namespace screen
