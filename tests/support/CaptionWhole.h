#pragma once
// Whether a key's caption shows whole: its words and lines, centred and
// broken at its blanks in the label's font, inside the label's contents and
// the label inside its key.
#include <QFontMetrics>
#include <QLabel>
#include <QString>

// Empty when the caption shows whole; else what it needs of what it has.
inline QString CaptionCut(const QLabel *face) {
    const QRect room = face->contentsRect();
    const QRect need = QFontMetrics(face->font()).boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, face->text());
    const QWidget *key = face->parentWidget();
    if (room.contains(need) && (!key || key->rect().contains(face->geometry()))) return {};
    return face->objectName() + QStringLiteral(" \"") + face->text() +
           QStringLiteral("\" needs %1x%2 of %3x%4")
               .arg(need.width())
               .arg(need.height())
               .arg(room.width())
               .arg(room.height());
}
