/*
 * Changes a finished sale in place: the buyer's columns of its POS_SALES row, or the type of one
 * POS_PAYMENT line. The text functions work on plain lines: the stored receipt is split, a block
 * is replaced or a note inserted, and the lines are joined again. The two Change functions tie
 * this to the databases: they start a transaction, read the row with a lock, update it, rewrite
 * SALES_RCPT, write the audit line and commit last. Leaving before the commit, by return or
 * exception, keeps nothing. The key's source picks the database for reading and writing alike.
 */
#include "payment/AfterSaleChange.h"

#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/clock/Clock.h"
#include "platform/data/DBDataSet.h"
#include "platform/data/Database.h"
#include "sale/dm_KElv.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QSet>

namespace payment {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kReceipt = QStringLiteral("RECEIPT SETTING");
const QString kCompany = QStringLiteral("COMPANY");
// Starts with a space because it is appended to a field caption: "Name :" gives "Name : cannot
// empty !".
const QString kCannotEmpty = QStringLiteral(" cannot empty !");
const QString kNoPaymentRecord = QStringLiteral("ERROR. No payment record");
constexpr int kReceiptWidth = 40;
// The columns of the BIR remarks 1 to 5 and of the address lines.
const char *const kBirFields[5] = {"SALES_CUSTOMERDESC", "SALES_OPENMEMB_CODE", "SALES_CUSTOMERADD1",
                                   "SALES_CUSTOMERADD2", "SALES_CUSTOMERADD3"};
// The first three columns, and SALES_CUSTOMERDESC, also carry BIR remarks in the other layout, so
// what a row's value means depends on the layout it was written with.
const char *const kAddressFields[4] = {"SALES_CUSTOMERADD1", "SALES_CUSTOMERADD2", "SALES_CUSTOMERADD3",
                                       "SALES_CUSTOMERADD4"};

// Connects on first use, so a database handed to a transaction is already open when the
// transaction starts. An alias that is not registered raises instead of returning null.
TDatabase &DatabaseOf(const QString &alias) {
    TDatabase *db = TDatabase::FindByAlias(alias);
    if (!db) throw EDatabaseError(QStringLiteral("The database %1 is not set up.").arg(alias));
    if (!db->Connected()) db->Open();
    return *db;
}

// The audit roll lives on the front POS database's counter row (or in a
// file), so that database takes part in every change.
TDatabase *FrontDatabase() { return &DatabaseOf(S("DBData")); }

// The statement must already be set and must name STORE, CTRNO and TRANSNO as parameters; their
// order in the SQL does not matter because they are bound by name.
void BindKey(TQuery &q, const TAfterSaleKey &key) {
    q.ParamByName(S("STORE"))->SetAsString(key.store);
    q.ParamByName(S("CTRNO"))->SetAsString(key.ctrNo);
    q.ParamByName(S("TRANSNO"))->SetAsInteger(key.transNo);
}

// Names the sale in the audit line: store 01, counter 3, transaction 1542 gives "01/3/1542", with
// " (periodic)" added when the source is not 0.
QString SaleName(const TAfterSaleKey &key) {
    return key.store + S("/") + key.ctrNo + S("/") + QString::number(key.transNo) +
           (key.source == 0 ? QString() : S(" (periodic)"));
}

// Must run before the commit, so that an audit line that cannot be written takes the change back
// with it. Without the back-end data module no line is written and the change goes on.
void WriteAudit(const QString &entry) {
    if (dmFBackEnd) dmFBackEnd->WriteAuditRoll(entry);
}

// The stored text rewritten inside the transaction under way.
void WriteReceiptText(TDatabase &db, const TAfterSaleKey &key, const QString &text) {
    // Runs after the column update but before the text update, so an exception raised here shows
    // that the earlier update is rolled back too.
    if (AfterSaleSeams().BeforeReceiptWrite) AfterSaleSeams().BeforeReceiptWrite(key);
    db.ExecSQL(S("Update POS_SALES set SALES_RCPT = ? Where SALES_STORE = ? and SALES_CTRNO = ? and SALES_TRANSNO = ?"),
               {text, key.store, key.ctrNo, key.transNo});
}

// Exact comparison: a rule with a trailing space or of another length does not end the address
// block.
bool IsRule40(const QString &line) { return line == Replicate(S("-"), kReceiptWidth); }

// Copies the lines, putting the block after every start line; the old
// lines after it are dropped up to the end line, which stays.
QStringList ReplaceBlock(const QStringList &lines, const QStringList &block,
                         const std::function<bool(const QString &)> &isEnd) {
    // The start line is "+", 38 dashes, "+", so it can match neither end test, one wanting "*" at
    // both ends and the other 40 dashes.
    const QString start = CustomerBlockStart();
    QStringList out;
    bool dropping = false;
    for (const QString &line : lines) {
        if (dropping) {
            // While dropping, only the end test is made; another start line met here is dropped
            // like any old line and opens no second block.
            if (!isEnd(line)) continue;
            dropping = false;
            // The end line is written back because it belongs to the receipt's layout, and a later
            // change needs it to find the end of the block again.
            out << line;
            continue;
        }
        out << line;
        if (line == start) {
            // The new lines go straight to the output and are never scanned, so a customer text
            // that looks like a start or end line has no effect in this pass.
            out << block;
            dropping = true;
        }
    }
    return out;
}

// Columns of the customer change, in the order of the update.
struct TColumn {
    // Goes into the SQL text itself, so it must be one of the column literals of this code; what
    // the user typed travels in value, as a parameter.
    const char *name;
    QVariant value;
};

// Null and empty text come out the same, so a null column saved as an empty string is not reported
// as a change.
QString AuditValue(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }

} // namespace

QString AfterSaleAlias(int source) { return source == 0 ? S("DBData") : S("dbGavStk"); }

// ---------------------------------------------------------------- text

QStringList ReceiptLines(const QString &text) {
    QString t = text;
    // CR LF has to be folded first; turning each CR into LF before that would make two line ends
    // of one pair and put a blank line after every line.
    t.replace(kCrLf, S("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t.isEmpty()) return {};
    QStringList lines = t.split(QLatin1Char('\n'));
    // Removes just the empty piece that split leaves after the final line end: "A", CR LF, "B", CR
    // LF gives A and B. A blank line that really closes the receipt stays, so ReceiptText gives it
    // back.
    if (lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QString ReceiptText(const QStringList &lines) {
    QString text;
    for (const QString &line : lines) text += line + kCrLf;
    return text;
}

// 1 + 38 + 1 makes 40, the receipt width. The 38 is written out here and in the end line, so a
// change of kReceiptWidth does not reach them, and receipts already stored are matched by this
// exact text.
QString CustomerBlockStart() { return S("+") + Replicate(S("-"), 38) + S("+"); }
QString BirCustomerBlockEnd() { return S("*") + Replicate(S("-"), 38) + S("*"); }

QStringList ReplaceBirCustomerBlock(const QStringList &lines, const QStringList &block) {
    const QString end = BirCustomerBlockEnd();
    return ReplaceBlock(lines, block, [&end](const QString &line) { return line == end; });
}

QStringList ReplaceAddressCustomerBlock(const QStringList &lines, const QStringList &block) {
    return ReplaceBlock(lines, block, IsRule40);
}

QStringList PaymentChangeNote(const QString &oldDesc, const QString &newDesc, const QString &operatorName,
                              const QDateTime &when) {
    // The third line fills the 40 columns exactly: 26 for "OPERATOR " and the name, 14 for the
    // date and time such as "05-03-24 14:07". With 9 taken by "OPERATOR ", 17 characters of the
    // name remain.
    return {
        PadCenter(S("CHANGE PAYMENT DETAIL"), kReceiptWidth, S(".")),
        oldDesc + S(" -> ") + newDesc,
        PadRight(S("OPERATOR ") + operatorName.toUpper(), 26) + when.toString(S("dd-MM-yy hh:mm")),
        Spaces(kReceiptWidth),
    };
}

QStringList InsertPaymentChangeNote(const QStringList &lines, const QStringList &note) {
    QStringList out;
    for (const QString &line : lines) {
        // The test is on the trimmed text so that a centred line is found too; the line itself is
        // written back with its padding.
        if (line.trimmed().startsWith(S("*-"))) out << note;
        out << line;
    }
    return out;
}

// "CARD,1234" gives "CARD"; a description without a comma comes back whole.
QString NoteDescription(const QString &description) { return description.section(QLatin1Char(','), 0, 0); }

// ---------------------------------------------------- customer details

QString BirRemark2Caption(const QString &funcStatus) {
    // Counted from 0, so 32 is the 33rd character. A shorter status yields an empty string here
    // and falls through to "TIN:".
    const QString c = funcStatus.mid(32, 1);
    if (c == QLatin1String("1")) return S("OSCA ID:");
    if (c == QLatin1String("2")) return S("PWD ID:");
    if (c == QLatin1String("3")) return S("DIPLOMAT ID:");
    return S("TIN:");
}

std::optional<TSaleCustomer> ReadSaleCustomer(const TAfterSaleKey &key, bool birLayout) {
    TQuery q(S("qrySaleCustomer"));
    q.SetDatabase(&DatabaseOf(AfterSaleAlias(key.source)));
    q.SetSQL(S("Select * from POS_SALES Where SALES_STORE = :STORE and SALES_CTRNO = :CTRNO and "
               "SALES_TRANSNO = :TRANSNO"));
    BindKey(q, key);
    q.Open();
    // Tells a missing sale apart from one whose customer columns are all blank.
    if (q.IsEmpty()) return std::nullopt;
    // A column the table lacks reads as empty instead of raising, so the dialog still opens on
    // such a database.
    auto f = [&q](const char *name) {
        const TField *field = q.FindField(S(name));
        return field ? field->AsString() : QString();
    };
    TSaleCustomer sale;
    TCustomerDetails &d = sale.details;
    d.birLayout = birLayout;
    sale.remark2Caption = BirRemark2Caption(f("SALES_FUNCSTATUS"));
    if (birLayout) {
        for (int i = 0; i < 5; ++i) d.birRemark[i] = f(kBirFields[i]);
        // Returns before SALES_LOCKER is read, so the tax number stays empty in this layout;
        // ChangeCustomerDetails looks the held number up itself.
        return sale;
    }
    d.name = f("SALES_CUSTOMERDESC");
    d.name2 = f("SALES_OPENMEMB_NAME");
    d.remarkChoice = f("SALES_REMARK3");
    for (int i = 0; i < 4; ++i) d.address[i] = f(kAddressFields[i]);
    d.tel = f("SALES_CUSTOMERTEL");
    d.contact = f("SALES_CUSTOMERPTC");
    d.regNo = f("SALES_CUSTOMERREGNO");
    d.gstNo = f("SALES_CUSTOMERGSTNO");
    d.branch = f("SALES_SURVEY1");
    d.customerType = f("SALES_OPENMEMB_TYPE");
    d.taxNo = f("SALES_LOCKER");
    return sale;
}

QString CheckCustomerAddress(const TCustomerDetails &d, TAddressField *failed) {
    auto fail = [failed](TAddressField field, const QString &message) {
        if (failed) *failed = field;
        return message;
    };
    // Reset first, so a caller reusing its variable does not see the field of an earlier refusal.
    if (failed) *failed = TAddressField::None;
    if (d.birLayout) return QString();
    if (d.name.trimmed().isEmpty()) return fail(TAddressField::Name, S("Name :") + kCannotEmpty);
    if (d.address[0].trimmed().isEmpty())
        return fail(TAddressField::Address1, S("Address :") + S(" (1)") + kCannotEmpty);
    if (d.address[1].trimmed().isEmpty())
        return fail(TAddressField::Address2, S("Address :") + S(" (2)") + kCannotEmpty);
    if (d.customerType.isEmpty()) return fail(TAddressField::CustomerType, S("COMPANY/INDIVIDUAL") + kCannotEmpty);
    // The number is demanded for exactly "COMPANY"; "INDIVIDUAL" or a free text passes without
    // one.
    if (d.customerType == kCompany && d.gstNo.trimmed().isEmpty())
        return fail(TAddressField::GstNo, S("VAT/GST No. :") + kCannotEmpty);
    return QString();
}

TCustomerChangeSettings TCustomerChangeSettings::Read(const QString &remark2Caption) {
    TCustomerChangeSettings s;
    s.startGstNo = KelvBool(S("TAX"), S("START_GST_NO"), false);
    // Used when the ini has no caption. The second entry is never used, because remark 2 takes the
    // caption passed in, which depends on the sale.
    const char *defaults[5] = {"CUST NAME:", "", "ADDRESS:", "BUS.STYLE:", ""};
    for (int k = 0; k < 5; ++k) {
        const QString n = QString::number(k + 1);
        // The keys count from 1 while k counts from 0; k < 4 makes remarks 1 to 4 shown by default
        // and remark 5 hidden.
        s.displayRemark[k] = KelvBool(kReceipt, S("DISPLAY CUSTOMER REMARK ") + n, k < 4);
        s.remarkCaption[k] = k == 1 ? remark2Caption : KelvString(kReceipt, S("CUSTOMER REMARK ") + n, S(defaults[k]));
    }
    s.displaySign = KelvBool(kReceipt, S("DISPLAY CUSTOMER SIGN"), true);
    s.taxDesc = TdmKELV::ReadTaxIni(S("TAX SETTING"), S("TAX1 DESCRIPTION"));
    return s;
}

QStringList BirCustomerBlock(const TCustomerDetails &d, const TCustomerChangeSettings &s) {
    QStringList block;
    // The switch alone decides: a remark that is on but blank still prints its caption.
    for (int k = 0; k < 5; ++k)
        if (s.displayRemark[k]) block << s.remarkCaption[k] + S(" ") + d.birRemark[k].trimmed();
    // 5 characters of "SIGN:" and 35 underscores fill the 40 columns.
    if (s.displaySign) block << S("SIGN:") + Replicate(S("_"), 35);
    block << Spaces(kReceiptWidth);
    return block;
}

QStringList AddressCustomerBlock(const TCustomerDetails &d, const QString &taxDesc, const QString &store) {
    QStringList block;
    // Written even when blank, unlike the lines below, which are left out when they have no value.
    block << d.name.trimmed();
    if (!d.remarkChoice.trimmed().isEmpty()) block << d.remarkChoice;
    if (!d.name2.isEmpty()) block << d.name2;
    for (const QString &a : d.address)
        if (!a.isEmpty()) block << a;
    if (!d.tel.isEmpty()) block << S("Tel : ") + d.tel;
    if (!d.contact.isEmpty()) block << S("Ptc : ") + d.contact;
    if (!d.regNo.isEmpty()) block << S("REG No       : ") + d.regNo;
    // The label takes the first three characters of the tax description: "VAT 12%" prints as "VAT
    // No", "GST" as "GST No".
    if (!d.gstNo.isEmpty()) block << taxDesc.left(3).trimmed() + S(" No       : ") + d.gstNo;
    // Store 01 with tax number 123 prints "01-123"; the column itself holds the number without the
    // store.
    if (!d.taxNo.isEmpty()) block << S("Rcpt/Tax No  : ") + store + S("-") + d.taxNo;
    return block;
}

TCustomerChange ChangeCustomerDetails(const TAfterSaleKey &key, TCustomerDetails &d, const TCustomerChangeSettings &s,
                                      ITaxNumbers &taxNumbers, const QString &who) {
    TDatabase &db = DatabaseOf(AfterSaleAlias(key.source));
    // The tax document number is raised on the stock database inside the
    // same transaction, so a change that fails gives its number back.
    TDatabase *stock = s.startGstNo ? &DatabaseOf(S("dbGavStk")) : nullptr;
    // The caller's details are overwritten when a number is taken. The catch block puts this value
    // back, so a second try does not carry a number that was rolled back.
    const QString typedTaxNo = d.taxNo;
    // The entries can coincide: for source 0 the first two are both "DBData", for a periodic sale
    // the first and third are both "dbGavStk". The third is null while START_GST_NO is off.
    TDistributedTransaction tx({&db, FrontDatabase(), stock});
    try {
        TQuery row(S("qrySaleCustomer"));
        row.SetDatabase(&db);
        // Locked from here, so nobody changes the stored text between its
        // reading and its rewriting.
        row.SetSQL(S("Select * from POS_SALES Where SALES_STORE = :STORE and SALES_CTRNO = :CTRNO and "
                     "SALES_TRANSNO = :TRANSNO with lock"));
        BindKey(row, key);
        row.Open();
        // Nothing has been written yet and d is untouched, so a plain return is enough.
        if (row.IsEmpty()) return TCustomerChange::SaleNotFound;
        const QString locker = row.FieldByName(S("SALES_LOCKER"))->AsString().trimmed();

        // A number is taken only for a sale that has none; the one typed
        // (address layout) or already held is kept.
        bool writeLocker = false;
        if (s.startGstNo) {
            if (!d.taxNo.trimmed().isEmpty()) {
                // A typed number replaces the held one in the address layout, where the dialog
                // showed it. In the remark layout it is written only when the sale holds none.
                writeLocker = !d.birLayout || locker.isEmpty();
            } else if (!locker.isEmpty()) {
                // Handed back for the receipt block and the caller only; the column already holds
                // it, so writeLocker stays false.
                d.taxNo = locker;
            } else {
                const QString next = taxNumbers.NextGstRefNo();
                // Checked before d.taxNo is set, so the caller gets its details back as typed.
                if (next.trimmed().isEmpty()) return TCustomerChange::NoTaxNumber;
                d.taxNo = next.trimmed();
                writeLocker = true;
            }
        }

        std::vector<TColumn> columns;
        if (writeLocker) columns.push_back({"SALES_LOCKER", d.taxNo.trimmed()});
        if (d.birLayout) {
            for (int i = 0; i < 5; ++i) columns.push_back({kBirFields[i], d.birRemark[i]});
        } else {
            // The branch number column holds a whole number; none typed is
            // no number.
            QVariant branch(QMetaType::fromType<int>());
            if (!d.branch.trimmed().isEmpty()) {
                bool ok = false;
                const int n = d.branch.trimmed().toInt(&ok);
                // "12" is stored as 12; "A1" and "-1" are refused, and the exception ends the
                // whole change, including a tax number taken above.
                if (!ok || n < 0)
                    throw EPosError(S("Branch No. : ") + d.branch.trimmed() + S(" is not a branch number."));
                branch = n;
            }
            columns.push_back({"SALES_REMARK3", d.remarkChoice});
            columns.push_back({"SALES_CUSTOMERDESC", d.name});
            for (int i = 0; i < 4; ++i) columns.push_back({kAddressFields[i], d.address[i]});
            columns.push_back({"SALES_CUSTOMERTEL", d.tel});
            columns.push_back({"SALES_CUSTOMERPTC", d.contact});
            columns.push_back({"SALES_CUSTOMERREGNO", d.regNo});
            columns.push_back({"SALES_OPENMEMB_NAME", d.name2});
            columns.push_back({"SALES_SURVEY1", branch});
            columns.push_back({"SALES_CUSTOMERGSTNO", d.gstNo});
            columns.push_back({"SALES_OPENMEMB_TYPE", d.customerType});
        }

        // Names and values are added in the same pass because the question marks are filled by
        // position. The key's three values must come last: the remark layout without a tax number
        // binds 5 + 3 = 8 values.
        QStringList sets, changes;
        QVariantList params;
        for (const TColumn &c : columns) {
            sets << S(c.name) + S(" = ?");
            params << c.value;
            // Taken from the row as it was read under the lock, before the update runs, so the
            // audit line shows the true old value.
            const QString before = AuditValue(row.FieldByName(S(c.name))->Value());
            const QString after = AuditValue(c.value);
            if (before != after) changes << S(c.name) + S(": ") + before + S(" -> ") + after;
        }
        params << key.store << key.ctrNo << key.transNo;
        db.ExecSQL(S("Update POS_SALES set ") + sets.join(S(", ")) +
                       S(" Where SALES_STORE = ? and SALES_CTRNO = ? and SALES_TRANSNO = ?"),
                   params);

        const TField *stored = row.FieldByName(S("SALES_RCPT"));
        // A sale stored without receipt text keeps none; its columns are still changed and
        // audited.
        if (!stored->IsNull()) {
            const QStringList lines = ReceiptLines(stored->AsString());
            const QStringList rebuilt =
                d.birLayout ? ReplaceBirCustomerBlock(lines, BirCustomerBlock(d, s))
                            : ReplaceAddressCustomerBlock(lines, AddressCustomerBlock(d, s.taxDesc, key.store));
            WriteReceiptText(db, key, ReceiptText(rebuilt));
        }

        // The audit line is written even when the values are the same, since the row and the
        // receipt text were rewritten all the same.
        if (changes.isEmpty()) changes << S("no value changed");
        WriteAudit(S("Cust Addr Change ") + SaleName(key) + S(" by ") + who + kCrLf + changes.join(kCrLf));
        tx.Commit();
        return TCustomerChange::Changed;
    } catch (...) {
        // Whatever was taken went back with the rollback.
        d.taxNo = typedTaxNo;
        throw;
    }
}

// -------------------------------------------------------- payment type

std::vector<TPaymentType> OfferedPaymentTypes() {
    TQuery front(S("qryFrontPayment"));
    front.DatabaseName = S("DBData");
    front.SetSQL(S("Select M_CODE from MAS_PAYMENT"));
    front.Open();
    QSet<QString> known;
    // Codes are trimmed on both sides of the comparison, so padding in one database does not hide
    // a type. The offered type keeps its code as the office stores it.
    for (front.First(); !front.Eof(); front.Next()) known.insert(front.Fields(0)->AsString().trimmed());

    TQuery office(S("qryOfficePayment"));
    office.DatabaseName = S("dbGavApp");
    office.SetSQL(S("Select M_CODE, M_DESC, M_PAYTYPE from MAS_PAYMENT order by M_SEQNO, M_CODE"));
    office.Open();
    std::vector<TPaymentType> types;
    for (office.First(); !office.Eof(); office.Next()) {
        TPaymentType t{office.Fields(0)->AsString(), office.Fields(1)->AsString(), office.Fields(2)->AsString()};
        if (known.isEmpty() || known.contains(t.code.trimmed())) types.push_back(t);
    }
    return types;
}

QString TPaymentLine::Item() const { return QString::number(seqNo) + S(",") + desc; }

std::vector<TPaymentLine> ReadPaymentLines(const TAfterSaleKey &key) {
    TQuery q(S("qryPaymentLines"));
    q.SetDatabase(&DatabaseOf(AfterSaleAlias(key.source)));
    // Read without a lock, for display; ChangePaymentType reads the line again by its sequence
    // number before changing it.
    q.SetSQL(S("Select PYMT_SEQNO, PYMT_MASTCODE, PYMT_PAYBYCODEDESC from POS_PAYMENT Where PYMT_TRANSNO = "
               ":TRANSNO and PYMT_STORE = :STORE and PYMT_CTRNO = :CTRNO order by PYMT_SEQNO"));
    BindKey(q, key);
    q.Open();
    std::vector<TPaymentLine> lines;
    for (q.First(); !q.Eof(); q.Next())
        lines.push_back({q.Fields(0)->AsInteger(), q.Fields(1)->AsString(), q.Fields(2)->AsString()});
    return lines;
}

void ChangePaymentType(const TAfterSaleKey &key, int seqNo, const TPaymentType &to, const QString &operatorName,
                       const QString &who) {
    TDatabase &db = DatabaseOf(AfterSaleAlias(key.source));
    TDistributedTransaction tx({&db, FrontDatabase()});

    TQuery line(S("qryPaymentLine"));
    line.SetDatabase(&db);
    line.SetSQL(S("Select PYMT_MASTCODE, PYMT_PAYBYCODEDESC, PYMT_PAYBYCODE from POS_PAYMENT Where PYMT_STORE = "
                  ":STORE and PYMT_CTRNO = :CTRNO and PYMT_TRANSNO = :TRANSNO and PYMT_SEQNO = :SEQNO with lock"));
    BindKey(line, key);
    line.ParamByName(S("SEQNO"))->SetAsInteger(seqNo);
    line.Open();
    // The line may have gone since the dialog listed it. Raising here, before the first update,
    // leaves the sale and the audit roll alone.
    if (line.IsEmpty()) throw EPosError(kNoPaymentRecord);
    // Copied out before the update because both the note and the audit line need the old values.
    const QString oldCode = line.Fields(0)->AsString(), oldDesc = line.Fields(1)->AsString(),
                  oldType = line.Fields(2)->AsString();

    db.ExecSQL(S("Update POS_PAYMENT set PYMT_MASTCODE = ?, PYMT_PAYBYCODEDESC = ?, PYMT_PAYBYCODE = ? Where "
                 "PYMT_STORE = ? and PYMT_CTRNO = ? and PYMT_TRANSNO = ? and PYMT_SEQNO = ?"),
               {to.code, to.desc, to.payType, key.store, key.ctrNo, key.transNo, seqNo});

    TQuery sale(S("qrySaleReceipt"));
    sale.SetDatabase(&db);
    sale.SetSQL(S("Select SALES_RCPT from POS_SALES Where SALES_STORE = :STORE and SALES_CTRNO = :CTRNO and "
                  "SALES_TRANSNO = :TRANSNO with lock"));
    BindKey(sale, key);
    sale.Open();
    // The payment line is changed even when the sale row or its text is missing; only the note is
    // then left out.
    if (!sale.IsEmpty() && !sale.Fields(0)->IsNull()) {
        // The old description is cut at its first comma for the note, while the audit line below
        // keeps it whole; the new description is shown in full.
        const QStringList note = PaymentChangeNote(NoteDescription(oldDesc), to.desc, operatorName, Clock::Now());
        WriteReceiptText(db, key, ReceiptText(InsertPaymentChangeNote(ReceiptLines(sale.Fields(0)->AsString()), note)));
    }

    WriteAudit(S("Chg Payment Detail ") + SaleName(key) + S(" by ") + who + kCrLf + S("Payment ") +
               QString::number(seqNo) + S(": ") + oldCode + S(" ") + oldDesc + S(" (") + oldType + S(") -> ") +
               to.code + S(" ") + to.desc + S(" (") + to.payType + S(")"));
    tx.Commit();
}

TAfterSaleSeams &AfterSaleSeams() {
    // One object for the whole process: a hook set by a test stays in force for later changes
    // until it is cleared.
    static TAfterSaleSeams seams;
    return seams;
}

} // namespace payment
