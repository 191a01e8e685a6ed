/*
 * Starts each column at the larger of wanted and least, then shares out the room left over or
 * takes back what is too much. Taking back goes through the stretching columns in order, then
 * through whatever still stands above its least.
 */
#include "platform/data/ColumnFit.h"

#include <QtGlobal>

QList<int> FitColumnWidths(const QList<TColumnFit> &columns, int width) {
    QList<int> widths;
    int total = 0;
    for (const TColumnFit &c : columns) {
        widths << qMax(c.wanted, c.least);
        total += widths.last();
    }
    if (columns.isEmpty()) return widths;
    if (total <= width) {
        QList<int> stretching;
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].stretch) stretching << i;
        if (stretching.isEmpty()) stretching << int(columns.size()) - 1;
        const int extra = width - total;
        // The first columns take the odd pixels: 10 over three columns gives 4, 3 and 3.
        for (int k = 0; k < stretching.size(); ++k)
            widths[stretching[k]] += extra / int(stretching.size()) + (k < extra % stretching.size() ? 1 : 0);
        return widths;
    }
    int shortage = total - width;
    for (int i = 0; i < columns.size() && shortage > 0; ++i) {
        if (!columns[i].stretch) continue;
        const int give = qMin(shortage, widths[i] - columns[i].least);
        if (give <= 0) continue;
        widths[i] -= give;
        shortage -= give;
    }
    if (shortage <= 0) return widths;
    int spare = 0;
    for (int i = 0; i < columns.size(); ++i) spare += qMax(0, widths[i] - columns[i].least);
    if (spare <= 0) return widths;
    const int taken = qMin(shortage, spare);
    int given = 0, lastFlexible = -1;
    for (int i = 0; i < columns.size(); ++i) {
        const int above = qMax(0, widths[i] - columns[i].least);
        if (above == 0) continue;
        // Short of 20, with two columns 40 and 10 above their least, they give 16 and 4. Division
        // rounds down: short of 7 with 5 and 5 above, each gives 3 and the loop below takes the
        // last pixel.
        const int give = int(qint64(taken) * above / spare);
        widths[i] -= give;
        given += give;
        lastFlexible = i;
    }
    // What the rounding left over comes off the columns that still can give.
    for (int i = lastFlexible; i >= 0 && given < taken; --i) {
        const int give = qMin(taken - given, widths[i] - columns[i].least);
        if (give <= 0) continue;
        widths[i] -= give;
        given += give;
    }
    return widths;
}
