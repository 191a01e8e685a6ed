/*
 * Holds the input handling the login forms share: upper-casing, the card field, and wrappers that
 * turn errors of the login module into a message and a plain refusal.
 */
#include "shell/forms/LoginWidgets.h"

#include "platform/Errors.h"
#include "platform/ui/UiService.h"
#include "shell/u_SysUtil.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

void UpperCaseEdit(QLineEdit *edit) {
    // textEdited is not emitted by setText, so the handler does not call itself. setText moves the
    // cursor to the end, hence the position is put back for typing in mid-text.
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

bool CardLoginScreen() {
    return KelvString(QStringLiteral("FRONT POS SETTING"), QStringLiteral("LOGIN_SCREEN"), QStringLiteral("SC")) ==
           QLatin1String("SC");
}

bool TryLogin(TdmSystemLogin &login, const QString &user, const QString &password, bool checkGroup, int &failCount,
              const QString &shiftDesc) {
    try {
        // The shift description is resolved inside the try as well, so an error in that look-up is
        // also shown. EAbort ends the attempt silently.
        return login.CheckLogin(user, password, checkGroup, failCount, login.ShiftCodeOfDesc(shiftDesc));
    } catch (const EAbort &) {
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
    return false;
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
    // If the look-up threw, found still has its default of not found, so this covers both cases.
    if (!found.Found) {
        cardEdit->clear();
        cardEdit->setFocus();
    }
    return found;
}
