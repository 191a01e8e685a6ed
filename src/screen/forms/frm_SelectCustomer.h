#pragma once
// The customer selection window: the cashier keys in a customer code, picks
// one from the list, or swipes a member card. Where the till makes the swipe
// compulsory, a code whose keys arrive slower than a card reader sends them
// is refused. Closes with OK and the customer code (a card code already
// replaced by its customer's) as the combo's text, or with Cancel.
#include "platform/data/DBDataSet.h"
#include "screen/SwipeTiming.h"
#include "platform/forms/TouchDialog.h"

class QLabel;
class TLookupComboDg;

class TfrmSelectCustomer : public TTouchDialog {
    Q_OBJECT
public:
    // partialSearch: the till's item search method is partial match.
    TfrmSelectCustomer(QWidget *parent, bool partialSearch);

    // The customers as the list shows them, with their limit type and
    // prepaid flag in words (LimitTypeDesc, PrepaidDesc).
    TQuery qryCust{QStringLiteral("qryCust")};
    TLookupComboDg *dblcCust = nullptr;
    QLabel *lblPrompt = nullptr;

    // The code as it stands, trimmed.
    QString Code() const;
    bool CompulsorySwipe() const { return m_compulsorySwipe; }

    void OkClicked() override;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Opens the list unless the swipe is compulsory (then refused with a
    // message); true when the list ran.
    bool DropList();
    // Enter in the combo.
    void EnterPressed();
    void CalcFields();

    bool m_changed = false;
    bool m_compulsorySwipe = false;
    bool m_swiped = false; // OK runs for a code that came as a swipe
    screen::TSwipeBuffer m_swipe;
};
