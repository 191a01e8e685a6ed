/*
 * Builds a customer panel, fills its display boxes from the customer dataset and takes a pay
 * amount. The constructor lays out the boxes and loads them, and showEvent loads them again, since
 * the dataset may have moved on in between. The pay amount lives in m_pay: the event filter hands
 * the box's events to AmountBoxEvent, and ShowPayAmount brings m_pay back to the box, where
 * PayAmount reads it. HidePayAmount and ShowAsDetails cut the panel down, and the flags they clear
 * decide where the focus goes and whether OK works.
 */
#include "payment/forms/frm_DebtPd.h"
#include "platform/Latin1.h"
#include "platform/forms/FormRoutines.h"

#include "payment/forms/frm_EntDlg.h"
#include "platform/data/DataSet.h"
#include "sale/dm_KElv.h"
#include "shell/DataRoutines.h"
#include "shell/u_SysUtil.h"

#include <QEvent>
#include <QKeyEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLineEdit *MakeEdit(QWidget *parent, const QString &name, int pointScale) {
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    QFont f = edit->font();
    f.setPointSize(f.pointSize() * pointScale);
    f.setBold(true);
    edit->setFont(f);
    return edit;
}

// A caption and its box side by side in a panel.
QLineEdit *MakeFigure(QWidget *parent, QVBoxLayout *into, QFrame *&panel, const QString &panelName,
                      const QString &caption, const QString &editName, QLabel **captionLabel = nullptr) {
    panel = MakeRaisedPanel(parent, panelName);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(3, 3, 3, 3);
    auto *label = new QLabel(caption, panel);
    // The label takes the panel's name with its three-letter prefix swapped: "pnlCredit" gives
    // "lblCredit".
    label->setObjectName(S("lbl") + panelName.mid(3));
    QFont f = label->font();
    // Multiplying before dividing keeps the half in whole-number arithmetic: 9 points become 27 /
    // 2 = 13, where 3 / 2 worked out first would be a factor of 1.
    f.setPointSize(f.pointSize() * 3 / 2);
    f.setBold(true);
    label->setFont(f);
    label->setMinimumWidth(220);
    row->addWidget(label);
    if (captionLabel) *captionLabel = label;
    QLineEdit *edit = MakeEdit(panel, editName, 2);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(edit, 1);
    into->addWidget(panel);
    return edit;
}

// Shown, never typed into: the panel around it is disabled too, so the
// display boxes never take the focus from the pay amount.
void MakeDisplay(QFrame *panel, QLineEdit *edit) {
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    panel->setEnabled(false);
}

} // namespace

TfrmDebtPd::TfrmDebtPd(QWidget *parent, TDataSet &customer, const QString &caption)
    : TTouchDialog(parent, S("frmDebtPd"), caption), m_customer(customer), m_pay(QString(), NumberWithDecimalPlaces) {
    imgKeyboard->setObjectName(S("imgTS_Keyboard"));
    layout()->setContentsMargins(8, 8, 8, 8);

    // the title, the code and the name
    pnlTitleFrame = MakeRaisedPanel(this, S("pnlTitleFrame"));
    auto *frame = new QVBoxLayout(pnlTitleFrame);
    frame->setContentsMargins(1, 1, 1, 1);
    pnlTitle = new QLabel(S("Customer Detail"), pnlTitleFrame);
    pnlTitle->setObjectName(S("pnlTitle"));
    pnlTitle->setAlignment(Qt::AlignCenter);
    QFont title = pnlTitle->font();
    title.setPointSize(title.pointSize() * 3 / 2);
    title.setBold(true);
    pnlTitle->setFont(title);
    frame->addWidget(pnlTitle, 0, Qt::AlignHCenter);
    Body()->addWidget(pnlTitleFrame, 0, Qt::AlignHCenter);

    // Holds references to the members, so the loop below can create panel and box straight into
    // them although the list's elements are const.
    struct NamePanel {
        QFrame *&panel;
        QLineEdit *&edit;
        const char *panelName, *editName;
    };
    for (const NamePanel &n : {NamePanel{pnlCode, wwDBEdit1, "pnlCode", "wwDBEdit1"},
                               NamePanel{pnlName, wwDBEdit2, "pnlName", "wwDBEdit2"}}) {
        n.panel = MakeRaisedPanel(this, S(n.panelName));
        auto *box = new QVBoxLayout(n.panel);
        box->setContentsMargins(3, 3, 3, 3); // with the frame, the edit is 8 narrower
        n.edit = MakeEdit(n.panel, S(n.editName), 2);
        box->addWidget(n.edit, 0, Qt::AlignHCenter);
        MakeDisplay(n.panel, n.edit);
        Body()->addWidget(n.panel, 0, Qt::AlignHCenter);
    }

    // the figures
    auto *figures = new QVBoxLayout;
    // The order of these calls is the order on screen; it does not follow the box numbers.
    wwDBEdit4 = MakeFigure(this, figures, pnlCustType, S("pnlCustType"), S("Limit Type"), S("wwDBEdit4"));
    wwDBEdit3 = MakeFigure(this, figures, pnlCredit, S("pnlCredit"), S("Credit Limit"), S("wwDBEdit3"));
    wwDBEdit8 = MakeFigure(this, figures, pnlBalTotl, S("pnlBalTotl"), S("Balance Total"), S("wwDBEdit8"));
    wwDBEdit5 = MakeFigure(this, figures, pnlDebtTotl, S("pnlDebtTotl"), S("Debt Total"), S("wwDBEdit5"), &lblDebtTotl);
    wwDBEdit6 = MakeFigure(this, figures, pnlPrepaidTotl, S("pnlPrepaidTotl"), S("Prepaid Total"), S("wwDBEdit6"));
    wwDBEdit7 = MakeFigure(this, figures, pnlPayAmt, S("pnlPayAmt"), S("Pay Amount"), S("wwDBEdit7"));
    // The pay panel is left out of this list, which keeps it enabled and able to take the focus.
    for (auto [panel, edit] :
         {std::pair{pnlCustType, wwDBEdit4}, std::pair{pnlCredit, wwDBEdit3}, std::pair{pnlBalTotl, wwDBEdit8},
          std::pair{pnlDebtTotl, wwDBEdit5}, std::pair{pnlPrepaidTotl, wwDBEdit6}})
        MakeDisplay(panel, edit);
    // Prepaid accounts are not paid off here; the box stays out of sight.
    pnlPrepaidTotl->hide();
    // The pay amount is only ever typed through the amount routine.
    wwDBEdit7->installEventFilter(this);
    Body()->addLayout(figures);
    Body()->addStretch(1);

    LoadFromCustomer();
}

// Outer blanks and case are dropped first, so " s " gives "SALES LIMIT"; an empty or unknown type
// gives "NONE".
QString TfrmDebtPd::LimitTypeText(const QString &limitType) {
    const QString type = limitType.trimmed().toUpper();
    if (type == QLatin1String("D")) return S("DEBT LIMIT");
    if (type == QLatin1String("S")) return S("SALES LIMIT");
    return S("NONE");
}

// LoadFromCustomer leaves this box alone, so the text set here survives the reload when the panel
// shows.
void TfrmDebtPd::SetLimitType(const QString &text) { wwDBEdit4->setText(text); }

void TfrmDebtPd::SetPayAmount(const QString &text) {
    m_pay.SetText(text);
    m_pay.Show();
    ShowPayAmount();
}

// Reads the box and not m_pay, so a change to m_pay counts for the caller once ShowPayAmount has
// run.
QString TfrmDebtPd::PayAmount() const { return wwDBEdit7->text(); }

// Clearing m_okShown matters as much as hiding pnlOK: it stops OkClicked, and with it the Enter
// key in keyPressEvent.
void TfrmDebtPd::HidePayAmount() {
    m_payShown = false;
    m_okShown = false;
    pnlPayAmt->hide();
    pnlOK->hide();
}

// m_okShown stays as it is, so OK and Enter still close this view. Nothing here shows a hidden
// panel again, so a panel cut down this way keeps that form.
void TfrmDebtPd::ShowAsDetails(bool pointsOnly, bool hideTotal) {
    m_payShown = false;
    pnlTitleFrame->hide();
    pnlPayAmt->hide();
    if (pointsOnly) {
        for (QFrame *f : {pnlCustType, pnlCredit, pnlBalTotl}) f->hide();
        lblDebtTotl->setText(S("POINT(S)"));
        // Must be set before the load below, which picks POINT or DebtAmt by it.
        m_showsPoints = true;
    }
    if (hideTotal) pnlDebtTotl->hide();
    LoadFromCustomer();
}

bool TfrmDebtPd::PayAmountShown() const { return m_payShown; }

void TfrmDebtPd::LoadFromCustomer() {
    // With a closed or empty dataset each lookup below gives null and the boxes go blank; a field
    // the dataset lacks ends the same way.
    const bool loaded = m_customer.Active() && !m_customer.IsEmpty();
    auto field = [&](const char *name) -> const TField * { return loaded ? m_customer.FindField(S(name)) : nullptr; };
    auto text = [&](const char *name) {
        const TField *f = field(name);
        return f ? f->AsString().trimmed() : QString();
    };
    const QString picture =
        SysSettings().Formats.AmtPicture.isEmpty() ? S("#,##0.00") : SysSettings().Formats.AmtPicture;
    auto money = [&](const char *name) {
        const TField *f = field(name);
        return f && !f->IsNull() ? FormatFloat(picture, f->AsFloat()) : QString();
    };
    // Points are no money: they show in their field's own format.
    auto points = [&](const char *name) {
        const TField *f = field(name);
        if (!f || f->IsNull()) return QString();
        return f->DisplayFormat.isEmpty() ? f->AsString().trimmed() : FormatFloat(f->DisplayFormat, f->AsFloat());
    };
    wwDBEdit1->setText(text("M_CODE"));
    wwDBEdit2->setText(text("M_DESC"));
    wwDBEdit3->setText(money("M_LIMIT"));
    wwDBEdit8->setText(money("Balance"));
    wwDBEdit5->setText(ShowsPoints() ? points("POINT") : money("DebtAmt"));
    wwDBEdit6->setText(money("PrepaidAmt"));
    // setText leaves the cursor at the end, which would scroll a long code or name to its tail;
    // this brings back the start.
    for (QLineEdit *e : {wwDBEdit1, wwDBEdit2}) e->setCursorPosition(0);
}

void TfrmDebtPd::ShowPayAmount() { ShowAmountBox(wwDBEdit7, m_pay); }

// OK from the panel leaves the box's text as the amount; an emptied box
// (and the hidden one of the details) hands back "0", which the caller takes
// as nothing to pay.
void TfrmDebtPd::OkClicked() {
    if (!m_okShown) return; // the read-only view has no OK
    // The amount is finished and shown before accept, because the caller reads the box afterwards.
    // The selection state is taken from the box before ShowPayAmount touches it.
    m_pay.Leave();
    m_pay.SetSelected(wwDBEdit7->hasSelectedText());
    ShowPayAmount();
    accept();
}

void TfrmDebtPd::showEvent(QShowEvent *event) {
    TTouchDialog::showEvent(event);
    LoadFromCustomer();
    if (m_payShown) {
        m_pay.Show();
        ShowPayAmount();
        wwDBEdit7->setFocus();
    } else {
        // No box takes keys: Esc reaches the panel itself.
        setFocus();
    }
}

// The details hold no box that takes keys: Enter on the panel is its OK.
void TfrmDebtPd::keyPressEvent(QKeyEvent *event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // With the pay box shown, Enter is left to that box's event filter, so this branch serves the
    // details view. In the read-only view the key goes on to the base class.
    if (enter && !m_payShown && m_okShown) {
        OkClicked();
        return;
    }
    TTouchDialog::keyPressEvent(event);
}

void TfrmDebtPd::resizeEvent(QResizeEvent *event) {
    TTouchDialog::resizeEvent(event);
    // The widths follow the margins: at 400 wide the frames get 384 (two dialog margins of 8), the
    // title 380 and the edits 376. The lower bounds keep the same steps: 40, 36 and 32.
    const int w = width();
    pnlTitle->setFixedWidth(qMax(w - 20, 36));
    for (QFrame *p : {pnlTitleFrame, pnlCode, pnlName}) p->setFixedWidth(qMax(w - 16, 40));
    wwDBEdit1->setFixedWidth(qMax(pnlCode->width() - 8, 32));
    wwDBEdit2->setFixedWidth(qMax(pnlName->width() - 8, 32));
}

bool TfrmDebtPd::eventFilter(QObject *watched, QEvent *event) {
    if (watched != wwDBEdit7) return TTouchDialog::eventFilter(watched, event);
    return AmountBoxEvent(
        wwDBEdit7, m_pay, event, [this] { ShowPayAmount(); }, [this] { OkClicked(); }, [this] { CancelClicked(); });
}
