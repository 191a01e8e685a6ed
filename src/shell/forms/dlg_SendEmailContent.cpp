/*
 * Lets the cashier check and send one mail, with a message page, a settings page and a running log
 * side by side. Data makes a round trip: m_mail.Load supplies the fields, Fill puts them into the
 * widgets, Fields collects them again and BitBtn2Click gives them to m_mail.Send. A successful
 * send sets m_sent and starts tmrClose, which closes the dialog. SendEmailContent wraps this for
 * callers, clearing the stored result before the dialog runs and returning whether the mail went
 * out.
 */
#include "shell/forms/dlg_SendEmailContent.h"

#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/ui/UiService.h"
#include "shell/forms/frm_MainMenu.h"
#include "shell/u_SysUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLineEdit *Edit(QWidget *parent, const char *name) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(S(name));
    return e;
}

// Auto-default is off so that Enter in one of the line edits does not press Send or Close.
QPushButton *Button(QWidget *parent, const char *name, const char *caption) {
    auto *b = new QPushButton(S(caption), parent);
    b->setObjectName(S(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// m_mail receives the dialog itself before any widget exists. Whatever reaches back into the
// dialog, as AddMailLog does to mmoLog, must wait until the constructor has built the widgets,
// which is why Load comes near the end.
TdlgSendEmailContent::TdlgSendEmailContent(const QString &home, const QString &documentCode, QWidget *parent)
    : QDialog(parent), m_mail(QDir(home).filePath(S("Send_Email.ini")), documentCode, *this) {
    setObjectName(S("dlgSendEmailContent"));
    setWindowTitle(S("Send E-mail"));
    setWindowFlag(Qt::FramelessWindowHint, true);

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(S("PageControl1"));

    tsMessage = new QWidget(PageControl1);
    tsMessage->setObjectName(S("tsMessage"));
    edtFrom = Edit(tsMessage, "edtFrom");
    // Display only: the sender's address is edited on the settings page in edtUserAddress, which
    // is also the field that Fields reads.
    edtFrom->setReadOnly(true);
    edtFrom->setFocusPolicy(Qt::NoFocus);
    edtSendTo = Edit(tsMessage, "edtSendTo");
    edtCc = Edit(tsMessage, "edtCc");
    edtSubject = Edit(tsMessage, "edtSubject");
    edtAttachment = Edit(tsMessage, "edtAttachment");
    mmoContent = new QPlainTextEdit(tsMessage);
    mmoContent->setObjectName(S("mmoContent"));
    auto *message = new QFormLayout;
    message->addRow(S("From"), edtFrom);
    message->addRow(S("Send to"), edtSendTo);
    message->addRow(S("Cc"), edtCc);
    message->addRow(S("Subject"), edtSubject);
    message->addRow(S("Attachment"), edtAttachment);
    auto *messagePage = new QVBoxLayout(tsMessage);
    messagePage->addLayout(message);
    messagePage->addWidget(mmoContent, 1);

    tsSetting = new QWidget(PageControl1);
    tsSetting->setObjectName(S("tsSetting"));
    edtUserAddress = Edit(tsSetting, "edtUserAddress");
    edtUserName = Edit(tsSetting, "edtUserName");
    edtServerSmtp = Edit(tsSetting, "edtServerSmtp");
    edtServerPort = Edit(tsSetting, "edtServerPort");
    edtServerTimeOut = Edit(tsSetting, "edtServerTimeOut");
    cbServerSecurity = new QComboBox(tsSetting);
    cbServerSecurity->setObjectName(S("cbServerSecurity"));
    // The second argument is the value that Fill looks up and Fields returns; the caption is for
    // display. Fill converts the setting to upper case before searching, so values added here must
    // be in upper case to be found.
    cbServerSecurity->addItem(S("By the server's name"), QString());
    cbServerSecurity->addItem(S("None"), S("NONE"));
    cbServerSecurity->addItem(S("SSL (TLS from the connect)"), S("SSL"));
    cbServerSecurity->addItem(S("STARTTLS"), S("STARTTLS"));
    edtCaFile = Edit(tsSetting, "edtCaFile");
    edtCaFile->setPlaceholderText(S("the system's certificates"));
    edtLogonName = Edit(tsSetting, "edtLogonName");
    edtLogonPassword = Edit(tsSetting, "edtLogonPassword");
    edtLogonPassword->setEchoMode(QLineEdit::Password);
    chkRequirePassword = new QCheckBox(S("Require Password Authentication"), tsSetting);
    chkRequirePassword->setObjectName(S("chkRequirePassword"));
    auto *settings = new QFormLayout(tsSetting);
    settings->addRow(S("Sender E-mail:"), edtUserAddress);
    settings->addRow(S("Sender Name:"), edtUserName);
    settings->addRow(S("Outgoing mail Server (SMTP):"), edtServerSmtp);
    settings->addRow(S("Outgoing mail Server (Port):"), edtServerPort);
    settings->addRow(S("Outgoing mail Server (TimeOut):"), edtServerTimeOut);
    settings->addRow(S("Secure Connection:"), cbServerSecurity);
    settings->addRow(S("Certificate File (CA):"), edtCaFile);
    settings->addRow(S("User Name:"), edtLogonName);
    settings->addRow(S("Password:"), edtLogonPassword);
    settings->addRow(QString(), chkRequirePassword);

    PageControl1->addWidget(tsMessage);
    PageControl1->addWidget(tsSetting);
    PageControl1->setCurrentWidget(tsMessage);

    mmoLog = new QPlainTextEdit(this);
    mmoLog->setObjectName(S("mmoLog"));
    mmoLog->setReadOnly(true);
    mmoLog->setFocusPolicy(Qt::NoFocus);

    imgClose = new QToolButton(this);
    imgClose->setObjectName(S("imgClose"));
    imgClose->setText(S("X"));
    imgClose->setFocusPolicy(Qt::NoFocus);
    auto *title = new QLabel(S("Send E-mail"), this);
    title->setStyleSheet(S("QLabel{font-weight:bold}"));
    Label7 = Button(this, "Label7", "Setting");
    Label7->setFlat(true);
    BitBtn2 = Button(this, "BitBtn2", "Send");
    BitBtn3 = Button(this, "BitBtn3", "Close");

    auto *top = new QHBoxLayout;
    top->addWidget(imgClose);
    top->addWidget(title, 1);
    top->addWidget(Label7);
    auto *middle = new QHBoxLayout;
    middle->addWidget(PageControl1, 3);
    middle->addWidget(mmoLog, 2);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(BitBtn2);
    bottom->addWidget(BitBtn3);
    auto *root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addLayout(middle, 1);
    root->addLayout(bottom);

    tmrClose = new QTimer(this);
    tmrClose->setObjectName(S("tmrClose"));
    // Fires once, a second after a successful send, leaving the last log lines readable for that
    // time before accept closes the dialog.
    tmrClose->setSingleShot(true);
    tmrClose->setInterval(1000);

    // Keeps the From line of the message page in step with every edit of the address on the
    // settings page.
    connect(edtUserAddress, &QLineEdit::textChanged, edtFrom, &QLineEdit::setText);
    connect(Label7, &QPushButton::clicked, this, [this] { Label7Click(); });
    // Qt does not support exceptions leaving a slot, so the send runs inside RunReportingFailures,
    // unlike the simple page and close handlers.
    connect(BitBtn2, &QPushButton::clicked, this, [this] { ui::RunReportingFailures([this] { BitBtn2Click(); }); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(imgClose, &QToolButton::clicked, this, [this] { BitBtn3Click(); });
    connect(tmrClose, &QTimer::timeout, this, &QDialog::accept);

    Fill(m_mail.Load());
    // The dialog opens without its text so the cashier reads why; a send is
    // refused with the same reason.
    if (!m_mail.BodyProblem().isEmpty()) mmoLog->appendPlainText(MailLogLine(S("- ") + m_mail.BodyProblem()));
}

TdlgSendEmailContent::~TdlgSendEmailContent() = default;

// The counterpart of Fields: a value added to TReportMailFields needs a line in both, or it is
// lost between Load and Send.
void TdlgSendEmailContent::Fill(const TReportMailFields &f) {
    edtUserAddress->setText(f.UserAddress);
    edtFrom->setText(f.UserAddress);
    edtUserName->setText(f.UserName);
    edtServerSmtp->setText(f.ServerSmtp);
    edtServerPort->setText(f.ServerPort);
    edtServerTimeOut->setText(f.ServerTimeOut);
    // Makes the lookup indifferent to case and outer blanks: " ssl " becomes "SSL" and selects the
    // third entry, index 2.
    const QString security = f.ServerSecurity.trimmed().toUpper();
    int index = cbServerSecurity->findData(security);
    if (index < 0) {
        // A value written by hand that names no security stays visible, so
        // the send can say what is wrong with it.
        cbServerSecurity->addItem(f.ServerSecurity.trimmed(), f.ServerSecurity.trimmed());
        // The added entry is the last one: with the four fixed entries, a value such as "abc"
        // lands at index 4. Its data keeps the original spelling, so Fields returns "abc" and not
        // "ABC".
        index = cbServerSecurity->count() - 1;
    }
    cbServerSecurity->setCurrentIndex(index);
    edtCaFile->setText(f.CaFile);
    edtLogonName->setText(f.LogonName);
    edtLogonPassword->setText(f.LogonPassword);
    chkRequirePassword->setChecked(f.RequirePassword);
    edtSendTo->setText(f.Recipients);
    edtCc->setText(f.Cc);
    edtSubject->setText(f.Subject);
    edtAttachment->setText(f.Attachment);
    mmoContent->setPlainText(f.Body);
}

// Reads the widgets as they stand, without trimming or checking; port and timeout remain text.
// Since Send gets this result, edits on the settings page count for the very next send.
TReportMailFields TdlgSendEmailContent::Fields() const {
    TReportMailFields f;
    f.UserAddress = edtUserAddress->text();
    f.UserName = edtUserName->text();
    f.ServerSmtp = edtServerSmtp->text();
    f.ServerPort = edtServerPort->text();
    f.ServerTimeOut = edtServerTimeOut->text();
    // Takes the entry's data, because the captions are wording for the cashier and not setting
    // values.
    f.ServerSecurity = cbServerSecurity->currentData().toString();
    f.CaFile = edtCaFile->text();
    f.LogonName = edtLogonName->text();
    f.LogonPassword = edtLogonPassword->text();
    f.RequirePassword = chkRequirePassword->isChecked();
    f.Recipients = edtSendTo->text();
    f.Cc = edtCc->text();
    f.Subject = edtSubject->text();
    f.Attachment = edtAttachment->text();
    f.Body = mmoContent->toPlainText();
    return f;
}

void TdlgSendEmailContent::showEvent(QShowEvent *event) {
    // As large as the main menu, over the window it was opened from when
    // there is no menu (a screen run on its own, a test).
    QWidget *over = frmMainMenu;
    // The parent may be a control inside a form, so its top-level window is taken, whose geometry
    // is in screen coordinates as setGeometry needs here.
    if (!over && parentWidget()) over = parentWidget()->window();
    // The dialog may already be the active window itself; copying its own geometry would achieve
    // nothing.
    if (!over && QApplication::activeWindow() != this) over = QApplication::activeWindow();
    if (over) setGeometry(over->geometry());
    // The size is set before the base class handles the event, so the dialog appears at its final
    // place.
    QDialog::showEvent(event);
}

// Clicks and keys are held back while events run here, so neither Send nor Close can be triggered
// from inside a running send; they are delivered once it is over.
void TdlgSendEmailContent::AddMailLog(const QString &line) {
    mmoLog->appendPlainText(line);
    // The send blocks while it talks to the server: each step is shown
    // before the next one starts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TdlgSendEmailContent::Label7Click() {
    PageControl1->setCurrentWidget(PageControl1->currentWidget() == tsMessage ? tsSetting : tsMessage);
}

void TdlgSendEmailContent::BitBtn2Click() {
    // Sending works from the message page only, so the recipient and text are in view. m_sent is
    // never reset to false after a success, which blocks a second mail during the second before
    // the dialog closes.
    if (PageControl1->currentWidget() != tsMessage || m_sent) return;
    // Returns before the log is cleared, so an empty recipient leaves earlier lines readable.
    if (edtSendTo->text().trimmed().isEmpty()) return;
    mmoLog->clear();
    // Disabled before the send starts, since the events processed by AddMailLog then paint the
    // button grey while the server is being contacted.
    BitBtn2->setEnabled(false);
    // On false the button comes back and the log stays, so the cashier can read the reason,
    // correct a field and try again.
    m_sent = m_mail.Send(Fields());
    if (m_sent)
        tmrClose->start();
    else
        BitBtn2->setEnabled(true);
}

// Closing this way during the second after a successful send still counts as sent, because
// SendEmailContent asks Sent() and ignores the result of exec.
void TdlgSendEmailContent::BitBtn3Click() { reject(); }

bool SendEmailContent(QWidget *parent, const QString &documentCode) {
    // Declared outside the lambda and set after exec, so a failure while the dialog is being built
    // or run leaves the answer false.
    bool sent = false;
    ui::RunReportingFailures([&] {
        TdlgSendEmailContent dlg(SysSettings().Paths.AppPath, documentCode, parent);
        // A "T" left by an earlier mail must not stand for this one.
        dlg.Mail().WriteSendResult(false);
        dlg.exec();
        sent = dlg.Sent();
    });
    return sent;
}
