// Suspending a sale, recalling it on this or another counter, and the
// deposit step of the customer-payment tender screen.
#include "platform/Latin1.h"
#include "sale/dm_KElv.h"
#include "sale/SaleWrite.h"
#include "sale/dm_NewSalesDisc.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/ui/UiService.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Parks the open sale as a suspended bill, brings such a bill back under this counter's numbers,
// and books a deposit on a sale. SuspendSale and UpdateDepositPaid fill the header, store the sale
// through WriteSale and only then run their stored procedures on it. RecallSale starts from the
// current record of tblRecall: a bill of this counter is just looked up, while one from another
// counter is claimed, re-keyed and closed at its source inside one TSaleWrite. The counter row in
// qryCounter supplies the new numbers and is moved on in that same transaction.
constexpr int kMemoLimit = 32000;

// A failed step of a recall: thrown inside the transaction, reported after
// the rollback.
struct RecallStepFailed {
    // Shown to the cashier inside the text built by RecallRollback.
    QString step;
    // The underlying error text. The message box does not show it; it travels on only when raise
    // is set, as the text of the EDatabaseError.
    QString cause;
    bool raise; // the caller gets the error too
};

} // namespace

// Builds the message only and undoes nothing. When a handler in RecallSale calls it, the
// TSaleWrite declared inside the try block has already been destroyed, so the box does not wait on
// an open write.
QString TdmKELV::RecallRollback(const QString &step) {
    return QStringLiteral("Recall Fail on :") + step + QLatin1Char('\n') +
           QStringLiteral("Please Contact Your Program Vendor !");
}

// Shared by three callers: a recall marks the source bill "SO" with flag "T", a suspend marks the
// sale "SP" with flag "F", and a deposit suspend passes an empty flag. The procedure object is
// shared too, so each of its five parameters is set on every run and no value of the call before
// remains.
void TdmKELV::RunSetStatus(const QString &store, const QString &ctrNo, int transNo, const QString &status,
                           const QString &completeFlag) {
    spSetStatus.ParamByName(S("ISTORE"))->SetAsString(store);
    spSetStatus.ParamByName(S("ICTRNO"))->SetAsString(ctrNo);
    spSetStatus.ParamByName(S("ITRANSNO"))->SetAsInteger(transNo);
    spSetStatus.ParamByName(S("ISTATUS"))->SetAsString(status);
    spSetStatus.ParamByName(S("ICOMPLETEFLG"))->SetAsString(completeFlag);
    spSetStatus.ExecProc();
}

// Returns true when the bill is now a sale of this counter and false when the recall was refused
// or failed with a message. A failed payment copy shows its message and then also throws
// EDatabaseError, so callers must expect both. EAbort passes through without a message.
bool TdmKELV::RecallSale() {
    // The transaction and receipt numbers read below become the recalled bill's key, so the
    // counter row is fetched again instead of relying on an earlier read.
    qryCounter.Close();
    qryCounter.Open();
    // A destructor does this so that each return and each exception leaves the append table closed
    // and the counter row freshly read. It is declared outside the try block and therefore runs
    // after the TSaleWrite has ended. Errors are swallowed because an exception leaving a
    // destructor would end the program.
    struct Cleanup {
        TdmKELV *m;
        ~Cleanup() {
            try {
                m->tblRecallAppend.Close();
                m->qryCounter.Close();
                m->qryCounter.Open();
            } catch (const std::exception &) {
                // Reopened at the next sale.
            }
        }
    } cleanup{this};
    if (qryCounter.IsEmpty()) {
        ui::ShowError(QStringLiteral("Counter Not Setup Yet !"));
        return false;
    }
    const QString store = CounterStore();
    const QString ctr = qryCounter.FieldByName(S("CTR_CODE"))->AsString();
    const int newTrans = qryCounter.FieldByName(S("CTR_TRANSNO"))->AsInteger();
    const int newRcpt = qryCounter.FieldByName(S("CTR_RCPTNO"))->AsInteger();
    auto r = [this](const char *f) { return tblRecall.FieldByName(S(f)); };
    // The source key is kept as stored, without trimming, because it goes back into Locate and the
    // SQL below as a key value. Trimming is done just for the comparison with this counter.
    const QString srcStore = r("SALES_STORE")->AsString();
    const QString srcCtr = r("SALES_CTRNO")->AsString();
    const int srcTrans = r("SALES_TRANSNO")->AsInteger();
    const int srcRcpt = r("SALES_RCPTNO")->AsInteger();
    const QString srcOper = r("SALES_OPERID")->AsString();

    // A bill suspended on this very counter already has the right keys. It keeps its numbers, no
    // row is copied and the counter does not advance; the sale table is simply placed on it.
    if (srcStore.trimmed().compare(store, Qt::CaseInsensitive) == 0 &&
        srcCtr.trimmed().compare(ctr.trimmed(), Qt::CaseInsensitive) == 0) {
        // A miss can mean that the loaded rows are older than the bill, so the table is read again
        // before the second search.
        if (!tblSales.Locate(S("SALES_STORE;SALES_CTRNO;SALES_TRANSNO"), QVariantList{srcStore, srcCtr, srcTrans})) {
            tblSales.Refresh();
            tblSales.Locate(S("SALES_STORE;SALES_CTRNO;SALES_TRANSNO"), QVariantList{srcStore, srcCtr, srcTrans});
        }
        tblSales.Refresh();
        return true;
    }

    TDatabase &db = *tblSales.Database();
    // Nothing further down re-keys POS_PAYMENT_EFT, so a bill with such rows would be parted from
    // them. The check comes before the transaction and before the bill is claimed, so a refusal
    // has nothing to undo.
    if (db.SelectValue(QStringLiteral("Select count(*) from POS_PAYMENT_EFT Where EFT_STORE = ? and EFT_CTRNO = ? "
                                      "and EFT_TRANSNO = ?"),
                       {srcStore, srcCtr, srcTrans})
            .toInt() > 0) {
        ui::ShowError(QStringLiteral("Unable Recall Bill Consist Of EFT Payment !\r\nSystem Abort !"));
        return false;
    }

    // Both lists run store, counter, transaction, and newKeys + srcKeys matches statements that
    // name the SET columns first and the WHERE columns second. Moving transaction 40 of counter 02
    // to transaction 57 of counter 03 binds store, 03, 57, store, 02, 40.
    const QVariantList newKeys = {store, ctr, newTrans};
    const QVariantList srcKeys = {srcStore, srcCtr, srcTrans};
    try {
        // One write of the sale: the bill moves whole, with this counter's
        // numbers, or not at all; a failure puts the counter row back as it
        // was. The recall function has dropped what the sale held unwritten,
        // so the sale's rows it writes are the counter's numbers.
        TSaleWrite write(*this, {&db});
        // Take the bill first: of two counters recalling it at once only one
        // finds it still suspended; the other is refused and changes nothing.
        int taken = 0;
        try {
            taken = db.ExecSQL(QStringLiteral("Update POS_SALES set SALES_COMPLETE = 'T' where SALES_STORE = ? and "
                                              "SALES_CTRNO = ? and SALES_TRANSNO = ? and SALES_STATUS = 'SP' and "
                                              "coalesce(SALES_COMPLETE, 'F') <> 'T'"),
                               srcKeys);
        } catch (const EDatabaseError &) {
            taken = 0; // another counter holds the bill in its transaction
        }
        // The list on screen still offers a bill that is gone, so it is read again before
        // returning.
        if (taken == 0) {
            write.Fail();
            ui::ShowError(QStringLiteral("Bill Already Recalled By Another Counter !"));
            tblSalesSdw.Refresh();
            return false;
        }

        // The re-keyed header.
        try {
            // The table's filter matches no stored row, so it opens empty; closing it first drops
            // whatever an earlier recall left in it.
            tblRecallAppend.Close();
            tblRecallAppend.Open();
            tblRecallAppend.Append();
            auto a = [this](const QString &f) { return tblRecallAppend.FieldByName(f); };
            // Values are matched by field name, not by position, so the two tables may differ in
            // column order. Calculated fields and fields the target lacks are passed over.
            for (int i = 0; i < tblRecall.FieldCount(); ++i) {
                TField *src = tblRecall.Fields(i);
                if (src->IsCalculated()) continue;
                if (TField *dst = tblRecallAppend.FindField(src->FieldName())) dst->SetValue(src->Value());
            }
            // These assignments must follow the copy loop, which has just filled the same fields
            // with the source's values.
            a(S("SALES_STORE"))->SetAsString(store);
            a(S("SALES_CTRNO"))->SetAsString(ctr);
            a(S("SALES_TRANSNO"))->SetAsInteger(newTrans);
            a(S("SALES_OPERID"))->SetAsString(SysUtil ? SysUtil->UserID : QString());
            a(S("SALES_DATETIME"))->SetAsDateTime(Clock::Now());
            a(S("SALES_RCPTNO"))->SetAsInteger(newRcpt);
            a(S("SALES_SHIFT"))->SetAsString(SysUtil ? SysUtil->ShiftCode : QString());
            a(S("SALES_COMPLETE"))->SetAsString(S("F"));
            // The SALES_STR_ fields keep where the bill came from. They are the new header's only
            // link back once its own key has changed.
            a(S("SALES_STR_STORE"))->SetAsString(srcStore);
            a(S("SALES_STR_CTRNO"))->SetAsString(srcCtr);
            a(S("SALES_STR_TRANSNO"))->SetAsInteger(srcTrans);
            a(S("SALES_STR_OPERID"))->SetAsString(srcOper);
            a(S("SALES_STR_DATETIME"))->SetValue(r("SALES_DATETIME")->Value());
            a(S("SALES_STR_RCPTNO"))->SetAsInteger(srcRcpt);
            // The buffer's lines carry the sale's key between carets. With store 01, "^01^02^40^"
            // becomes "^01^03^57^"; the closing and opening carets keep 40 from matching inside
            // 140.
            const QString from = QStringLiteral("^%1^%2^%3^").arg(srcStore.trimmed(), srcCtr.trimmed()).arg(srcTrans);
            const QString to = QStringLiteral("^%1^%2^%3^").arg(store.trimmed(), ctr.trimmed()).arg(newTrans);
            a(S("SALES_ONLINEBUFF"))->SetAsString(r("SALES_ONLINEBUFF")->AsString().replace(from, to));
            tblRecallAppend.Post();
        } catch (const EAbort &) {
            throw;
        } catch (const std::exception &e) {
            // With raise off, the cashier reads which step failed and the caller just gets false.
            throw RecallStepFailed{S("Apending Sales"), QString::fromUtf8(e.what()), false};
        }

        // Lines, sub-details and promotion rows move to the new keys.
        db.ExecSQL(S(" Update Pos_SalesDtl set sdtl_Store = ?, sdtl_CtrNo = ?, sdtl_TransNo = ? where sdtl_Store = ? "
                     "and sdtl_CtrNo = ? and sdtl_TransNo = ?"),
                   newKeys + srcKeys);
        // Lines and sub-details are updated in place, so apart from the key they stay as they
        // were. An error here is not wrapped as a step; the general handler below reports the
        // database's own text.
        db.ExecSQL(S(" Update Pos_SubDtl set sd_Store = ?, sd_CtrNo = ?, sd_TransNo = ? where sd_Store = ? and "
                     "sd_CtrNo = ? and sd_TransNo = ?"),
                   newKeys + srcKeys);
        db.ExecSQL(S(" Update PRCS_PROMOTION set PM_STORE = ?, PM_CTRNO = ?, PM_TRANSNO = ? where PM_STORE = ? and "
                     "PM_CTRNO = ? and PM_TRANSNO = ?"),
                   newKeys + srcKeys);
        TdmNewSalesDisc::RekeyWork(db, newKeys, srcKeys);

        // The payments are copied, marked as carried into this sale.
        {
            const auto &info = db.GetTableInfo(S("POS_PAYMENT"));
            QSqlQuery src(db.Connection());
            src.setForwardOnly(true);
            src.prepare(S("Select * from Pos_Payment Where Pymt_Store = ? and Pymt_CtrNo = ? and Pymt_TransNo = ?"));
            for (const QVariant &v : srcKeys) src.addBindValue(v);
            if (!src.exec()) throw RecallStepFailed{S("Apending Payment"), src.lastError().text(), true};
            // The rows are read to the end before the first insert, because the inserts go into
            // the table being read.
            std::vector<QVariantList> rows;
            const QSqlRecord rec = src.record();
            while (src.next()) {
                QVariantList row;
                for (int i = 0; i < rec.count(); ++i) row << src.value(i);
                rows.push_back(row);
            }
            for (const QVariantList &row : rows) {
                // The key columns are listed first with this counter's values, so the contains
                // test below skips the source's own key. cols and values must grow together:
                // position n of one belongs to position n of the other.
                QStringList cols = {S("PYMT_STORE"), S("PYMT_CTRNO"), S("PYMT_TRANSNO")};
                QVariantList values = newKeys;
                for (int i = 0; i < rec.count(); ++i) {
                    const QString name = rec.fieldName(i).toUpper();
                    if (cols.contains(name)) continue;
                    const TDatabase::ColumnInfo *col = nullptr;
                    for (const auto &c : info.columns)
                        if (c.name.compare(name, Qt::CaseInsensitive) == 0) col = &c;
                    // A computed column cannot be given a value in an INSERT, so it is left out,
                    // as is a column the table description does not know.
                    if (!col || col->computed) continue;
                    // The row's value is kept unless a case below replaces it. "SI" marks a
                    // carried payment, and FinaliseSale later leaves that status alone. A text
                    // memo is cut to kMemoLimit, so 40,000 characters arrive as 32,000.
                    QVariant v = row.value(i);
                    if (name == QLatin1String("PYMT_STATUS"))
                        v = S("SI");
                    else if (name == QLatin1String("PYMT_STR_STORE"))
                        v = srcStore;
                    else if (name == QLatin1String("PYMT_STR_CTRNO"))
                        v = srcCtr;
                    else if (name == QLatin1String("PYMT_RCPTNO"))
                        v = newRcpt;
                    else if (name == QLatin1String("PYMT_STR_TRANSNO"))
                        v = srcTrans;
                    else if (name == QLatin1String("PYMT_STR_RCPTNO"))
                        v = srcRcpt;
                    else if (col->fbType == 261 && col->subType == 1 && !v.isNull())
                        v = v.toString().left(kMemoLimit);
                    else if (col->fbType == 261)
                        continue; // binary columns stay behind
                    cols << name;
                    values << v;
                }
                QStringList marks;
                for (int i = 0; i < cols.size(); ++i) marks << S("?");
                const QString sql = S("INSERT INTO Pos_Payment (") + cols.join(S(" , ")) + S(") VALUES (") +
                                    marks.join(S(" , ")) + S(")");
                try {
                    db.ExecSQL(sql, values);
                } catch (const std::exception &e) {
                    // The statement is added to the step's name because its column list depends on
                    // the table, and the text alone would not tell which insert was refused.
                    throw RecallStepFailed{S("Apending Payment") + QLatin1Char('\n') + sql, QString::fromUtf8(e.what()),
                                           true};
                }
            }
        }

        // The source bill is marked as moved.
        try {
            RunSetStatus(srcStore, srcCtr, srcTrans, S("SO"), S("T"));
        } catch (const std::exception &e) {
            throw RecallStepFailed{S("Updating Old Bill !"), QString::fromUtf8(e.what()), false};
        }

        // This counter's numbers move on with the bill, in the same transaction.
        qryCounter.Edit();
        // If the bill took receipt 120 and transaction 57, the row moves on to 121 and 58. Post
        // only changes the cached row; WriteRows sends it, and Commit makes it final together with
        // the bill.
        qryCounter.FieldByName(S("CTR_RCPTNO"))->SetAsInteger(newRcpt + 1);
        qryCounter.FieldByName(S("CTR_TRANSNO"))->SetAsInteger(newTrans + 1);
        qryCounter.Post();
        write.WriteRows(false);
        write.Commit();
    } catch (const RecallStepFailed &f) {
        // The message comes before the throw, so the cashier is told even when the caller handles
        // the error silently.
        ui::ShowError(RecallRollback(f.step));
        if (f.raise) throw EDatabaseError(f.cause);
        return false;
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        ui::ShowError(RecallRollback(QString::fromUtf8(e.what())));
        return false;
    }
    qryCounter.Close();
    qryCounter.Open();
    tblSales.Refresh();
    // The bill is committed by now. Not finding it is reported as information, and the recall
    // still counts as done.
    if (!tblSales.Locate(S("Sales_Store;Sales_CtrNo;Sales_TransNo"), QVariantList{store, ctr, newTrans}))
        ui::ShowInfo(QStringLiteral("Sales Record Not Found !"));
    ClearTaxExemptActions();
    tblSalesSdw.Refresh();
    return true;
}

// Stores the sale under its own number and then marks it "SP", which puts it on the store's recall
// list. The line table is moved to its last row to learn the highest sequence number, so the
// cursor does not stay where it was.
void TdmKELV::SuspendSale() {
    auto h = [this](const char *f) { return tblSales.FieldByName(S(f)); };
    const int transNo = h("SALES_TRANSNO")->AsInteger();
    int lastSeq = 0;
    if (!TblSalesDtl.IsEmpty()) {
        TblSalesDtl.Last();
        lastSeq = TblSalesDtl.FieldByName(S("SDTL_SEQNO"))->AsInteger();
    }
    QStringList lines;
    GetOnlineStkLines(QString::number(transNo), lastSeq, lines);
    PutHeaderInEdit();
    // Must be false before WriteSale: WriteSaleRows would otherwise store the bill as completed,
    // and the recall list leaves completed bills out.
    m_paidInFull = false;
    h("SALES_SUSPENDDATE")->SetAsDateTime(Clock::Now());
    h("SALES_COMPLETE")->SetAsString(S("F"));
    h("SALES_ONLINEBUFF")->SetAsString(lines.join(QLatin1Char('\n')));
    // Payment rows not written yet are dropped with the screen's entry.
    tblsPymt.CancelUpdates();
    tblsPymt.Close();
    tblsPymt.Open();
    WriteSale();
    // The procedure finds the bill by its key, so the header has to be in the database first.
    // WriteSale has already committed at this point, which makes the status a step of its own.
    RunSetStatus(CounterStore(), CounterCode(), transNo, S("SP"), S("F"));
    TblSalesDtl.Refresh();
    tblSales.Refresh();
    TenderView().ClosePaymentScreen();
}

// The procedure's parameters are filled before the header is touched, but it is run only after
// WriteSale. ISTATUS therefore carries the status the sale had before this deposit, not the one
// passed in.
void TdmKELV::UpdateDepositPaid(const QString &status, Currency depositPaid) {
    auto h = [this](const char *f) { return tblSales.FieldByName(S(f)); };
    const int transNo = h("SALES_TRANSNO")->AsInteger();
    int lastSeq = 0;
    if (!TblSalesDtl.IsEmpty()) {
        TblSalesDtl.Last();
        lastSeq = TblSalesDtl.FieldByName(S("SDTL_SEQNO"))->AsInteger();
    }
    spUpdPaid.ParamByName(S("ISTORE"))->SetAsString(CounterStore());
    spUpdPaid.ParamByName(S("ICTRNO"))->SetAsString(h("SALES_CTRNO")->AsString());
    spUpdPaid.ParamByName(S("ITRANSNO"))->SetAsInteger(transNo);
    spUpdPaid.ParamByName(S("IDEPAMT"))->SetAsFloat(Rounded(DepositAmount).ToDouble());
    spUpdPaid.ParamByName(S("IDEPAMT2"))->SetAsFloat(Rounded(DepositAmount2).ToDouble());
    spUpdPaid.ParamByName(S("IDEPPAID"))->SetAsFloat(depositPaid.ToDouble());
    spUpdPaid.ParamByName(S("ISPLINK"))->SetAsInteger(SplitLink);
    spUpdPaid.ParamByName(S("ISPLINK2"))->SetAsInteger(SplitLink2);
    spUpdPaid.ParamByName(S("ISTATUS"))->SetAsString(h("SALES_STATUS")->AsString());
    QStringList lines;
    GetOnlineStkLines(QString::number(transNo), lastSeq, lines);
    PutHeaderInEdit();
    m_paidInFull = false;
    h("SALES_STATUS")->SetAsString(status);
    h("SALES_DATETIME")->SetAsDateTime(Clock::Now());
    h("SALES_ONLINEBUFF")->SetAsString(lines.join(QLatin1Char('\n')));
    WriteSale();
    spUpdPaid.ExecProc();
    // Only a suspend, in either letter case, needs the status procedure and fresh lines; other
    // statuses are stored with the header alone.
    if (status.compare(QLatin1String("SP"), Qt::CaseInsensitive) == 0) {
        RunSetStatus(CounterStore(), CounterCode(), transNo, status, QString());
        TblSalesDtl.Refresh();
    }
    tblSales.Refresh();
    // FinaliseSale adds DepositAmount to SALES_DEPAMT. Left at 20 after this call, it would turn a
    // stored deposit of 50 into 70.
    DepositAmount = Currency();
}

// Abort raises the silent exception, so the calling function stops without a second message after
// the one shown here.
void TdmKELV::CheckNotLoanSale() {
    if (tblSales.FieldByName(S("SALES_STATUS"))->AsString() == QLatin1String("LO")) {
        ui::ShowError(QStringLiteral("Function Not Allow For Loan Out !"));
        Abort();
    }
}
