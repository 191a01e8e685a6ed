/*
 * Shows the program's messages and input prompts as modal Qt dialogs over the active window and
 * translates the answers into the ui service's own types. Messages go either to the program's own
 * box or to QMessageBox, depending on type and buttons. A cancelled prompt gives an empty
 * optional.
 */
#include "shell/forms/QtUiService.h"

#include "shell/forms/dlg_MessageDlg.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace ui {

Button QtUiService::MessageBox(const QString &text, MsgType type, Buttons buttons, const QString &caption) {
    // An error with OK alone and an OK/Cancel confirmation use the program's
    // own box; other button sets need the general one.
    const bool ownError = type == MsgType::Error && (buttons == mbOK || buttons == mbNone);
    const bool ownConfirm = type == MsgType::Confirmation && buttons == (mbOK | mbCancel);
    if (ownError || ownConfirm) {
        TdlgMessageDlg dlg(QApplication::activeWindow());
        if (!caption.isEmpty()) dlg.setWindowTitle(caption);
        const int answer = dlg.Execute(text, QLatin1String(ownError ? "mtError" : "mtConfirmation"));
        // Execute gives 1 for OK and 0 for Cancel or a closed window, so closing the box counts as
        // mbCancel.
        return answer == 1 ? mbOK : mbCancel;
    }
    QMessageBox box(QApplication::activeWindow());
    switch (type) {
    case MsgType::Information: box.setIcon(QMessageBox::Information); break;
    case MsgType::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgType::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgType::Confirmation: box.setIcon(QMessageBox::Question); break;
    }
    // One table serves both directions: requested buttons to Qt's before the box is shown, and the
    // pressed one back afterwards.
    static const struct {
        Button b;
        QMessageBox::StandardButton q;
    } map[] = {
        {mbOK, QMessageBox::Ok},         {mbCancel, QMessageBox::Cancel}, {mbYes, QMessageBox::Yes},
        {mbNo, QMessageBox::No},         {mbAbort, QMessageBox::Abort},   {mbRetry, QMessageBox::Retry},
        {mbIgnore, QMessageBox::Ignore},
    };
    QMessageBox::StandardButtons qb;
    for (const auto &m : map)
        if (buttons & m.b) qb |= m.q;
    // A message asked for without buttons, such as an information with mbNone, still gets an OK to
    // close it.
    if (!qb) qb = QMessageBox::Ok;
    box.setStandardButtons(qb);
    box.setWindowTitle(caption.isEmpty() ? QApplication::applicationDisplayName() : caption);
    box.setText(text);
    const int r = box.exec();
    for (const auto &m : map)
        if (r == m.q) return m.b;
    return mbCancel;
}

std::optional<Currency> QtUiService::EnterAmount(const QString &caption, const QString &prompt, Currency initial) {
    // Asks until the text parses as an amount or the user cancels. After the error message the
    // prompt starts again from initial, not from the rejected text.
    for (;;) {
        bool ok = false;
        QString t = QInputDialog::getText(QApplication::activeWindow(), caption, prompt.isEmpty() ? caption : prompt,
                                          QLineEdit::Normal, initial.ToString(2), &ok);
        if (!ok) return std::nullopt;
        if (auto v = Currency::Parse(t)) return v;
        MessageBox(QStringLiteral("Invalid Amount !"), MsgType::Error, mbOK, caption);
    }
}

std::optional<QString> QtUiService::EnterText(const QString &caption, const QString &prompt, const QString &initial,
                                              bool password) {
    bool ok = false;
    QString t = QInputDialog::getText(QApplication::activeWindow(), caption, prompt.isEmpty() ? caption : prompt,
                                      password ? QLineEdit::Password : QLineEdit::Normal, initial, &ok);
    // Cancelling differs from confirming an empty field, which returns an empty string.
    if (!ok) return std::nullopt;
    return t;
}

void QtUiService::Beep() { QApplication::beep(); }

} // namespace ui
