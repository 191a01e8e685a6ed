#pragma once
// The look every touch dialog of the sales screen shares: the size of the
// sales screen, a heading strip with the dialog's caption, the body, an OK
// panel ("OK" over "ENTER") and a Cancel panel ("Cancel" over "ESC"), Esc
// for Cancel, and a keyboard picture that starts the on-screen keyboard.
#include <QDialog>

#include <functional>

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

// The window every touch dialog covers while it is open: the sales screen
// names itself for its lifetime. Without one a dialog covers its parent.
void SetTouchDialogCover(QWidget *cover);
QWidget *TouchDialogCover();

// The on-screen keyboard of the till, the companion program the menu starts
// too (Kelv.ini [COMPANION PROGRAMS] ON_SCREEN_KEYBOARD). Starting it reads
// the till's settings, which sit above these widgets, so the program gives
// the starter when it is put together; a press in a program put together
// without one says so in an error message.
void SetOnScreenKeyboardStarter(std::function<void()> starter);
void StartOnScreenKeyboard();
