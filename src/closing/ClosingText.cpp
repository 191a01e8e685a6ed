/*
 * Lays out the dotted title and the repeated-character rule at report width.
 */
#include "closing/ClosingText.h"

#include "shell/KwbLib.h"

namespace closing {

QString Title(const QString &title) { return PadCenter(title, kReportWidth, QStringLiteral(".")); }

QString Rule(QChar c) { return QString(kReportWidth, c); }

} // namespace closing
