// Kelv.ini, Crm_Ftp.ini and Send_Email.ini hold FTP and mail passwords as
// typed, VEVU.ini and Register.ini the database password: whichever writer
// makes or rewrites one, the file ends readable and writable by its owner
// only (0600), a wider old file is narrowed and a narrow one never widened.
// Other settings files keep the mode they have.
#include "platform/Latin1.h"
#include "support/TempDir.h"

#include "demohome/DemoHome.h"
#include "platform/ini/IniCheck.h"
#include "platform/ini/IniFile.h"
#include "promotions/CrmServerList.h"
#include "setup/SettingsFileSave.h"
#include "stock/StockExchange.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <sys/stat.h>

namespace {

constexpr int kMissing = -1;

unsigned ModeOf(const QString &path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

void SetMode(const QString &path, unsigned mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// The mode a new file gets from this process: 0666 less the umask.
unsigned NewFileMode() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666u & ~unsigned(mask);
}

// The real disk, noting the mode of each temporary as it is put in place.
class WatchedDisk : public ISettingsFileSystem {
public:
    bool WriteTemporary(const QString &fileName, const QByteArray &text, QString &temporary) override {
        return m_disk.WriteTemporary(fileName, text, temporary);
    }
    bool Replace(const QString &temporary, const QString &fileName) override {
        temporaryModes.push_back(ModeOf(temporary));
        return m_disk.Replace(temporary, fileName);
    }
    void Remove(const QString &temporary) override { m_disk.Remove(temporary); }
    std::vector<unsigned> temporaryModes;

private:
    TDiskSettingsFiles m_disk;
};

// The whole-file save of the setup and the key map editor.
void SaveWhole(const QString &path) {
    TIniFile ini(path);
    ini.HoldWrites();
    ini.WriteString(S("FTP_SERVER1"), S("PASSWORD"), S("ftp-secret"));
    WatchedDisk disk;
    TSettingsFileSave(disk).Save({{path, ini.Text()}});
    ASSERT_EQ(disk.temporaryModes.size(), 1u);
    // The temporary is already narrow when it takes the file's place.
    EXPECT_EQ(disk.temporaryModes[0] & 077, 0u) << "temporary " << std::oct << disk.temporaryModes[0];
}

void SaveCrmServer(const QString &path) {
    TCrmServer server;
    server.Id = S("01");
    server.Description = S("crm");
    server.Address = S("ftp.crm.example");
    server.UserName = S("crm");
    server.Password = S("crm-secret");
    TCrmServerList(path).Save(server);
}

// A demo home made without its databases (stand-ins take their place):
// the settings are what is looked at here.
void MakeDemoHome(const QString &path) {
    const QString home = QFileInfo(path).absolutePath();
    for (const auto &spec : DemoHome::Databases()) {
        const QString db = QDir(home).filePath(spec.fileName);
        QDir().mkpath(QFileInfo(db).absolutePath());
        QFile f(db);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << db.toStdString();
    }
    DemoHome::Make(home);
}

void WriteDocumentServer(const QString &path) {
    TIniFile kelv(path);
    stock::TDocFtpSettings s;
    s.Server = S("ftp.doc.example");
    s.UserName = S("doc");
    s.Password = S("doc-secret");
    stock::WriteDocFtpSettings(kelv, s, true);
}

void WriteKey(const QString &path) { TIniFile(path).WriteString(S("SEND_MAIL"), S("PASSWORD"), S("mail-secret")); }

struct WriterCase {
    const char *name;
    const char *file; // relative to the home
    int before;       // the file's mode before the write; kMissing: no file
    const char *text; // the file's text before the write
    std::function<void(const QString &path)> write;
    const char *result; // the file whose mode is looked at; nullptr: file
    int expected;       // kMissing: as a new file of this process
};

const WriterCase kWriters[] = {
    {"IniWriteMakesKelv", "Kelv.ini", kMissing, "", WriteKey, nullptr, 0600},
    {"IniWriteNarrowsKelv", "Kelv.ini", 0644, "[A]\nK=1\n", WriteKey, nullptr, 0600},
    {"IniWriteKeepsOwnerOnlyKelv", "Kelv.ini", 0600, "[A]\nK=1\n", WriteKey, nullptr, 0600},
    {"IniWriteKeepsReadOnlyKelvNarrow", "Kelv.ini", 0400, "[A]\nK=1\n", WriteKey, nullptr, 0400},
    {"UnchangedIniWriteNarrowsKelv", "Kelv.ini", 0664, "[SEND_MAIL]\nPASSWORD=mail-secret\n", WriteKey, nullptr, 0600},
    {"IniWriteMakesSendEmail", "Send_Email.ini", kMissing, "", WriteKey, nullptr, 0600},
    {"IniWriteNamedInOtherCase", "KELV.INI", 0644, "[A]\nK=1\n", WriteKey, nullptr, 0600},
    {"WholeSaveNarrowsKelv", "Kelv.ini", 0644, "; counter\n[A]\nK=1\n", SaveWhole, nullptr, 0600},
    {"WholeSaveKeepsOwnerOnlyKelv", "Kelv.ini", 0600, "[A]\nK=1\n", SaveWhole, nullptr, 0600},
    {"WholeSaveMakesKelv", "Kelv.ini", kMissing, "", SaveWhole, nullptr, 0600},
    {"CrmServerListMakesCrmFtp", "Crm_Ftp.ini", kMissing, "", SaveCrmServer, nullptr, 0600},
    {"CrmServerListNarrowsCrmFtp", "Crm_Ftp.ini", 0644, "[FTP]\nCOUNT=0\n", SaveCrmServer, nullptr, 0600},
    {"CrmServerListKeepsOwnerOnlyCrmFtp", "Crm_Ftp.ini", 0600, "[FTP]\nCOUNT=0\n", SaveCrmServer, nullptr, 0600},
    {"DocumentServerPageNarrowsKelv", "Kelv.ini", 0644, "[A]\nK=1\n", WriteDocumentServer, nullptr, 0600},
    {"DemoHomeMakesKelv", "Kelv.ini", kMissing, "", MakeDemoHome, nullptr, 0600},
    // The database password: the front POS database's in VEVU.ini, the
    // office databases' in Register.ini.
    {"DemoHomeMakesVevu", "VEVU.ini", kMissing, "", MakeDemoHome, nullptr, 0600},
    {"DemoHomeMakesRegister", "Kelv.ini", kMissing, "", MakeDemoHome, "Office/Register.ini", 0600},
    {"IniWriteNarrowsVevu", "VEVU.ini", 0644, "[DATABASE REGISTRATION]\nPASSWORD=x\n", WriteKey, nullptr, 0600},
    {"IniWriteNarrowsRegister", "Register.ini", 0644, "[DATABASE]\nPASSWORD=x\n", WriteKey, nullptr, 0600},
    {"DamagedKelvIsKeptAsANarrowCopy", "Kelv.ini", 0600, "[A]\nK=1\n",
     [](const QString &path) {
         const QString copy = IniCheck::KeepCopy(path, QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
         ASSERT_TRUE(copy.endsWith(S(".damaged-20240501-100000"))) << copy.toStdString();
     },
     "Kelv.ini.damaged-20240501-100000", 0600},
    // Files without passwords keep theirs.
    {"OtherFileKeepsItsMode", "Tax.ini", 0644, "[A]\nK=1\n", WriteKey, nullptr, 0644},
    {"OtherFileKeepsItsModeInAWholeSave", "EOSDeclaration.ini", 0664, "[A]\nK=1\n",
     [](const QString &path) {
         TDiskSettingsFiles disk;
         TSettingsFileSave(disk).Save({{path, "[A]\nK=2\n"}});
     },
     nullptr, 0664},
    {"OtherNewFileIsMadeAsUsual", "Tax.ini", kMissing, "", WriteKey, nullptr, kMissing},
};

void PrintTo(const WriterCase &c, std::ostream *os) { *os << c.name; }

class SecretSettingsFiles : public ::testing::TestWithParam<WriterCase> {};

TEST_P(SecretSettingsFiles, EndsWithTheModeItsContentAllows) {
    const WriterCase &c = GetParam();
    TempDir dir;
    const QString path = dir.File(S(c.file));
    if (c.before != kMissing) {
        dir.Write(S(c.file), c.text);
        SetMode(path, unsigned(c.before));
    }
    c.write(path);
    if (HasFatalFailure()) return;
    const QString result = c.result ? dir.File(S(c.result)) : path;
    const unsigned expected = c.expected == kMissing ? NewFileMode() : unsigned(c.expected);
    EXPECT_EQ(ModeOf(result), expected) << std::oct << "0" << ModeOf(result) << " in place of 0" << expected;
    // No temporary is left behind, whichever road wrote the file.
    for (const QString &name : QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.startsWith(u'.')) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EachWriter, SecretSettingsFiles, ::testing::ValuesIn(kWriters),
                         [](const ::testing::TestParamInfo<WriterCase> &info) { return info.param.name; });

} // namespace
