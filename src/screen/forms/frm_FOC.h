#pragma once
// Free of charge: the current sale line given away, with up to three
// remarks, which are also the sale's header remarks. What the OK does is
// ConfirmFreeOfCharge's.
#include "platform/forms/TouchDialog.h"

class QLineEdit;

namespace screen {
class TSalesScreen;
}

class TfrmFOC : public TTouchDialog {
    Q_OBJECT
public:
    TfrmFOC(QWidget *parent, screen::TSalesScreen &screen);

    QLineEdit *edtRmk1 = nullptr, *edtRmk2 = nullptr, *edtRmk3 = nullptr;

    void OkClicked() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    screen::TSalesScreen &m_screen;
};
