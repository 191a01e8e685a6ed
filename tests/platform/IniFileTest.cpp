/*
 * Exercises TIniFile on real files in a temporary folder, checking both the values it reads back
 * and the exact bytes it leaves on disk. A typical test writes a starting file through TempDir,
 * makes a TIniFile on its path, calls it and reads the file again without going through TIniFile,
 * so a mistake in reading cannot hide one in writing. Larger sets of inputs are tables run in a
 * loop, with the case printed on failure. Writes that cannot be done are expected to throw
 * EPosError, and those tests also look at what is on disk afterwards.
 */
#include "platform/ini/IniFile.h"
#include "platform/Errors.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

// Bytes of a literal, embedded NULs included.
template <size_t N>
QByteArray B(const char (&s)[N]) {
    // N counts the NUL that ends every literal, so N - 1 drops that one and keeps those written
    // inside. Built from a plain char pointer, the array would stop at the first NUL.
    return QByteArray(s, qsizetype(N - 1));
}

// Encodes control characters and bytes above ASCII so that a failed comparison shows them:
// "X=1\r\n" prints as X=1%0D%0A. The percent sign is encoded too, so equal text means equal bytes.
std::string Show(const QByteArray &bytes) { return bytes.toPercentEncoding(" =[];#").toStdString(); }

// Sets the default locale for one test and puts the old one back.
struct LocaleGuard {
    // A QLocale made without arguments is the current default. Members are set up before the
    // constructor body runs, so this holds the previous locale by the time setDefault replaces it.
    QLocale old;
    explicit LocaleGuard(const QLocale &l) { QLocale::setDefault(l); }
    ~LocaleGuard() { QLocale::setDefault(old); }
};

} // namespace

TEST(IniFile, LooksUpNamesIgnoringCaseAndBlanks) {
    TempDir dir;
    TIniFile ini(dir.Write("Kelv.ini", "; till settings\n"
                                       "[FRONT POS SETTING]\n"
                                       "ITEM SEARCH METHOD=1\n"
                                       "  Enable TOV_Log  =  1  \n"
                                       "TOV_Log FileName=C:\\Log\\tov.txt\n"
                                       "HEADER_80=A=B\n"
                                       "EMPTY=\n"
                                       "[ Hardware Setting ]\n"
                                       "Printer Port=COM2\n"
                                       "[NO KEYS]\n"));
    struct Case {
        const char *section, *key, *expected;
    };
    // A line is split at its first equals sign, so HEADER_80=A=B gives A=B. Names must match as a
    // whole: FRONT POS and ITEM SEARCH are only the beginnings of real names and find nothing.
    const Case cases[] = {
        {"FRONT POS SETTING", "ITEM SEARCH METHOD", "1"},
        {"front pos setting", "item search method", "1"},
        {" Front Pos Setting ", " ENABLE TOV_LOG ", "1"},
        {"FRONT POS SETTING", "TOV_Log FileName", "C:\\Log\\tov.txt"},
        {"FRONT POS SETTING", "HEADER_80", "A=B"},
        {"FRONT POS SETTING", "EMPTY", ""},
        {"HARDWARE SETTING", "printer port", "COM2"},
        {"HARDWARE SETTING", "ITEM SEARCH METHOD", "<none>"},
        {"FRONT POS", "ITEM SEARCH METHOD", "<none>"},
        {"FRONT POS SETTING", "ITEM SEARCH", "<none>"},
        {"NO KEYS", "X", "<none>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<none>"), QString::fromUtf8(c.expected))
            << c.section << " / " << c.key;

    // Names are listed in file order with the file's own upper and lower case, but without the
    // blanks inside the brackets. NO KEYS is listed here, although SectionExists denies it below.
    EXPECT_EQ(ini.ReadSections(), QStringList({"FRONT POS SETTING", "Hardware Setting", "NO KEYS"}));
    EXPECT_EQ(ini.ReadSection("front pos setting"),
              QStringList({"ITEM SEARCH METHOD", "Enable TOV_Log", "TOV_Log FileName", "HEADER_80", "EMPTY"}));
    EXPECT_EQ(ini.ReadSectionValues("hardware setting"), QStringList({"Printer Port=COM2"}));
    // A key with nothing after the equals sign still exists.
    EXPECT_TRUE(ini.ValueExists("FRONT POS SETTING", "empty"));
    EXPECT_FALSE(ini.ValueExists("FRONT POS SETTING", "MISSING"));
    EXPECT_TRUE(ini.SectionExists("hardware setting"));
    EXPECT_FALSE(ini.SectionExists("NO KEYS")); // a header without keys does not count
    EXPECT_FALSE(ini.SectionExists("RECEIPT SETTING"));
}

TEST(IniFile, RewriteKeepsEverythingElseByteForByte) {
    using Op = std::function<void(TIniFile &)>;
    // The file starts as before, op changes it through TIniFile, and the result must equal after,
    // including the parts op has no business with.
    struct Case {
        const char *name;
        QByteArray before;
        Op op;
        QByteArray after;
    };
    // An update replaces the value and drops blanks behind it, but keeps what stands in front:
    // "feed line = 2   " becomes "feed line = 5". A new key goes right after the last key of its
    // section, not at the section's end, so that "; about B" stays next to [B].
    const Case cases[] = {
        {"update keeps comments, spacing and the name's case",
         "# top\n[Receipt Setting]\n; the feed\nfeed line = 2   \n\n[B]\nX=1\n",
         [](TIniFile &i) { i.WriteInteger("RECEIPT SETTING", "FEED LINE", 5); },
         "# top\n[Receipt Setting]\n; the feed\nfeed line = 5\n\n[B]\nX=1\n"},
        {"new key after the section's last key", "[A]\nX=1\n; about B\n\n[B]\nY=2\n",
         [](TIniFile &i) { i.WriteString("a", "New Key", "v"); }, "[A]\nX=1\nNew Key=v\n; about B\n\n[B]\nY=2\n"},
        {"new key under a last header without line end", "[A]", [](TIniFile &i) { i.WriteString("A", "K", "v"); },
         "[A]\nK=v\n"},
        {"new section at the end after a blank line", "[A]\nX=1",
         [](TIniFile &i) { i.WriteString("New One", "K", "v"); }, "[A]\nX=1\n\n[New One]\nK=v\n"},
        {"CR LF kept for new lines", "[A]\r\nX=1\r\n",
         [](TIniFile &i) {
             // The first write adds to a section that exists, the second has to append one. Both
             // new lines, the new header and the blank line before it must take the CR LF of the
             // file.
             i.WriteString("A", "Y", "2");
             i.WriteString("B", "K", "v");
         },
         "[A]\r\nX=1\r\nY=2\r\n\r\n[B]\r\nK=v\r\n"},
        {"last line ending in a lone CR", "[A]\r\nX=1\r", [](TIniFile &i) { i.WriteString("A", "Y", "2"); },
         "[A]\r\nX=1\r\nY=2\r\n"},
        {"byte-order mark kept", "\xEF\xBB\xBF[A]\nX=1\n", [](TIniFile &i) { i.WriteInteger("A", "X", 2); },
         "\xEF\xBB\xBF[A]\nX=2\n"},
        {"junk and Latin-1 lines kept, new text as UTF-8",
         B("\x01\x02\xff junk\n[A\nno equals\n[A]\nX=1\ncaf\xe9=latin\n\x00\n"),
         [](TIniFile &i) {
             // The unclosed "[A" is no header, so X is found under the real [A]. Name goes after
             // the last line that holds a key and before the line with the NUL. The old byte e9
             // stays as it is, while the new text stores the same letter as c3 a9.
             i.WriteInteger("A", "X", 2);
             i.WriteString("A", "Name", "Caf\u00e9");
         },
         B("\x01\x02\xff junk\n[A\nno equals\n[A]\nX=2\ncaf\xe9=latin\nName=Caf\xc3\xa9\n\x00\n")},
        {"same value leaves the line alone", "[A]\nX =  1  \n", [](TIniFile &i) { i.WriteString("A", "x", " 1"); },
         "[A]\nX =  1  \n"},
        {"erase a middle section keeps the comment of the next", "; top\n[A]\nX=1\n[B]\nY=2\n; about C\n\n[C]\nZ=3\n",
         [](TIniFile &i) { i.EraseSection("b"); }, "; top\n[A]\nX=1\n; about C\n\n[C]\nZ=3\n"},
        {"erase the last section", "[A]\nX=1\n\n[B]\nY=2\n", [](TIniFile &i) { i.EraseSection("B"); }, "[A]\nX=1\n"},
        {"erase every copy of a section", "[A]\nX=1\n[B]\nY=2\n[a]\nX=3\n", [](TIniFile &i) { i.EraseSection("A"); },
         "[B]\nY=2\n"},
        {"delete every copy of a key, header stays", "[A]\nX=1\n; c\nY=2\nx=3\n[B]\nX=4\n",
         [](TIniFile &i) { i.DeleteKey("a", "X"); }, "[A]\n; c\nY=2\n[B]\nX=4\n"},
        {"deleting what is missing changes nothing", "[A]\nX=1",
         [](TIniFile &i) {
             // None of the three finds anything to remove. The file has no final line end, so a
             // rewrite that tidied it up would show.
             i.DeleteKey("A", "Y");
             i.DeleteKey("B", "X");
             i.EraseSection("B");
         },
         "[A]\nX=1"},
    };
    for (const auto &c : cases) {
        TempDir dir;
        TIniFile ini(dir.Write("Kelv.ini", c.before));
        c.op(ini);
        // The file is read while ini is still alive, so the change has to be on disk when the call
        // returns, not when the object goes away.
        EXPECT_EQ(Show(dir.Read("Kelv.ini")), Show(c.after)) << c.name;
    }
}

TEST(IniFile, WritesGoThroughAtOnce) {
    TempDir dir;
    const QString path = dir.File("Kelv.ini");
    // Both objects live through the whole test, so each has to notice what the other one, or
    // another program, did to the file.
    TIniFile a(path), b(path);
    // Reading before the file exists gives b the chance to remember it as empty; the read after
    // a's write shows that it does not hold on to that.
    EXPECT_EQ(b.ReadString("RECEIPT SETTING", "FOOTER", "none"), "none");

    // The value holds a backslash followed by the letter n, not a line break, and comes back as
    // those same two characters.
    a.WriteString("RECEIPT SETTING", "FOOTER", "FOOTER\\nFOOTER");
    EXPECT_EQ(b.ReadString("receipt setting", "footer", "none"), "FOOTER\\nFOOTER");
    b.WriteInteger("RECEIPT SETTING", "FEED LINE", 3);
    EXPECT_EQ(a.ReadInteger("RECEIPT SETTING", "FEED LINE", 0), 3);
    EXPECT_EQ(TIniFile(path).ReadString("RECEIPT SETTING", "FOOTER", ""), "FOOTER\\nFOOTER");

    // Another program rewrites the file: in place with another size, then
    // with the same size but a new modification time.
    dir.Write("Kelv.ini", "[RECEIPT SETTING]\nFEED LINE=12\n");
    EXPECT_EQ(a.ReadInteger("RECEIPT SETTING", "FEED LINE", 0), 12);
    dir.Write("Kelv.ini", "[RECEIPT SETTING]\nFEED LINE=34\n");
    QFile f(path);
    // Setting the file time needs an open file, and ReadWrite opens it without cutting its
    // content.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Two writes in quick succession may carry the same time stamp, so the time is moved by hand.
    // It goes an hour back, so a check for a newer time would miss it: any difference has to
    // count.
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    f.close();
    EXPECT_EQ(a.ReadInteger("RECEIPT SETTING", "FEED LINE", 0), 34);
    // FOOTER was there before the other program's rewrite. Loading again has to replace the old
    // content, not add to it.
    EXPECT_FALSE(a.ValueExists("RECEIPT SETTING", "FOOTER"));
}

TEST(IniFile, MissingFileReadsEmptyAndFirstWriteCreatesIt) {
    TempDir dir;
    TIniFile ini(dir.File("Kelv.ini"));
    EXPECT_EQ(ini.FileName(), dir.File("Kelv.ini"));
    EXPECT_EQ(ini.ReadString("RECEIPT SETTING", "FOOTER", "d"), "d");
    EXPECT_EQ(ini.ReadInteger("RECEIPT SETTING", "FEED LINE", 7), 7);
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    EXPECT_FALSE(ini.SectionExists("RECEIPT SETTING"));
    EXPECT_FALSE(QFileInfo::exists(dir.File("Kelv.ini"))); // reading never creates it

    // False is stored as 0. The first section starts at the top of the file, without the blank
    // line that is put before a section appended to existing text.
    ini.WriteBool("HARDWARE SETTING", "USE Magnetic Stripe Reader", false);
    EXPECT_EQ(dir.Read("Kelv.ini"), "[HARDWARE SETTING]\nUSE Magnetic Stripe Reader=0\n");
}

TEST(IniFile, MissingFolderIsAnErrorNamingTheFile) {
    TempDir dir;
    const QString path = dir.File("no/such/Kelv.ini");
    TIniFile ini(path);
    try {
        ini.WriteString("A", "K", "v");
        FAIL() << "no error";
    } catch (const EPosError &e) {
        EXPECT_TRUE(e.Message().contains(path)) << e.what();
    }
    // Two folder levels are missing, and not even the first may be created on the way to the
    // error.
    EXPECT_FALSE(QFileInfo::exists(dir.File("no")));
    // The value that failed to reach the disk must not be read back either.
    EXPECT_EQ(ini.ReadString("A", "K", "d"), "d");
}

TEST(IniFile, GarbledFilesReadWhatTheyCan) {
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *section, *key, *expected;
    };
    // An unclosed "[A" opens no section, so the key below it belongs to none, while text after the
    // closing bracket is ignored. Repeated sections act as one: K comes from the first copy, but
    // L, found only in the second, is still reached. The byte e9 alone is not valid UTF-8 and is
    // read as Latin-1; the pair c3 a9 is valid and gives the same letter.
    const Case cases[] = {
        {"binary junk", B("\x00\x01\xff\xfe[A]\x00\n\x7f\x80\n[A]\nK=1\n"), "A", "K", "1"},
        {"[ without ]", "[A\nK=1\n", "A", "K", "<none>"},
        {"line without =", "[A]\nno equals here\nK=2\n", "A", "K", "2"},
        {"key before any section", "K=0\n[A]\n", "A", "K", "<none>"},
        {"empty key name", "[A]\n=x\n K =3\n", "A", "K", "3"},
        {"text after ]", "[A] trailing\nK=4\n", "A", "K", "4"},
        {"duplicate keys: first wins", "[A]\nK=1\nk=2\n", "A", "K", "1"},
        {"duplicate sections: first wins", "[A]\nK=1\n[B]\nK=9\n[a]\nK=3\nL=4\n", "A", "K", "1"},
        {"duplicate sections: later keys still found", "[A]\nK=1\n[a]\nK=3\nL=4\n", "A", "L", "4"},
        {"CR LF", "[A]\r\nK=1\r\n", "A", "K", "1"},
        {"byte-order mark", "\xEF\xBB\xBF[A]\nK=1\n", "A", "K", "1"},
        {"Latin-1", "[A]\nK=caf\xe9\n", "A", "K", "caf\u00e9"},
        {"UTF-8", "[A]\nK=caf\xc3\xa9\n", "A", "K", "caf\u00e9"},
        {"no line end at all", "[A]\nK=5", "A", "K", "5"},
    };
    for (const auto &c : cases) {
        TempDir dir;
        TIniFile ini(dir.Write("Kelv.ini", c.bytes));
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<none>"), QString::fromUtf8(c.expected)) << c.name;
    }

    TempDir dir;
    TIniFile dup(dir.Write("Dup.ini", "[A]\nK=1\n[B]\nK=9\n[a]\nK=3\nL=4\n"));
    // K stands in both copies of the section but is listed once, and the copy spelled [a] adds no
    // second section name.
    EXPECT_EQ(dup.ReadSection("A"), QStringList({"K", "L"}));
    EXPECT_EQ(dup.ReadSections(), QStringList({"A", "B"}));
}

TEST(IniFile, RandomBytesNeverBreakReadsOrWrites) {
    TempDir dir;
    // The fixed seed makes the same bytes on every run, so a failure can be repeated.
    QRandomGenerator rng(121);
    QByteArray junk(64 * 1024, '\0');
    for (char &ch : junk) ch = char(rng.bounded(256));
    // A chance "[A]" in the junk could open an earlier copy of the section, whose K would win over
    // the one added below.
    junk.replace("[A]", "[Z]");
    // The line end in front makes sure the header starts a line of its own, whatever byte the junk
    // ends with.
    const QString path = dir.Write("Kelv.ini", junk + "\n[A]\nK=1\n");
    TIniFile ini(path);
    // This only has to return; which names the junk yields is not laid down.
    ini.ReadSections();
    EXPECT_EQ(ini.ReadString("A", "K", ""), "1");
    ini.WriteInteger("A", "K", 2);
    EXPECT_EQ(dir.Read("Kelv.ini"), junk + "\n[A]\nK=2\n");
}

TEST(IniFile, SomethingElseInPlaceOfTheFileReadsEmptyAndIsNeverReplaced) {
    TempDir dir;
    const QString path = dir.File("Kelv.ini");
    // A pipe has a path like a file but is no regular file. Opening one for reading normally waits
    // for a writer, and here none ever comes.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("A", "K", "d"), "d"); // and does not hang on the pipe
    EXPECT_THROW(ini.WriteString("A", "K", "v"), EPosError);
    // Reading shows no section A, yet erasing it must fail instead of doing nothing: content that
    // cannot be read is not the same as content that is empty.
    EXPECT_THROW(ini.EraseSection("A"), EPosError);
    EXPECT_EQ(QFileInfo(path).isFile(), false);
    EXPECT_TRUE(QFileInfo::exists(path));
}

// A runaway file is not read (it would take minutes and gigabytes) nor
// replaced; one at the limit still is.
TEST(IniFile, AFileBeyondTheLimitReadsEmptyAndIsNeverReplaced) {
    TempDir dir;
    const QString path = dir.Write("Kelv.ini", "[A]\nK=1\n");
    TIniFile ini(path);
    // Reading while the file is small means the same object must later notice that it grew.
    EXPECT_EQ(ini.ReadString("A", "K", "d"), "1");
    QFile file(path);
    ASSERT_TRUE(file.resize(TIniFile::LargestFile)); // sparse: the tail reads as NUL bytes
    EXPECT_EQ(ini.ReadString("A", "K", "d"), "1");
    // One byte over the limit gives the default, although this object has just read 1: the earlier
    // content is not served any more.
    ASSERT_TRUE(file.resize(TIniFile::LargestFile + 1));
    EXPECT_EQ(ini.ReadString("A", "K", "d"), "d");
    try {
        ini.WriteString("A", "K", "2");
        // Unlike FAIL, ADD_FAILURE does not leave the test, so the size is still checked below.
        ADD_FAILURE() << "the file was replaced";
    } catch (const EPosError &e) {
        EXPECT_TRUE(e.Message().contains("larger than 16 MB")) << e.Message().toStdString();
    }
    EXPECT_EQ(QFileInfo(path).size(), TIniFile::LargestFile + 1);
}

TEST(IniFile, AnUnreadableFileIsNeverOverwritten) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    TempDir dir;
    const QString path = dir.Write("Kelv.ini", "[A]\nK=1\n");
    // With write permission alone, a save could succeed where the read failed. Taking the
    // unreadable file for an empty one would then replace K=1 with nothing but the new key.
    QFile::setPermissions(path, QFile::WriteOwner);
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("A", "K", "d"), "d");
    try {
        ini.WriteString("A", "L", "v");
        FAIL() << "no error";
    } catch (const EPosError &e) {
        EXPECT_TRUE(e.Message().contains(path)) << e.what();
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(dir.Read("Kelv.ini"), "[A]\nK=1\n");
}

TEST(IniFile, IntegersAndFlagsFallBackToTheDefault) {
    struct Case {
        const char *text;
        int integer;
        int flag;
    }; // flag: 1, 0 or -1 for the default
    // The whole text must be a number: 12abc and 1.5 give the default, and so does 99999999999,
    // which is beyond the largest 32-bit int, 2147483647. Hexadecimal is taken with $ or 0x, so
    // $1F is 31. As a flag, a number other than 0 is true; of the words, T, true, F and False
    // count, but Y and yes do not.
    const Case cases[] = {
        {"42", 42, 1},
        {" 42 ", 42, 1},
        {"-7", -7, 1},
        {"+7", 7, 1},
        {"0", 0, 0},
        {"", -1, -1},
        {"abc", -1, -1},
        {"12abc", -1, -1},
        {"1.5", -1, -1},
        {"--5", -1, -1},
        {"- 5", -1, -1},
        {"99999999999", -1, -1},
        {"2147483647", 2147483647, 1},
        {"$1F", 31, 1},
        {"0x10", 16, 1},
        {"T", -1, 1},
        {"true", -1, 1},
        {"F", -1, 0},
        {"False", -1, 0},
        {"Y", -1, -1},
        {"yes", -1, -1},
    };
    TempDir dir;
    const QString path = dir.File("Kelv.ini");
    for (const auto &c : cases) {
        dir.Write("Kelv.ini", QByteArray("[S]\nK=") + c.text + "\n");
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadInteger("S", "K", -1), c.integer) << c.text;
        // Asking with both defaults tells the three outcomes apart: 1 gives true twice, 0 gives
        // false twice, and -1 gives back whichever default was passed.
        EXPECT_EQ(ini.ReadBool("S", "K", false), c.flag == 1) << c.text;
        EXPECT_EQ(ini.ReadBool("S", "K", true), c.flag != 0) << c.text;
    }

    TIniFile ini(path);
    ini.WriteBool("S", "On", true);
    ini.WriteBool("S", "Off", false);
    ini.WriteInteger("S", "N", -5);
    // K=yes is left over from the last case of the loop; the three new keys follow it in the order
    // they were written.
    EXPECT_EQ(ini.ReadSectionValues("S"), QStringList({"K=yes", "On=1", "Off=0", "N=-5"}));
}

TEST(IniFile, FloatsUseAPointWhateverTheLocale) {
    // German writes 1234.5 as 1.234,5, so a conversion that followed the default locale would show
    // in the file.
    LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    // Without this check the test would pass for nothing if the locale had not changed.
    ASSERT_EQ(QLocale().decimalPoint(), ",");
    TempDir dir;
    TIniFile ini(dir.File("Kelv.ini"));
    ini.WriteFloat("S", "Rate", 1234.5);
    ini.WriteFloat("S", "Tenth", 0.1);
    // 0.1 has no exact binary form; the shortest digits that read back as the same number are
    // written, not 0.10000000000000001.
    EXPECT_EQ(dir.Read("Kelv.ini"), "[S]\nRate=1234.5\nTenth=0.1\n");
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "Tenth", 0), 0.1);

    struct Case {
        const char *text;
        double expected;
    };
    // Even under the German locale a comma is not taken as a decimal point: 2,5 gives the default
    // -1, not 2.5.
    const Case cases[] = {{"2.25", 2.25},  {"-0.5", -0.5}, {"1e3", 1000}, {"2,5", -1},
                          {"1.234,5", -1}, {"abc", -1},    {"", -1}};
    for (const auto &c : cases) {
        ini.WriteString("S", "X", c.text);
        EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "X", -1), c.expected) << c.text;
    }
}

TEST(IniFile, DatesRoundTrip) {
    TempDir dir;
    TIniFile ini(dir.File("Kelv.ini"));
    // A leap day, and single digits that need a leading zero. There are no milliseconds, because
    // the text ends at seconds and the comparison after reading would fail.
    const QDateTime at(QDate(2024, 2, 29), QTime(23, 5, 7));
    ini.WriteDate("S", "D", at.date());
    ini.WriteTime("S", "T", at.time());
    ini.WriteDateTime("S", "DT", at);
    EXPECT_EQ(dir.Read("Kelv.ini"), "[S]\nD=2024-02-29\nT=23:05:07\nDT=2024-02-29 23:05:07\n");
    EXPECT_EQ(ini.ReadDate("S", "D", QDate()), at.date());
    EXPECT_EQ(ini.ReadTime("S", "T", QTime()), at.time());
    EXPECT_EQ(ini.ReadDateTime("S", "DT", QDateTime()), at);
    // T holds 23:05:07, which is not a date, so the default is returned.
    EXPECT_EQ(ini.ReadDate("S", "T", QDate(2000, 1, 1)), QDate(2000, 1, 1));
}

TEST(IniFile, RefusesLineBreaksAndBadNamesLeavingTheFileAlone) {
    struct Case {
        const char *section, *key, *value;
    };
    // Each of these would be read back as something else. A line break would start a new line, K=1
    // would be split into key K, [K would look like a header and ;K like a comment, and the
    // bracket in A]B would close the header early.
    const Case cases[] = {
        {"A", "K", "FOOTER\nFOOTER"},
        {"A", "K", "a\r\nb"},
        {"A", "K", "a\rb"},
        {"A", "K=1", "v"},
        {"A", "", "v"},
        {"A", "  ", "v"},
        {"A", "[K", "v"},
        {"A", ";K", "v"},
        {"", "K", "v"},
        {"A]B", "K", "v"},
        {"A\nB", "K", "v"},
    };
    TempDir dir;
    const QByteArray before = "; keep\n[A]\nK=old\n";
    TIniFile ini(dir.Write("Kelv.ini", before));
    for (const auto &c : cases) {
        EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), EPosError) << c.section << "/" << c.key;
        // Checked after each refusal, so that a damaged file is tied to the case that caused it.
        EXPECT_EQ(dir.Read("Kelv.ini"), before);
    }
    try {
        ini.WriteString("RECEIPT SETTING", "FOOTER", "FOOTER\nFOOTER");
        FAIL() << "no error";
    } catch (const EPosError &e) {
        EXPECT_TRUE(e.Message().contains("line break")) << e.what();
    }
    // None of the refused values may linger in the object either.
    EXPECT_EQ(ini.ReadString("A", "K", ""), "old");
}

// Tax.ini holds no password: its mode is kept as it was set.
TEST(IniFile, AtomicWritesLeaveNoTemporaryFileAndKeepTheFile) {
    TempDir dir;
    const QString target = dir.Write("real/Tax.ini", "[A]\nX=1\n");
    // If a save puts a new file in place of the old one, this mode has to be carried over to it.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    ASSERT_TRUE(QFile::link(target, dir.File("Tax.ini")));
    TIniFile ini(dir.File("Tax.ini"));
    ini.WriteInteger("A", "X", 2);
    // B is added, emptied and erased again. The blank line put before its header has to go with
    // it, since the file must end as "[A]\nX=2\n".
    ini.WriteString("B", "Y", "v");
    ini.DeleteKey("B", "Y");
    ini.EraseSection("B");

    // Hidden entries are included because a leftover temporary file may have a name starting with
    // a dot.
    const auto all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    // QDir sorts by name ignoring case unless told otherwise, hence real before Tax.ini.
    EXPECT_EQ(QDir(dir.Path()).entryList(all), QStringList({"real", "Tax.ini"}));
    EXPECT_EQ(QDir(dir.File("real")).entryList(all), QStringList({"Tax.ini"}));
    EXPECT_TRUE(QFileInfo(dir.File("Tax.ini")).isSymLink()); // the link stays, its target is rewritten
    EXPECT_EQ(dir.Read("real/Tax.ini"), "[A]\nX=2\n");
    // Qt also reports the rights of the current user, in the bits 0x0700. The mask drops them and
    // keeps owner, group and others.
    EXPECT_EQ(QFile::permissions(target) & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
}
