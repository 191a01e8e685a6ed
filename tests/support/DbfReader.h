#pragma once
// Reads a dBASE file the way another program does: the python module
// dbfread (Debian: python3-dbfread) in /usr/bin/python3 turns it into JSON.
// Dates come back as "yyyy-MM-dd" texts, date-times as ISO texts, numbers
// as numbers, texts as texts; with raw set every value is the field's bytes
// as text (Latin-1).
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantMap>

struct TDbfField {
    QString name;
    QString type;
    int length = 0;
    int decimals = 0;
};

struct TDbfTable {
    QString error; // empty when read
    QList<TDbfField> fields;
    QList<QVariantMap> rows;

    QStringList FieldNames() const {
        QStringList names;
        for (const TDbfField &f : fields) names << f.name;
        return names;
    }
    // The first row whose field holds the value; empty when none.
    QVariantMap Row(const QString &field, const QString &value) const {
        for (const QVariantMap &r : rows)
            if (r.value(field).toString() == value) return r;
        return {};
    }
};

inline TDbfTable ReadDbf(const QString &file, bool raw = false) {
    static const char *const script = R"PY(
import datetime, json, sys
from dbfread import DBF
raw = sys.argv[2] == '1'
table = DBF(sys.argv[1], raw=raw, load=True)
def value(v):
    if isinstance(v, bytes):
        return v.decode('latin-1')
    if isinstance(v, (datetime.date, datetime.datetime)):
        return v.isoformat()
    return v
print(json.dumps({
    'fields': [{'name': f.name, 'type': f.type, 'length': f.length, 'decimals': f.decimal_count}
               for f in table.fields],
    'rows': [{k: value(v) for k, v in r.items()} for r in table.records]}))
)PY";
    TDbfTable table;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), file,
                                                      raw ? QStringLiteral("1") : QStringLiteral("0")});
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        table.error = QStringLiteral("dbfread failed on %1: %2 %3")
                          .arg(file, python.errorString(), QString::fromUtf8(python.readAllStandardError()));
        return table;
    }
    const QJsonObject doc = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    for (const QJsonValue &f : doc.value(QStringLiteral("fields")).toArray()) {
        const QJsonObject o = f.toObject();
        table.fields.push_back({o.value(QStringLiteral("name")).toString(), o.value(QStringLiteral("type")).toString(),
                                o.value(QStringLiteral("length")).toInt(),
                                o.value(QStringLiteral("decimals")).toInt()});
    }
    for (const QJsonValue &r : doc.value(QStringLiteral("rows")).toArray())
        table.rows.push_back(r.toObject().toVariantMap());
    return table;
}
