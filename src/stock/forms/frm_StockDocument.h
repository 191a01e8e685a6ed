#pragma once
// The screen the receiving, return outward and adjustment documents share:
// a search page, the document page (header, lines, status, clock) and a
// settings page, switched by the screen's own keys (the page tabs are
// hidden). Every change goes through the stock documents' rules; the screen
// only shows them and passes the user's keys on.
#include "stock/StockDocument.h"

#include <QDialog>
#include <QStringList>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTimer;
struct TTillContext;

// What tells the three screens apart.
struct TStockScreenKind {
    QString Type;          // "R", "E", "A"
    QString Caption;       // the window's caption
    QString Title;         // the title over the document
    QString SupplierLabel; // empty: no supplier field
    QString UserLabel;     // "Receive by", "Return by", "Adjust by"
    bool Receiving = false;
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
    QComboBox *cbSupplier = nullptr;
    QLabel *lblSupplierName = nullptr, *lblUser = nullptr, *lblLastUpdate = nullptr, *lblTotalQty = nullptr;
    QLabel *lblShip = nullptr, *lblClock = nullptr;
    QLineEdit *edSubject = nullptr;
    QDateEdit *dtDate = nullptr;
    QTableWidget *grdLines = nullptr;
    QPushButton *btnKeyboard = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // A cell still being typed into goes into its line before a key or a
    // button acts: the grid is read again after most of them, which would
    // drop the text.
    void CommitTypedCell();
    void BuildSearchPage();
    void BuildDocumentPage();
    void LoadSuppliers();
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
    bool m_editing = false;
    bool m_filling = false;
    bool m_posting = false;
};
