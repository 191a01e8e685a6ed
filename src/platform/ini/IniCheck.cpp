/*
 * Judges whether a settings file is damaged and can copy it aside or rewrite it without its bad
 * lines. Check only reads and reports; KeepCopy and DropBadLines write through SettingsFileWrite.
 * Check and DropBadLines share Split and Readable, so the lines counted as damaged are the very
 * lines that get dropped. DropBadLines keeps nothing of what it removes, so KeepCopy has to run
 * before it if the damaged lines are still wanted.
 */
#include "platform/ini/IniCheck.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/SettingsFileWrite.h"

#include "platform/Errors.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace IniCheck {

namespace {

struct RawLine {
    QByteArray content; // without its line end
    QByteArray eol;     // "\n", "\r\n" or "" for a last line without one
};

// Mark, lines with their ends, and tail put together again give the file's bytes unchanged.
struct Content {
    QByteArray bom;
    std::vector<RawLine> lines;
    QByteArray tail; // a Ctrl-Z that ends the file
};

// Cuts "A=1\r\nB" into "A=1" with end "\r\n" and "B" with an empty end. A CR that closes the file
// without an LF is also taken as a line end.
Content Split(QByteArray data) {
    Content c;
    if (data.startsWith("\xEF\xBB\xBF")) {
        c.bom = data.left(3);
        data.remove(0, 3);
    }
    if (data.endsWith('\x1A')) {
        c.tail = "\x1A";
        data.chop(1);
    }
    qsizetype pos = 0;
    while (pos < data.size()) {
        const qsizetype nl = data.indexOf('\n', pos);
        const qsizetype end = nl < 0 ? data.size() : nl;
        // The test end > pos keeps an empty line from looking at the byte before its own start.
        const qsizetype contentEnd = (end > pos && data.at(end - 1) == '\r') ? end - 1 : end;
        const qsizetype next = nl < 0 ? end : nl + 1;
        c.lines.push_back({data.mid(pos, contentEnd - pos), data.mid(contentEnd, next - contentEnd)});
        pos = next;
    }
    return c;
}

// The line kinds the settings reader understands, decided the same way.
bool Readable(const QByteArray &raw) {
    for (const char ch : raw) {
        // Plain char may be signed; without the cast, the bytes of accented letters would be
        // negative and count as control bytes.
        const auto c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F) return false;
    }
    const QString text = QByteArrayView(raw).isValidUtf8() ? QString::fromUtf8(raw) : QString::fromLatin1(raw);
    const QString t = text.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'))) return true;
    // "[PRINT" without its bracket is damage and is not tried as a key line.
    if (t.startsWith(QLatin1Char('['))) return t.indexOf(QLatin1Char(']')) > 0;
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    // "KEY=" passes, since a value may be empty; "=5" does not, since the name is missing.
    return eq >= 0 && !text.left(eq).trimmed().isEmpty();
}

QByteArray ReadAll(const QString &fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EPosError(QStringLiteral("Cannot read settings file \"%1\": %2").arg(fileName, f.errorString()));
    QByteArray data = f.readAll();
    // A read that broke off must not pass as the whole file, or DropBadLines would write back only
    // the part that was read.
    if (f.error() != QFileDevice::NoError)
        throw EPosError(QStringLiteral("Cannot read settings file \"%1\": %2").arg(fileName, f.errorString()));
    return data;
}

} // namespace

// The type and size are tested before the file is opened: opening a pipe could block, and an
// oversized file would be read whole. stat follows a symbolic link, so the link's target is
// judged.
Damage Check(const QString &fileName) {
    Damage d;
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0) return d; // missing: a first run
    if (!S_ISREG(st.st_mode)) {
        d.kind = Damage::Unusable;
        d.reason = S_ISDIR(st.st_mode) ? QStringLiteral("it is a folder, not a file")
                                       : QStringLiteral("it is not a plain file");
        return d;
    }
    if (st.st_size > TIniFile::LargestFile) {
        d.kind = Damage::Unusable;
        d.reason = TIniFile::TooLargeReason();
        return d;
    }
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        d.kind = Damage::Unusable;
        d.reason = QStringLiteral("it cannot be opened (%1)").arg(f.errorString());
        return d;
    }
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        d.kind = Damage::Unusable;
        d.reason = QStringLiteral("it cannot be read (%1)").arg(f.errorString());
        return d;
    }
    if (data.isEmpty()) {
        d.kind = Damage::Empty;
        d.reason = QStringLiteral("it is empty");
        return d;
    }
    const Content c = Split(data);
    for (size_t i = 0; i < c.lines.size(); ++i) {
        if (Readable(c.lines[i].content)) continue;
        if (d.lineCount++ == 0) d.firstLine = int(i) + 1;
    }
    if (d.lineCount > 0) {
        d.kind = Damage::BadLines;
        d.reason = d.lineCount == 1
                       ? QStringLiteral("line %1 cannot be read").arg(d.firstLine)
                       : QStringLiteral("line %1 and %2 more cannot be read").arg(d.firstLine).arg(d.lineCount - 1);
    }
    return d;
}

QString KeepCopy(const QString &fileName, const QDateTime &now) {
    const QByteArray data = ReadAll(fileName);
    const QString base = fileName + QStringLiteral(".damaged-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString copy = base;
    // exists() is false for a link whose target is gone, so links are tested as well and their
    // name counts as taken. The second copy of the same second ends in "-2".
    for (int n = 2; QFileInfo::exists(copy) || QFileInfo(copy).isSymLink(); ++n)
        copy = base + QLatin1Char('-') + QString::number(n);
    SettingsFileWrite::Write(copy, data);
    return copy;
}

void DropBadLines(const QString &fileName) {
    const Content c = Split(ReadAll(fileName));
    // The byte-order mark, each kept line's own end and the closing Ctrl-Z are carried over as
    // they were.
    QByteArray out = c.bom;
    for (const RawLine &l : c.lines)
        if (Readable(l.content)) out += l.content + l.eol;
    out += c.tail;
    SettingsFileWrite::Write(fileName, out);
}

} // namespace IniCheck
