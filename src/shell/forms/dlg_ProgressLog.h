#pragma once
// The non-modal progress window shown during long steps of the sales and
// payment screens: one line of text and an optional "&Close" button.
#include <QWidget>

class QLabel;
class QPushButton;

class TdlgProgressLog : public QWidget {
    Q_OBJECT
public:
    explicit TdlgProgressLog(QWidget *parent = nullptr);
    ~TdlgProgressLog() override;

    QLabel *pnlText;    // the panel showing the text
    QLabel *lblMeasure; // hidden; measures the text
    QPushButton *btnClose;

    void SetText(const QString &text, bool withClose);
};

// The window while it exists; cleared when it is destroyed.
extern TdlgProgressLog *dlgProgressLog;

// Shows the window (creating it when none exists) or replaces its text.
void ShowProgressLog(const QString &text, bool withClose);
// Destroys the window, if any (what callers do when their step ends).
void CloseProgressLog();
