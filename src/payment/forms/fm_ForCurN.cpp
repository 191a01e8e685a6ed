/*
 * Settles an amount due in a foreign currency, with the currency list keeping the focus and taking
 * the digit keys as the tendered amount. Row changes, clicks, keys and focus changes are handed to
 * m_logic, and ShowState then copies its texts and readiness back to the widgets. The rates are
 * read during construction, and a failure there is kept as a message for the note. OK hands the
 * sale's payment table to the logic and closes the dialog only when the logic accepts.
 */
#include "payment/forms/fm_ForCurN.h"

#include "platform/Errors.h"
#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"
#include "shell/DataRoutines.h"
#include "shell/u_SysUtil.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The rates, or none when the master cannot be read: the screen then shows
// why and OK stays off.
std::vector<payment::TExchangeRate> Rates(QString *failure) {
    // Only EPosError becomes a message; any other exception leaves through the constructor, and no
    // dialog comes into being.
    try {
        return payment::ReadExchangeRates();
    } catch (const EPosError &e) {
        *failure = e.Message();
        return {};
    }
}

// Without focus a click cannot draw the digit keys away from the list. The parent owns the field.
QLineEdit *ShownField(QWidget *parent, const char *name) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setContextMenuPolicy(Qt::NoContextMenu);
    e->setAlignment(Qt::AlignRight);
    return e;
}

} // namespace

Tfm_ForCurN::Tfm_ForCurN(QWidget *parent, TdmKELV &sale, const QString &dueText)
    : QDialog(parent), m_sale(sale), m_logic([this] {
          // Writing m_readFailure here works because the class declares it before m_logic. With
          // the two swapped, the string would not exist yet, and its own initialisation would
          // later lose the message.
          QString failure;
          auto rates = Rates(&failure);
          if (!failure.isEmpty()) m_readFailure = failure;
          return rates;
      }()),
      m_dueText(dueText) {
    setObjectName(QStringLiteral("fm_ForCurN"));
    setWindowTitle(QStringLiteral("Foreign Currency Settlement"));

    lbForCur = new QListWidget(this);
    lbForCur->setObjectName(QStringLiteral("lbForCur"));
    lbForCur->addItems(m_logic.Captions());
    lbForCur->installEventFilter(this);

    dbedTender = ShownField(this, "dbedTender");
    dbedRate = ShownField(this, "dbedRate");
    dbedConvert = ShownField(this, "dbedConvert");
    DBEdBalance = ShownField(this, "DBEdBalance");
    QFont big = dbedTender->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    for (QLineEdit *e : {dbedTender, dbedConvert, DBEdBalance}) e->setFont(big);
    // Only the list takes amounts; a click on a figure says so.
    for (QLineEdit *e : {dbedRate, dbedConvert, DBEdBalance}) e->installEventFilter(this);

    lblNote = new QLabel(this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);
    lblNote->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));

    bbtnok = new QPushButton(QStringLiteral("OK"), this);
    bbtnok->setObjectName(QStringLiteral("bbtnok"));
    // A click on a button must leave the focus in the list: coming back would be a new focus-in,
    // which eventFilter answers with a fresh proposal.
    bbtnok->setFocusPolicy(Qt::NoFocus);
    bbtnok->setAutoDefault(false);
    bbtnClose = new QPushButton(QStringLiteral("&Close"), this);
    bbtnClose->setObjectName(QStringLiteral("bbtnClose"));
    bbtnClose->setFocusPolicy(Qt::NoFocus);
    bbtnClose->setAutoDefault(false);
    connect(bbtnok, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(bbtnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto *figures = new QFormLayout;
    figures->addRow(QStringLiteral("Tender"), dbedTender);
    figures->addRow(QStringLiteral("Rate"), dbedRate);
    figures->addRow(QStringLiteral("Converted"), dbedConvert);
    figures->addRow(QStringLiteral("Amount Due"), DBEdBalance);
    auto *right = new QVBoxLayout;
    right->addLayout(figures);
    right->addWidget(lblNote);
    right->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtnok);
    buttons->addWidget(bbtnClose);
    right->addLayout(buttons);
    auto *main = new QHBoxLayout(this);
    main->addWidget(lbForCur, 1);
    main->addLayout(right, 1);
    resize(640, 320);

    m_logic.SetDueText(m_dueText);
    if (!m_logic.Empty()) lbForCur->setCurrentRow(0);
    // Connected after the first line is chosen: choosing it at creation is
    // no choice of the cashier's.
    connect(lbForCur, &QListWidget::currentRowChanged, this, [this](int row) { RowChosen(row); });
    // A click on the row that is already current changes no row, so this signal is what brings the
    // proposal back.
    connect(lbForCur, &QListWidget::itemClicked, this, [this] { Propose(); });
    ShowState();
    lbForCur->setFocus();
}

QString Tfm_ForCurN::ConvertedText() const { return dbedConvert->text(); }

void Tfm_ForCurN::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    m_logic.SetDueText(m_dueText);
    ShowState();
    lbForCur->setFocus();
}

void Tfm_ForCurN::Propose() {
    m_logic.Propose();
    ShowState();
}

// The figures are redrawn before the message box opens, so they already belong to the new row
// behind it. Qt reports row -1 when nothing is current, and that stays without a message.
void Tfm_ForCurN::RowChosen(int row) {
    const bool usable = m_logic.Select(row);
    ShowState();
    if (!usable && row >= 0) ui::ShowInfo(m_logic.Refusal());
}

void Tfm_ForCurN::ShowState() {
    const payment::TExchangeRate *r = m_logic.Current();
    dbedTender->setText(m_logic.TenderText());
    dbedRate->setText(r ? FormatFloat(SysSettings().Formats.CurPicture, r->Local) : QString());
    dbedConvert->setText(m_logic.ConvertedText());
    DBEdBalance->setText(m_logic.DueText());
    // The read failure is shown only while there are no currencies. Otherwise the note is blank
    // when the logic is ready and gives its refusal when not.
    lblNote->setText(m_readFailure.isEmpty() || !m_logic.Empty() ? (m_logic.Ready() ? QString() : m_logic.Refusal())
                                                                 : m_readFailure);
    bbtnok->setEnabled(m_logic.Ready());
}

// True means the key is used up. A digit is used up even when the logic turns it down, as the list
// would otherwise take it for its own type-to-search and could change the row. Key_7 gives
// Digit(7); arrow keys return false and move the row as usual.
bool Tfm_ForCurN::ListKey(int key) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        if (m_logic.Digit(key - Qt::Key_0)) ShowState();
        return true;
    }
    switch (key) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        m_logic.Erase();
        ShowState();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: OkClicked(); return true;
    default: return false;
    }
}

bool Tfm_ForCurN::eventFilter(QObject *watched, QEvent *event) {
    if (watched == lbForCur) {
        if (event->type() == QEvent::KeyPress) {
            // The numeric pad's digits come as the same keys with the keypad
            // modifier.
            if (ListKey(static_cast<QKeyEvent *>(event)->key())) return true;
        } else if (event->type() == QEvent::FocusIn) {
            // Coming back from a message box is no new visit of the list: the
            // amount typed so far stays.
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) Propose();
        }
        return QDialog::eventFilter(watched, event);
    }
    // Besides the list, only the three figures given this filter in the constructor get here.
    // dbedTender has no filter, so a click on it shows no message.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        ui::ShowInfo(QStringLiteral("Value Cannot Be Change Here !"));
        lbForCur->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Reached from the button and from Enter in the list. Enter does not look at the button by itself,
// so its enabled state, set by ShowState, is checked here.
void Tfm_ForCurN::OkClicked() {
    if (!bbtnok->isEnabled()) {
        // Enter on a currency that cannot be used, or with no currency.
        const QString why = !m_readFailure.isEmpty() && m_logic.Empty() ? m_readFailure : m_logic.Refusal();
        if (!why.isEmpty()) ui::ShowInfo(why);
        lbForCur->setFocus();
        return;
    }
    if (!m_logic.Accept(m_sale.tblsPymt)) {
        ShowState();
        lbForCur->setFocus();
        return;
    }
    // ConvertedText reads the field and not the logic, so the field must show the accepted state
    // before the caller gets control back.
    ShowState();
    accept();
}
