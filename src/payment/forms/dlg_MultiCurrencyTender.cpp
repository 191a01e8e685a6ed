/*
 * Shows four currency buttons with their amounts and rates, and passes a pick to the tender object
 * that holds the figures. The constructor lays out the widgets and paints them from the still
 * unfilled tender; the first show fills it, repaints and sends the texts to the pole and customer
 * displays. Clicks, shortcuts and the Enter button all meet in Choose, which closes the dialog
 * only when the tender takes the pick. One index from 0 to 3 ties a button to its labels, action,
 * key and tender entry.
 */
#include "payment/forms/dlg_MultiCurrencyTender.h"

#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "shell/ScreenFunctionKeys.h"
#include "shell/u_SysUtil.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The face of each filled currency button, in button order.
const char *const kFaces[4] = {"navy", "maroon", "green", "purple"};

// The index counts from 0 and the object names from 1: Named("lblRate", 0) gives "lblRate1".
QString Named(const char *stem, int index) { return QString::fromLatin1(stem) + QString::number(index + 1); }

} // namespace

// The devices are kept as a reference and must outlive the dialog. The amount due is only stored
// here; it is used when the dialog first shows.
TdlgMultiCurrencyTender::TdlgMultiCurrencyTender(QWidget *parent, TdmKELV &sale, const QString &amountDue,
                                                 payment::IPaymentDevices &devices)
    : QDialog(parent), m_tender(sale), m_devices(devices), m_amountDue(amountDue) {
    setObjectName(S("dlgMultiCurrencyTender"));
    setWindowTitle(S("Multi Currency"));

    auto *outer = new QVBoxLayout(this);
    outer->addStretch(1);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(S("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    outer->addWidget(Panel1, 0, Qt::AlignCenter);
    outer->addStretch(1);

    auto *panel = new QVBoxLayout(Panel1);
    auto *row = new QHBoxLayout;
    panel->addLayout(row);

    QFont big = font();
    big.setPointSize(big.pointSize() + 10);
    big.setBold(true);
    QFont amountFont = font();
    amountFont.setPointSize(amountFont.pointSize() + 6);
    amountFont.setBold(true);

    // [TENDER FUNCTION KEY] gives each pick its key (0 or missing: none).
    const std::array<int, 4> keys = SysSettings().Paths.KelvIniFile
                                        ? payment::ReadMultiCurrencyShortcuts(*SysSettings().Paths.KelvIniFile)
                                        : std::array<int, 4>{};

    for (int i = 0; i < 4; ++i) {
        auto *column = new QVBoxLayout;
        row->addLayout(column);

        QPushButton *button = pnlCurrency[i] = new QPushButton(S("-"), Panel1);
        button->setObjectName(Named("pnlCurrency", i));
        button->setMinimumSize(150, 110);
        button->setFont(big);
        button->setAutoDefault(false);
        // A click on a currency leaves the focus on Button1, so Enter keeps its meaning
        // afterwards.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, [this, i] { Choose(i); });
        column->addWidget(button);

        // A child of the button, placed on its face by hand and not by a layout. It lets the mouse
        // through, so a click on the key text still presses the button below.
        LabelShortCut[i] = new QLabel(button);
        LabelShortCut[i]->setObjectName(Named("LabelShortCut", i));
        LabelShortCut[i]->move(6, 4);
        LabelShortCut[i]->setAttribute(Qt::WA_TransparentForMouseEvents);

        QFrame *amt = pnlBG_Amt[i] = new QFrame(Panel1);
        amt->setObjectName(Named("pnlBG_Amt", i));
        amt->setAutoFillBackground(true);
        auto *amtLayout = new QGridLayout(amt);
        lblTtlDisplay[i] = new QLabel(S("TOTAL"), amt);
        lblTtlDisplay[i]->setObjectName(S("lblTtlDisplay_%1").arg(i + 1));
        lblTotal[i] = new QLabel(S("-"), amt);
        lblTotal[i]->setObjectName(S("lblTotal_%1").arg(i + 1));
        lblTotal[i]->setFont(amountFont);
        lblTotal[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lblRateL[i] = new QLabel(S("Rate:"), amt);
        lblRateL[i]->setObjectName(Named("lblRateL", i));
        lblRate[i] = new QLabel(S("-"), amt);
        lblRate[i]->setObjectName(Named("lblRate", i));
        lblRate[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        amtLayout->addWidget(lblTtlDisplay[i], 0, 0, 1, 2);
        amtLayout->addWidget(lblTotal[i], 1, 0, 1, 2);
        amtLayout->addWidget(lblRateL[i], 2, 0);
        amtLayout->addWidget(lblRate[i], 2, 1);
        column->addWidget(amt);

        QAction *action = acPymtMultiCurrency[i] = new QAction(payment::MultiCurrencyActionName(i), this);
        action->setObjectName(S("acPymtMultiCurrency%1").arg(i + 1));
        const TShortcut key = DecodeShortcut(keys[i]);
        if (!key.IsEmpty()) action->setShortcut(QKeySequence(key.Combined()));
        connect(action, &QAction::triggered, this, [this, i] { Choose(i); });
        // A shortcut works only when its action is attached to a widget; being a child of the
        // dialog is not enough.
        addAction(action);
        LabelShortCut[i]->setText(ShortcutText(keys[i]));
        // No layout sizes this label, so it must be fitted to its text here.
        LabelShortCut[i]->adjustSize();

        // First painting, before the rates are read. It comes last in the loop because ShowButton
        // touches the widgets created above for this index.
        ShowButton(i);
    }

    auto *bottom = new QHBoxLayout;
    panel->addLayout(bottom);
    // Enter picks the first currency; it sits out of sight with the focus.
    Button1 = new QPushButton(S("Button1"), Panel1);
    // One pixel and flat instead of hidden, since a hidden widget cannot take the focus.
    Button1->setObjectName(S("Button1"));
    Button1->setFixedSize(1, 1);
    Button1->setFlat(true);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, [this] { Choose(0); });
    bottom->addWidget(Button1);
    bottom->addStretch(1);
    btnClose = new QPushButton(S("Cancel"), Panel1);
    btnClose->setObjectName(S("btnClose"));
    btnClose->setMinimumSize(140, 48);
    btnClose->setAutoDefault(false);
    btnClose->setFocusPolicy(Qt::NoFocus);
    btnClose->setStyleSheet(S("QPushButton { background: #1e50a0; color: white; font-weight: bold; }"));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(btnClose);
}

// The focus is set on each show, but the filling is done once. The flag is set before FillButtons,
// so a failed reading is not repeated, nor the displays written again, when the dialog is shown a
// second time.
void TdlgMultiCurrencyTender::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    Button1->setFocus();
    if (!m_filled) {
        m_filled = true;
        FillButtons();
    }
}

void TdlgMultiCurrencyTender::FillButtons() {
    try {
        m_tender.Fill(m_amountDue);
    } catch (const EPosError &e) {
        // Without the rates no currency can be picked: the buttons stay empty
        // and the cashier reads why once the dialog is up.
        const QString message = e.Message();
        // The zero timer lets the show event finish before the message box opens. The text is
        // captured by value because the exception is gone by then, and with the dialog as context
        // the call is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, this, [message] { ui::ShowWarning(message); });
        return;
    }
    for (int i = 0; i < 4; ++i) ShowButton(i);
    // An empty text is not sent, so the device is left as it is; the same goes for the customer
    // display below.
    const QString pole = m_tender.PoleText();
    if (!pole.isEmpty()) m_devices.PoleDisplay(pole);
    const QString display = m_tender.DisplayText();
    if (!display.isEmpty()) m_devices.CustomerDisplay(display, 0);
}

// Overwrites the texts, hints, colours and enabled state of one column from the tender's entry, so
// it can be called again after each change. An enabled entry 1 gets a maroon button with white
// text and a maroon total on white; a disabled one is silver and gray throughout.
void TdlgMultiCurrencyTender::ShowButton(int i) {
    const payment::TCurrencyButton &b = m_tender.Buttons()[i];
    const QString face = b.Enabled ? QString::fromLatin1(kFaces[i]) : S("silver");
    const QString text = b.Enabled ? S("white") : S("gray");
    pnlCurrency[i]->setText(b.Caption);
    pnlCurrency[i]->setToolTip(b.Hint);
    pnlCurrency[i]->setEnabled(b.Enabled);
    pnlCurrency[i]->setStyleSheet(
        S("QPushButton { background: %1; color: %2; border: 1px solid black; }").arg(face, text));
    LabelShortCut[i]->setStyleSheet(S("color: %1;").arg(text));
    // QLabel derives from QFrame, so a plain QFrame rule would also colour the labels inside. The
    // object name limits it to this frame, for example "QFrame#pnlBG_Amt2" for index 1.
    pnlBG_Amt[i]->setStyleSheet(
        S("QFrame#%1 { background: %2; }").arg(pnlBG_Amt[i]->objectName(), b.Enabled ? S("white") : S("silver")));
    lblTtlDisplay[i]->setStyleSheet(S("color: %1;").arg(b.Enabled ? S("black") : S("gray")));
    lblTotal[i]->setText(b.AmountText);
    lblTotal[i]->setStyleSheet(S("color: %1;").arg(b.Enabled ? face : S("gray")));
    lblRate[i]->setText(b.RateText);
    lblRate[i]->setToolTip(b.RateHint);
    lblRateL[i]->setToolTip(b.LocalHint);
    for (QLabel *l : {lblRate[i], lblRateL[i]})
        l->setStyleSheet(S("color: %1;").arg(b.Enabled ? S("black") : S("gray")));
}

// ShowButton disables the button but not its action, and Enter goes through Button1, so an index
// can arrive here for a disabled currency. The answer of Pick alone decides: on false the dialog
// stays open.
void TdlgMultiCurrencyTender::Choose(int index) {
    if (m_tender.Pick(index)) accept();
}
