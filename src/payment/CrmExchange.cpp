// The CRM program's runs: the request files, the guarded start and wait and
// the answer files.
#include "payment/CrmExchange.h"

#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/data/DBDataSet.h"
#include "platform/ini/IniFile.h"
#include "platform/process/Process.h"
#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace payment {

namespace {

// Requests and answers share this one section name; the kind of exchange is told apart by the file
// and by the word given to the program.
const QString kSection = QStringLiteral("RESULT");

} // namespace

// ---------------------------------------------------------------- sale values

TCrmSale TCrmSale::FromHeader(TdmKELV &sale) {
    // Reads the record tblSales stands on, so the caller must have the header of the wanted sale
    // current. Texts are taken as they are; trimming and padding wait until a request is written.
    TDataSet &h = sale.tblSales;
    TCrmSale s;
    s.CustomerId = h.FieldByName(S("SALES_CUSTOMERID"))->AsString();
    s.DateTime = h.FieldByName(S("SALES_DATETIME"))->AsDateTime();
    s.Store = h.FieldByName(S("SALES_STORE"))->AsString();
    s.Counter = h.FieldByName(S("SALES_CTRNO"))->AsString();
    s.TransNo = h.FieldByName(S("SALES_TRANSNO"))->AsString();
    s.NetSales = h.FieldByName(S("SALES_NETSALES"))->AsCurrency();
    return s;
}

// The time of day is dropped and month and day keep two digits: 5 March 2024 at 18:30 gives
// 03/05/2024.
QString TCrmExchange::DateText(const QDateTime &dateTime) { return dateTime.date().toString(S("MM/dd/yyyy")); }

QString TCrmExchange::TransNoText(const QString &transNo) {
    // " 123 " becomes 0000000123. A number longer than ten characters is kept whole, because
    // rightJustified does not cut unless told to.
    return transNo.trimmed().rightJustified(10, QLatin1Char('0'));
}

QString TCrmExchange::AmountText(Currency amount) {
    // Zeros are stripped only as far as the decimal point, which the four decimals put in the
    // text: 12.5000 gives 12.5, while 100.0000 stops at "100." and then loses the point, keeping
    // its own zeros. A negative amount that shows as -0.0000 ends as -0 and is sent as 0.
    QString text = amount.ToString(4);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text == S("-0") ? S("0") : text;
}

// ---------------------------------------------------------------- files

TCrmExchange::TCrmExchange(const QString &programPath, int timeoutSeconds)
    : m_program(programPath.trimmed()), m_timeoutSeconds(timeoutSeconds > 0 ? timeoutSeconds : 1) {}

QString TCrmExchange::ExchangeFolder() const {
    // The exchange folders lie beside the program. With no program the result is empty and
    // PostFile or GetFile would point below the current folder, so the public calls test m_program
    // before they build a path.
    return m_program.isEmpty() ? QString() : QFileInfo(m_program).absolutePath();
}

QString TCrmExchange::PostFile(const QString &name) const { return QDir(ExchangeFolder()).filePath(S("Post/") + name); }

QString TCrmExchange::GetFile(const QString &name) const { return QDir(ExchangeFolder()).filePath(S("Get/") + name); }

void TCrmExchange::WriteRequest(const QString &file, const QList<QPair<QString, QString>> &keys) const {
    // A failed write leaves as an EPosError that names the file. The callers write before they
    // call RunWord, so the program is then not started on an incomplete request.
    try {
        TIniFile ini(file);
        for (const auto &[key, value] : keys) ini.WriteString(kSection, key, value);
    } catch (const EPosError &) {
        throw EPosError(S("Unable to write to %1").arg(QDir::toNativeSeparators(file)));
    }
}

void TCrmExchange::WriteSaleRequest(const QString &file, const TCrmSale &sale) const {
    WriteRequest(file, {{S("ID"), sale.CustomerId},
                        {S("TRXDATE"), DateText(sale.DateTime)},
                        {S("STORE"), sale.Store.trimmed()},
                        {S("CTRNO"), sale.Counter.trimmed()},
                        {S("TRANSNO"), TransNoText(sale.TransNo)},
                        {S("TRXTOTAL"), AmountText(sale.NetSales)}});
}

// ---------------------------------------------------------------- the run

TCrmRun TCrmExchange::RunWord(const QString &word, const QString &answerFile) const {
    // The returns before the start set only a message and leave Outcome at its initial value. An
    // empty answerFile means that the word has no answer to wait for.
    TCrmRun run;
    if (m_program.isEmpty()) {
        run.Message = S("No CRM program is chosen; the CRM is left out.");
        return run;
    }
    // An answer left by an earlier run must never be read as this run's.
    if (!answerFile.isEmpty() && QFileInfo::exists(answerFile) && !QFile::remove(answerFile)) {
        run.Message = S("The old CRM answer %1 cannot be removed; the CRM is left out.")
                          .arg(QDir::toNativeSeparators(answerFile));
        return run;
    }
    if (!QFileInfo(m_program).isFile()) {
        run.Message = S("The CRM program %1 is missing; the CRM is left out.").arg(QDir::toNativeSeparators(m_program));
        return run;
    }
    process::Options options;
    options.workingFolder = ExchangeFolder();
    // The constructor raises a limit of zero or less to one second, so the wait always has a
    // positive bound; 30 seconds become 30000 ms.
    options.timeoutMs = m_timeoutSeconds * 1000;
    options.keepEventsFlowing = m_keepWindowsPainted;
    const process::Result result = process::RunAndWait(m_program, {word}, options);
    // Start, time limit and crash are judged before the answer file is looked at, so a file half
    // written by a stopped program is not taken as an answer.
    if (!result.started) {
        run.Message = S("The CRM program %1 could not be started (%2); the CRM is left out.")
                          .arg(QDir::toNativeSeparators(m_program), result.error);
        return run;
    }
    if (result.timedOut) {
        run.Outcome = TCrmOutcome::TimedOut;
        run.Message = S("The CRM program did not finish \"%1\" within %2 seconds and was stopped; the CRM is left out.")
                          .arg(word)
                          .arg(m_timeoutSeconds);
        return run;
    }
    if (result.crashed) {
        run.Outcome = TCrmOutcome::Crashed;
        run.Message = S("The CRM program stopped abnormally on \"%1\"; the CRM is left out.").arg(word);
        return run;
    }
    // For a word without an answer file, Answered means only that the program started and ended by
    // itself in time.
    if (answerFile.isEmpty()) {
        run.Outcome = TCrmOutcome::Answered;
        return run;
    }
    if (!QFileInfo::exists(answerFile)) {
        run.Outcome = TCrmOutcome::NoAnswer;
        run.Message = S("The CRM program left no answer to \"%1\".").arg(word);
        return run;
    }
    // A missing STATUS counts as 0, and only the exact text 1 is accepted; 01 is a refusal too.
    const QString status = TIniFile(answerFile).ReadString(kSection, S("STATUS"), S("0"));
    if (status == S("1")) {
        run.Outcome = TCrmOutcome::Answered;
    } else {
        run.Outcome = TCrmOutcome::Refused;
        run.Message = S("The CRM program refused \"%1\".").arg(word);
    }
    return run;
}

TCrmCustomer TCrmExchange::ReadCustomer(const TCrmRun &run) const {
    TCrmCustomer c;
    c.Run = run;
    // After a run that is not Ok the customer fields stay unset and only Run tells the reason.
    if (!run.Ok()) return c;
    const TIniFile ini(GetFile(S("customer.ini")));
    const auto read = [&](const char *key, const QString &def = QString()) {
        return ini.ReadString(kSection, S(key), def);
    };
    c.Id = read("ID");
    c.Name = read("NAME");
    c.Point = read("POINT", S("0"));
    // Address[0] to Address[3] come from ADDR1 to ADDR4.
    for (int i = 0; i < 4; ++i) c.Address[i] = ini.ReadString(kSection, S("ADDR%1").arg(i + 1), QString());
    c.Nric = read("NRIC");
    c.Dob = read("DOB");
    c.Email = read("EMAIL");
    c.Expiry = read("EXPIRY");
    c.PriceLevel = read("PRICELEVEL");
    c.Group = read("GROUP");
    return c;
}

// ---------------------------------------------------------------- the words

TCrmCustomer TCrmExchange::FindCustomer(const QString &typedCode) {
    // RunWord is still called without a program, as it supplies the message; no file is touched on
    // this way.
    if (m_program.isEmpty()) return ReadCustomer(RunWord(S("CUSTOMER"), QString()));
    WriteRequest(PostFile(S("customer.ini")), {{S("ID"), typedCode}});
    return ReadCustomer(RunWord(S("CUSTOMER"), GetFile(S("customer.ini"))));
}

TCrmCustomer TCrmExchange::SearchCustomer() {
    if (m_program.isEmpty()) return ReadCustomer(RunWord(S("SEARCH"), QString()));
    // No request is written for a search. The answer arrives in the same file as FindCustomer's,
    // which is why RunWord must remove the old one first.
    return ReadCustomer(RunWord(S("SEARCH"), GetFile(S("customer.ini"))));
}

TCrmVoucher TCrmExchange::ValidateVoucher(const QString &customerId, const QString &voucherNo) {
    TCrmVoucher v;
    if (m_program.isEmpty()) {
        v.Run = RunWord(S("VOUCHER_VALIDATE"), QString());
        return v;
    }
    WriteRequest(PostFile(S("voucher.ini")), {{S("ID"), customerId.trimmed()}, {S("VCCODE"), voucherNo.trimmed()}});
    const QString answer = GetFile(S("voucher.ini"));
    v.Run = RunWord(S("VOUCHER_VALIDATE"), answer);
    // The answer file is read again on a refusal, since it may carry the program's own reason;
    // that text then replaces RunWord's general message. Code and value are filled only after an
    // accepted run, and a missing value reads as 0.
    if (v.Run.Outcome == TCrmOutcome::Refused) {
        v.StatusMessage = TIniFile(answer).ReadString(kSection, S("STATUS MSG"), QString());
        if (!v.StatusMessage.isEmpty()) v.Run.Message = v.StatusMessage;
    } else if (v.Run.Ok()) {
        const TIniFile ini(answer);
        v.VoucherCode = ini.ReadString(kSection, S("VCCODE"), QString());
        v.VoucherValue = ini.ReadString(kSection, S("VOUCHER_VALUE"), S("0"));
    }
    return v;
}

TCrmRun TCrmExchange::ReportSale(const TCrmSale &sale) {
    if (m_program.isEmpty()) return RunWord(S("SALES"), QString());
    // Throws when the request cannot be written; ReportSaleToCrm catches that for the conclusion
    // of a sale.
    WriteSaleRequest(PostFile(S("sales.ini")), sale);
    return RunWord(S("SALES"), QString());
}

TCrmRun TCrmExchange::ReportVoid(const TCrmSale &sale) {
    if (m_program.isEmpty()) return RunWord(S("VOID"), QString());
    WriteSaleRequest(PostFile(S("void.ini")), sale);
    return RunWord(S("VOID"), QString());
}

TCrmRun TCrmExchange::ReportRedemption(const TCrmSale &sale, double points) {
    if (m_program.isEmpty()) return RunWord(S("POINT_REDEEM"), QString());
    // Rounds the size to two decimals and puts the sign back, so halves move away from zero both
    // ways: 2.125 becomes 212.5, then 213, then 2.13, and -2.125 gives -2.13.
    const double rounded = std::round(std::abs(points) * 100.0) / 100.0 * (points < 0 ? -1 : 1);
    WriteRequest(GetFile(S("redeem.ini")), {{S("ID"), sale.CustomerId},
                                            {S("TRXDATE"), DateText(sale.DateTime)},
                                            {S("STORE"), sale.Store.trimmed()},
                                            {S("CTRNO"), sale.Counter.trimmed()},
                                            {S("TRANSNO"), TransNoText(sale.TransNo)},
                                            {S("POINT"), AmountText(Currency::FromDouble(rounded))}});
    return RunWord(S("POINT_REDEEM"), QString());
}

TCrmRun TCrmExchange::ReportDayEnd(const QString &store, const QString &counter) {
    // Nothing is written beside a program that is not there; the run says why.
    if (m_program.isEmpty() || !QFileInfo(m_program).isFile()) return RunWord(S("EOD"), QString());
    // Creates the request folder when it is absent; mkpath also succeeds when it already exists.
    QDir().mkpath(QFileInfo(PostFile(S("eod.ini"))).absolutePath());
    WriteRequest(PostFile(S("eod.ini")), {{S("STORE"), store}, {S("CTRNO"), counter}});
    return RunWord(S("EOD"), QString());
}

// ---------------------------------------------------------------- conclusion

TCrmRun ReportSaleToCrm(TdmKELV &sale, const QString &programPath, int timeoutSeconds) {
    TCrmRun run;
    // Reading the header and writing the request can both throw. Either failure becomes a NotRun
    // result with a message, so it is shown below like a failed run and does not break off the
    // caller's work. EPosError is caught first to keep its own text without the general prefix.
    try {
        run = TCrmExchange(programPath, timeoutSeconds).ReportSale(TCrmSale::FromHeader(sale));
    } catch (const EPosError &e) {
        run.Outcome = TCrmOutcome::NotRun;
        run.Message = e.Message();
    } catch (const std::exception &e) {
        run.Outcome = TCrmOutcome::NotRun;
        run.Message = S("The sale could not be reported to the CRM: %1").arg(QString::fromLocal8Bit(e.what()));
    }
    // The sale is posted already: the report's outcome only informs.
    if (!run.Ok()) ui::ShowWarning(run.Message);
    return run;
}

} // namespace payment
