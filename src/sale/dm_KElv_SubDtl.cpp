// Sub-details of the sale lines: line key, hamper and component rows, serial
// numbers.
#include "sale/dm_KElv.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "shell/DataRoutines.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <cmath>

namespace {

// Keeps the rows of one line together, and within it the serial rows of one component. The leading
// blank lets it follow a Where clause directly.
const QString kSubDtlOrder = QStringLiteral(" Order By SD_DTLLINK, SD_DTLSEQNO, SD_HMSEQNO, SD_SNSEQNO ");

// Optional columns of an item or line record read as empty when the record
// does not carry them.
QString Text(const TDataSet &ds, const char *name) {
    const TField *f = ds.FindField(QString::fromLatin1(name));
    return f ? f->AsString() : QString();
}

// Has no fallback for a missing column, unlike Text and Int, so it may be asked only for columns
// the record is known to have.
double Float(const TDataSet &ds, const char *name) { return ds.FieldByName(QString::fromLatin1(name))->AsFloat(); }

int Int(const TDataSet &ds, const char *name) {
    const TField *f = ds.FindField(QString::fromLatin1(name));
    return f ? f->AsInteger() : 0;
}

// Quantities are kept to four decimals, so 0.1 x 3 counts as whole 0.3 and
// never as 0.30000000000000004.
qint64 QtyTicks(double qty) { return std::llround(qty * 10000.0); }
double RoundQty(double qty) { return double(QtyTicks(qty)) / 10000.0; }
// Looks at the rounded ticks: 2.00004 gives 20000 and is whole, 2.0001 gives 20001 and is not.
bool IsWholeQty(double qty) { return QtyTicks(qty) % 10000 == 0; }

// Closes a scratch dataset however the routine using it ends.
class CloseOnExit {
public:
    // Holds a reference, so the dataset must outlive the guard.
    explicit CloseOnExit(TDataSet &ds) : m_ds(ds) {}
    ~CloseOnExit() {
        // An error leaving a destructor while another is on its way would end the program, so it
        // stops here.
        try {
            m_ds.Close();
        } catch (const std::exception &) {
            // Closing only drops what is held.
        }
    }
    CloseOnExit(const CloseOnExit &) = delete;
    CloseOnExit &operator=(const CloseOnExit &) = delete;

private:
    TDataSet &m_ds;
};

// An empty process type counts as a release too. The answer decides whether DeleteSubDtl frees
// suspended serial numbers before it deletes.
bool IsReleaseProcess(const QString &processType) {
    const QString p = processType.trimmed().toUpper();
    return p.isEmpty() || p == QLatin1String("VITEM");
}

// Store, counter, transaction and key of a sale line, read before anything
// moves the line's dataset.
struct LineRef {
    QString Store, CtrNo, Key;
    int TransNo = 0;
};

LineRef LineRefOf(const TDataSet &line) {
    LineRef r;
    r.Store = Text(line, "SDTL_STORE").trimmed();
    r.CtrNo = Text(line, "SDTL_CTRNO").trimmed();
    r.TransNo = Int(line, "SDTL_TRANSNO");
    r.Key = Text(line, "SDTL_DTLLINK").trimmed();
    // A line without a stored key gets the one its four parts would give. Transaction and sequence
    // are tested as text because Int reads an empty field as 0, which would build a key for a line
    // that has no number yet.
    if (r.Key.isEmpty() && !r.Store.isEmpty() && !r.CtrNo.isEmpty() && !Text(line, "SDTL_TRANSNO").isEmpty() &&
        !Text(line, "SDTL_SEQNO").isEmpty())
        r.Key = TdmKELV::MakeLineKey(r.Store, r.CtrNo, r.TransNo, Int(line, "SDTL_SEQNO"));
    return r;
}

// Called before the first use of the serial number procedure or query in dmFCustomer, so that a
// missing module gives a message and not a null access.
void RequireCustomerModule() {
    if (!dmFCustomer) throw EPosError(QStringLiteral("The customer module is not running"));
}

} // namespace

// ------------------------------------------------------------------ line key

QString TdmKELV::MakeLineKey(const QString &store, const QString &ctrNo, qint64 transNo, qint64 seqNo) {
    // Store 01, counter 002, transaction 123 and sequence 4 give 01-002-0000000123-000004. The
    // zeros only fill up: a number with more digits is written in full.
    return store.trimmed() + QLatin1Char('-') + ctrNo.trimmed() + QLatin1Char('-') +
           QStringLiteral("%1").arg(transNo, 10, 10, QLatin1Char('0')) + QLatin1Char('-') +
           QStringLiteral("%1").arg(seqNo, 6, 10, QLatin1Char('0'));
}

void TdmKELV::SetLineKey(TDataSet &lines) {
    // A closed dataset leaves the last key standing.
    if (!lines.Active()) return;
    QString values[4];
    // The order matters: the code below takes store, counter, transaction and sequence by their
    // index.
    const char *names[4] = {"SDTL_STORE", "SDTL_CTRNO", "SDTL_TRANSNO", "SDTL_SEQNO"};
    for (int i = 0; i < 4; ++i) {
        const TField *f = lines.FindField(QString::fromLatin1(names[i]));
        if (!f) return;
        values[i] = f->AsString().trimmed();
        // A line still being filled keeps the key of the line before it.
        if (values[i].isEmpty()) return;
    }
    // Every change of every field of the line lands here; the key is built
    // again only when it moved.
    if (!LineKey.isEmpty() && values[3] == LineKeySeqNo && values[2] == LineKeyTransNo && values[1] == LineKeyCtrNo &&
        values[0] == LineKeyStore)
        return;
    // The parts are kept as the texts just read, because the next call compares texts. They must
    // change together with the key: RemoveLineSubDtl passes parts and key on as belonging to one
    // line.
    LineKeyStore = values[0];
    LineKeyCtrNo = values[1];
    LineKeyTransNo = values[2];
    LineKeySeqNo = values[3];
    LineKey = MakeLineKey(values[0], values[1], values[2].toLongLong(), values[3].toLongLong());
}

void TdmKELV::WireSubDtlEvents() {
    // The line key follows whichever line the screens stand on, in the sale
    // lines and in the redemption view of them.
    for (TDataSet *ds : {static_cast<TDataSet *>(&TblSalesDtl), static_cast<TDataSet *>(&tblPointDtl)}) {
        // Both datasets write the same key, so the one that reported last decides it. A closed
        // dataset has no line to read and is passed over. The observer keeps this object and the
        // dataset by address, so both must live as long as it can be called.
        ds->AddObserver([this, ds](TDataEvent e) {
            if (e == TDataEvent::Closed || !ds->Active()) return;
            SetLineKey(*ds);
        });
    }
}

void TdmKELV::OpenSubDtl() {
    // Without online stock the sub-detail table is not opened here and is left as it is.
    if (!UseOnlineStock) return;
    tblSubDtl.Close();
    // Ties the table to the sale lines by key, so it shows the rows of the line TblSalesDtl stands
    // on. It is closed first because the link is set up before the open.
    tblSubDtl.SetMasterSource(&TblSalesDtl, QStringLiteral("sdtl_DtlLink"), QStringLiteral("SD_DTLLINK"));
    tblSubDtl.Open();
}

// ------------------------------------------------------------- adding rows

void TdmKELV::AddLineSubDtl(const QString &itemType, int lineNo, TDataSet &item, TDataSet &line, int compNo) {
    // Writes one sub-detail row for a sale line. HM and CP rows describe a component taken from
    // item; NM and CS rows describe the line itself and do not read item. Any other type returns
    // without a row or a message.
    const QString type = itemType.trimmed().toUpper();
    const bool component = type == QLatin1String("HM") || type == QLatin1String("CP");
    if (!component && type != QLatin1String("NM") && type != QLatin1String("CS")) return;

    // A refusal cancels the line, and cancelling an inserted line moves the
    // dataset (and with it the current line key) to another line: the rows
    // to remove are this line's, so its key is taken now.
    const LineRef ref = LineRefOf(line);
    // Does not come back: Abort leaves the function, so the code after a refused check runs only
    // with an accepted quantity. The message comes first, then the line is cancelled, and last its
    // components in memory and its stored rows are removed.
    const auto refuse = [&](const QString &message) {
        ui::Beep();
        ui::ShowError(message);
        if (line.State() == TDataSetState::dsEdit || line.State() == TDataSetState::dsInsert) line.Cancel();
        if (UseOnlineStock && lineNo >= 1 && lineNo <= OnlineStk.MaxItems()) OnlineStk.ClearComps(lineNo);
        // With an empty key DeleteSubDtl would go by the transaction and reach the other lines of
        // the sale as well.
        if (!ref.Key.isEmpty()) DeleteSubDtl(QStringLiteral("VITEM"), ref.Store, ref.Key, ref.TransNo, ref.CtrNo);
        Abort();
    };

    const double lineQty = Float(line, "SDTL_QTY");
    double totQty = lineQty;
    Currency unitCost;
    if (component) {
        // Quantity per package times packages sold: 0.5 in a package and 3 packages give 1.5. An
        // item with M_SN set to T is refused at that figure, since serial numbers go with whole
        // pieces.
        totQty = RoundQty(Float(item, "M_QTY") * lineQty);
        if (Text(item, "M_SN") == QLatin1String("T") && !IsWholeQty(totQty))
            refuse(QStringLiteral("Invalid Floating Quantity For Uncountable Package !"));
        // The back end's average cost comes first. When it is zero, or there is no back end, the
        // unit cost of the item record is used, rounded to the cost decimals.
        if (dmFBackEnd) unitCost = dmFBackEnd->GetAvgCost(Text(item, "M_HMPLULINKID"));
        if (unitCost.IsZero())
            unitCost = RoundAmount(m_sysSettings.Formats.CostDecimals, Currency::FromDouble(Float(item, "M_UNITCOST")));
    } else {
        // Normal and colour-and-size lines must have a whole quantity, whether or not they carry
        // serial numbers.
        if (!IsWholeQty(lineQty)) refuse(QStringLiteral("Floating Quantity Not Allow !"));
        unitCost = RoundAmount(m_sysSettings.Formats.CostDecimals, Currency::FromDouble(Float(line, "SDTL_UNITCOST")));
    }

    const QDateTime now = Clock::Now();
    // The procedure object is shared between calls and its parameters can still hold the values of
    // the row before. Each one therefore has to be set on every call.
    TStoredProc &sp = spAddSubDtl;
    const auto set = [&sp](const char *name, const QVariant &v) {
        sp.ParamByName(QString::fromLatin1(name))->Value = v;
    };
    // Sent for parameters that have no value on this kind of row, as an empty text and not as
    // null.
    const QVariant empty = QVariant(QStringLiteral(""));

    set("IDTLLINK", ref.Key);
    set("IDTLSEQNO", lineNo);
    set("IHMSEQNO", compNo);
    set("ISNSEQNO", 0);
    set("IPLULINKID", Text(line, "SDTL_PLULINKID"));
    set("ISTORE", Text(line, "SDTL_STORE"));
    set("ICTRNO", Text(line, "SDTL_CTRNO"));
    set("ITRANSNO", Int(line, "SDTL_TRANSNO"));
    set("ISEQNO", type == QLatin1String("HM") ? Int(line, "SDTL_SEQNO") : lineNo);
    set("IDATETIME", now);
    set("IOPERID", Text(line, "SDTL_SALES_OPERID"));
    set("ISHIFT", Text(line, "SDTL_SALES_SHIFT"));
    set("IRCPTNO", Int(line, "SDTL_SALES_RCPTNO"));
    set("ICUSTOMERID", Text(line, "SDTL_SALES_CUSTOMERID"));
    set("IPRICELVL", Text(line, "SDTL_SALES_PRICELVL"));
    set("ISN", empty);
    set("ISN_EXPIRE", now);
    set("ISTATUS", Text(line, "SDTL_STATUS"));
    set("IQTY", lineQty);
    set("IPROMOTERID", Text(line, "SDTL_PROMOTERID"));
    set("IITEMTYPE", Text(line, "SDTL_ITEMTYPE"));
    set("ISELLPRICE", Float(line, "SDTL_SELLPRICE"));
    set("IUNITCOST", unitCost.ToDouble());
    set("ITOTQTY", totQty);
    set("ISTK_SUPPLIER", empty);
    set("IDTLPLUNO", Text(line, "SDTL_PLUNO"));
    set("IDTLBARCODE", Text(line, "SDTL_BARCODE"));
    set("IDTLALU", Text(line, "SDTL_ALU"));
    set("IDTLSHORTDESC", Text(line, "SDTL_SHORTDESC"));

    // Both branches set the same parameters. One added to a single branch would carry its last
    // value into rows of the other kind.
    if (component) {
        set("ITYPE", type == QLatin1String("HM") ? QStringLiteral("HMI") : QStringLiteral("CPI"));
        set("IPLUNO", Text(item, "M_PLUCODE_1"));
        set("IBARCODE", Text(item, "M_BARCODE"));
        set("IALU", Text(item, "M_ALU"));
        set("ISHORTDESC", Text(item, "M_DESC"));
        set("IHMQTY", RoundQty(Float(item, "M_QTY")));
        set("IHMITEMTYPE", Text(item, "M_TYPE"));
        set("IHMPLULINKID", Text(item, "M_HMPLULINKID"));
        set("ISTK_COLOR", Text(item, "M_COLOR"));
        set("ISTK_SIZE", Text(item, "M_SIZE"));
        set("ISTK_SN", Text(item, "M_SN"));
        set("ISTK_CS", Text(item, "M_CS"));
        set("ISTK_STOCKPACK", Text(item, "M_STOCKPACK"));
        set("ISTK_GROUP", Text(item, "M_GROUP"));
        set("ISTK_DEPARTMENT", Text(item, "M_DEPARTMENT"));
        set("ISTK_CATEGORY", Text(item, "M_CATEGORY"));
        set("ISTK_BRAND", Text(item, "M_BRAND"));
        set("ISTK_LINKCODE", Text(item, "M_LINKCODE_1"));
    } else {
        // A normal or colour-and-size line is its own row: everything comes
        // from the line.
        set("ITYPE", type + QLatin1Char('I'));
        set("IPLUNO", Text(line, "SDTL_PLUNO"));
        set("IBARCODE", Text(line, "SDTL_BARCODE"));
        set("IALU", Text(line, "SDTL_ALU"));
        set("ISHORTDESC", Text(line, "SDTL_SHORTDESC"));
        set("IHMQTY", 0.0);
        set("IHMITEMTYPE", empty);
        set("IHMPLULINKID", empty);
        set("ISTK_COLOR", Text(line, "SDTL_STK_COLOR"));
        set("ISTK_SIZE", Text(line, "SDTL_STK_SIZE"));
        set("ISTK_SN", Text(line, "SDTL_STK_SN"));
        set("ISTK_CS", Text(line, "SDTL_STK_CS"));
        set("ISTK_STOCKPACK", Text(line, "SDTL_UOM"));
        set("ISTK_GROUP", Text(line, "SDTL_STK_GROUP"));
        set("ISTK_DEPARTMENT", Text(line, "SDTL_STK_DEPARTMENT"));
        set("ISTK_CATEGORY", Text(line, "SDTL_STK_CATEGORY"));
        set("ISTK_BRAND", Text(line, "SDTL_STK_BRAND"));
        set("ISTK_LINKCODE", Text(line, "SDTL_STK_LINKCODE"));
    }
    sp.ExecProc();
}

// ----------------------------------------------------------- deleting rows

void TdmKELV::DeleteSubDtl(const QString &processType, const QString &store, const QString &lineKey, int transNo,
                           const QString &ctrNo) {
    if (IsReleaseProcess(processType)) {
        // Numbers held by the suspend of this sale go back to stock before
        // their rows disappear; nothing else would ever free them.
        TQuery &q = qryTempSubDtl;
        // The guard ends with this block, so the query is closed before the delete procedure runs.
        CloseOnExit closer(q);
        q.Close();
        // With a key only that line's suspended serial rows are read, without one those of the
        // whole transaction.
        if (!lineKey.isEmpty()) {
            q.SetSQL(QStringLiteral("Select * from POS_SUBDTL Where sd_DtlLink = :link and sd_Type = 'SNI' "
                                    "and sd_Status = 'SP'") +
                     kSubDtlOrder);
            q.ParamByName(QStringLiteral("link"))->SetAsString(lineKey);
        } else {
            q.SetSQL(QStringLiteral("Select * from POS_SUBDTL Where sd_Store = :store and sd_CtrNo = :ctr "
                                    "and sd_TransNo = :trans and sd_Type = 'SNI' and sd_Status = 'SP'") +
                     kSubDtlOrder);
            q.ParamByName(QStringLiteral("store"))->SetAsString(store);
            q.ParamByName(QStringLiteral("ctr"))->SetAsString(ctrNo);
            q.ParamByName(QStringLiteral("trans"))->SetAsInteger(transNo);
        }
        q.Open();
        // SV turns the hold back according to the sign of each row's quantity. An error here
        // leaves before the delete, so the rows that name the held numbers are still there.
        for (q.First(); !q.Eof(); q.Next()) UpdateSerialNo(q, QStringLiteral("SV"));
    }
    // Other process types start here and delete without releasing anything. The procedure gets the
    // key as well as the transaction, and the key may be empty.
    spDelSubDtl.ParamByName(QStringLiteral("IPROCESSTYPE"))->SetAsString(processType);
    spDelSubDtl.ParamByName(QStringLiteral("ISTORE"))->SetAsString(store);
    spDelSubDtl.ParamByName(QStringLiteral("ICTRNO"))->SetAsString(ctrNo);
    spDelSubDtl.ParamByName(QStringLiteral("ITRANSNO"))->SetAsInteger(transNo);
    spDelSubDtl.ParamByName(QStringLiteral("IDTLLINK"))->SetAsString(lineKey);
    spDelSubDtl.ExecProc();
}

void TdmKELV::RemoveLineSubDtl(int lineNo, const QString &processType) {
    // The components in memory are cleared by line number, even when there is no current line key.
    // Line numbers run from 1 to MaxItems; any other value is ignored.
    if (UseOnlineStock && lineNo >= 1 && lineNo <= OnlineStk.MaxItems()) OnlineStk.ClearComps(lineNo);
    // Without a line in hand there is nothing of a line to remove; an empty
    // key would clear the sub-details of the whole sale.
    if (LineKey.isEmpty()) return;
    // Works on the line whose key was built last by SetLineKey, so the dataset must stand on the
    // line to be removed when this is called.
    DeleteSubDtl(processType, LineKeyStore, LineKey, LineKeyTransNo.toInt(), LineKeyCtrNo);
}

// ----------------------------------------------------------- serial numbers

void TdmKELV::UpdateSerialNoStatus(const QString &store, const QString &ctrNo, const QString &status, int transNo) {
    // Serial numbers are followed only with online stock.
    if (!UseOnlineStock) return;
    TQuery &q = qryTempSubDtl;
    CloseOnExit closer(q);
    q.Close();
    q.SetSQL(QStringLiteral("Select * from Pos_SubDtl Where sd_Store = :store and sd_Ctrno = :ctr "
                            "and sd_TransNo = :trans and sd_Type = 'SNI'") +
             kSubDtlOrder);
    q.ParamByName(QStringLiteral("store"))->SetAsString(store);
    q.ParamByName(QStringLiteral("ctr"))->SetAsString(ctrNo);
    q.ParamByName(QStringLiteral("trans"))->SetAsInteger(transNo);
    q.Open();
    // The same status goes to each serial row of the sale, while the flag that results can differ
    // from row to row with the sign of the quantity.
    for (q.First(); !q.Eof(); q.Next()) UpdateSerialNo(q, status);
}

void TdmKELV::UpdateSerialNo(TDataSet &subDtl, const QString &status) {
    // A quantity above zero means the piece leaves the shop; zero or less is treated as coming in.
    // A piece sold with NM gets T and its void with TV or SV gives F again. For a returned piece
    // it is the other way round: F first, T on the void. SP gives S in both directions.
    const bool out = subDtl.FieldByName(QStringLiteral("SD_QTY"))->AsFloat() > 0;
    QString flag;
    if (status == QLatin1String("NM"))
        flag = out ? QStringLiteral("T") : QStringLiteral("F");
    else if (status == QLatin1String("SP"))
        flag = QStringLiteral("S");
    else if (status == QLatin1String("TV") || status == QLatin1String("SV"))
        flag = out ? QStringLiteral("F") : QStringLiteral("T");
    else
        ShowErrorAndAbort(QStringLiteral("Invalid Parameter Pass In !"));

    // Comes after the status check, so an invalid status is reported first.
    RequireCustomerModule();
    // A serial number belongs to the component when the row has one, otherwise to the item of the
    // line. ValidateSerialNos picks the link the same way, and the two must agree or a number
    // would be checked under one item and updated under another.
    QString link = Text(subDtl, "SD_HMPLULINKID");
    if (link.trimmed().isEmpty()) link = Text(subDtl, "SD_PLULINKID");
    TStoredProc &sp = dmFCustomer->spUpdateSN;
    sp.ParamByName(QStringLiteral("ISTORE"))->SetAsString(Text(subDtl, "SD_STORE"));
    sp.ParamByName(QStringLiteral("IPLULINKID"))->SetAsString(link);
    sp.ParamByName(QStringLiteral("ISN"))->SetAsString(Text(subDtl, "SD_SN"));
    sp.ParamByName(QStringLiteral("ISTATUS"))->SetAsString(flag);
    sp.ExecProc();
}

// Checks in two steps: first the whole sale with one procedure, then each serial row with another.
// The first objection ends it with false, and nothing tells the caller which number it was.
bool TdmKELV::ValidateSerialNos(const QString &store, const QString &ctrNo, const QString &saleFlag, int transNo) {
    TQuery &q = qrytemp;
    CloseOnExit closer(q);
    q.Close();
    q.SetSQL(QStringLiteral(" Select * from PRCVALIDATESN( :store , :ctr , :trans ) "));
    q.ParamByName(QStringLiteral("store"))->SetAsString(store);
    q.ParamByName(QStringLiteral("ctr"))->SetAsString(ctrNo);
    q.ParamByName(QStringLiteral("trans"))->SetAsInteger(transNo);
    q.Open();
    // This procedure answers with rows only when it objects, so an empty result is the good one;
    // for PRC_VLD_SN below it is the reverse.
    if (!q.IsEmpty()) return false;
    // The same query object serves the second step, so it is closed before it gets new SQL.
    q.Close();

    q.SetSQL(QStringLiteral("Select * from Pos_SubDtl Where sd_Store = :store and sd_CtrNo = :ctr "
                            "and sd_TransNo = :trans and sd_Type = 'SNI'") +
             kSubDtlOrder);
    q.ParamByName(QStringLiteral("store"))->SetAsString(store);
    q.ParamByName(QStringLiteral("ctr"))->SetAsString(ctrNo);
    q.ParamByName(QStringLiteral("trans"))->SetAsInteger(transNo);
    q.Open();
    // A sale without serial rows passes before the customer module is asked for, so it can be
    // concluded while that module is not running.
    if (q.IsEmpty()) return true;

    RequireCustomerModule();
    TQuery &vld = dmFCustomer->qryTempStk;
    // A second query is needed because q stays open on the serial rows while each one is checked.
    // The guard closes it on the early return in the loop too.
    CloseOnExit vldCloser(vld);
    for (q.First(); !q.Eof(); q.Next()) {
        QString link = Text(q, "SD_HMPLULINKID");
        if (link.trimmed().isEmpty()) link = Text(q, "SD_PLULINKID");
        // Passed on as text with its sign, while the direction goes separately as T for above zero
        // and F otherwise, the same test as in UpdateSerialNo.
        const QString qty = Text(q, "SD_QTY");
        vld.Close();
        vld.SetSQL(QStringLiteral(" Select * from PRC_VLD_SN ( :process , :store , :link , :sn , :qty , :chkexist ,\n"
                                  " :out ,\n"
                                  " :normalsale , :chkheld ) "));
        vld.ParamByName(QStringLiteral("process"))->SetAsString(QStringLiteral("NM"));
        vld.ParamByName(QStringLiteral("store"))->SetAsString(store);
        vld.ParamByName(QStringLiteral("link"))->SetAsString(link);
        vld.ParamByName(QStringLiteral("sn"))->SetAsString(Text(q, "SD_SN"));
        vld.ParamByName(QStringLiteral("qty"))->SetAsString(qty);
        vld.ParamByName(QStringLiteral("chkexist"))->SetAsString(QStringLiteral("T"));
        vld.ParamByName(QStringLiteral("out"))
            ->SetAsString(Float(q, "SD_QTY") > 0 ? QStringLiteral("T") : QStringLiteral("F"));
        // The caller's flag is handed over as it is; this function does not look at its value.
        vld.ParamByName(QStringLiteral("normalsale"))->SetAsString(saleFlag);
        vld.ParamByName(QStringLiteral("chkheld"))->SetAsString(QStringLiteral("T"));
        vld.Open();
        // The stock database always answers one row; no answer is no
        // clearance.
        if (vld.IsEmpty() || !vld.Fields(0)->AsString().trimmed().isEmpty()) return false;
        // Closed on each round so that the next serial number starts from a closed query.
        vld.Close();
    }
    // Reached when each serial row got an answer whose first field was blank.
    return true;
}
