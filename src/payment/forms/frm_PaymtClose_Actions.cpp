// The tender screen's actions: their shortcuts from the settings, the
// function bar, fast tender and foreign currency, the tax-exemption keys,
// the customer address and the Escape rule.
#include "payment/TenderActions.h"
#include "payment/forms/frm_PaymtClose.h"
#include "platform/Latin1.h"

#include "devices/PoleDisplay.h"
#include "payment/forms/dlg_MultiCurrencyTender.h"
#include "payment/forms/fm_ForCurN.h"
#include "payment/forms/frm_Deposit.h"
#include "platform/Errors.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"
#include "shell/DataRoutines.h"
#include "shell/ScreenFunctionKeys.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>

// Turns the table of tender actions into QActions and carries out what they ask. Shortcuts and the
// card terminal's button meet in RunAction, which does nothing unless the screen is ready for a
// payment, then tries a registered runner, a tax-exemption tag and the built-in names, in that
// order. The work runs inside Guarded, and paying steps end in ConcludeClick, leaving steps in
// btnCloseClick. The customer prompts and the multi-currency pick, which are not started through
// RunAction, follow the same pattern. Panel4 must exist before the actions are built.
void TfrmPaymtClose::BuildActions() {
    payment::TTenderKeys keys;
    if (SysSettings().Paths.KelvIniFile) {
        keys = payment::LoadTenderKeys(*SysSettings().Paths.KelvIniFile);
        // The card terminal's key shows only once the settings name the
        // tender keys.
        if (!keys.DefaultsWritten) m_useEdc = KelvBool(S("HARDWARE SETTING"), S("USE EDC"), false);
    }
    const auto &all = payment::TenderActions();
    for (size_t i = 0; i < all.size(); ++i) {
        const payment::TTenderAction &a = all[i];
        auto *act = new QAction(a.Caption, this);
        act->setObjectName(a.Name);
        act->setToolTip(a.Hint);
        // Stored shortcuts are matched by position, not by name: entry 3 belongs to the fourth
        // action of the table, so both must keep the same order. Without a settings file the list
        // is empty and each action takes its default key.
        const int stored = i < size_t(keys.Shortcuts.size())
                               ? keys.Shortcuts[int(i)]
                               : DefaultFunctionKey(payment::kTenderKeySection, a.Caption);
        const TShortcut sc = DecodeShortcut(stored);
        // An action without a shortcut is still created, as buttons and other callers can run it
        // by name.
        if (!sc.IsEmpty()) act->setShortcut(QKeySequence(sc.Combined()));
        // The shortcut works while the focus is in this dialog or one of its child widgets, not
        // from another window.
        act->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        const QString name = a.Name;
        connect(act, &QAction::triggered, this, [this, name] { RunAction(name); });
        addAction(act);
        m_actions << act;
    }

    // The card terminal's key on the function bar.
    TButton7 = new QPushButton(S("EDC"), Panel4);
    TButton7->setObjectName(S("TButton7"));
    TButton7->setFocusPolicy(Qt::NoFocus);
    if (auto *bar = qobject_cast<QHBoxLayout *>(Panel4->layout())) bar->insertWidget(2, TButton7);
    connect(TButton7, &QPushButton::clicked, this, [this] { RunAction(S("acPymtSelect_Customer")); });
    TButton7->setVisible(payment::FunctionBarFor(Links.EdcTerminalChecked, m_useEdc).Edc);

    // The wiring comes after the loop because Action() finds nothing until m_actions is filled.
    WireVoucherActions();
    WireDepositActions();
    WireDiscountActions();
    WireTouchKeys();
}

void TfrmPaymtClose::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Steps run in the order they were added. Qt also sends a show event when a minimised window
    // is restored, so a step must bear being run more than once for the same sale.
    for (const auto &step : m_showSteps) step();
}

void TfrmPaymtClose::AddActionRunner(const QString &name, std::function<void()> run) {
    // Checked in debug builds only. A runner under an unknown name would never run, since
    // RunAction looks the name up in the table first. A second runner for the same name replaces
    // the first.
    Q_ASSERT(payment::FindTenderAction(name));
    m_runners.insert(name, std::move(run));
}

// Names are compared with case, and the table's spelling varies: AcFastTender10 but
// acFastTender50. A wrong capital gives null.
QAction *TfrmPaymtClose::Action(const QString &name) const {
    for (QAction *a : m_actions)
        if (a->objectName() == name) return a;
    return nullptr;
}

void TfrmPaymtClose::RunAction(const QString &name) {
    // While a conclusion runs (or before the screen is ready) the actions
    // stay quiet.
    if (!m_screen.PaymentReady) return;
    const payment::TTenderAction *a = payment::FindTenderAction(name);
    if (!a) return;
    // A runner takes precedence over the branches below, so registering one for a built-in name
    // replaces the built-in work.
    if (const auto runner = m_runners.constFind(name); runner != m_runners.constEnd()) {
        // Runs a copy, so the function stays alive even if the step changes m_runners.
        const std::function<void()> run = *runner;
        Guarded(run);
        return;
    }
    // A tag other than zero marks a tax-exemption key, and the tag itself is the code to apply.
    if (a->Tag != 0) {
        Guarded([&] { TaxExemptKey(a->Tag, a->Caption, true); });
        return;
    }
    if (name == QLatin1String("acPymtConclude")) {
        // The button's enabled state is what stops a second conclusion from starting; a sale
        // without lines is not concluded either.
        if (BBtnConclude->isEnabled() && m_screen.SaleHasLines()) ConcludeClick();
    } else if (name == QLatin1String("AcFastTender5")) {
        FastTender(Currency(5));
    } else if (name == QLatin1String("AcFastTender10")) {
        FastTender(Currency(10));
    } else if (name == QLatin1String("acFastTender50")) {
        FastTender(Currency(50));
    } else if (name == QLatin1String("AcFastTender100")) {
        FastTender(Currency(100));
    } else if (name == QLatin1String("acForeignCurr")) {
        ForeignCurrencyKey();
    } else if (name == QLatin1String("acPymtSelect_Customer")) {
        CardTerminalKey();
    } else if (name == QLatin1String("acCustomerAddress")) {
        CustomerAddress(true);
    } else if (name == QLatin1String("acHelpScreen")) {
        m_salesScreen.HelpScreen();
        // The tender screen may be minimised or behind another window once the help call returns,
        // so it is brought back to the front.
        if (isMinimized()) showNormal();
        raise();
        activateWindow();
    }
    // acPymtViewRcpt does nothing; the deposit, suspend, discount, premium
    // and voucher actions are bound where they are built.
}

void TfrmPaymtClose::FastTender(Currency amount) {
    Guarded([&] {
        // Must come first: if the check fails, Guarded reports it and no payment is made.
        payment::RequirePositiveAmount(m_screen, S("Operation Not Allow !"));
        payment::FastTender(m_screen, amount, [this] {
            // Redrawn before the conclusion starts, so the cashier sees the tendered figures while
            // it runs.
            ShowState();
            ConcludeClick();
        });
    });
}

void TfrmPaymtClose::ForeignCurrencyKey() {
    Currency amount;
    bool ok = false;
    Guarded([&] {
        payment::RequirePositiveAmount(m_screen, S("Operation Not Allow !"));
        // An empty or unreadable typed amount opens the form with 0.00.
        const Currency due = m_screen.TypedAmountValue().value_or(Currency());
        Tfm_ForCurN form(this, m_sale, FormatFloat(S("0.00"), due.ToDouble()));
        if (form.exec() != QDialog::Accepted) return;
        QString text = form.ConvertedText();
        text.remove(QLatin1Char(','));
        amount = Currency::FromDouble(text.trimmed().toDouble(&ok));
    });
    // A cancelled form, a failed step or unreadable text leaves ok false, and zero or less is not
    // tendered. FastTender is called once the guard above has ended and makes its own check.
    if (ok && amount > Currency()) FastTender(amount);
}

void TfrmPaymtClose::CardTerminalKey() {
    Guarded([&] {
        // When no payment type has that caption, the selection fails and the amount is left as it
        // was.
        if (!m_screen.SelectCaption(m_screen.EdcPayTypeDesc)) return;
        m_screen.FillDueAmount();
    });
}

// Has no guard of its own; RunAction supplies it. The due amount is filled in again because the
// exemption can change what the customer owes.
void TfrmPaymtClose::TaxExemptKey(int code, const QString &caption, bool fromAction) {
    payment::ApplyTaxExemptKey(m_sale, code, caption, fromAction);
    m_screen.FillDueAmount();
}

// Returns true only after OK: a cancel and a reported failure both give false, and callers cannot
// tell them apart.
bool TfrmPaymtClose::CustomerAddress(bool fromAction) {
    bool accepted = false;
    Guarded([&] {
        if (fromAction && dmFBackEnd) dmFBackEnd->WriteAuditRoll(S("Login To Customer Address"));
        const bool bir = m_sale.Settings.EnableBir;
        // Has to be taken before the header is put into edit mode and the form opens, because a
        // cancel restores the customer's data from it.
        const payment::TCustomerAddressKeep keep = payment::TCustomerAddressKeep::Take(m_sale);
        TfrmDeposit form(this, m_sale, payment::CustomerModuleTaxNumbers());
        TDataSet &h = m_sale.tblSales;
        // A header already being edited or inserted is left in that state.
        if (h.State() == TDataSetState::dsBrowse) h.Edit();
        form.HideAmountAndRemarks();
        if (bir) {
            const QString kind = m_salesScreen.BirDiscountKind();
            form.ShowBirLayout(payment::PrepareCustomerInformation(m_sale, kind));
            form.SetCaption(S("Customer Information"));
            form.SetHeading(S("Customer Information"));
        } else {
            form.ShowAddressLayout(KelvBool(S("TAX"), S("START_GST_NO"), false));
            form.SetCaption(S("Customer Address"));
            form.SetHeading(S("Customer Address"));
        }
        // Both flags are cleared before the form opens, so an earlier answer does not carry over.
        // AddressCancelled is set again only by a cancel in BIR mode.
        m_conclusion.AddressCancelled = false;
        m_sale.InterStateSale = false;
        if (form.exec() == QDialog::Accepted) {
            accepted = true;
            if (KelvBool(S("FRONT POS SETTING"), S("ENABLE_INDIA_GST"), false)) {
                // The sale counts as inter-state by comparing the store's state code with the
                // customer's GST number, so this waits until the form has been accepted.
                const QString state = payment::GetStoreStateCode(h.FieldByName(S("SALES_STORE"))->AsString());
                m_sale.InterStateSale =
                    payment::IsInterStateGstNo(state, h.FieldByName(S("SALES_CUSTOMERGSTNO"))->AsString());
            }
            return;
        }
        keep.Restore(m_sale, bir);
        if (bir) m_conclusion.AddressCancelled = true;
    });
    return accepted;
}

// Decides whether to ask for the customer before payment. With BIR off, only a large amount
// prompts. With BIR on, a large amount prompts and ends the matter; otherwise the line checks
// decide. Only that last prompt closes the tender when it is not accepted; the large-amount
// prompts let the sale go on.
void TfrmPaymtClose::CustomerPrompts() {
    TDataSet &h = m_sale.tblSales;
    TDataSet &p = m_sale.tblsPymt;
    const QString rs = S("RECEIPT SETTING");
    m_conclusion.SwPwdLineFound = m_conclusion.DiplomatLineFound = false;
    const bool addressPrompt = KelvBool(rs, S("CUSTOMER ADDRESS PROMPT"), false);
    const double threshold = SysSettings().Paths.KelvIniFile
                                 ? SysSettings().Paths.KelvIniFile->ReadFloat(rs, S("CUSTOMER ADDRESS AMOUNT"), 500.0)
                                 : 500.0;
    // The limit itself counts: with the default of 500, a payment of 500.00 prompts and 499.99
    // does not. Without an active payment table there is no prompt.
    const bool large = p.Active() && p.FieldByName(S("PYMT_PAYAMT"))->AsFloat() >= threshold;
    if (!m_sale.Settings.EnableBir) {
        if (addressPrompt && large) CustomerAddress(false);
        return;
    }
    if (addressPrompt && large) {
        CustomerAddress(false);
        return;
    }
    if (!KelvBool(rs, S("PROMPT CUSTOMER INPUT"), true)) return;
    const bool swPwd = KelvBool(rs, S("PROMPT FOR SW/PWD INPUT"), true);
    const bool diplomat = KelvBool(rs, S("PROMPT FOR DIPLOMAT INPUT"), true);
    // With both settings off the lines are not searched, and the prompt below appears whatever the
    // sale holds.
    if (swPwd || diplomat) {
        TDataSet &lines = m_sale.TblSalesDtl;
        // Stops at the first line that qualifies, so at most one of the two flags is set. A line
        // with discount type CP sets SwPwdLineFound even if it would also pass the diplomat test.
        for (lines.First(); !lines.Eof(); lines.Next()) {
            const QString disc = lines.FieldByName(S("SDTL_DISCTYPE"))->AsString().trimmed();
            if (swPwd && (disc == QLatin1String("CP") || disc == QLatin1String("PP"))) {
                m_conclusion.SwPwdLineFound = true;
                break;
            }
            if (diplomat && lines.FieldByName(S("SDTL_TAXTYPE"))->AsString().trimmed() == QLatin1String("S") &&
                lines.FieldByName(S("SDTL_TAXABLEAMT2"))->AsCurrency() > Currency()) {
                m_conclusion.DiplomatLineFound = true;
                break;
            }
        }
        if (!m_conclusion.SwPwdLineFound && !m_conclusion.DiplomatLineFound) return;
        // The field can be written only while the header is being edited. The "-" is in place
        // before CustomerAddress opens its form.
        if (h.State() == TDataSetState::dsBrowse) h.Edit();
        h.FieldByName(S("SALES_OPENMEMB_CODE"))->SetAsString(S("-"));
    }
    m_conclusion.AddressCancelled = false;
    // A failure inside CustomerAddress also returns false and so leaves the tender.
    if (!CustomerAddress(false)) btnCloseClick();
}

void TfrmPaymtClose::EscapeKey() {
    // The decision below reads the sale's net amount, so without lines Escape does nothing.
    if (!m_screen.SaleHasLines()) return;
    // The balance is passed as the text shown in the edit, so the decision depends on the figures
    // on screen being current.
    const payment::TEscapeDecision d =
        payment::DecideEscape(m_sale.tblSales.FieldByName(S("SALES_NETSALES"))->AsCurrency(), DBEdBalance->text(),
                              m_screen.PaymentReady, m_conclusion.RefundAtTender, Links.RefundOnSingleItem);
    if (d.Close)
        btnCloseClick();
    else if (d.SwitchRefundOnly)
        m_salesScreen.SwitchRefundMode();
}

// The result can be dropped, as PickMultiCurrency itself arranges the closing after a cancelled
// pick.
void TfrmPaymtClose::ShowMultiCurrencyTotal() { PickMultiCurrency(); }

bool TfrmPaymtClose::PickMultiCurrency() {
    // Puts away the edit and note of an earlier pick first, so the plain total shows while the
    // dialog is open.
    DBEdAmt->show();
    DBEdit_MultiCurChange->hide();
    lblMultiCurNote->hide();
    Label4->setText(S("TOTAL"));
    bool picked = false;
    Guarded([&] {
        TdlgMultiCurrencyTender dlg(this, m_sale, m_screen.AmountText, m_devices);
        picked = dlg.exec() == QDialog::Accepted;
        if (picked) m_screen.MultiCurrencyPicked();
    });
    // A dialog that fails before it is accepted counts as cancelled too. The close is only queued,
    // so the caller receives false while the screen is still open and must stop by itself.
    if (!picked) {
        // Leaves the screen as Cancel does, once the step that asked for the
        // pick (showing the screen, a conclusion) has ended.
        QMetaObject::invokeMethod(
            this, [this] { btnCloseClick(); }, Qt::QueuedConnection);
    }
    return picked;
}
