// Two counters of one store work on the stock database of a Firebird server
// at the same time: the reference numbers they draw are all distinct with
// none skipped, and documents posted while the other counter sells and
// posts the same item lose nothing from its balance.
#include "CounterChild.h"
#include "FbServer.h"

#include "platform/data/Database.h"
#include "platform/ui/ScriptedUi.h"
#include "stock/StockDocument.h"
#include "stock/StockNumbering.h"
#include "stock/StockPosting.h"
#include "support/TempDir.h"
#include "support/TestHome.h"
#include "support/TillHarness.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <set>

namespace {

const char *const kOfficeVar = "STOCK_COUNTER_OFFICE"; // "<host>:<folder>/" of the office databases
const char *const kModeVar = "STOCK_COUNTER_MODE";     // "numbers" or "post"
const char *const kCountVar = "STOCK_COUNTER_COUNT";
const char *const kGoVar = "STOCK_COUNTER_GO"; // a file whose appearance starts both counters

void OpenOn(TDatabase &db, const QString &location) {
    db.SetParam("SERVER NAME", location);
    db.SetParam("USER NAME", "SYSDBA");
    db.SetParam("PASSWORD", TestFbServer::kPassword);
    db.Open();
}

// Starts two counters in processes of their own, lets them go together and
// gives what each said.
std::vector<QString> RunTwoCounters(const QString &office, const QString &mode, int count, const QString &go) {
    std::vector<std::unique_ptr<server_test::TCounterChild>> counters;
    for (int i = 0; i < 2; ++i) {
        counters.push_back(std::make_unique<server_test::TCounterChild>());
        counters.back()->Start(
            QStringLiteral("StockCounter.Work"),
            {{kOfficeVar, office}, {kModeVar, mode}, {kCountVar, QString::number(count)}, {kGoVar, go}});
    }
    for (auto &c : counters) EXPECT_TRUE(c->WaitFor(QStringLiteral("READY"))) << c->Said().toStdString();
    {
        QFile f(go);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    }
    std::vector<QString> outputs;
    for (auto &c : counters) {
        EXPECT_TRUE(c->Finish()) << c->Said().toStdString();
        outputs.push_back(c->Said());
        EXPECT_FALSE(outputs.back().contains("MESSAGE ")) << outputs.back().toStdString();
    }
    return outputs;
}

class StockServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(server.Start(&error)) << "Firebird server for the test: " << error.toStdString();
        home = dir.File("home");
        MakeTestHome(home);
        office = server.HostName() + ':' + QDir(home).filePath("Office") + '/';
        TDatabase stock(QStringLiteral("stock-setup"));
        ASSERT_NO_THROW(OpenOn(stock, office + "POSSTK.FDB"));
        LeaveOutDemoStockDocuments(stock);
        stock.Close();
    }

    TempDir dir;
    TestFbServer server; // stops before the folder goes
    QString home, office;
};

} // namespace

// A counter's side, run in a process of its own by the tests below (it does
// nothing in an ordinary run): draws numbers, or posts receivings of item
// 1001 (2 each) and sells one of it after each, printing what it did.
TEST(StockCounter, Work) {
    const QString office = qEnvironmentVariable(kOfficeVar);
    if (office.isEmpty()) GTEST_SKIP() << "started by the stock server tests only";
    const QString mode = qEnvironmentVariable(kModeVar);
    const int count = qEnvironmentVariableIntValue(kCountVar);
    ui::ScriptedUi script;
    TDatabase stock(QStringLiteral("dbGavStk")), app(QStringLiteral("dbGavApp")), sys(QStringLiteral("dbGavSys"));
    ASSERT_NO_THROW(OpenOn(stock, office + "POSSTK.FDB"));
    ASSERT_NO_THROW(OpenOn(app, office + "POSAPP.FDB"));
    ASSERT_NO_THROW(OpenOn(sys, office + "POSSYS.FDB"));
    TStockDocuments docs(TStockWork{stock, app, sys, QStringLiteral("S01"), QStringLiteral("C01")});
    std::cout << "READY" << std::endl;
    const QString go = qEnvironmentVariable(kGoVar);
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(go) && waited.elapsed() < 120000) QThread::usleep(200);
    for (int i = 0; i < count; ++i) {
        if (mode == "numbers") {
            std::cout << "REF " << NextStockRefNo(stock, "S01", "R").toStdString() << std::endl;
            continue;
        }
        auto h = docs.CreateHeader(stock::kReceiving);
        if (!h) break;
        h->Supplier = QStringLiteral("SUP01");
        docs.SaveHeader(*h);
        auto line = docs.NewLine(*h);
        if (!line || !docs.EnterCode(*h, *line, "1001")) break;
        line->Qty = 2;
        docs.SaveLine(*h, *line);
        const TStockPostResult r = PostStockDocument(docs, *h);
        std::cout << "POSTED " << (r.Outcome == TStockPostOutcome::Posted ? "yes " : "no ") << h->RefNo.toStdString()
                  << std::endl;
        // A sale of one at this counter, as the till reports it.
        try {
            stock.ExecSQL("execute procedure PRC_UPDATE_STOCK_BAL(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                          {"S01", "1001-1001", "1001", "1001", "NM", "", "1", "0.80", "0", "1.50", ""});
            std::cout << "SOLD" << std::endl;
        } catch (const std::exception &e) {
            std::cout << "MESSAGE sale: " << e.what() << std::endl;
        }
    }
    for (const ui::RecordedMessage &m : script.messages)
        if (m.type == ui::MsgType::Error) std::cout << "MESSAGE " << m.text.toStdString() << std::endl;
    stock.Close();
    app.Close();
    sys.Close();
}

TEST_F(StockServerTest, TwoCountersDrawDistinctNumbersWithNoneSkipped) {
    constexpr int kEach = 200;
    const std::vector<QString> outputs = RunTwoCounters(office, "numbers", kEach, dir.File("go"));
    std::vector<qint64> all;
    for (const QString &out : outputs) {
        std::vector<qint64> mine;
        for (const QString &line : out.split('\n')) {
            if (!line.startsWith("REF ")) continue;
            const QString number = line.mid(4).trimmed();
            EXPECT_EQ(number.size(), 10) << number.toStdString();
            mine.push_back(number.toLongLong());
        }
        EXPECT_EQ(int(mine.size()), kEach);
        EXPECT_TRUE(std::is_sorted(mine.begin(), mine.end()));
        all.insert(all.end(), mine.begin(), mine.end());
    }
    const std::set<qint64> distinct(all.begin(), all.end());
    EXPECT_EQ(distinct.size(), all.size()) << "a number was given to both counters";
    ASSERT_FALSE(distinct.empty());
    EXPECT_EQ(*distinct.begin(), 1);
    EXPECT_EQ(*distinct.rbegin(), 2 * kEach);
}

TEST_F(StockServerTest, PostingsAndSalesOfOneItemAtTwoCountersAllCount) {
    constexpr int kEach = 15;
    const std::vector<QString> outputs = RunTwoCounters(office, "post", kEach, dir.File("go"));
    for (const QString &out : outputs) {
        EXPECT_EQ(out.count("POSTED yes"), kEach) << out.toStdString();
        EXPECT_EQ(out.count("SOLD"), kEach) << out.toStdString();
    }
    TDatabase check(QStringLiteral("stock-check"));
    ASSERT_NO_THROW(OpenOn(check, office + "POSSTK.FDB"));
    // 100 in stock, 2 received and 1 sold per round at each counter.
    EXPECT_EQ(check
                  .SelectValue("select S_BALANCE from STK_MOVEMENT where S_STORE = 'S01' and S_PLULINKID = "
                               "'1001-1001'")
                  .toDouble(),
              100 + 2 * (2 * kEach) - 2 * kEach);
    EXPECT_EQ(check
                  .SelectValue("select S_RECEIVE from STK_MOVEMENT where S_STORE = 'S01' and S_PLULINKID = "
                               "'1001-1001'")
                  .toDouble(),
              2 * (2 * kEach));
    EXPECT_EQ(check.SelectValue("select count(*) from STK_MLEDGER where S_DOCUMENT = 'R' and S_STATUS = 'P'").toInt(),
              2 * kEach);
    EXPECT_EQ(check.SelectValue("select count(*) from STK_SLEDGER where S_STATUS <> 'P'").toInt(), 0);
    check.Close();
}
