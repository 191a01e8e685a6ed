// Several settings files saved as one: all new, or, when anything fails
// before the renames, every one byte for byte as before with no temporary
// left; a kill at any moment of the save leaves each file whole.
#include "support/FailingSettingsDisk.h"
#include "support/KilledChild.h"
#include "support/TempDir.h"

#include "platform/Errors.h"
#include "platform/ini/IniFile.h"
#include "setup/SettingsFileSave.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstdio>
#include <unistd.h>

namespace {

QString SaveText(const char *text) { return QString::fromUtf8(text); }

// The order counts: SaveFolder, the child process and the checks after a kill go through these
// names by index, and the renames are expected in this order.
const char *const kSaveFileNames[] = {"Kelv.ini", "EOSDeclaration.ini", "CdSetup.ini"};

// files and old run in step by index. The third entry of old is an empty text that only fills the
// place: Old() leaves that file out, because it must not exist before a save.
struct SaveFolder {
    TempDir dir;
    std::vector<TSettingsFileText> files;
    std::vector<QByteArray> old;

    // The first two exist, the third is new.
    SaveFolder() {
        for (int i = 0; i < 3; ++i) {
            const QString name = SaveText(kSaveFileNames[i]);
            // For i = 1 this gives "; kept", "[OLD]" and "KEY=1", each ended by CR LF. The comment
            // line and the line ends would show a file that was parsed and written again in place
            // of being left alone.
            const QByteArray before =
                i < 2 ? QByteArray("; kept\r\n[OLD]\r\nKEY=") + QByteArray::number(i) + "\r\n" : QByteArray();
            if (i < 2) dir.Write(name, before);
            old.push_back(before);
            files.push_back({dir.File(name), QByteArray("[NEW]\nKEY=") + name.toUtf8() + "\n"});
        }
    }
    // Every file of the folder, by name, with its bytes.
    QMap<QString, QByteArray> Contents() const {
        QMap<QString, QByteArray> all;
        // Hidden files are listed too, so a temporary whose name starts with a dot turns up as an
        // extra entry and fails the comparison.
        for (const QString &n : QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden)) all[n] = dir.Read(n);
        return all;
    }
    QMap<QString, QByteArray> Old() const {
        QMap<QString, QByteArray> all;
        for (int i = 0; i < 2; ++i) all[SaveText(kSaveFileNames[i])] = old[size_t(i)];
        return all;
    }
};

TEST(SettingsFileSave, WritesEveryFileWholeAndLeavesNoTemporary) {
    SaveFolder f;
    TDiskSettingsFiles disk;
    TSettingsFileSave(disk).Save(f.files);
    QMap<QString, QByteArray> expected;
    for (const auto &file : f.files) expected[QFileInfo(file.FileName).fileName()] = file.Text;
    EXPECT_EQ(f.Contents(), expected);
}

TEST(SettingsFileSave, KeepsTheOldFilesPermissions) {
    SaveFolder f;
    QFile::setPermissions(f.files[0].FileName, QFile::ReadOwner | QFile::WriteOwner);
    // Read back from the disk because Qt reports flags for the current user beside the owner's, so
    // the value set above would not compare equal.
    const QFile::Permissions before = QFile::permissions(f.files[0].FileName);
    TDiskSettingsFiles disk;
    TSettingsFileSave(disk).Save(f.files);
    EXPECT_EQ(QFile::permissions(f.files[0].FileName), before);
    EXPECT_FALSE(QFile::permissions(f.files[0].FileName) & QFile::ReadOther);
}

class FailedSaveTest : public ::testing::TestWithParam<int> {};

TEST_P(FailedSaveTest, AWriteFailingLeavesEveryFileAsItWasAndNamesTheFile) {
    SaveFolder f;
    FailingSettingsDisk disk;
    // Counted from 0 in the order of files. With 2 the temporaries of the first two files were
    // already written, and Contents() shows whether they were cleared away.
    disk.failWriteOf = GetParam();
    try {
        TSettingsFileSave(disk).Save(f.files);
        FAIL() << "saved";
    } catch (const EPosError &e) {
        EXPECT_EQ(e.Message(),
                  SaveText("Unable to write to ") + QDir::toNativeSeparators(f.files[size_t(GetParam())].FileName));
    }
    EXPECT_EQ(f.Contents(), f.Old());
}

INSTANTIATE_TEST_SUITE_P(EachFile, FailedSaveTest, ::testing::Values(0, 1, 2));

TEST(SettingsFileSave, TheFirstRenameFailingLeavesEveryFileAsItWas) {
    SaveFolder f;
    FailingSettingsDisk disk;
    // Only the first rename is failed here: once one has gone through, that file holds its new
    // text and the folder can no longer equal Old().
    disk.failReplaceOf = 0;
    EXPECT_THROW(TSettingsFileSave(disk).Save(f.files), EPosError);
    EXPECT_EQ(f.Contents(), f.Old());
}

TEST(SettingsFileSave, AFolderGoneFailsOnDiskAndChangesNothing) {
    SaveFolder f;
    f.files[1].FileName = f.dir.File(SaveText("gone/EOSDeclaration.ini"));
    TDiskSettingsFiles disk;
    try {
        TSettingsFileSave(disk).Save(f.files);
        FAIL() << "saved";
    } catch (const EPosError &e) {
        EXPECT_EQ(e.Message(), SaveText("Unable to write to ") + QDir::toNativeSeparators(f.files[1].FileName));
    }
    EXPECT_EQ(f.Contents(), f.Old());
}

TEST(SettingsFileSave, AReadOnlyFolderChangesNothing) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    SaveFolder f;
    TempDir locked;
    const QString file = locked.Write(SaveText("keymap.ini"), "[KEYS]\nA=1\n");
    // Read and search without write: the old keymap.ini can still be read, but no temporary can be
    // made beside it.
    QFile::setPermissions(locked.Path(), QFile::ReadOwner | QFile::ExeOwner);
    f.files.push_back({file, "[KEYS]\nA=2\n"});
    TDiskSettingsFiles disk;
    EXPECT_THROW(TSettingsFileSave(disk).Save(f.files), EPosError);
    // The write permission comes back before the checks; without it the folder's entries could not
    // be removed at the end.
    QFile::setPermissions(locked.Path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(f.Contents(), f.Old());
    EXPECT_EQ(locked.Read(SaveText("keymap.ini")), QByteArray("[KEYS]\nA=1\n"));
    EXPECT_EQ(QDir(locked.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{SaveText("keymap.ini")});
}

TEST(SettingsFileSave, HeldIniEditsReachTheDiskOnlyThroughTheSave) {
    TempDir dir;
    const QString file = dir.Write(SaveText("Kelv.ini"), "; the counter\r\n[A]\r\nX=1\r\n");
    TIniFile ini(file);
    ini.HoldWrites();
    ini.WriteString(SaveText("A"), SaveText("X"), SaveText("2"));
    ini.WriteString(SaveText("B"), SaveText("Y"), SaveText("3"));
    EXPECT_EQ(ini.ReadString(SaveText("A"), SaveText("X"), {}), SaveText("2"));
    EXPECT_EQ(dir.Read(SaveText("Kelv.ini")), QByteArray("; the counter\r\n[A]\r\nX=1\r\n"));
    TDiskSettingsFiles disk;
    TSettingsFileSave(disk).Save({{file, ini.Text()}});
    // X is changed in place, the comment stays, and the new section follows a blank line with the
    // file's own CR LF ends.
    EXPECT_EQ(dir.Read(SaveText("Kelv.ini")), QByteArray("; the counter\r\n[A]\r\nX=2\r\n\r\n[B]\r\nY=3\r\n"));
}

// ---------------------------------------------------------------- killed

const char *const kFolderVariable = "POS_SETTINGS_SAVE_FOLDER";
const char *const kStopVariable = "POS_SETTINGS_SAVE_STOP";

// The disk, stopping for good at one point of the save.
class StoppingDisk : public ISettingsFileSystem {
public:
    explicit StoppingDisk(int stopBeforeReplace) : m_stop(stopBeforeReplace) {}
    bool WriteTemporary(const QString &fileName, const QByteArray &text, QString &temporary) override {
        return m_disk.WriteTemporary(fileName, text, temporary);
    }
    bool Replace(const QString &temporary, const QString &fileName) override {
        // The count goes up after the comparison. With a stop of 1 the first call compares 0 and
        // renames, the second compares 1 and hangs, so exactly one file is replaced.
        if (m_replaces++ == m_stop) Hang(QStringLiteral("replace %1").arg(m_stop));
        return m_disk.Replace(temporary, fileName);
    }
    void Remove(const QString &temporary) override { m_disk.Remove(temporary); }

private:
    TDiskSettingsFiles m_disk;
    int m_stop;
    int m_replaces = 0;
};

TEST(SettingsSaveChild, SavesAndStops) {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // In an ordinary run the folder variable is absent. Going on would then aim at files in the
    // root folder, and hang at the first rename, since an empty stop value reads as 0.
    if (!env.contains(SaveText(kFolderVariable))) GTEST_SKIP() << "started by KilledSettingsSave only";
    const QString folder = env.value(SaveText(kFolderVariable));
    std::vector<TSettingsFileText> files;
    // These texts must match SaveFolder's byte for byte, as the parent compares the files with its
    // own copy.
    for (const char *name : kSaveFileNames)
        files.push_back({folder + u'/' + SaveText(name), QByteArray("[NEW]\nKEY=") + name + "\n"});
    StoppingDisk disk(env.value(SaveText(kStopVariable)).toInt());
    TSettingsFileSave(disk).Save(files);
}

class KilledSettingsSave : public ::testing::TestWithParam<int> {};

TEST_P(KilledSettingsSave, LeavesEachFileWholeOldOrNew) {
    SaveFolder f;
    QProcessEnvironment env;
    env.insert(SaveText(kFolderVariable), f.dir.Path());
    env.insert(SaveText(kStopVariable), QString::number(GetParam()));
    const TKilledChild child = RunChildAndKill(SaveText("SettingsSaveChild.*"), env, SaveText("HANG replace"));
    // Without this check a child that never got as far as saving would pass for a stop of 0, where
    // every file is expected to be old.
    ASSERT_TRUE(child.reached) << "output: " << child.output.toStdString()
                               << "; errors: " << child.errors.toStdString();
    EXPECT_EQ(child.status, QProcess::CrashExit);
    // Files are checked by name and not with Contents(): a killed process cannot remove its
    // temporaries, so the folder may hold some.
    for (size_t i = 0; i < f.files.size(); ++i) {
        const QString name = SaveText(kSaveFileNames[i]);
        const bool replaced = int(i) < GetParam();
        if (replaced)
            EXPECT_EQ(f.dir.Read(name), f.files[i].Text) << kSaveFileNames[i];
        else if (i < 2)
            EXPECT_EQ(f.dir.Read(name), f.old[i]) << kSaveFileNames[i];
        else
            EXPECT_FALSE(QFile::exists(f.dir.File(name))) << kSaveFileNames[i];
    }
}

// Killed with every temporary written and none renamed, after one rename,
// after two.
INSTANTIATE_TEST_SUITE_P(AtEachRename, KilledSettingsSave, ::testing::Values(0, 1, 2));

} // namespace
