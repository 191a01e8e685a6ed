#pragma once
// The demo home: settings files with their defaults and embedded Firebird
// databases holding a small shop, made on first start so the till runs at
// once. Making it again changes nothing that is already there.
#include <QString>
#include <QStringList>
#include <functional>

namespace DemoHome {

struct DatabaseSpec {
    QString kind;     // "frontpos", "app", "sys", "stock", "history"
    QString fileName; // relative to the home
    bool demoData;    // fill with the demo shop
};

// Every database file of a demo home.
QList<DatabaseSpec> Databases();

// True when the home already holds its settings (VEVU.ini).
bool Exists(const QString &home);

// What the start may do with a home folder.
struct HomeState {
    enum Kind {
        Ready,    // the home holds its settings: start on it
        MakeDemo, // a new or empty folder, or a demo home whose making was cut short: make (finish) it
        Refuse,   // settings are missing in a folder that holds other things: make nothing
    };
    Kind kind = Ready;
    QString message; // Refuse: what is missing, for the cashier
};

// A demo home is only ever made in a folder that is new, empty or holds an
// unfinished demo home, never in place of settings that were lost: fresh
// demo databases beside a shop's own files would hide the loss.
HomeState Check(const QString &home);

// Makes what is missing of the home; reports each step through progress.
// Paths inside the home are written relative to it, so the home can be
// moved or copied. Until the last setting is written the home carries a
// mark, so an interrupted run is finished by the next start.
// Raises EPosError / EDatabaseError with a clear message on failure.
void Make(const QString &home, const std::function<void(const QString &)> &progress = {});

// Creates one database file from the scripts of its kind (and the demo data
// when asked). An existing file is left alone; returns whether it was made.
bool CreateDatabase(const QString &path, const QString &kind, bool demoData);

// The text of a database script shipped with the program ("domains.sql",
// "demo/app.sql"); empty when there is none.
QString ScriptText(const QString &name);

} // namespace DemoHome
