// A shop's databases made by older scripts, brought up to date by the
// built-in update list, must end up as the scripts of today make them: the
// same tables and columns, keys and indices, procedures, triggers,
// generators, views and domains, and the rows the program needs.
#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/data/Database.h"
#include "platform/ui/ScriptedUi.h"
#include "shell/DbVersion.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "support/TempDatabase.h"
#include "support/TempDir.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {

// The databases of a till, the script each is made from and the alias the
// update list names it by.
struct Kind {
    const char *script;
    const char *alias;
};
const Kind kKinds[] = {
    {"frontpos", "DBData"}, {"app", "dbGavApp"}, {"sys", "dbGavSys"}, {"stock", "dbGavStk"}, {"history", "DBPosCtr"},
};

// The scripts as they stood when the seeded version was 14 (frozen copies).
QStringList OldScripts(const QString &kind) {
    const QString dir = QStringLiteral(POS_SOURCE_DIR "/tests/shell_data/schema-0014/");
    return {dir + QStringLiteral("domains.sql"), dir + kind + QStringLiteral(".sql")};
}

// Today's scripts, in the order a new database runs them.
QStringList NewScripts(const QString &kind) {
    QStringList s{TempDatabase::DbScript(QStringLiteral("domains.sql"))};
    if (kind == QLatin1String("frontpos") || kind == QLatin1String("stock"))
        s << TempDatabase::DbScript(QStringLiteral("sales.sql"));
    s << TempDatabase::DbScript(kind + QStringLiteral(".sql"));
    return s;
}

QString Blanks(const QVariant &v) {
    const QString s = v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
    return s.simplified();
}

// A default as "DEFAULT 'F'" or "default 'F'" reads "'F'".
QString DefaultText(const QVariant &v) {
    static const QRegularExpression kw(QStringLiteral("^DEFAULT\\s+"), QRegularExpression::CaseInsensitiveOption);
    return Blanks(v).remove(kw);
}

QString TypeText(const QSqlQuery &q, int at) {
    // type, sub type, character length, precision, scale
    const int type = q.value(at).toInt(), sub = q.value(at + 1).toInt(), len = q.value(at + 2).toInt();
    const int precision = q.value(at + 3).toInt(), scale = q.value(at + 4).toInt();
    switch (type) {
    case 7:
    case 8:
    case 16:
        if (sub != 0 || scale != 0) return QStringLiteral("NUMERIC(%1,%2)").arg(precision).arg(-scale);
        return type == 7   ? QStringLiteral("SMALLINT")
               : type == 8 ? QStringLiteral("INTEGER")
                           : QStringLiteral("BIGINT");
    case 10: return QStringLiteral("FLOAT");
    case 27: return QStringLiteral("DOUBLE PRECISION");
    case 12: return QStringLiteral("DATE");
    case 13: return QStringLiteral("TIME");
    case 35: return QStringLiteral("TIMESTAMP");
    case 23: return QStringLiteral("BOOLEAN");
    case 14: return QStringLiteral("CHAR(%1)").arg(len);
    case 37: return QStringLiteral("VARCHAR(%1)").arg(len);
    case 261: return QStringLiteral("BLOB SUB_TYPE %1").arg(sub);
    default: return QStringLiteral("TYPE %1/%2 (%3, %4, %5)").arg(type).arg(sub).arg(len).arg(precision).arg(scale);
    }
}

// A user-named object keeps its name; one the engine named (RDB$..., INTEG_...)
// differs between databases and is left out.
QString Named(const QVariant &v) {
    const QString n = v.toString().trimmed();
    return n.startsWith(QLatin1String("RDB$")) || n.startsWith(QLatin1String("INTEG_")) ? QString() : n;
}

const char *const kFieldType =
    "f.RDB$FIELD_TYPE, coalesce(f.RDB$FIELD_SUB_TYPE, 0), coalesce(f.RDB$CHARACTER_LENGTH, 0), "
    "coalesce(f.RDB$FIELD_PRECISION, 0), coalesce(f.RDB$FIELD_SCALE, 0)";

class Catalogue {
public:
    explicit Catalogue(TDatabase &db) : m_db(db) {}

    std::set<QString> Read() {
        Rows("select trim(RDB$RELATION_NAME), RDB$VIEW_SOURCE, coalesce(RDB$RELATION_TYPE, 0) from RDB$RELATIONS "
             "where coalesce(RDB$SYSTEM_FLAG, 0) = 0",
             [&](const QSqlQuery &q) {
                 if (q.value(1).isNull())
                     Add(QStringLiteral("table %1 (kind %2)").arg(q.value(0).toString(), q.value(2).toString()));
                 else
                     Add(QStringLiteral("view %1 as %2").arg(q.value(0).toString(), Blanks(q.value(1))));
             });
        Rows(
            QStringLiteral("select trim(r.RDB$RELATION_NAME), trim(r.RDB$FIELD_NAME), %1, "
                           "coalesce(r.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0), coalesce(r.RDB$DEFAULT_SOURCE, "
                           "f.RDB$DEFAULT_SOURCE), r.RDB$FIELD_SOURCE, f.RDB$COMPUTED_SOURCE, "
                           "coalesce(r.RDB$IDENTITY_TYPE, -1) "
                           "from RDB$RELATION_FIELDS r join RDB$FIELDS f on f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE "
                           "join RDB$RELATIONS t on t.RDB$RELATION_NAME = r.RDB$RELATION_NAME "
                           "where coalesce(t.RDB$SYSTEM_FLAG, 0) = 0")
                .arg(QLatin1String(kFieldType)),
            [&](const QSqlQuery &q) {
                QString line =
                    QStringLiteral("column %1.%2 %3").arg(q.value(0).toString(), q.value(1).toString(), TypeText(q, 2));
                const QString domain = Named(q.value(9));
                if (!domain.isEmpty()) line += QStringLiteral(" domain ") + domain;
                if (q.value(7).toInt()) line += QStringLiteral(" not null");
                if (!q.value(8).isNull()) line += QStringLiteral(" default ") + DefaultText(q.value(8));
                if (!q.value(10).isNull()) line += QStringLiteral(" computed ") + Blanks(q.value(10));
                if (q.value(11).toInt() >= 0) line += QStringLiteral(" identity ") + q.value(11).toString();
                Add(line);
            });
        Rows(QStringLiteral("select trim(RDB$FIELD_NAME), %1, coalesce(RDB$NULL_FLAG, 0), RDB$DEFAULT_SOURCE, "
                            "RDB$VALIDATION_SOURCE from RDB$FIELDS f where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                            "and RDB$FIELD_NAME not starting with 'RDB$'")
                 .arg(QLatin1String(kFieldType)),
             [&](const QSqlQuery &q) {
                 Add(QStringLiteral("domain %1 %2 not null %3 default %4 check %5")
                         .arg(q.value(0).toString(), TypeText(q, 1), q.value(6).toString(), DefaultText(q.value(7)),
                              Blanks(q.value(8))));
             });
        ReadIndices();
        Rows("select trim(RDB$PROCEDURE_NAME), RDB$PROCEDURE_SOURCE from RDB$PROCEDURES "
             "where coalesce(RDB$SYSTEM_FLAG, 0) = 0",
             [&](const QSqlQuery &q) {
                 Add(QStringLiteral("procedure %1 as %2").arg(q.value(0).toString(), Blanks(q.value(1))));
             });
        Rows(QStringLiteral("select trim(p.RDB$PROCEDURE_NAME), trim(p.RDB$PARAMETER_NAME), p.RDB$PARAMETER_TYPE, "
                            "p.RDB$PARAMETER_NUMBER, %1, p.RDB$FIELD_SOURCE, coalesce(p.RDB$NULL_FLAG, 0), "
                            "p.RDB$DEFAULT_SOURCE from RDB$PROCEDURE_PARAMETERS p "
                            "join RDB$FIELDS f on f.RDB$FIELD_NAME = p.RDB$FIELD_SOURCE "
                            "where coalesce(p.RDB$SYSTEM_FLAG, 0) = 0")
                 .arg(QLatin1String(kFieldType)),
             [&](const QSqlQuery &q) {
                 Add(QStringLiteral("parameter %1.%2 %3 %4 %5 %6 not null %7 default %8")
                         .arg(q.value(0).toString(),
                              q.value(2).toInt() == 0 ? QStringLiteral("in") : QStringLiteral("out"),
                              q.value(3).toString(), q.value(1).toString(), TypeText(q, 4), Named(q.value(9)),
                              q.value(10).toString(), DefaultText(q.value(11))));
             });
        Rows("select trim(RDB$TRIGGER_NAME), trim(RDB$RELATION_NAME), RDB$TRIGGER_TYPE, "
             "coalesce(RDB$TRIGGER_SEQUENCE, 0), coalesce(RDB$TRIGGER_INACTIVE, 0), RDB$TRIGGER_SOURCE "
             "from RDB$TRIGGERS where coalesce(RDB$SYSTEM_FLAG, 0) = 0",
             [&](const QSqlQuery &q) {
                 Add(QStringLiteral("trigger %1 on %2 type %3 position %4 inactive %5 as %6")
                         .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                              q.value(3).toString(), q.value(4).toString(), Blanks(q.value(5))));
             });
        Rows("select trim(RDB$GENERATOR_NAME), coalesce(RDB$INITIAL_VALUE, 0), coalesce(RDB$GENERATOR_INCREMENT, 1) "
             "from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$GENERATOR_NAME not starting with "
             "'RDB$'",
             [&](const QSqlQuery &q) {
                 Add(QStringLiteral("generator %1 start %2 step %3")
                         .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString()));
             });
        Rows("select trim(RDB$EXCEPTION_NAME), RDB$MESSAGE from RDB$EXCEPTIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0",
             [&](const QSqlQuery &q) {
                 Add(QStringLiteral("exception %1 %2").arg(q.value(0).toString(), q.value(1).toString()));
             });
        Rows("select trim(RDB$FUNCTION_NAME), RDB$FUNCTION_SOURCE from RDB$FUNCTIONS "
             "where coalesce(RDB$SYSTEM_FLAG, 0) = 0",
             [&](const QSqlQuery &q) {
                 Add(QStringLiteral("function %1 as %2").arg(q.value(0).toString(), Blanks(q.value(1))));
             });
        return m_lines;
    }

    // The rows of a table the scripts fill, each as one line.
    void AddRows(const QString &table) {
        Rows(QStringLiteral("select * from %1").arg(table), [&](const QSqlQuery &q) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i) values << q.value(i).toString();
            Add(QStringLiteral("row %1: %2").arg(table, values.join(QLatin1Char('|'))));
        });
    }

private:
    void Add(const QString &line) {
        if (!m_lines.insert(line).second) m_lines.insert(line + QStringLiteral(" (again)"));
    }

    template <typename F>
    void Rows(const QString &sql, F each) {
        QSqlQuery q(m_db.Connection());
        q.setForwardOnly(true);
        if (!q.exec(sql)) throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
        while (q.next()) each(q);
    }
    template <typename F>
    void Rows(const char *sql, F each) {
        Rows(QString::fromLatin1(sql), each);
    }

    void ReadIndices() {
        QMap<QString, QStringList> segments;
        Rows("select trim(RDB$INDEX_NAME), trim(RDB$FIELD_NAME) from RDB$INDEX_SEGMENTS "
             "order by RDB$INDEX_NAME, RDB$FIELD_POSITION",
             [&](const QSqlQuery &q) { segments[q.value(0).toString()] << q.value(1).toString(); });
        Rows("select trim(i.RDB$INDEX_NAME), trim(i.RDB$RELATION_NAME), coalesce(i.RDB$UNIQUE_FLAG, 0), "
             "coalesce(i.RDB$INDEX_TYPE, 0), coalesce(i.RDB$INDEX_INACTIVE, 0), i.RDB$EXPRESSION_SOURCE, "
             "trim(c.RDB$CONSTRAINT_NAME), trim(c.RDB$CONSTRAINT_TYPE), trim(i.RDB$FOREIGN_KEY), "
             "trim(fk.RDB$RELATION_NAME), trim(rc.RDB$UPDATE_RULE), trim(rc.RDB$DELETE_RULE) "
             "from RDB$INDICES i left join RDB$RELATION_CONSTRAINTS c on c.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
             "left join RDB$INDICES fk on fk.RDB$INDEX_NAME = i.RDB$FOREIGN_KEY "
             "left join RDB$REF_CONSTRAINTS rc on rc.RDB$CONSTRAINT_NAME = c.RDB$CONSTRAINT_NAME "
             "where coalesce(i.RDB$SYSTEM_FLAG, 0) = 0",
             [&](const QSqlQuery &q) {
                 const QString name = q.value(0).toString();
                 QString line =
                     QStringLiteral("index %1 (%2) %3 unique %4 descending %5 inactive %6")
                         .arg(q.value(1).toString(), segments.value(name).join(QLatin1Char(',')), Named(name),
                              q.value(2).toString(), q.value(3).toString(), q.value(4).toString());
                 if (!q.value(5).isNull()) line += QStringLiteral(" on ") + Blanks(q.value(5));
                 if (!q.value(7).isNull())
                     line += QStringLiteral(" %1 %2").arg(q.value(7).toString(), Named(q.value(6)));
                 if (!q.value(8).isNull())
                     line +=
                         QStringLiteral(" references %1 (%2) update %3 delete %4")
                             .arg(q.value(9).toString(), segments.value(q.value(8).toString()).join(QLatin1Char(',')),
                                  q.value(10).toString(), q.value(11).toString());
                 Add(line);
             });
    }

    TDatabase &m_db;
    std::set<QString> m_lines;
};

// The tables a script fills with rows of its own (not the demo shop's): the
// program needs them. The version row is checked on its own.
QStringList SeededTables(const QString &kind) {
    QStringList tables;
    for (const QString &script : NewScripts(kind)) {
        QFile f(script);
        if (!f.open(QIODevice::ReadOnly)) continue;
        static const QRegularExpression insert(QStringLiteral("^INSERT\\s+INTO\\s+(\\w+)"),
                                               QRegularExpression::CaseInsensitiveOption |
                                                   QRegularExpression::MultilineOption);
        auto it = insert.globalMatch(QString::fromUtf8(f.readAll()));
        while (it.hasNext()) {
            const QString t = it.next().captured(1).toUpper();
            if (t != QLatin1String("TMP_VERSION") && !tables.contains(t)) tables << t;
        }
    }
    return tables;
}

std::set<QString> Read(TDatabase &db, const QString &kind) {
    Catalogue c(db);
    for (const QString &t : SeededTables(kind)) c.AddRows(t);
    return c.Read();
}

// Every line one side has and the other lacks, each its own failure.
void ExpectSame(const QString &kind, const std::set<QString> &updated, const std::set<QString> &fresh) {
    for (const QString &line : updated)
        if (!fresh.count(line))
            ADD_FAILURE() << kind.toStdString() << ": only the updated database has " << line.toStdString();
    for (const QString &line : fresh)
        if (!updated.count(line))
            ADD_FAILURE() << kind.toStdString() << ": the updated database lacks " << line.toStdString();
}

class SchemaUpgrade : public ::testing::Test {
protected:
    // Fixed ticks: the update's pause after each statement moves them on
    // instead of holding the test up for a minute, and shows in them.
    SchemaUpgrade() : su(home.Path()) { Clock::SetTicks(0); }
    ~SchemaUpgrade() override { Clock::SetTicks(-1); }

    // Databases of every kind from the given scripts, opened under the
    // back-end module's connections as the program opens them.
    void OpenUnderBackEnd(QStringList (*scripts)(const QString &), const QString &prefix) {
        for (const Kind &k : kKinds) {
            const QString kind = QString::fromLatin1(k.script);
            made.push_back(std::make_unique<TempDatabase>(prefix + kind, scripts(kind)));
            TDatabase &db = Connection(k.alias);
            db.Params = {"USER NAME=SYSDBA", "PASSWORD=", "server name=" + made.back()->Path()};
            db.Open();
        }
        be.DB_VERSION.Close();
        be.DB_VERSION.Open();
    }
    TDatabase &Connection(const char *alias) {
        TDatabase *db = TDatabase::FindByAlias(QString::fromLatin1(alias));
        EXPECT_TRUE(db) << alias;
        return *db;
    }
    void SetVersion(int v) {
        be.DBGavo.ExecSQL("update TMP_VERSION set M_VERSION = ?", {v});
        be.DB_VERSION.Close();
        be.DB_VERSION.Open();
    }
    // Runs the update list as the update screen does over the stored version.
    TUpdateResult Update() {
        return RunDatabaseUpdate(UpdateEntries(PaddedDbVersion(be.DB_VERSION)), [&](const QString &l) { log << l; });
    }
    void ExpectSameAsFresh() {
        for (const Kind &k : kKinds) {
            const QString kind = QString::fromLatin1(k.script);
            TempDatabase fresh(QStringLiteral("FRESH-") + kind, NewScripts(kind));
            ExpectSame(kind, Read(Connection(k.alias), kind), Read(fresh.Db(), kind));
        }
    }

    TempDir home;
    TSysUtil su;
    TdmFBackEnd be;
    std::vector<std::unique_ptr<TempDatabase>> made;
    ui::ScriptedUi script;
    QStringList log;
};

QString NewestEntry() {
    QString newest;
    for (const TUpdateEntry &e : UpdateEntries(QStringLiteral("0000")))
        if (QString::compare(e.Version, newest) > 0) newest = e.Version;
    return newest;
}

} // namespace

// A shop's databases from the scripts of version 14, updated, are what
// today's scripts make, and what their rows hold survives: the customers'
// address lines under their new names (a fourth line moves up where the
// third is empty, beside it otherwise) and their price level, and the sales the day end copied
// to the stock database, whose empty fields take the values the sale tables
// require.
TEST_F(SchemaUpgrade, DatabasesOfVersionFourteenUpdateToTodaysSchema) {
    OpenUnderBackEnd(&OldScripts, QStringLiteral("OLD-"));
    ASSERT_EQ(PaddedDbVersion(be.DB_VERSION), QStringLiteral("0014"));
    TDatabase &app = Connection("dbGavApp");
    app.ExecSQL("insert into MAS_CUSTOMER (M_CODE, M_DESC, M_ADD1, M_ADD2, M_ADD3, M_ADD4, M_PRICELVL) "
                "values ('C1', 'ANNA', '1 MAIN ST', 'TOWN', '', '12345', 'LVL2')");
    app.ExecSQL("insert into MAS_CUSTOMER (M_CODE, M_DESC, M_ADD1, M_ADD2, M_ADD3, M_ADD4, M_PRICELVL) "
                "values ('C2', 'BEN', '2 HIGH ST', 'CITY', 'STATE', NULL, NULL)");
    app.ExecSQL("insert into MAS_CUSTOMER (M_CODE, M_DESC, M_ADD1, M_ADD2, M_ADD3, M_ADD4, M_PRICELVL) "
                "values ('C3', 'CAL', '3 LOW ST', 'VILLAGE', 'COUNTY', '54321', NULL)");
    TDatabase &stock = Connection("dbGavStk");
    stock.ExecSQL("insert into POS_SALES (SALES_STORE, SALES_CTRNO, SALES_TRANSNO, SALES_RCPTNO, SALES_CLOSEDATE, "
                  "SALES_NETSALES) values ('S01', 'C01', 7, 70, '2026-11-30 21:00:00', 12.5)");

    const TUpdateResult r = Update();
    EXPECT_EQ(r.Failed, 0) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.VersionSet, ProgramDbVersion());
    EXPECT_FALSE(DatabaseOutOfDate(be.DB_VERSION));
    ExpectSameAsFresh();

    auto customer = [&](const char *code) {
        return app
            .SelectValue("select M_ADDR1 || '/' || M_ADDR2 || '/' || M_ADDR3 || '/' || coalesce(M_PRICELEVEL, '-') "
                         "from MAS_CUSTOMER where M_CODE = ?",
                         {QString::fromLatin1(code)})
            .toString();
    };
    EXPECT_EQ(customer("C1"), QStringLiteral("1 MAIN ST/TOWN/12345/LVL2"));
    EXPECT_EQ(customer("C2"), QStringLiteral("2 HIGH ST/CITY/STATE/-"));
    EXPECT_EQ(customer("C3"), QStringLiteral("3 LOW ST/VILLAGE/COUNTY, 54321/-")) << "the fourth line is kept";
    EXPECT_EQ(stock
                  .SelectValue("select SALES_RCPTNO || '|' || SALES_OPERID || '|' || SALES_SHIFT || '|' || "
                               "SALES_STATUS || '|' || SALES_DATETIME || '|' || SALES_NETSALES from POS_SALES")
                  .toString(),
              QStringLiteral("70||||2026-11-30 21:00:00.0000|12.5000"));
}

// A new database carries the newest version of the list, so the program
// offers no update for it.
TEST_F(SchemaUpgrade, ANewDatabaseCarriesTheNewestVersion) {
    OpenUnderBackEnd(&NewScripts, QStringLiteral("NEW-"));
    EXPECT_EQ(PaddedDbVersion(be.DB_VERSION), NewestEntry());
    EXPECT_EQ(ProgramDbVersion(), NewestEntry());
    EXPECT_FALSE(DatabaseOutOfDate(be.DB_VERSION));
}

// Databases that already have every change (made by newer scripts than
// their stored version says, or updated by hand, or an update cut short)
// take the whole list again without an error and without a change.
TEST_F(SchemaUpgrade, TheWholeListOverTodaysSchemaChangesNothing) {
    OpenUnderBackEnd(&NewScripts, QStringLiteral("NEW-"));
    SetVersion(0);
    const TUpdateResult r = Update();
    EXPECT_EQ(r.Run, UpdateEntries(QStringLiteral("0000")).size());
    EXPECT_EQ(r.VersionSet, ProgramDbVersion());
    // Every statement that ran was followed by the pause the log is read by;
    // one whose change was found made was not run and has none.
    qsizetype run = 0;
    for (const TUpdateEntry &e : UpdateEntries(QStringLiteral("0000")))
        if (e.DoneWhen.isEmpty()) ++run;
    EXPECT_EQ(Clock::Ticks(), 150 * run);
    // Columns of the oldest entries are reported as already there; nothing
    // fails.
    EXPECT_EQ(r.Failed, 0) << log.join(QLatin1Char('\n')).toStdString();
    ExpectSameAsFresh();
}

// The stock documents of a shop of version 25: the sale's GST number and the
// orders sold at the till keep their rows when the documents get their full
// layout, their longer key and the numbers one a store and type.
using StockSchemaUpgrade = SchemaUpgrade;

TEST_F(StockSchemaUpgrade, TheStockDocumentsOfVersionTwentyFiveKeepTheirRows) {
    OpenUnderBackEnd(&OldScripts, QStringLiteral("OLD-"));
    QList<TUpdateEntry> toTwentyFive = UpdateEntries(PaddedDbVersion(be.DB_VERSION));
    for (TUpdateEntry &e : toTwentyFive)
        if (QString::compare(e.Version, QStringLiteral("0025")) > 0) e.Ticked = false;
    ASSERT_EQ(RunDatabaseUpdate(toTwentyFive, {}).VersionSet, QStringLiteral("0025"));
    TDatabase &stock = Connection("dbGavStk");
    stock.ExecSQL("insert into STK_REFERENCE (S_STORE_FROM, S_DOCUMENT, S_REFNO) values ('GST-', NULL, '0000000041')");
    stock.ExecSQL("insert into STK_MLEDGER (S_ID, S_STATUS, S_INVOICENO, S_DOCUMENT, S_CUSTOMER) "
                  "values ('S01-I-0000000003-S01', 'P', 'S01C01000007', 'I', 'CUST1')");
    stock.ExecSQL("insert into STK_SLEDGER (S_ID, S_SEQNO, S_STATUS, S_PLULINKID, S_QTY, S_STORE, S_DOCUMENT, S_DATE) "
                  "values ('S01-I-0000000003-S01', 1, 'P', '1001-1001', 2, 'S01', 'I', '2026-12-01')");

    const TUpdateResult r = Update();
    EXPECT_EQ(r.Failed, 0) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.VersionSet, ProgramDbVersion());
    ExpectSameAsFresh();

    EXPECT_EQ(stock.SelectValue("select S_DOCUMENT || '|' || S_REFNO from STK_REFERENCE where S_STORE_FROM = 'GST-'")
                  .toString(),
              QStringLiteral("0|0000000041"));
    EXPECT_EQ(
        stock.SelectValue("select S_STATUS || '|' || S_INVOICENO || '|' || S_CUSTOMER from STK_MLEDGER").toString(),
        QStringLiteral("P|S01C01000007|CUST1"));
    EXPECT_EQ(stock.SelectValue("select S_PLULINKID || '|' || S_STORE from STK_SLEDGER").toString(),
              QStringLiteral("1001-1001|S01"));
    EXPECT_EQ(stock.SelectValue("select S_QTY from STK_SLEDGER").toDouble(), 2.0);
    // One number a store and type beside the GST number, and the longer key.
    stock.ExecSQL("insert into STK_REFERENCE (S_STORE_FROM, S_DOCUMENT, S_REFNO) values ('GST-', 'R', '0000000001')");
    const QString key = QStringLiteral("STORE1-R-0000000012-STORE1") + QString(9, QLatin1Char('X'));
    ASSERT_EQ(key.size(), 35);
    stock.ExecSQL("insert into STK_MLEDGER (S_ID, S_STATUS) values (?, 'H')", {key});
    stock.ExecSQL("insert into STK_SLEDGER (S_ID, S_SEQNO) values (?, 1)", {key});
    EXPECT_THROW(stock.ExecSQL("insert into STK_SLEDGER (S_ID, S_SEQNO) values (?, 1)", {key}), EDatabaseError);
}

// The price checker's look-ups: an application database without the item
// codes' indexes gets them back from the update to version 28, and the keys
// that serve the additional bar codes and the price rows already stand for
// the indexes it would otherwise add.
TEST_F(SchemaUpgrade, TheItemCodeIndexesComeBackWhereMissing) {
    OpenUnderBackEnd(&NewScripts, QStringLiteral("NEW-"));
    TDatabase &app = Connection("dbGavApp");
    for (const char *index : {"IDX_MAS_STOCK_PLUCODE", "IDX_MAS_STOCK_BARCODE", "IDX_MAS_STOCK_ALU"})
        app.ExecSQL(QStringLiteral("DROP INDEX %1").arg(QString::fromLatin1(index)));
    TDatabase::SchemaChanged();
    SetVersion(27);
    const TUpdateResult r = Update();
    EXPECT_EQ(r.Failed, 0) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.VersionSet, ProgramDbVersion());
    ExpectSameAsFresh();
}

// A front database of version 28 gets the readings' pay-code procedure of
// today (one pass over each table) from the update to version 30.
TEST_F(SchemaUpgrade, TheShiftReportProcedureIsTodaysAfterTheUpdate) {
    OpenUnderBackEnd(&NewScripts, QStringLiteral("NEW-"));
    TDatabase &front = Connection("DBData");
    front.ExecSQL("CREATE OR ALTER PROCEDURE PRCUPDSHIFTRPT (ISTORE VARCHAR(20), IFRMCTRNO VARCHAR(20), "
                  "ITOCTRNO VARCHAR(20), ISHIFT VARCHAR(20), IOPERID VARCHAR(20), IOWNROWS VARCHAR(1) = 'F') "
                  "RETURNS (OROWS INTEGER) AS BEGIN OROWS = 0; END");
    TDatabase::SchemaChanged();
    SetVersion(28);
    const TUpdateResult r = Update();
    EXPECT_EQ(r.Failed, 0) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.VersionSet, ProgramDbVersion());
    ExpectSameAsFresh();
    EXPECT_EQ(front.SelectValue("execute procedure PRCUPDSHIFTRPT ('S01', 'C01', 'C01', '', '')").toInt(), 22);
}
