#pragma once
// The paste dialog ("Open Excel"): the user pastes rows from a spreadsheet,
// or opens a comma-separated file, into the memo; "OK" leaves them as the
// row file for the import, "Close" leaves none. RunExcelIn is the "Excel In"
// command of the stock order and transfer-out screens: the dialog, then the
// import into the document shown.
#include "stock/StockPaste.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QToolButton;
struct TTillContext;

class TdlgExcelDoc : public QDialog {
    Q_OBJECT
public:
    // rowFile: where "OK" saves the rows (ExcelRowFilePath of the home).
    explicit TdlgExcelDoc(const QString &rowFile, QWidget *parent = nullptr);
    ~TdlgExcelDoc() override;

    QPlainTextEdit *mmoRows = nullptr;
    QPushButton *btnOpen = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnClose = nullptr;
    QToolButton *imgClose = nullptr;

    // "Open": asks for a file and loads it.
    void OpenClick();
    // Puts the file's text in place of the memo's; false (and told) when it
    // cannot be read.
    bool LoadFile(const QString &path);
    // "OK": the memo's lines become the row file (none when the memo is
    // empty), then the dialog closes.
    void OKClick();
    // "Close", the close image, Escape and the window's close: no row file.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool RemoveRowFile();
    QString m_rowFile;
};

// The "Excel In" command on the document shown (its screen has checked that
// the document is saved and takes a paste): shows the dialog and imports the
// row file it leaves, telling "[Excel In] Done !" or what went wrong.
// priceLevel: the order screen's price level (unused for a transfer out).
// The result's NotFound lines are for the screen's log; header is read again.
TPasteResult RunExcelIn(QWidget *parent, const TTillContext &till, TStockDocuments &docs, TStockHeader &header,
                        TPasteTarget target, const QString &priceLevel = QString());
