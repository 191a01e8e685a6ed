/*
 * Builds a demo home in a temporary folder and checks that making it again is repeatable: a
 * complete home keeps its files and their times, and a home lacking one database gets it back
 * without losing a changed setting. The first test takes the databases to expect from DemoHome's
 * own list and opens the front one through the path written in VEVU.ini. Each test calls Make
 * first and then compares what a second call leaves.
 */
#include "platform/data/Database.h"
#include "platform/ini/IniFile.h"
#include "setup/DemoHome.h"
#include "support/TempDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
// Maps each listed file's path to its last write time, so comparing two maps shows files added,
// removed or rewritten.
QMap<QString, QDateTime> Snapshot(const QString &dir) {
    QMap<QString, QDateTime> m;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString f = it.next();
        m[f] = QFileInfo(f).lastModified();
    }
    return m;
}
} // namespace

TEST(DemoHome, MakesSettingsAndDatabasesAndASecondRunChangesNothing) {
    TempDir dir;
    const QString home = dir.File("home");
    EXPECT_FALSE(DemoHome::Exists(home));
    DemoHome::Make(home);
    EXPECT_TRUE(DemoHome::Exists(home));
    for (const auto &spec : DemoHome::Databases())
        EXPECT_TRUE(QFile::exists(QDir(home).filePath(spec.fileName))) << spec.fileName.toStdString();
    TIniFile vevu(QDir(home).filePath("VEVU.ini"));
    const QString front = vevu.ReadString("DATABASE REGISTRATION", "FRONT_POS_APPLICATION_FILE", "");
    EXPECT_TRUE(front.endsWith("Data/FRONTPOS.FDB"));

    // The front POS database opens and holds its version row.
    {
        // The inner block destroys the connection before the first snapshot, so closing it cannot
        // change a file time between the two.
        TDatabase db(QStringLiteral("DBData"));
        db.SetParam("SERVER NAME", front);
        db.Open();
        EXPECT_EQ(db.SelectValue("select M_VERSION from TMP_VERSION").toInt(), 13);
    }

    const auto before = Snapshot(home);
    DemoHome::Make(home);
    EXPECT_EQ(Snapshot(home), before);
}

TEST(DemoHome, AMissingDatabaseIsMadeAgainAndAnExistingSettingIsKept) {
    TempDir dir;
    const QString home = dir.File("home");
    DemoHome::Make(home);
    TIniFile setup(QDir(home).filePath("Office/Setup.ini"));
    setup.WriteString("GENERAL", "AMT_PICTURE", "#,##0.000");
    QFile::remove(QDir(home).filePath("Office/POSSTK.FDB"));
    DemoHome::Make(home);
    EXPECT_TRUE(QFile::exists(QDir(home).filePath("Office/POSSTK.FDB")));
    EXPECT_EQ(TIniFile(QDir(home).filePath("Office/Setup.ini")).ReadString("GENERAL", "AMT_PICTURE", ""),
              QStringLiteral("#,##0.000"));
}
