#pragma once
// The choice of the code the cashier types: SKU code, bar code or ALU code.
#include <QDialog>

class QPushButton;
class QRadioButton;

class TdlgSchCode : public QDialog {
    Q_OBJECT
public:
    explicit TdlgSchCode(QWidget *parent = nullptr);

    // Shows the choice with the current kind (0 SKU, 1 bar code, 2 ALU)
    // selected; the kind chosen with OK, or -1 when it was closed (Close or
    // Esc).
    static int ChooseSearchCode(int current, QWidget *parent = nullptr);

    void SetKind(int kind);
    // The selected kind; -1 when none is.
    int Kind() const;

    QRadioButton *rbCode[3] = {};
    QPushButton *btnOK = nullptr, *btnClose = nullptr;
};
