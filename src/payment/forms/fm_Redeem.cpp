// The redemption screen: layout, keys and the road from each key to the
// redemption's logic.
#include "payment/forms/fm_Redeem.h"

#include "payment/forms/fm_RedeemPymt.h"
#include "platform/Latin1.h"

#include "platform/Errors.h"
#include "platform/data/DataSetModel.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "payment/CrmChoice.h"
#include "shell/ScreenFunctionKeys.h"
#include "shell/DataRoutines.h"
#include "platform/forms/LookupComp.h"
#include "shell/u_SysUtil.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

namespace {

// Builds the tab-separated entries the lookup dialog takes: field M_CODE, width 10 and title CODE
// become "M_CODE\t10\tCODE", the form written out by hand for the customer list in BuildLayout.
QStringList Selected(const payment::TRedeemColumns &columns) {
    QStringList entries;
    for (const payment::TRedeemColumn &c : columns)
        entries << c.Field + QLatin1Char('\t') + QString::number(c.Width) + QLatin1Char('\t') + c.Title;
    return entries;
}

} // namespace

Tfm_Redeem::Tfm_Redeem(QWidget *parent, TdmKELV &sale)
    : QDialog(parent), m_sale(sale), m_logic(std::make_unique<payment::TRedemption>(sale, *this, m_devices)) {
    setObjectName(S("fm_Redeem"));
    setWindowTitle(S("Customer Redemption"));
    // The CRM program chosen for this sale, else the one the settings name.
    m_logic->Settings.CrmProgram = sale.CrmChosenPath.isEmpty()
                                       ? payment::CrmProgramPath(sale.Settings, SysSettings().Paths.AppPath)
                                       : sale.CrmChosenPath;
    // BuildLayout reads DefaultCode and Crm from the logic's settings, so the logic must exist by
    // now. Open comes before RefreshLines, which attaches the sale's point lines to the grid and
    // selects a row only if that table is active.
    BuildLayout();
    BuildActions();
    m_logic->Open();
    RefreshLines();
    if (parent) resize(parent->size());
}

// The dialog's optional goes back unchanged, so the caller has to handle the empty case.
std::optional<payment::TFastTrackPayment> Tfm_Redeem::FastTrack(Currency cashDue, double points) {
    return ShowFastTrackPayment(this, m_sale, cashDue, points);
}

// Any answer other than OK counts as a refusal.
bool Tfm_Redeem::ConfirmPosting() {
    return ui::MessageBox(S("Confirm Posting ?"), ui::MsgType::Confirmation, ui::mbOK | ui::mbCancel) == ui::mbOK;
}

// The line table belongs to the sale, while the model is a child of this form and is deleted
// later, by the QObject base. Detaching it here keeps it from holding on to the table while the
// form is taken apart.
Tfm_Redeem::~Tfm_Redeem() {
    if (m_lines) m_lines->SetDataSet(nullptr);
}

void Tfm_Redeem::BuildLayout() {
    const payment::TRedeemCode code = payment::RedeemLookupCode(m_logic->Settings.DefaultCode);
    auto *root = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    root->addLayout(left, 3);

    auto *custRow = new QHBoxLayout;
    lblCust = new QLabel(S("CUSTOMER"), this);
    lblCust->setObjectName(S("lblCust"));
    Label15 = new QLabel(S("RESET"), this);
    Label15->setObjectName(S("Label15"));
    // These two labels work as buttons: eventFilter answers a mouse release on either of them by
    // resetting the customer.
    for (QLabel *l : {lblCust, Label15}) {
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
    }
    lcdCust = new QLineEdit(this);
    lcdCust->setObjectName(S("lcdCust"));
    lcdCust->installEventFilter(this);
    Image2 = new QToolButton(this);
    Image2->setObjectName(S("Image2"));
    Image2->setText(S("..."));
    connect(Image2, &QToolButton::clicked, this, [this] {
        Guarded([this] {
            // FocusCustomerOrItem disables the customer field while items are being entered, and
            // the search button follows that state, so a customer cannot be swapped in that phase
            // without a reset.
            if (!lcdCust->isEnabled()) return;
            if (m_logic->Settings.Crm) {
                if (m_logic->SearchCrmCustomer()) ShowCustomer();
                return;
            }
            TLookupDialog list(this);
            list.LookupTable = &dmFCustomer->qryCustomerSdw;
            list.SetSelected({S("M_CODE\t10\tCODE"), S("M_DESC\t40\tNAME")});
            list.SetCaption(S("Customer"));
            if (!list.Execute(this)) return;
            // The chosen code takes the same road as a typed one, so loading, the panel and the
            // move to the item field stay in LoadCustomerKey alone.
            lcdCust->setText(list.ResultValue(S("M_CODE")).toString().trimmed());
            LoadCustomerKey();
        });
    });
    custRow->addWidget(lblCust);
    custRow->addWidget(lcdCust, 1);
    custRow->addWidget(Image2);
    custRow->addWidget(Label15);
    left->addLayout(custRow);

    auto *itemRow = new QHBoxLayout;
    lblSearch = new QLabel(code.Label, this);
    lblSearch->setObjectName(S("lblSearch"));
    lcdRedeem = new QLineEdit(this);
    lcdRedeem->setObjectName(S("lcdRedeem"));
    lcdRedeem->setPlaceholderText(S("Redeem Item Search"));
    lcdRedeem->installEventFilter(this);
    Image3 = new QToolButton(this);
    Image3->setObjectName(S("Image3"));
    Image3->setText(S("..."));
    connect(Image3, &QToolButton::clicked, this, [this] { ItemSearchImage(); });
    itemRow->addWidget(lblSearch);
    itemRow->addWidget(lcdRedeem, 1);
    itemRow->addWidget(Image3);
    left->addLayout(itemRow);

    auto *pointRow = new QHBoxLayout;
    lblPointCaption = new QLabel(S("Total point"), this);
    DBText1 = new QLabel(this);
    DBText1->setObjectName(S("DBText1"));
    edtPoint = new QLabel(this);
    edtPoint->setObjectName(S("edtPoint"));
    pointRow->addWidget(lblPointCaption);
    pointRow->addWidget(DBText1, 1);
    pointRow->addWidget(edtPoint, 1);
    left->addLayout(pointRow);
    // Both labels get the points in ShowCustomer, but just one of them is visible, depending on
    // the CRM setting.
    DBText1->setVisible(!m_logic->Settings.Crm);
    edtPoint->setVisible(m_logic->Settings.Crm);

    dbgRedeem = new QTableView(this);
    dbgRedeem->setObjectName(S("dbgRedeem"));
    dbgRedeem->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgRedeem->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgRedeem->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgRedeem->installEventFilter(this);
    m_lines = new TDataSetModel(this);
    // Only the code the lookup searches by is shown of the three codes.
    QList<TDataSetModel::Column> columns;
    for (const payment::TRedeemColumn &c : payment::WithoutOtherCodes(
             payment::RedeemLineColumns(SysSettings().Paths.AppPath), m_logic->Settings.DefaultCode))
        columns << TDataSetModel::Column{c.Field, c.Title, c.Width};
    m_lines->SetColumns(columns);
    dbgRedeem->setModel(m_lines);
    left->addWidget(dbgRedeem, 1);

    auto *keys = new QHBoxLayout;
    BitBtn1 = new QPushButton(S("Item VOID"), this);
    BitBtn1->setObjectName(S("BitBtn1"));
    BitBtn2 = new QPushButton(S("All VOID"), this);
    BitBtn2->setObjectName(S("BitBtn2"));
    bbtnok = new QPushButton(S("REDEEM"), this);
    bbtnok->setObjectName(S("bbtnok"));
    btnClose = new QToolButton(this);
    btnClose->setObjectName(S("btnClose"));
    btnClose->setText(S("X"));
    for (QPushButton *b : {BitBtn1, BitBtn2, bbtnok}) {
        b->setAutoDefault(false);
        // A click on these keys leaves the focus in the field or grid the cashier was using.
        b->setFocusPolicy(Qt::NoFocus);
        keys->addWidget(b);
    }
    keys->addWidget(btnClose);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ItemVoidKey(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { AllVoidKey(); });
    connect(bbtnok, &QPushButton::clicked, this, [this] { RedeemKey(); });
    // This calls the form's own reject, so the X button has to pass the logic's CanClose like the
    // other ways out.
    connect(btnClose, &QToolButton::clicked, this, [this] { reject(); });
    left->addLayout(keys);

    // The customer's panel: the local one, or the CRM's answer.
    auto *right = new QVBoxLayout;
    root->addLayout(right, 2);
    pnlCustomer = new QFrame(this);
    pnlCustomer->setObjectName(S("pnlCustomer"));
    auto *grid = new QGridLayout(pnlCustomer);
    // A caption (none: the line continues the one above) and its text.
    const auto localRow = [this, grid](const char *caption, const char *name) {
        // A new QGridLayout already reports one row, so the first line lands in row 1 and the next
        // in row 2. Row 0 stays empty and takes no space of its own.
        const int row = grid->rowCount();
        if (*caption) grid->addWidget(new QLabel(S(caption), pnlCustomer), row, 0);
        auto *text = new QLabel(pnlCustomer);
        text->setObjectName(S(name));
        grid->addWidget(text, row, 1);
        return text;
    };
    lblCustCode = localRow("Customer#", "lblCustCode");
    lblCustName = localRow("Name", "lblCustName");
    lblCustShortDesc = localRow("", "lblCustShortDesc");
    lblCustClass = localRow("Customer class", "lblCustClass");
    lblCustBirthday = localRow("Birthday", "lblCustBirthday");
    lblCustEmail = localRow("E-mail", "lblCustEmail");
    lblCustHPhone = localRow("H/Phone", "lblCustHPhone");
    lblCustAddr[0] = localRow("Address", "lblCustAddr1");
    lblCustAddr[1] = localRow("", "lblCustAddr2");
    lblCustAddr[2] = localRow("", "lblCustAddr3");
    lblCustIC = localRow("NRIC", "lblCustIC");
    lblCustFax = localRow("Fax", "lblCustFax");
    lblCustExpire = localRow("Expire date", "lblCustExpire");
    right->addWidget(pnlCustomer);
    pnlMirbleCust = new QFrame(this);
    pnlMirbleCust->setObjectName(S("pnlMirbleCust"));
    auto *crm = new QGridLayout(pnlMirbleCust);
    const auto crmRow = [this, crm](const char *caption, const char *name) {
        const int row = crm->rowCount();
        if (*caption) crm->addWidget(new QLabel(S(caption), pnlMirbleCust), row, 0);
        auto *edit = new QLineEdit(pnlMirbleCust);
        edit->setObjectName(S(name));
        // The CRM's answer is for reading only, and without focus these edits cannot interrupt the
        // entry of customer or items.
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        crm->addWidget(edit, row, 1);
        return edit;
    };
    edtCrmCode = crmRow("Customer#", "edtCrmCode");
    edtCrmName = crmRow("Name", "edtCrmName");
    edtCrmClass = crmRow("Customer class", "edtCrmClass");
    edtCrmBirthday = crmRow("Birthday", "edtCrmBirthday");
    edtCrmEmail = crmRow("E-mail", "edtCrmEmail");
    edtCrmPhone = crmRow("H/Phone", "edtCrmPhone");
    edtCrmAddr[0] = crmRow("Address", "edtCrmAddr1");
    for (int i = 1; i < 4; ++i)
        edtCrmAddr[i] = crmRow("", QStringLiteral("edtCrmAddr%1").arg(i + 1).toLatin1().constData());
    edtCrmIC = crmRow("NRIC", "edtCrmIC");
    edtCrmFax = crmRow("Fax", "edtCrmFax");
    edtCrmExpire = crmRow("Expire date", "edtCrmExpire");
    right->addWidget(pnlMirbleCust);
    right->addStretch();
    // Both panels stay hidden until ShowCustomer finds a customer and shows the one that fits the
    // CRM setting.
    pnlCustomer->hide();
    pnlMirbleCust->hide();
}

void Tfm_Redeem::BuildActions() {
    // Each key's shortcut is the one stored under its caption.
    const auto add = [this](const char *caption, std::function<void()> run) {
        auto *a = new QAction(S(caption), this);
        // Without an ini file, or without an entry for the caption, the value is 0. A shortcut
        // that decodes to empty leaves the action in place with no key.
        const int stored = SysSettings().Paths.KelvIniFile
                               ? SysSettings().Paths.KelvIniFile->ReadInteger(kFunctionKeySection, S(caption), 0)
                               : 0;
        const TShortcut key = DecodeShortcut(stored);
        if (!key.IsEmpty()) a->setShortcut(QKeySequence(key.Combined()));
        // While EnterItem is running m_busy is set, and a shortcut arriving then is dropped, so no
        // void or redemption starts in the middle of an entry. The function is captured by copy
        // because the parameter is gone once add returns.
        connect(a, &QAction::triggered, this, [this, run] {
            if (!m_busy) run();
        });
        addAction(a);
    };
    // The captions are also the ini keys, so rewording one loses the shortcut stored under it.
    // Tender runs the same RedeemKey as the REDEEM button, whose caption differs.
    add("Item VOID", [this] { ItemVoidKey(); });
    add("All VOID", [this] { AllVoidKey(); });
    add("Tender", [this] { RedeemKey(); });
    add("Help Screen", [] {});
}

// Callers that need an outcome set a flag to false beforehand and read it afterwards, so a failure
// inside counts as a no.
void Tfm_Redeem::Guarded(const std::function<void()> &run) { ui::RunReportingFailures(run); }

// A given code is loaded before anything is shown: if that fails, the screen never opens. On
// success the customer entry is hidden, which also makes FocusCustomerOrItem choose the item
// field. A blank code opens the screen with the customer still to be entered.
void Tfm_Redeem::ExecuteForCustomer(const QString &code) {
    if (!code.trimmed().isEmpty()) {
        bool loaded = false;
        Guarded([&] { loaded = m_logic->LoadCustomer(code); });
        if (!loaded) return;
        lcdCust->setText(code.trimmed());
        ShowCustomer();
        lblCust->hide();
        lcdCust->hide();
        Image2->hide();
    }
    FocusCustomerOrItem(true);
    exec();
}

void Tfm_Redeem::FocusCustomerOrItem(bool customerFirst) {
    // The argument is only a wish: a hidden field or a loaded customer sends the focus to the
    // items. isHidden is used since it tells whether the field itself was hidden; isVisible would
    // be false for the whole form before exec shows it.
    const bool customer = customerFirst && !lcdCust->isHidden() && !m_logic->HasCustomer();
    // Exactly one of the two fields is enabled, and this comes before setFocus, because a disabled
    // widget does not take the focus.
    lcdCust->setEnabled(customer);
    lcdRedeem->setEnabled(!customer);
    (customer ? lcdCust : lcdRedeem)->setFocus();
}

// Fills one panel and blanks the other, so no text of an earlier customer stays behind. Without a
// customer both panels are hidden, and the points read "0" in edtPoint and blank in DBText1.
void Tfm_Redeem::ShowCustomer() {
    const bool on = m_logic->HasCustomer();
    const QString points = on ? FormatFloat(S("#,0.00"), m_logic->Points()) : QString();
    DBText1->setText(points);
    edtPoint->setText(on ? points : S("0"));
    const payment::TRedeemCustomerPanel p = m_logic->CustomerPanel();
    const bool crm = m_logic->Settings.Crm;
    // The CRM's answer stands in front of the local panel.
    QLabel *local[] = {lblCustCode,  lblCustName,   lblCustShortDesc, lblCustClass, lblCustBirthday,
                       lblCustEmail, lblCustHPhone, lblCustIC,        lblCustFax,   lblCustExpire};
    // The three arrays are matched by position, so a new entry needs the same place in each. The
    // null at index 2 stands for the short description, which has no row in the CRM panel; the
    // loop skips it.
    QLineEdit *fromCrm[] = {edtCrmCode,  edtCrmName,  nullptr,  edtCrmClass, edtCrmBirthday,
                            edtCrmEmail, edtCrmPhone, edtCrmIC, edtCrmFax,   edtCrmExpire};
    const QString texts[] = {p.Code,  p.Name,   p.ShortDesc, p.CustomerClass, p.Birthday,
                             p.Email, p.HPhone, p.Nric,      p.Fax,           p.Expire};
    for (size_t i = 0; i < std::size(texts); ++i) {
        local[i]->setText(crm ? QString() : texts[i]);
        if (fromCrm[i]) fromCrm[i]->setText(crm ? texts[i] : QString());
    }
    // value gives an empty text past the end of the address, so a two-line address blanks the
    // rest. The local panel shows three lines and the CRM panel four.
    for (int i = 0; i < 3; ++i) lblCustAddr[i]->setText(crm ? QString() : p.Address.value(i));
    for (int i = 0; i < 4; ++i) edtCrmAddr[i]->setText(crm ? p.Address.value(i) : QString());
    pnlCustomer->setVisible(on && !crm);
    pnlMirbleCust->setVisible(on && crm);
}

void Tfm_Redeem::RefreshLines() {
    // The table object is the same at each call, so it is detached and attached again to make the
    // model take up the changed rows. The selection then goes back to the table's current row, if
    // it has one.
    m_lines->SetDataSet(nullptr);
    m_lines->SetDataSet(&m_sale.tblPointDtl);
    if (m_sale.tblPointDtl.Active() && !m_sale.tblPointDtl.IsEmpty()) {
        const int row = m_lines->CurrentRow();
        if (row >= 0) dbgRedeem->selectRow(row);
    }
}

void Tfm_Redeem::LoadCustomerKey() {
    Guarded([this] {
        // Enter in an empty field opens the local customer list through the search button, which
        // calls back here with the chosen code. With the CRM, the empty text goes on to the logic.
        if (lcdCust->text().trimmed().isEmpty() && !m_logic->Settings.Crm) {
            Image2->click();
            return;
        }
        if (m_logic->LoadCustomer(lcdCust->text())) {
            ShowCustomer();
            FocusCustomerOrItem(false);
        } else {
            // The refused text is selected, so the next input replaces it.
            lcdCust->setFocus();
            lcdCust->selectAll();
        }
    });
}

// Only puts the chosen code into the item field; entering it is left to ItemSearchImage. False
// means the list was left without a choice, and the field is then untouched.
bool Tfm_Redeem::PickFromList() {
    const payment::TRedeemCode code = payment::RedeemLookupCode(m_logic->Settings.DefaultCode);
    TLookupDialog list(this);
    list.LookupTable = &dmFCustomer->qryRedeemStk;
    list.SetSelected(Selected(payment::WithoutOtherCodes(payment::RedeemSearchColumns(SysSettings().Paths.AppPath),
                                                         m_logic->Settings.DefaultCode)));
    list.SetCaption(S("Redeem Item Search"));
    if (!list.Execute(this)) return false;
    // The value taken must be the code the lookup searches by; M_BARCODE stands in when no field
    // is set for it.
    const QString field = code.Field.isEmpty() ? S("M_BARCODE") : code.Field;
    lcdRedeem->setText(list.ResultValue(field).toString().trimmed());
    return true;
}

void Tfm_Redeem::ItemLookupKey() {
    // Enter starts without a remembered prefix, whereas the search button calls ItemSearchImage
    // directly and keeps one left from an earlier search.
    m_prefix.clear();
    ItemSearchImage();
}

void Tfm_Redeem::ItemSearchImage() {
    Guarded([this] {
        const payment::TRedeemLookup lookup = payment::ParseRedeemLookup(lcdRedeem->text());
        if (!lookup.Prefix.isEmpty()) m_prefix = lookup.Prefix;
        if (lookup.OpenSearch) {
            // Clearing first lets the result of PickFromList go unchecked: after a cancelled list
            // the field is still empty, and the next test returns. The prefix stays in m_prefix
            // and applies to the item picked.
            lcdRedeem->clear();
            PickFromList();
        }
        if (lcdRedeem->text().trimmed().isEmpty()) return;
        EnterItem();
    });
}

// Both helpers do their work in destructors, so the flag, the field, the prefix and the display
// are put right even when the logic throws. They run in reverse order: the screen is redrawn
// first, with m_busy still set, and then the flag falls. The exception itself goes on to Guarded
// in ItemSearchImage.
void Tfm_Redeem::EnterItem() {
    struct Busy {
        bool &flag;
        Busy(bool &f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    } busy{m_busy};
    struct Clear {
        Tfm_Redeem *form;
        ~Clear() {
            form->lcdRedeem->clear();
            form->m_prefix.clear();
            form->RefreshLines();
            form->ShowCustomer();
        }
    } clear{this};
    m_logic->EnterItem(lcdRedeem->text(), m_prefix);
}

void Tfm_Redeem::ResetCustomerKey() {
    Guarded([this] {
        // When the logic does not reset, the field, the panel and the focus stay as they are.
        if (!m_logic->ResetCustomer()) return;
        lcdCust->clear();
        ShowCustomer();
        FocusCustomerOrItem(true);
    });
}

void Tfm_Redeem::ItemVoidKey() {
    Guarded([this] {
        // Redrawn from a destructor, so lines and points match the logic's state after a failure
        // as well.
        struct Refresh {
            Tfm_Redeem *form;
            ~Refresh() {
                form->RefreshLines();
                form->ShowCustomer();
            }
        } refresh{this};
        // VoidItem takes no row, so the grid's row is first made the model's current one. With no
        // row chosen in the grid, the current row is left alone.
        const int row = dbgRedeem->currentIndex().isValid() ? dbgRedeem->currentIndex().row() : -1;
        if (row >= 0) m_lines->SetCurrentRow(row);
        m_logic->VoidItem();
    });
}

void Tfm_Redeem::AllVoidKey() {
    Guarded([this] {
        if (m_logic->VoidAll()) {
            // The lines are already gone, so the base reject is called directly and CanClose is
            // not asked again.
            m_closing = true;
            QDialog::reject();
        }
    });
}

void Tfm_Redeem::RedeemKey() {
    Guarded([this] {
        struct Refresh {
            Tfm_Redeem *form;
            ~Refresh() {
                // Runs after accept on success, when the redraw is skipped. If Conclude returns
                // false or fails, the screen stays open and shows the lines as they now are.
                if (!form->m_closing) form->RefreshLines();
            }
        } refresh{this};
        if (m_logic->Conclude()) {
            m_closing = true;
            accept();
        }
    });
}

// Escape, the X button and closing the window end up here. CanClose decides, and a failure while
// asking keeps the screen open. Once m_closing is set, the call goes straight through.
void Tfm_Redeem::reject() {
    if (m_closing) {
        QDialog::reject();
        return;
    }
    bool close = false;
    Guarded([&] { close = m_logic->CanClose(); });
    if (!close) return;
    m_closing = true;
    QDialog::reject();
}

void Tfm_Redeem::keyPressEvent(QKeyEvent *event) {
    // Enter never closes the screen; the lookups take it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    // The other keys keep QDialog's handling, so Escape leads to reject and its question.
    QDialog::keyPressEvent(event);
}

bool Tfm_Redeem::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonRelease && (watched == lblCust || watched == Label15)) {
        ResetCustomerKey();
        return true;
    }
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto *k = static_cast<QKeyEvent *>(event);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (watched == lcdCust && enter) {
        LoadCustomerKey();
        return true;
    }
    if (watched == lcdRedeem && enter) {
        // Enter is used up even while an entry is running, so a second press cannot enter the item
        // twice.
        if (!m_busy) ItemLookupKey();
        return true;
    }
    if (watched == lcdRedeem && k->key() == Qt::Key_Down) {
        dbgRedeem->setFocus();
        return true;
    }
    // Only plus and minus on the numeric pad change the quantity, by 1 or -1; the same signs on
    // the main keyboard go on to the grid.
    if (watched == dbgRedeem && (k->modifiers() & Qt::KeypadModifier) &&
        (k->key() == Qt::Key_Plus || k->key() == Qt::Key_Minus)) {
        const int row = dbgRedeem->currentIndex().isValid() ? dbgRedeem->currentIndex().row() : -1;
        Guarded([&] {
            if (row >= 0) m_lines->SetCurrentRow(row);
            m_logic->ChangeQty(k->key() == Qt::Key_Plus ? 1 : -1);
        });
        // Redrawn outside Guarded, as a quantity change alters both the lines and the customer's
        // points on display.
        RefreshLines();
        ShowCustomer();
        return true;
    }
    // Escape in the grid steps back to entry instead of closing the screen: to the item field when
    // a customer is loaded, otherwise to the customer field if it is not hidden.
    if (watched == dbgRedeem && k->key() == Qt::Key_Escape) {
        FocusCustomerOrItem(true);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
