// The transfer out's own rules: the store it goes to, when a transfer is
// sent and how its header is marked (against an FTP server of the test's
// own, which may refuse or be gone), the transfer file's lines, the slip of
// a transfer sent (tests/golden/stock/transfer_out_uploaded_S01-S02.txt,
// written by hand, also under a decimal comma) and the reading of a note
// that came back.
#include "StockFixture.h"

#include "platform/clock/Clock.h"
#include "platform/ini/IniFile.h"
#include "stock/StockExchange.h"
#include "stock/StockSlip.h"
#include "stock/TransferOut.h"
#include "support/FtpTestServer.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <clocale>
#include <string>

using namespace stock;

// Drives the transfer out from its header to the file on the server, with the exchange folders
// under the till's home and an FTP server run by the test. PostedTransfer makes the document,
// PrepareTransferUpload writes its file into the upload folder, RunDocTransfer sends what waits
// there, and MarkTransfersUploaded marks the headers of the names reported as sent. Tests that
// need the server call StartServer first, which also fills the FTP settings. The slip, the mail
// file and the reading of returned notes are checked on the same fixture. The short macro stands
// after the includes so that it cannot replace a name inside a header.
#define S QStringLiteral

namespace {

// A file that cannot be opened reads as empty, so tests check separately that a file exists where
// that matters.
QByteArray ReadAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Line ends may be CR LF or LF. Only the one empty entry after the final line end is dropped, so
// blank lines of the slip stay. A missing file gives an empty list.
QStringList GoldenLines(const char *name) {
    QStringList lines = QString::fromUtf8(ReadAll(S(POS_SOURCE_DIR "/tests/golden/stock/") + QLatin1String(name)))
                            .remove(u'\r')
                            .split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// "," for decimals, in Qt and in the C library where the system has it.
class GermanNumbers {
public:
    // Both settings are saved before the body changes them. The first locale name the system
    // accepts ends the loop; if it has none of them, only Qt's numbers use the comma.
    GermanNumbers() : m_qt(QLocale()), m_c(std::setlocale(LC_NUMERIC, nullptr)) {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
            if (std::setlocale(LC_NUMERIC, name)) break;
    }
    // Both settings belong to the whole process, so without this the tests that follow would run
    // with the comma.
    ~GermanNumbers() {
        QLocale::setDefault(m_qt);
        std::setlocale(LC_NUMERIC, m_c.c_str());
    }

private:
    QLocale m_qt;
    // A copy, because the text setlocale returns may be overwritten by the next call.
    std::string m_c;
};

class TransferOutTest : public StockFixture {
protected:
    TransferOutTest() {
        till.su->ReportHeader = S("GAVO DEMO MART (REG 0000001-X)");
        till.su->UserName = S("CASHIER 1");
        till.be->dbGavSysData.ExecSQL(
            S("insert into MAS_STORE (M_CODE, M_DESC, M_DEFAULTPRICE) values ('S02', 'GAVO DEMO MART NORTH', '1')"));
        // The folders lie under the till's home, and are made here so that tests can write and
        // list files at once.
        folders = ExchangeFolders(Home(), TExchangeScreen::TransferOut);
        MakeExchangeFolders(folders);
    }

    QString Home() const { return till.su->Settings.Paths.AppPath; }
    // Only builds the path, so it serves for files that should be there and for files that should
    // not.
    QString Waiting(const QString &name) const { return QDir(folders.Upload).absoluteFilePath(name); }

    // A saved line with the quantity, cost and price given.
    void Line(TStockHeader &h, const QString &code, double qty, double cost, double price) {
        // An ASSERT here leaves only this helper, not the test that called it; the test is still
        // marked as failed.
        auto l = docs.NewLine(h);
        ASSERT_TRUE(l.has_value());
        ASSERT_TRUE(docs.EnterCode(h, *l, code)) << script.Texts().join(" / ").toStdString();
        // Set after the code is entered, so that the test's own figures are saved whatever the
        // entry filled in.
        l->Qty = qty;
        l->Cost = cost;
        l->Price = price;
        ASSERT_TRUE(docs.SaveLine(h, *l)) << script.Texts().join(" / ").toStdString();
    }
    // Three lines: 3 at cost 1.234 and price 10, 2 by bar code, 4 by ALU;
    // posted as the screen posts it.
    TStockHeader PostedTransfer() {
        TStockHeader h = Held(kTransferOut);
        Line(h, S("1001"), 3, 1.234, 10);
        Line(h, S("9555000010029"), 2, 2.1, 10);
        Line(h, S("A1001"), 4, 0.8, 10);
        const TStockPostResult posted = PostStockDocument(docs, h);
        // An EXPECT, since an ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(posted.Outcome, TStockPostOutcome::Posted) << script.Texts().join(" / ").toStdString();
        // Read back so that tests work with the header as stored; the script is then cleared,
        // leaving only the messages of their own steps.
        h = *docs.ReadHeader(h.Id);
        script.Clear();
        return h;
    }

    void StartServer() {
        ftptest::FtpServerOptions o;
        o.home = dir.File(S("server"));
        server = std::make_unique<ftptest::FtpServer>(o);
        ASSERT_TRUE(server->Error().isEmpty()) << server->Error().toStdString();
        // The folder that OnServer looks in has to exist before the first transfer.
        QDir().mkpath(server->HomeFile(S("Kelv_Doc")));
        // The port is known only from the running server, so the settings are filled after it has
        // started.
        ftp.Server = S("127.0.0.1:%1").arg(server->Port());
        ftp.UserName = ftptest::kUser;
        ftp.Password = ftptest::kPassword;
    }
    // Needs StartServer first, as there is no server object before it.
    QString OnServer(const QString &name) const { return server->HomeFile(S("Kelv_Doc/") + name); }

    // The screen's "UPLOAD" without its widgets: prepared, sent, the headers
    // of what the server took marked.
    QString Upload(const TStockHeader &h, bool postingWithUpload, const TDocFtpSettings &settings) {
        // An empty name means nothing was prepared; no transfer is run then, and last keeps its
        // earlier value.
        const QString name = PrepareTransferUpload(docs, h, folders, postingWithUpload);
        if (name.isEmpty()) return name;
        last = RunDocTransfer(settings, Home(), TExchangeScreen::TransferOut, S("S01"), false);
        // Only names reported as sent are marked. The name returned below tells that the file was
        // prepared, not that it arrived.
        MarkTransfersUploaded(docs, last.Sent, Clock::Now());
        return name;
    }

    // Declared before the server, whose home lies in it, so that the server is destroyed first.
    TempDir dir;
    TExchangeFolders folders;
    std::unique_ptr<ftptest::FtpServer> server;
    TDocFtpSettings ftp;
    // The result of the latest Upload, kept for tests that look at its log or its sent names.
    TDocTransfer last;
    // Carries the number of a test's first transfer, so a test that relies on it makes just one
    // document.
    const QString kName = S("S01-O-0000000001-S01-S02.txt");
};

// ---------------------------------------------------------------- header

TEST_F(TransferOutTest, AHeaderSentToItsOwnStoreIsRefused) {
    TStockHeader h = Held(kTransferOut);
    script.Clear();
    // The second code has a trailing blank and must still count as the same store.
    for (const QString &to : {S("S01"), S("S01 ")}) {
        // A copy takes the refused store, so h itself keeps S02 for the next round and for the
        // save below.
        TStockHeader own = h;
        own.StoreTo = to;
        EXPECT_FALSE(docs.SaveHeader(own));
        EXPECT_EQ(script.LastText(), "Denied - StoreFrom Equal StoreTo not allow.");
        EXPECT_EQ(script.messages.back().type, ui::MsgType::Error);
        EXPECT_EQ(docs.ReadHeader(h.Id)->StoreTo.trimmed(), "S02");
    }
    // Another store is taken; other types never go to a store.
    script.Clear();
    h.StoreTo = S("S03");
    EXPECT_TRUE(docs.SaveHeader(h));
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(" / ").toStdString();
}

// ---------------------------------------------------------------- upload

TEST_F(TransferOutTest, OnlyAPostedTransferWithLinesIsSentAndNoneIsAskedAbout) {
    // Each case lacks one thing: the first two the posted status, the last the lines.
    struct Case {
        const char *what;
        QString status;
        bool lines;
    };
    for (const Case &c :
         {Case{"held", kOnHold, true}, Case{"trashed", kTrashed, true}, Case{"posted without lines", kPosted, false}}) {
        SCOPED_TRACE(c.what);
        TStockHeader h = Held(kTransferOut);
        if (c.lines) Line(h, S("1001"), 1, 1, 1);
        // Written directly, as this gives a posted header without lines without going through the
        // posting.
        Stock().ExecSQL(S("update STK_MLEDGER set S_STATUS = ? where S_ID = ?"), {c.status, h.Id});
        h = *docs.ReadHeader(h.Id);
        script.Clear();
        for (const bool postingWithUpload : {false, true})
            EXPECT_TRUE(PrepareTransferUpload(docs, h, folders, postingWithUpload).isEmpty());
        EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(" / ").toStdString();
        // Not asking is not enough; no file may be left in the upload folder, where the next
        // transfer would send it.
        EXPECT_TRUE(ListDownloadedFiles(folders.Upload).isEmpty());
    }
}

TEST_F(TransferOutTest, TheUploadIsAskedAboutUnlessThePostingSendsIt) {
    const TStockHeader h = PostedTransfer();
    // Queued after PostedTransfer, which asks its own question and clears the script at its end.
    script.QueueButton(ui::mbCancel);
    EXPECT_TRUE(PrepareTransferUpload(docs, h, folders, false).isEmpty());
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text, "Are you sure want to upload 0000000001?");
    EXPECT_EQ(script.messages[0].buttons, ui::mbOK | ui::mbCancel);
    EXPECT_FALSE(QFile::exists(Waiting(kName)));

    script.Clear();
    // With no button queued the script accepts, so the file is written and its name returned.
    EXPECT_EQ(PrepareTransferUpload(docs, h, folders, false), kName);
    EXPECT_EQ(script.Texts(), QStringList{S("Are you sure want to upload 0000000001?")});
    // Shows that the accepted upload wrote the file, and clears the way so that the last check can
    // only find one written by the third call.
    ASSERT_TRUE(QFile::remove(Waiting(kName)));

    script.Clear();
    EXPECT_EQ(PrepareTransferUpload(docs, h, folders, true), kName);
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(" / ").toStdString();
    EXPECT_TRUE(QFile::exists(Waiting(kName)));
}

// Whole quantities, two decimals with "."
// whatever the machine's locale, the code as typed and a last comma.
TEST_F(TransferOutTest, TheFileLinesFollowTheExampleInAnyLocale) {
    const TStockHeader h = PostedTransfer();
    // The first field is the item's code and the fifth the code as typed, so bar code
    // 9555000010029 stands beside 1002. Cost 1.234 is written as 1.23. The two lines of item 1001
    // stay apart, in the order entered.
    const QByteArray expected = "1001,3,1.23,10.00,1001,\r\n"
                                "1002,2,2.10,10.00,9555000010029,\r\n"
                                "1001,4,0.80,10.00,A1001,\r\n";
    for (const bool comma : {false, true}) {
        SCOPED_TRACE(comma ? "decimal comma" : "C");
        std::optional<GermanNumbers> german;
        // Lives until the end of this round, so the locale is restored before the next one.
        if (comma) german.emplace();
        ASSERT_EQ(PrepareTransferUpload(docs, h, folders, true), kName) << script.Texts().join(" / ").toStdString();
        // Compared as bytes, so the line ends and the decimal points count too.
        EXPECT_EQ(ReadAll(Waiting(kName)), expected);
    }
}

TEST_F(TransferOutTest, EachUploadSendsAnewAndTheLastOneMarksTheHeader) {
    StartServer();
    const TStockHeader h = PostedTransfer();
    ASSERT_EQ(Upload(h, true, ftp), kName);
    EXPECT_TRUE(script.Texts().isEmpty()) << script.Texts().join(" / ").toStdString();
    TStockHeader marked = *docs.ReadHeader(h.Id);
    EXPECT_EQ(marked.ShipPost, "UPLOAD-ED");
    EXPECT_EQ(marked.Ship2, kName);
    EXPECT_EQ(marked.Ship3, "10/03/2026 10:15:00 AM");
    // A file that was sent leaves the upload folder, so a later transfer does not send it again.
    EXPECT_FALSE(QFile::exists(Waiting(kName)));

    // Uploaded again in the afternoon: written and sent anew, the second
    // moment kept.
    QFile::remove(OnServer(kName));
    Clock::Set(QDateTime(QDate(2026, 3, 10), QTime(14, 20, 5)));
    script.QueueButton(ui::mbOK);
    // The header passed is already marked as uploaded, and that does not stop it. This time the
    // question is asked, hence the queued button.
    ASSERT_EQ(Upload(marked, false, ftp), kName);
    marked = *docs.ReadHeader(h.Id);
    // 14:20:05 in twelve-hour form; the first moment, 10:15:00 AM, is replaced.
    EXPECT_EQ(marked.Ship3, "10/03/2026 02:20:05 PM");
    EXPECT_EQ(marked.ShipPost, "UPLOAD-ED");
    EXPECT_TRUE(QFile::exists(OnServer(kName)));
    // One store command for each of the two uploads.
    EXPECT_EQ(server->CommandCount(S("STOR")), 2);
}

// A transfer the server did not take changes nothing, says why (never with
// the password), and goes with the screen's next transfer: a login refused,
// then a server gone.
TEST_F(TransferOutTest, AnUploadNotConfirmedMarksNothingAndWaitsForTheNextTransfer) {
    StartServer();
    const TStockHeader h = PostedTransfer();
    TDocFtpSettings wrong = ftp;
    wrong.Password = S("not-it");
    for (const bool serverGone : {false, true}) {
        SCOPED_TRACE(serverGone ? "server gone" : "login refused");
        if (serverGone) server->Stop();
        // The second round uses the right password, so only the stopped server can make it fail.
        // The name still comes back, because preparing the file worked.
        ASSERT_EQ(Upload(h, true, serverGone ? ftp : wrong), kName);
        EXPECT_FALSE(last.Ok);
        EXPECT_TRUE(last.Sent.isEmpty());
        const QString log = last.Log.join(u'\n');
        EXPECT_TRUE(log.contains(kName)) << log.toStdString();
        // Neither the right password nor the wrong one may appear in the log.
        EXPECT_FALSE(log.contains(ftptest::kPassword));
        EXPECT_FALSE(log.contains(S("not-it")));
        EXPECT_TRUE(docs.ReadHeader(h.Id)->ShipPost.isEmpty());
        // The file has to stay here, since the next transfer finds its work by looking in this
        // folder.
        EXPECT_TRUE(QFile::exists(Waiting(kName)));
        EXPECT_FALSE(QFile::exists(OnServer(kName)));
    }

    // Back again: the screen's next transfer, a download, sends it and marks
    // the header.
    ASSERT_TRUE(server->Start()) << server->Error().toStdString();
    // Nothing is prepared again here. The last argument asks for a download, and the file left
    // waiting is sent along with it.
    const TDocTransfer next = RunDocTransfer(ftp, Home(), TExchangeScreen::TransferOut, S("S01"), true);
    EXPECT_EQ(next.Sent, QStringList{kName});
    // The header is found from the file name alone, so marking also works for a file prepared by
    // an earlier transfer.
    MarkTransfersUploaded(docs, next.Sent, Clock::Now());
    EXPECT_EQ(docs.ReadHeader(h.Id)->ShipPost, "UPLOAD-ED");
    EXPECT_EQ(ReadAll(OnServer(kName)), "1001,3,1.23,10.00,1001,\r\n"
                                        "1002,2,2.10,10.00,9555000010029,\r\n"
                                        "1001,4,0.80,10.00,A1001,\r\n");
    EXPECT_FALSE(QFile::exists(Waiting(kName)));
}

// ---------------------------------------------------------------- slip

TEST_F(TransferOutTest, TheSlipOfATransferSentIsTheOneWorkedOutByHand) {
    StartServer();
    const TStockHeader h = PostedTransfer();
    // The slip is read after the upload, because the expected one is that of a transfer already
    // sent.
    ASSERT_EQ(Upload(h, true, ftp), kName);
    const QStringList expected = GoldenLines("transfer_out_uploaded_S01-S02.txt");
    // Stops here if the golden file is missing, since it would then read as an empty list.
    ASSERT_EQ(expected.size(), 22);
    for (const bool comma : {false, true}) {
        SCOPED_TRACE(comma ? "decimal comma" : "C");
        std::optional<GermanNumbers> german;
        if (comma) german.emplace();
        EXPECT_EQ(ReadStockSlip(context, h.Id), expected);
    }
}

// ---------------------------------------------------------------- mail

// The transfer out makes its own mail folder, and a mail changes nothing on
// the document: it is posted by its posting only.
TEST_F(TransferOutTest, TheMailIsWrittenIntoItsOwnFolderAndLeavesTheTransferHeld) {
    TStockHeader h = Held(kTransferOut);
    const QString folder = Home() + S("Log/ORDER");
    // Removed first, so that finding the folder later shows that the mail made it.
    QDir(folder).removeRecursively();
    script.Clear();
    EXPECT_FALSE(PrepareTransferMail(docs, h, Home(), S("CASHIER 1")));
    EXPECT_TRUE(script.Texts().isEmpty()) << "nothing to mail without lines";

    Line(h, S("1001"), 3, 1, 1);
    Line(h, S("1002"), 3, 1, 1);
    // Read again after the lines were saved, so that the mail starts from the stored header.
    h = *docs.ReadHeader(h.Id);
    script.Clear();
    script.QueueButton(ui::mbNo);
    EXPECT_FALSE(PrepareTransferMail(docs, h, Home(), S("CASHIER 1")));
    EXPECT_EQ(script.Texts(), QStringList{S("Are You Sure Confirm Send [Email] #0000000001 ?")});
    // Answering No leaves no trace, not even the folder.
    EXPECT_FALSE(QDir(folder).exists());

    script.Clear();
    ASSERT_TRUE(PrepareTransferMail(docs, h, Home(), S("CASHIER 1"))) << script.Texts().join(" / ").toStdString();
    // Only the code and the quantity are written, with a comma after each; cost and price stay
    // out.
    EXPECT_EQ(ReadAll(folder + S("/S01_I_0000000001_S02.txt")), "1001,3,\r\n1002,3,\r\n");
    const TIniFile mail(Home() + S("Send_Email.ini"));
    EXPECT_EQ(mail.ReadString(S("SEND_MAIL"), S("SEND_SUBJECT"), QString()), "You have an order #0000000001 from S01");
    EXPECT_EQ(mail.ReadString(S("SEND_MAIL"), S("DATA_ATTH"), QString()), folder + S("/S01_I_0000000001_S02.txt"));
    EXPECT_EQ(mail.ReadString(S("SEND_MAIL"), S("SEND_RESULT"), QString()), "F");
    // The mail leaves the header and both lines on hold, so the transfer can still be posted
    // afterwards.
    EXPECT_EQ(StatusOf(h.Id), "H");
    EXPECT_EQ(LineStatuses(h.Id), (QStringList{S("H"), S("H")}));
}

// ---------------------------------------------------------------- notes

TEST_F(TransferOutTest, ReadingANoteMovesItToReadAndReplacesAnEarlierCopy) {
    const QString note = S("S02-R-0000000004-S02-S01.txt");
    const QString downloaded = QDir(folders.Download).absoluteFilePath(note);
    // The first round leaves a copy in the folder of read notes; the second brings the same name
    // with other text, which must replace it.
    for (const QByteArray &text : {QByteArray("first\r\n"), QByteArray("second, shorter\r\n")}) {
        QFile f(downloaded);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        // Closed before reading, so that all the bytes are on disk and the file can be moved.
        f.close();
        QString why;
        const QString copy = ReadTransferNote(folders, note, &why);
        ASSERT_EQ(copy, QDir(folders.Done).absoluteFilePath(note)) << why.toStdString();
        EXPECT_EQ(ReadAll(copy), text);
        EXPECT_FALSE(QFile::exists(downloaded));
        // Hidden files are listed too, so a leftover working file would show up beside the one
        // note.
        EXPECT_EQ(QDir(folders.Done).entryList(QDir::Files | QDir::Hidden), QStringList{note});
    }
}

TEST_F(TransferOutTest, OnlyANoteOfTheDownloadFolderIsRead) {
    // A file beside the folder that a name must not reach.
    QFile outside(QDir(Home()).absoluteFilePath(S("Log/outside.txt")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("not a note");
    outside.close();
    // An empty name, two that climb out of the folder with either kind of slash, a hidden partial
    // file, and a proper name whose file is not there.
    for (const QString &name : {QString(), S("../../outside.txt"), S("..\\..\\outside.txt"),
                                S(".S02-R-0000000004-S02-S01.txt.part"), S("S02-R-0000000004-S02-S01.txt")}) {
        SCOPED_TRACE(name.toStdString());
        // New for each name, so a reason given for an earlier one cannot satisfy the check.
        QString why;
        EXPECT_TRUE(ReadTransferNote(folders, name, &why).isEmpty());
        EXPECT_FALSE(why.isEmpty());
    }
    // Reading a note moves it, so the outside file still being in place shows that it was not
    // taken.
    EXPECT_TRUE(outside.exists());
    EXPECT_TRUE(QDir(folders.Done).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
