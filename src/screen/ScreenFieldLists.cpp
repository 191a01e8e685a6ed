/*
 * Supplies the column lists of the sales screen, either the designed ones or those of a text file,
 * and cuts them down to one item code. A path is resolved against the home folder, the file is
 * read into lines, and each line that is not blank is parsed into a column or into a reported
 * problem. Pruning is a separate step on copies of the lists and works purely by position, so the
 * order of the columns matters from the designed lists through to the end.
 */
#include "screen/ScreenFieldLists.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

TColumnDef Column(const char *field, int width, const char *title, const char *readOnly = "") {
    return {QString::fromLatin1(field), width, QString::fromLatin1(title), QString::fromLatin1(readOnly)};
}

// One line of a column file; fills problem when the line cannot be used.
std::optional<TColumnDef> ParseColumnLine(const QString &line, QString &problem) {
    // The split keeps empty parts, so two tabs in a row give an empty width, which is reported
    // rather than skipped over.
    const QStringList parts = line.split(QLatin1Char('\t'));
    if (parts.size() < 2) {
        problem = QStringLiteral("no tab after the field name");
        return std::nullopt;
    }
    TColumnDef c;
    c.field = parts.at(0).trimmed();
    if (c.field.isEmpty()) {
        problem = QStringLiteral("no field name");
        return std::nullopt;
    }
    bool ok = false;
    c.width = parts.at(1).trimmed().toInt(&ok);
    if (!ok || c.width < 0) {
        problem = QStringLiteral("the width \"%1\" is not a whole number").arg(parts.at(1).trimmed());
        return std::nullopt;
    }
    // The title is kept with its blanks, unlike the other parts, and whatever follows a fourth tab
    // is ignored.
    if (parts.size() > 2) c.title = parts.at(2);
    if (parts.size() > 3) c.readOnly = parts.at(3).trimmed();
    return c;
}

// Removes the entry at a 1-based position when the list has it.
void RemoveAt(QList<TColumnDef> &list, int position) {
    // Positions count from 1; one outside the list is ignored, so a short list loses nothing for
    // that removal.
    if (position >= 1 && position <= list.size()) list.removeAt(position - 1);
}

} // namespace

const QList<TColumnDef> &DesignedGridColumns() {
    // PruneCodeColumns removes by position and relies on the three codes standing 2nd to 4th here.
    // A column inserted before them needs new positions in its rules.
    static const QList<TColumnDef> columns = {
        Column("SDTL_PROMOTERID", 8, "S.P."),
        Column("SDTL_PLUNO", 18, "PLU Code"),
        Column("SDTL_BARCODE", 18, "Bar Code"),
        Column("SDTL_ALU", 18, "ALU"),
        Column("SDTL_SHORTDESC", 30, "Description"),
        Column("SDTL_QTY", 10, "Qty"),
        Column("SDTL_UOM", 8, "Pack"),
        Column("SDTL_SELLPRICE", 10, "Price"),
        Column("SDTL_DISCBYMNY", 10, "Discount"),
        Column("SDTL_NETPRICE", 10, "Total", "F"),
    };
    return columns;
}

const QList<TColumnDef> &DesignedComboColumns() {
    // The three codes must stay 1st to 3rd, for the same reason as in the grid list.
    static const QList<TColumnDef> columns = {
        Column("M_PLUCODE", 15, "PLUCode"),      Column("M_BARCODE", 15, "BarCode"),
        Column("M_ALU", 15, "ALUCode"),          Column("M_SHORTDESC", 12, "ShortDescription"),
        Column("M_PRICE", 10, "Price"),          Column("M_SALEUNIT", 10, "SaleUnit"),
        Column("M_SHELF", 10, "Shelf"),          Column("M_REMARK", 20, "Remark"),
        Column("M_DESC", 40, "LongDescription"), Column("M_ODESC", 40, "OtherDescription"),
    };
    return columns;
}

QString ScreenHomeFile(const QString &home, const QString &path) {
    const QString p = path.trimmed();
    // An empty name stays empty instead of becoming the home folder itself; ReadTextFileLines then
    // treats it as unreadable.
    if (p.isEmpty() || p.startsWith(QLatin1Char('/')) || p.startsWith(QLatin1Char('\\')) ||
        p.contains(QLatin1Char(':')))
        return p;
    QString relative = p;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // With home "/pos", the name "TS\Setting\a.txt" becomes "/pos/TS/Setting/a.txt".
    return QDir::cleanPath(QDir(home).filePath(relative));
}

std::optional<QStringList> ReadTextFileLines(const QString &path) {
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray raw = f.readAll();
    if (f.error() != QFileDevice::NoError) return std::nullopt;
    // Latin-1 gives a character for every byte, so a file that is not valid UTF-8 still yields
    // text.
    QString text = QByteArrayView(raw).isValidUtf8() ? QString::fromUtf8(raw) : QString::fromLatin1(raw);
    // A byte order mark left in place would become part of the first field name, as trimming does
    // not remove it.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    if (text.isEmpty()) return QStringList();
    // CR LF has to come first in the pattern, or a single line end could be taken as two and add
    // empty lines.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineEnd);
    // "a\nb\n" splits into "a", "b" and an empty text, which is dropped. Only one is dropped, so
    // blank lines before it remain.
    if (lines.size() > 1 && lines.constLast().isEmpty()) lines.removeLast();
    return lines;
}

TColumnList LoadColumnFile(const QString &path, const QList<TColumnDef> &designed) {
    TColumnList result{designed, false, {}};
    const std::optional<QStringList> lines = ReadTextFileLines(path);
    // A file that is missing or blank is a normal case: the designed list is returned without a
    // problem.
    if (!lines || lines->join(QLatin1Char('\n')).trimmed().isEmpty()) return result;

    const QString shown = QDir::toNativeSeparators(path);
    QList<TColumnDef> columns;
    for (qsizetype i = 0; i < lines->size(); ++i) {
        const QString &line = lines->at(i);
        // Skipped lines still advance i, so the number in a problem text is the line's real place
        // in the file, counted from 1.
        if (line.trimmed().isEmpty()) continue;
        QString problem;
        if (const auto column = ParseColumnLine(line, problem))
            columns << *column;
        else
            result.problems << QStringLiteral("Column file %1, line %2: %3; the line is left out.")
                                   .arg(shown)
                                   .arg(i + 1)
                                   .arg(problem);
    }
    // The problems of the single lines are kept and this one is added after them.
    if (columns.isEmpty()) {
        result.problems
            << QStringLiteral("Column file %1 has no usable column; the designed columns are kept.").arg(shown);
        return result;
    }
    result.columns = columns;
    result.fromFile = true;
    return result;
}

TScreenFieldLists LoadScreenFieldLists(const QString &home, bool touchLayout) {
    TScreenFieldLists lists;
    lists.combo = LoadColumnFile(ScreenHomeFile(home, kSearchFieldFile), DesignedComboColumns());
    lists.grid =
        LoadColumnFile(ScreenHomeFile(home, touchLayout ? kTouchGridFieldFile : kGridFieldFile), DesignedGridColumns());
    return lists;
}

TCodeColumns PruneCodeColumns(int defaultCode, const QList<TColumnDef> &grid, const QList<TColumnDef> &combo) {
    TCodeColumns r;
    r.grid = grid;
    r.combo = combo;
    struct Rule {
        const char *caption, *lineField, *comboField;
        int comboFirst, comboSecond, maxLength, gridFirst, gridSecond;
    };
    // The larger position comes first, because a removal shifts what follows. For code 0 the grid
    // loses its 4th (ALU) and then its 3rd (bar code). The other way round, ALU would move to 3rd
    // and the second removal would hit the description.
    static const Rule rules[] = {
        {"SKU CODE", "SDTL_PLUNO", "M_PLUCode", 3, 2, 25, 4, 3},
        {"BAR CODE", "SDTL_BARCODE", "M_BarCode", 3, 1, 44, 4, 2},
        {"ALU CODE", "SDTL_ALU", "M_ALU", 2, 1, 44, 3, 2},
    };
    // This check also guards the index into rules; the lists then go back whole, with known and
    // the three visible flags false.
    if (defaultCode < 0 || defaultCode > 2) return r;
    const Rule &rule = rules[defaultCode];
    r.known = true;
    r.searchCaption = QString::fromLatin1(rule.caption);
    r.lineCodeField = QString::fromLatin1(rule.lineField);
    r.comboLookupField = QString::fromLatin1(rule.comboField);
    r.comboMaxLength = rule.maxLength;
    RemoveAt(r.combo, rule.comboFirst);
    RemoveAt(r.combo, rule.comboSecond);
    RemoveAt(r.grid, rule.gridFirst);
    RemoveAt(r.grid, rule.gridSecond);
    r.pluNoVisible = defaultCode == 0;
    r.barcodeVisible = defaultCode == 1;
    r.aluVisible = defaultCode == 2;
    return r;
}
