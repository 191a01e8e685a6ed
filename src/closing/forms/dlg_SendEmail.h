#pragma once
// The mail-out window: the status lines of one run of the mail-out of
// report files (closing/MailOut.h), lime on black in a fixed-pitch font,
// each painted before the run goes on. The day end, the main menu's
// scheduled e-mail and the POS setup's test e-mail open it for their run,
// with no owner, and close it afterwards.
#include "closing/MailOut.h"

#include <QDialog>

class QGroupBox;
class QListWidget;

class TdlgSendEmail : public QDialog, public IMailOutStatus {
    Q_OBJECT
public:
    explicit TdlgSendEmail(QWidget *parent = nullptr);

    // Shows the window (not modal) centred on the screen, sends the files of
    // the mail-out folder with the [SEND_MAIL] settings given, and
    // keeps the last line in view a moment (LingerMs). Raises as RunMailOut
    // does ("Cannot create " + the folder).
    TMailOutResult SendMailOutFiles(const TMailOutSettings &settings);

    // Appends the line, selects it (the list scrolls to it) and lets the
    // window repaint; the cashier's keys and clicks wait meanwhile.
    void AddStatusLine(const QString &line) override;

    int LingerMs = 1000;

    QGroupBox *GroupBox1 = nullptr; // "Sending E-mail", disabled: its contents only show
    QListWidget *lbStatus = nullptr;
};

// The program's: a TdlgSendEmail for each run, closed when the run is over
// or raised.
class TMailOutWindow final : public IMailOutWindow {
public:
    TMailOutResult SendMailOutFiles(const TMailOutSettings &settings) override;
};
