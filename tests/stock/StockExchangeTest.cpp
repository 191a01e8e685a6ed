// The stock documents passed between stores: the transfer file and the
// short and over note (tests/golden/stock/xfer_*, shortover_*, written by
// hand), in a decimal-comma locale too; their names; the import of a
// transfer file into a receiving; and the FTP fetch and upload against a
// server of the test's own, one transfer of a home at a time.
#include "StockFixture.h"

#include "platform/clock/Clock.h"
#include "platform/ini/IniFile.h"
#include "stock/StockExchange.h"
#include "support/FtpTestServer.h"
#include "support/TempDir.h"

#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QLockFile>
#include <QThread>

#include <clocale>
#include <thread>

using namespace stock;

// Takes only string literals, which QStringLiteral turns into UTF-16 at compile time; adjacent
// literals such as POS_SOURCE_DIR and a path are joined first. Text known only at run time goes
// through QLatin1String or QString::fromUtf8 instead.
#define S QStringLiteral

namespace {

// A golden file that cannot be opened fails the test with its name, but the test goes on with an
// empty array, so the comparison that follows fails as well.
QByteArray Golden(const char *name) {
    QFile f(S(POS_SOURCE_DIR "/tests/golden/stock/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// A missing file and an empty one both give an empty array, so comparing the result with non-empty
// text also proves that the file is there.
QByteArray ReadAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Numbers written and read with "," as the machine's decimal separator.
class DecimalCommaLocale {
public:
    // Qt's default QLocale and the C library's LC_NUMERIC are separate settings, so both are
    // switched: code that formats through either would then write "1,23" for 1.23. Where the
    // system has no de_DE.UTF-8, setlocale changes nothing and only the Qt half applies.
    DecimalCommaLocale() : m_before(QLocale()) {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // A null locale only asks for the current one. The answer is copied into a std::string
        // because the next setlocale call may overwrite the buffer it points to.
        m_c = std::setlocale(LC_NUMERIC, nullptr);
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }
    // Both settings belong to the whole process, so without this the tests run afterwards would
    // inherit the decimal comma.
    ~DecimalCommaLocale() {
        QLocale::setDefault(m_before);
        std::setlocale(LC_NUMERIC, m_c.c_str());
    }

private:
    QLocale m_before;
    std::string m_c;
};

// Gives each test one home with a folder set for the receiving screen and another for the transfer
// out screen. The tests play store S01: files it writes begin with S01, and files it imports must
// end with S01.
class StockExchangeTest : public StockFixture {
protected:
    StockExchangeTest() : home(dir.File(S("home"))) {
        QDir().mkpath(home);
        recv = ExchangeFolders(home, TExchangeScreen::Receiving);
        trf = ExchangeFolders(home, TExchangeScreen::TransferOut);
        // The folders have to exist before a test begins, because helpers such as Downloaded write
        // straight into them without creating anything.
        MakeExchangeFolders(recv);
        MakeExchangeFolders(trf);
    }

    // The transfer out the golden file is written from: 3 at cost 1.234,
    // 2 by bar code and 4 by ALU, posted.
    TStockHeader PostedTransfer() {
        TStockHeader h = Held(kTransferOut);
        // The third decimal is there on purpose: the file holds two, so 1.234 must come back as
        // 1.23 when the golden file is parsed.
        AddLine(h, S("1001"), 3, 0, 1.234);
        AddLine(h, S("9555000010029"), 2);
        AddLine(h, S("A1001"), 4);
        Post(h);
        return h;
    }
    // Sets the status of the header and its lines by SQL, so nothing else about the document
    // changes. The header is then read again, because the writers are handed h itself and would
    // otherwise still see it as held.
    void Post(TStockHeader &h) {
        Stock().ExecSQL(S("update STK_MLEDGER set S_STATUS = 'P' where S_ID = ?"), {h.Id});
        Stock().ExecSQL(S("update STK_SLEDGER set S_STATUS = 'P' where S_ID = ?"), {h.Id});
        h = *docs.ReadHeader(h.Id);
    }
    // A held receiving of S01 with no supplier typed (the import sets it).
    TStockHeader EmptyReceiving() {
        auto h = docs.CreateHeader(kReceiving);
        EXPECT_TRUE(h);
        // If no header could be made the test has already failed; the blank header only lets it
        // run on without reading an empty optional.
        return h.value_or(TStockHeader{});
    }
    // Puts a file where a fetch would have left it, replacing one of the same name. The QFile
    // closes when the helper returns, so the whole text is on disk before an import reads it.
    QString Downloaded(const QString &name, const QByteArray &text) {
        const QString path = QDir(recv.Download).absoluteFilePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    // Counts the stored rows with plain SQL, so a check that an import left no lines does not lean
    // on ReadLines.
    int LineCount(const QString &id) {
        return Stock().SelectValue(S("select count(*) from STK_SLEDGER where S_ID = ?"), {id}).toInt();
    }

    // Must stay declared before home: members are initialised in the order of declaration, and
    // home is built from dir.
    TempDir dir;
    QString home;
    TExchangeFolders recv, trf;
    // The parts are sender, kind, ten-digit number, sender again and addressee: transfer 7 of S02,
    // sent to S01. Kind O is a transfer file and R a short and over note.
    const QString kFile = S("S02-O-0000000007-S02-S01.txt");
    // The fields are code, quantity, cost, price and bar code, with a comma after the last one
    // too. Code 9999 is not in the stock, so of the three lines only the first and third become
    // lines of the receiving.
    const QByteArray kText = "1001,10,0.75,1.60,9555000010012,\r\n9999,1,1.00,1.00,9999,\r\n"
                             "1002,5,2.00,3.30,9555000010029,\r\n";
};

TEST_F(StockExchangeTest, TheTransferFileIsTheHandWrittenOneInAnyLocale) {
    TStockHeader h = PostedTransfer();
    for (bool comma : {false, true}) {
        // An optional lets one loop body serve both passes: the locale is switched only when comma
        // is true, and goes back when the pass ends, even if an ASSERT leaves the test early.
        std::optional<DecimalCommaLocale> locale;
        if (comma) locale.emplace();
        QString why;
        const QString name = WriteTransferFile(docs, h, trf.Upload, &why);
        ASSERT_EQ(name, "S01-O-0000000001-S01-S02.txt") << why.toStdString();
        EXPECT_EQ(ReadAll(QDir(trf.Upload).absoluteFilePath(name)), Golden("xfer_S01-O-0000000001-S01-S02.txt"))
            << (comma ? "decimal comma" : "C locale");

        std::vector<TTransferLine> read;
        // Parsed while the locale is still in force, so reading is tested under the decimal comma
        // as well as writing.
        ASSERT_TRUE(ParseTransferFile(Golden("xfer_S01-O-0000000001-S01-S02.txt"), &read, &why)) << why.toStdString();
        ASSERT_EQ(read.size(), 3u);
        EXPECT_EQ(read[0].Cost, 1.23);
        EXPECT_EQ(read[1].Price, 3.20);
        EXPECT_EQ(read[2].Qty, 4.0);
        // The line entered by ALU carries that ALU in the bar code field.
        EXPECT_EQ(read[2].Barcode, "A1001");
    }
}

// Each document misses one condition only: the first has a line but is still held, the second is
// posted but has no lines. Either one alone must keep the file from being written.
TEST_F(StockExchangeTest, OnlyAPostedTransferWithLinesIsWritten) {
    TStockHeader held = Held(kTransferOut);
    AddLine(held, S("1001"), 1);
    QString why;
    EXPECT_TRUE(WriteTransferFile(docs, held, trf.Upload, &why).isEmpty());
    TStockHeader empty = Held(kTransferOut);
    Post(empty);
    EXPECT_TRUE(WriteTransferFile(docs, empty, trf.Upload, &why).isEmpty());
    // The listing works on the folder it is given, so here it shows that neither attempt left a
    // file in Upload.
    EXPECT_TRUE(ListDownloadedFiles(trf.Upload).isEmpty());
}

// Needs no fixture, since a name is judged from its text alone, without a database or a folder.
TEST(StockExchangeNames, NamesOffThePatternOrWithAPathAreRefused) {
    const auto ok = ParseExchangeName(S("S01-O-0000000007-S01-S02.txt"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->Kind, TDocKind::TransferFile);
    EXPECT_EQ(ok->Sender, "S01");
    EXPECT_EQ(ok->Addressee, "S02");
    // The document's id is the name without the addressee and the extension.
    EXPECT_EQ(ok->DocumentId(), "S01-O-0000000007-S01");
    const auto note = ParseExchangeName(S("S02-R-0000000003-S02-S01.txt"));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->Kind, TDocKind::ShortOverNote);

    // Each name breaks the pattern in its own way: a path, a temporary .part name, an unpadded
    // number, two different senders, an unknown kind, a capital extension, a wildcard, a space, an
    // overlong store. The trailing newline is listed because a regular expression ending in $
    // would still match just before it.
    for (const char *bad :
         {"../S01-O-0000000007-S01-S02.txt", "x/S01-O-0000000007-S01-S02.txt", "x\\S01-O-0000000007-S01-S02.txt",
          "S01-O-0000000007-S01-../S02.txt", ".S01-O-0000000007-S01-S02.txt.part", "S01-O-0000000007-S01-S02.txt.part",
          "S01-O-7-S01-S02.txt", "S01-O-0000000007-S03-S02.txt", "S01-A-0000000007-S01-S02.txt",
          "S01-O-0000000007-S01-S02.TXT", "*S02.txt", "S01-O-0000000007-S01-S 2.txt", "S01-O-0000000007-S01-S02.txt\n",
          "", "S01-O-0000000007-S01-STORE07.txt"})
        EXPECT_FALSE(ParseExchangeName(QString::fromUtf8(bad))) << bad;
}

TEST_F(StockExchangeTest, ACompleteImportMarksAndCommitsTogetherThenMovesTheFile) {
    TStockHeader h = EmptyReceiving();
    Downloaded(kFile, kText);
    QStringList log;
    EXPECT_EQ(ImportTransferFile(docs, h, recv, kFile, &log), TImportOutcome::Imported)
        << script.Texts().join(" / ").toStdString();
    EXPECT_TRUE(script.Texts().contains("IMPORT done.")) << script.Texts().join(" / ").toStdString();
    // A code the stock does not know does not stop the import, but the log must name it so that
    // someone can follow up the missing goods.
    EXPECT_TRUE(log.join('\n').contains("9999")) << log.join('\n').toStdString();

    // The import fills in the caller's header as well as the database, so h is checked here
    // without being read again.
    EXPECT_EQ(h.ShipPost, "DOWNLOADED");
    EXPECT_EQ(h.Supplier, "S02");
    EXPECT_EQ(h.Ship2, kFile);
    // Day first, on a 12-hour clock. The tests can expect an exact time because the clock they run
    // with gives a fixed one.
    EXPECT_EQ(h.Ship3, "10/03/2026 10:15:00 AM");
    // Only the two known items count: 10 + 5 = 15 pieces, 10 x 1.60 + 5 x 3.30 = 32.50 at selling
    // price and 10 x 0.75 + 5 x 2.00 = 17.50 at cost. The skipped 9999 line would have added 1 to
    // each.
    EXPECT_EQ(h.Qty, 15.0);
    EXPECT_DOUBLE_EQ(h.Total.value_or(0), 32.5);
    EXPECT_DOUBLE_EQ(h.CostTotal.value_or(0), 17.5);
    const auto lines = docs.ReadLines(h.Id);
    ASSERT_EQ(lines.size(), 2u);
    // The numbers run on without a gap, although a skipped line stood between these two in the
    // file.
    EXPECT_EQ(lines[0].SeqNo, 1);
    EXPECT_EQ(lines[1].SeqNo, 2);
    EXPECT_EQ(lines[1].PluLinkId, "1002-1002");
    EXPECT_EQ(lines[1].Barcode, "9555000010029");
    EXPECT_EQ(lines[1].Qty, 5.0);
    // The sent quantity starts equal to the received one. It has to keep the sender's figure when
    // Qty is corrected later, because the short and over note is worked out from the difference.
    EXPECT_EQ(lines[1].SentQty, 5.0);
    EXPECT_EQ(lines[1].LabelQty, 5.0);
    EXPECT_EQ(lines[1].Foc, 0.0);
    EXPECT_EQ(lines[1].Cost, 2.0);
    EXPECT_EQ(lines[1].Price, 3.3);
    // The price comes from the file, 3.30, while the default price is the one this stock holds for
    // the item, 3.20, the same that a transfer out of it is written with.
    EXPECT_EQ(lines[1].DefaultPrice, 3.2);
    EXPECT_EQ(lines[1].Supplier, "S02");
    EXPECT_EQ(lines[1].Status, "H");

    EXPECT_FALSE(QFile::exists(QDir(recv.Download).absoluteFilePath(kFile)));
    EXPECT_EQ(ReadAll(QDir(recv.Done).absoluteFilePath(kFile)), kText);

    // The same file once more, into another receiving: refused.
    script.Clear();
    Downloaded(kFile, kText);
    TStockHeader other = EmptyReceiving();
    // The copy is back in Download under its old name and the receiving is a new one, so it is the
    // earlier import that makes this a refusal. Without it the same goods would be taken into
    // stock twice.
    EXPECT_EQ(ImportTransferFile(docs, other, recv, kFile), TImportOutcome::Refused);
    EXPECT_TRUE(script.Texts().contains("File Imported - " + kFile)) << script.Texts().join(" / ").toStdString();
    EXPECT_EQ(LineCount(other.Id), 0);
    // A receiving imported once ignores the button.
    EXPECT_EQ(ImportTransferFile(docs, h, recv, kFile), TImportOutcome::Ignored);
}

// Two stores on one stock database: the sender's transfer out, marked sent
// under the file's name, does not count as the receiver's import of it.
TEST_F(StockExchangeTest, TheSendersUploadedTransferDoesNotBlockTheImport) {
    // This row holds the very name in S_SHIP2 that an import would store, but on a document of
    // kind O marked UPLOAD-ED. A check for an earlier import that looked at the file name alone
    // would find it and refuse.
    Stock().ExecSQL(S("insert into STK_MLEDGER (S_ID, S_STATUS, S_DOCUMENT, S_STORE_FROM, S_STORE_KEY, S_STORE_TO, "
                      "S_REFNO, S_SHIPPOST, S_SHIP2) values ('S02-O-0000000007-S02', 'P', 'O', 'S02', 'S02', "
                      "'S01', '0000000007', 'UPLOAD-ED', ?)"),
                    {kFile});
    TStockHeader h = EmptyReceiving();
    Downloaded(kFile, kText);
    EXPECT_EQ(ImportTransferFile(docs, h, recv, kFile), TImportOutcome::Imported)
        << script.Texts().join(" / ").toStdString();
    EXPECT_EQ(LineCount(h.Id), 2);
}

TEST_F(StockExchangeTest, ABadLineIsNamedAndNothingIsImported) {
    struct Case {
        QByteArray text;
        QString named;
    } cases[] = {
        {"1001,10,0.75,1.60,a,\r\n1002,1.5,2.00,3.30,b,\r\n", "Line 2"},
        {"1001,10,0.75,1.60,a,\r\n\r\n1002,5,2;00,3.30,b,\r\n", "Line 3"},
        {"1001,10,0.75,1.60,a,\r\n1002,5,2.00,,b,\r\n", "Line 2"},
        {",10,0.75,1.60,a,\r\n", "Line 1"},
        {"1001,ten,0.75,1.60,a,\r\n", "Line 1"},
        // Nothing is received as none or as less than none, nor at a price
        // or cost below nothing.
        {"1001,10,0.75,1.60,a,\r\n1002,0,2.00,3.30,b,\r\n", "Line 2"},
        {"1001,-0,0.75,1.60,a,\r\n", "Line 1"},
        {"1001,10,0.75,1.60,a,\r\n1002,-5,2.00,3.30,b,\r\n", "Line 2"},
        {"1001,10,0.75,-1.60,a,\r\n", "Line 1"},
        {"1001,10,0.75,1.60,a,\r\n1002,5,-2.00,3.30,b,\r\n", "Line 2"},
        // A bad line of a code unknown here is bad all the same.
        {"9999,-1,1.00,1.00,x,\r\n", "Line 1"},
        // More than a line holds, or than a unit costs or sells for.
        {"1001,10,0.75,1.60,a,\r\n1002,999999999,2.00,3.30,b,\r\n",
         "Line 2 (\"1002,999999999,2.00,3.30,b,\"): the quantity \"999999999\" is more than 999,999"},
        {"1001,10,999999999999,1.60,a,\r\n",
         "Line 1 (\"1001,10,999999999999,1.60,a,\"): the cost \"999999999999\" is more than 99,000,000.00"},
        {"1001,10,0.75,99000000.01,a,\r\n",
         "Line 1 (\"1001,10,0.75,99000000.01,a,\"): the price \"99000000.01\" is more than 99,000,000.00"},
    };
    // Each case gets a receiving of its own but reuses the same file name, which works only
    // because a refused import does not record the name as imported.
    for (const Case &c : cases) {
        script.Clear();
        TStockHeader h = EmptyReceiving();
        Downloaded(kFile, c.text);
        EXPECT_EQ(ImportTransferFile(docs, h, recv, kFile), TImportOutcome::Refused) << c.text.constData();
        EXPECT_TRUE(script.Texts().join('\n').contains(c.named)) << script.Texts().join(" / ").toStdString();
        EXPECT_EQ(LineCount(h.Id), 0);
        // Read back from the database, so the check covers what is stored and not just what the
        // import left in h.
        const TStockHeader stored = *docs.ReadHeader(h.Id);
        EXPECT_TRUE(stored.ShipPost.isEmpty());
        EXPECT_TRUE(stored.Ship2.isEmpty());
        // The file stays in Download, where it can be corrected or fetched anew and imported
        // again.
        EXPECT_TRUE(QFile::exists(QDir(recv.Download).absoluteFilePath(kFile)));
    }
}

// Nothing and the most a line holds are taken, written either way.
TEST_F(StockExchangeTest, AnItemSentAtNoCostAndNoPriceOrAtTheMostALineHoldsIsTaken) {
    // The limits themselves are allowed: 999,999 pieces and 99,000,000.00 pass here, while
    // 99000000.01 is refused in the test of bad lines. Zero is good for cost and price but not for
    // quantity.
    const struct {
        QByteArray text;
        double qty, cost, price;
    } cases[] = {
        {"1001,4,0.00,0,a,\r\n", 4, 0, 0},
        {"1002,1,0,0.00,b,\r\n", 1, 0, 0},
        {"1001,999999,99000000.00,99000000,a,\r\n", 999999, 99000000, 99000000},
    };
    // Padded to ten digits in the file name, so the three passes use 0000000007, 0000000008 and
    // 0000000009.
    int transfer = 7;
    for (const auto &c : cases) {
        script.Clear();
        TStockHeader h = EmptyReceiving();
        // Each a transfer of its own: a file is imported once.
        const QString file = S("S02-O-%1-S02-S01.txt").arg(transfer++, 10, 10, QLatin1Char('0'));
        Downloaded(file, c.text);
        EXPECT_EQ(ImportTransferFile(docs, h, recv, file), TImportOutcome::Imported)
            << script.Texts().join(" / ").toStdString();
        const auto lines = docs.ReadLines(h.Id);
        ASSERT_EQ(lines.size(), 1u) << c.text.constData();
        EXPECT_EQ(lines[0].Qty, c.qty);
        EXPECT_EQ(lines[0].Cost, c.cost);
        EXPECT_EQ(lines[0].Price, c.price);
        EXPECT_EQ(h.Qty, c.qty);
    }
}

TEST_F(StockExchangeTest, AnImportTheDatabaseRefusesHalfWayLeavesNothing) {
    TStockHeader h = EmptyReceiving();
    // The second line's code is longer than a line can hold: its insert
    // fails after the first line's.
    Downloaded(kFile, "1001,10,0.75,1.60,a,\r\n1002,5,2.00,3.30," + QByteArray(60, '9') + ",\r\n");
    // The parser lets the 60-digit bar code through, so the refusal comes from the database once
    // the transaction has begun. That makes this a test of the rollback and not of the line
    // checks.
    EXPECT_EQ(ImportTransferFile(docs, h, recv, kFile), TImportOutcome::Refused);
    EXPECT_TRUE(script.Texts().join('\n').contains("* Data rollback *")) << script.Texts().join(" / ").toStdString();
    EXPECT_EQ(LineCount(h.Id), 0);
    const TStockHeader stored = *docs.ReadHeader(h.Id);
    EXPECT_TRUE(stored.ShipPost.isEmpty());
    EXPECT_TRUE(stored.Ship2.isEmpty());
    // Back to what a new receiving holds, not S02: the header's changes are undone together with
    // the first line's insert.
    EXPECT_EQ(stored.Supplier, "0");
    EXPECT_TRUE(QFile::exists(QDir(recv.Download).absoluteFilePath(kFile)));
    EXPECT_FALSE(QFile::exists(QDir(recv.Done).absoluteFilePath(kFile)));
}

TEST_F(StockExchangeTest, AFileOfUnknownCodesAddsNoLineButMarksTheReceiving) {
    TStockHeader h = EmptyReceiving();
    Downloaded(kFile, "9998,1,1.00,1.00,x,\r\n9999,2,1.00,1.00,y,\r\n");
    // Counts as imported although no line was added: the receiving is marked and the file moves to
    // Done, so it does not wait in Download as if it were still to be handled.
    EXPECT_EQ(ImportTransferFile(docs, h, recv, kFile), TImportOutcome::Imported);
    EXPECT_EQ(LineCount(h.Id), 0);
    EXPECT_EQ(h.ShipPost, "DOWNLOADED");
    EXPECT_EQ(h.Ship2, kFile);
    EXPECT_EQ(h.Qty, 0.0);
    EXPECT_TRUE(QFile::exists(QDir(recv.Done).absoluteFilePath(kFile)));
}

TEST_F(StockExchangeTest, TheImportTakesOnlyATransferFileNameAddressedHere) {
    TStockHeader h = EmptyReceiving();
    Downloaded(kFile, kText);
    // In turn: a name with a path in front, a file addressed to another store, a note instead of a
    // transfer, and a name off the pattern. One receiving serves them all, since a refusal leaves
    // it empty and unmarked.
    for (const QString &name : {S("../Download_Rec/") + kFile, S("S02-O-0000000007-S02-S03.txt"),
                                S("S02-R-0000000007-S02-S01.txt"), S("notes.txt")}) {
        script.Clear();
        EXPECT_EQ(ImportTransferFile(docs, h, recv, name), TImportOutcome::Refused) << name.toStdString();
        EXPECT_EQ(LineCount(h.Id), 0);
    }
    // Lines already there, or a posted receiving: nothing happens.
    TStockHeader typed = Held(kReceiving);
    AddLine(typed, S("1001"), 1);
    script.Clear();
    EXPECT_EQ(ImportTransferFile(docs, typed, recv, kFile), TImportOutcome::Ignored);
    // Ignored differs from Refused in that the user is told nothing; the file stays where it is
    // for a receiving that can take it.
    EXPECT_TRUE(script.Texts().isEmpty());
    EXPECT_TRUE(QFile::exists(QDir(recv.Download).absoluteFilePath(kFile)));
}

TEST_F(StockExchangeTest, TheShortAndOverNoteIsTheHandWrittenOne) {
    TStockHeader h = EmptyReceiving();
    Downloaded(kFile, "1001,10,0.75,1.60,9555000010012,\r\n1002,5,2.00,3.30,9555000010029,\r\n");
    ASSERT_EQ(ImportTransferFile(docs, h, recv, kFile), TImportOutcome::Imported);
    auto lines = docs.ReadLines(h.Id);
    // Received 8 of 10 sent is short by 2, and 6 of 5 below is over by 1, so the note lists both
    // items. The quantities are saved while the receiving is still held, before Post.
    lines[0].Qty = 8;
    ASSERT_TRUE(docs.SaveLine(h, lines[0]));
    lines[1].Qty = 6;
    ASSERT_TRUE(docs.SaveLine(h, lines[1]));
    Post(h);
    // Switched on only now, so that the comma can affect the writing of the note and not the
    // import or the saves before it.
    DecimalCommaLocale comma;
    const TShortOverNote note = WriteShortOverNote(docs, h, recv.Upload);
    ASSERT_EQ(note.Name, "S01-R-0000000001-S01-S02.txt") << note.Error.toStdString();
    EXPECT_EQ(note.Items, 2);
    EXPECT_EQ(ReadAll(QDir(recv.Upload).absoluteFilePath(note.Name)), Golden("shortover_S01-R-0000000001-S01-S02.txt"));
}

// ---------------------------------------------------------------- FTP

class StockExchangeFtpTest : public StockExchangeTest {
protected:
    // The server starts first because its port goes into the settings. These are written to
    // Kelv.ini and read back, so the tests run with what the reader returns. A failed ASSERT in
    // here leaves only this helper, not the test that called it.
    void StartServer(int throttle = 0, bool readOnly = false) {
        ftptest::FtpServerOptions o;
        o.home = dir.File(S("server"));
        o.throttleBytesPerSecond = throttle;
        o.readOnly = readOnly;
        server = std::make_unique<ftptest::FtpServer>(o);
        ASSERT_TRUE(server->Error().isEmpty()) << server->Error().toStdString();
        // The folder has to carry the default upload location's name, since the settings below
        // leave the location unset.
        QDir().mkpath(server->HomeFile(S("Kelv_Doc")));
        TIniFile kelv(QDir(home).absoluteFilePath(S("Kelv.ini")));
        TDocFtpSettings s;
        s.Server = S("127.0.0.1:%1").arg(server->Port());
        s.UserName = ftptest::kUser;
        s.Password = ftptest::kPassword;
        WriteDocFtpSettings(kelv, s, true);
        settings = ReadDocFtpSettings(kelv);
    }
    QString OnServer(const QString &name) const { return server->HomeFile(S("Kelv_Doc/") + name); }
    // Writes into the server's folder on disk and not over FTP, so it works on a read-only server
    // too and adds no command to the log the tests count.
    void PutOnServer(const QString &name, const QByteArray &text) {
        QFile f(OnServer(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Every file of the home but Kelv.ini that holds the password.
    QStringList FilesWithPassword() const {
        QStringList found;
        // Hidden files are included because the temporary files of a transfer begin with a dot.
        QDirIterator it(home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (QFileInfo(f).fileName() == u"Kelv.ini") continue;
            if (ReadAll(f).contains(ftptest::kPassword.toUtf8())) found << f;
        }
        return found;
    }

    // Held by pointer so that a test can run without a server. As a member of the derived class it
    // is destroyed before the base's dir, in which its home folder lies.
    std::unique_ptr<ftptest::FtpServer> server;
    TDocFtpSettings settings;
};

TEST_F(StockExchangeFtpTest, SettingsKeepThePasswordInTheirSectionAlone) {
    StartServer();
    EXPECT_EQ(settings.UploadLocation, "Kelv_Doc");
    EXPECT_TRUE(settings.PostingUploadTransfer);
    EXPECT_EQ(settings.Password, ftptest::kPassword);
    const TIniFile kelv(QDir(home).absoluteFilePath(S("Kelv.ini")));
    // Read by section and key, past ReadDocFtpSettings, so a change of the stored names shows even
    // when writer and reader still agree with each other.
    EXPECT_EQ(kelv.ReadString(S("FTP_SERVER_DOC"), S("PASSWORD"), QString()), ftptest::kPassword);
}

TEST_F(StockExchangeFtpTest, TheReceivingFetchesOnlyItsKindAndDeletesOnTheServerAfter) {
    StartServer();
    PutOnServer(kFile, kText);
    PutOnServer(S("S02-R-0000000003-S02-S01.txt"), "note");        // the transfer out's kind
    PutOnServer(S("S02-O-0000000008-S02-S03.txt"), "other store"); // not ours
    PutOnServer(S(".S02-O-0000000009-S02-S01.txt.part"), "half");  // still on its way
    PutOnServer(S("readme-S01.txt"), "off the pattern");

    // The last argument asks for a download. Files waiting in the screen's Upload folder are sent
    // by such a run too, as the upload test shows.
    const TDocTransfer r = RunDocTransfer(settings, home, TExchangeScreen::Receiving, S("S01"), true);
    EXPECT_TRUE(r.Ok) << r.Log.join('\n').toStdString();
    EXPECT_EQ(r.Fetched, QStringList{kFile});
    EXPECT_EQ(ListDownloadedFiles(recv.Download), QStringList{kFile});
    EXPECT_EQ(ReadAll(QDir(recv.Download).absoluteFilePath(kFile)), kText);
    EXPECT_FALSE(QFile::exists(OnServer(kFile)));
    for (const char *kept : {"S02-R-0000000003-S02-S01.txt", "S02-O-0000000008-S02-S03.txt",
                             ".S02-O-0000000009-S02-S01.txt.part", "readme-S01.txt"})
        EXPECT_TRUE(QFile::exists(OnServer(QString::fromUtf8(kept)))) << kept;
    // Fetched whole first, deleted after.
    const QStringList log = server->Log();
    // Finds the first log entry that is one word followed by the given command, or gives -1 when
    // there is none.
    const auto at = [&](const QString &line) { return log.indexOf(QRegularExpression("^\\w+ " + line + "$")); };
    // Has to come before the comparison below: with the RETR missing its index would be -1, and
    // any DELE would then seem to come after it.
    ASSERT_GE(at("RETR " + kFile), 0) << log.join('\n').toStdString();
    EXPECT_GT(at("DELE " + kFile), at("RETR " + kFile));
    // Exactly one delete: the four files that are not for this screen were left alone.
    EXPECT_EQ(server->CommandCount(S("DELE")), 1);

    // The transfer out screen takes the note, and only it.
    const TDocTransfer t = RunDocTransfer(settings, home, TExchangeScreen::TransferOut, S("S01"), true);
    EXPECT_EQ(t.Fetched, QStringList{S("S02-R-0000000003-S02-S01.txt")});
    EXPECT_EQ(ListDownloadedFiles(trf.Download), QStringList{S("S02-R-0000000003-S02-S01.txt")});
    EXPECT_TRUE(FilesWithPassword().isEmpty()) << FilesWithPassword().join('\n').toStdString();
}

TEST_F(StockExchangeFtpTest, AFileNotFetchedWholeStaysOnTheServer) {
    StartServer();
    PutOnServer(kFile, kText);
    // Nothing can take the fetched file's name here.
    QDir().mkpath(QDir(recv.Download).absoluteFilePath(kFile));
    const TDocTransfer r = RunDocTransfer(settings, home, TExchangeScreen::Receiving, S("S01"), true);
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Fetched.isEmpty());
    EXPECT_TRUE(r.Log.join('\n').contains(kFile)) << r.Log.join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(OnServer(kFile)));
    // A folder of the same name blocks the last step, giving the fetched file its name. Deleting
    // before that step has succeeded would lose the only copy.
    EXPECT_EQ(server->CommandCount(S("DELE")), 0);
}

// A server folder the till may read but not write: the transfer file is
// neither marked nor moved and waits for the next transfer; a note fetched
// whose server copy cannot be removed is kept once, and the log says so.
TEST_F(StockExchangeFtpTest, AReadOnlyServerFolderMarksNothingAndLosesNothing) {
    StartServer(0, true);
    TStockHeader h = PostedTransfer();
    QString why;
    const QString name = WriteTransferFile(docs, h, trf.Upload, &why);
    ASSERT_FALSE(name.isEmpty()) << why.toStdString();
    TDocTransfer r = RunDocTransfer(settings, home, TExchangeScreen::TransferOut, S("S01"), false);
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Sent.isEmpty());
    // Marking is a step of the caller's, fed with the names the transfer reports as sent. A failed
    // upload gives an empty list, so nothing is marked.
    MarkTransfersUploaded(docs, r.Sent, Clock::Now());
    EXPECT_TRUE(docs.ReadHeader(h.Id)->ShipPost.isEmpty());
    EXPECT_TRUE(QFile::exists(QDir(trf.Upload).absoluteFilePath(name)));
    EXPECT_FALSE(QFile::exists(OnServer(name)));

    PutOnServer(kFile, kText);
    r = RunDocTransfer(settings, home, TExchangeScreen::Receiving, S("S01"), true);
    // The file counts as fetched even though its server copy could not be deleted, because it is
    // whole in Download.
    EXPECT_EQ(r.Fetched, QStringList{kFile});
    EXPECT_TRUE(r.Log.join('\n').contains(S("left on the server"))) << r.Log.join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(OnServer(kFile)));
    EXPECT_EQ(ListDownloadedFiles(recv.Download), QStringList{kFile});
    EXPECT_EQ(ReadAll(QDir(recv.Download).absoluteFilePath(kFile)), kText);
    // Fetched again by the next transfer: still one file of the name.
    RunDocTransfer(settings, home, TExchangeScreen::Receiving, S("S01"), true);
    EXPECT_EQ(ListDownloadedFiles(recv.Download), QStringList{kFile});
}

TEST_F(StockExchangeFtpTest, AnUploadConfirmedMovesToSentAndMarksTheHeader) {
    StartServer();
    TStockHeader h = PostedTransfer();
    QString why;
    const QString name = WriteTransferFile(docs, h, trf.Upload, &why);
    ASSERT_FALSE(name.isEmpty()) << why.toStdString();

    // A refused login: neither moved nor marked, and said so.
    TDocFtpSettings wrong = settings;
    wrong.Password = S("not-it");
    TDocTransfer r = RunDocTransfer(wrong, home, TExchangeScreen::TransferOut, S("S01"), false);
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Sent.isEmpty());
    // The log names the file that was not sent, so the user can tell which one still waits.
    EXPECT_TRUE(r.Log.join('\n').contains(name)) << r.Log.join('\n').toStdString();
    MarkTransfersUploaded(docs, r.Sent, Clock::Now());
    EXPECT_TRUE(QFile::exists(QDir(trf.Upload).absoluteFilePath(name)));
    EXPECT_TRUE(docs.ReadHeader(h.Id)->ShipPost.isEmpty());
    EXPECT_FALSE(QFile::exists(OnServer(name)));

    // The screen's next transfer (a download) sends it.
    r = RunDocTransfer(settings, home, TExchangeScreen::TransferOut, S("S01"), true);
    EXPECT_TRUE(r.Ok) << r.Log.join('\n').toStdString();
    EXPECT_EQ(r.Sent, QStringList{name});
    MarkTransfersUploaded(docs, r.Sent, Clock::Now());
    // Byte for byte the golden file, so the transfer must not convert line endings on the way.
    EXPECT_EQ(server->Read(S("Kelv_Doc/") + name), Golden("xfer_S01-O-0000000001-S01-S02.txt"));
    EXPECT_FALSE(QFile::exists(QDir(trf.Upload).absoluteFilePath(name)));
    // Sent files are kept in a folder for each day, named year first so that the folders sort by
    // date.
    EXPECT_TRUE(QFile::exists(trf.Sent + S("/2026-03-10/") + name));
    // Read again because MarkTransfersUploaded is given only file names and a time; it finds the
    // header from the name and does not touch h.
    const TStockHeader marked = *docs.ReadHeader(h.Id);
    EXPECT_EQ(marked.ShipPost, "UPLOAD-ED");
    EXPECT_EQ(marked.Ship2, name);
    EXPECT_EQ(marked.Ship3, "10/03/2026 10:15:00 AM");
    EXPECT_TRUE(FilesWithPassword().isEmpty()) << FilesWithPassword().join('\n').toStdString();
    for (const QString &line : r.Log) EXPECT_FALSE(line.contains(ftptest::kPassword));
}

TEST_F(StockExchangeFtpTest, ANoteListingNothingIsKeptUnsent) {
    StartServer();
    TStockHeader h = EmptyReceiving();
    Downloaded(kFile, "1001,10,0.75,1.60,9555000010012,\r\n");
    ASSERT_EQ(ImportTransferFile(docs, h, recv, kFile), TImportOutcome::Imported);
    Post(h);
    const TShortOverNote note = WriteShortOverNote(docs, h, recv.Upload);
    ASSERT_FALSE(note.Name.isEmpty()) << note.Error.toStdString();
    // All 10 pieces sent were received, so no item differs. The note is still written and named,
    // but Items is 0 and the transfer must leave it in Upload.
    EXPECT_EQ(note.Items, 0);
    const TDocTransfer r = RunDocTransfer(settings, home, TExchangeScreen::Receiving, S("S01"), false);
    EXPECT_TRUE(r.Sent.isEmpty());
    EXPECT_TRUE(QFile::exists(QDir(recv.Upload).absoluteFilePath(note.Name)));
    EXPECT_EQ(server->CommandCount(S("STOR")), 0);
}

TEST_F(StockExchangeFtpTest, ANoteWithShortOrOverGoesBackToTheSender) {
    StartServer();
    TStockHeader h = EmptyReceiving();
    Downloaded(kFile, "1001,10,0.75,1.60,9555000010012,\r\n");
    ASSERT_EQ(ImportTransferFile(docs, h, recv, kFile), TImportOutcome::Imported);
    auto lines = docs.ReadLines(h.Id);
    lines[0].Qty = 8;
    ASSERT_TRUE(docs.SaveLine(h, lines[0]));
    Post(h);
    const TShortOverNote note = WriteShortOverNote(docs, h, recv.Upload);
    ASSERT_EQ(note.Items, 1) << note.Error.toStdString();
    const TDocTransfer r = RunDocTransfer(settings, home, TExchangeScreen::Receiving, S("S01"), false);
    EXPECT_TRUE(r.Ok) << r.Log.join('\n').toStdString();
    EXPECT_EQ(r.Sent, QStringList{note.Name});
    // 8 received less 10 sent gives -2; a minus means short.
    EXPECT_TRUE(server->Read(S("Kelv_Doc/") + note.Name).contains("SHORT/OVER [-2]"));
    EXPECT_FALSE(QFile::exists(QDir(recv.Upload).absoluteFilePath(note.Name)));
    // The header is not changed by the upload.
    EXPECT_EQ(docs.ReadHeader(h.Id)->ShipPost, "DOWNLOADED");
}

TEST_F(StockExchangeFtpTest, ASecondTransferWhileOneRunsIsRefusedAndTouchesNothing) {
    StartServer(4000);
    QByteArray big;
    // Each line is 33 bytes, so 600 of them make 19,800 and take about 5 seconds at 4,000 bytes a
    // second: time enough to start the second transfer while the first still runs.
    for (int i = 0; i < 600; ++i) big += "1001,1,0.75,1.60,9555000010012,\r\n";
    PutOnServer(kFile, big);
    TDocTransfer first;
    // The thread writes to first and reads settings and home by reference, so first may be looked
    // at only after the join.
    std::thread running([&] { first = RunDocTransfer(settings, home, TExchangeScreen::Receiving, S("S01"), true); });
    // Under way once its temporary file is here.
    const QString part = QDir(recv.Download).absoluteFilePath(S(".") + kFile + S(".part"));
    const QString whole = QDir(recv.Download).absoluteFilePath(kFile);
    // Waits up to 30 seconds in steps of 10 ms, and stops as well if the finished file is already
    // there, so a fast run does not wait for a temporary file that is gone.
    for (int i = 0; i < 3000 && !QFile::exists(part) && !QFile::exists(whole); ++i) QThread::msleep(10);
    // Must not be an ASSERT: leaving the test here would destroy a thread not yet joined, which
    // ends the whole program.
    EXPECT_TRUE(QFile::exists(part)) << "the first transfer ended before the second began";
    // The other screen is used on purpose. Its folders are different, so a refusal shows that the
    // lock covers the whole home and not one screen's folders.
    const TDocTransfer second = RunDocTransfer(settings, home, TExchangeScreen::TransferOut, S("S01"), true, 0);
    running.join();
    EXPECT_TRUE(second.Busy) << second.Log.join('\n').toStdString();
    EXPECT_FALSE(second.Ok);
    EXPECT_TRUE(second.Fetched.isEmpty());
    EXPECT_TRUE(first.Ok) << first.Log.join('\n').toStdString();
    EXPECT_EQ(first.Fetched, QStringList{kFile});
    // Once it has ended the next one runs.
    const TDocTransfer third = RunDocTransfer(settings, home, TExchangeScreen::TransferOut, S("S01"), true, 0);
    EXPECT_FALSE(third.Busy);
    EXPECT_TRUE(third.Ok) << third.Log.join('\n').toStdString();
}

TEST_F(StockExchangeFtpTest, NoServerSetSendsAndFetchesNothing) {
    TDocFtpSettings none;
    const TDocTransfer r = RunDocTransfer(none, home, TExchangeScreen::Receiving, S("S01"), true);
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Fetched.isEmpty());
    // The run fails without a server to ask, and the log has to give the user a reason.
    EXPECT_FALSE(r.Log.isEmpty());
}

} // namespace
