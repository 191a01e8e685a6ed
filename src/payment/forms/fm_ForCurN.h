#pragma once
// The foreign currency settlement screen: the currencies of the exchange rate
// master in a list that keeps the focus, the foreign amount proposed for the
// amount due, the tendered foreign amount typed digit by digit while the list
// has the focus, its value in local money, and OK, which records the foreign
// currency fields on the sale's current payment row. The decisions are
// payment::TForeignCurrency's.
#include "payment/ForeignCurrency.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TdmKELV;

class Tfm_ForCurN : public QDialog {
    Q_OBJECT
public:
    // dueText: the amount due as the payment row shows it.
    Tfm_ForCurN(QWidget *parent, TdmKELV &sale, const QString &dueText);

    QListWidget *lbForCur = nullptr;
    QLineEdit *dbedTender = nullptr;  // the tendered foreign amount
    QLineEdit *dbedRate = nullptr;    // local money for the foreign units
    QLineEdit *dbedConvert = nullptr; // the tendered amount in local money
    QLineEdit *DBEdBalance = nullptr; // the amount due
    QLabel *lblNote = nullptr;        // why the chosen currency cannot be used
    QPushButton *bbtnok = nullptr;
    QPushButton *bbtnClose = nullptr;

    // The local amount the payment row takes after OK ("0.00").
    QString ConvertedText() const;
    const payment::TForeignCurrency &Logic() const { return m_logic; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OkClicked();
    void Propose();
    void RowChosen(int row);
    bool ListKey(int key);
    void ShowState();

    TdmKELV &m_sale;
    QString m_readFailure; // the exchange rate master could not be read
    payment::TForeignCurrency m_logic;
    QString m_dueText;
};
