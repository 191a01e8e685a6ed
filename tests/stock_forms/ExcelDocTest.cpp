// The paste dialog and the "Excel In" command: a spreadsheet's cells pasted
// from the clipboard, "OK" leaving the row file, "Close" leaving none, a
// .csv file opened, and the import it leads to.
#include "StockFormsFixture.h"

#include "stock/forms/dlg_ExcelDoc.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <functional>

using namespace stock;

namespace {

QString ExcelRowText(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<none>");
    return QString::fromUtf8(f.readAll());
}

// Creates the folder first, since a fresh home may lack it. The ASSERT only leaves this helper:
// the failure is recorded, but the calling test goes on.
void ExcelWriteFile(const QString &path, const QString &text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

class ExcelDocTest : public StockFormsFixture {
public:
    // rowFile needs till.su, which the base constructor has to have ready; SetUp() would come too
    // late for a const member.
    ExcelDocTest() : rowFile(ExcelRowFilePath(till.su->Settings.Paths.AppPath)) {}

    // Acts on the dialog once it is shown modally.
    void WhenShown(std::function<void(TdlgExcelDoc &)> act) {
        // The zero timer fires only when an event loop runs, which is inside the dialog's modal
        // loop. So WhenShown() must be called before RunExcelIn(), once per run, and act has to
        // close the dialog or the test hangs.
        QTimer::singleShot(0, [act] {
            auto *dialog = qobject_cast<TdlgExcelDoc *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
        });
    }

    const QString rowFile;
};

TEST_F(ExcelDocTest, SpreadsheetCellsPastedFromTheClipboardBecomeTheRowFile) {
    // Leftovers of an earlier paste: the memo must open empty in spite of them, and OK must
    // overwrite them, not append.
    ExcelWriteFile(rowFile, "OLD,1\n");
    TdlgExcelDoc dialog(rowFile);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Open Excel");
    EXPECT_TRUE(dialog.mmoRows->toPlainText().isEmpty());

    QGuiApplication::clipboard()->setText("1001\t5\n9555000010029\t2\n");
    dialog.mmoRows->paste();
    // The first paste ended in a newline, so the cursor stands on an empty line and this row
    // starts a line of its own.
    QGuiApplication::clipboard()->setText("1003,1,\n");
    dialog.mmoRows->paste();
    EXPECT_EQ(dialog.mmoRows->document()->blockCount(), 4); // three rows and the empty line after
    EXPECT_EQ(dialog.mmoRows->document()->findBlockByNumber(1).text(), "9555000010029\t2");

    dialog.btnOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The memo is written out as it stands, tabs, commas and last newline included; splitting into
    // cells is left to ParsePasteRows().
    EXPECT_EQ(ExcelRowText(rowFile), "1001\t5\n9555000010029\t2\n1003,1,\n");
    QStringList parsed;
    for (const TPasteRow &r : ParsePasteRows(ExcelRowText(rowFile))) parsed << r.Code + "=" + r.Qty;
    // Tab and comma both part the cells, and the empty cell after the last comma in "1003,1," is
    // dropped.
    EXPECT_EQ(parsed, (QStringList{"1001=5", "9555000010029=2", "1003=1"}));
    EXPECT_TRUE(ui.Texts().isEmpty()) << Messages().toStdString();
}

TEST_F(ExcelDocTest, OkOnAnEmptyMemoAndCloseLeaveNoRowFile) {
    // The old file is planted before each way out, so that its absence afterwards proves a
    // removal.
    ExcelWriteFile(rowFile, "OLD,1\n");
    {
        TdlgExcelDoc dialog(rowFile);
        dialog.show();
        dialog.btnOK->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_FALSE(QFileInfo::exists(rowFile));

    ExcelWriteFile(rowFile, "OLD,1\n");
    {
        TdlgExcelDoc dialog(rowFile);
        dialog.show();
        // Rows are in the memo this time, so a Close that saved them would leave a file behind.
        dialog.mmoRows->setPlainText("1001,1");
        dialog.btnClose->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_FALSE(QFileInfo::exists(rowFile));

    ExcelWriteFile(rowFile, "OLD,1\n");
    {
        TdlgExcelDoc dialog(rowFile);
        dialog.show();
        dialog.imgClose->click();
    }
    EXPECT_FALSE(QFileInfo::exists(rowFile));
}

TEST_F(ExcelDocTest, OpeningACsvFileReplacesTheMemo) {
    QTemporaryDir dir;
    const QString csv = dir.filePath("order.csv");
    ExcelWriteFile(csv, "1001,4,\r\n1002,1,\r\n");
    TdlgExcelDoc dialog(rowFile);
    dialog.show();
    // Typed text that must be gone after the load, which shows that LoadFile() replaces and does
    // not append.
    dialog.mmoRows->setPlainText("TYPED,1");
    ASSERT_TRUE(dialog.LoadFile(csv));
    EXPECT_EQ(dialog.mmoRows->toPlainText(), "1001,4,\n1002,1,\n");
    // A file that is not there changes nothing.
    EXPECT_FALSE(dialog.LoadFile(dir.filePath("gone.csv")));
    EXPECT_EQ(dialog.mmoRows->toPlainText(), "1001,4,\n1002,1,\n");
    dialog.btnOK->click();
    // The newline at the end does not count as a third row.
    EXPECT_EQ(ParsePasteRows(ExcelRowText(rowFile)).size(), 2u);
}

TEST_F(ExcelDocTest, TakesTheSizeOfTheWindowItIsOpenedOverWithoutAMenu) {
    QWidget screenBehind;
    screenBehind.setGeometry(40, 30, 1000, 700);
    screenBehind.show();
    TdlgExcelDoc dialog(rowFile, &screenBehind);
    dialog.show();
    EXPECT_EQ(dialog.geometry(), screenBehind.geometry());
}

TEST_F(ExcelDocTest, ExcelInImportsThePasteIntoTheTransferOutShown) {
    TStockDocuments docs(TStockWork::Of(context));
    auto h = docs.CreateHeader(kTransferOut);
    ASSERT_TRUE(h);
    h->StoreTo = "S02";
    ASSERT_TRUE(docs.SaveHeader(*h));

    WhenShown([](TdlgExcelDoc &d) {
        // The two rows of 1001 add up to one line, 2 + 1 = 3. The unknown code neither stops the
        // import nor shows up in NotFound for a transfer out, unlike on an order.
        d.mmoRows->setPlainText("1001\t2\nNOSUCH\t1\n1001\t1\n");
        d.btnOK->click();
    });
    const TPasteResult r = RunExcelIn(nullptr, context, docs, *h, TPasteTarget::TransferOut);
    EXPECT_TRUE(r.Imported) << r.Error.toStdString();
    EXPECT_TRUE(r.NotFound.isEmpty());
    EXPECT_EQ(Messages(), "[Excel In] Done !");
    const auto lines = docs.ReadLines(h->Id);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front().Qty, 3.0);
    EXPECT_EQ(h->Qty, 3.0);

    // "Close" imports nothing and says nothing, though the last paste was
    // imported.
    ui.Clear();
    WhenShown([](TdlgExcelDoc &d) { d.btnClose->click(); });
    EXPECT_FALSE(RunExcelIn(nullptr, context, docs, *h, TPasteTarget::TransferOut).Imported);
    EXPECT_TRUE(ui.Texts().isEmpty()) << Messages().toStdString();
    // Had the rows of the last paste been read again, the quantity would have grown to 6.
    EXPECT_EQ(docs.ReadLines(h->Id).front().Qty, 3.0);
}

TEST_F(ExcelDocTest, ExcelInOnAnOrderLogsTheUnknownAndTellsABadRow) {
    TStockDocuments docs(TStockWork::Of(context));
    auto h = docs.CreateHeader(kStockOrder);
    ASSERT_TRUE(h);
    h->StoreTo = "S02";
    ASSERT_TRUE(docs.SaveHeader(*h));

    WhenShown([](TdlgExcelDoc &d) {
        d.mmoRows->setPlainText("NOSUCH,1\n1001,2\n");
        d.btnOK->click();
    });
    TPasteResult r = RunExcelIn(nullptr, context, docs, *h, TPasteTarget::Order, "1");
    // The entry quotes the whole pasted row, and the known item after it is still imported.
    EXPECT_EQ(r.NotFound, QStringList{"[Excel In] not found - NOSUCH,1"});
    EXPECT_EQ(Messages(), "[Excel In] Done !");
    ASSERT_EQ(docs.ReadLines(h->Id).size(), 1u);
    EXPECT_EQ(docs.ReadLines(h->Id).front().Price, 1.50);

    ui.Clear();
    WhenShown([](TdlgExcelDoc &d) {
        // The first row is good and the second has a quantity that is no number.
        d.mmoRows->setPlainText("1002,1\n1003,two\n");
        d.btnOK->click();
    });
    r = RunExcelIn(nullptr, context, docs, *h, TPasteTarget::Order, "1");
    EXPECT_FALSE(r.Imported);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages.front().type, ui::MsgType::Error);
    EXPECT_TRUE(ui.messages.front().text.contains("Row 2")) << Messages().toStdString();
    EXPECT_TRUE(ui.messages.front().text.contains("1003,two")) << Messages().toStdString();
    // Still the one line of the first paste: the good row 1002 was not added either, so a bad row
    // refuses the whole paste.
    EXPECT_EQ(docs.ReadLines(h->Id).size(), 1u);
}

} // namespace
