#pragma once
// The screen the stock documents share (receiving, return outward,
// adjustment, transfer out): a search page, the document page (header,
// lines, status, clock) and a settings page, switched by the screen's own
// keys (the page tabs are hidden). Every change goes through the stock
// documents' rules; the screen only shows them and passes the user's keys
// on.
//
// A screen of one type derives from it and gives its TStockScreenKind. What
// a derived screen may use (all protected, below):
// - Documents(), Till(): the documents' rules and the till the screen works
//   on; Document() and Lines(): the header and lines shown.
// - Reshow(): reads the store's list and the shown document again, after
//   the derived screen changed it in the database (an import, an upload
//   mark). Edits still open on the header are dropped: call
//   SaveHeaderEdits() first when they must be kept.
// - SaveHeaderEdits(): puts a cell still being typed into its line and
//   saves the header fields edited since F4; false when the save was
//   refused (the user has been told, the screen stays in edit).
// - DocumentPosted(header): called once a posting succeeded and the posted
//   document is shown (its status "P"); the place for slips and uploads.
//   Not called when the posting was refused, cancelled or rolled back.
// - DocumentShown(): called each time a document (or none) has been shown
//   on the document page. The constructor of this class shows the first
//   one before a derived class exists, so a derived constructor that needs
//   it calls it itself.
// - sideArea: an empty column right of the header fields (a vertical
//   layout without margins); what is added there shows on the document
//   page.
// - settingsPage: empty (a vertical layout); reached by the "Settings" link
//   of the document page when the kind has SettingsLink; ShowDocumentPage()
//   goes back.
// - AddToolbarButton(caption, hint): a button on the toolbar's second row,
//   taking no focus; a cell being typed is put into its line before the
//   derived screen's clicked handler runs.
// A header save that the documents' rules refuse (a transfer out to its own
// store, a document no longer held) leaves the screen in edit with what was
// typed: F5 again after the mend, or F6 to drop it. F8, Esc, "Close" and
// the window's close save open header edits first, and a refused save keeps
// the screen open.
//
// The line grid: typing or a click opens a cell; Enter puts it into its
// line. BackSpace opens a cell with its text erased; a new line whose code
// is erased, or that Esc drops, is no line (Esc with no such line closes
// the screen). Ctrl+Delete removes the current line, also from a cell
// being typed; Delete does so from a cell not being typed. The screen
// opens at the size of its display.
#include "stock/StockDocument.h"

#include <QDialog>
#include <QStringList>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTimer;
struct TTillContext;

// What tells the screens apart.
struct TStockScreenKind {
    QString Type;          // "R", "E", "A", "O"
    QString Caption;       // the window's caption
    QString Title;         // the title over the document
    QString SupplierLabel; // empty: no supplier field
    // "Transfer to": a drop-down of the stores (MAS_STORE) bound to the
    // header's StoreTo and saved with the header fields; empty: none.
    QString StoreToLabel;
    QString UserLabel; // "Receive by", "Return by", "Adjust by", "Transfer by"
    // Over S_SHIPPOST, S_SHIP2 and S_SHIP3 on the document page: "Download
    // details:-" (receiving), "Upload details:-" (transfer out); empty: the
    // panel is not shown.
    QString ShipCaption;
    // Before the header's total quantity.
    QString TotalQtyCaption = QStringLiteral("Total Quantity :");
    // Search grid: the column of S_SHIPPOST ("Download", "Upload"; empty:
    // neither it nor "Details"), and whether "User Post" shows.
    QString ShipColumn;
    bool UserPostColumn = true;
    bool SettingsLink = false; // the "Settings" link to the settings page
    bool Receiving = false;    // the sent and short or over line columns
};

class TfrmStockDocument : public QDialog {
    Q_OBJECT
public:
    TfrmStockDocument(const TTillContext &till, const TStockScreenKind &kind, QWidget *parent = nullptr);
    ~TfrmStockDocument() override;

    // The document shown; none when the store has none of the type yet.
    const std::optional<TStockHeader> &Document() const { return m_header; }
    const std::vector<TStockLine> &Lines() const { return m_lines; }
    bool Posting() const { return m_posting; }
    bool Editing() const { return m_editing; }

    // The keys of the screen (each also on its button).
    void PriorDocument();  // F1
    void NextDocument();   // F2
    void NewDocument();    // F3
    void EditHeader();     // F4
    void SaveChanges();    // F5
    void CancelChanges();  // F6
    void PrintDocument();  // F7
    void PostDocument();   // F10
    void TrashDocument();  // F11
    void ShowSearchPage(); // F12
    void DeleteCurrentLine();
    // Search page: the reference number, or the dates and status.
    void Search();
    void GoToFound();
    void ShowDocumentPage();
    void ShowSettingsPage();
    // F8, Esc, "Close" and the window's close: open header edits are saved
    // first.
    void reject() override;

    // Pages.
    QStackedWidget *pages = nullptr;
    QWidget *searchPage = nullptr, *documentPage = nullptr, *settingsPage = nullptr;
    // Search page.
    QLineEdit *edSearchRefNo = nullptr;
    QCheckBox *cbDate = nullptr;
    QDateEdit *dtFrom = nullptr, *dtTo = nullptr;
    QComboBox *cbStatus = nullptr;
    QTableWidget *grdSearch = nullptr;
    // Document page.
    QLabel *lblTitle = nullptr, *lblRefNo = nullptr, *lblStatus = nullptr, *lblStore = nullptr;
    QComboBox *cbSupplier = nullptr, *cbStoreTo = nullptr;
    QLabel *lblSupplierName = nullptr, *lblStoreToName = nullptr, *lblUser = nullptr, *lblLastUpdate = nullptr;
    QLabel *lblTotalQty = nullptr, *lblShip = nullptr, *lblClock = nullptr;
    // "40 Columns": unticked, a slip is kept in its file but not printed.
    QCheckBox *cb40Columns = nullptr;
    QLineEdit *edSubject = nullptr;
    QDateEdit *dtDate = nullptr;
    QTableWidget *grdLines = nullptr;
    QPushButton *btnKeyboard = nullptr, *btnSettings = nullptr;
    QWidget *sideArea = nullptr;
    // Every button of the toolbar, in its order.
    QList<QPushButton *> toolbarButtons;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    TStockDocuments &Documents() { return m_docs; }
    const TTillContext &Till() const { return m_till; }
    // The copies of a slip to print: none while "40 Columns" is unticked.
    int SlipCopies(int copies) const;
    const TStockScreenKind &ScreenKind() const { return m_kind; }
    void Reshow();
    bool SaveHeaderEdits();
    QPushButton *AddToolbarButton(const QString &caption, const QString &hint);
    virtual void DocumentPosted(const TStockHeader &header);
    virtual void DocumentShown();

private:
    // A cell still being typed into goes into its line before a key or a
    // button acts: the grid is read again after most of them, which would
    // drop the text.
    void CommitTypedCell();
    // A cell of the line grid has its editor open.
    bool CellBeingTyped() const;
    // The new line being typed goes into the document before a save or a
    // posting: one without a code is dropped; false when the line was
    // refused (its code found no item; the user has been told).
    bool SavePendingLine();
    void BuildSearchPage();
    void BuildDocumentPage();
    // The codes and names of a master table, as the entries of a box.
    void LoadCodes(QComboBox *box, TDatabase &db, const QString &table);
    // The header's code in its box.
    static void ShowCode(QComboBox *box, const QString &code);
    QString LookUp(TDatabase &db, const QString &table, const QString &code) const;
    void ReadList();
    void ShowDocument(const QString &id);
    void ShowHeader();
    void ShowLines();
    void SetEditing(bool on);
    // The header's fields into the header and saved; false when refused.
    bool SaveHeaderFields();
    void CellChanged(int row, int column);
    void EnterCodeAt(int row, const QString &code);
    // Enter in the line grid: from the cell Enter was pressed on to the
    // next one to type into.
    void AdvanceFromCell(int row, int column);
    void GoToNewLine();
    int QtyColumn() const { return m_kind.Receiving ? 3 : 2; }
    void TickClock();

    const TTillContext &m_till;
    TStockScreenKind m_kind;
    TStockDocuments m_docs;
    std::vector<TStockHeader> m_list; // the store's documents of the type, by number
    std::optional<TStockHeader> m_header;
    std::vector<TStockLine> m_lines;
    // The line being typed, not yet saved (a code that found no item).
    std::optional<TStockLine> m_pending;
    std::vector<TStockHeader> m_found;
    QTimer *m_clock = nullptr;
    QHBoxLayout *m_toolbarExtra = nullptr;
    // The last cell of the line grid that was current: the grid is filled
    // anew after every change, which loses its current cell.
    int m_lastRow = -1, m_lastColumn = -1;
    // A code typed on the new line made its line: Enter goes on to the
    // next new line (a scanner sends the code and Enter).
    bool m_newLineTaken = false;
    bool m_editing = false;
    bool m_filling = false;
    bool m_posting = false;
};
