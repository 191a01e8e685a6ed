/*
 * Reads and writes a settings file while keeping the bytes of lines it does not change. The file
 * is held as a list of parsed lines; a read passes through Refresh, which loads the file again
 * when its stamp on disk has changed, and then searches the list. A write checks its names and
 * calls PrepareWrite, edits the list and ends in Save. While m_held is set, Refresh and Save both
 * do nothing, so several changes can gather in memory. Section and key names are compared without
 * case.
 */
#include "platform/ini/IniFile.h"

#include "platform/Errors.h"
#include "platform/ini/SettingsFileWrite.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>
#include <optional>

#include <sys/stat.h>

namespace {

// The same formats serve reading and writing. After a change here, values already stored would no
// longer parse and would read as the default.
constexpr char DateFormat[] = "yyyy-MM-dd";
constexpr char TimeFormat[] = "HH:mm:ss";
constexpr char DateTimeFormat[] = "yyyy-MM-dd HH:mm:ss";

bool SameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool HasLineBreak(const QString &text) { return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')); }

// Decimal with an optional sign, or hexadecimal as "$1F" / "0x1F".
std::optional<int> ParseInteger(const QString &text) {
    QString t = text;
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t = t.mid(1);
    }
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t = t.mid(1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    }
    if (t.isEmpty() || !t.at(0).isLetterOrNumber()) return std::nullopt; // no second sign, no blank
    bool ok = false;
    qlonglong v = t.toLongLong(&ok, base);
    if (!ok) return std::nullopt;
    if (negative) v = -v;
    // The range is tested after the sign is applied, in 64 bits: "-2147483648" still fits an int,
    // while "2147483648" does not.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    return int(v);
}

} // namespace

TIniFile::TIniFile(const QString &fileName) : m_fileName(fileName) {}

// Two stamps of a missing file are equal whatever else they hold. The inode shows a file replaced
// by another, and ctime shows a change that left size and mtime alike.
bool TIniFile::Stamp::operator==(const Stamp &o) const {
    if (valid != o.valid || exists != o.exists) return false;
    if (!exists) return true;
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
}

TIniFile::Stamp TIniFile::StampOf(const QString &fileName) {
    Stamp s;
    // Valid even when there is no file, so that its absence is remembered and not loaded anew on
    // each call.
    s.valid = true;
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0) return s;
    s.exists = true;
    s.regular = S_ISREG(st.st_mode);
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime = st.st_mtim;
    s.ctime = st.st_ctim;
    return s;
}

// Sorts one line by its first visible character and keeps its bytes in raw, from which the file is
// written. "Port = 9100 ; x" gives the name "Port" and the value "9100 ; x": a comment mark inside
// a value belongs to the value. IniCheck's Readable makes the same tests and has to change along
// with this.
TIniFile::Line TIniFile::ParseLine(const QByteArray &raw, const QByteArray &eol) {
    Line line;
    line.raw = raw;
    line.eol = eol;
    // The encoding is decided for each line by itself, so one Latin-1 line does not alter how the
    // UTF-8 lines around it are read.
    const QString text = QByteArrayView(raw).isValidUtf8() ? QString::fromUtf8(raw) : QString::fromLatin1(raw);
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        line.kind = Kind::Blank;
    } else if (t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'))) {
        line.kind = Kind::Other;
    } else if (t.startsWith(QLatin1Char('['))) {
        qsizetype close = t.indexOf(QLatin1Char(']'));
        if (close > 0) {
            line.kind = Kind::Section;
            line.name = t.mid(1, close - 1).trimmed();
        }
    } else {
        // The first "=" divides the line, so "A=b=c" has the value "b=c".
        qsizetype eq = text.indexOf(QLatin1Char('='));
        QString name = eq >= 0 ? text.left(eq).trimmed() : QString();
        if (!name.isEmpty()) {
            line.kind = Kind::Key;
            line.name = name;
            line.value = text.mid(eq + 1).trimmed();
        }
    }
    return line;
}

QString TIniFile::TooLargeReason() {
    return QStringLiteral("it is larger than %1 MB").arg(LargestFile / (1024 * 1024));
}

// While writes are held the list contains changes the disk lacks, and loading would discard them.
// An invalid stamp forces a load.
void TIniFile::Refresh() const {
    if (m_held) return;
    Stamp now = StampOf(m_fileName);
    if (m_stamp.valid && now == m_stamp) return;
    Load(now);
}

// Starts from an empty list, so a file that is missing or cannot be read answers reads with the
// defaults. The reason stays in m_readError until the stamp changes, and PrepareWrite refuses to
// write while it is set.
void TIniFile::Load(const Stamp &stamp) const {
    m_lines.clear();
    m_bom = false;
    m_eol = "\n";
    m_readError.clear();
    // The stamp was taken before the content is read. A change made in between gives a different
    // stamp next time, and the file is read again.
    m_stamp = stamp;
    if (!stamp.exists) return;

    // A folder, a pipe or a device in place of the file: reading a pipe
    // would block the program, and a write would replace it.
    if (!stamp.regular) {
        m_readError = QStringLiteral("not a regular file");
        return;
    }
    if (stamp.size > LargestFile) {
        m_readError = TooLargeReason();
        return;
    }
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_readError = file.errorString();
        return;
    }
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_readError = file.errorString();
        return;
    }
    if (data.startsWith("\xEF\xBB\xBF")) {
        m_bom = true;
        data.remove(0, 3);
    }
    bool eolChosen = false;
    qsizetype pos = 0;
    while (pos < data.size()) {
        qsizetype nl = data.indexOf('\n', pos);
        qsizetype end = nl < 0 ? data.size() : nl;
        qsizetype contentEnd = (end > pos && data.at(end - 1) == '\r') ? end - 1 : end;
        QByteArray eol = data.mid(contentEnd, nl < 0 ? end - contentEnd : nl + 1 - contentEnd);
        // The first line end in the file becomes the one for added lines: after "A=1\r\nB=2\n" new
        // lines end in "\r\n". A file without any keeps "\n".
        if (!eolChosen && eol.endsWith('\n')) {
            m_eol = eol;
            eolChosen = true;
        }
        m_lines.push_back(ParseLine(data.mid(pos, contentEnd - pos), eol));
        pos = nl < 0 ? data.size() : nl + 1;
    }
}

// Returns a range for each copy of a section, from its header up to but not including the next
// header. Lines before the first header belong to no range.
std::vector<TIniFile::Range> TIniFile::SectionRanges(const QString &section) const {
    std::vector<Range> ranges;
    const QString name = section.trimmed();
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind != Kind::Section || !SameName(m_lines[i].name, name)) continue;
        size_t end = i + 1;
        while (end < m_lines.size() && m_lines[end].kind != Kind::Section) ++end;
        ranges.push_back({i, end});
        // The loop's own increment then lands on the header that ended this range, so a second
        // copy directly behind the first is found too.
        i = end - 1;
    }
    return ranges;
}

// Of duplicate keys the first one counts, across all copies of the section. The pointer leads into
// m_lines and holds only until the list is changed or loaded again.
const TIniFile::Line *TIniFile::FindKey(const QString &section, const QString &key) const {
    Refresh();
    const QString name = key.trimmed();
    for (const Range &r : SectionRanges(section))
        for (size_t i = r.header + 1; i < r.end; ++i)
            if (m_lines[i].kind == Kind::Key && SameName(m_lines[i].name, name)) return &m_lines[i];
    return nullptr;
}

// A key that is present with an empty value returns the empty text, not the default.
QString TIniFile::ReadString(const QString &section, const QString &key, const QString &Default) const {
    const Line *line = FindKey(section, key);
    return line ? line->value : Default;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int Default) const {
    return ParseInteger(ReadString(section, key, QString())).value_or(Default);
}

// Numbers are tried first: "2" is true and "$0" is false. A word other than T, TRUE, F or FALSE,
// such as "YES", gives the default.
bool TIniFile::ReadBool(const QString &section, const QString &key, bool Default) const {
    const QString v = ReadString(section, key, QString());
    if (auto n = ParseInteger(v)) return *n != 0;
    if (SameName(v, QStringLiteral("T")) || SameName(v, QStringLiteral("TRUE"))) return true;
    if (SameName(v, QStringLiteral("F")) || SameName(v, QStringLiteral("FALSE"))) return false;
    return Default;
}

double TIniFile::ReadFloat(const QString &section, const QString &key, double Default) const {
    bool ok = false;
    // QString::toDouble always reads the C form ("." and no grouping).
    double v = ReadString(section, key, QString()).toDouble(&ok);
    return ok ? v : Default;
}

// A missing key arrives as empty text, which is no valid date, so it takes the same way to the
// default as a malformed one. ReadTime and ReadDateTime work alike.
QDate TIniFile::ReadDate(const QString &section, const QString &key, const QDate &Default) const {
    QDate d = QDate::fromString(ReadString(section, key, QString()), QLatin1String(DateFormat));
    return d.isValid() ? d : Default;
}

QTime TIniFile::ReadTime(const QString &section, const QString &key, const QTime &Default) const {
    QTime t = QTime::fromString(ReadString(section, key, QString()), QLatin1String(TimeFormat));
    return t.isValid() ? t : Default;
}

QDateTime TIniFile::ReadDateTime(const QString &section, const QString &key, const QDateTime &Default) const {
    QDateTime dt = QDateTime::fromString(ReadString(section, key, QString()), QLatin1String(DateTimeFormat));
    return dt.isValid() ? dt : Default;
}

// A section with a header but no keys does not exist for this method, although ReadSections lists
// it.
bool TIniFile::SectionExists(const QString &section) const { return !ReadSection(section).isEmpty(); }

bool TIniFile::ValueExists(const QString &section, const QString &key) const {
    return FindKey(section, key) != nullptr;
}

QStringList TIniFile::ReadSection(const QString &section) const {
    QStringList names;
    // A parsed name cannot contain "=", so the first one always ends the name.
    for (const QString &line : ReadSectionValues(section)) names << line.left(line.indexOf(QLatin1Char('=')));
    return names;
}

QStringList TIniFile::ReadSectionValues(const QString &section) const {
    Refresh();
    QStringList names, lines;
    for (const Range &r : SectionRanges(section))
        for (size_t i = r.header + 1; i < r.end; ++i) {
            const Line &l = m_lines[i];
            // A repeated key is listed once with its first value, the one FindKey would return.
            if (l.kind != Kind::Key || names.contains(l.name, Qt::CaseInsensitive)) continue;
            names << l.name;
            lines << l.name + QLatin1Char('=') + l.value;
        }
    return lines;
}

QStringList TIniFile::ReadSections() const {
    Refresh();
    QStringList names;
    for (const Line &l : m_lines)
        if (l.kind == Kind::Section && !names.contains(l.name, Qt::CaseInsensitive)) names << l.name;
    return names;
}

// Each public write that edits the list calls this before touching it. A "]" in the section name
// would end the header early: "A]B" would be read back as "A".
void TIniFile::PrepareWrite(const QString &section) const {
    const QString name = section.trimmed();
    if (name.isEmpty() || name.contains(QLatin1Char(']')) || HasLineBreak(name))
        throw EPosError(
            QStringLiteral("Invalid section name \"%1\" for settings file \"%2\"").arg(section, m_fileName));
    // A file with passwords is narrowed even by a write that changes
    // nothing. Where its mode is not ours to change, the next write that
    // changes it replaces it with a file of our own, owner-only.
    if (!m_held) SettingsFileWrite::KeepToOwner(m_fileName);
    // Has to follow KeepToOwner: a change of mode alters ctime, and the stamp taken here then
    // already includes it.
    Refresh();
    // Never replace a file whose content we could not read: that would lose it.
    if (!m_readError.isEmpty())
        throw EPosError(QStringLiteral("Cannot read settings file \"%1\": %2").arg(m_fileName, m_readError));
}

// Inserts before index at; the list's size means the end. Without the added line end, "B=2"
// appended after an unfinished "A=1" would give "A=1B=2". The insertion moves the elements, so
// pointers from FindKey do not outlast it.
void TIniFile::AppendLine(size_t at, const QString &text) {
    // The last line may end without a line end, or with a lone CR.
    if (at == m_lines.size() && !m_lines.empty() && !m_lines.back().eol.endsWith('\n')) m_lines.back().eol = m_eol;
    m_lines.insert(m_lines.begin() + qsizetype(at), ParseLine(text.toUtf8(), m_eol));
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value) {
    const QString name = key.trimmed();
    // Each of these names would be read back as something else: cut at its "=", split over two
    // lines, or taken for a header or comment.
    if (name.isEmpty() || name.contains(QLatin1Char('=')) || HasLineBreak(name) || name.startsWith(QLatin1Char('[')) ||
        name.startsWith(QLatin1Char(';')) || name.startsWith(QLatin1Char('#')))
        throw EPosError(QStringLiteral("Invalid key name \"%1\" for settings file \"%2\"").arg(key, m_fileName));
    if (HasLineBreak(value))
        throw EPosError(QStringLiteral("The value of [%1] %2 for settings file \"%3\" holds a line break; "
                                       "encode it (\\n) before storing it")
                            .arg(section, key, m_fileName));
    PrepareWrite(section);
    const QString v = value.trimmed(); // blanks around a value never survive a read

    const Line *found = FindKey(section, name);
    if (found) {
        if (found->value == v) return; // already on disk
        // FindKey hands out a const line; its distance from the start of the list gives the same
        // line for writing.
        Line &line = m_lines[size_t(found - m_lines.data())];
        // Keep the name's spelling and the spacing around "=" as they were.
        const QString text =
            QByteArrayView(line.raw).isValidUtf8() ? QString::fromUtf8(line.raw) : QString::fromLatin1(line.raw);
        // "Port =  9100" set to 80 becomes "Port =  80". The line is written back in UTF-8, even
        // if it was Latin-1 before.
        qsizetype start = text.indexOf(QLatin1Char('=')) + 1;
        while (start < text.size() && text.at(start).isSpace()) ++start;
        line = ParseLine((text.left(start) + v).toUtf8(), line.eol);
    } else if (auto ranges = SectionRanges(section); !ranges.empty()) {
        const Range &r = ranges.front();
        // A new key goes behind the last key of the section's first copy, so blank lines and
        // comments before the next header stay where they are. With no keys yet it goes right
        // under the header.
        size_t at = r.header + 1;
        for (size_t i = r.header + 1; i < r.end; ++i)
            if (m_lines[i].kind == Kind::Key) at = i + 1;
        AppendLine(at, name + QLatin1Char('=') + v);
    } else {
        // A blank line sets the new section apart, except in an empty file or after a line that is
        // already blank.
        if (!m_lines.empty() && m_lines.back().kind != Kind::Blank) AppendLine(m_lines.size(), QString());
        AppendLine(m_lines.size(), QLatin1Char('[') + section.trimmed() + QLatin1Char(']'));
        AppendLine(m_lines.size(), name + QLatin1Char('=') + v);
    }
    Save();
}

// Writes all values with a single Save, so an invalid key or value among them leaves the file as
// it was. The former m_held is put back, so inside a longer hold the final Save still does
// nothing.
void TIniFile::WriteStrings(const QString &section, const std::vector<std::pair<QString, QString>> &values) {
    PrepareWrite(section); // the file as it stands on disk, before the writes are held
    const bool held = m_held;
    m_held = true;
    try {
        for (const auto &[key, value] : values) WriteString(section, key, value);
    } catch (...) {
        // Nothing was written: the next call reads the file again.
        m_held = held;
        // The list may already contain some of the values; an invalid stamp makes the next Refresh
        // drop them.
        m_stamp.valid = false;
        throw;
    }
    m_held = held;
    Save();
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value) {
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteFloat(const QString &section, const QString &key, double value) {
    // QString::number is locale-free: "." always, no grouping, shortest exact form.
    WriteString(section, key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

// An invalid date becomes an empty text, which ReadDate answers with its default.
void TIniFile::WriteDate(const QString &section, const QString &key, const QDate &value) {
    WriteString(section, key, value.toString(QLatin1String(DateFormat)));
}

void TIniFile::WriteTime(const QString &section, const QString &key, const QTime &value) {
    WriteString(section, key, value.toString(QLatin1String(TimeFormat)));
}

// The format has no fraction of a second and no time zone, so neither survives being stored.
void TIniFile::WriteDateTime(const QString &section, const QString &key, const QDateTime &value) {
    WriteString(section, key, value.toString(QLatin1String(DateTimeFormat)));
}

// Removes every copy of the section, since any copy left behind would be found by the next read.
void TIniFile::EraseSection(const QString &section) {
    PrepareWrite(section);
    auto ranges = SectionRanges(section);
    if (ranges.empty()) return;
    // From the last copy backwards so earlier ranges stay valid.
    for (auto r = ranges.rbegin(); r != ranges.rend(); ++r) {
        // Comments after the section's last key usually introduce the next
        // section: they stay, as does everything from the next header on.
        size_t cut = r->header + 1;
        for (size_t i = r->header + 1; i < r->end; ++i)
            if (m_lines[i].kind == Kind::Key) cut = i + 1;
        while (cut < r->end && m_lines[cut].kind == Kind::Blank) ++cut;
        size_t from = r->header;
        // When nothing follows the section, the blank lines that set it apart from the one before
        // go with it.
        if (cut == m_lines.size())
            while (from > 0 && m_lines[from - 1].kind == Kind::Blank) --from;
        m_lines.erase(m_lines.begin() + qsizetype(from), m_lines.begin() + qsizetype(cut));
    }
    Save();
}

// Deletes the key in every copy of the section, because a duplicate left behind would take over as
// its value. Ranges and lines are walked from the back, so an erase does not shift positions still
// to be visited, and the loop stops before the header.
void TIniFile::DeleteKey(const QString &section, const QString &key) {
    PrepareWrite(section);
    const QString name = key.trimmed();
    bool changed = false;
    for (auto r = SectionRanges(section); !r.empty(); r.pop_back())
        for (size_t i = r.back().end; i-- > r.back().header + 1;)
            if (m_lines[i].kind == Kind::Key && SameName(m_lines[i].name, name)) {
                m_lines.erase(m_lines.begin() + qsizetype(i));
                changed = true;
            }
    // Without a match the file is not written at all.
    if (changed) Save();
}

void TIniFile::HoldWrites() {
    // Must come before m_held is set, as Refresh returns at once afterwards. From then on changes
    // stay in memory, where Text shows them.
    Refresh();
    if (!m_readError.isEmpty())
        throw EPosError(QStringLiteral("Cannot read settings file \"%1\": %2").arg(m_fileName, m_readError));
    m_held = true;
}

QByteArray TIniFile::Text() const {
    Refresh();
    QByteArray data;
    if (m_bom) data += "\xEF\xBB\xBF";
    for (const Line &l : m_lines) data += l.raw + l.eol;
    return data;
}

void TIniFile::Save() {
    if (m_held) return;
    QByteArray data;
    if (m_bom) data += "\xEF\xBB\xBF";
    // Built from the raw bytes, not from name and value, so a line nobody changed is written back
    // exactly as it was read.
    for (const Line &l : m_lines) data += l.raw + l.eol;

    // Whatever happens below, the next call must read the disk again, so the
    // cache never shows a change that did not reach the file.
    m_stamp.valid = false;

    const QFileInfo info(m_fileName);
    if (!info.absoluteDir().exists())
        throw EPosError(QStringLiteral("Cannot write settings file \"%1\": the folder %2 does not exist")
                            .arg(m_fileName, info.absolutePath()));
    SettingsFileWrite::Write(m_fileName, data);
    // The list now equals the file, so the new stamp saves the next call from loading it again. If
    // the write throws, this is skipped and the unsaved changes are dropped by the next load.
    m_stamp = StampOf(m_fileName);
}
