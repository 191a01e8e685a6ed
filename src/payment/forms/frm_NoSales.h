#pragma once
// The no sale: only the cashier's remark; the sales screen posts the row
// once the screen has closed with OK.
#include "platform/forms/TouchDialog.h"

class QLabel;
class QLineEdit;

class TfrmNoSales : public TTouchDialog {
    Q_OBJECT
public:
    explicit TfrmNoSales(QWidget *parent);

    QLabel *Label1 = nullptr;
    QLineEdit *ednSales = nullptr;

    QString Remark() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
