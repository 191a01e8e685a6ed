#pragma once
// The card swipe screen: a borderless screen centred on the display that
// takes the magnetic stripe reader's keystrokes into a small input field,
// one track per Enter, and shows the card's masked number, holder, expiry
// and type once the swipe is checked. What a track means is TCardSwipe's.
#include "payment/CardSwipe.h"

#include <QDialog>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmSwipeCard : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSwipeCard(QWidget *parent = nullptr,
                           const payment::TCardSwipeSettings &settings = payment::TCardSwipeSettings::Read());

    QFrame *PanelBG = nullptr, *PanelInner = nullptr;
    // The reader types into it; it never shows what it holds.
    QLineEdit *edtInput = nullptr;
    QLineEdit *edtCardno = nullptr, *edtName = nullptr, *edtExpDate = nullptr;
    QLabel *LabelBG = nullptr;
    QPushButton *PanelH2 = nullptr; // the Cancel key

    // The card read when the screen closed with OK (number masked).
    const payment::TCardSwipe &Swipe() const { return m_swipe; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void TrackEntered();
    void ShowState();

    payment::TCardSwipe m_swipe;
};

// Shows the swipe screen modally: the card read (its number masked) when it
// closed with OK, none when it was cancelled. expiry, when given, receives
// "MM/YY" (emptied on a cancel).
std::optional<payment::TCardRead> SwipeCreditCard(QString *expiry = nullptr);
