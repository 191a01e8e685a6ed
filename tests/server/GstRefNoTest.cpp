// Two counters take GST reference numbers at the same time from one stock
// database on a Firebird server: the number is one for the whole database,
// so no two counters may ever get the same one, and none may be skipped.
#include "FbServer.h"

#include "platform/data/Database.h"
#include "platform/ui/ScriptedUi.h"
#include "promotions/dm_FCustomer.h"
#include "shell/u_SysUtil.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <set>

namespace {

constexpr int kNumbersEach = 300;
const char *const kLocationVar = "GST_REF_TAKER_DATABASE";
const char *const kCountVar = "GST_REF_TAKER_COUNT";
// A file whose appearance starts both counters at the same moment.
const char *const kGoVar = "GST_REF_TAKER_GO";

} // namespace

// The counter's side, run in a process of its own by the test below (it does
// nothing in an ordinary run): takes the numbers and prints one a line.
TEST(GstRefTaker, DISABLED_TakeNumbers) {
    const QString location = qEnvironmentVariable(kLocationVar);
    const int count = qEnvironmentVariableIntValue(kCountVar);
    ASSERT_FALSE(location.isEmpty());
    ui::ScriptedUi script;
    TDatabase stock(QStringLiteral("dbGavStk"));
    stock.SetParam("SERVER NAME", location);
    stock.SetParam("USER NAME", "SYSDBA");
    stock.SetParam("PASSWORD", TestFbServer::kPassword);
    ASSERT_NO_THROW(stock.Open());
    TdmFCustomer customers{SysSettings()};
    std::cout << "READY" << std::endl;
    const QString go = qEnvironmentVariable(kGoVar);
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(go) && waited.elapsed() < 120000) QThread::usleep(200);
    for (int i = 0; i < count; ++i) {
        const QString number = customers.NextGstRefNo();
        std::cout << "REF " << number.toStdString() << std::endl;
    }
    for (const QString &message : script.Texts()) std::cout << "MESSAGE " << message.toStdString() << std::endl;
    stock.Close();
}

TEST(GstRefNo, TwoCountersAtOnceGetDistinctConsecutiveNumbers) {
    TempDir dir;
    TestFbServer server; // stops before the folder goes
    QString error;
    ASSERT_TRUE(server.Start(&error)) << "Firebird server for the test: " << error.toStdString();
    const QString home = dir.File("home");
    MakeTestHome(home);
    const QString location = server.HostName() + ':' + QDir(home).filePath("Office/POSSTK.FDB");

    const QString go = dir.File("go");
    std::vector<std::unique_ptr<QProcess>> takers;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kLocationVar), location);
        env.insert(QString::fromLatin1(kCountVar), QString::number(kNumbersEach));
        env.insert(QString::fromLatin1(kGoVar), go);
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(),
                 {"--gtest_also_run_disabled_tests", "--gtest_filter=GstRefTaker.DISABLED_TakeNumbers"});
        ASSERT_TRUE(p->waitForStarted(60000)) << p->errorString().toStdString();
        takers.push_back(std::move(p));
    }
    // Both connected and waiting, then off together.
    std::vector<QString> outputs(takers.size());
    for (size_t i = 0; i < takers.size(); ++i) {
        QElapsedTimer waited;
        waited.start();
        while (!outputs[i].contains("READY") && waited.elapsed() < 60000 && takers[i]->state() == QProcess::Running) {
            takers[i]->waitForReadyRead(1000);
            outputs[i] += QString::fromLocal8Bit(takers[i]->readAllStandardOutput());
        }
        EXPECT_TRUE(outputs[i].contains("READY")) << outputs[i].toStdString();
    }
    {
        QFile f(go);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    std::vector<int> all;
    std::vector<std::vector<int>> each(takers.size());
    for (size_t i = 0; i < takers.size(); ++i) {
        QProcess *p = takers[i].get();
        // Readiness only: the limit keeps a hung process from stopping CI.
        const bool ended = p->waitForFinished(300000);
        if (!ended) {
            p->kill();
            p->waitForFinished();
        }
        const QString out = outputs[i] + QString::fromLocal8Bit(p->readAllStandardOutput());
        EXPECT_TRUE(ended);
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString() << p->readAllStandardError().toStdString();
        EXPECT_FALSE(out.contains("MESSAGE ")) << out.toStdString();
        int mine = 0;
        for (const QString &line : out.split('\n')) {
            if (!line.startsWith("REF ")) continue;
            const QString number = line.mid(4).trimmed();
            EXPECT_EQ(number.size(), 10) << number.toStdString();
            all.push_back(number.toInt());
            each[i].push_back(number.toInt());
            ++mine;
        }
        EXPECT_EQ(mine, kNumbersEach);
    }
    // Each counter's own numbers rise.
    for (const auto &mine : each) EXPECT_TRUE(std::is_sorted(mine.begin(), mine.end()));
    const std::set<int> distinct(all.begin(), all.end());
    EXPECT_EQ(distinct.size(), all.size()) << "a number was given to both counters";
    ASSERT_FALSE(distinct.empty());
    EXPECT_EQ(*distinct.begin(), 1);
    EXPECT_EQ(*distinct.rbegin(), 2 * kNumbersEach);

    TDatabase check(QStringLiteral("gst-ref-check"));
    check.SetParam("SERVER NAME", location);
    check.SetParam("USER NAME", "SYSDBA");
    check.SetParam("PASSWORD", TestFbServer::kPassword);
    ASSERT_NO_THROW(check.Open());
    EXPECT_EQ(check.SelectValue("select S_REFNO from STK_REFERENCE where S_STORE_FROM = 'GST-'").toString(),
              QString::number(2 * kNumbersEach).rightJustified(10, '0'));
    check.Close();
}
