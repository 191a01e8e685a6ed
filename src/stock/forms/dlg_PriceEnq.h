#pragma once
// The price checker: a full-screen window of the sales screen's size where a
// code is scanned or typed under "Scan Item Code Here" and the item's
// description, code, price in force (and foreign price) and photo are shown
// until, some eleven seconds after the last enquiry, the idle message comes
// back. A clock runs at the foot beside the sale's price level. What it
// shows is decided by TPriceEnquiry; the window only lays it out.
#include "stock/PriceEnquiry.h"

#include <QDialog>
#include <QSize>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class TdlgPriceEnq : public QDialog {
    Q_OBJECT
public:
    // screenSize: the sales screen's width and height, which the window
    // takes. Raises EDatabaseError when the exchange rate cannot be read.
    TdlgPriceEnq(TDatabase &app, const TPriceEnquirySettings &settings, const TPriceEnquirySale &sale,
                 const QSize &screenSize, QWidget *parent = nullptr);

    // The code field's text looked up now; the field is then cleared and
    // focused again.
    void Enquire();

    QFrame *pnlHeading = nullptr, *pnlCode = nullptr, *pnlPhoto = nullptr;
    QLabel *lblHeading = nullptr;
    QLineEdit *edtCode = nullptr;
    QLabel *lblDesc = nullptr, *lblCode = nullptr, *lblPrice = nullptr, *lblForeign = nullptr;
    QLabel *imgError = nullptr, *imgPhoto = nullptr;
    QFrame *pnlOk = nullptr, *pnlCancel = nullptr;
    QLabel *lblOk = nullptr, *lblCancel = nullptr;
    QPushButton *btnKeyboard = nullptr;
    QLabel *lblClock = nullptr, *lblPriceLvl = nullptr;
    QTimer *tmClock = nullptr, *tmReset = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Build();
    void Place(const QSize &screen);
    void ShowIdle();
    void ShowAnswer(const TPriceAnswer &answer);
    void ShowPhoto(const TPriceAnswer &answer);
    void ClockTick();
    void ResetTick();

    TPriceEnquiry m_enquiry;
    TPriceEnquiryReset m_reset;
};
