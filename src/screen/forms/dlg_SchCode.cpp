/*
 * Asks which of three codes to search by and returns the choice as a number. ChooseSearchCode runs
 * the whole exchange: it preselects the current kind, waits for the dialog and reads the buttons
 * back. A button's index in rbCode is the kind itself, so the captions, the names and the kinds
 * must keep the same order.
 */
#include "screen/forms/dlg_SchCode.h"
#include "platform/forms/TouchDialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TdlgSchCode::TdlgSchCode(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgSchCode"));
    setWindowTitle(QStringLiteral("Search By Code"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto *root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("Search Option :"), this));
    auto *box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("rgSearch"));
    auto *row = new QHBoxLayout(box);
    auto *group = new QButtonGroup(this);
    const QString captions[3] = {QStringLiteral("&SKU Code"), QStringLiteral("&BAR Code"), QStringLiteral("&ALU Code")};
    const QString names[3] = {QStringLiteral("rbSku"), QStringLiteral("rbBar"), QStringLiteral("rbAlu")};
    for (int i = 0; i < 3; ++i) {
        rbCode[i] = new QRadioButton(captions[i], box);
        rbCode[i]->setObjectName(names[i]);
        group->addButton(rbCode[i], i);
        row->addWidget(rbCode[i]);
    }
    root->addWidget(box);
    AddOkCloseButtons(this, root, btnOK, btnClose);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TdlgSchCode::SetKind(int kind) {
    // The button group is exclusive: checking one button clears the others, and the checked one
    // cannot be cleared by setChecked(false). A kind outside 0 to 2 therefore changes nothing.
    for (int i = 0; i < 3; ++i) rbCode[i]->setChecked(i == kind);
}

int TdlgSchCode::Kind() const {
    for (int i = 0; i < 3; ++i)
        if (rbCode[i]->isChecked()) return i;
    return -1;
}

int TdlgSchCode::ChooseSearchCode(int current, QWidget *parent) {
    TdlgSchCode dlg(parent);
    dlg.SetKind(current);
    if (dlg.exec() != QDialog::Accepted) return -1;
    return dlg.Kind();
}
