#pragma once
// The multi-currency tender dialog: the amount due as up to four large
// currency buttons, each with its amount and rate below it; a click on a
// button (or its shortcut from [TENDER FUNCTION KEY]) picks the currency the
// customer pays in and closes with OK, Esc and Cancel close without a pick.
// What the buttons show and what a pick writes is TMultiCurrencyTender's.
#include "payment/MultiCurrencyTender.h"
#include "payment/PaymentViews.h"

#include <QDialog>
#include <array>
#include <functional>

class QAction;
class QFrame;
class QLabel;
class QPushButton;
class TdmKELV;

class TdlgMultiCurrencyTender : public QDialog {
    Q_OBJECT
public:
    // The first two currencies go to the devices when the dialog shows: the
    // pole display's two lines, and the sales screen's customer display
    // (halves split by kChangeDisplaySplit, no amount).
    TdlgMultiCurrencyTender(QWidget *parent, TdmKELV &sale, const QString &amountDue,
                            payment::IPaymentDevices &devices);

    // The currencies shown (filled when the dialog shows).
    payment::TMultiCurrencyTender &Tender() { return m_tender; }

    QFrame *Panel1 = nullptr;
    std::array<QPushButton *, 4> pnlCurrency{};
    std::array<QLabel *, 4> LabelShortCut{};
    std::array<QFrame *, 4> pnlBG_Amt{};
    std::array<QLabel *, 4> lblTtlDisplay{}, lblTotal{}, lblRate{}, lblRateL{};
    std::array<QAction *, 4> acPymtMultiCurrency{};
    QPushButton *btnClose = nullptr;
    QPushButton *Button1 = nullptr; // Enter picks the first currency

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FillButtons();
    void ShowButton(int index);
    void Choose(int index);

    payment::TMultiCurrencyTender m_tender;
    payment::IPaymentDevices &m_devices;
    QString m_amountDue;
    bool m_filled = false;
};
