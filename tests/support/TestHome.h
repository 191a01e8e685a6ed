#pragma once
// A demo home for tests: the databases are copied from a cache made once per
// version of the database scripts (shared by every test process of a run),
// then the settings are written for the new folder.
#include <QString>

void MakeTestHome(const QString &home);
