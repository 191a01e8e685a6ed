#pragma once
// The look every touch dialog of the sales screen shares: the size of the
// sales screen, a heading strip with the dialog's caption, the body, an OK
// panel ("OK" over "ENTER") and a Cancel panel ("Cancel" over "ESC"), Esc
// for Cancel, and a keyboard picture that starts the on-screen keyboard.
#include <QDialog>

class QBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

class TTouchDialog : public QDialog {
    Q_OBJECT
public:
    TTouchDialog(QWidget *parent, const QString &name, const QString &caption);

    // Where the dialog puts its own fields.
    QVBoxLayout *Body() const { return m_body; }

    QLabel *Heading = nullptr;
    QPushButton *pnlOK = nullptr, *pnlCancel = nullptr;
    QToolButton *imgKeyboard = nullptr;

    // The OK panel (and whatever else confirms the dialog); closes with OK
    // unless a dialog refuses.
    virtual void OkClicked() { accept(); }
    // The Cancel panel; Esc closes without asking it.
    virtual void CancelClicked() { reject(); }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QVBoxLayout *m_body = nullptr;
};

// The "OK" and "Close" buttons of a small dialog, right-aligned at the foot
// of its layout: OK (the default) accepts, Close rejects.
void AddOkCloseButtons(QDialog *dialog, QBoxLayout *layout, QPushButton *&ok, QPushButton *&close);

// The on-screen keyboard program of the till, the companion program the menu
// starts too (Kelv.ini [COMPANION PROGRAMS] ON_SCREEN_KEYBOARD): started and
// not waited for when it is there, nothing otherwise.
void StartOnScreenKeyboard();
