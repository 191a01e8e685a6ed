/*
 * Turns a filter text into a tree of expression nodes and evaluates that tree against one record
 * at a time. The parser moves a single position forward through the text, with one method for each
 * level of precedence calling the next tighter one: OR, AND, NOT, comparison, operand. Evaluation
 * runs down the tree with a resolver that supplies field values by name, so the tree holds no
 * record data and serves for the next record too. Comparisons of two non-null values end in
 * CompareValues, which picks the way to compare from their types.
 */
#include "platform/data/FilterExpr.h"

#include "platform/Errors.h"

#include <QDateTime>
#include <vector>

bool IsNullValue(const QVariant &v) { return !v.isValid() || v.isNull(); }

namespace {

// Bool is left out on purpose of the list, so that CompareValues handles it in its own branch.
bool IsNumberVariant(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long: return true;
    default: return false;
    }
}

bool IsDateVariant(const QVariant &v) {
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QTime;
}

// Brings the date types to one comparable form: a bare date becomes midnight, a bare time is put
// on one fixed day. A text in none of the formats gives an invalid result, which tells
// CompareValues to try its next reading.
QDateTime AsDateTime(const QVariant &v) {
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QTime) return QDateTime(QDate(1899, 12, 30), v.toTime());
    QString s = v.toString().trimmed();
    for (const char *fmt : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", "MM/dd/yyyy HH:mm:ss", "MM/dd/yyyy"}) {
        QDateTime d = QDateTime::fromString(s, QString::fromLatin1(fmt));
        if (d.isValid()) return d;
    }
    return {};
}

} // namespace

// A branch whose reading fails on either side falls through to the next: the number 5 against
// "abc" is neither a number pair, a date nor a boolean, and ends as the texts "5" and "abc".
int CompareValues(const QVariant &a, const QVariant &b, bool ci) {
    bool an = IsNullValue(a), bn = IsNullValue(b);
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    // Two texts, the common case of a key search, are compared in place.
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return QString::compare(*static_cast<const QString *>(a.constData()),
                                *static_cast<const QString *>(b.constData()),
                                ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
    // One number is enough to compare numerically: 9 against the text "10" is less. Two texts
    // never get this far, so "9" against "10" was compared as text above, where "9" is the
    // greater.
    const bool na = IsNumberVariant(a), nb = IsNumberVariant(b);
    if (na || nb) {
        // A number is compared with the number a text reads as.
        bool oka = na, okb = nb;
        const double x = na ? a.toDouble() : a.toString().trimmed().toDouble(&oka);
        const double y = nb ? b.toDouble() : b.toString().trimmed().toDouble(&okb);
        if (oka && okb) return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (IsDateVariant(a) || IsDateVariant(b)) {
        // Since a bare date counts as midnight, a date-time of 10:00 is greater than the bare date
        // of the same day, not equal to it.
        QDateTime x = AsDateTime(a), y = AsDateTime(b);
        if (x.isValid() && y.isValid()) return x < y ? -1 : (x > y ? 1 : 0);
    }
    // A boolean against the number 1 arrives here too, as its text "true" does not read as a
    // number; 1 then counts as true and the two are equal. Texts outside the short list below
    // count as false.
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool) {
        auto asBool = [](const QVariant &v) {
            if (v.typeId() == QMetaType::Bool) return v.toBool();
            QString s = v.toString().trimmed().toUpper();
            return s == QLatin1String("TRUE") || s == QLatin1String("T") || s == QLatin1String("1");
        };
        return int(asBool(a)) - int(asBool(b));
    }
    return QString::compare(a.toString(), b.toString(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

namespace {

struct Literal : TFilterExpr {
    QVariant v;
    QVariant Eval(const Resolver &, bool) const override { return v; }
};

struct FieldRef : TFilterExpr {
    QString name;
    QVariant Eval(const Resolver &f, bool) const override { return f(name); }
};

// Negates the truth of its operand, not its value. There is no third "unknown" state: with QTY
// null, QTY > 2 is false, so NOT QTY > 2 is true.
struct Unary : TFilterExpr {
    std::shared_ptr<TFilterExpr> e;
    QVariant Eval(const Resolver &f, bool ci) const override { return !e->Matches(f, ci); }
};

struct IsNull : TFilterExpr {
    std::shared_ptr<TFilterExpr> e;
    bool negate = false;
    // The inequality flips the answer when negate is set: a null value under IS NOT NULL gives
    // true != true, which is false.
    QVariant Eval(const Resolver &f, bool ci) const override { return IsNullValue(e->Eval(f, ci)) != negate; }
};

struct Binary : TFilterExpr {
    QString op;
    std::shared_ptr<TFilterExpr> l, r;
    QVariant Eval(const Resolver &f, bool ci) const override {
        // Both sides are reduced to a truth value by Matches, and the right one is not evaluated
        // once the left has decided.
        if (op == QLatin1String("AND")) return l->Matches(f, ci) && r->Matches(f, ci);
        if (op == QLatin1String("OR")) return l->Matches(f, ci) || r->Matches(f, ci);
        QVariant a = l->Eval(f, ci), b = r->Eval(f, ci);
        if (IsNullValue(a) || IsNullValue(b)) {
            // A null compares equal only to a null, as the filters of the
            // tables always did with blank values.
            bool same = IsNullValue(a) && IsNullValue(b);
            if (op == QLatin1String("=")) return same;
            if (op == QLatin1String("<>")) return !same;
            // An ordering against a null is false in both directions, so the rule of CompareValues
            // that nulls sort first does not show in a filter.
            return false;
        }
        int c = CompareValues(a, b, ci);
        if (op == QLatin1String("=")) return c == 0;
        if (op == QLatin1String("<>")) return c != 0;
        if (op == QLatin1String("<")) return c < 0;
        if (op == QLatin1String(">")) return c > 0;
        if (op == QLatin1String("<=")) return c <= 0;
        if (op == QLatin1String(">=")) return c >= 0;
        return false;
    }
};

// Holds the text by reference, so a parser must not outlive it. The nodes copy the names and
// literals they need and stay valid afterwards.
class Parser {
public:
    explicit Parser(const QString &t) : s(t) {}

    std::shared_ptr<TFilterExpr> Run() {
        auto e = Or();
        Skip();
        // The grammar stops at the first thing it cannot continue with, so leftover text is an
        // error: in A = 1 B the B is reported here.
        if (p < s.size()) Fail(QStringLiteral("unexpected text"));
        return e;
    }

private:
    const QString &s;
    int p = 0;

    [[noreturn]] void Fail(const QString &what) const {
        // The position is shown counted from 1. The two texts are filled in by one call, so a
        // percent marker inside the filter itself is not replaced.
        throw EPosError(QStringLiteral("Filter expression error at position %1: %2 in \"%3\"").arg(p + 1).arg(what, s));
    }
    void Skip() {
        while (p < s.size() && s[p].isSpace()) ++p;
    }
    // Moves past the word only on a match; otherwise only blanks are skipped and the caller can
    // try something else. The check of the next character keeps OR from matching the start of
    // ORDER_NO.
    bool Keyword(const char *kw) {
        Skip();
        QString k = QString::fromLatin1(kw);
        if (s.mid(p, k.size()).compare(k, Qt::CaseInsensitive) != 0) return false;
        int e = p + int(k.size());
        if (e < s.size() && (s[e].isLetterOrNumber() || s[e] == QLatin1Char('_'))) return false;
        p = e;
        return true;
    }
    // And is called for each operand, which makes AND bind tighter: A or B and C becomes A or (B
    // and C). Repeated operators group from the left.
    std::shared_ptr<TFilterExpr> Or() {
        auto l = And();
        while (Keyword("OR")) {
            auto b = std::make_shared<Binary>();
            b->op = QStringLiteral("OR");
            b->l = l;
            b->r = And();
            l = b;
        }
        return l;
    }
    std::shared_ptr<TFilterExpr> And() {
        auto l = Not();
        while (Keyword("AND")) {
            auto b = std::make_shared<Binary>();
            b->op = QStringLiteral("AND");
            b->l = l;
            b->r = Not();
            l = b;
        }
        return l;
    }
    // Calls itself so that NOT NOT works, and sits above Compare, so NOT A = 1 negates the whole
    // comparison and not just A.
    std::shared_ptr<TFilterExpr> Not() {
        if (Keyword("NOT")) {
            auto u = std::make_shared<Unary>();
            u->e = Not();
            return u;
        }
        return Compare();
    }
    std::shared_ptr<TFilterExpr> Compare() {
        auto l = Primary();
        Skip();
        if (Keyword("IS")) {
            auto n = std::make_shared<IsNull>();
            n->negate = Keyword("NOT");
            if (!Keyword("NULL")) Fail(QStringLiteral("NULL expected"));
            n->e = l;
            return n;
        }
        // The two-character operators must come first, or <= would be taken as < with a stray =
        // left for the operand.
        static const char *ops[] = {"<>", "<=", ">=", "!=", "=", "<", ">"};
        for (const char *op : ops) {
            QString o = QString::fromLatin1(op);
            if (s.mid(p, o.size()) == o) {
                p += int(o.size());
                auto b = std::make_shared<Binary>();
                b->op = o == QLatin1String("!=") ? QStringLiteral("<>") : o;
                b->l = l;
                b->r = Primary();
                return b;
            }
        }
        return l;
    }
    std::shared_ptr<TFilterExpr> Primary() {
        Skip();
        if (p >= s.size()) Fail(QStringLiteral("operand expected"));
        QChar c = s[p];
        if (c == QLatin1Char('(')) {
            ++p;
            auto e = Or();
            Skip();
            if (p >= s.size() || s[p] != QLatin1Char(')')) Fail(QStringLiteral("')' expected"));
            ++p;
            return e;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QChar q = c;
            ++p;
            QString v;
            for (;;) {
                if (p >= s.size()) Fail(QStringLiteral("unterminated text"));
                // A doubled quote stands for one quote: 'it''s' yields it's. Either kind of quote
                // gives a text, so a name in double quotes is not a field.
                if (s[p] == q) {
                    if (p + 1 < s.size() && s[p + 1] == q) {
                        v += q;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                v += s[p++];
            }
            auto l = std::make_shared<Literal>();
            l->v = v;
            return l;
        }
        if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.')) {
            // The first character is taken unchecked because it may be the minus sign. The
            // conversion then judges the whole run, so a lone minus or 1.2.3 is refused.
            int b = p++;
            while (p < s.size() && (s[p].isDigit() || s[p] == QLatin1Char('.'))) ++p;
            bool ok = false;
            double d = s.mid(b, p - b).toDouble(&ok);
            if (!ok) Fail(QStringLiteral("number expected"));
            auto l = std::make_shared<Literal>();
            l->v = d;
            return l;
        }
        if (Keyword("NULL")) {
            // The value is left unset, which is a null, so NAME = NULL holds for a null NAME just
            // as NAME IS NULL does.
            auto l = std::make_shared<Literal>();
            return l;
        }
        if (c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('[')) {
            // Brackets let a name hold blanks or signs, as in [UNIT PRICE], and also let a field
            // be named like a keyword.
            bool bracket = c == QLatin1Char('[');
            if (bracket) ++p;
            int b = p;
            while (p < s.size() && (s[p].isLetterOrNumber() || s[p] == QLatin1Char('_') || s[p] == QLatin1Char('$') ||
                                    (bracket && s[p] != QLatin1Char(']'))))
                ++p;
            auto f = std::make_shared<FieldRef>();
            f->name = s.mid(b, p - b).trimmed();
            if (bracket) {
                if (p >= s.size()) Fail(QStringLiteral("']' expected"));
                ++p;
            }
            return f;
        }
        Fail(QStringLiteral("unexpected character"));
    }
};

} // namespace

std::shared_ptr<TFilterExpr> TFilterExpr::Parse(const QString &text) { return Parser(text).Run(); }

// Null counts as false, and a value that is not a boolean counts as true when its number is not
// zero. A field can therefore stand alone as a condition.
bool TFilterExpr::Matches(const Resolver &field, bool ci) const {
    QVariant v = Eval(field, ci);
    if (IsNullValue(v)) return false;
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    return v.toDouble() != 0;
}
