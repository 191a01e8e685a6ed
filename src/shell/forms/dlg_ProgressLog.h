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
// Its place is the top left of the screen (left 0, top 98); keepInSight,
// when given, is a control of the caller's form that the window must not
// cover (a list the cashier reads while the step runs).
void ShowProgressLog(const QString &text, bool withClose, const QWidget *keepInSight = nullptr);
// Where a window of that size goes so that it covers nothing of keepClear
// (both on the screen): its own place when that is clear, else beside,
// below or above keepClear, preferring a place inside the screen.
QPoint ProgressLogPlace(const QSize &size, const QRect &keepClear, const QRect &screen);
// A dialog the cashier answers while the step waits (nullptr: none): the
// window keeps off it, placed as by ProgressLogPlace, or out of sight while
// the dialog leaves it no room on the screen; without one it is at its own
// place again. Holds for the window shown now and for the next
// ShowProgressLog, until CloseProgressLog.
void KeepProgressLogOff(const QWidget *dialog);
// Destroys the window, if any (what callers do when their step ends).
void CloseProgressLog();
