// The transfer out screen by its keys against an FTP server of the test's
// own: posted and sent at once, sent by "UPLOAD" after the question, kept
// for the next transfer while the server is gone or refuses the login, the
// notes fetched and read; its folders and settings. And the memo viewer a
// note is shown in: it cannot be closed before it was printed, and prints
// the file on disk twice.
#include "StockFormsFixture.h"
#include "platform/Latin1.h"
#include "support/EscPos.h"
#include "support/FtpTestServer.h"
#include "support/SmtpTestServer.h"
#include "support/TempDir.h"
#include "support/WithModal.h"

#include "shell/forms/dlg_SendEmailContent.h"
#include "platform/Errors.h"
#include "platform/ini/IniFile.h"
#include "stock/StockExchange.h"
#include "stock/StockPosting.h"
#include "stock/forms/StockTransferPanel.h"
#include "stock/forms/dlg_ExcelDoc.h"
#include "stock/forms/dlg_Memo.h"
#include "stock/forms/frm_TransferOut.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTableWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>

namespace {

// A file that cannot be opened reads as empty, so a count taken over a printout that was never
// written is 0, and a comparison with expected content fails instead of stopping the test.
QByteArray ReadAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Starts each test with no printer file and with one short note already in the Read folder. The
// tests judge printing by decoding printer.txt in the home folder, so removing it first means that
// only what the test itself prints is counted.
class MemoViewer : public StockFormsFixture {
protected:
    MemoViewer() {
        QFile::remove(Port());
        QDir().mkpath(Home() + S("Log/Download_Trf/Read"));
        note = Home() + S("Log/Download_Trf/Read/S02-R-0000000004-S02-S01.txt");
        QFile f(note);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // One title, one item name and one difference line: since each occurs once in the file,
        // the number of times it occurs in the printout is the number of copies.
        f.write("<SHORT OVER REPORT>\r\nMINERAL WATER 500ML BOTTLE\r\n9555000010012    SHORT/OVER [-2]\r\n");
    }
    QString Home() const { return till.su->Settings.Paths.AppPath; }
    QString Port() const { return Home() + S("printer.txt"); }
    QStringList Printed() const { return escpos::Decode(ReadAll(Port())); }
    // Counts the printed titles. The file has the title as "<SHORT OVER REPORT>" while the search
    // wants the letters right after "TEXT ", so the title has to come out without its opening
    // bracket to be counted.
    int Copies() const { return int(Printed().filter(S("TEXT SHORT OVER REPORT")).size()); }

    QString note;
};

} // namespace

TEST_F(MemoViewer, RefusesToCloseBeforePrintThenPrintsTheFileTwice) {
    // The QPointer turns null by itself if the viewer is deleted, which lets the test tell a
    // viewer that was hidden from one that is gone.
    QPointer<TdlgMemo> memo = new TdlgMemo(note);
    memo->show();
    EXPECT_EQ(memo->windowTitle(), note);
    EXPECT_EQ(memo->btnPrint->text(), S("Print"));
    EXPECT_TRUE(memo->Memo->toPlainText().contains(S("SHORT/OVER [-2]")));
    EXPECT_FALSE(memo->Memo->isReadOnly());

    // Three ways to leave a dialog: closing the window, the Esc key, and reject() called directly.
    // The viewer has to refuse each of them while nothing was printed, and refusing must not print
    // either.
    memo->close();
    QTest::keyClick(memo, Qt::Key_Escape);
    memo->reject();
    QApplication::processEvents();
    EXPECT_TRUE(memo->isVisible()) << "closed before printing";
    EXPECT_EQ(Copies(), 0);

    // What is typed into the memo is not what prints.
    memo->Memo->setPlainText(S("TYPED OVER"));
    QTest::mouseClick(memo->btnPrint, Qt::LeftButton);
    QApplication::processEvents();
    // filter() finds the text anywhere in a decoded entry, while count() further down wants the
    // whole entry to be "CUT 1". Two of each means two complete copies, each with a cut of its
    // own.
    EXPECT_EQ(Copies(), 2) << Printed().join(S(" | ")).toStdString();
    EXPECT_EQ(Printed().filter(S("SHORT/OVER [-2]")).size(), 2);
    EXPECT_TRUE(Printed().filter(S("TYPED OVER")).isEmpty());
    EXPECT_EQ(Printed().count(S("CUT 1")), 2);
    // A viewer opened with show() is hidden after printing but not freed, so the test still reads
    // its result and then deletes it. The check comes first because the lines below use the
    // pointer.
    ASSERT_FALSE(memo.isNull());
    EXPECT_FALSE(memo->isVisible());
    EXPECT_EQ(memo->result(), QDialog::Accepted);
    delete memo.data();
}

// ShowFile blocks until the viewer is closed, so the steps to take in it are put on a zero timer
// beforehand; the timer fires inside the viewer's own event loop. There the first close must be
// refused, and the print button then ends the loop.
TEST_F(MemoViewer, ShownModallyItFreesItselfOncePrinted) {
    QPointer<TdlgMemo> seen;
    int refusedCloses = 0;
    QTimer::singleShot(0, [&] {
        seen = qobject_cast<TdlgMemo *>(QApplication::activeModalWidget());
        if (!seen) return;
        seen->close();
        if (seen->isVisible()) ++refusedCloses;
        seen->btnPrint->click();
    });
    TdlgMemo::ShowFile(note);
    // A deferred delete takes effect only when its event is delivered, and no event loop is
    // running here any more. Delivering those events by hand lets the QPointer turn null before it
    // is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Exactly 1 also proves that the timer found the viewer. Without this, the null check below
    // would pass for a viewer that was never seen.
    EXPECT_EQ(refusedCloses, 1);
    EXPECT_TRUE(seen.isNull()) << "still there after it closed";
    EXPECT_EQ(Copies(), 2);
}

// A printer that cannot be reached is told; the viewer stays for another
// try, and may now be closed.
TEST_F(MemoViewer, APrinterThatFailsKeepsTheViewerOpenButClosable) {
    // The folder in this path does not exist, so the printer file cannot be created in it and the
    // printing fails.
    till.su->Settings.Devices.PrinterPort = Home() + S("no such folder/printer.txt");
    // The answer to the printer error has to be queued before the print button is clicked, because
    // the message comes up during the click.
    ui.QueueButton(ui::mbAbort);
    QPointer<TdlgMemo> memo = new TdlgMemo(note);
    memo->show();
    memo->btnPrint->click();
    QApplication::processEvents();
    EXPECT_TRUE(memo->isVisible());
    // Printed() is true here although nothing reached the printer: it tells that printing was
    // tried, and that is what allows the close below.
    EXPECT_TRUE(memo->Printed());
    ASSERT_FALSE(ui.Texts().isEmpty());
    EXPECT_TRUE(ui.Texts().at(0).startsWith(S("Printer access error on "))) << Messages().toStdString();
    memo->close();
    EXPECT_FALSE(memo->isVisible());
    delete memo.data();
}

// ---------------------------------------------------------------- the screen

namespace {

using formtest::WithModal;

// Gives each test a second store S02 to send to and an empty printout. A test with a server calls
// StartServer, then SetFtp, then OpenScreen: the settings need the server's port, and the screen
// starts its first transfer from the settings as it opens. The names and texts in the constants
// hold for the first transfer entered in a test, the one EnterTransfer makes.
class TransferOutScreen : public StockFormsFixture {
protected:
    TransferOutScreen() {
        till.be->dbGavSysData.ExecSQL("INSERT INTO MAS_STORE (M_CODE, M_DESC, M_DEFAULT, M_DEFAULTPRICE) VALUES "
                                      "('S02', 'GAVO DEMO MART NORTH', 'F', '1')");
        QFile::remove(Port());
    }
    QString Home() const { return till.su->Settings.Paths.AppPath; }
    QString Port() const { return Home() + S("printer.txt"); }
    TIniFile &Kelv() { return *till.su->Settings.Paths.KelvIniFile; }
    // Where a transfer's file lies until it has been sent. The tests take a file here as still
    // waiting, and its absence after an upload as sent.
    QString Waiting(const QString &name) const { return Home() + S("Log/Upload_Trf/") + name; }

    // Makes the server's Kelv_Doc folder beforehand, because tests put notes there before the
    // screen opens and look there for what was uploaded. SetFtp and OnServer use the server
    // object, so this goes before both.
    void StartServer() {
        ftptest::FtpServerOptions o;
        o.home = dir.File(S("server"));
        server = std::make_unique<ftptest::FtpServer>(o);
        ASSERT_TRUE(server->Error().isEmpty()) << server->Error().toStdString();
        QDir().mkpath(server->HomeFile(S("Kelv_Doc")));
    }
    // Leaves the upload location at the default of the settings, which the tests rely on when they
    // look in Kelv_Doc. A wrong password may be passed to have the login refused.
    void SetFtp(const QString &password, bool postingUpload = true) {
        stock::TDocFtpSettings s;
        s.Server = S("127.0.0.1:%1").arg(server->Port());
        s.UserName = ftptest::kUser;
        s.Password = password;
        s.PostingUploadTransfer = postingUpload;
        stock::WriteDocFtpSettings(Kelv(), s, true);
    }
    QString OnServer(const QString &name) const { return server->HomeFile(S("Kelv_Doc/") + name); }

    // Returns only when the transfer started by opening has ended, so a test begins with a quiet
    // screen and the notes already listed. A test that wants the screen while that transfer runs
    // calls Open itself.
    TfrmTransferOut &OpenScreen() {
        TfrmTransferOut &s = Open<TfrmTransferOut>();
        WaitForTransfer(s);
        return s;
    }
    // The transfer on the worker thread ended and its outcome is shown.
    void WaitForTransfer(TfrmTransferOut &s) {
        // The loop keeps handling events while it waits, because the screen can show the outcome
        // only from this thread. Each round gives events up to 20 ms and then sleeps 5 ms; after
        // 120 seconds the wait is given up and recorded as a failure.
        QDeadlineTimer deadline(120000);
        while (s.Transferring() && !deadline.hasExpired()) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        ASSERT_FALSE(s.Transferring()) << "the transfer did not end";
    }
    // F3, the store it goes to, F5, two codes typed: a held transfer to S02.
    void EnterTransfer(TfrmTransferOut &s) {
        Key(Qt::Key_F3);
        ASSERT_TRUE(s.Document().has_value()) << Messages().toStdString();
        // findData gives -1 for a store that is not in the list, and setting index -1 would
        // quietly choose nothing, so the index is checked before it is used.
        const int at = s.cbStoreTo->findData(S("S02"));
        ASSERT_GE(at, 0);
        s.cbStoreTo->setCurrentIndex(at);
        Key(Qt::Key_F5);
        ASSERT_EQ(s.Document()->StoreTo.trimmed(), S("S02")) << Messages().toStdString();
        // The first line keeps the quantity 1 it starts with and the second gets 4 in column 2,
        // which makes the total of 5 checked below. The second code is a barcode; kFile shows that
        // it stands for item 1002.
        Type(0, 0, S("1001"));
        Type(1, 0, S("9555000010029"));
        Type(1, 2, S("4"));
        ASSERT_EQ(s.Lines().size(), 2u) << Messages().toStdString();
        // The transfer out writes its total without the blank the other
        // screens put before the colon.
        EXPECT_EQ(s.lblTotalQty->text(), S("Total Quantity: 5"));
    }
    // F10 on the held transfer: posted and its two slips printed, with no
    // word but the question.
    void PostAskingOnlyTheQuestion(TfrmTransferOut &s) {
        // Messages from entering the transfer are dropped first, so that the comparison with the
        // whole list proves the question was the only one.
        ui.Clear();
        Key(Qt::Key_F10);
        WaitForTransfer(s);
        EXPECT_EQ(ui.Texts(), QStringList{S("Are you sure want to [UPDATE]?")});
        EXPECT_EQ(s.Document()->Status, S("P"));
        EXPECT_EQ(Slips(), 2);
    }
    // Each slip carries the reference number once, so the matches are the slips. The printout is
    // not emptied between postings, and the number is that of the first transfer only.
    int Slips() const { return int(escpos::Decode(ReadAll(Port())).filter(S("REFNO : 0000000001")).size()); }
    // Read from the database and not from the screen's copy of the header. A header that was never
    // marked gives an empty string, whether the column is null or blank.
    QString Marked(const QString &id) {
        return Stock().SelectValue("select S_SHIPPOST from STK_MLEDGER where S_ID = ?", {id}).toString().trimmed();
    }

    TempDir dir;
    std::unique_ptr<ftptest::FtpServer> server;
    // The id is the home store, the type letter O, the running number and the home store again.
    // The file name is this id with the receiving store added: "S01-O-0000000001-S01" for S02
    // becomes "S01-O-0000000001-S01-S02.txt".
    const QString kId = S("S01-O-0000000001-S01");
    const QString kName = S("S01-O-0000000001-S01-S02.txt");
    const QString kNotSent = S("The document transfer did not complete; what was not sent waits for the next one.");
    // The exact bytes of the file for the transfer EnterTransfer makes. In the second line the
    // item 1002 comes first, then its quantity 4 and its cost 2.10, and the code as it was typed,
    // 9555000010029, comes last.
    const QByteArray kFile = "1001,1,0.80,1.50,1001,\r\n1002,4,2.10,3.20,9555000010029,\r\n";
};

} // namespace

TEST_F(TransferOutScreen, OpensOnItsFoldersWithoutTransferWhenNoServerIsSet) {
    TfrmTransferOut &s = OpenScreen();
    EXPECT_EQ(s.windowTitle(), S("Transfer Out"));
    EXPECT_EQ(s.lblTitle->text(), S("TRANSFER OUT"));
    for (const char *folder : {"Log/Upload_Trf", "Log/Upload_Trf/Sent", "Log/Download_Trf", "Log/Download_Trf/Read"})
        EXPECT_TRUE(QDir(Home() + S(folder)).exists()) << folder;
    EXPECT_EQ(s.transferPanel->lstFiles->count(), 0);
    EXPECT_EQ(s.transferPanel->lblNote->text(), S("Receiving note."));
    EXPECT_EQ(s.transferPanel->btnAction->text(), S("READ"));
    EXPECT_TRUE(s.lblShip->text().startsWith(S("Upload details:-"))) << s.lblShip->text().toStdString();
    // The headings are joined into one string so that a single comparison covers their wording,
    // their order and their number.
    QStringList columns;
    for (int c = 0; c < s.grdSearch->columnCount(); ++c) columns << s.grdSearch->horizontalHeaderItem(c)->text();
    EXPECT_EQ(columns.join(S(" / ")), S("Reference No. / Receive From / Date / Subject / Quantity / Receive by / "
                                        "User Post / Upload / Details / Update"));
    EXPECT_FALSE(s.Transferring());
    EXPECT_EQ(s.transferPanel->edPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(s.transferPanel->cbPostingUpload->isChecked()) << "POSTING_UPLOAD_TRANSFER is \"T\" unless set";
    EXPECT_TRUE(ui.Texts().isEmpty()) << Messages().toStdString();
}

TEST_F(TransferOutScreen, AFolderThatCannotBeMadeKeepsTheScreenShut) {
    QDir().mkpath(Home() + S("Log"));
    // A plain file under the folder's name is what makes the folder impossible to create. Log
    // itself has to exist first, or this file could not be created either.
    QFile block(Home() + S("Log/Download_Trf"));
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    try {
        // The screen is constructed here directly so that the exception from its constructor
        // arrives in the catch below; getting past this line is the failure.
        TfrmTransferOut screen(context);
        ADD_FAILURE() << "opened without its folders";
    } catch (const EPosError &e) {
        EXPECT_TRUE(e.Message().startsWith(S("Cannot create "))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(S("Download_Trf"))) << e.Message().toStdString();
    }
}

// Posting with "Posting with upload transfer": two slips, then the file goes
// without a question and without "Stock transfer updated.".
TEST_F(TransferOutScreen, F10PostsPrintsTwoSlipsAndSendsTheTransferAtOnce) {
    StartServer();
    SetFtp(ftptest::kPassword);
    TfrmTransferOut &s = OpenScreen();
    EnterTransfer(s);
    PostAskingOnlyTheQuestion(s);
    EXPECT_EQ(ReadAll(OnServer(kName)), kFile);
    EXPECT_EQ(s.Document()->ShipPost, S("UPLOAD-ED"));
    EXPECT_EQ(s.Document()->Ship2, kName);
    EXPECT_TRUE(s.lblShip->text().contains(S("UPLOAD-ED"))) << s.lblShip->text().toStdString();
    EXPECT_FALSE(QFile::exists(Waiting(kName)));
}

// No server set, "Posting with upload transfer" as it starts (ticked):
// there is nowhere to send to, so the posting asks its question and prints
// and says nothing more; the file waits for a server, unmarked. "UPLOAD"
// and "Download" are as quiet; the log says why nothing went.
TEST_F(TransferOutScreen, WithNoServerSetThePostingSaysNothingMoreAndTheFileWaits) {
    TfrmTransferOut &s = OpenScreen();
    ASSERT_TRUE(s.transferPanel->cbPostingUpload->isChecked());
    EnterTransfer(s);
    PostAskingOnlyTheQuestion(s);
    // The file is written even with nowhere to send it, and the header stays unmarked, so a later
    // transfer can still take it.
    EXPECT_EQ(ReadAll(Waiting(kName)), kFile);
    EXPECT_EQ(Marked(kId), QString());
    EXPECT_TRUE(s.transferPanel->memLog->toPlainText().contains(S(stock::kNoDocFtpServer)))
        << s.transferPanel->memLog->toPlainText().toStdString();

    ui.Clear();
    // With upload at posting ticked, this button does not ask. Both buttons are tried after one
    // Clear, so the empty list below speaks for the two of them.
    s.btnUpload->click();
    WaitForTransfer(s);
    s.transferPanel->btnDownload->click();
    WaitForTransfer(s);
    EXPECT_TRUE(ui.Texts().isEmpty()) << Messages().toStdString();
    EXPECT_TRUE(s.btnUpload->isEnabled());
    EXPECT_EQ(Marked(kId), QString());
}

// Without it: the posting says so; "UPLOAD" asks first, Cancel sends nothing.
TEST_F(TransferOutScreen, WithoutUploadAtPostingTheUploadButtonAsksFirst) {
    StartServer();
    SetFtp(ftptest::kPassword, false);
    TfrmTransferOut &s = OpenScreen();
    EXPECT_FALSE(s.transferPanel->cbPostingUpload->isChecked());
    EnterTransfer(s);
    ui.Clear();
    Key(Qt::Key_F10);
    WaitForTransfer(s);
    // The list stands in parentheses because the macro would otherwise take the comma between its
    // two strings as the end of an argument.
    EXPECT_EQ(ui.Texts(),
              (QStringList{S("Are you sure want to [UPDATE]?"), S("Stock transfer updated.\n\r0000000001")}));
    EXPECT_EQ(Slips(), 2);
    EXPECT_FALSE(QFile::exists(OnServer(kName)));
    EXPECT_TRUE(s.Document()->ShipPost.isEmpty());

    ui.Clear();
    // Answers the next question only. The second click further down has nothing queued and goes
    // through, so an unqueued answer counts as agreement.
    ui.QueueButton(ui::mbCancel);
    s.btnUpload->click();
    WaitForTransfer(s);
    EXPECT_EQ(ui.Texts(), QStringList{S("Are you sure want to upload 0000000001?")});
    // Cancel comes before anything is written: there is no file waiting, which also shows that the
    // posting made none. A file left here would go out with the next transfer.
    EXPECT_FALSE(QFile::exists(Waiting(kName)));
    EXPECT_FALSE(QFile::exists(OnServer(kName)));

    ui.Clear();
    s.btnUpload->click();
    WaitForTransfer(s);
    EXPECT_EQ(ui.Texts(), QStringList{S("Are you sure want to upload 0000000001?")});
    EXPECT_EQ(ReadAll(OnServer(kName)), kFile);
    EXPECT_EQ(s.Document()->ShipPost, S("UPLOAD-ED"));
}

// The server gone: nothing marked, the file waits and says so; the screen's
// next transfer, a download, sends it and marks the header.
TEST_F(TransferOutScreen, WithTheServerGoneTheFileWaitsForTheNextTransfer) {
    StartServer();
    SetFtp(ftptest::kPassword);
    TfrmTransferOut &s = OpenScreen();
    EnterTransfer(s);
    // Stopped only after the screen has opened and the transfer is entered, so the one transfer
    // that meets the missing server is the one the posting starts.
    server->Stop();
    ui.Clear();
    Key(Qt::Key_F10);
    WaitForTransfer(s);
    ASSERT_EQ(s.Document()->Status, S("P")) << Messages().toStdString();
    // The question and then the error. The size is asserted because the lines below read the
    // second message by its index.
    ASSERT_EQ(ui.messages.size(), 2u) << Messages().toStdString();
    EXPECT_EQ(ui.messages[1].type, ui::MsgType::Error);
    EXPECT_TRUE(ui.messages[1].text.startsWith(kNotSent)) << Messages().toStdString();
    EXPECT_TRUE(ui.messages[1].text.contains(kName)) << Messages().toStdString();
    EXPECT_EQ(Marked(kId), QString());
    EXPECT_TRUE(QFile::exists(Waiting(kName)));

    // The settings are not written again, so the server has to come back on the port it had
    // before.
    ASSERT_TRUE(server->Start()) << server->Error().toStdString();
    ui.Clear();
    s.transferPanel->btnDownload->click();
    WaitForTransfer(s);
    EXPECT_TRUE(ui.Texts().isEmpty()) << Messages().toStdString();
    EXPECT_EQ(ReadAll(OnServer(kName)), kFile);
    // The mark is checked twice: in the database, and in the header the screen holds, which has to
    // follow without the document being opened again.
    EXPECT_EQ(Marked(kId), S("UPLOAD-ED"));
    EXPECT_EQ(s.Document()->ShipPost, S("UPLOAD-ED"));
    EXPECT_FALSE(QFile::exists(Waiting(kName)));
}

// A refused login changes nothing and is told, never with the password.
TEST_F(TransferOutScreen, ARefusedLoginMarksNothingAndShowsNoPassword) {
    StartServer();
    SetFtp(S("wrong-Pa55"));
    TfrmTransferOut &s = OpenScreen();
    EnterTransfer(s);
    ui.Clear();
    Key(Qt::Key_F10);
    WaitForTransfer(s);
    ASSERT_EQ(s.Document()->Status, S("P")) << Messages().toStdString();
    EXPECT_TRUE(Messages().contains(kNotSent)) << Messages().toStdString();
    EXPECT_TRUE(Messages().contains(kName)) << Messages().toStdString();
    EXPECT_EQ(Marked(kId), QString());
    EXPECT_TRUE(QFile::exists(Waiting(kName)));
    EXPECT_FALSE(QFile::exists(OnServer(kName)));
    // Both places where the screen shows text are searched, the messages and the transfer log, for
    // the password that was sent and for the right one.
    for (const QString &shown : {Messages(), s.transferPanel->memLog->toPlainText()}) {
        EXPECT_FALSE(shown.contains(S("wrong-Pa55"))) << shown.toStdString();
        EXPECT_FALSE(shown.contains(ftptest::kPassword)) << shown.toStdString();
    }
}

// The notes come back: fetched at opening (transfer files for the
// receiving stay on the server), read into Read, shown and printed twice.
TEST_F(TransferOutScreen, OpeningFetchesTheNotesAndReadPrintsOne) {
    StartServer();
    SetFtp(ftptest::kPassword);
    // Both files are addressed to S01 and differ in the type letter: R is a note from a receiving,
    // O a transfer to be received. This screen fetches the first and leaves the second.
    const QString note = S("S02-R-0000000004-S02-S01.txt");
    const QString transfer = S("S02-O-0000000009-S02-S01.txt");
    {
        // The files are written in a block of their own so that they are closed, and their content
        // is on disk, before the screen opens and asks the server for them.
        QFile f(OnServer(note));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\r\n<SHORT OVER REPORT>\r\nREFNO : R0000000004\r\n9555000010012        SHORT/OVER [-2]\r\n");
        QFile t(OnServer(transfer));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("1001,1,0.80,1.50,1001,\r\n");
    }
    TfrmTransferOut &s = OpenScreen();
    ASSERT_EQ(s.transferPanel->lstFiles->count(), 1) << Messages().toStdString();
    EXPECT_EQ(s.transferPanel->lstFiles->item(0)->text(), note);
    EXPECT_FALSE(QFile::exists(OnServer(note)));
    EXPECT_TRUE(QFile::exists(OnServer(transfer)));
    EXPECT_TRUE(s.transferPanel->memLog->toPlainText().contains(note));

    s.transferPanel->lstFiles->setCurrentRow(0);
    QString shownPath;
    // Set up before the click, because the click returns only when the viewer has closed. If no
    // viewer comes up, shownPath stays empty and the comparison below fails.
    QTimer::singleShot(0, [&] {
        auto *memo = qobject_cast<TdlgMemo *>(QApplication::activeModalWidget());
        if (!memo) return;
        shownPath = memo->windowTitle();
        memo->btnPrint->click();
    });
    s.transferPanel->btnAction->click();
    QApplication::processEvents();
    const QString copy = Home() + S("Log/Download_Trf/Read/") + note;
    EXPECT_EQ(QDir::cleanPath(shownPath), QDir::cleanPath(copy));
    EXPECT_TRUE(QFile::exists(copy));
    // Reading moves the note instead of copying it: it leaves the download folder and the list, so
    // it is not offered a second time.
    EXPECT_FALSE(QFile::exists(Home() + S("Log/Download_Trf/") + note));
    EXPECT_EQ(s.transferPanel->lstFiles->count(), 0);
    EXPECT_EQ(escpos::Decode(ReadAll(Port())).filter(S("SHORT/OVER [-2]")).size(), 2);
}

TEST_F(TransferOutScreen, UpdateWritesTheFiveSettings) {
    TfrmTransferOut &s = OpenScreen();
    s.ShowSettingsPage();
    EXPECT_EQ(s.pages->currentWidget(), s.settingsPage);
    // The blanks around the name are part of the test: the file must hold "ftp.example.test"
    // without them.
    s.transferPanel->edServer->setText(S(" ftp.example.test "));
    s.transferPanel->edUser->setText(S("store1"));
    // The semicolon and the equals sign have a meaning of their own in an INI file, and the
    // password must come back whole in spite of them.
    s.transferPanel->edPassword->setText(S("p;a=ss"));
    s.transferPanel->edLocation->setText(S("Docs"));
    s.transferPanel->cbPostingUpload->setChecked(false);
    s.transferPanel->btnUpdate->click();
    EXPECT_EQ(ui.Texts(), QStringList{S("Update.")});
    EXPECT_EQ(s.pages->currentWidget(), s.documentPage);
    // Opened as an object of its own on the file, so the values checked are those in Kelv.ini and
    // not those still in the panel's fields.
    const TIniFile kelv(Home() + S("Kelv.ini"));
    const QString sec = S("FTP_SERVER_DOC");
    EXPECT_EQ(kelv.ReadString(sec, S("FTP_SERVER"), QString()), S("ftp.example.test"));
    EXPECT_EQ(kelv.ReadString(sec, S("USER_NAME"), QString()), S("store1"));
    EXPECT_EQ(kelv.ReadString(sec, S("PASSWORD"), QString()), S("p;a=ss"));
    EXPECT_EQ(kelv.ReadString(sec, S("UPLOAD_LOCATION"), QString()), S("Docs"));
    EXPECT_EQ(kelv.ReadString(sec, S("POSTING_UPLOAD_TRANSFER"), QString()), S("F"));
}

// The paste takes each item's cost and description, and the posting books
// that cost as goods sent out.
TEST_F(TransferOutScreen, ExcelInTakesTheItemsCostWhichThePostingBooks) {
    // No server and no upload at posting, so that only the paste and the booking are at work here.
    stock::TDocFtpSettings none;
    none.PostingUploadTransfer = false;
    stock::WriteDocFtpSettings(Kelv(), none, true);
    TfrmTransferOut &s = OpenScreen();
    Key(Qt::Key_F3);
    ASSERT_TRUE(s.Document().has_value()) << Messages().toStdString();
    s.cbStoreTo->setCurrentIndex(s.cbStoreTo->findData(S("S02")));
    WithModal<TdlgExcelDoc>([](TdlgExcelDoc &d) {
        // One row is separated by a tab and the other by a comma, and the second gives a barcode
        // where the first gives the item code. Both forms must make a line. Neither row has a
        // cost, so the costs below come from the items.
        d.mmoRows->setPlainText(S("1001\t3\n9555000010029,2\n"));
        d.btnOK->click();
    });
    // The store typed but not saved yet: the paste saves it first.
    s.btnExcelIn->click();
    ASSERT_EQ(s.Lines().size(), 2u) << Messages().toStdString();
    EXPECT_EQ(s.Document()->StoreTo.trimmed(), S("S02"));
    EXPECT_TRUE(Messages().contains(S("[Excel In] Done !"))) << Messages().toStdString();
    EXPECT_EQ(s.Lines()[0].Desc, S("MINERAL WATER 500ML BOTTLE"));
    EXPECT_EQ(s.Lines()[0].Cost, 0.80);
    EXPECT_EQ(s.Lines()[1].Cost, 2.10);

    // Taken before the posting, since only the difference is known: 3 pieces go out. At the item's
    // cost of 0.80 that books 3 x 0.80 = 2.40.
    const double before = Balance(S("1001-1001"));
    ui.Clear();
    Key(Qt::Key_F10);
    WaitForTransfer(s);
    ASSERT_EQ(s.Document()->Status, S("P")) << Messages().toStdString();
    EXPECT_EQ(Stock()
                  .SelectValue("select S_TRFOUT_COST from STK_MOVEMENT where S_STORE = 'S01' and S_PLULINKID = ?",
                               {S("1001-1001")})
                  .toDouble(),
              2.40);
    EXPECT_EQ(Balance(S("1001-1001")), before - 3);
}

// "Email" saves the header being typed, makes Log/ORDER itself, and a mail
// that went out leaves the transfer on hold: only its posting changes it.
TEST_F(TransferOutScreen, EmailSendsTheTransferAndLeavesItHeld) {
    TempDir mailDir;
    const QString cert = mailDir.File(S("cert.pem")), key = mailDir.File(S("key.pem"));
    QString error;
    ASSERT_TRUE(smtptest::MakeCertificate(cert, key, &error)) << error.toStdString();
    // The certificate made above serves the mail server and is also named as CA_File in the
    // settings, so the sender can check the server against it when the connection turns to TLS.
    smtptest::MailServer mail(mailDir.File(S("received")), S("till7"), S("m4il-Pa55"), cert, key, false);
    ASSERT_TRUE(mail.Error().isEmpty()) << mail.Error().toStdString();
    TIniFile sendEmail(Home() + S("Send_Email.ini"));
    const QStringList settings = {S("User_Address=store1@shop.example"),
                                  S("Server_SMTP=127.0.0.1"),
                                  S("Server_Port=%1").arg(mail.Port()),
                                  S("Server_TimeOut=10"),
                                  S("Server_Security=STARTTLS"),
                                  S("CA_File=") + cert,
                                  S("Logon_name=till7"),
                                  S("Logon_Password=m4il-Pa55"),
                                  S("Require_Password_authentical=T")};
    // The first section is the key; the second call takes everything after the first equals sign,
    // so a value that contains one itself stays whole.
    for (const QString &kv : settings) sendEmail.WriteString(S("EMAIL"), kv.section(u'=', 0, 0), kv.section(u'=', 1));
    QDir(Home() + S("Log/ORDER")).removeRecursively();

    TfrmTransferOut &s = OpenScreen();
    EnterTransfer(s);
    // F4 opens the header for editing and the subject is not saved by the test. Finding it in the
    // database later proves that sending saved it.
    Key(Qt::Key_F4);
    s.edSubject->setText(S("WEEKEND STOCK"));
    QString subject, attachment;
    bool sent = false;
    WithModal<TdlgSendEmailContent>([&](TdlgSendEmailContent &d) {
        subject = d.edtSubject->text();
        attachment = d.edtAttachment->text();
        d.edtSendTo->setText(S("store2@shop.example"));
        // Sent() is read right after the click, so the sending has to be finished when click()
        // returns. If it failed, the other button is clicked so that the test goes on to its
        // checks. The fields are copied out above because the dialog is not at hand afterwards.
        d.BitBtn2->click();
        sent = d.Sent();
        if (!sent) d.BitBtn3->click();
    });
    ui.Clear();
    s.btnEmail->click();
    EXPECT_EQ(ui.Texts(), QStringList{S("Are You Sure Confirm Send [Email] #0000000001 ?")});
    EXPECT_TRUE(sent);
    EXPECT_EQ(mail.Messages(), 1);
    EXPECT_EQ(subject, S("You have an order #0000000001 from S01"));
    EXPECT_EQ(QDir::cleanPath(attachment), QDir::cleanPath(Home() + S("Log/ORDER/S01_I_0000000001_S02.txt")));
    // The mailed file is shorter than the one for FTP: only the item code and the quantity, with
    // item 1002 standing for the barcode that was typed.
    EXPECT_EQ(ReadAll(attachment), "1001,1,\r\n1002,4,\r\n");
    EXPECT_EQ(Stock().SelectValue("select S_REMARK from STK_MLEDGER where S_ID = ?", {kId}).toString(),
              S("WEEKEND STOCK"));
    // The header and both of its lines must still be on hold in the database, and the screen's own
    // copy must agree.
    EXPECT_EQ(Stock().SelectValue("select S_STATUS from STK_MLEDGER where S_ID = ?", {kId}).toString(), S("H"));
    EXPECT_EQ(Stock().SelectValue("select count(*) from STK_SLEDGER where S_ID = ? and S_STATUS = 'H'", {kId}).toInt(),
              2);
    EXPECT_EQ(s.Document()->Status, S("H"));
}

// A slow server: the screen takes keys while the notes come in, and a
// transfer posted meanwhile goes once the download has ended.
TEST_F(TransferOutScreen, TheScreenStaysLiveWhileATransferRunsAndAPostingWaitsItsTurn) {
    StartServer();
    // The server is already running when the throttle is set, so it is started again, and the
    // settings are written only after that to carry the port it then has.
    server->SetThrottle(2000);
    ASSERT_TRUE(server->Start()) << server->Error().toStdString();
    SetFtp(ftptest::kPassword);
    const QString note = S("S02-R-0000000004-S02-S01.txt");
    {
        QFile f(OnServer(note));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Makes the note long enough that the slowed download is still running while the transfer
        // is entered by keys.
        for (int i = 0; i < 300; ++i) f.write("9555000010012        SHORT/OVER [-2]\r\n");
    }
    // Opened without waiting, since OpenScreen would return only after the download this test
    // needs to find running.
    TfrmTransferOut &s = Open<TfrmTransferOut>();
    ASSERT_TRUE(s.Transferring());
    EXPECT_FALSE(s.transferPanel->btnDownload->isEnabled());
    EnterTransfer(s);
    // Guards the test itself: had the download already ended, the rest would pass without showing
    // that the screen takes keys during one.
    EXPECT_TRUE(s.Transferring()) << "the download ended before the keys were tried";
    ui.Clear();
    Key(Qt::Key_F10);
    // Posted at once, while the upload still waits. WaitForTransfer then has to last through the
    // download and the upload that follows it, so the screen must count as transferring until both
    // are done.
    ASSERT_EQ(s.Document()->Status, S("P")) << Messages().toStdString();
    WaitForTransfer(s);
    EXPECT_EQ(ui.Texts(), QStringList{S("Are you sure want to [UPDATE]?")});
    ASSERT_EQ(s.transferPanel->lstFiles->count(), 1);
    EXPECT_EQ(ReadAll(OnServer(kName)), kFile);
    EXPECT_EQ(Marked(kId), S("UPLOAD-ED"));
    EXPECT_EQ(s.Document()->ShipPost, S("UPLOAD-ED"));
    EXPECT_TRUE(s.transferPanel->btnDownload->isEnabled());
}

// Two stores through one FTP server: S01 posts and sends a transfer, S02
// (a home of its own) fetches it, imports it into a receiving, receives one
// short, posts and sends its note back; S01's "Download" lists the note and
// "READ" prints it.
TEST_F(TransferOutScreen, ATransferReachesTheOtherStoreAndItsNoteComesBack) {
    // S02 keeps its documents in a stock database of its own, as a store
    // that passes its documents by FTP does.
    const TempDir other;
    const QString stock2File = other.File(S("stock2.fdb"));
    // The database is closed while its file is copied and opened again before anything else uses
    // it. The copy is taken before the transfer is entered, so S02 can learn of it only through
    // the file on the server.
    Stock().Close();
    ASSERT_TRUE(QFile::copy(Stock().Location(), stock2File)) << Stock().Location().toStdString();
    Stock().Open();
    TDatabase stock2(S("dbGavStkS02"));
    stock2.Params = Stock().Params;
    stock2.SetParam(S("SERVER NAME"), stock2File);
    stock2.Open();

    StartServer();
    SetFtp(ftptest::kPassword);
    TfrmTransferOut &s = OpenScreen();
    EnterTransfer(s);
    Key(Qt::Key_F10);
    WaitForTransfer(s);
    ASSERT_EQ(Marked(kId), S("UPLOAD-ED")) << Messages().toStdString();

    const QString home2 = other.File(S("home"));
    const TStockWork work1 = TStockWork::Of(context);
    // Only the stock database and the store code are S02's own; the other two databases and the
    // user are those of S01's context. The home folder is separate as well, so the files of the
    // two stores never mix.
    TStockDocuments docs2(TStockWork{stock2, work1.App, work1.Sys, S("S02"), work1.User});
    const stock::TDocFtpSettings ftp = stock::ReadDocFtpSettings(Kelv());
    const stock::TExchangeFolders recv = stock::ExchangeFolders(home2, stock::TExchangeScreen::Receiving);
    const stock::TDocTransfer fetched =
        stock::RunDocTransfer(ftp, home2, stock::TExchangeScreen::Receiving, S("S02"), true);
    ASSERT_EQ(fetched.Fetched, QStringList{kName}) << fetched.Log.join(u'\n').toStdString();
    // The import fills an existing receiving, so the header is created first, in S02's database.
    auto receiving = docs2.CreateHeader(stock::kReceiving);
    ASSERT_TRUE(receiving.has_value()) << Messages().toStdString();
    ASSERT_EQ(stock::ImportTransferFile(docs2, *receiving, recv, kName), stock::TImportOutcome::Imported)
        << Messages().toStdString();
    std::vector<TStockLine> lines = docs2.ReadLines(receiving->Id);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].SentQty, 4.0);
    // The file said 4 were sent and 3 are received: 3 - 4 = -1, the "SHORT/OVER [-1]" looked for
    // in the printout at the end. The first line is left as imported, so the note counts one item.
    lines[1].Qty = 3;
    ASSERT_TRUE(docs2.SaveLine(*receiving, lines[1])) << Messages().toStdString();
    ASSERT_EQ(PostStockDocument(docs2, *receiving).Outcome, TStockPostOutcome::Posted) << Messages().toStdString();
    // Read again so that the note is written from the header as the posting left it.
    receiving = docs2.ReadHeader(receiving->Id);
    const stock::TShortOverNote note = stock::WriteShortOverNote(docs2, *receiving, recv.Upload);
    ASSERT_EQ(note.Items, 1) << note.Error.toStdString();
    EXPECT_EQ(note.Name, S("S02-R-0000000001-S02-S01.txt"));
    const stock::TDocTransfer back =
        stock::RunDocTransfer(ftp, home2, stock::TExchangeScreen::Receiving, S("S02"), false);
    ASSERT_EQ(back.Sent, QStringList{note.Name}) << back.Log.join(u'\n').toStdString();

    s.transferPanel->btnDownload->click();
    WaitForTransfer(s);
    ASSERT_EQ(s.transferPanel->lstFiles->count(), 1) << Messages().toStdString();
    EXPECT_EQ(s.transferPanel->lstFiles->item(0)->text(), note.Name);
    s.transferPanel->lstFiles->setCurrentRow(0);
    WithModal<TdlgMemo>([](TdlgMemo &memo) { memo.btnPrint->click(); });
    s.transferPanel->btnAction->click();
    EXPECT_EQ(escpos::Decode(ReadAll(Port())).filter(S("SHORT/OVER [-1]")).size(), 2);
    EXPECT_TRUE(QFile::exists(Home() + S("Log/Download_Trf/Read/") + note.Name));
    EXPECT_EQ(s.transferPanel->lstFiles->count(), 0);
}

// A new transfer goes to no store yet: nothing in the list of stores is
// chosen, so the first Down picks the first store; the list holds the
// stores only (the home store among them: the save refuses it) and opens
// with every name whole. Shift+Tab from Subject lands where the focus
// shows.
TEST_F(TransferOutScreen, TheStoreListHoldsTheStoresOnlyAndDownPicksTheFirst) {
    TfrmTransferOut &s = OpenScreen();
    // The test goes by which widget has the focus, and Qt reports one only while a window of the
    // application is active.
    Activate(s);
    Key(Qt::Key_F3);
    ASSERT_TRUE(s.Document().has_value()) << Messages().toStdString();
    EXPECT_EQ(Entries(s.cbStoreTo), (QStringList{S("S01=S01 - GAVO DEMO MART"), S("S02=S02 - GAVO DEMO MART NORTH"),
                                                 S("S10=S10 - GAVO DEMO MART UPTOWN")}));
    EXPECT_EQ(s.cbStoreTo->currentIndex(), -1);
    ExpectListShowsEveryEntryWhole(s.cbStoreTo);
    ASSERT_EQ(QApplication::focusWidget(), s.edSubject);
    ExpectShiftTabShowsTheFocus(3);
    // The Shift+Tab check moves the focus, so it is put back for the Return that leads on to the
    // store list.
    s.edSubject->setFocus();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), s.cbStoreTo);
    // From nothing chosen (-1) the first Down goes to index 0, S01, and the second to S02; the
    // name beside the list follows.
    QTest::keyClick(s.cbStoreTo, Qt::Key_Down);
    EXPECT_EQ(s.cbStoreTo->currentData().toString(), S("S01"));
    QTest::keyClick(s.cbStoreTo, Qt::Key_Down);
    EXPECT_EQ(s.cbStoreTo->currentData().toString(), S("S02"));
    EXPECT_EQ(s.lblStoreToName->text(), S("GAVO DEMO MART NORTH"));
    s.resize(1024, 768);
    QApplication::processEvents();
    ExpectBoxShowsItsEntryWhole(s.cbStoreTo);
    Key(Qt::Key_F5);
    EXPECT_EQ(s.Document()->StoreTo.trimmed(), S("S02")) << Messages().toStdString();
    EXPECT_EQ(Entries(s.cbStoreTo).size(), 3) << "showing a document adds nothing to the list";
}

TEST_F(TransferOutScreen, F5RefusesTheHomeStoreAsTheStoreItGoesTo) {
    TfrmTransferOut &s = OpenScreen();
    Key(Qt::Key_F3);
    ASSERT_TRUE(s.Document().has_value()) << Messages().toStdString();
    // S01 is the home store. The list offers it like the others, so the refusal has to come from
    // the save.
    const int home = s.cbStoreTo->findData(S("S01"));
    ASSERT_GE(home, 0);
    s.cbStoreTo->setCurrentIndex(home);
    ui.Clear();
    Key(Qt::Key_F5);
    EXPECT_EQ(ui.Texts(), QStringList{S("Denied - StoreFrom Equal StoreTo not allow.")});
    EXPECT_EQ(ui.messages.at(0).type, ui::MsgType::Error);
    // The refusal leaves the header open for another choice, and the store in the database is
    // still blank.
    EXPECT_TRUE(s.Editing());
    EXPECT_EQ(Stock().SelectValue("select S_STORE_TO from STK_MLEDGER where S_ID = ?", {kId}).toString().trimmed(),
              QString());
}
