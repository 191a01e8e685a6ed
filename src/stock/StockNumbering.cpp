#include "stock/StockNumbering.h"

#include "platform/Errors.h"
#include "platform/data/Database.h"
#include "platform/ui/UiService.h"

namespace {

constexpr qint64 kLastNumber = 9999999999LL;

QString TenDigits(qint64 n) { return QString::number(n).rightJustified(10, QLatin1Char('0')); }

} // namespace

QString StockRefNoAfter(const QString &stored) {
    const QString text = stored.trimmed();
    if (text.isEmpty()) return TenDigits(1);
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (!ok) return QString();
    return TenDigits(n >= kLastNumber || n < 0 ? 1 : n + 1);
}

QString NextStockRefNo(TDatabase &stock, const QString &store, const QString &type) {
    // The next number is worked out by the engine from the row as it stands
    // when the statement holds it, so the read, the raise and the write are
    // one step that a second counter waits for.
    static const QString kDraw = QStringLiteral(
        "MERGE INTO STK_REFERENCE R "
        "USING (SELECT CAST(? AS VARCHAR(20)) AS STORE_FROM, CAST(? AS VARCHAR(20)) AS DOC FROM RDB$DATABASE) S "
        "ON R.S_STORE_FROM = S.STORE_FROM AND R.S_DOCUMENT = S.DOC "
        "WHEN MATCHED THEN UPDATE SET S_REFNO = LPAD(CAST(CASE "
        "WHEN TRIM(COALESCE(R.S_REFNO, '')) = '' THEN 1 "
        "WHEN CAST(TRIM(R.S_REFNO) AS BIGINT) >= 9999999999 OR CAST(TRIM(R.S_REFNO) AS BIGINT) < 0 THEN 1 "
        "ELSE CAST(TRIM(R.S_REFNO) AS BIGINT) + 1 END AS VARCHAR(10)), 10, '0') "
        "WHEN NOT MATCHED THEN INSERT (S_STORE_FROM, S_DOCUMENT, S_REFNO) VALUES (S.STORE_FROM, S.DOC, '0000000001')");
    static const QString kRead =
        QStringLiteral("Select S_REFNO From STK_REFERENCE Where S_STORE_FROM = ? and S_DOCUMENT = ?");
    const bool own = !stock.InTransaction();
    constexpr int kTries = 20;
    for (int attempt = 1;; ++attempt) {
        try {
            if (own) stock.StartTransaction();
            stock.ExecSQL(kDraw, {store, type});
            // The row is this transaction's own until it ends: the number
            // read back is the one just written.
            const QString number = stock.SelectValue(kRead, {store, type}).toString().trimmed();
            if (number.size() != 10) throw EDatabaseError(QStringLiteral("No reference number was stored."));
            if (own) stock.Commit();
            return number;
        } catch (const EPosError &e) {
            if (own && stock.InTransaction()) {
                try {
                    stock.Rollback();
                } catch (const std::exception &) {
                    // The failure below is the one to tell.
                }
            }
            if (own && attempt < kTries && LostFirstInsert(e.Message())) continue;
            ui::ShowError(e.Message());
            return QString();
        }
    }
}

QString StockDocumentKey(const QString &store, const QString &type, const QString &refNo) {
    return store + QLatin1Char('-') + type + QLatin1Char('-') + refNo + QLatin1Char('-') + store;
}
