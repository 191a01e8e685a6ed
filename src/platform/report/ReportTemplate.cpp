/*
 * Reads the text of a report template into a TTemplate: page settings, bands in file order and the
 * components inside them. Parse takes one line at a time, has Split cut it into a keyword, bare
 * words and key=value pairs, and passes it to the reader for that keyword. The readers share the
 * current band and the table of names, and parents are checked once the whole text has been read.
 * The first problem ends the parse through Fail, so a caller gets a complete template or an
 * EReportError.
 */
#include "platform/report/ReportTemplate.h"
#include "platform/Latin1.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace report::detail {

void Fail(const QString &message) { throw EReportError(message.toStdString()); }

namespace {

struct TPair {
    QString key; // lower case
    QString value;
};

// One template line after Split. "band detail pipeline=Items" gives the keyword band, the word
// detail and the pair pipeline, Items.
struct TLine {
    QString keyword;   // lower case
    QStringList words; // bare words after the keyword (a band's kind)
    std::vector<TPair> pairs;
};

// Serves one text only: Parse hands the template away at the end, while the line count and the
// names stay behind. Start a new parser for each text.
class TParser {
public:
    TParser(const QString &fileName) : m_file(fileName) {}
    std::unique_ptr<TTemplate> Parse(const QString &text);

private:
    // Reports m_line, so a check made after its line was read must first set m_line back to that
    // line.
    [[noreturn]] void Error(const QString &what) const { Fail(S("%1 line %2: %3").arg(m_file).arg(m_line).arg(what)); }
    TLine Split(const QString &text) const;
    void ReadPage(const TLine &l);
    void ReadBand(const TLine &l);
    void ReadComponent(const TLine &l);
    TLength Length(const TPair &p) const;
    double Number(const TPair &p) const;
    bool Flag(const TPair &p) const;

    QString m_file;
    int m_line = 0;
    std::unique_ptr<TTemplate> m_t;
    // The open band, null between bands. It points into m_t->bands, which may move its elements
    // when it grows; that is harmless as long as no band is added while another is open.
    TBandSpec *m_band = nullptr;
    bool m_havePage = false;
    // Plain pointers to components owned by m_t. They outlast growth of the component list, since
    // only the owning pointers move.
    QHash<QString, TReportComponent *> m_names; // upper-case name
    // Line of each component that names a parent, kept for the check at the end of Parse. This
    // lets a region stand after the components it holds.
    QHash<TReportComponent *, int> m_parentLine;
};

TLine TParser::Split(const QString &text) const {
    // Words are split at blanks outside quotes; a word is "key=value" or a
    // bare word; '#' at the start of a word outside quotes ends the line.
    QStringList raw;
    QList<bool> quoted; // whether the word held a quoted part (kept as written)
    QString word;
    bool inWord = false, inQuote = false, hadQuote = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuote) {
            // Inside quotes a backslash escapes only a quote or another backslash. Before other
            // characters it is kept, so \n stays two characters.
            if (c == QLatin1Char('\\') && i + 1 < text.size() &&
                (text[i + 1] == QLatin1Char('"') || text[i + 1] == QLatin1Char('\\'))) {
                word += text[++i];
            } else if (c == QLatin1Char('"')) {
                inQuote = false;
            } else {
                word += c;
            }
            continue;
        }
        if (c.isSpace()) {
            if (inWord) {
                raw << word;
                quoted << hadQuote;
            }
            word.clear();
            inWord = hadQuote = false;
            continue;
        }
        // A '#' inside a word is ordinary text: a#b stays whole, while "a #b" ends after a.
        if (!inWord && c == QLatin1Char('#')) break;
        inWord = true;
        // A quote may open in the middle of a word, so caption="Total due" becomes the single word
        // caption=Total due. Setting inWord first means that even an empty pair of quotes counts
        // as a word.
        if (c == QLatin1Char('"')) {
            inQuote = hadQuote = true;
            continue;
        }
        word += c;
    }
    // Each line is split on its own, so a quoted value cannot run on to the next line.
    if (inQuote) Error(S("a quoted value is not closed"));
    if (inWord) {
        raw << word;
        quoted << hadQuote;
    }

    TLine l;
    // A blank line or a pure comment returns an empty keyword, which Parse skips.
    if (raw.isEmpty()) return l;
    l.keyword = raw[0].toLower();
    for (int i = 1; i < raw.size(); ++i) {
        // Only the first '=' separates, so caption="a=b" has the value a=b. Keys are lowered here,
        // values keep their case.
        const qsizetype eq = raw[i].indexOf(QLatin1Char('='));
        if (eq < 0) {
            // Bare words must come before the first pair. This catches a value with an unquoted
            // blank: caption=Total due fails on 'due'.
            if (!l.pairs.empty()) Error(S("'%1' is not of the form key=value").arg(raw[i]));
            l.words << raw[i].toLower();
            continue;
        }
        if (eq == 0) Error(S("'%1' has no key").arg(raw[i]));
        l.pairs.push_back({raw[i].left(eq).toLower(), raw[i].mid(eq + 1)});
    }
    return l;
}

// Takes the value without a unit. Zero passes, so a caller that needs more than zero, as for a
// font size, checks that itself.
double TParser::Number(const TPair &p) const {
    bool ok = false;
    const double v = p.value.toDouble(&ok);
    if (!ok || v < 0) Error(S("bad number '%1' for %2").arg(p.value, p.key));
    return v;
}

// Strips a unit suffix and reads the rest as the number: "12ch" is 12 character widths, "2ln" two
// line heights, and a bare "2.5" is millimetres. A unit with no number is an error. given is set
// even for 0, which lets the checks in ReadComponent tell a written zero from an absent key.
TLength TParser::Length(const TPair &p) const {
    TLength len;
    QString v = p.value.trimmed().toLower();
    if (v.endsWith(QLatin1String("mm"))) {
        v.chop(2);
    } else if (v.endsWith(QLatin1String("ch"))) {
        v.chop(2);
        len.unit = TLength::TUnit::Ch;
    } else if (v.endsWith(QLatin1String("ln"))) {
        v.chop(2);
        len.unit = TLength::TUnit::Ln;
    }
    bool ok = false;
    len.value = v.toDouble(&ok);
    if (!ok || len.value < 0 || v.isEmpty()) Error(S("bad number '%1' for %2").arg(p.value, p.key));
    len.given = true;
    return len;
}

bool TParser::Flag(const TPair &p) const {
    const QString v = p.value.trimmed().toLower();
    if (v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes")) return true;
    if (v == QLatin1String("0") || v == QLatin1String("false") || v == QLatin1String("no")) return false;
    Error(S("bad flag '%1' for %2").arg(p.value, p.key));
}

// The page line is optional and may stand before, between or after bands, but only once. Keys it
// leaves out keep the defaults of TPageSpec.
void TParser::ReadPage(const TLine &l) {
    if (m_havePage) Error(S("a second page line"));
    if (m_band) Error(S("page line inside a band"));
    if (!l.words.isEmpty()) Error(S("unknown word '%1'").arg(l.words[0]));
    m_havePage = true;
    TPageSpec &pg = m_t->page;
    for (const TPair &p : l.pairs) {
        if (p.key == QLatin1String("width") || p.key == QLatin1String("height") || p.key == QLatin1String("margin")) {
            const TLength len = Length(p);
            if (len.unit != TLength::TUnit::Mm) Error(S("%1 is given in millimetres").arg(p.key));
            if (p.key == QLatin1String("width"))
                pg.widthMm = len.value;
            else if (p.key == QLatin1String("height"))
                pg.heightMm = len.value;
            else
                pg.marginMm = len.value;
        } else if (p.key == QLatin1String("font")) {
            if (p.value.trimmed().isEmpty()) Error(S("empty font name"));
            pg.fontFamily = p.value;
        } else if (p.key == QLatin1String("size")) {
            pg.fontSize = Number(p);
            if (pg.fontSize <= 0) Error(S("bad number '%1' for size").arg(p.value));
        } else {
            Error(S("unknown key '%1'").arg(p.key));
        }
    }
    // Checked after the loop, when width and margin are both final, so their order on the line
    // does not matter. A width of 80 with a margin of 3 leaves 74 mm; a margin of 40 leaves
    // nothing and fails. Height 0 means a continuous roll and has no such limit.
    if (pg.widthMm <= 2 * pg.marginMm) Error(S("the margins leave no room across the page"));
    if (pg.heightMm > 0 && pg.heightMm <= 2 * pg.marginMm) Error(S("the margins leave no room down the page"));
}

// Opens a band that stays current until its end line; components read meanwhile are added to it. A
// key written twice keeps its last value.
void TParser::ReadBand(const TLine &l) {
    if (m_band) Error(S("band inside a band (missing end)"));
    static const QHash<QString, TBandKind> kinds{
        {S("title"), TBandKind::Title},           {S("header"), TBandKind::Header},
        {S("pageheader"), TBandKind::PageHeader}, {S("detail"), TBandKind::Detail},
        {S("subdetail"), TBandKind::SubDetail},   {S("summary"), TBandKind::Summary},
        {S("pagefooter"), TBandKind::PageFooter}, {S("footer"), TBandKind::Footer}};
    if (l.words.size() != 1 || !kinds.contains(l.words[0]))
        Error(S("a band needs its kind: title, header, pageheader, detail, subdetail, summary, pagefooter or footer"));
    m_t->bands.emplace_back();
    m_band = &m_t->bands.back();
    m_band->kind = kinds.value(l.words[0]);
    // Kept so that a band never closed is reported at the line where it began.
    m_band->line = m_line;
    for (const TPair &p : l.pairs) {
        if (p.key == QLatin1String("name"))
            m_band->name = p.value;
        else if (p.key == QLatin1String("pipeline"))
            m_band->pipeline = p.value;
        else if (p.key == QLatin1String("afterprint"))
            m_band->afterPrint = p.value;
        else if (p.key == QLatin1String("printwhenempty"))
            m_band->printWhenEmpty = Flag(p);
        else if (p.key == QLatin1String("height"))
            m_band->height = Length(p);
        else
            Error(S("unknown key '%1'").arg(p.key));
    }
    // Detail and subdetail must name a pipeline and the other kinds must not. An empty pipeline
    // value counts as none.
    const bool walks = m_band->kind == TBandKind::Detail || m_band->kind == TBandKind::SubDetail;
    if (walks && m_band->pipeline.isEmpty()) Error(S("a %1 band needs its pipeline").arg(l.words[0]));
    if (!walks && !m_band->pipeline.isEmpty()) Error(S("only detail and subdetail bands walk a pipeline"));
}

// Builds two linked records from one line: the TReportComponent, and a TComponentSpec in the open
// band that points to it. Nothing is stored in the template until all checks have passed.
void TParser::ReadComponent(const TLine &l) {
    static const QHash<QString, TComponentKind> kinds{
        {S("label"), TComponentKind::Label},       {S("dbtext"), TComponentKind::DBText},
        {S("memo"), TComponentKind::Memo},         {S("dbmemo"), TComponentKind::DBMemo},
        {S("variable"), TComponentKind::Variable}, {S("sysvar"), TComponentKind::SysVar},
        {S("line"), TComponentKind::Line},         {S("region"), TComponentKind::Region}};
    // Checked before the band, so a misspelt keyword is reported as unknown wherever it stands.
    if (!kinds.contains(l.keyword)) Error(S("unknown keyword '%1'").arg(l.keyword));
    if (!m_band) Error(S("%1 outside a band").arg(l.keyword));
    if (!l.words.isEmpty()) Error(S("'%1' is not of the form key=value").arg(l.words[0]));

    auto comp = std::make_unique<TReportComponent>();
    comp->Kind = kinds.value(l.keyword);
    TComponentSpec spec;
    spec.comp = comp.get();
    spec.line = m_line;
    const TComponentKind k = comp->Kind;
    // data and text decide which keys a kind accepts. A key that does not fit its kind falls
    // through to the last branch, so caption on a memo is an unknown key.
    const bool data = k == TComponentKind::DBText || k == TComponentKind::DBMemo;
    const bool text = k != TComponentKind::Line && k != TComponentKind::Region;
    bool haveField = false, havePipeline = false;
    // A memo's lines are split at '|', so "a|b" gives two lines; an empty value gives no lines,
    // where splitting it would give one empty line.
    for (const TPair &p : l.pairs) {
        const QString &key = p.key;
        if (key == QLatin1String("name"))
            comp->Name = p.value;
        else if (key == QLatin1String("x"))
            spec.x = Length(p);
        else if (key == QLatin1String("y"))
            spec.y = Length(p);
        else if (key == QLatin1String("w"))
            spec.w = Length(p);
        else if (key == QLatin1String("h"))
            spec.h = Length(p);
        else if (key == QLatin1String("parent"))
            comp->Parent = p.value;
        else if (key == QLatin1String("visible"))
            comp->Visible = Flag(p);
        else if (key == QLatin1String("onprint"))
            spec.onPrint = p.value;
        else if (key == QLatin1String("ongettext") && text)
            spec.onGetText = p.value;
        else if (key == QLatin1String("oncalc") && k == TComponentKind::Variable)
            spec.onCalc = p.value;
        else if (key == QLatin1String("align") && text) {
            const QString a = p.value.toLower();
            if (a == QLatin1String("left"))
                spec.align = TAlign::Left;
            else if (a == QLatin1String("right"))
                spec.align = TAlign::Right;
            else if (a == QLatin1String("center") || a == QLatin1String("centre"))
                spec.align = TAlign::Center;
            else
                Error(S("bad alignment '%1'").arg(p.value));
        } else if (key == QLatin1String("bold") && text)
            spec.bold = Flag(p);
        else if (key == QLatin1String("size") && text) {
            spec.fontSize = Number(p);
            // Zero must be refused because a fontSize of 0 in the spec stands for the page font's
            // size.
            if (spec.fontSize <= 0) Error(S("bad number '%1' for size").arg(p.value));
        } else if (key == QLatin1String("font") && text)
            spec.fontFamily = p.value;
        else if (key == QLatin1String("caption") && k == TComponentKind::Label)
            comp->Caption = p.value;
        else if (key == QLatin1String("lines") && k == TComponentKind::Memo)
            comp->Lines = p.value.isEmpty() ? QStringList() : p.value.split(QLatin1Char('|'));
        else if (key == QLatin1String("pipeline") && data) {
            comp->Pipeline = p.value;
            // An empty value counts as missing, so pipeline="" fails the check below just as
            // leaving the key out does.
            havePipeline = !p.value.isEmpty();
        } else if (key == QLatin1String("field") && data) {
            comp->DataField = p.value;
            haveField = !p.value.isEmpty();
        } else if (key == QLatin1String("format") &&
                   (k == TComponentKind::DBText || k == TComponentKind::Variable || k == TComponentKind::SysVar))
            comp->DisplayFormat = p.value;
        else if (key == QLatin1String("var") && k == TComponentKind::SysVar) {
            const QString v = p.value.toLower();
            if (v == QLatin1String("page"))
                spec.sysVar = TSysVarKind::Page;
            else if (v == QLatin1String("pages"))
                spec.sysVar = TSysVarKind::Pages;
            else if (v == QLatin1String("date"))
                spec.sysVar = TSysVarKind::Date;
            else if (v == QLatin1String("time"))
                spec.sysVar = TSysVarKind::Time;
            else
                Error(S("bad system variable '%1'").arg(p.value));
        } else if (key == QLatin1String("thickness") && k == TComponentKind::Line)
            spec.thickness = Length(p);
        else
            Error(S("unknown key '%1' for %2").arg(key, l.keyword));
    }
    if (comp->Name.trimmed().isEmpty()) Error(S("%1 without a name").arg(l.keyword));
    // Names are unique across all bands and compared without case: Total and TOTAL clash. The
    // component keeps the spelling from the template.
    if (m_names.contains(comp->Name.toUpper())) Error(S("the name '%1' is used twice").arg(comp->Name));
    if (data && !(havePipeline && haveField)) Error(S("%1 %2 needs pipeline and field").arg(l.keyword, comp->Name));
    if (k == TComponentKind::SysVar && spec.sysVar == TSysVarKind::None)
        Error(S("sysvar %1 needs var=page, pages, date or time").arg(comp->Name));
    // Right and centred text is placed within the width, so there must be one.
    if (spec.align != TAlign::Left && !spec.w.given) Error(S("%1 is aligned but has no width").arg(comp->Name));
    // Exactly one of the two must be given, because it sets the line's direction. Both or neither
    // makes the two flags equal and fails.
    if (k == TComponentKind::Line && spec.w.given == spec.h.given)
        Error(S("line %1 needs either w (across) or h (down)").arg(comp->Name));
    if (!comp->Parent.isEmpty()) m_parentLine.insert(comp.get(), m_line);

    // The plain pointer has to be taken before the move below, which leaves comp empty. The
    // component itself stays at the same address, so spec.comp and m_names remain valid.
    m_names.insert(comp->Name.toUpper(), comp.get());
    m_band->components.push_back(spec);
    m_t->components.push_back(std::move(comp));
}

std::unique_ptr<TTemplate> TParser::Parse(const QString &text) {
    m_t = std::make_unique<TTemplate>();
    m_t->fileName = m_file;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        // Counted before blank lines are skipped, so errors give the line number as seen in an
        // editor, from 1.
        ++m_line;
        QString s = raw;
        // Removes what a CR LF line ending leaves after the split at LF.
        if (s.endsWith(QLatin1Char('\r'))) s.chop(1);
        const TLine l = Split(s);
        if (l.keyword.isEmpty()) continue;
        if (l.keyword == QLatin1String("page")) {
            ReadPage(l);
        } else if (l.keyword == QLatin1String("band")) {
            ReadBand(l);
        } else if (l.keyword == QLatin1String("end")) {
            if (!m_band) Error(S("end without a band"));
            if (!l.words.isEmpty() || !l.pairs.empty()) Error(S("end takes nothing after it"));
            m_band = nullptr;
        } else {
            ReadComponent(l);
        }
    }
    if (m_band) {
        // The text has run out, so the error is moved back to the line that opened the band.
        m_line = m_band->line;
        Error(S("band without its end"));
    }
    // Each parent names a region; a region may sit in another, never in itself.
    for (auto it = m_parentLine.cbegin(); it != m_parentLine.cend(); ++it) {
        // Errors point at the line that names the parent. The entries come in hash order, so with
        // several bad parents the one reported need not be the first in the file.
        m_line = it.value();
        TReportComponent *c = it.key();
        TReportComponent *p = m_names.value(c->Parent.toUpper());
        if (!p || p->Kind != TComponentKind::Region) Error(S("parent '%1' is not a region").arg(c->Parent));
        QSet<TReportComponent *> seen{c};
        // Climbs from parent to parent until a region has none. With A in B and B in A, starting
        // at A: B is new, then A is already in seen and the parse fails. Recording each region
        // also stops a climb from a label into a loop that never comes back to the label. An
        // unknown name higher up only ends the climb, since that region has its own entry here.
        for (; p && !p->Parent.isEmpty(); p = m_names.value(p->Parent.toUpper())) {
            if (seen.contains(p)) Error(S("regions '%1' hold each other").arg(c->Parent));
            seen.insert(p);
        }
    }
    // Ownership of the template and its components passes to the caller.
    return std::move(m_t);
}

} // namespace

std::unique_ptr<TTemplate> ParseTemplate(const QString &text, const QString &fileName) {
    return TParser(fileName).Parse(text);
}

// Reads the file as UTF-8 and uses the path as the name in parse errors. A missing file, or a path
// that is a directory, gets its own message before opening is tried.
std::unique_ptr<TTemplate> ParseTemplateFile(const QString &path) {
    QFile f(path);
    if (!QFileInfo(path).isFile()) Fail(S("The report template %1 does not exist").arg(path));
    if (!f.open(QIODevice::ReadOnly)) Fail(S("Cannot read the report template %1: %2").arg(path, f.errorString()));
    return ParseTemplate(QString::fromUtf8(f.readAll()), path);
}

} // namespace report::detail
