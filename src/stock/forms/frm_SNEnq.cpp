/*
 * Collects the inputs of a serial number enquiry, runs it and shows the answer in a read-only
 * grid. The chosen type decides which inputs are enabled, and that in turn decides where Enter
 * moves and when it runs the enquiry. The grid's model reads directly from the query held by the
 * enquiry object, so the model is detached before that query is run again or cleared.
 */
#include "stock/forms/frm_SNEnq.h"

#include "devices/TillContext.h"
#include "platform/clock/Clock.h"
#include "platform/data/DataSetModel.h"
#include "shell/u_SysUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace {

QString Se(const char *s) { return QString::fromLatin1(s); }

} // namespace

TfrmSNEnq::TfrmSNEnq(const TTillContext &till, QWidget *parent)
    : TTouchDialog(parent, Se("frmSNEnq"), Se("Serial Number Enquiry")), m_enquiry(till) {
    auto *inputs = new QFormLayout;
    cbEnquiry = new QComboBox(this);
    cbEnquiry->setObjectName(Se("cbEnquiry"));
    // The index in this list is used as the enquiry type, so its order must match constants such
    // as sePeriodicSales and seMovement.
    cbEnquiry->addItems(SerialEnquiryTypes());
    cbEnquiry->setEditable(false);
    inputs->addRow(Se("Enquiry"), cbEnquiry);
    edCode = new QLineEdit(this);
    edCode->setObjectName(Se("edCode"));
    inputs->addRow(Se("Sku Code"), edCode);
    edSerial = new QLineEdit(this);
    edSerial->setObjectName(Se("edSerial"));
    inputs->addRow(Se("Serial No."), edSerial);
    auto *dates = new QHBoxLayout;
    deFrom = new QDateEdit(this);
    deFrom->setObjectName(Se("deFrom"));
    deTo = new QDateEdit(this);
    deTo->setObjectName(Se("deTo"));
    for (QDateEdit *d : {deFrom, deTo}) {
        d->setDisplayFormat(Se("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        d->setDate(Clock::Today());
    }
    dates->addWidget(deFrom);
    dates->addWidget(new QLabel(Se("To"), this));
    dates->addWidget(deTo);
    dates->addStretch(1);
    inputs->addRow(Se("Date Range"), dates);
    Body()->addLayout(inputs);

    // The store range, the customer, the date box and the code kind keep
    // the values they are given here.
    pnlHidden = new QWidget(this);
    pnlHidden->setObjectName(Se("pnlHidden"));
    auto *hidden = new QHBoxLayout(pnlHidden);
    const QString store = till.System.StoreCode;
    edStoreFrom = new QLineEdit(store, pnlHidden);
    edStoreTo = new QLineEdit(store, pnlHidden);
    edCustomer = new QLineEdit(pnlHidden);
    chkDate = new QCheckBox(pnlHidden);
    chkDate->setChecked(true);
    chkDate->setEnabled(false);
    cbCodeKind = new QComboBox(pnlHidden);
    cbCodeKind->addItems({Se("PLU CODE"), Se("BAR CODE"), Se("ALU CODE")});
    cbCodeKind->setCurrentIndex(0);
    for (QWidget *w : std::initializer_list<QWidget *>{edStoreFrom, edStoreTo, edCustomer, chkDate, cbCodeKind})
        hidden->addWidget(w);
    pnlHidden->hide();
    Body()->addWidget(pnlHidden);

    dbgEnqSN = new QTableView(this);
    dbgEnqSN->setObjectName(Se("dbgEnqSN"));
    dbgEnqSN->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgEnqSN->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Keeps the grid out of the focus chain, so Enter steps through the inputs only.
    dbgEnqSN->setFocusPolicy(Qt::NoFocus);
    m_model = new TDataSetModel(this);
    dbgEnqSN->setModel(m_model);
    Body()->addWidget(dbgEnqSN, 1);

    // Connected after the list was filled, because ApplyType uses widgets that did not exist at
    // that point. The direct call below sets the first state.
    connect(cbEnquiry, &QComboBox::currentIndexChanged, this, [this] { ApplyType(); });
    for (QWidget *w : std::initializer_list<QWidget *>{cbEnquiry, edCode, edSerial, deFrom, deTo})
        w->installEventFilter(this);
    ApplyType();
    cbEnquiry->setFocus();
}

TfrmSNEnq::~TfrmSNEnq() {
    // The enquiry member is destroyed before the model, which is a child widget object of the
    // dialog, so the model must let go of the query first.
    m_model->SetDataSet(nullptr);
    m_enquiry.Clear();
}

void TfrmSNEnq::ShowEnquiry(const TTillContext &till, QWidget *parent) {
    TfrmSNEnq form(till, parent);
    form.exec();
}

// Enables the inputs the chosen type uses. Disabled date fields are skipped by focusNextChild, and
// eventFilter reads their state to find the last input.
void TfrmSNEnq::ApplyType() {
    const int type = cbEnquiry->currentIndex();
    const bool periodic = type == sePeriodicSales;
    deFrom->setEnabled(periodic);
    deTo->setEnabled(periodic);
    chkDate->setEnabled(false);
    edCustomer->setEnabled(type != seMovement);
}

void TfrmSNEnq::ShowAnswerColumns() {
    // Uses the type of the answer rather than the combo box, which may have been changed since the
    // run.
    const QList<TSerialColumn> answer = SerialAnswerColumns(m_enquiry.AnswerType());
    QList<TDataSetModel::Column> columns;
    for (const TSerialColumn &c : answer) columns.append({c.Field, c.Title, c.Width});
    m_model->SetColumns(columns);
    const int digit = dbgEnqSN->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int i = 0; i < answer.size(); ++i) {
        dbgEnqSN->setColumnHidden(i, !answer[i].Shown);
        // Widths are given in characters: a width of 10 with a 7 pixel digit gives 10 * 7 + 8 = 78
        // pixels.
        dbgEnqSN->setColumnWidth(i, digit * answer[i].Width + 8);
    }
}

void TfrmSNEnq::RunEnquiry() {
    TSerialRequest r;
    r.Type = cbEnquiry->currentIndex();
    r.Code = edCode->text();
    r.Serial = edSerial->text();
    r.StoreFrom = edStoreFrom->text();
    r.StoreTo = edStoreTo->text();
    // The customer is left out for a movement enquiry, matching the disabled input.
    r.Customer = r.Type == seMovement ? QString() : edCustomer->text();
    r.DateFrom = deFrom->date();
    r.DateTo = deTo->date();
    // The screen leaves this box ticked, so the flag is true even for types whose date fields are
    // disabled.
    r.UseDates = chkDate->isChecked();
    // A blank entry leaves the last answer in the grid.
    if (!SerialRequestComplete(r)) {
        m_enquiry.Run(r);
        return;
    }
    m_model->SetDataSet(nullptr);
    // After a failed run the grid stays empty, since the model was detached above.
    if (!m_enquiry.Run(r)) return;
    m_model->SetDataSet(&m_enquiry.qryEnqSN);
    ShowAnswerColumns();
}

// Enter acts as a step to the next input and runs the enquiry from the last one. With dates
// enabled, Enter in the serial number moves on to the From date and the To date runs it; with
// dates disabled, the serial number runs it.
bool TfrmSNEnq::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress) return TTouchDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return TTouchDialog::eventFilter(watched, event);
    const bool datesOn = deFrom->isEnabled();
    if (watched == deTo || (watched == edSerial && !datesOn)) {
        RunEnquiry();
    } else {
        focusNextChild();
    }
    // The key is consumed here, so it does not also reach the dialog and trigger its own Enter
    // handling.
    return true;
}
