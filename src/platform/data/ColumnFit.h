#pragma once
// The widths of a grid's columns in the grid's width: the rule without the
// widgets, so that it can be checked by itself.
#include <QList>

// A column of a grid as it is fitted to the grid's width: the pixels it
// asks for, the fewest it may have, and whether it takes what is left.
struct TColumnFit {
    int wanted = 0;
    int least = 0;
    bool stretch = false;
};

// The widths of the columns in a grid width pixels wide. With room to
// spare, the stretching columns share it (the last column when none
// stretches). Short of room, the stretching columns give back first, down
// to their least, then the others in proportion to what they hold above
// their least; a column never goes under its least, so the amounts stay
// whole and the grid scrolls when even the leasts do not fit.
QList<int> FitColumnWidths(const QList<TColumnFit> &columns, int width);
