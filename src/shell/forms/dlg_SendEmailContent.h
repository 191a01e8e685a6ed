#pragma once
// The dialog that mails one report or stock document: the message page
// ("From", "Send to", "Cc", "Subject", "Attachment" and the text, which may
// be edited before sending), the settings page (section "EMAIL" of
// Send_Email.ini) and the log of the send beside them. The screens that mail
// prepare the subject, the text file and the attachment in Send_Email.ini
// and open it with SendEmailContent.
#include "shell/ReportMail.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;

class TdlgSendEmailContent : public QDialog, private IReportMailLog {
    Q_OBJECT
public:
    // home: the folder of Send_Email.ini; documentCode: the document whose
    // recipients "Send to" shows (see TReportMail), empty for none.
    TdlgSendEmailContent(const QString &home, const QString &documentCode, QWidget *parent = nullptr);
    ~TdlgSendEmailContent() override;

    // The pages, without tabs.
    QStackedWidget *PageControl1 = nullptr;
    QWidget *tsMessage = nullptr;
    QWidget *tsSetting = nullptr;
    // The message page.
    QLineEdit *edtFrom = nullptr; // read-only: "Sender E-mail:"
    QLineEdit *edtSendTo = nullptr;
    QLineEdit *edtCc = nullptr;
    QLineEdit *edtSubject = nullptr;
    QLineEdit *edtAttachment = nullptr;
    QPlainTextEdit *mmoContent = nullptr;
    // The settings page.
    QLineEdit *edtUserAddress = nullptr;
    QLineEdit *edtUserName = nullptr;
    QLineEdit *edtServerSmtp = nullptr;
    QLineEdit *edtServerPort = nullptr;
    QLineEdit *edtServerTimeOut = nullptr;
    QComboBox *cbServerSecurity = nullptr; // item data: the "Server_Security" value
    QLineEdit *edtCaFile = nullptr;
    QLineEdit *edtLogonName = nullptr;
    QLineEdit *edtLogonPassword = nullptr; // masked
    QCheckBox *chkRequirePassword = nullptr;

    QPlainTextEdit *mmoLog = nullptr;
    QPushButton *Label7 = nullptr;  // "Setting"
    QPushButton *BitBtn2 = nullptr; // "Send"
    QPushButton *BitBtn3 = nullptr; // "Close"
    QToolButton *imgClose = nullptr;
    // Closes the dialog a second after a mail went out, so the cashier sees
    // the log's last line.
    QTimer *tmrClose = nullptr;

    void Label7Click();
    void BitBtn2Click();
    void BitBtn3Click();

    // True once the mail went out.
    bool Sent() const { return m_sent; }
    TReportMail &Mail() { return m_mail; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void AddMailLog(const QString &line) override;
    void Fill(const TReportMailFields &fields);
    TReportMailFields Fields() const;

    TReportMail m_mail;
    bool m_sent = false;
};

// Opens the dialog over parent for the document (see TdlgSendEmailContent)
// on Send_Email.ini of the program folder, "SEND_RESULT" set to "F" first,
// and waits for it to close. True when the mail went out ("SEND_RESULT" is
// then "T").
bool SendEmailContent(QWidget *parent, const QString &documentCode);
