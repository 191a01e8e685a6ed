#pragma once
// The program's application object. It counts how deeply the events of the
// GUI thread are being delivered one inside another, and notes for every
// window where it was shown, so that a stop request closes a dialog only
// from the dialog's own event loop: never from under a road that still runs
// inside it (one that went on printing or storing after an inner dialog
// returned, letting the screens paint as it goes), whose dialog, and the
// screen and modules below it, it still uses.
#include <QApplication>

class QWidget;

class TPosApplication : public QApplication {
public:
    TPosApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// How many events of the GUI thread are being delivered, one inside another:
// 1 for an event an event loop delivers straight from its wait, more while
// code that an event started runs a loop or a pass of events of its own.
// -1 when the application is not a TPosApplication (nothing is counted).
int EventDeliveryDepth();

// True when the window may be closed now without pulling it from under code
// that still runs: the event under way comes straight from the event loop
// the window was shown with (its exec, or the loop a form run modally
// waits in). Without a TPosApplication only the loop levels are compared.
bool DeliveredByItsOwnLoop(const QWidget *window);
