#pragma once
// The 40-column layout shared by the closing reports (the X and Z readings
// and their sections): titles, rules and rows of a label and its figures.
#include "shell/KwbLib.h"

#include <QString>
#include <initializer_list>

namespace closing {

constexpr int kReportWidth = 40;

// The title centred in 40 columns between dots.
QString Title(const QString &title);
// 40 times the character: "-" the dash rule, " " the blank rule, "*" the end
// rule, "=" the closing rule of a section.
QString Rule(QChar c = QLatin1Char('-'));

// Rows of a label and its figures, the figures never cut (FigureRow).
using ::TFigure;
inline QString Row(const QString &label, int labelWidth, std::initializer_list<TFigure> figures) {
    return FigureRow(label, labelWidth, figures);
}
// The label right-aligned (the totals of the tax summary and the rounding
// section).
inline QString RightRow(const QString &label, int labelWidth, std::initializer_list<TFigure> figures) {
    return RightFigureRow(label, labelWidth, figures);
}

} // namespace closing
