#pragma once
// The mail-out of report files: whoever wants a report mailed writes it into
// the mail-out folder, and a run sends every file there as one message each
// to the addresses of Kelv.ini [SEND_MAIL], then moves the sent ones into
// the folder's "Sent" subfolder. The day end, after writing the HTML copy of
// its reading, and the main menu's scheduled e-mail start it.
//
// The SMTP layer and the security rule are the report mail dialog's
// (shell/ReportMail.h); [SEND_MAIL] takes two keys of this system's own beside the
// others:
// - "Server_Security": "NONE", "SSL" (TLS from the connect) or "STARTTLS";
//   empty or missing: the public mail providers TLS from the connect, any
//   other server plainly. The password is never sent over a plain
//   connection: such a run sends nothing and says why.
// - "CA_File": certificates the server's is checked against (a path taken
//   against the program folder when relative); empty: the system's store.
// There is no built-in account: without "SMTP" nothing is sent.
//
// A file that could not be sent stays in the folder and goes with the next
// run. A sent file goes to "Sent/<yyyy-MM-dd>" under a name free there.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

class IClosingProgress;
class TIniFile;

struct TMailOutSettings {
    QString server; // "SMTP"
    QString port;   // "SMTP_PORT", as written
    QString userName, password;
    bool logon = false; // "REQUIRE_PASSWORD_AUTHENTICATION" exactly "T"
    QString security;   // "Server_Security"
    QString caFile;     // "CA_File", a full path or empty
    QString email, name;
    QString sendTo, sendCc, sendBcc;
    QString timeOut; // "TIME_OUT" seconds, as written
    QString folder;  // "DATE_FILE", a full path
};

// [SEND_MAIL] of Kelv.ini, read at each run; home: the program's home
// folder, whose Data/SendMail is the folder without a setting.
TMailOutSettings ReadMailOutSettings(const TIniFile &kelv, const QString &home);

// Where a run's lines go, each shown before the next step starts.
class IMailOutStatus {
public:
    virtual ~IMailOutStatus() = default;
    virtual void AddStatusLine(const QString &line) = 0;
};

struct TMailOutResult {
    int sent = 0;
    // The files that stay for the next run, and why, one line each; also
    // the reason nothing at all was tried (no server, a setting refused).
    QStringList failures;
};

// Sends every file of the mail-out folder, one message and one connection
// each: a file whose text is HTML (the day end's copy) as HTML, any other as
// plain text with its lines as they are. The subject is the file's name
// without its last four characters (the ".txt"). Raises EPosError "Cannot
// create " + the folder when the folder or its "Sent" cannot be made;
// nothing is sent then.
//
// Each connection tells itself in the lines: "+ Status : " and its step
// ("Connecting to host:port.", "Connected.", "Disconnected."), once the
// server answered "+ Ok > IdSMTPConnected" and the server + "> Connected.OK",
// and once that connection is closed "- IdSMTP.Disconnected".
TMailOutResult SendMailOutFiles(const TMailOutSettings &settings, IMailOutStatus &status);

// A run as the day end and the main menu start it: the files sent with the
// settings the caller read for it, and what stays for the next run told in
// one warning. Raises as SendMailOutFiles does.
TMailOutResult RunMailOut(const TMailOutSettings &settings, IMailOutStatus &status);

// Where a caller's run of the mail-out shows its lines: the program opens
// its mail-out window for the run (closing/forms/dlg_SendEmail.h).
class IMailOutWindow {
public:
    virtual ~IMailOutWindow() = default;
    // RunMailOut with the lines shown; raises as it does.
    virtual TMailOutResult SendMailOutFiles(const TMailOutSettings &settings) = 0;
};

// The lines of a run shown as the steps of a closing.
class TProgressMailOutStatus final : public IMailOutStatus {
public:
    explicit TProgressMailOutStatus(IClosingProgress &progress) : m_progress(progress) {}
    void AddStatusLine(const QString &line) override;

private:
    IClosingProgress &m_progress;
};

// The day end's copy of its reading for e-mail.
// "EOD Dated yy-MM-dd (store) store name #counter.txt"; a character that
// cannot stand in a file name becomes "_".
QString MailCopyFileName(const QDate &closeDate, const QString &store, const QString &storeName,
                         const QString &counter);
// The reading as HTML in a fixed-pitch font: each line as the paper shows
// it (a double-size line without its "<" and ">", devices::PaperLines), with
// "&", "<", ">" escaped and then every blank as "&nbsp;", ended by "<br>";
// then the closing lines with the time it was written.
QStringList MailCopyLines(const QString &reading, const QDateTime &now);
// Writes the copy into the folder (made when missing; raises "Cannot create "
// + the folder), replacing a copy of that name. Nothing without a reading.
void WriteReportMailCopy(const QString &folder, const QString &fileName, const QString &reading);
