#pragma once
// The tender's databases by alias, connected on first use.
#include "platform/Errors.h"
#include "platform/data/Database.h"

namespace payment {

inline TDatabase &ConnectedDb(const char *alias) {
    TDatabase *db = TDatabase::FindByAlias(QString::fromLatin1(alias));
    if (!db) throw EPosError(QStringLiteral("The database %1 is not connected").arg(QString::fromLatin1(alias)));
    if (!db->Connected()) db->Open();
    return *db;
}

} // namespace payment
