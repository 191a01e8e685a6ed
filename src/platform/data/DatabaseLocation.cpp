#include "platform/data/DatabaseLocation.h"

QString ServerOfLocation(const QString &location) {
    const QString l = location.trimmed();
    const qsizetype colon = l.indexOf(QLatin1Char(':'));
    // No colon, or the one of a drive letter: a file here.
    if (colon <= 1) return QString();
    const QString before = l.left(colon);
    if (before.contains(QLatin1Char('\\')) || before.startsWith(QLatin1Char('/')) ||
        before.startsWith(QLatin1Char('.')))
        return QString();
    return before.section(QLatin1Char('/'), 0, 0).trimmed();
}
