#pragma once
// A demo home for tests: the databases are copied from a cache made once per
// version of the database scripts (shared by every test process of a run),
// with the settings files, and whatever a test folder still lacks is made.
#include <QString>
#include <QVariant>

void MakeTestHome(const QString &home);

// Copies a home (any folder) with everything in it; false when a file could
// not be copied.
bool CopyHome(const QString &from, const QString &to);

// The first value the statement selects from a database file of the home
// (its path under the home), opened for the call and closed again.
QVariant HomeDatabaseValue(const QString &home, const QString &file, const QString &sql,
                           const QVariantList &params = {});

// Makes a database file that only tests use cheap to open and to write: a
// small page cache instead of the engine's default (which is allocated,
// cleared and freed on every first connection) and writes left to the
// operating system instead of waiting for the disk. What the tests read and
// write is the same; only a power cut could lose it. Throws
// std::runtime_error when the file cannot be opened.
void MakeTestDatabaseCheap(const QString &path);

// The test processes call this first: their demo homes then get databases
// made cheap as above. Others (the benchmarks, which time real writes) keep
// the databases as the program makes them.
void UseCheapTestDatabases();
