#pragma once
// Settings files ("[SECTION]" headers and "KEY=value" lines), read and
// written the way the program has always used them:
//
// - Section and key names are looked up ignoring case; blanks around names
//   and values are trimmed on read, so a name may hold inner blanks
//   ("FRONT POS SETTING") and a value may hold "=". A name keeps the case it
//   was first written with. Surrounding quotes of a value are kept as they
//   stand.
// - Every write goes to disk at once, atomically: the whole file is written
//   to a temporary file in the same folder, synced and renamed over the old
//   one, so a crash never leaves half a file (SettingsFileWrite.h). A file
//   that holds passwords (Kelv.ini, Crm_Ftp.ini, Send_Email.ini) is made and
//   kept readable and writable by its owner only, even by a write that
//   changes nothing; any other file keeps its mode. Comments (";" or "#"), blank
//   lines and lines the class does not understand are kept byte for byte,
//   as is the order of sections and keys. A new key goes after the last key
//   of its section, a new section to the end of the file.
// - A missing file reads as empty and the first write creates it; a missing
//   folder is an EPosError naming the file. A garbled file never throws on
//   read: lines without "=", a "[" without "]" and keys before the first
//   section are ignored, and of duplicate sections or keys the first wins.
// - Each line is read as UTF-8 when it is valid UTF-8, else as Latin-1, so
//   old Latin-1 files and new UTF-8 text can share a file; text is written
//   as UTF-8. CR LF line ends and a UTF-8 byte-order mark are kept.
// - A value with a line break is refused with EPosError: multi-line texts
//   must be encoded by the caller (escaped "\n") before they are stored.
// - A file larger than LargestFile is never read (reads give the defaults)
//   nor replaced: no settings file comes near it, and reading a runaway one
//   would hold the till for minutes and take gigabytes.
// - When another process changes the file, the next call reads it again
//   (the file's identity, size or modification time changed).
//
// Not thread-safe: one object per thread.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <ctime>
#include <sys/types.h>
#include <utility>
#include <vector>

class TIniFile {
public:
    explicit TIniFile(const QString &fileName);

    static constexpr qint64 LargestFile = 16 * 1024 * 1024;
    // "it is larger than 16 MB", as the messages about such a file say it.
    static QString TooLargeReason();

    QString FileName() const { return m_fileName; }

    // The value as written (blanks around it trimmed); Default only when the
    // key is missing. A key present with an empty value gives "".
    QString ReadString(const QString &section, const QString &key, const QString &Default) const;
    void WriteString(const QString &section, const QString &key, const QString &value);
    // Several keys of one section in one save of the file: all of them
    // reach the disk together or none does.
    void WriteStrings(const QString &section, const std::vector<std::pair<QString, QString>> &values);

    // Decimal, or hexadecimal with "$" or "0x"; anything else (empty, text,
    // out of range) gives Default.
    int ReadInteger(const QString &section, const QString &key, int Default) const;
    void WriteInteger(const QString &section, const QString &key, int value);

    // A number is true when not 0; "T"/"TRUE" and "F"/"FALSE" in any case are
    // understood too; anything else gives Default. Written as "1" or "0".
    bool ReadBool(const QString &section, const QString &key, bool Default) const;
    void WriteBool(const QString &section, const QString &key, bool value);

    // Always "." as decimal separator, whatever the locale; a value that is
    // not a number in that form ("1,5" included) gives Default.
    double ReadFloat(const QString &section, const QString &key, double Default) const;
    void WriteFloat(const QString &section, const QString &key, double value);

    // Dates "yyyy-MM-dd", times "HH:mm:ss", date-times "yyyy-MM-dd HH:mm:ss"
    // (local time); anything else gives Default.
    QDate ReadDate(const QString &section, const QString &key, const QDate &Default) const;
    void WriteDate(const QString &section, const QString &key, const QDate &value);
    QTime ReadTime(const QString &section, const QString &key, const QTime &Default) const;
    void WriteTime(const QString &section, const QString &key, const QTime &value);
    QDateTime ReadDateTime(const QString &section, const QString &key, const QDateTime &Default) const;
    void WriteDateTime(const QString &section, const QString &key, const QDateTime &value);

    // True when the section holds at least one key (an empty "[NAME]" header
    // alone does not count), as the program has always tested it.
    bool SectionExists(const QString &section) const;
    // True when the key is present, even with an empty value.
    bool ValueExists(const QString &section, const QString &key) const;

    // Key names of a section, in file order, each once.
    QStringList ReadSection(const QString &section) const;
    // Section names, in file order, each once (empty sections included).
    QStringList ReadSections() const;
    // "KEY=value" for each key of a section, in file order, each once.
    QStringList ReadSectionValues(const QString &section) const;
    // The same, filling a caller's list (cleared first).
    void ReadSection(const QString &section, QStringList &names) const { names = ReadSection(section); }
    void ReadSections(QStringList &names) const { names = ReadSections(); }
    void ReadSectionValues(const QString &section, QStringList &lines) const { lines = ReadSectionValues(section); }

    // Removes every "[section]" of that name with its keys and comments.
    void EraseSection(const QString &section);
    // Removes the key (every copy of it) from the section.
    void DeleteKey(const QString &section, const QString &key);
    // Writes are already on disk; kept for callers that flush explicitly.
    void UpdateFile() {}

    // From now on writes change only the text held here (Text()), for a
    // save that writes several files as one; the file is read once now and
    // not again. Raises EPosError when the file exists but cannot be read.
    void HoldWrites();
    // The whole file as it stands here, as it would be written.
    QByteArray Text() const;

private:
    enum class Kind { Other, Blank, Section, Key };
    struct Line {
        QByteArray raw; // the line's bytes without its line end
        QByteArray eol; // "\n", "\r\n" or "" (last line without a line end)
        Kind kind = Kind::Other;
        QString name;  // section or key name, trimmed
        QString value; // key value, trimmed
    };
    struct Stamp {
        bool valid = false;
        bool exists = false;
        bool regular = false;
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        timespec mtime{};
        timespec ctime{};
        bool operator==(const Stamp &o) const;
    };
    struct Range {
        size_t header, end; // header line and one past the section's last line
    };

    static Line ParseLine(const QByteArray &raw, const QByteArray &eol);
    static Stamp StampOf(const QString &fileName);
    void Refresh() const;
    void Load(const Stamp &stamp) const;
    void PrepareWrite(const QString &section) const;
    void Save();
    std::vector<Range> SectionRanges(const QString &section) const;
    const Line *FindKey(const QString &section, const QString &key) const;
    void AppendLine(size_t at, const QString &text);

    QString m_fileName;
    mutable std::vector<Line> m_lines;
    mutable Stamp m_stamp;
    mutable bool m_bom = false;
    mutable QByteArray m_eol = "\n";
    mutable QString m_readError; // set when the file exists but could not be read
    bool m_held = false;         // writes stay in memory (HoldWrites)
};
