// Recovery of transactions left prepared between the two phases of a commit
// over several databases (TDistributedTransaction). Each prepared part keeps
// a description naming every database of the transaction and the number of
// its part there; what became of those parts decides, the same way in every
// database: committed where any part committed, rolled back where none did.
//
// The second phase starts only once every part is prepared, so a part whose
// commit had begun was meant to commit, and so were all the others. The
// engine shows that moment: its commit of a prepared part first removes the
// part's description, then marks the part committed; a process killed in
// between leaves the part in limbo without a description. This program
// prepares every part with one, so such a part was being committed. A part
// the recovery itself was finishing keeps its description with the outcome
// it was given.
#include "platform/data/Database.h"
#include "platform/data/FbDriver.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <map>

namespace {

struct TPart {
    QString path;
    qint64 number = -1;
};

// The description's layout is the one the engine's own two-phase commit and
// gfix use: a version byte, then items of a code byte, a length byte and the
// value; a database path is followed by the number of its part.
std::vector<TPart> ParseDescription(const QByteArray &tdr) {
    std::vector<TPart> parts;
    if (tdr.isEmpty() || tdr[0] != 1) return parts;
    int i = 1;
    while (i + 2 <= tdr.size()) {
        const char item = tdr[i];
        const int len = static_cast<unsigned char>(tdr[i + 1]);
        if (i + 2 + len > tdr.size()) break;
        const QByteArray value = tdr.mid(i + 2, len);
        if (item == 2) {
            parts.push_back({QString::fromUtf8(value), -1});
        } else if (item == 3 && !parts.empty()) {
            qint64 n = 0;
            for (int b = len - 1; b >= 0; --b) n = (n << 8) | static_cast<unsigned char>(value[b]);
            parts.back().number = n;
        }
        i += 2 + len;
    }
    return parts;
}

TFbDriver *DriverOf(TDatabase *db) { return static_cast<TFbDriver *>(db->Connection().driver()); }

// A transaction its program still works on (a till of another counter
// between its two phases) belongs to a live attachment.
bool InProgress(TDatabase *db, qint64 number) {
    try {
        return db->SelectValue(QStringLiteral("select count(*) from MON$TRANSACTIONS where MON$TRANSACTION_ID = ?"),
                               {number})
                   .toInt() > 0;
    } catch (const std::exception &) {
        return false;
    }
}

using TState = TFbDriver::TTransactionState;

// What the database keeps of a part in limbo.
struct TLimboRecord {
    bool described = false; // its description is still there
    int outcome = 0;        // the outcome a recovery gave it (2 committed, 3 rolled back), 0 none yet
    QByteArray description;
};

TLimboRecord ReadRecord(TDatabase *db, qint64 number) {
    TLimboRecord r;
    const QVariantList row =
        db->SelectKeptRow(QStringLiteral("select RDB$TRANSACTION_STATE, RDB$TRANSACTION_DESCRIPTION from "
                                         "RDB$TRANSACTIONS where RDB$TRANSACTION_ID = ?"),
                          {number});
    if (row.isEmpty()) return r;
    r.described = true;
    r.outcome = row.value(0).toInt();
    r.description = row.value(1).toByteArray();
    return r;
}

// Whether a part in limbo was on its way to being committed: its commit had
// begun (the description gone) or a recovery decided so.
bool BeingCommitted(const TLimboRecord &r) { return !r.described || r.outcome == 2; }

// What became of a part in its database. A part resolved by the recovery
// keeps its row with the outcome; one committed by its program loses it.
TState PartState(TDatabase *db, qint64 number, const QList<qint64> &limbo) {
    if (limbo.contains(number)) {
        try {
            return BeingCommitted(ReadRecord(db, number)) ? TState::Committed : TState::Limbo;
        } catch (const std::exception &) {
            return TState::Unknown;
        }
    }
    try {
        const QVariant row = db->SelectValue(
            QStringLiteral("select RDB$TRANSACTION_STATE from RDB$TRANSACTIONS where RDB$TRANSACTION_ID = ?"),
            {number});
        if (row.toInt() == 2) return TState::Committed;
        if (row.toInt() == 3) return TState::RolledBack;
    } catch (const std::exception &) {}
    return DriverOf(db)->TransactionState(number);
}

// Where the open databases lie in the home folder, as its settings name
// them ("Data/FRONTPOS.FDB"). A part names its database by the path it had
// when it was prepared: once the home was moved or copied to another folder
// (a shop restores a home elsewhere), the parts are found by their place
// under the folder the home had then.
class THomePlaces {
public:
    THomePlaces(const std::map<QString, TDatabase *> &byPath, const QString &home) {
        if (home.isEmpty()) return;
        QStringList folders{QFileInfo(home).canonicalFilePath(), QDir::cleanPath(QDir(home).absolutePath())};
        folders.removeAll(QString());
        for (const auto &[path, db] : byPath) {
            for (const QString &folder : folders) {
                if (!path.startsWith(folder + QLatin1Char('/'))) continue;
                const QString place = path.mid(folder.size() + 1);
                m_placeOf[db] = place;
                m_byPlace[place] = db;
                break;
            }
        }
    }
    // The folder the home had when the part `number` of db was prepared, as
    // its description names it; empty when db is not in the home.
    QString HomeWhenPrepared(TDatabase *db, const std::vector<TPart> &parts, qint64 number) const {
        const auto own = m_placeOf.find(db);
        if (own == m_placeOf.end()) return QString();
        const QString tail = QLatin1Char('/') + own->second;
        for (const TPart &p : parts)
            if (p.number == number && p.path.endsWith(tail)) return p.path.chopped(tail.size());
        return QString();
    }
    // The open database at a part's place under that folder, or null.
    TDatabase *Find(const QString &path, const QString &homeThen) const {
        if (homeThen.isEmpty() || !path.startsWith(homeThen + QLatin1Char('/'))) return nullptr;
        const auto found = m_byPlace.find(path.mid(homeThen.size() + 1));
        return found == m_byPlace.end() ? nullptr : found->second;
    }

private:
    std::map<TDatabase *, QString> m_placeOf;
    std::map<QString, TDatabase *> m_byPlace;
};

} // namespace

std::vector<TDatabase::TLimboOutcome>
TDatabase::ResolveLimbo(const QList<TDatabase *> &databases, const QString &homeFolder,
                        const std::function<void(const TLimboOutcome &)> &onOutcome) {
    std::vector<TLimboOutcome> outcomes;
    // Each outcome is told as it is made: a recovery stopped halfway leaves
    // word of what it finished.
    auto tell = [&](const TLimboOutcome &o) {
        outcomes.push_back(o);
        if (onOutcome) onOutcome(o);
    };
    std::map<QString, TDatabase *> byPath;
    QList<TDatabase *> open;
    for (TDatabase *db : databases) {
        if (!db || !db->Connected() || open.contains(db)) continue;
        const QString path = DriverOf(db)->EnginePath();
        if (path.isEmpty() || byPath.count(path)) continue; // one database opened twice counts once
        byPath[path] = db;
        open << db;
    }
    const THomePlaces places(byPath, homeFolder);
    std::map<TDatabase *, QList<qint64>> limbo;
    for (TDatabase *db : open) {
        QString error;
        if (!DriverOf(db)->LimboTransactions(&limbo[db], &error)) {
            TLimboOutcome o;
            o.alias = db->AliasName();
            o.reason = QStringLiteral("cannot list its transactions in limbo: ") + error;
            tell(o);
        }
    }

    for (TDatabase *db : open) {
        for (qint64 number : limbo[db]) {
            TLimboOutcome o;
            o.alias = db->AliasName();
            o.transaction = number;
            // A till of another counter may be between its phases: it has a
            // moment to finish before its transaction counts as abandoned.
            auto stillInLimbo = [&] {
                QList<qint64> now;
                return DriverOf(db)->LimboTransactions(&now, nullptr) && now.contains(number);
            };
            bool live = InProgress(db, number);
            for (int i = 0; live && i < 30; ++i) {
                QThread::msleep(100);
                if (!stillInLimbo()) break;
                live = InProgress(db, number);
            }
            if (!stillInLimbo()) continue; // its program finished it meanwhile
            if (live) {
                o.reason = QStringLiteral("its program is still at work on it");
                tell(o);
                continue;
            }
            TLimboRecord record;
            try {
                record = ReadRecord(db, number);
            } catch (const std::exception &e) {
                o.reason = QString::fromUtf8(e.what());
                tell(o);
                continue;
            }
            const std::vector<TPart> parts = ParseDescription(record.description);
            const QString homeThen = places.HomeWhenPrepared(db, parts, number);
            // Its own commit had begun, or an earlier recovery had decided:
            // the decision stands whatever the other parts show.
            bool committed = BeingCommitted(record), unknown = false;
            const bool decided = committed || record.outcome == 3;
            if (!decided && parts.empty()) {
                o.reason = QStringLiteral("its description names none of its parts");
                tell(o);
                continue;
            }
            QString why;
            for (const TPart &p : parts) {
                if (decided) break;
                const auto atPath = byPath.find(p.path);
                TDatabase *other = atPath != byPath.end() ? atPath->second : places.Find(p.path, homeThen);
                if (other == db && p.number == number) continue;
                if (!other || p.number < 0) {
                    unknown = true;
                    why = QStringLiteral("its part in %1 is out of reach").arg(p.path);
                    continue;
                }
                const TState state = PartState(other, p.number, limbo[other]);
                if (state == TState::Committed) committed = true;
                if (state == TState::Unknown) {
                    unknown = true;
                    why = QStringLiteral("the state of its part in %1 is not known").arg(other->AliasName());
                }
            }
            if (!committed && unknown) {
                o.reason = why;
                tell(o);
                continue;
            }
            QString error;
            if (DriverOf(db)->ResolveLimbo(number, committed, &error)) {
                o.action = committed ? TLimboOutcome::Committed : TLimboOutcome::RolledBack;
            } else {
                o.reason = error;
            }
            tell(o);
        }
    }
    return outcomes;
}
