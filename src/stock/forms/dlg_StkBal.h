#pragma once
// The stock balance enquiry the sales screen opens from its quantity
// search: the search by a code or the description, or a range of one
// classification, the grid of items with their balance in the store, the
// slip, and OK (Enter or a double click in the grid) on the chosen item.
#include "stock/StockBalanceEnquiry.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class TDataSetModel;
struct TTillContext;

// The codes of the item chosen.
struct TStkBalChoice {
    QString PluCode, BarCode, Alu;
};

class TdlgStkBal : public QDialog {
    Q_OBJECT
public:
    explicit TdlgStkBal(const TTillContext &till, QWidget *parent = nullptr);
    // Keeps the search option for the next showing.
    ~TdlgStkBal() override;

    // Shown modally with the caption; the chosen item's codes after OK,
    // none when it was closed otherwise.
    static std::optional<TStkBalChoice> ChooseItem(const TTillContext &till, QWidget *owner, const QString &caption);

    // The codes of the current row; none without one.
    std::optional<TStkBalChoice> Chosen() const;

    // ">>" and Enter in the search text.
    void RunSearch();
    // "Print".
    void PrintSlip();

    TStockBalanceEnquiry &Enquiry() { return m_enquiry; }
    TDataSetModel *Model() const { return m_model; }

    QRadioButton *rbSearch[5] = {};
    QRadioButton *rbRange[4] = {};
    QComboBox *cbFrom[4] = {}, *cbTo[4] = {};
    QRadioButton *rbSort[3] = {};
    QGroupBox *rgRange = nullptr;
    QLabel *lblSearch = nullptr;
    QLineEdit *edSearch = nullptr;
    QPushButton *btnSearch = nullptr, *btnOK = nullptr, *btnPrint = nullptr, *btnClose = nullptr;
    QTableView *dbgStkBal = nullptr;
    QLabel *StatusPanel1 = nullptr, *StatusPanel2 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The search and range options' one handler.
    void ApplyOption();
    int SearchOption() const;
    int RangeOption() const;
    TStkBalSearch CurrentSearch() const;
    void ShowColumns();
    void SetRunning(bool running);

    const TTillContext &m_till;
    TStockBalanceEnquiry m_enquiry;
    TDataSetModel *m_model = nullptr;
    QList<TStkBalColumn> m_columns;
};
