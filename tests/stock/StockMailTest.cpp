// The mail of a stock order, a transfer request and a transfer out: its body,
// attachment and subject (written out by hand below), the files and
// Send_Email.ini it leaves for the mail dialog, and the status change once
// it went out: lines and header together or not at all. And a stock
// database of version 26 taking the columns the orders need.
#include "StockFixture.h"
#include "platform/Latin1.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/ini/IniFile.h"
#include "shell/DbVersion.h"
#include "stock/StockMail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace stock;

namespace {

QStringList FileLines(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(f.readAll());
    text.replace(S("\r\n"), S("\n"));
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

TStockMailInput OrderInput(const QString &type) {
    TStockMailInput in;
    in.Header.Id = S("S01-") + type + S("-0000000012-S01");
    in.Header.StoreFrom = S("S01");
    in.Header.StoreTo = S("S02");
    in.Header.Document = type;
    in.Header.RefNo = S("0000000012");
    in.Header.Status = S("H");
    in.Header.Date = QDateTime(QDate(2026, 3, 9), QTime(0, 0));
    in.Header.Remark = S("URGENT FOR WEEKEND");
    in.Header.ShipDesc = S("GAVO NORTH ");
    TStockLine a, b;
    a.PluCode = S("1001");
    a.Qty = 12;
    b.PluCode = S("1002");
    b.Qty = 2.5;
    in.Lines = {a, b};
    in.Descriptions = {S("MINERAL WATER 500ML BOTTLE"), S("WHITE BREAD LOAF 400G")};
    in.StoreName = S("GAVO DEMO MART");
    in.UserId = S("C01");
    in.UserName = S("CASHIER ONE");
    in.Now = QDateTime(QDate(2026, 3, 10), QTime(14, 5, 9));
    return in;
}

const QString kStars = QString(65, u'*');

} // namespace

TEST(StockMail, AStockOrderMailReadsAsTheStoreWritesIt) {
    const TStockMail mail = ComposeStockMail(OrderInput(kStockOrder), TStockMailFlavour::OrderOrRequest);
    EXPECT_EQ(mail.Subject, S("You have an Order #0000000012 from S01"));
    EXPECT_EQ(mail.AttachmentName, S("S01_I_0000000012_S02.txt"));
    EXPECT_EQ(mail.Folder, S("Log/Order/"));
    const QStringList body = {
        S("Dear Sir or Madam,"),
        S(""),
        S("You have an Order #0000000012 from S01,"),
        S("please quote this in any correspondence with us."),
        S(""),
        S("Below is a summary of details:"),
        S(""),
        S("Store info: S01 (GAVO DEMO MART)"),
        S("Stock from: S02 (GAVO NORTH)"),
        S(""),
        S("Doc Date: 09-03-2026"),
        S("Remark: URGENT FOR WEEKEND"),
        S(""),
        S("Details:-"),
        S("1001\tMINERAL WATER 500ML BOTTLE\t [12]"),
        S("1002\tWHITE BREAD LOAF 400G\t [3]"),
        S(""),
        S(""),
        S("Attachment: S01_I_0000000012_S02.txt"),
        S("Sender: C01 (CASHIER ONE) 10/03/2026 14:05:09"),
        S(""),
        kStars,
        S("This message was generated automatically by the system."),
        kStars,
    };
    EXPECT_EQ(mail.Body, body);
    // The rows the spreadsheet paste-in reads back: code, quantity, and a
    // trailing comma; 2.5 is rounded half away from zero.
    EXPECT_EQ(mail.Attachment, (QStringList{S("1001,12,"), S("1002,3,")}));
}

// The lines where the request and the transfer out differ from the order.
TEST(StockMail, TheRequestAndTheTransferOutChangeTheirOwnLines) {
    struct Case {
        const char *name;
        QString type;
        TStockMailFlavour flavour;
        QString subject, line3, line9, attachment, folder;
    };
    const Case cases[] = {
        {"request", kTransferRequest, TStockMailFlavour::OrderOrRequest, S("You have an Transfer #0000000012 from S01"),
         S("You have a Transfer #0000000012 from S01,"), S("Stock to: S02 (GAVO NORTH)"), S("S01_F_0000000012_S02.txt"),
         S("Log/Transfer/")},
        {"transfer out", kTransferOut, TStockMailFlavour::TransferOut, S("You have an order #0000000012 from S01"),
         S("You have an order #0000000012 from S01,"), S("Stock Order from: S02 (GAVO NORTH)"),
         S("S01_I_0000000012_S02.txt"), S("Log/ORDER/")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TStockMail mail = ComposeStockMail(OrderInput(c.type), c.flavour);
        EXPECT_EQ(mail.Subject, c.subject);
        ASSERT_EQ(mail.Body.size(), 24);
        EXPECT_EQ(mail.Body[2], c.line3);
        EXPECT_EQ(mail.Body[8], c.line9);
        EXPECT_EQ(mail.Body[18], S("Attachment: ") + c.attachment);
        EXPECT_EQ(mail.AttachmentName, c.attachment);
        EXPECT_EQ(mail.Folder, c.folder);
    }
}

// A home store missing from the store master leaves its name empty.
TEST(StockMail, AMissingStoreNameLeavesEmptyBrackets) {
    TStockMailInput in = OrderInput(kStockOrder);
    in.StoreName.clear();
    in.Header.ShipDesc.clear();
    const TStockMail mail = ComposeStockMail(in, TStockMailFlavour::OrderOrRequest);
    EXPECT_EQ(mail.Body[7], S("Store info: S01 ()"));
    EXPECT_EQ(mail.Body[8], S("Stock from: S02 ()"));
}

namespace {

class StockMailFiles : public StockFixture {
protected:
    QString Home() const { return till.su->Settings.Paths.AppPath; }
    QString Ini(const char *key) const {
        return TIniFile(QDir(Home()).filePath(S("Send_Email.ini"))).ReadString(S("SEND_MAIL"), S(key), S("<none>"));
    }
};

} // namespace

TEST_F(StockMailFiles, WritesTheBodyTheAttachmentAndTheMailSection) {
    QDir(Home()).mkpath(S("Log/Order"));
    const QString ini = QDir(Home()).filePath(S("Send_Email.ini"));
    TIniFile(ini).WriteString(S("EMAIL"), S("Logon_Password"), S("kept"));
    TIniFile(ini).WriteString(S("SEND_MAIL"), S("SEND_RESULT"), S("T"));
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    const QString old = QDir(Home()).filePath(S("Log/Order/S01_I_0000000012_S02.txt"));
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("OLD,1,\r\nOLDER,2,\r\nOLDEST,3,\r\n");
    }

    const TStockMail mail = ComposeStockMail(OrderInput(kStockOrder), TStockMailFlavour::OrderOrRequest);
    const TStockMailFiles files = WriteStockMail(Home(), mail, S("C01"));

    EXPECT_EQ(files.Body, QDir::cleanPath(QDir(Home()).absoluteFilePath(S("Log/TempEmailContextFile.txt"))));
    EXPECT_EQ(files.Attachment, QDir::cleanPath(old));
    EXPECT_EQ(FileLines(files.Body), mail.Body);
    EXPECT_EQ(FileLines(files.Attachment), (QStringList{S("1001,12,"), S("1002,3,")}));
    EXPECT_EQ(Ini("SENDER_NAME"), S("C01"));
    EXPECT_EQ(Ini("SEND_SUBJECT"), S("You have an Order #0000000012 from S01"));
    EXPECT_EQ(Ini("DATA_CONTENT"), files.Body);
    EXPECT_EQ(Ini("DATA_ATTH"), files.Attachment);
    EXPECT_EQ(Ini("SEND_RESULT"), S("F"));
    EXPECT_FALSE(StockMailSent(Home()));
    EXPECT_EQ(TIniFile(ini).ReadString(S("EMAIL"), S("Logon_Password"), S("")), S("kept"));
    // The file holds the account's password: nobody else may read it.
    EXPECT_FALSE(QFile::permissions(ini) & (QFile::ReadOther | QFile::ReadGroup));

    TIniFile(ini).WriteString(S("SEND_MAIL"), S("SEND_RESULT"), S("T"));
    EXPECT_TRUE(StockMailSent(Home()));
}

// The transfer-out screen does not make the order folder: without it the
// attachment cannot be written and nothing is left for the dialog.
TEST_F(StockMailFiles, WithoutTheFolderNothingIsLeftToSend) {
    QDir(Home()).removeRecursively();
    QDir().mkpath(Home());
    const TStockMail mail = ComposeStockMail(OrderInput(kTransferOut), TStockMailFlavour::TransferOut);
    EXPECT_THROW(WriteStockMail(Home(), mail, S("C01")), EPosError);
    EXPECT_FALSE(QFile::exists(QDir(Home()).filePath(S("Send_Email.ini"))));
}

namespace {

class StockOrderMailed : public StockFixture {
protected:
    // A held order to S02 with two lines.
    TStockHeader Order() {
        auto h = docs.CreateHeader(kStockOrder);
        EXPECT_TRUE(h.has_value());
        if (!h) return {};
        h->StoreTo = S("S02");
        EXPECT_TRUE(docs.SaveHeader(*h));
        for (int seq : {1, 2})
            Stock().ExecSQL(S("insert into STK_SLEDGER (S_ID, S_SEQNO, S_STATUS, S_PLUCODE, S_QTY) "
                              "values (?, ?, 'H', '100' || ?, 1)"),
                            {h->Id, seq, seq});
        return *h;
    }
    QString Statuses(const QString &id) {
        QString s = StatusOf(id) + S(":");
        for (const QVariantList &r :
             SelectRowsOf(S("select S_STATUS, S_EXPIRED from STK_SLEDGER where S_ID = ? order by S_SEQNO"), id))
            s += S(" ") + r.at(0).toString() + S("@") +
                 (r.at(1).isNull() ? S("-") : r.at(1).toDateTime().toString(S("yyyy-MM-dd HH:mm:ss")));
        return s;
    }
    std::vector<QVariantList> SelectRowsOf(const QString &sql, const QString &id) {
        std::vector<QVariantList> rows;
        QSqlQuery q(Stock().Connection());
        q.prepare(sql);
        q.addBindValue(id);
        EXPECT_TRUE(q.exec());
        while (q.next()) rows.push_back({q.value(0), q.value(1)});
        return rows;
    }
    const QDateTime sent = QDateTime(QDate(2026, 3, 10), QTime(16, 30, 5));
};

} // namespace

TEST_F(StockOrderMailed, LinesAndHeaderBecomeSentOnceWithTheClocksMoment) {
    TStockHeader h = Order();
    ASSERT_TRUE(MarkStockOrderMailed(Stock(), h, S("C01"), sent));
    EXPECT_EQ(h.Status, S("P"));
    EXPECT_EQ(Statuses(h.Id), S("P: P@2026-03-10 16:30:05 P@2026-03-10 16:30:05"));

    // A second mail of a sent document changes nothing.
    TStockHeader again = h;
    EXPECT_FALSE(MarkStockOrderMailed(Stock(), again, S("C01"), sent.addSecs(60)));
    EXPECT_EQ(Statuses(h.Id), S("P: P@2026-03-10 16:30:05 P@2026-03-10 16:30:05"));

    // A screen still showing it on hold finds it sent by another counter.
    TStockHeader stale = h;
    stale.Status = S("H");
    EXPECT_FALSE(MarkStockOrderMailed(Stock(), stale, S("C01"), sent.addSecs(120)));
    EXPECT_EQ(Statuses(h.Id), S("P: P@2026-03-10 16:30:05 P@2026-03-10 16:30:05"));
}

TEST_F(StockOrderMailed, OnlyOrdersAndRequestsOnHoldChange) {
    TStockHeader r = Held(kReceiving);
    EXPECT_FALSE(MarkStockOrderMailed(Stock(), r, S("C01"), sent));
    EXPECT_EQ(StatusOf(r.Id), S("H"));
}

// The header refused by the database: the lines keep their status and no
// moment, as if no mail had been sent.
TEST_F(StockOrderMailed, AHeaderThatCannotChangeLeavesTheLinesAsTheyWere) {
    TStockHeader h = Order();
    Stock().ExecSQL(S("create exception E_NO_SEND 'the header is locked'"));
    Stock().ExecSQL(S("create trigger T_NO_SEND for STK_MLEDGER before update as begin "
                      "if (new.S_STATUS = 'P') then exception E_NO_SEND; end"));
    EXPECT_THROW(MarkStockOrderMailed(Stock(), h, S("C01"), sent), EPosError);
    EXPECT_EQ(h.Status, S("H"));
    EXPECT_EQ(Statuses(h.Id), S("H: H@- H@-"));
}

// A shop whose databases stand at version 26 gets the moment of the mail on
// the lines and the stores' contact columns, and then today's version.
TEST_F(StockFixture, AVersion26DatabaseTakesTheOrderColumns) {
    TDatabase &sys = till.be->dbGavSysData;
    Stock().ExecSQL(S("alter table STK_SLEDGER drop S_EXPIRED"));
    for (const char *c : {"M_SHORTDESC", "M_ODESC", "M_POSTCODE", "M_TEL", "M_FAX", "M_PTC"})
        sys.ExecSQL(S("alter table MAS_STORE drop ") + QLatin1String(c));
    till.be->DBGavo.ExecSQL(S("update TMP_VERSION set M_VERSION = 26"));
    till.be->DB_VERSION.Close();
    till.be->DB_VERSION.Open();
    ASSERT_EQ(PaddedDbVersion(till.be->DB_VERSION), S("0026"));

    QStringList log;
    Clock::SetTicks(0); // the pause after each statement moves them on instead of waiting
    const TUpdateResult r =
        RunDatabaseUpdate(UpdateEntries(PaddedDbVersion(till.be->DB_VERSION)), [&](const QString &l) { log << l; });
    Clock::SetTicks(-1);
    EXPECT_EQ(r.Failed, 0) << log.join(u'\n').toStdString();
    EXPECT_EQ(r.VersionSet, ProgramDbVersion());
    auto columns = [](TDatabase &db, const char *table, const char *column) {
        return db
            .SelectValue(S("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = ? and "
                           "RDB$FIELD_NAME = ?"),
                         {QLatin1String(table), QLatin1String(column)})
            .toInt();
    };
    EXPECT_EQ(columns(Stock(), "STK_SLEDGER", "S_EXPIRED"), 1);
    for (const char *c : {"M_SHORTDESC", "M_ODESC", "M_POSTCODE", "M_TEL", "M_FAX", "M_PTC"})
        EXPECT_EQ(columns(sys, "MAS_STORE", c), 1) << c;
    sys.ExecSQL(S("update MAS_STORE set M_TEL = '03-111' where M_CODE = 'S01'"));
    EXPECT_EQ(sys.SelectValue(S("select M_TEL from MAS_STORE where M_CODE = 'S01'")).toString(), S("03-111"));
}
