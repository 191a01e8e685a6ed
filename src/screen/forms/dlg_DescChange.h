#pragma once
// A new short description for the current sale line, over the one it has.
// OK writes it to the line with the line's mark of a changed description.
#include "platform/forms/TouchDialog.h"

class QFrame;
class QLineEdit;
class TdmKELV;

class TdlgDescChange : public TTouchDialog {
    Q_OBJECT
public:
    TdlgDescChange(QWidget *parent, TdmKELV &sale);

    QFrame *pnlOldDesc = nullptr;
    QLineEdit *edOldDesc = nullptr, *edNewDesc = nullptr;

    // A blank description is refused ("Empty Entry Not Allow !"); a line
    // that cannot take the new one shows why ("Database Error") and is left
    // as it was. Either way the dialog stays open.
    void OkClicked() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TdmKELV &m_sale;
};
