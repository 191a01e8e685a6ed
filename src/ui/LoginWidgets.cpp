#include "ui/LoginWidgets.h"

#include "platform/Errors.h"
#include "platform/ui/UiService.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

void UpperCaseEdit(QLineEdit *edit) {
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &t) {
        const int pos = edit->cursorPosition();
        edit->setText(t.toUpper());
        edit->setCursorPosition(pos);
    });
}

QWidget *MakeCardPanel(QWidget *parent, QLineEdit **cardEdit) {
    auto *panel = new QWidget(parent);
    auto *v = new QVBoxLayout(panel);
    v->addWidget(new QLabel(QStringLiteral("* Please Swipe Your Card *"), panel));
    auto *edit = new QLineEdit(panel);
    edit->setObjectName(QStringLiteral("edCard"));
    edit->setEchoMode(QLineEdit::Password);
    v->addWidget(edit);
    panel->setVisible(false);
    *cardEdit = edit;
    return panel;
}

TCardLogin SwipedCard(QLineEdit *cardEdit) {
    TCardLogin found;
    const QString card = cardEdit->text().trimmed();
    if (card.isEmpty()) return found;
    try {
        found = LookupCardLogin(card);
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
    if (!found.Found) {
        cardEdit->clear();
        cardEdit->setFocus();
    }
    return found;
}
