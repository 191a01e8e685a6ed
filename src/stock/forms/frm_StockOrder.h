#pragma once
// The stock order ("I") and stock transfer request ("F") screen: the
// document's header (other store, customer, remark, date), its lines typed
// or scanned into the grid, the search by number or dates, the 40-column
// slip or the report template, and the mail to the other store. A log page
// keeps what was refused. What the screen decides is in TStockOrders.
#include "platform/data/DataSet.h"
#include "stock/StockOrder.h"

#include <QDialog>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QWidget;
struct TTillContext;
namespace report {
class TReport;
}

class TfrmStockOrder : public QDialog, private IStockOrderLog {
    Q_OBJECT
public:
    // code "I" or "F". Makes the mail folder of the code first: raises
    // "Cannot create " + the folder when it cannot, and the screen is not
    // made.
    TfrmStockOrder(const TTillContext &till, const QString &code, QWidget *parent = nullptr);
    ~TfrmStockOrder() override;

    TStockOrders &Orders() { return *m_orders; }
    const std::optional<TStockHeader> &Document() const { return m_header; }
    const std::vector<TStockLine> &Lines() const { return m_lines; }
    bool HeaderChanged() const { return m_headerChanged; }
    bool LineUnsaved() const { return m_pending.has_value(); }

    // Commands.
    void NewClick();
    void SaveClick();
    void CancelClick();
    void BitBtnEmailClick();
    void BitBtnPrintClick();
    void BitBtnExcel_InClick();
    void Panel4Click();      // the other store
    void btnCustomerClick(); // "Select Customer"
    void BitBtnCust_DeleteClick();
    void SpeedButton1Click();  // item lookup
    void SpeedButton2Click();  // "Find SKU..."
    void EditSearchKeyPress(); // load by number
    void Panel5Click();        // list by dates
    void wwDBGrid2DblClick();  // load the listed document
    void AppendLine();         // the navigator's insert
    void DeleteLine();         // the navigator's delete
    // The rest of the navigator.
    void FirstLine();
    void PriorLine();
    void NextLine();
    void LastLine();
    void CancelLine();
    void RefreshLines();
    // Loads the stored document and shows it.
    void ShowDocument(const QString &id);

    // The report of the document type with the screen's pipelines, loaded
    // from its template (raises report::EReportError when it cannot be).
    void LoadReport(report::TReport &rep);

    // Controls.
    QTabWidget *PageControl = nullptr;
    QWidget *tsDetail = nullptr, *tsLog = nullptr;
    QLabel *lblTitle = nullptr, *lblRefNo = nullptr, *lblDocStatus = nullptr, *lblStatusLine = nullptr;
    QLabel *lblOtherStore = nullptr, *lblStoreName = nullptr, *lblCustomerName = nullptr, *lblPriceLevel = nullptr;
    QWidget *pnlHeader = nullptr;
    QLineEdit *edStoreTo = nullptr, *edCustomer = nullptr, *edRemark = nullptr;
    QDateEdit *dtDate = nullptr;
    QPushButton *btnNew = nullptr, *btnSave = nullptr, *btnCancel = nullptr, *BitBtnEmail = nullptr,
                *BitBtnPrint = nullptr, *BitBtnExcel_In = nullptr, *BitBtnExit = nullptr, *btnCustomer = nullptr;
    QToolButton *Panel4 = nullptr, *BitBtnCust_Delete = nullptr, *SpeedButton1 = nullptr, *SpeedButton2 = nullptr,
                *Image2 = nullptr, *Panel5 = nullptr, *Image3 = nullptr;
    QCheckBox *cbDesigner = nullptr, *cb40Columns = nullptr;
    QTableWidget *wwDBGrid1 = nullptr; // the lines
    QTableWidget *wwDBGrid2 = nullptr; // the listed documents
    QLineEdit *EditSearch = nullptr, *Edit1Find = nullptr;
    QDateEdit *dtFrom = nullptr, *dtTo = nullptr;
    QPlainTextEdit *mmoLog = nullptr;

    // The grid's columns.
    enum { colCode, colSku, colDesc, colQty, colPrice, colTotal, colActual, colCount };

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowStatus(const QString &text) override;
    void AddLog(const QString &line) override;

    void BuildLayout();
    void ApplyReadOnly();
    void ShowHeader();
    void ShowLines();
    void ReadLines();
    // The unsaved header or line refuses an action: the message, and false.
    bool NothingUnsaved();
    void CellChanged(int row, int column);
    void EnterCodeAt(int row, const QString &code);
    void GridEnter();
    void GoToLine(int row);
    void RunDesigner();

    const TTillContext &m_till;
    QString m_code;
    std::unique_ptr<TStockOrders> m_orders;
    std::optional<TStockHeader> m_header;
    std::vector<TStockLine> m_lines;
    QStringList m_descriptions;
    // The new line being typed, not yet saved (a refused code).
    std::optional<TStockLine> m_pending;
    std::vector<TStockHeader> m_listed;
    TMemTable m_mledger{QStringLiteral("DBMLedger")}, m_sledger{QStringLiteral("DBSLedger")},
        m_store{QStringLiteral("DBPipelineStore")};
    bool m_headerChanged = false;
    bool m_filling = false;
    bool m_allPrinted = false;
};

// Opens the screen of the code over the parent and returns when it closes.
// Raises EPosError when the screen cannot be made.
void ExecuteStockOrder(const TTillContext &till, const QString &code, QWidget *parent);
