/*
 * Shows and overwrites the numbers from which the logged-in counter takes its next sale, receipt
 * and Z reading. A change reads the counter's row, finds the highest numbers already used, checks
 * the typed entry against them and asks for confirmation. Only then are the row and its audit-roll
 * line written in one transaction. Every refusal or failure caught on the way ends with false
 * before the commit, so the row stays as it was.
 */
#include "setup/CounterDetail.h"

#include "devices/TillContext.h"
#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "platform/ui/UiService.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QRegularExpression>

namespace {

// max() over no rows yields one null value, which becomes 0 here. A counter without sales or
// closed days therefore has 0 as its highest used number, and 1 is the first number it can be
// given.
qint64 CdMax(TDatabase &db, const QString &sql, const QVariantList &params) {
    const QVariant v = db.SelectValue(sql, params);
    return v.isNull() ? 0 : v.toLongLong();
}

// A typed number that the counter would hand out again, or that is no
// number at all: the message to show, empty when it is good.
QString CdRefusal(const QString &label, const QString &typed, qint64 highestUsed, qint64 *value) {
    // The caller's value is set only on acceptance; after a refusal it keeps what it held.
    const std::optional<qint64> n = ParseCounterNumber(typed);
    if (!n) return label + QStringLiteral(" \"") + typed.trimmed() + QStringLiteral("\" is not a whole number !");
    // Equal is refused as well as lower, because the highest number is itself used: with 120 as
    // the highest, 120 is refused and 121 is accepted.
    if (*n <= highestUsed)
        return label + QStringLiteral(" ") + QString::number(*n) + QStringLiteral(" Refused !\r\nThe highest ") +
               label + QStringLiteral(" this counter has used is ") + QString::number(highestUsed) +
               QStringLiteral(".");
    *value = *n;
    return QString();
}

} // namespace

std::optional<qint64> ParseCounterNumber(const QString &text) {
    static const QRegularExpression whole(QStringLiteral("^-?[0-9]+$"));
    const QString t = text.trimmed();
    // The pattern is stricter than toInt, which would also take a leading plus sign. Only ASCII
    // digits with an optional minus sign pass.
    if (!whole.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const int n = t.toInt(&ok); // the columns are 32-bit integers
    // Digits alone do not make a good number: 2147483647 still fits, 2147483648 matches the
    // pattern but overflows and is turned away here.
    if (!ok) return std::nullopt;
    return n;
}

TCounterDetail::TCounterDetail(TdmFBackEnd &backEnd, QString store, QString counter, QString user)
    : m_backEnd(backEnd), m_store(std::move(store)), m_counter(std::move(counter)), m_user(std::move(user)) {}

// The codes are trimmed once here, and the same trimmed values select the counter in every query
// and in the update.
TCounterDetail TCounterDetail::Of(const TTillContext &till) {
    return TCounterDetail(till.BackEnd, till.System.StoreCode.trimmed(), till.System.CounterCode.trimmed(),
                          till.System.UserID.trimmed());
}

// The values are picked by position, so the order of the selected columns and the indexes below
// must change together. A null column reads as 0 or as empty text.
std::optional<TCounterRow> TCounterDetail::Read() {
    const QVariantList row = m_backEnd.DBGavo.SelectKeptRow(
        QStringLiteral("Select CTR_CODE, CTR_DESC, CTR_TRANSNO, CTR_RCPTNO, CTR_PREFIX_RCPTNO, CTR_ZCTRNO "
                       "From POS_COUNTER Where CTR_STORE = ? and CTR_CODE = ?"),
        {m_store, m_counter});
    if (row.isEmpty()) return std::nullopt;
    TCounterRow r;
    r.Code = row.value(0).toString().trimmed();
    r.Description = row.value(1).toString().trimmed();
    r.TransNo = row.value(2).toLongLong();
    r.RcptNo = row.value(3).toLongLong();
    r.Prefix = row.value(4).toString().trimmed();
    r.ZCount = row.value(5).toLongLong();
    return r;
}

TCounterUsed TCounterDetail::HighestUsed() {
    // The numbers come from the counter row and are used up by the sales
    // written with them; the day end copies those to the stock database and
    // clears them from the front, so both are looked at.
    const QVariantList counter{m_store, m_counter};
    TCounterUsed used;
    // The maximum is carried from one database to the next. With 350 in the stock database and a
    // front already cleared, the front gives 0 and the result is still 350.
    for (TDatabase *db : {&m_backEnd.DBGavo, &m_backEnd.dbGavStkData}) {
        used.TransNo = std::max(
            used.TransNo,
            CdMax(*db,
                  QStringLiteral("Select max(SALES_TRANSNO) From POS_SALES Where SALES_STORE = ? and SALES_CTRNO = ?"),
                  counter));
        used.RcptNo = std::max(
            used.RcptNo,
            CdMax(*db,
                  QStringLiteral("Select max(SALES_RCPTNO) From POS_SALES Where SALES_STORE = ? and SALES_CTRNO = ?"),
                  counter));
    }
    // A Z number is used once its day is closed: the closing record and the
    // counter audit keep it.
    used.ZCount = std::max(
        CdMax(m_backEnd.dbGavStkData,
              QStringLiteral("Select max(CI_RESETNO) From POS_CLOSEINFO Where CI_STORE = ? and CI_CTRNO = ?"), counter),
        CdMax(m_backEnd.dbFrontPosCtr,
              QStringLiteral("Select max(AUD_ZCTRNO) From CTRAUDIT Where AUD_STORE = ? and AUD_CODE = ?"), counter));
    return used;
}

bool TCounterDetail::Change(const TCounterEntry &entry) {
    std::optional<TCounterRow> old;
    TCounterUsed used;
    try {
        old = Read();
        if (!old) {
            ui::ShowError(QStringLiteral("Counter Not Setup Yet !"));
            return false;
        }
        used = HighestUsed();
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return false;
    }
    qint64 transNo = 0, rcptNo = 0, zCount = 0;
    // All three checks run before the loop starts, and the first refusal in this order is the one
    // shown. The parsed numbers are used only after none was refused.
    for (const QString &refusal : {CdRefusal(QStringLiteral("Trans. No."), entry.TransNo, used.TransNo, &transNo),
                                   CdRefusal(QStringLiteral("Rcpt. No."), entry.RcptNo, used.RcptNo, &rcptNo),
                                   CdRefusal(QStringLiteral("Z Count"), entry.ZCount, used.ZCount, &zCount)}) {
        if (refusal.isEmpty()) continue;
        ui::ShowError(refusal);
        return false;
    }
    // An empty prefix is allowed and clears the one in the row.
    const QString prefix = entry.Prefix.trimmed();
    if (prefix.size() > 1) {
        ui::ShowError(QStringLiteral("Rcpt. Prefix is one character at most !"));
        return false;
    }
    if (ui::MessageBox(QStringLiteral("Are you sure want to [CHANGE]?"), ui::MsgType::Information,
                       ui::mbYes | ui::mbNo) != ui::mbYes)
        return false;

    // Each arg call fills the lowest marker left, so the calls must follow the numbering. They act
    // on the last literal only, so a percent sign in the user ID is not taken for a marker.
    const QString line = QStringLiteral("Counter Detail [CHANGE] by ") + m_user + QStringLiteral("\r\n") +
                         QStringLiteral("Trans. No. %1 To %2, Rcpt. No. %3 To %4, Rcpt. Prefix \"%5\" To \"%6\", "
                                        "Z Count %7 To %8")
                             .arg(old->TransNo)
                             .arg(transNo)
                             .arg(old->RcptNo)
                             .arg(rcptNo)
                             .arg(old->Prefix, prefix)
                             .arg(old->ZCount)
                             .arg(zCount);
    try {
        TTransaction tx(m_backEnd.DBGavo);
        const int changed = m_backEnd.DBGavo.ExecSQL(
            QStringLiteral("Update POS_COUNTER Set CTR_TRANSNO = ?, CTR_RCPTNO = ?, CTR_PREFIX_RCPTNO = ?, "
                           "CTR_ZCTRNO = ? Where CTR_STORE = ? and CTR_CODE = ?"),
            {transNo, rcptNo, prefix, zCount, m_store, m_counter});
        // The row may have gone since it was read. Throwing here skips both the audit-roll line
        // and the commit.
        if (changed != 1) throw EPosError(QStringLiteral("Counter Not Setup Yet !"));
        // The line joins the change: both stand or neither does.
        m_backEnd.WriteAuditRoll(line);
        tx.Commit();
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return false;
    } catch (const EAbort &) {
        return false;
    }
    ui::ShowInfo(QStringLiteral("Counter Detail [CHANGE]"));
    return true;
}
