#pragma once
// The touch screen's menu of the seven POS tools: a number label and a
// caption per tool, and "Close". A press on a tool closes the menu and
// hands its number back, for the caller to run it as the main menu's item.
#include <QDialog>

class QPushButton;

class TdlgTSPOSTools : public QDialog {
    Q_OBJECT
public:
    explicit TdlgTSPOSTools(QWidget *parent = nullptr);

    // The tool chosen, 1 to 7; 0 after "Close".
    int Choose();

    // The main menu's caption of a tool (what the tool is captioned by).
    static QString MenuCaption(int item);

    QPushButton *btnClose = nullptr;

private:
    int m_chosen = 0;
};
