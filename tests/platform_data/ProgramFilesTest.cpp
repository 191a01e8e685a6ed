// Programs the till starts get none of its open files. A program that
// outlives the till (the batch after the day end, a detached helper, one
// still running when the till was killed) would otherwise hold the
// database files and their locks, and the till's next start could not open
// its databases until that program ended.
#include "platform/data/Database.h"
#include "platform/process/Process.h"
#include "support/TempDatabase.h"
#include "support/TempDir.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The files a shell started by the till has open, as `ls -l` names them.
const QString kListOwnFiles = QStringLiteral("ls -l /proc/$$/fd/");

TEST(ProgramsStarted, HoldNoneOfTheTillsDatabaseFiles) {
    TempDatabase tdb(QStringLiteral("FILESTEST"), {QStringLiteral("sql:create table T (A integer);")});
    tdb.Db().SelectValue(QStringLiteral("select count(*) from T"));
    const QString database = QFileInfo(tdb.Path()).fileName();

    const process::Result waited =
        process::RunAndWait(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), kListOwnFiles});
    ASSERT_TRUE(waited.Succeeded()) << waited.error.toStdString();
    const QString waitedFiles = QString::fromLocal8Bit(waited.output);
    EXPECT_TRUE(waitedFiles.contains(QStringLiteral(" -> "))) << "no listing: " << waitedFiles.toStdString();
    EXPECT_FALSE(waitedFiles.contains(database)) << waitedFiles.toStdString();
    EXPECT_FALSE(waitedFiles.contains(QStringLiteral("/firebird/"))) << waitedFiles.toStdString();

    TempDir dir;
    const QString listed = dir.File(QStringLiteral("detached.txt"));
    QString error;
    ASSERT_TRUE(process::StartDetached(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), kListOwnFiles + QStringLiteral(" > '%1.tmp' && mv '%1.tmp' '%1'").arg(listed)}, {},
        &error))
        << error.toStdString();
    const QDeadlineTimer deadline(30000);
    while (!QFile::exists(listed) && !deadline.hasExpired()) QThread::msleep(20);
    QFile f(listed);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the detached program wrote no listing";
    const QString detachedFiles = QString::fromLocal8Bit(f.readAll());
    EXPECT_FALSE(detachedFiles.contains(database)) << detachedFiles.toStdString();
    EXPECT_FALSE(detachedFiles.contains(QStringLiteral("/firebird/"))) << detachedFiles.toStdString();
}

} // namespace
