/*
 * Supports lookup lists: it describes their columns, edits the SQL that fills them and finds rows
 * in an open dataset. For a search in the database, LookupSearch turns the typed text into a
 * condition and a pattern, ApplySearchCondition works the condition and the ordering into the base
 * statement, and OpenLookupSearch sets the parameter and opens the query. The SQL is edited as
 * text, with FindKeyword finding the clauses outside literals, comments and brackets. The Locate
 * functions instead move the cursor of a dataset already open, converting typed text to the
 * field's type where a key is compared.
 */
#include "platform/data/LookupRoutines.h"

#include "platform/Errors.h"
#include "platform/data/Database.h"

#include <QDateTime>
#include <algorithm>

namespace {

bool IsIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// End (exclusive) of a quoted literal or identifier starting at i; a doubled
// quote stands for itself.
int QuotedEnd(const QString &s, int i) {
    // The opening character decides which quote closes, so the other kind may appear inside.
    // Without a closing quote the end of the text is returned, which lets the callers' loops
    // finish.
    const QChar q = s[i];
    int j = i + 1;
    while (j < s.size()) {
        if (s[j] == q) {
            if (j + 1 < s.size() && s[j + 1] == q) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return int(s.size());
}

struct Span {
    int start = -1;
    int end = -1; // after the last word
    bool found() const { return start >= 0; }
};

// The first occurrence at or after 'from' of the words (e.g. {"ORDER","BY"}),
// whole words, any blanks between them, outside literals, comments and
// brackets.
Span FindKeyword(const QString &sql, const QStringList &words, int from = 0) {
    const int n = int(sql.size());
    int depth = 0;
    // The scan starts at the head of the text even when 'from' is further on, because only then
    // are the bracket depth and the quotes known correctly at 'from'.
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = QuotedEnd(sql, i);
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const int e = sql.indexOf(QLatin1Char('\n'), i);
            i = e < 0 ? n : e;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int e = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = e < 0 ? n : e + 2;
            continue;
        }
        if (c == QLatin1Char('(')) ++depth;
        // The depth is held at 0, so a stray closing bracket does not hide the keywords after it.
        if (c == QLatin1Char(')')) depth = std::max(0, depth - 1);
        if (depth == 0 && i >= from && c.isLetter() && (i == 0 || !IsIdentChar(sql[i - 1]))) {
            int p = i;
            bool ok = true;
            for (int w = 0; w < words.size() && ok; ++w) {
                if (w > 0) {
                    // At least one blank is required between the words, so ORDERBY is not taken
                    // for ORDER BY.
                    const int blanks = p;
                    while (p < n && sql[p].isSpace()) ++p;
                    ok = p > blanks;
                }
                const QString &word = words[w];
                ok = ok && sql.mid(p, word.size()).compare(word, Qt::CaseInsensitive) == 0 &&
                     (p + word.size() >= n || !IsIdentChar(sql[p + word.size()]));
                p += int(word.size());
            }
            if (ok) return {i, p};
        }
        // Steps over the whole word at once, so the next test starts at a new word and a column
        // such as REORDER is never looked at from its middle.
        if (c.isLetterOrNumber() || c == QLatin1Char('_')) {
            while (i < n && IsIdentChar(sql[i])) ++i;
            continue;
        }
        ++i;
    }
    return {};
}

const QStringList kWhere{QStringLiteral("WHERE")};
const QStringList kGroupBy{QStringLiteral("GROUP"), QStringLiteral("BY")};
const QStringList kOrderBy{QStringLiteral("ORDER"), QStringLiteral("BY")};
const QStringList kUnion{QStringLiteral("UNION")};

// Comma-text reading: blanks and commas separate, double quotes group.
QStringList ReadCommaText(const QString &text) {
    QStringList out;
    const int n = int(text.size());
    int p = 0;
    auto skipBlanks = [&] {
        while (p < n && text[p] <= QLatin1Char(' ')) ++p;
    };
    skipBlanks();
    while (p < n) {
        QString s;
        if (text[p] == QLatin1Char('"')) {
            const int e = QuotedEnd(text, p);
            // Drops the two quotes: "a b" at position 0 ends at 5, so 3 characters are taken from
            // position 1. The limit of 0 covers a lone quote at the very end, where the length
            // would be -1.
            s = text.mid(p + 1, e - p - 2 < 0 ? 0 : e - p - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
            p = e;
        } else {
            const int b = p;
            while (p < n && text[p] > QLatin1Char(' ') && text[p] != QLatin1Char(',')) ++p;
            s = text.mid(b, p - b);
        }
        out << s;
        skipBlanks();
        if (p < n && text[p] == QLatin1Char(',')) {
            // A comma that ends the text still announces an item, so a, reads as two items, the
            // second empty. An empty item between two commas comes from the loop itself.
            if (p + 1 >= n) out << QString();
            ++p;
            skipBlanks();
        }
    }
    return out;
}

} // namespace

// Accepts the separator as a real tab, as the two characters #9 or as a comma, and returns the
// pieces joined by tabs, the form ParseLookupColumn splits. NAME#920#9Item becomes NAME, 20 and
// Item. Blanks separate too, so a title of several words must stand in double quotes to stay one
// piece.
QString NormaliseSelectedEntry(const QString &entry) {
    QString s = entry;
    s.replace(QStringLiteral("#9"), QStringLiteral(","));
    s.replace(QLatin1Char('\t'), QLatin1Char(','));
    QStringList pieces = ReadCommaText(s);
    for (QString &p : pieces) p = p.trimmed();
    return pieces.join(QLatin1Char('\t'));
}

QStringList NormaliseSelected(const QStringList &entries) {
    QStringList out;
    for (const QString &e : entries) out << NormaliseSelectedEntry(e);
    return out;
}

// Missing pieces are allowed: without a readable width it is 0, and without a third piece the
// field name serves as title. A third piece that is present but empty stays an empty title.
TLookupColumn ParseLookupColumn(const QString &entry) {
    const QStringList p = entry.split(QLatin1Char('\t'));
    TLookupColumn c;
    c.FieldName = p.value(0).trimmed();
    c.Width = p.value(1).trimmed().toInt();
    c.Title = p.size() > 2 ? p[2] : c.FieldName;
    return c;
}

// A letter is raised at the start or after one of the starters, and lowered elsewhere: SALES
// STATUS gives Sales Status, 2ND gives 2nd. The underscore is not a starter, so callers replace it
// first.
QString ProperCase(const QString &text) {
    static const QString starters = QStringLiteral(" ,.;:-!?/{([<");
    QString out = text;
    for (int i = 0; i < out.size(); ++i) {
        if (!out[i].isLetter()) continue;
        out[i] = (i == 0 || starters.contains(out[i - 1])) ? out[i].toUpper() : out[i].toLower();
    }
    return out;
}

// A width set on the field wins over the one derived from its type. The 19 of a date-time is a
// date of 10, a blank and a time of 8.
int FieldDisplayWidth(const TField *field) {
    if (field->DisplayWidth > 0) return field->DisplayWidth;
    switch (field->DataType()) {
    case TFieldType::ftString: return field->Size() > 0 ? field->Size() : 20;
    case TFieldType::ftBoolean: return 5;
    case TFieldType::ftDate: return 10;
    case TFieldType::ftTime: return 8;
    case TFieldType::ftDateTime: return 19;
    default: return 10;
    }
}

// Builds entries in the tabbed form of ParseLookupColumn from the visible fields. Two characters
// are added to the width and the result is capped at 40: a text of size 10 gets 12, one of size 60
// gets 40. SALES_STATUS without a label is titled Sales Status.
QStringList DefaultLookupColumns(const TDataSet &dataSet) {
    QStringList out;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const TField *f = dataSet.Fields(i);
        if (!f->Visible) continue;
        QString title = f->DisplayLabel.isEmpty() ? f->FieldName() : f->DisplayLabel;
        title = ProperCase(title.replace(QLatin1Char('_'), QLatin1Char(' ')));
        out << f->FieldName() + QLatin1Char('\t') + QString::number(std::min(40, FieldDisplayWidth(f) + 2)) +
                   QLatin1Char('\t') + title;
    }
    return out;
}

// Expects a single select, so unions are split beforehand. With condition X, "where A = 1 or B = 2
// order by C" becomes "where X AND (A = 1 or B = 2) order by C". The new condition is not
// bracketed itself, so one with an OR must bring its own brackets.
QString AddSearchCondition(const QString &sql, const QString &condition) {
    const Span where = FindKeyword(sql, kWhere);
    if (where.found()) {
        // The old condition is bracketed so that an OR inside it cannot let
        // rows past the search.
        int end = int(sql.size());
        // The old condition ends at the nearer of the two clauses, or at the end of the text. The
        // search starts after WHERE, so what precedes it plays no part.
        for (const QStringList *k : {&kGroupBy, &kOrderBy}) {
            const Span s = FindKeyword(sql, *k, where.end);
            if (s.found()) end = std::min(end, s.start);
        }
        const QString old = sql.mid(where.end, end - where.end).trimmed();
        QString out = sql.left(where.end) + QLatin1Char(' ') + condition;
        if (!old.isEmpty()) out += QStringLiteral(" AND (") + old + QLatin1Char(')');
        if (end < sql.size()) out += QLatin1Char(' ') + sql.mid(end);
        return out;
    }
    // GROUP BY is tried first because it stands before ORDER BY, and WHERE has to go in front of
    // both.
    for (const QStringList *k : {&kGroupBy, &kOrderBy}) {
        const Span s = FindKeyword(sql, *k);
        if (s.found())
            return sql.left(s.start) + QStringLiteral(" WHERE ") + condition + QLatin1Char(' ') + sql.mid(s.start);
    }
    return sql + QStringLiteral(" WHERE ") + condition;
}

QString AddOrderBy(const QString &sql, const QString &field) {
    const Span s = FindKeyword(sql, kOrderBy);
    // The new field leads and the existing ones break ties: ORDER BY NAME with CODE becomes ORDER
    // BY CODE, NAME. The character after BY is kept in front of the field as the separator.
    if (s.found() && s.end < sql.size()) return sql.left(s.end + 1) + field + QLatin1Char(',') + sql.mid(s.end);
    if (s.found()) return sql + QLatin1Char(' ') + field;
    return sql + QStringLiteral(" ORDER BY ") + field;
}

QString ApplySearchCondition(const QString &sql, const QString &condition, const QString &orderField) {
    // Each select of a union gets the condition; the ordering goes to the last
    // one, where it orders the whole union.
    QStringList parts;
    int from = 0;
    for (;;) {
        const Span u = FindKeyword(sql, kUnion, from);
        if (!u.found()) break;
        // Cuts out only the word UNION. The ALL of a UNION ALL stays at the head of the next part,
        // so joining the parts with UNION restores it. A union inside brackets is not split, since
        // FindKeyword does not see it.
        parts << sql.mid(from, u.start - from);
        from = u.end;
    }
    parts << sql.mid(from);
    for (int i = 0; i < parts.size(); ++i) {
        if (!condition.isEmpty()) parts[i] = AddSearchCondition(parts[i], condition);
        if (!orderField.isEmpty() && i == parts.size() - 1) parts[i] = AddOrderBy(parts[i], orderField);
    }
    return parts.join(QStringLiteral(" UNION "));
}

// Both sides go through upper, so case does not matter. The field goes into the SQL as it stands
// and must be a column or expression, never typed text; the typed text travels in the parameter.
// The escape character has to agree with LookupPattern.
QString LookupSearchCondition(const QString &field) {
    return QStringLiteral("upper(") + field + QStringLiteral(") LIKE  upper(CAST(:") +
           QLatin1String(LookupSearchParam) + QStringLiteral(" AS VARCHAR(%1))) ESCAPE '\\'").arg(LookupSearchWidth);
}

// Escapes the wildcards so that they match themselves: 50% becomes 50\%%, where only the last sign
// is a wildcard. The plain form matches the start of a value, the partial form any place in it.
QString LookupPattern(const QString &text, bool partial) {
    QString escaped;
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) escaped += QLatin1Char('\\');
        escaped += c;
    }
    return (partial ? QStringLiteral("%") : QString()) + escaped + QLatin1Char('%');
}

// An empty text gives an empty condition, which ApplySearchCondition takes as no filter at all, so
// every row of the base statement remains.
TLookupSearch LookupSearch(const QString &field, const QString &text, bool partial) {
    if (text.isEmpty()) return {};
    const QString pattern = LookupPattern(text, partial);
    // Wider than the condition takes, the pattern is wider than any value
    // it could match: the search lets no row through, where the engine would
    // refuse the text.
    if (!FitToWidth(pattern, LookupSearchWidth)) return {QStringLiteral("1 = 0"), QString()};
    return {LookupSearchCondition(field), pattern};
}

void OpenLookupSearch(TQuery &query, const QString &baseSql, const TLookupSearch &search, const QString &orderField) {
    query.Close();
    query.SetSQL(ApplySearchCondition(baseSql, search.Condition, orderField));
    // The parameter is set only when the condition names it; neither an empty condition nor 1 = 0
    // does. This must follow SetSQL, which brings the parameter's name into the statement.
    if (search.Condition.contains(QLatin1Char(':') + QLatin1String(LookupSearchParam)))
        query.ParamByName(QLatin1String(LookupSearchParam))->SetAsString(search.Pattern);
    query.Open();
}

namespace {
QDateTime ReadDateTime(const QString &text, TFieldType type) {
    const QString t = text.trimmed();
    static const char *const formats[] = {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm",    "dd/MM/yyyy", "d/M/yyyy",
                                          "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"};
    // Bare times are tried first for a time field and put on a fixed day, of which the caller
    // takes only the time. If none fits, the full formats below still apply, so a time can be read
    // out of a date-time.
    if (type == TFieldType::ftTime) {
        for (const char *f : {"HH:mm:ss", "HH:mm", "H:mm"}) {
            const QTime tm = QTime::fromString(t, QLatin1String(f));
            if (tm.isValid()) return QDateTime(QDate(1899, 12, 30), tm);
        }
    }
    // The first format that fits wins, and slashed dates are read day first: 05/03/2024 is 5
    // March.
    for (const char *f : formats) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(f));
        if (d.isValid()) return d;
    }
    throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
}
} // namespace

// Blank text becomes 0 for the numeric types but raises EConvertError for dates and times. Types
// without a case, memo and blob among them, give a null.
QVariant TextToFieldValue(const QString &text, TFieldType type) {
    switch (type) {
    case TFieldType::ftString: return text;
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftLargeint: {
        bool ok = false;
        const qlonglong v = (text.trimmed().isEmpty() ? QStringLiteral("0") : text.trimmed()).toLongLong(&ok);
        if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
        // The types other than ftLargeint share the 32-bit range, so 2147483648 raises an error
        // instead of wrapping around in the conversion to int.
        if (type != TFieldType::ftLargeint) {
            if (v < INT32_MIN || v > INT32_MAX)
                throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
            return int(v);
        }
        return v;
    }
    // Only the first character counts, in either case: Yes and t are true, while an empty text, 1
    // or a leading blank gives false.
    case TFieldType::ftBoolean: return !text.isEmpty() && QStringLiteral("TtYy").contains(text[0]);
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency: {
        bool ok = false;
        const double v = (text.trimmed().isEmpty() ? QStringLiteral("0.00") : text.trimmed()).toDouble(&ok);
        if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
        return v;
    }
    case TFieldType::ftDate: return ReadDateTime(text, type).date();
    case TFieldType::ftTime: return ReadDateTime(text, type).time();
    case TFieldType::ftDateTime: return ReadDateTime(text, type);
    default: return QVariant();
    }
}

// Names and values are paired by position, and the shorter list sets the end. Pairs that cannot
// serve as a key are dropped and the rest still searched: for CODE,NAME with "01" and a null, only
// CODE is located.
bool LocateSelected(TDataSet &dataSet, const QString &fieldNames, const QVariantList &values, TLocateOptions options) {
    QString names = fieldNames;
    names.replace(QLatin1Char(','), QLatin1Char(';'));
    const QStringList list = SplitFieldNames(names);
    QStringList useNames;
    QVariantList useValues;
    for (int i = 0; i < list.size() && i < values.size(); ++i) {
        const QVariant &v = values[i];
        if (!v.isValid() || v.isNull()) continue;
        const TField *f = dataSet.FindField(list[i]);
        if (!f || f->IsCalculated() || f->DataType() == TFieldType::ftMemo || f->DataType() == TFieldType::ftBlob)
            continue;
        useNames << list[i];
        useValues << v;
    }
    // With no usable pair left there is nothing to match on, so the cursor stays where it is.
    if (useNames.isEmpty()) return false;
    return dataSet.Locate(useNames.join(QLatin1Char(';')), useValues, options);
}

bool LocateLookupText(TDataSet &dataSet, const QString &fieldName, const QString &text, bool partial) {
    TField *f = dataSet.FieldByName(fieldName);
    // Here the text is converted to the field's type first, so letters typed for an integer field
    // raise EConvertError before the cursor moves.
    if (!partial)
        return dataSet.Locate(fieldName, TextToFieldValue(text, f->DataType()), loCaseInsensitive | loPartialKey);
    dataSet.CheckBrowseMode();
    const TBookmark start = dataSet.GetBookmark();
    dataSet.DisableControls();
    bool found = false;
    try {
        // Walks the rows from the first one and stops on the first whose text contains the search,
        // leaving the cursor there. The field object is fetched once and read anew on each row. An
        // empty text is contained in any value, so it stops on the first row.
        for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
            if (f->AsString().contains(text, Qt::CaseInsensitive)) {
                found = true;
                break;
            }
        // A failed search puts the cursor back on the row it started from, provided the bookmark
        // is still valid.
        if (!found && dataSet.BookmarkValid(start)) dataSet.GotoBookmark(start);
    } catch (...) {
        // EnableControls has to run once for the DisableControls above on either way out, or the
        // controls would stay disabled after an error.
        dataSet.EnableControls();
        throw;
    }
    dataSet.EnableControls();
    return found;
}
