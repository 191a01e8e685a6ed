// The receiving's transfer page against a real FTP server: the transfer
// files addressed to the store fetched on opening and by "Download" or
// "Upload" while the screen stays live, imported into a receiving, and the
// short and over note of the posted receiving sent back; the FTP settings
// page; a server that is down; a folder that cannot be made.
#include "StockFormsFixture.h"
#include "platform/Latin1.h"
#include "support/EscPos.h"
#include "support/FtpTestServer.h"
#include "support/TempDir.h"

#include "platform/Errors.h"
#include "platform/ini/IniFile.h"
#include "stock/StockExchange.h"
#include "stock/forms/StockTransferPanel.h"
#include "stock/forms/frm_Adjustment.h"
#include "stock/forms/frm_Receiving.h"
#include "stock/forms/frm_ReturnOutward.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

namespace {

const QString kFile = S("S02-O-0000000007-S02-S01.txt");
const QByteArray kText = "1001,10,0.75,1.60,9555000010012,\r\n1002,5,1.80,2.60,9555000010029,\r\n";

class ReceivingTransfer : public StockFormsFixture {
protected:
    QString Home() const { return till.su->Settings.Paths.AppPath; }
    QString HomeFile(const QString &name) const { return QDir(Home()).absoluteFilePath(name); }
    void StartServer(int throttle = 0) {
        ftptest::FtpServerOptions o;
        o.home = dir.File(S("server"));
        o.throttleBytesPerSecond = throttle;
        server = std::make_unique<ftptest::FtpServer>(o);
        ASSERT_TRUE(server->Error().isEmpty()) << server->Error().toStdString();
        QDir().mkpath(server->HomeFile(S("Kelv_Doc")));
    }
    // FTP_SERVER_DOC pointing at the server (or at a port nobody listens on).
    void SetServer(int port) {
        TIniFile kelv(till.su->KelvIni);
        stock::TDocFtpSettings s;
        s.Server = S("127.0.0.1:%1").arg(port);
        s.UserName = ftptest::kUser;
        s.Password = ftptest::kPassword;
        stock::WriteDocFtpSettings(kelv, s, false);
    }
    void PutOnServer(const QString &name, const QByteArray &text) {
        QFile f(server->HomeFile(S("Kelv_Doc/") + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    TfrmReceiving &Receiving() { return static_cast<TfrmReceiving &>(*screen); }
    // Lets the screen's event loop run until its transfers ended.
    void WaitForTransfers() {
        QDeadlineTimer deadline(60000);
        while (Receiving().transferPanel->Running() && !deadline.hasExpired()) QTest::qWait(20);
        ASSERT_FALSE(Receiving().transferPanel->Running()) << "the transfer did not end";
    }
    QStringList Listed() {
        QStringList names;
        for (int i = 0; i < Receiving().transferPanel->lstFiles->count(); ++i)
            names << Receiving().transferPanel->lstFiles->item(i)->text();
        return names;
    }
    int Slips(const QString &refNo) {
        QFile f(HomeFile(S("printer.txt")));
        if (!f.open(QIODevice::ReadOnly)) return 0;
        return int(escpos::Decode(f.readAll()).filter(S("REFNO : ") + refNo).size());
    }

    TempDir dir;
    std::unique_ptr<ftptest::FtpServer> server;
};

} // namespace

// Opening with the server set fetches the store's transfer file; imported,
// received two short and posted, the receiving prints two slips and its
// note reaches the server.
TEST_F(ReceivingTransfer, FetchedOnOpeningImportedPostedAndTheNoteSentBack) {
    StartServer();
    SetServer(server->Port());
    PutOnServer(kFile, kText);
    QFile::remove(HomeFile(S("printer.txt")));
    TfrmReceiving &r = Open<TfrmReceiving>();
    WaitForTransfers();
    EXPECT_EQ(Listed(), QStringList(kFile)) << Messages().toStdString();
    EXPECT_TRUE(r.transferPanel->memLog->toPlainText().contains(kFile));
    EXPECT_FALSE(r.transferPanel->memLog->toPlainText().contains(ftptest::kPassword));
    EXPECT_FALSE(QFile::exists(server->HomeFile(S("Kelv_Doc/") + kFile))) << "taken off the server";

    Key(Qt::Key_F3);
    ASSERT_TRUE(r.Document().has_value());
    Key(Qt::Key_F5);
    ui.Clear();
    r.transferPanel->btnAction->click();
    EXPECT_TRUE(ui.Texts().contains(S("IMPORT done."))) << Messages().toStdString();
    EXPECT_EQ(r.Document()->ShipPost.trimmed(), S("DOWNLOADED"));
    EXPECT_EQ(r.Document()->Supplier.trimmed(), S("S02"));
    EXPECT_EQ(r.Document()->Ship2.trimmed(), kFile);
    EXPECT_TRUE(r.lblShip->text().contains(kFile));
    ASSERT_EQ(r.Lines().size(), 2u);
    EXPECT_EQ(r.Lines()[0].SentQty, 10.0);
    EXPECT_TRUE(Listed().isEmpty());
    EXPECT_TRUE(QFile::exists(HomeFile(S("Log/Download_Rec/Excel_In/")) + kFile));

    Type(0, 3, S("8"));
    ASSERT_EQ(r.Lines()[0].Foc, -2.0) << Messages().toStdString();
    Key(Qt::Key_F10);
    ASSERT_EQ(r.Document()->Status, S("P")) << Messages().toStdString();
    EXPECT_EQ(Slips(S("0000000001")), 2);
    WaitForTransfers();
    const QString note = S("S01-R-0000000001-S01-S02.txt");
    EXPECT_TRUE(server->Read(S("Kelv_Doc/") + note).contains("SHORT/OVER [-2]")) << Messages().toStdString();
    EXPECT_FALSE(QFile::exists(HomeFile(S("Log/Upload_Rec/")) + note)) << "no longer waiting";
}

// The settings page shows the password masked; "Update" writes the four
// keys, says "Update." and goes back to the document.
TEST_F(ReceivingTransfer, SettingsPageMasksThePasswordAndUpdateWritesKelvIni) {
    TfrmReceiving &r = Open<TfrmReceiving>();
    EXPECT_FALSE(r.btnSettings->isHidden());
    r.btnSettings->click();
    EXPECT_EQ(r.pages->currentWidget(), r.settingsPage);
    TStockTransferPanel &p = *r.transferPanel;
    EXPECT_EQ(p.edPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(p.edLocation->text(), S("Kelv_Doc"));
    EXPECT_EQ(p.cbPostingUpload, nullptr);
    p.edServer->setText(S(" ftp.example.test "));
    p.edUser->setText(S("store1"));
    p.edPassword->setText(S("pa;ss=w0rd"));
    p.edLocation->setText(S("Docs"));
    p.btnUpdate->click();
    EXPECT_EQ(ui.Texts(), QStringList(S("Update.")));
    EXPECT_EQ(r.pages->currentWidget(), r.documentPage);
    const TIniFile kelv(till.su->KelvIni);
    const stock::TDocFtpSettings s = stock::ReadDocFtpSettings(kelv);
    EXPECT_EQ(s.Server, S("ftp.example.test"));
    EXPECT_EQ(s.UserName, S("store1"));
    EXPECT_EQ(s.Password, S("pa;ss=w0rd"));
    EXPECT_EQ(s.UploadLocation, S("Docs"));
    EXPECT_EQ(kelv.ReadString(S("FTP_SERVER_DOC"), S("POSTING_UPLOAD_TRANSFER"), S("none")), S("none"))
        << "the transfer out's key is not the receiving's to write";
}

// A server that is down: told clearly, nothing fetched or marked, and the
// screen goes on working.
TEST_F(ReceivingTransfer, AServerThatIsDownIsToldAndTheScreenStaysUsable) {
    StartServer();
    const int port = server->Port();
    server->Stop();
    SetServer(port);
    TfrmReceiving &r = Open<TfrmReceiving>();
    WaitForTransfers();
    EXPECT_EQ(ui.messages.size(), 1u) << Messages().toStdString();
    EXPECT_TRUE(Messages().contains(S("did not complete"))) << Messages().toStdString();
    EXPECT_FALSE(Messages().contains(ftptest::kPassword));
    EXPECT_TRUE(Listed().isEmpty());
    EXPECT_TRUE(r.transferPanel->btnDownload->isEnabled());
    EXPECT_TRUE(r.btnUpload->isEnabled());
    Key(Qt::Key_F3);
    ASSERT_TRUE(r.Document().has_value());
    EXPECT_TRUE(r.Document()->ShipPost.trimmed().isEmpty());
    PickSupplier(S("SUP01"));
    Type(0, 0, S("1001"));
    EXPECT_EQ(r.Lines().size(), 1u);
}

// A note that cannot be sent after the posting: told, and it waits in the
// upload folder; the next transfer, with the server back, sends it.
TEST_F(ReceivingTransfer, ANoteThatCannotBeSentIsToldAndGoesWithTheNextTransfer) {
    StartServer();
    server->Stop();
    SetServer(server->Port());
    TfrmReceiving &r = Open<TfrmReceiving>();
    WaitForTransfers();
    QFile f(HomeFile(S("Log/Download_Rec/")) + kFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kText);
    f.close();
    r.transferPanel->ListFiles();
    Key(Qt::Key_F3);
    r.transferPanel->btnAction->click();
    ASSERT_EQ(r.Lines().size(), 2u) << Messages().toStdString();
    Type(1, 3, S("6"));
    ui.Clear();
    Key(Qt::Key_F10);
    ASSERT_EQ(r.Document()->Status, S("P")) << Messages().toStdString();
    WaitForTransfers();
    EXPECT_TRUE(Messages().contains(S("did not complete"))) << Messages().toStdString();
    const QString note = S("S01-R-0000000001-S01-S02.txt");
    EXPECT_TRUE(QFile::exists(HomeFile(S("Log/Upload_Rec/")) + note));

    ASSERT_TRUE(server->Start());
    ui.Clear();
    r.btnUpload->click();
    WaitForTransfers();
    EXPECT_TRUE(ui.messages.empty()) << Messages().toStdString();
    EXPECT_TRUE(server->Read(S("Kelv_Doc/") + note).contains("SHORT/OVER [1]"));
    EXPECT_FALSE(QFile::exists(HomeFile(S("Log/Upload_Rec/")) + note));
}

// "Upload" runs the same transfer as "Download": both are disabled while
// it runs.
TEST_F(ReceivingTransfer, TheUploadButtonRunsTheTransfer) {
    StartServer();
    TfrmReceiving &r = Open<TfrmReceiving>();
    EXPECT_FALSE(r.transferPanel->Running()) << "no server set: nothing at opening";
    SetServer(server->Port());
    PutOnServer(kFile, kText);
    EXPECT_EQ(r.btnUpload->toolTip(), S("Upload receing short over note"));
    r.btnUpload->click();
    EXPECT_FALSE(r.btnUpload->isEnabled());
    EXPECT_FALSE(r.transferPanel->btnDownload->isEnabled());
    WaitForTransfers();
    EXPECT_EQ(Listed(), QStringList(kFile)) << Messages().toStdString();
    EXPECT_TRUE(r.btnUpload->isEnabled());
    EXPECT_TRUE(ui.messages.empty()) << Messages().toStdString();
}

// No server set: "Download" and "Upload" have nothing to do and say
// nothing; the log says why.
TEST_F(ReceivingTransfer, WithNoServerSetTheTransferButtonsSayNothing) {
    TfrmReceiving &r = Open<TfrmReceiving>();
    r.transferPanel->btnDownload->click();
    WaitForTransfers();
    r.btnUpload->click();
    WaitForTransfers();
    EXPECT_TRUE(ui.messages.empty()) << Messages().toStdString();
    EXPECT_TRUE(r.transferPanel->memLog->toPlainText().contains(S(stock::kNoDocFtpServer)));
    EXPECT_TRUE(r.btnUpload->isEnabled());
}

// The import leaves a receiving that has lines as it is.
TEST_F(ReceivingTransfer, ImportDoesNothingOnAReceivingWithLines) {
    TfrmReceiving &r = Open<TfrmReceiving>();
    QFile f(HomeFile(S("Log/Download_Rec/")) + kFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kText);
    f.close();
    r.transferPanel->ListFiles();
    ASSERT_EQ(Listed(), QStringList(kFile));
    Key(Qt::Key_F3);
    PickSupplier(S("SUP01"));
    Type(0, 0, S("1003"));
    ASSERT_EQ(r.Lines().size(), 1u);
    ui.Clear();
    r.transferPanel->btnAction->click();
    EXPECT_TRUE(ui.messages.empty()) << Messages().toStdString();
    EXPECT_EQ(r.Lines().size(), 1u);
    EXPECT_TRUE(r.Document()->ShipPost.trimmed().isEmpty());
    EXPECT_EQ(Listed(), QStringList(kFile));
    EXPECT_EQ(Stock().SelectValue("select count(*) from STK_SLEDGER").toInt(), 1);
}

// Closing the screen while a transfer runs: the screen waits for it, and
// the file fetched is whole.
TEST_F(ReceivingTransfer, ClosingDuringATransferWaitsForIt) {
    StartServer(4000);
    SetServer(server->Port());
    QByteArray big;
    for (int i = 0; big.size() < 12000; ++i) big += "1001,1,0.75,1.60,9555000010012,\r\n";
    PutOnServer(kFile, big);
    Open<TfrmReceiving>();
    ASSERT_TRUE(Receiving().transferPanel->Running());
    Key(Qt::Key_F8);
    screen.reset();
    ui.screen = nullptr;
    QApplication::processEvents();
    QFile f(HomeFile(S("Log/Download_Rec/")) + kFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), big);
}

// Each screen makes its folders as it opens; one that cannot be made keeps
// the screen from opening with "Cannot create " and the folder.
namespace {

struct FolderCase {
    const char *name;
    const char *folder;
    int which; // 0 receiving, 1 return outward, 2 adjustment
};
void PrintTo(const FolderCase &c, std::ostream *os) { *os << c.name; }

class ScreenFolders : public ReceivingTransfer, public ::testing::WithParamInterface<FolderCase> {
protected:
    void OpenIt() {
        switch (GetParam().which) {
        case 0: Open<TfrmReceiving>(); break;
        case 1: Open<TfrmReturnOutward>(); break;
        default: Open<TfrmAdjustment>(); break;
        }
    }
};

} // namespace

TEST_P(ScreenFolders, AreMadeOnOpeningAndOneThatCannotBeKeepsTheScreenShut) {
    const QString folder = HomeFile(S(GetParam().folder));
    OpenIt();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(!screen->btnSettings->isHidden(), GetParam().which == 0) << "the settings page is the receiving's";
    screen.reset();

    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        OpenIt();
        ADD_FAILURE() << "the screen opened";
    } catch (const EPosError &e) {
        EXPECT_EQ(e.Message(), S("Cannot create ") + QDir::toNativeSeparators(folder));
    }
}

INSTANTIATE_TEST_SUITE_P(ScreenFolders, ScreenFolders,
                         ::testing::Values(FolderCase{"Receiving", "Log/Upload_Rec/Sent", 0},
                                           FolderCase{"ReturnOutward", "Log/Download_Doc", 1},
                                           FolderCase{"Adjustment", "Log/Download_Doc/Excel_In", 2}),
                         [](const ::testing::TestParamInfo<FolderCase> &info) { return std::string(info.param.name); });
