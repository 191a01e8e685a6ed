// Which settings files hold passwords, and the mode each write leaves them
// with: owner-only for those, as it was for the others.
#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/SettingsFileWrite.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

unsigned ModeOf(const QString &path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0xFFFF;
    return st.st_mode & 07777;
}

void SetMode(const QString &path, unsigned mode) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0); }

// Sets the process's umask for one test.
class Umask {
public:
    explicit Umask(mode_t mask) : m_old(::umask(mask)) {}
    ~Umask() { ::umask(m_old); }

private:
    mode_t m_old;
};

TEST(SettingsFileWrite, TheFilesWithPasswordsAreKnownByName) {
    const std::pair<const char *, bool> cases[] = {
        {"Kelv.ini", true},       {"KELV.INI", true},
        {"Crm_Ftp.ini", true},    {"crm_ftp.ini", true},
        {"Send_Email.ini", true}, {"Kelv.ini.damaged-20240501-100000", true}, // the copy kept of a damaged file
        {"VEVU.ini", true},       {"Register.ini", true},                     // the database password
        {"REGISTER.INI", true},   {"Tax.ini", false},
        {"OldKelv.ini", false},   {"Kelv.ini2", false},
        {"Crm_Ftp", false},
    };
    for (const auto &[name, secret] : cases)
        EXPECT_EQ(SettingsFileWrite::HoldsSecrets(QDir(S("/home/till")).filePath(S(name))), secret) << name;
}

// A link is judged by its own name and by its target's.
TEST(SettingsFileWrite, ALinkToOrNamedAsAFileWithPasswordsIsWrittenOwnerOnly) {
    const std::pair<const char *, const char *> cases[] = {
        {"Kelv.ini", "real/counter.ini"},
        {"counter.ini", "real/Kelv.ini"},
    };
    for (const auto &[link, target] : cases) {
        TempDir dir;
        const QString real = dir.Write(S(target), "[A]\nK=1\n");
        SetMode(real, 0644);
        ASSERT_TRUE(QFile::link(real, dir.File(S(link))));
        TIniFile(dir.File(S(link))).WriteString(S("FTP_SERVER1"), S("PASSWORD"), S("secret"));
        EXPECT_TRUE(QFileInfo(dir.File(S(link))).isSymLink()) << link;
        EXPECT_EQ(ModeOf(real), 0600u) << link << " -> " << target;
    }
}

// The temporary that takes an old file's place has the narrow mode before
// it is renamed, and the old file is untouched until the rename.
TEST(SettingsFileWrite, TheTemporaryOfAFileWithPasswordsIsOwnerOnly) {
    TempDir dir;
    const QString kelv = dir.Write(S("Kelv.ini"), "[A]\nK=1\n");
    SetMode(kelv, 0664);
    QString temporary;
    ASSERT_TRUE(SettingsFileWrite::WriteTemporary(kelv, "[A]\nK=2\n", temporary));
    EXPECT_TRUE(QFileInfo(temporary).fileName().startsWith(S(".Kelv.ini."))) << temporary.toStdString();
    EXPECT_EQ(ModeOf(temporary), 0600u);
    EXPECT_EQ(ModeOf(kelv), 0664u);
    EXPECT_EQ(dir.Read(S("Kelv.ini")), "[A]\nK=1\n");
    ASSERT_TRUE(SettingsFileWrite::Replace(temporary, kelv));
    EXPECT_EQ(ModeOf(kelv), 0600u);
    EXPECT_EQ(dir.Read(S("Kelv.ini")), "[A]\nK=2\n");
}

// A file rewritten by root stays its owner's: owner-only, it would
// otherwise be shut to the user the till runs as.
TEST(SettingsFileWrite, ARewriteByRootKeepsTheFilesOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root gives files away";
    TempDir dir;
    const uid_t user = 65534;
    const gid_t group = 65534;
    const QString kelv = dir.Write(S("Kelv.ini"), "[A]\nK=1\n");
    ASSERT_EQ(::chown(QFile::encodeName(kelv).constData(), user, group), 0);
    SetMode(kelv, 0644);
    TIniFile(kelv).WriteString(S("A"), S("K"), S("2"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(kelv).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, user);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(dir.Read(S("Kelv.ini")), "[A]\nK=2\n");
}

// A new file with passwords is made owner-only whatever the umask lets
// through; another new file follows the umask.
TEST(SettingsFileWrite, ANewFileIsMadeOwnerOnlyEvenWithAnOpenUmask) {
    const Umask open(0);
    TempDir dir;
    SettingsFileWrite::Write(dir.File(S("Crm_Ftp.ini")), "[FTP]\nCOUNT=0\n");
    SettingsFileWrite::Write(dir.File(S("Tax.ini")), "[A]\nK=1\n");
    EXPECT_EQ(ModeOf(dir.File(S("Crm_Ftp.ini"))), 0600u);
    EXPECT_EQ(ModeOf(dir.File(S("Tax.ini"))), 0666u);
}

// For a write that finds nothing to change: a file with passwords loses
// every right of group and others and keeps its owner's; any other file,
// or a missing one, is left as it is.
TEST(SettingsFileWrite, KeepToOwnerNarrowsWiderRightsAndKeepsNarrowerOnes) {
    struct Case {
        const char *name;
        unsigned before, after;
    };
    const Case cases[] = {
        {"Send_Email.ini", 0644, 0600}, {"Send_Email.ini", 0660, 0600}, {"Kelv.ini", 0600, 0600},
        {"Crm_Ftp.ini", 0400, 0400},    {"Kelv.ini", 0755, 0600},       {"Tax.ini", 0644, 0644},
    };
    for (const Case &c : cases) {
        TempDir dir;
        const QString path = dir.Write(S(c.name), "[EMAIL]\n");
        SetMode(path, c.before);
        EXPECT_TRUE(SettingsFileWrite::KeepToOwner(path));
        EXPECT_EQ(ModeOf(path), c.after) << c.name << " " << std::oct << c.before;
        EXPECT_EQ(dir.Read(S(c.name)), "[EMAIL]\n");
    }
    TempDir dir;
    EXPECT_TRUE(SettingsFileWrite::KeepToOwner(dir.File(S("Kelv.ini"))));
    EXPECT_FALSE(QFile::exists(dir.File(S("Kelv.ini"))));
}

TEST(SettingsFileWrite, AFailedWriteNamesTheFileAndLeavesNoTemporary) {
    TempDir dir;
    const QString path = dir.File(S("gone/Kelv.ini"));
    try {
        SettingsFileWrite::Write(path, "[A]\nK=1\n");
        FAIL() << "written";
    } catch (const EPosError &e) {
        EXPECT_TRUE(e.Message().startsWith(S("Cannot write settings file \"") + path + S("\": ")))
            << e.Message().toStdString();
    }
    EXPECT_TRUE(QDir(dir.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
