#pragma once
// A fresh embedded Firebird database per test: a template is built once per
// test run from the given scripts and copied for each test.
#include "platform/data/Database.h"

#include <QString>
#include <QStringList>
#include <memory>

class TempDatabase {
public:
    // scripts: paths of DDL scripts (db/*.sql or test scripts) or, when a
    // text starts with "sql:", the script text itself.
    TempDatabase(const QString &alias, const QStringList &scripts);
    ~TempDatabase();
    TDatabase &Db() { return *m_db; }
    QString Path() const { return m_path; }

    // The template file for a set of scripts (built on first use).
    static QString TemplateFor(const QStringList &scripts);
    // The path of a file under the source tree's db/ folder.
    static QString DbScript(const QString &name);

private:
    QString m_path;
    std::unique_ptr<TDatabase> m_db;
};
