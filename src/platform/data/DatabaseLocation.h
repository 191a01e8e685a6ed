#pragma once
// What a database location (the "SERVER NAME=" of a connection) says about
// where the database lies.
#include <QString>

// The server a database location names: "host" of "host:path" and of
// "host/port:path"; empty for a file of this machine (a plain path, also a
// Windows drive path such as "C:\Data\POS.FDB").
QString ServerOfLocation(const QString &location);
