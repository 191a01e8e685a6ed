#pragma once
// The value a reader of Kelv.ini gets for a key of the table, read by the
// key's kind with its default, as text: flags "true" or "false", numbers in
// decimal, times "HH:mm:ss", multi-line texts with CR LF.
#include "shell/KelvKeys.h"

#include <QString>
#include <QTime>

inline QString KelvTypedValue(const TKelvSettings &kelv, const QString &section, const QString &key) {
    switch (FindKelvKey(section, key)->Kind) {
    case TKelvKind::Flag:
    case TKelvKind::TFFlag: return kelv.ReadFlag(section, key) ? QStringLiteral("true") : QStringLiteral("false");
    case TKelvKind::Integer:
    case TKelvKind::Index:
    case TKelvKind::Colour:
    case TKelvKind::Milliseconds: return QString::number(kelv.ReadInteger(section, key));
    case TKelvKind::MultiLine: return kelv.ReadLines(section, key);
    case TKelvKind::TimeOfDay: return kelv.ReadTime(section, key).toString(QStringLiteral("HH:mm:ss"));
    default: return kelv.ReadText(section, key);
    }
}
