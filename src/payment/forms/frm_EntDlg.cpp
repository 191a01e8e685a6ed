#include "payment/forms/frm_EntDlg.h"
#include "platform/Latin1.h"
#include "platform/forms/FieldKeys.h"
#include "platform/forms/FormRoutines.h"

#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *MakeContextLabel(QWidget *parent, const QString &name) {
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    QFont f = label->font();
    f.setPointSize(f.pointSize() * 2);
    f.setBold(true);
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// The key as the amount box's logic takes it; a null character for a key
// that is neither typed text nor one of Enter, Backspace and Esc.
QChar AmountEntryKey(const QKeyEvent *k) {
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QLatin1Char('\r');
    case Qt::Key_Backspace: return QLatin1Char('\b');
    case Qt::Key_Escape: return QChar(0x1B);
    default: break;
    }
    return TypedCharacter(k);
}

TfrmEntDlg::TfrmEntDlg(QWidget *parent, const QString &caption)
    : TTouchDialog(parent, S("frmEntDlg"), caption), m_entry(QString(), NumberWithDecimalPlaces) {
    imgKeyboard->setObjectName(S("imgTS_Keyboard"));
    // The panels are 16 narrower than the dialog: 8 on each side.
    layout()->setContentsMargins(8, 8, 8, 8);

    Panel7 = MakeRaisedPanel(this, S("Panel7"));
    auto *p7 = new QVBoxLayout(Panel7);
    p7->setContentsMargins(1, 1, 1, 1); // with the frame, Panel8 is 4 narrower
    Panel8 = MakeRaisedPanel(Panel7, S("Panel8"));
    auto *p8 = new QVBoxLayout(Panel8);
    Label1 = new QLabel(Panel8);
    Label1->setObjectName(S("Label1"));
    QFont prompt = Label1->font();
    prompt.setPointSize(prompt.pointSize() * 3 / 2);
    prompt.setBold(true);
    Label1->setFont(prompt);
    p8->addWidget(Label1);
    p7->addWidget(Panel8, 0, Qt::AlignHCenter);
    Body()->addWidget(Panel7, 0, Qt::AlignHCenter);

    LabelName1 = MakeContextLabel(this, S("LabelName1"));
    LabelName2 = MakeContextLabel(this, S("LabelName2"));
    LabelName3 = MakeContextLabel(this, S("LabelName3"));
    for (QLabel *l : {LabelName1, LabelName2, LabelName3}) Body()->addWidget(l);

    Panel5 = MakeRaisedPanel(this, S("Panel5"));
    auto *p5 = new QVBoxLayout(Panel5);
    p5->setContentsMargins(3, 3, 3, 3); // with the frame, the box is 8 narrower
    cedAmount = new QLineEdit(Panel5);
    cedAmount->setObjectName(S("cedAmount"));
    cedAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cedAmount->setContextMenuPolicy(Qt::NoContextMenu); // no paste around the key routine
    QFont amount = cedAmount->font();
    amount.setPointSize(amount.pointSize() * 3);
    amount.setBold(true);
    cedAmount->setFont(amount);
    cedAmount->installEventFilter(this);
    p5->addWidget(cedAmount, 0, Qt::AlignHCenter);
    Body()->addWidget(Panel5, 0, Qt::AlignHCenter);
    Body()->addStretch(1);

    bbtnok = new QPushButton(S("OK"), this);
    bbtnok->setObjectName(S("bbtnok"));
    bbtnClose = new QPushButton(S("Close"), this);
    bbtnClose->setObjectName(S("bbtnClose"));
    for (QPushButton *b : {bbtnok, bbtnClose}) {
        b->setAutoDefault(false);
        b->hide();
    }
    connect(bbtnok, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbtnClose, &QPushButton::clicked, this, &QDialog::reject);
    cedAmount->setFocus();
}

void TfrmEntDlg::SetAmount(const QString &text) {
    m_entry.SetText(text);
    ShowEntry();
}

QString TfrmEntDlg::Amount() const { return cedAmount->text(); }

// OK from the panel does not take the focus from the box, so the box is
// left here as well: an emptied amount is handed back as "0", never empty.
void TfrmEntDlg::OkClicked() {
    m_entry.Leave();
    m_entry.SetSelected(cedAmount->hasSelectedText());
    ShowEntry();
    bbtnok->click();
}
void TfrmEntDlg::CancelClicked() { bbtnClose->click(); }

void TfrmEntDlg::ShowEntry() { ShowAmountBox(cedAmount, m_entry); }

void ShowAmountBox(QLineEdit *box, const payment::TAmountEntry &entry) {
    box->setText(entry.Text());
    if (entry.Selected())
        box->selectAll();
    else
        box->setCursorPosition(int(box->text().size()));
}

void TfrmEntDlg::showEvent(QShowEvent *event) {
    TTouchDialog::showEvent(event);
    m_entry.Show();
    ShowEntry();
    cedAmount->setFocus();
}

void TfrmEntDlg::resizeEvent(QResizeEvent *event) {
    TTouchDialog::resizeEvent(event);
    const int w = width();
    Panel7->setFixedWidth(qMax(w - 16, 40));
    Panel8->setFixedWidth(qMax(w - 20, 36));
    Panel5->setFixedWidth(qMax(w - 16, 40));
    cedAmount->setFixedWidth(qMax(Panel5->width() - 8, 32));
}

bool TfrmEntDlg::eventFilter(QObject *watched, QEvent *event) {
    if (watched != cedAmount) return TTouchDialog::eventFilter(watched, event);
    return AmountBoxEvent(
        cedAmount, m_entry, event, [this] { ShowEntry(); }, [this] { OkClicked(); }, [this] { CancelClicked(); });
}

bool AmountBoxEvent(QLineEdit *box, payment::TAmountEntry &entry, QEvent *event, const std::function<void()> &show,
                    const std::function<void()> &accept, const std::function<void()> &cancel) {
    if (event->type() == QEvent::FocusOut) {
        entry.Leave();
        entry.SetSelected(false);
        show();
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto *k = static_cast<QKeyEvent *>(event);
    // Moving on with Tab leaves the box; every other key goes through the
    // amount routine or is dropped, so the box never holds what it did not
    // type itself.
    if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) return false;
    // Ctrl+A selects the whole amount: the next digit starts it afresh.
    if (k->matches(QKeySequence::SelectAll)) return false;
    const QChar key = AmountEntryKey(k);
    if (key.isNull()) return true;
    // A selection made with the mouse counts as the whole amount selected.
    entry.SetSelected(box->hasSelectedText());
    switch (entry.Key(key)) {
    case payment::TAmountEntry::TKeyResult::Accept: accept(); break;
    case payment::TAmountEntry::TKeyResult::Cancel: cancel(); break;
    case payment::TAmountEntry::TKeyResult::Typed: show(); break;
    case payment::TAmountEntry::TKeyResult::Refused: ui::Beep(); break;
    case payment::TAmountEntry::TKeyResult::Ignored: break;
    }
    return true;
}

bool InputAmountDlg(const QString &caption, const QString &prompt, QString &amount, const QString &line1,
                    const QString &line2, const QString &line3) {
    TfrmEntDlg dlg(nullptr, caption);
    dlg.Label1->setText(prompt);
    dlg.SetAmount(amount);
    dlg.LabelName1->setText(line1);
    dlg.LabelName2->setText(line2);
    dlg.LabelName3->setText(line3);
    if (dlg.exec() != QDialog::Accepted) return false;
    amount = dlg.Amount();
    return true;
}

bool TEntDlgAmountDialog::Ask(const payment::TAmountRequest &r, QString &amount) {
    return InputAmountDlg(r.Caption, r.Prompt, amount, r.Line1, r.Line2, r.Line3);
}

void InstallAmountEntryDialog() {
    static TEntDlgAmountDialog dialog;
    payment::InstallAmountDialog(dialog);
}
