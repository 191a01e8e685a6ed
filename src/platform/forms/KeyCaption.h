#pragma once
// A touch key's caption: centred and broken at its blanks, in the font the
// key map gives it, made smaller where that font would not let a word or
// the lines fit the key, so that no caption is cut at the key's edges.
#include <QFont>

class QLabel;
class QSize;
class QString;

// The smallest size a caption is made, in points.
inline constexpr int kKeyCaptionMinPoints = 6;

// The largest font no larger than wanted (and no smaller than
// kKeyCaptionMinPoints) in which the text, broken at its blanks, fits the
// room.
QFont FittedCaptionFont(const QFont &wanted, const QString &text, const QSize &room);

// Shows the caption on the key's label (centred, broken at its blanks) in
// the wanted font, or the fitted one while the label is too small for it;
// the label keeps it fitted whenever its size changes.
void SetKeyCaption(QLabel *label, const QString &text, const QFont &wanted);
