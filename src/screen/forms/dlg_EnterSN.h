#pragma once
// The serial-number entry of a sale line: one grid row per unit (per
// component unit of a packaging line), where only the serial number can be
// typed. Validate checks every number and marks the rows; OK checks, waits a
// moment with the result on show, checks again and closes when all passed.
// What is typed and marked is written to the line's sub-detail rows at once
// and stays there whatever the result.
#include "screen/SerialNumbers.h"
#include "platform/forms/TouchDialog.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class QLabel;
class QPushButton;
class QTableView;
class QTimer;
class TQuery;

// The rows of the entry as the grid shows them, read from the row query
// when it is loaded and after each check. A number typed into the serial
// column is written to its row at once.
class TSerialRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString FieldName;
        QString Title;
        int Width = 0; // characters
    };
    TSerialRowsModel(TDataSet &rows, const QList<Column> &columns, QObject *parent = nullptr);

    void Reload();
    const QList<Column> &Columns() const { return m_columns; }
    int SerialColumn() const { return m_serialColumn; }
    // The row's last check failed (SD_VALIDATE "E").
    bool RowFailed(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    TDataSet &m_rows;
    QList<Column> m_columns;
    int m_serialColumn = -1;
    QList<QStringList> m_values;
    QList<bool> m_failed;
};

class TdlgEnterSN : public TTouchDialog {
    Q_OBJECT
public:
    // rows: the prepared and opened row query (PrepareSerialRows); code and
    // description of the line for the title labels.
    TdlgEnterSN(QWidget *parent, TQuery &rows, screen::TSerialLayout layout, const QString &code,
                const QString &description, const screen::TSerialNumberCheck &check);
    ~TdlgEnterSN() override;

    // How long OK shows the first result before it checks again.
    static int OkDelayMs;

    QLabel *lblTitle = nullptr, *lblDesc = nullptr, *lblResult = nullptr;
    QTableView *dbgSN = nullptr;
    QPushButton *btnValidate = nullptr;
    TSerialRowsModel *Rows() const { return m_model; }

    // The Validate button: shows the result strip, checks every row and
    // shows the outcome on it. True when every row passed.
    bool ValidateRows();
    void OkClicked() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int r) override;

private:
    bool Check();
    void NextRow();
    void SecondCheck();

    TQuery &m_rows;
    screen::TSerialNumberCheck m_check;
    TSerialRowsModel *m_model = nullptr;
    QTimer *m_okTimer = nullptr;
};

// Lets the cashier type the serial numbers of one sale line and checks them.
// searchCodeKind: which code the screen searches by (0 SKU, 1 bar code, 2
// ALU); kindCode: the line's item type followed by "I" ("HMI", "NMI",
// "CSI"); saleStatus: the open sale's SALES_STATUS. Any other kind code is
// refused with a message. True when the dialog closed with OK after a clean
// check; false otherwise, also when the line has no serial-number rows and
// no dialog was shown.
bool EnterSerialNumbers(QWidget *parent, int searchCodeKind, const QString &lineKey, const QString &description,
                        const QString &code, const QString &kindCode, const QString &saleStatus);
