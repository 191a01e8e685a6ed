#pragma once
// The "Print In Progress" window the receipt printer shows while a receipt
// prints: borderless, on top of every window, centred on the screen. Its
// small picture closes it early; the window frees itself on closing, so the
// printer's own free afterwards finds nothing left to free.
#include <QWidget>

class QLabel;

class TdlgPrintg : public QWidget {
    Q_OBJECT
public:
    explicit TdlgPrintg(QWidget *parent = nullptr);
    ~TdlgPrintg() override;

    QLabel *ApplicationName; // the title band: the application's title
    QLabel *Image1;          // closes the window when clicked
    QLabel *lblMsg;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};

// The window while it is shown; cleared when it closes.
extern TdlgPrintg *dlgPrintg;

// Shows the window, making it when there is none.
void ShowPrintWindow();
// Frees the window, if it is still there.
void FreePrintWindow();
