// The memo viewer a note read from another store is shown in: it cannot be
// closed before it was printed, and prints the file on disk twice.
#include "StockFormsFixture.h"
#include "support/EscPos.h"

#include "stock/forms/dlg_Memo.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

QByteArray ReadAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class MemoViewer : public StockFormsFixture {
protected:
    MemoViewer() {
        QFile::remove(Port());
        QDir().mkpath(Home() + S("Log/Download_Trf/Read"));
        note = Home() + S("Log/Download_Trf/Read/S02-R-0000000004-S02-S01.txt");
        QFile f(note);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<SHORT OVER REPORT>\r\nMINERAL WATER 500ML BOTTLE\r\n9555000010012    SHORT/OVER [-2]\r\n");
    }
    QString Home() const { return till.su->Settings.Paths.AppPath; }
    QString Port() const { return Home() + S("printer.txt"); }
    QStringList Printed() const { return escpos::Decode(ReadAll(Port())); }
    int Copies() const { return int(Printed().filter(S("TEXT SHORT OVER REPORT")).size()); }

    QString note;
};

} // namespace

TEST_F(MemoViewer, RefusesToCloseBeforePrintThenPrintsTheFileTwice) {
    QPointer<TdlgMemo> memo = new TdlgMemo(note);
    memo->show();
    EXPECT_EQ(memo->windowTitle(), note);
    EXPECT_EQ(memo->btnPrint->text(), S("Print"));
    EXPECT_TRUE(memo->Memo->toPlainText().contains(S("SHORT/OVER [-2]")));
    EXPECT_FALSE(memo->Memo->isReadOnly());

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
    EXPECT_EQ(Copies(), 2) << Printed().join(S(" | ")).toStdString();
    EXPECT_EQ(Printed().filter(S("SHORT/OVER [-2]")).size(), 2);
    EXPECT_TRUE(Printed().filter(S("TYPED OVER")).isEmpty());
    EXPECT_EQ(Printed().count(S("CUT 1")), 2);
    ASSERT_FALSE(memo.isNull());
    EXPECT_FALSE(memo->isVisible());
    EXPECT_EQ(memo->result(), QDialog::Accepted);
    delete memo.data();
}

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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(refusedCloses, 1);
    EXPECT_TRUE(seen.isNull()) << "still there after it closed";
    EXPECT_EQ(Copies(), 2);
}

// A printer that cannot be reached is told; the viewer stays for another
// try, and may now be closed.
TEST_F(MemoViewer, APrinterThatFailsKeepsTheViewerOpenButClosable) {
    till.su->Settings.Devices.PrinterPort = Home() + S("no such folder/printer.txt");
    ui.QueueButton(ui::mbAbort);
    QPointer<TdlgMemo> memo = new TdlgMemo(note);
    memo->show();
    memo->btnPrint->click();
    QApplication::processEvents();
    EXPECT_TRUE(memo->isVisible());
    EXPECT_TRUE(memo->Printed());
    ASSERT_FALSE(ui.Texts().isEmpty());
    EXPECT_TRUE(ui.Texts().at(0).startsWith(S("Printer access error on "))) << Messages().toStdString();
    memo->close();
    EXPECT_FALSE(memo->isVisible());
    delete memo.data();
}
