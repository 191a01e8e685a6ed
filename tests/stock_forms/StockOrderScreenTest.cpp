// The stock order screen offscreen on the demo shop: the read-only group's
// screen, scanning line after line, the unsaved line that holds up the
// print, the report template's footer over several pages, the mail to a
// mail server of the test's own (sent: the document and its lines become
// "P"; not sent: nothing changes), and the main menu's way in.
#include "support/MenuFixture.h"

#include "shell/forms/dlg_SendEmailContent.h"
#include "devices/TillContext.h"
#include "payment/forms/u_80ColRc.h"
#include "platform/clock/Clock.h"
#include "platform/ini/IniFile.h"
#include "platform/report/Report.h"
#include "platform/ui/ScriptedUi.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "stock/StockOrder.h"
#include "stock/forms/dlg_ExcelDoc.h"
#include "stock/forms/frm_StockOrder.h"
#include "support/SmtpTestServer.h"
#include "support/TempDir.h"
#include "support/TillHarness.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace stock;

namespace {

QString T(const char *s) { return QString::fromUtf8(s); }

// Swallows the status and log lines so that StoredOrder can drive TStockOrders with no screen
// open. The orders object takes it by reference, so it is declared before that object and outlives
// it.
struct QuietOrderLog : IStockOrderLog {
    void ShowStatus(const QString &) override {}
    void AddLog(const QString &) override {}
};

// The preview: the report's pages as text, kept for the test.
struct PreviewPages : IPageReportWindows {
    // The page texts are copied out during the call, so the test can read them after the report is
    // gone. A second preview replaces the pages of the first.
    void Preview(report::TReport &rep) override { pages = rep.PageTexts(); }
    bool PrintDialog(report::TPrintTarget &) override { return false; }
    QStringList pages;
};

// The order of the members matters. The context is built from references into the till, so the
// till comes before it, and the screen stands last so that it is destroyed first, while the
// context and the till it works on still exist.
class StockOrderScreen : public ::testing::Test {
public:
    StockOrderScreen()
        : till([] {
              TillOptions o = TillOptions().DemoCashier();
              // The fixed clock is what the expected texts rest on: log lines and sent stamps read
              // 10:15:00, and the date list ends on 10 March 2026.
              o.clock = QDateTime(QDate(2026, 3, 10), QTime(10, 15, 0));
              return o;
          }()),
          context{*till.be, *till.su, till.su->Settings, noDevices} {
        // The tests count on starting without stock documents: the first order they store is
        // expected as 0000000001, and the date list is expected to hold their own two orders and
        // nothing else.
        LeaveOutDemoStockDocuments(till.be->dbGavStkData);
        // The other store that StoredOrder chooses. Its description is looked for again on the
        // printed first page.
        till.be->dbGavSysData.ExecSQL(
            T("insert into MAS_STORE (M_CODE, M_DESC, M_DEFAULTPRICE) values ('S02', 'GAVO NORTH', '1')"));
    }
    // A test may register a preview object that lives on its own stack. Clearing the pointer here,
    // which also happens when an ASSERT ends the test early, keeps later tests from printing into
    // an object that is gone.
    ~StockOrderScreen() override { UsePageReportWindows(nullptr); }

    TDatabase &Stock() { return till.be->dbGavStkData; }
    // A stored order to S02 with lines of the codes, quantity 2 each.
    TStockHeader StoredOrder(const QStringList &codes) {
        QuietOrderLog quiet;
        TStockOrders orders(context, kStockOrder, false, quiet);
        orders.ApplyPriceLevel(QString());
        auto h = orders.NewDocument();
        EXPECT_TRUE(h.has_value());
        if (!h) return {};
        EXPECT_TRUE(orders.ChooseStore(*h, T("S02")));
        for (const QString &code : codes) {
            auto l = orders.NewLine(*h);
            // The check of l comes first so that a line that was not given is never dereferenced.
            // Such a code is reported and passed over, and the remaining codes are still tried.
            EXPECT_TRUE(l && orders.EnterCode(*h, *l, code)) << code.toStdString();
            if (!l) continue;
            l->Qty = 2;
            EXPECT_TRUE(orders.SaveLine(*h, *l));
        }
        // Read back from the database because the local header need not show what saving the lines
        // did to the stored one.
        return *orders.Documents().ReadHeader(h->Id);
    }
    // A second call builds the new screen before the old one is destroyed, and references returned
    // earlier dangle from then on. Settings and rights that a test wants the screen to see at
    // opening must be in place before the call.
    TfrmStockOrder &Open(const QString &code = kStockOrder) {
        screen = std::make_unique<TfrmStockOrder>(context, code);
        screen->show();
        QApplication::processEvents();
        return *screen;
    }
    // Searches as the user does, with Return in the search field. The short form is enough: "1"
    // finds the order 0000000001.
    void Load(const QString &refNo) {
        screen->EditSearch->setText(refNo);
        QTest::keyClick(screen->EditSearch, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Setting the text of a cell makes the table report a changed item, the same signal that ends
    // an edit, so the screen's own handling runs. It does not ask whether the cell is editable;
    // the flags need their own check. A missing cell ends only this helper, not the calling test.
    void Type(int row, int column, const QString &text) {
        QTableWidgetItem *item = screen->wwDBGrid1->item(row, column);
        ASSERT_NE(item, nullptr) << "no cell " << row << "," << column;
        item->setText(text);
        QApplication::processEvents();
    }
    QString StatusOf(const QString &id) {
        return Stock().SelectValue(T("select S_STATUS from STK_MLEDGER where S_ID = ?"), {id}).toString();
    }
    // One entry per line in sequence order, the status, "@" and the time of S_EXPIRED, or "-"
    // where that is null. Two sent lines read "P@10:15:00 P@10:15:00", one untouched line "H@-".
    // The date is left out.
    QString LineStamps(const QString &id) {
        QStringList out;
        QSqlQuery q(Stock().Connection());
        q.prepare(T("select S_STATUS, S_EXPIRED from STK_SLEDGER where S_ID = ? order by S_SEQNO"));
        q.addBindValue(id);
        EXPECT_TRUE(q.exec());
        while (q.next())
            out << q.value(0).toString() + T("@") +
                       (q.value(1).isNull() ? T("-") : q.value(1).toDateTime().toString(T("HH:mm:ss")));
        return out.join(T(" "));
    }

    ui::ScriptedUi ui;
    TillHarness till;
    TdmDeviceMgR *noDevices = nullptr;
    TTillContext context;
    std::unique_ptr<TfrmStockOrder> screen;
};

} // namespace

TEST_F(StockOrderScreen, TheReadOnlyGroupFillsInTheActualQuantityOnly) {
    const TStockHeader h = StoredOrder({T("1001"), T("1003")});
    // The group "WH" is no entry of the list "ADM,WHSTAFF", only the beginning of one, and the
    // screen is still expected to be read-only. The setting is thus matched as contained text, not
    // entry by entry.
    till.su->UserGroup = T("WH");
    till.su->Settings.Paths.KelvIniFile->WriteString(T("FRONT POS SETTING"), T("STKORDER_READONLY_GROUP"),
                                                     T("ADM,WHSTAFF"));
    TfrmStockOrder &s = Open();
    Load(T("1"));
    ASSERT_TRUE(s.Document());
    EXPECT_EQ(s.Document()->Id, h.Id);
    EXPECT_FALSE(s.btnNew->isEnabled());
    EXPECT_FALSE(s.BitBtnEmail->isEnabled());
    EXPECT_FALSE(s.BitBtnExcel_In->isEnabled());
    EXPECT_FALSE(s.pnlHeader->isEnabled());
    EXPECT_FALSE(s.cbDesigner->isEnabled());
    EXPECT_TRUE(s.BitBtnPrint->isEnabled());
    ASSERT_EQ(s.wwDBGrid1->rowCount(), 2);
    // Goes over every column so that a new one cannot become editable for this group unnoticed:
    // the flag must be set for the actual quantity and clear for the others.
    for (int c = 0; c < TfrmStockOrder::colCount; ++c)
        EXPECT_EQ(bool(s.wwDBGrid1->item(0, c)->flags() & Qt::ItemIsEditable), c == TfrmStockOrder::colActual)
            << "column " << c;
    // Grid rows count from 0 and S_SEQNO from 1, so row 1 is the line with sequence number 2. The
    // value is checked in the screen's lines and in the table, which shows that typing stores it
    // with no separate save.
    Type(1, TfrmStockOrder::colActual, T("5"));
    EXPECT_EQ(s.Lines().at(1).SentQty, 5.0);
    EXPECT_EQ(
        Stock().SelectValue(T("select S_SENTQTY from STK_SLEDGER where S_ID = ? and S_SEQNO = 2"), {h.Id}).toDouble(),
        5.0);
    // No new line and no deleted one.
    s.AppendLine();
    // Puts the cursor on an existing line first. With no current row, a deletion that does nothing
    // would prove nothing about the group.
    s.wwDBGrid1->setCurrentCell(0, 0);
    s.DeleteLine();
    EXPECT_EQ(s.wwDBGrid1->rowCount(), 2);
    EXPECT_EQ(s.Lines().size(), 2u);

    // Transfer requests have no read-only group.
    screen.reset();
    // The user group and the setting are still those from above, so the enabled buttons come from
    // the document code alone. The reference s is no longer valid here.
    TfrmStockOrder &request = Open(kTransferRequest);
    EXPECT_TRUE(request.btnNew->isEnabled());
    EXPECT_TRUE(request.BitBtnEmail->isEnabled());
}

TEST_F(StockOrderScreen, ScanEnterScanEnterAndARefusedCodeHoldsUpThePrint) {
    TfrmStockOrder &s = Open();
    EXPECT_EQ(s.windowTitle(), T("Stock Order"));
    EXPECT_EQ(s.lblOtherStore->text(), T("Stock From :"));
    s.btnNew->click();
    ASSERT_TRUE(s.Document());
    EXPECT_EQ(s.lblStatusLine->text(), T("STOCK ORDER# 0000000001 Created ! "));
    // Without the other store no line starts.
    s.AppendLine();
    EXPECT_EQ(s.wwDBGrid1->rowCount(), 0);
    // Works on a copy of the header, so choosing the store changes the stored document but not
    // what the screen holds. ShowDocument then loads it again, and only after that can AppendLine
    // start a line.
    TStockHeader h = *s.Document();
    ASSERT_TRUE(s.Orders().ChooseStore(h, T("S02")));
    s.ShowDocument(h.Id);

    s.AppendLine();
    ASSERT_EQ(s.wwDBGrid1->rowCount(), 1);
    EXPECT_EQ(s.wwDBGrid1->currentColumn(), int(TfrmStockOrder::colCode));
    Type(0, TfrmStockOrder::colCode, T("1001"));
    ASSERT_EQ(s.Lines().size(), 1u);
    QTest::keyClick(s.wwDBGrid1, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(s.wwDBGrid1->rowCount(), 2) << "Enter starts the next line";
    EXPECT_EQ(s.wwDBGrid1->currentRow(), 1);
    EXPECT_EQ(s.wwDBGrid1->currentColumn(), int(TfrmStockOrder::colCode));
    Type(1, TfrmStockOrder::colCode, T("1003"));
    ASSERT_EQ(s.Lines().size(), 2u);
    EXPECT_EQ(s.wwDBGrid1->item(1, TfrmStockOrder::colDesc)->text(), T("INSTANT COFFEE POWDER 200G"));
    EXPECT_EQ(s.wwDBGrid1->item(1, TfrmStockOrder::colPrice)->text(), T("12.50"));
    EXPECT_EQ(s.wwDBGrid1->item(1, TfrmStockOrder::colTotal)->background().color(), QColor(128, 255, 128));
    // 100 at 12.50 gives 1,250.00, shown with a thousands comma.
    Type(1, TfrmStockOrder::colQty, T("100"));
    EXPECT_EQ(s.wwDBGrid1->item(1, TfrmStockOrder::colTotal)->text(), T("1,250.00"));
    // A price typed as the grid shows it, and a quantity with a decimal comma.
    Type(1, TfrmStockOrder::colPrice, T("1,012.50"));
    // The comma is read in two ways. In "1,012.50" it separates thousands, in "0,5" it is the
    // decimal sign, so the total is 1012.50 times 0.5, which is 506.25.
    Type(1, TfrmStockOrder::colQty, T("0,5"));
    EXPECT_EQ(s.wwDBGrid1->item(1, TfrmStockOrder::colTotal)->text(), T("506.25"));
    Type(1, TfrmStockOrder::colQty, T("100"));
    Type(1, TfrmStockOrder::colPrice, T("12.50"));
    // The cursor stands on row 1, so landing on row 0 shows that the search moved it, and that the
    // blanks around the code do not count.
    s.Edit1Find->setText(T(" 1001 "));
    s.SpeedButton2->click();
    EXPECT_EQ(s.wwDBGrid1->currentRow(), 0);
    s.Edit1Find->setText(T("4711"));
    s.SpeedButton2->click();
    EXPECT_EQ(ui.Texts(), QStringList{T("Record not found !\r4711")});
    ui.Clear();
    // The search left the cursor on the first line. It has to be on the last one for the Return
    // below to start row 2.
    s.LastLine();

    QTest::keyClick(s.wwDBGrid1, Qt::Key_Return);
    QApplication::processEvents();
    // A code that is not found leaves the line unsaved and is told on the status line and the log
    // page, without a message box, so scanning is not held up by a question.
    Type(2, TfrmStockOrder::colCode, T("NOSUCH"));
    EXPECT_TRUE(s.LineUnsaved());
    EXPECT_EQ(s.lblStatusLine->text(), T("PluCode Not Found - NOSUCH"));
    EXPECT_TRUE(s.mmoLog->toPlainText().contains(T("10:15:00 +0000000001 : PluCode Not Found - NOSUCH")));
    EXPECT_TRUE(ui.messages.empty()) << ui.Texts().join(" | ").toStdString();
    // Chooses the 40 column slip, which leaves a file behind. The missing file then proves that
    // the print stopped at the message and wrote nothing.
    s.cb40Columns->setChecked(true);
    s.BitBtnPrint->click();
    EXPECT_EQ(ui.Texts(), QStringList{T("Please Save The Item First")});
    EXPECT_FALSE(QFile::exists(QDir(till.su->Settings.Paths.AppPath).filePath(T("Log/TmpPrint.txt"))));

    // The typed line dropped, the slip goes: kept and shown on the log page.
    s.wwDBGrid1->setCurrentCell(2, 0);
    s.DeleteLine();
    till.su->Settings.Receipt.Receipt80Column = true;
    s.BitBtnPrint->click();
    EXPECT_TRUE(QFile::exists(QDir(till.su->Settings.Paths.AppPath).filePath(T("Log/TmpPrint.txt"))));
    // The slip stands at the very start of the log page, ahead of the earlier entries. The title
    // has 11 characters in 40 columns, which leaves 29 dots, 14 before it and 15 after.
    EXPECT_TRUE(s.mmoLog->toPlainText().startsWith(T("..............STOCK ORDER...............")));
}

// Rows pasted into the order: found items become lines at the screen's
// price level, the rest go to the log page; an unsaved line stops it first.
TEST_F(StockOrderScreen, ExcelInAddsThePastedRowsAndLogsTheOnesNotFound) {
    const TStockHeader h = StoredOrder({T("1001")});
    TfrmStockOrder &s = Open();
    Load(T("1"));
    EXPECT_TRUE(s.BitBtnExcel_In->isEnabled());
    s.AppendLine();
    Type(1, TfrmStockOrder::colCode, T("NOSUCH"));
    ui.Clear();
    s.BitBtnExcel_In->click();
    EXPECT_EQ(ui.Texts(), QStringList{T("Please Save The Item First")});
    s.wwDBGrid1->setCurrentCell(1, 0);
    s.DeleteLine();
    ui.Clear();

    // Has to be set up before the click, because the click does not return until the dialog is
    // closed.
    menutest::WithModal<TdlgExcelDoc>([](TdlgExcelDoc &dlg) {
        dlg.mmoRows->setPlainText(QStringLiteral("1001,3,\n1003,2,\nMISSING,1,\n"));
        dlg.btnOK->click();
    });
    s.BitBtnExcel_In->click();
    EXPECT_EQ(ui.Texts(), QStringList{T("[Excel In] Done !")});
    ASSERT_EQ(s.Lines().size(), 2u);
    // The stored order has 2 of item 1001 and the pasted row brings 3, so the line becomes 5 and
    // no second line for the item appears. With 2 of item 1003 the document comes to 7.
    EXPECT_EQ(s.Lines().at(0).Qty, 5.0) << "the item already on the order adds up";
    EXPECT_EQ(s.Lines().at(1).PluLinkId, T("1003-1003"));
    EXPECT_EQ(s.Lines().at(1).Price, 12.50);
    // The row is logged as it was pasted, trailing comma included, so the user can find it again
    // in the spreadsheet.
    EXPECT_TRUE(s.mmoLog->toPlainText().contains(T("10:15:00 +0000000001 : [Excel In] not found - MISSING,1,")))
        << s.mmoLog->toPlainText().toStdString();
    EXPECT_EQ(s.Document()->Qty, 7.0);
    EXPECT_EQ(Stock().SelectValue(T("select S_QTY from STK_MLEDGER where S_ID = ?"), {h.Id}).toDouble(), 7.0);
}

TEST_F(StockOrderScreen, TheDateListLoadsTheDocumentDoubleClicked) {
    const TStockHeader first = StoredOrder({T("1001")});
    const TStockHeader second = StoredOrder({T("1003")});
    // Makes the two orders differ in date and status before the screen opens. The range expected
    // at opening, 9 to 10 March, takes in both, and the statuses give the list one row in blue and
    // one that is not.
    ASSERT_TRUE(
        Stock().ExecSQL(T("update STK_MLEDGER set S_DATE = '2026-03-09', S_STATUS = 'P' where S_ID = ?"), {first.Id}));
    TfrmStockOrder &s = Open();
    EXPECT_EQ(s.dtFrom->date(), QDate(2026, 3, 9));
    EXPECT_EQ(s.dtTo->date(), QDate(2026, 3, 10));
    s.Panel5->click();
    ASSERT_EQ(s.wwDBGrid2->rowCount(), 2);
    EXPECT_EQ(s.wwDBGrid2->item(0, 0)->text(), T("0000000001"));
    EXPECT_EQ(s.wwDBGrid2->item(0, 2)->text(), T("09/03/2026"));
    EXPECT_NE(s.wwDBGrid2->item(0, 0)->foreground().color(), QColor(Qt::blue));
    EXPECT_EQ(s.wwDBGrid2->item(1, 0)->foreground().color(), QColor(Qt::blue)) << "on hold";
    s.wwDBGrid2->setCurrentCell(1, 0);
    // The handler is called directly and takes the current row, so the cell must be set first.
    s.wwDBGrid2DblClick();
    ASSERT_TRUE(s.Document());
    EXPECT_EQ(s.Document()->Id, second.Id);
    EXPECT_EQ(s.EditSearch->text(), T("0000000002"));
    EXPECT_EQ(s.lblStatusLine->text(), T("STOCK ORDER# 0000000002 [Loaded] ! "));
    EXPECT_EQ(s.lblDocStatus->text(), T("+New"));
}

// "Designer" only under SDESIG: the designer of the settings is started on
// the document type's template.
TEST_F(StockOrderScreen, TheDesignerOpensTheTemplateUnderItsRight) {
    StoredOrder({T("1001")});
    {
        // The block ends only the name s. The screen itself stays in the fixture until the next
        // Open replaces it.
        TfrmStockOrder &s = Open();
        EXPECT_FALSE(s.cbDesigner->isEnabled()) << "the cashier holds no SDESIG";
    }
    TempDir work;
    const QString args = work.File(T("args.txt"));
    const QString stub = work.File(T("designer.sh"));
    {
        QFile f(stub);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\n").arg(args).toUtf8());
    }
    QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    till.su->Settings.Paths.KelvIniFile->WriteString(T("RECEIPT SETTING"), T("REPORT DESIGNER"), stub + T(" --edit"));
    // The right is held only while the screen is being opened. The box stays enabled after the
    // rights are cleared, so the screen looks at them at opening and not at each use.
    SysSettings().Session.UserRights = QStringList{T("SDESIG")};
    TfrmStockOrder &s = Open(kStockOrder);
    SysSettings().Session.UserRights.clear();
    EXPECT_TRUE(s.cbDesigner->isEnabled());
    Load(T("1"));
    s.cbDesigner->setChecked(true);
    s.BitBtnPrint->click();
    EXPECT_TRUE(ui.messages.empty()) << ui.Texts().join(" | ").toStdString();
    // Read straight after the click with no waiting, so the test relies on the stub having
    // finished by the time the click returns.
    QFile f(args);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              T("--edit\n") + QDir(till.su->Settings.Paths.AppPath).filePath(T("Report/Stock/Stock Order.rtm")) +
                  T("\n"));
}

// The totals stand in the footer of the last page; the pages before it say
// they go on.
TEST_F(StockOrderScreen, TheTemplatesFooterContinuesUntilTheLastPage) {
    QStringList codes;
    for (const char *c : {"1001", "1002", "1003", "1004", "1005", "1007", "1008", "1009"}) codes << T(c);
    // These eight codes take the sequence numbers 1 to 8. The inserts below carry on from 9 to 90,
    // which makes 90 lines, enough to need more than one page. They leave the header's totals as
    // they were, so no amounts are checked.
    const TStockHeader h = StoredOrder(codes);
    // Many lines: the same items again, as the spreadsheet paste-in may leave them.
    for (int seq = 9; seq <= 90; ++seq)
        Stock().ExecSQL(T("insert into STK_SLEDGER (S_ID, S_SEQNO, S_STATUS, S_PLUCODE, S_PLULINKID, S_LINKCODE, "
                          "S_QTY, S_PRICE, S_TOTAL) values (?, ?, 'H', '1001', '1001-1001', '1001', 1, 1.5, 1.5)"),
                        {h.Id, seq});
    PreviewPages preview;
    UsePageReportWindows(&preview);
    TfrmStockOrder &s = Open();
    Load(T("1"));
    s.BitBtnPrint->click();
    ASSERT_TRUE(ui.messages.empty()) << ui.Texts().join(" | ").toStdString();
    // With a single page the loop below would never meet a page that goes on, so fewer than two
    // pages end the test here.
    ASSERT_GE(preview.pages.size(), 2) << preview.pages.join("\n=====\n").toStdString();
    for (qsizetype p = 0; p < preview.pages.size(); ++p) {
        const bool last = p == preview.pages.size() - 1;
        // Comparing with the flag checks both directions: the continuing text must be on every
        // page but the last and absent there, and the totals the other way round.
        EXPECT_EQ(preview.pages[p].contains(T("Continue To Next...")), !last) << "page " << p + 1;
        EXPECT_EQ(preview.pages[p].contains(T("Gross")), last) << "page " << p + 1;
        EXPECT_TRUE(preview.pages[p].contains(T("STOCK ORDER"))) << "page " << p + 1;
    }
    EXPECT_TRUE(preview.pages.first().contains(T("MINERAL WATER 500ML BOTTLE")));
    EXPECT_TRUE(preview.pages.first().contains(T("GAVO NORTH")));
}

namespace {

// The mail settings and the test server are given this same pair, so a change here keeps both
// sides in agreement.
const QString kMailUser = T("till7");
const QString kMailPassword = T("s3cret-Pa55");

class StockOrderMail : public StockOrderScreen {
protected:
    // To be called before the mail is sent. The certificate file names the test server's own
    // certificate as the authority, since no public one vouches for it and the STARTTLS connection
    // could not be verified otherwise. The recipient is looked for again in the server's record.
    void WriteMailSettings(int port, const QString &cert) {
        TIniFile ini(QDir(till.su->Settings.Paths.AppPath).filePath(T("Send_Email.ini")));
        ini.WriteString(T("EMAIL"), T("User_Address"), T("store1@shop.example"));
        ini.WriteString(T("EMAIL"), T("Server_SMTP"), T("127.0.0.1"));
        ini.WriteString(T("EMAIL"), T("Server_Port"), QString::number(port));
        ini.WriteString(T("EMAIL"), T("Server_TimeOut"), T("10"));
        ini.WriteString(T("EMAIL"), T("Server_Security"), T("STARTTLS"));
        ini.WriteString(T("EMAIL"), T("CA_File"), cert);
        ini.WriteString(T("EMAIL"), T("Logon_name"), kMailUser);
        ini.WriteString(T("EMAIL"), T("Logon_Password"), kMailPassword);
        ini.WriteString(T("EMAIL"), T("Require_Password_authentical"), T("T"));
        ini.WriteString(T("EMAIL"), T("SEND_Recipients_I"), T("north@shop.example"));
    }
    // Clicks "Send" in the dialog once it shows, then "Close" unless it
    // closed by itself.
    void SendInTheDialog() {
        // Call this before clicking the mail button, which blocks while the dialog is open. The
        // timer belongs to the dialog, so it is dropped if the dialog is destroyed first and its
        // reference is never used too late. Without the closing click a failed send would leave
        // the test hanging.
        menutest::WithModal<TdlgSendEmailContent>([](TdlgSendEmailContent &dlg) {
            dlg.BitBtn2->click();
            QTimer::singleShot(2500, &dlg, [&dlg] {
                if (dlg.isVisible()) dlg.BitBtn3->click();
            });
        });
    }
    TempDir serverDir;
};

} // namespace

TEST_F(StockOrderMail, AMailThatWentOutMarksTheOrderAndItsLinesSent) {
    const QString cert = serverDir.File(T("cert.pem")), key = serverDir.File(T("key.pem"));
    QString error;
    ASSERT_TRUE(smtptest::MakeCertificate(cert, key, &error)) << error.toStdString();
    // Started before the settings are written, because its port is known only once it runs.
    smtptest::MailServer server(serverDir.File(T("received")), kMailUser, kMailPassword, cert, key, false);
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    WriteMailSettings(server.Port(), cert);

    const TStockHeader h = StoredOrder({T("1001"), T("1003")});
    TfrmStockOrder &s = Open();
    Load(T("1"));
    SendInTheDialog();
    s.BitBtnEmail->click();
    EXPECT_EQ(server.Messages(), 1) << ui.Texts().join(" | ").toStdString();
    const QByteArray mail = server.Record(T("1.eml"));
    EXPECT_TRUE(mail.contains("You have an Order #0000000001 from S01")) << mail.left(2000).toStdString();
    EXPECT_TRUE(mail.contains("S01_I_0000000001_S02.txt"));
    EXPECT_TRUE(server.Record(T("1.rcpt")).contains("north@shop.example"));

    EXPECT_EQ(StatusOf(h.Id), T("P"));
    // Both lines carry the fixed clock's time, so the stamp was set by this send and on every
    // line, not just the first.
    EXPECT_EQ(LineStamps(h.Id), T("P@10:15:00 P@10:15:00"));
    EXPECT_EQ(s.lblDocStatus->text(), T("-Email Sent"));
    // The question before sending is the only message; success is shown by the label instead of
    // another box.
    EXPECT_EQ(ui.Texts(), QStringList{T("Are You Sure Confirm Send [Email] #0000000001 ?")});

    // The sent document's header stays as it went.
    ui.Clear();
    // The refused key must leave no trace: the remark is empty again and the header does not count
    // as changed, so nothing is left waiting to be saved.
    QTest::keyClicks(s.edRemark, T("X"));
    EXPECT_EQ(ui.Texts(), QStringList{T("Access Denied !")});
    EXPECT_EQ(s.edRemark->text(), T(""));
    EXPECT_FALSE(s.HeaderChanged());
}

TEST_F(StockOrderMail, AFailedSendChangesNothing) {
    // A port nobody listens on: the mail cannot go.
    WriteMailSettings(1, QString());
    const TStockHeader h = StoredOrder({T("1001")});
    TfrmStockOrder &s = Open();
    Load(T("1"));
    SendInTheDialog();
    s.BitBtnEmail->click();
    // The status is checked in the document, its line and the label, since a failed send must not
    // leave one of them marked as sent while the others are not.
    EXPECT_EQ(StatusOf(h.Id), T("H"));
    EXPECT_EQ(LineStamps(h.Id), T("H@-"));
    EXPECT_EQ(s.lblDocStatus->text(), T("+New"));
}

namespace {

// The menu's forms with the stock screens standing in: notes which opened.
struct OrderMenuForms : menutest::TNullMenuForms {
    void RunStockDocument(QWidget *, QChar type) override { opened += T("D") + type; }
    void RunStockOrder(QWidget *, QChar code) override { opened += T("S") + code; }
    QString opened;
};

class MenuStockOrders : public menutest::MenuHomeTest {
protected:
    OrderMenuForms fake;
};

} // namespace

TEST_F(MenuStockOrders, StockOrderAndStockTransferUnderTheTransferRight) {
    SetMenuForms(&fake);
    {
        // The block closes and destroys this menu before the setting changes, and a new menu is
        // made afterwards to pick the change up.
        TfrmMainMenu menu(LoginOf("ADMIN", "1234"), startUp);
        int rc = -1;
        ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();
        menu.MenuAction(TMenuFunction::StockOrder)->trigger();
        menu.MenuAction(TMenuFunction::StockTransfer)->trigger();
        menu.close();
    }
    // Read in pairs: "SI" from the stock order entry, then "SF" from the transfer entry. With the
    // setting below, the transfer entry gives "DO", a stock document instead of an order.
    EXPECT_EQ(fake.opened, T("SISF"));
    // With "Stock Transfer Cum Posting" the transfer out opens instead.
    Kelv().WriteString("MENU_CAPTION", "STOCK_TRANSFER_CUM_POSTING", "T");
    fake.opened.clear();
    {
        TfrmMainMenu menu(LoginOf("ADMIN", "1234"), startUp);
        int rc = -1;
        ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();
        menu.MenuAction(TMenuFunction::StockTransfer)->trigger();
        menu.close();
    }
    EXPECT_EQ(fake.opened, T("DO"));

    fake.opened.clear();
    TfrmMainMenu cashier(LoginOf("C01", "1111"), startUp);
    int rc = -1;
    ASSERT_TRUE(cashier.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();
    EXPECT_FALSE(cashier.MenuAction(TMenuFunction::StockOrder)->isEnabled());
    // Triggered although disabled, to show that the entry opens nothing even when it is called
    // past the menu.
    cashier.MenuAction(TMenuFunction::StockOrder)->trigger();
    EXPECT_TRUE(fake.opened.isEmpty());
    cashier.close();
}

// As the program puts it together: the screen over the menu.
TEST_F(MenuStockOrders, TheProgramsFormsOpenTheStockOrderScreen) {
    TfrmMainMenu menu(LoginOf("ADMIN", "1234"), startUp);
    int rc = -1;
    ASSERT_TRUE(menu.FormCreate(&rc)) << script.Texts().join(" | ").toStdString();
    QString seen;
    bool designer = false;
    // Set up before the trigger, which returns only when the form is closed by the exit button
    // here. Title and designer state are copied out, because the form must not be touched once the
    // trigger has returned.
    menutest::WithModal<TfrmStockOrder>([&](TfrmStockOrder &form) {
        seen = form.windowTitle();
        designer = form.cbDesigner->isEnabled();
        EXPECT_EQ(form.parentWidget(), &menu);
        form.BitBtnExit->click();
    });
    menu.MenuAction(TMenuFunction::StockOrder)->trigger();
    EXPECT_EQ(seen, T("Stock Order"));
    EXPECT_TRUE(designer) << "the administrator holds SDESIG";
    // Opening the screen has to leave its log folder under the home directory.
    EXPECT_TRUE(QDir(QDir(home).filePath(T("Log/Order"))).exists());
    menu.close();
}
