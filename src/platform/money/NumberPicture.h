#pragma once
// The number pictures ("#,##0.00") that show amounts on screens, receipts and
// reports.
#include <QString>

// Formats a number by a picture: "0" a digit always shown, "#" a digit shown
// when significant, "." the decimal point (the first one), "," anywhere turns
// on thousands grouping; text in '...' or "..." and any other character is
// copied. Up to three sections "positive;negative;zero": a negative value
// with a second section is shown by it without a minus sign, a value that
// rounds to zero by the third. The value is rounded half away from zero (on
// its 15 significant digits) to the picture's decimals. Always "." and ","
// whatever the machine's locale; a result of zero has no minus sign. An empty
// picture gives the shortest form of the number ("1.5").
QString FormatFloat(const QString &picture, double value);

// The first section of a picture ("#0.00;(#0.00)" gives "#0.00") and the
// decimals a section shows ("#,##0.00" shows 2).
QString FirstPictureSection(const QString &picture);
int PictureDecimals(const QString &section);

// A quantity by the quantity picture, except that a quantity with more
// decimals than the picture shows (a weight under the whole-number picture
// "#0") keeps them: at least three, the grams of a kilogram, up to the four
// a quantity is held to. 0.35 under "#0" reads "0.350", 2 reads "2".
QString FormatQuantity(const QString &picture, double value);
