#pragma once
// Pieces the login forms and the supervisor dialog share.
#include "shell/dm_SystemLogin.h"

class QLineEdit;
class QWidget;

// Upper-cases what is typed into the edit, as the login fields always did.
void UpperCaseEdit(QLineEdit *edit);
// The hidden "* Please Swipe Your Card *" panel with its masked card edit.
QWidget *MakeCardPanel(QWidget *parent, QLineEdit **cardEdit);
// Looks up the card typed or swiped into the edit. An unknown card (the
// look-up has said so) or a database error clears the edit and focuses it.
TCardLogin SwipedCard(QLineEdit *cardEdit);
// Whether the login starts at the card reader ([FRONT POS SETTING] LOGIN_SCREEN "SC").
bool CardLoginScreen();
// Runs the login check for the shift of that description; a failure inside
// is shown, and counts as a refused login.
bool TryLogin(TdmSystemLogin &login, const QString &user, const QString &password, bool checkGroup, int &failCount,
              const QString &shiftDesc);
