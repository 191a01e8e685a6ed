#pragma once
// The 40-column layout shared by the closing reports (the X and Z readings
// and their sections): titles, rules and rows of a label and its figures.
#include <QString>
#include <initializer_list>

namespace closing {

constexpr int kReportWidth = 40;

// The title centred in 40 columns between dots.
QString Title(const QString &title);
// 40 times the character: "-" the dash rule, " " the blank rule, "*" the end
// rule, "=" the closing rule of a section.
QString Rule(QChar c = QLatin1Char('-'));

// One figure of a row: its text right-aligned in its width.
struct TFigure {
    QString text;
    int width;
};

// A label left-aligned in its width followed by its figures, each
// right-aligned in its own. A figure wider than its width is never cut: the
// label gives way by as many characters as the figures overflow, so the row
// keeps its length as long as the label can give, and a figure that the
// label cannot make room for still prints whole. A label wider than its
// width is cut to it.
QString Row(const QString &label, int labelWidth, std::initializer_list<TFigure> figures);
// As Row with the label right-aligned in its width (the totals of the tax
// summary and the rounding section): the blanks before it give way first.
QString RightRow(const QString &label, int labelWidth, std::initializer_list<TFigure> figures);

} // namespace closing
