// The card terminal's and the e-payment programs' runs: arguments, the
// guarded start and wait, the answer files and the payment row.
#include "payment/OutsidePayment.h"

#include "payment/PaymentScreen.h"
#include "platform/Latin1.h"
#include "platform/data/DBDataSet.h"
#include "platform/ini/IniFile.h"
#include "platform/process/Process.h"
#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"
#include "shell/CompanionPrograms.h"
#include "shell/DataRoutines.h"
#include "shell/GenRoutines.h"
#include "shell/KwbLib.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace payment {

namespace {

// Takes one payment through an outside program and carries the approved answer into the payment
// row in edit. RunCardTerminal and RunEPayment build a request from the tender screen, turn it
// into the program's arguments and hand both to RunAndRead, which starts the program, waits for it
// and passes its answer file to the reader given. The program's output is discarded, so approval
// comes from that file alone. FillPaymentRow runs after a reader has returned fields; a failure at
// an earlier step leaves the payment row as it was.
QString InFolder(const QString &folder, const char *name) { return QDir(folder).filePath(S(name)); }

} // namespace

// ---------------------------------------------------------------- settings

TOutsidePaymentSettings TOutsidePaymentSettings::InFolder(const QString &folder) {
    TOutsidePaymentSettings s;
    // The qualified name reaches the free helper above; inside this class a plain InFolder would
    // find the one-argument member being defined here.
    s.CardTerminalProgram = payment::InFolder(folder, "EDC.EXE");
    s.CardTerminalAnswer = payment::InFolder(folder, "EDC.ini");
    s.EPaymentProgram = payment::InFolder(folder, "ePaySys.exe");
    s.EWalletProgram = payment::InFolder(folder, "eWalletSystem/eWalletSystem.exe");
    s.EPaymentAnswer = payment::InFolder(folder, "EPAYSYS.ini");
    return s;
}

// Starts from the program folder's paths and lays the values of Kelv.ini over them. Where a
// default exists in the struct, the value already in s is passed as the fallback.
TOutsidePaymentSettings TOutsidePaymentSettings::Read() {
    TOutsidePaymentSettings s = InFolder(SysSettings().Paths.AppPath);
    // The same terminal program the setup starts in its setup mode; a blank
    // setting attaches none.
    const TOutsideProgram terminal = OutsideProgramFromSetting(kCardTerminalProgramKey, S("EDC.EXE"));
    // With Program empty the path in Missing is kept, so a later message can name it. If both are
    // empty the path is empty, and CardTerminalAttached answers false because an empty path is no
    // file.
    s.CardTerminalProgram = terminal.Program.isEmpty() ? terminal.Missing : terminal.Program;
    s.UseEWallet = KelvBool(S("EPAY"), S("USE API"), false);
    s.EWalletQuery = KelvString(S("EPAY"), S("PYMT QUERY"), s.EWalletQuery);
    // A stored 0 or negative number is ignored, which keeps the 180 seconds set in the struct.
    const int timeout = KelvInt(S("EPAY"), S("PROGRAM TIMEOUT"), s.TimeoutSeconds);
    if (timeout > 0) s.TimeoutSeconds = timeout;
    s.EnableBir = KelvBool(S("FRONT POS SETTING"), S("ENABLE_BIR"), false);
    s.CurrencySymbol = KelvString(S("FRONT POS SETTING"), S("DISPLAY CURRENCY SYMBOL"), QString());
    return s;
}

// Looks at the disk on each call, so a program put in place or removed while the till runs is
// noticed at the next question.
bool TOutsidePaymentSettings::CardTerminalAttached() const {
    const QFileInfo program(CardTerminalProgram);
    return program.isFile() && program.isExecutable();
}

// ---------------------------------------------------------------- arguments

QString OutsideTransactionText(int transNo, bool bir) { return PadNumber(transNo, bir ? 10 : 9); }

// The smaller amount wins when a row amount is given: 120.00 typed against a row of 100.00 sends
// 100.00, while 80.00 typed sends 80.00. Without a row amount the typed one goes out uncapped.
QString AmountToSend(Currency typed, std::optional<Currency> rowAmount, const QString &picture) {
    Currency amount = typed;
    if (rowAmount && *rowAmount < amount) amount = *rowAmount;
    // The commas are taken out after formatting because the picture itself may put them in: a text
    // of "1,234.50" leaves as "1234.50".
    return FormatFloat(picture, amount.ToDouble()).remove(QLatin1Char(','));
}

QStringList CardTerminalArguments(const TOutsidePaymentRequest &r) {
    QString command = S("C200#") + r.LaunchToken + S("#") + r.AmountSent;
    if (r.Field5.trimmed() == QLatin1String("#QR")) command += r.Field5.trimmed();
    return {command};
}

// The eleven values carry no names, so their order is what tells them apart. An empty one must
// still be passed, or those behind it would move up one place.
QStringList EPaymentArguments(const TOutsidePaymentRequest &r) {
    return {
        r.LaunchToken, r.MerchantId,     r.TerminalId, r.Store,  r.Counter, OutsideTransactionText(r.TransNo, r.Bir),
        r.User,        r.CurrencySymbol, r.AmountSent, r.Field5, r.Field6};
}

// The same rule of fixed places holds for these eight values; the gateway identity and the two
// free fields are left out, and the query closes the list.
QStringList EWalletArguments(const TOutsidePaymentRequest &r, const QString &query) {
    return {r.LaunchToken, r.Store,          r.Counter,    OutsideTransactionText(r.TransNo, r.Bir),
            r.User,        r.CurrencySymbol, r.AmountSent, query};
}

QString MaskPaymentCardNumber(const QString &number) {
    // Blanks and dashes go before the length is taken, so sixteen digits written in four groups
    // count as 16 and not as 19.
    QString n = number.trimmed();
    n.remove(QLatin1Char(' '));
    n.remove(QLatin1Char('-'));
    const int size = int(n.size());
    // At least three characters stay hidden between what is shown.
    const int tail = size >= 8 ? 4 : 0;
    // Sixteen digits show 6 and 4 around six stars, thirteen show 6 and 4 around three, twelve
    // show the last 4 behind eight stars, and seven or fewer become stars throughout. Masking a
    // masked number again gives the same text.
    const int head = size >= 13 ? 6 : 0;
    return n.left(head) + QString(size - head - tail, QLatin1Char('*')) + n.right(tail);
}

// ---------------------------------------------------------------- the run

TOutsideRun RunOutsideProgram(const QString &program, const QStringList &arguments, const QString &answerFile,
                              int timeoutSeconds, const std::function<void(int)> &secondsLeft) {
    using O = TOutsideRun::TOutcome;
    const QFileInfo info(program);
    // Tested before the answer file is touched, so a wrong program path deletes nothing.
    if (!info.isFile()) return {O::Missing, S("Application not found !\n") + QDir::toNativeSeparators(program)};
    // A file that resists deletion ends the run before the start, because afterwards it could not
    // be told from a new answer.
    if (QFileInfo::exists(answerFile) && !QFile::remove(answerFile))
        return {O::StaleAnswer, S("The answer file of the last payment cannot be deleted:\n") +
                                    QDir::toNativeSeparators(answerFile) + S("\nThe payment is declined.")};

    // A zero or negative time-out counts as one second.
    const int total = timeoutSeconds > 0 ? timeoutSeconds : 1;
    // No count-down value equals -1, so the first call of the waiting hook reports its seconds.
    int shown = -1;
    process::Options options;
    options.workingFolder = info.absolutePath();
    options.discardOutput = true;
    options.timeoutMs = total * 1000;
    // The hook may be called many times a second and passes on a value when it changes. Rounding
    // up shows 5 from 5000 down to 4001 ms and 1 for the last millisecond. It refers to locals of
    // this call and must not outlive it.
    options.whileWaiting = [&](qint64 msLeft) {
        const int left = int((msLeft + 999) / 1000);
        if (left != shown && secondsLeft) {
            shown = left;
            secondsLeft(left);
        }
    };
    // Started in a group of its own, so a time-out ends whatever the
    // program started and no helper of it can answer into the next run.
    const process::Result run = process::RunAndWait(info.absoluteFilePath(), arguments, options);
    if (!run.started)
        return {O::CannotStart,
                S("The program cannot be started:\n") + QDir::toNativeSeparators(program) + S("\n") + run.error};
    // Tested ahead of the crash, so a program that was stopped is reported as late even if its
    // result also counts as crashed.
    if (run.timedOut)
        return {O::TimedOut, S("The program did not answer within %1 seconds and was stopped.\n"
                               "The payment is declined.")
                                 .arg(total)};
    // Ends the count-down at 0 for a program that ended before its time was up; a time-out or a
    // failed start returns earlier without it.
    if (secondsLeft) secondsLeft(0);
    if (run.crashed) return {O::Crashed, S("The program ended abnormally.\nThe payment is declined.")};
    if (!QFileInfo(answerFile).isFile())
        return {O::NoAnswer, S("The program left no answer.\nThe payment is declined.")};
    return {O::Answered, QString()};
}

// ---------------------------------------------------------------- answers

std::optional<TOutsidePaymentFields> ReadCardTerminalAnswer(const QString &answerFile, QString &message) {
    // The caller tells an unreadable answer from a plain refusal by this text, so it must be empty
    // on the way to the status check.
    message.clear();
    const TIniFile ini(answerFile);
    const QString section = S("C200");
    if (!ini.ValueExists(section, S("StatusCode"))) {
        message = S("The card terminal left no readable answer.\nThe payment is declined.");
        return std::nullopt;
    }
    // The code is compared as text: "0" is a refusal like other codes that are not "00".
    if (ini.ReadString(section, S("StatusCode"), QString()) != QLatin1String("00")) return std::nullopt;
    auto value = [&](const char *key) { return ini.ReadString(section, S(key), QString()).trimmed(); };
    // These four fields are set even when their key is absent from the file, and then clear their
    // columns with an empty text. The remarks stay unset, so the row keeps its own.
    TOutsidePaymentFields f;
    f.CardNo = value("CardNumber");
    f.CardType = value("CardType");
    f.Holder = value("CardholderName");
    f.SlipNo = value("ApprovalCode");
    return f;
}

std::optional<TOutsidePaymentFields> ReadEPaymentAnswer(const QString &answerFile, bool eWallet, const QString &field5,
                                                        QString &message) {
    message.clear();
    const TIniFile ini(answerFile);
    const QString result = S("RESULT");
    if (!ini.ValueExists(result, S("STATUS"))) {
        message = S("The e-payment program left no readable answer.\nThe payment is declined.");
        return std::nullopt;
    }
    if (ini.ReadString(result, S("STATUS"), S("0")) != QLatin1String("1")) return std::nullopt;
    TOutsidePaymentFields f;
    const QString ref = ini.ReadString(result, S("TRANSREF"), QString()).trimmed();
    // An e-wallet reference 123 is stored as it is, one of the e-pay program as "TREF:123". The
    // prefix counts towards the column's width when FillPaymentRow cuts the text.
    f.SlipNo = eWallet ? ref : S("TREF:") + ref;
    // This branch leaves Holder and Remark1 unset, so the row keeps what it has there. The card
    // number is masked later, in FillPaymentRow.
    if (field5.trimmed() == QLatin1String("TNGPAYMENT")) {
        const QString tng = S("TNGPAYMENT");
        f.CardNo = ini.ReadString(tng, S("CARD NO"), S("0"));
        f.CardType = S("TNG");
        f.Remark2 = S("BAL B/F: ") + ini.ReadString(tng, S("BALANCE BEFORE"), S("0"));
        f.Remark3 = S("BAL A/F: ") + ini.ReadString(tng, S("BALANCE AFTER"), S("0"));
    } else {
        // The product's value is also the name of the section that holds its remarks: PRODUCT=ABC
        // reads REMARK1 to REMARK3 from [ABC]. Without that section the three remarks become empty
        // texts.
        const QString product = ini.ReadString(result, S("PRODUCT"), QString()).trimmed();
        f.CardType = product;
        f.Remark1 = ini.ReadString(product, S("REMARK1"), QString());
        f.Remark2 = ini.ReadString(product, S("REMARK2"), QString());
        f.Remark3 = ini.ReadString(product, S("REMARK3"), QString());
    }
    return f;
}

void FillPaymentRow(TDataSet &payment, const TOutsidePaymentFields &fields) {
    // A row being edited or appended is taken as it stands; calling Edit is left to the other
    // states. Nothing is posted here.
    if (payment.State() != TDataSetState::dsEdit && payment.State() != TDataSetState::dsInsert) payment.Edit();
    auto put = [&payment](const char *name, const std::optional<QString> &value) {
        if (!value) return;
        TField *field = payment.FieldByName(S(name));
        // A size of 0 counts as a column without a limit.
        const int size = field->Size();
        field->SetAsString(size > 0 ? value->left(size) : *value);
    };
    // Masked before put cuts it to the column, because the mask depends on the number's full
    // length.
    if (fields.CardNo) put("PYMT_CC_NO", MaskPaymentCardNumber(*fields.CardNo));
    put("PYMT_CC_TYPE", fields.CardType);
    put("PYMT_CC_HOLDER", fields.Holder);
    put("PYMT_CC_SLIPNO", fields.SlipNo);
    put("PYMT_REMARK1", fields.Remark1);
    put("PYMT_REMARK2", fields.Remark2);
    put("PYMT_REMARK3", fields.Remark3);
}

// ---------------------------------------------------------------- over the tender screen

namespace {

void Show(IOutsidePaymentView &view, const QString &title, const QString &text) {
    // A refusal without a text ends here silently.
    if (text.isEmpty()) return;
    view.ShowMessage(title + S("\n") + text);
}

// The request of the payment row in edit; none (with a message) when the
// amount typed is no amount.
std::optional<TOutsidePaymentRequest> Request(TPaymentScreen &screen, const TOutsidePaymentSettings &settings,
                                              IOutsidePaymentView &view, bool capByRow, const QString &title) {
    TdmKELV &sale = screen.Sale();
    QString typedText = screen.AmountText;
    typedText.remove(QLatin1Char(','));
    const std::optional<Currency> typed = ParseScreenAmount(typedText, screen.AmountDecimals);
    // Zero and negative amounts are refused along with unreadable ones, before a program is chosen
    // or started. The message quotes the amount as the screen shows it, commas included.
    if (!typed || *typed <= Currency()) {
        Show(view, title, S("The amount \"%1\" cannot be paid this way.").arg(screen.AmountText));
        return std::nullopt;
    }
    std::optional<Currency> row;
    // Rounded to the screen's decimals like the typed amount, so AmountToSend compares two amounts
    // of the same precision. The card terminal's run passes capByRow as false and skips the cap.
    if (capByRow) row = RoundAmount(screen.AmountDecimals, sale.tblsPymt.FieldByName(S("PYMT_PAYAMT"))->AsCurrency());
    TOutsidePaymentRequest r;
    r.LaunchToken = DailyLaunchTokenText();
    // Without SysUtil the three values stay empty and still take their places among the arguments.
    if (SysUtil) {
        r.Store = SysUtil->StoreCode;
        r.Counter = SysUtil->CounterCode;
        r.User = SysUtil->UserID;
    }
    r.TransNo = sale.tblSales.FieldByName(S("SALES_TRANSNO"))->AsInteger();
    r.Bir = settings.EnableBir;
    r.CurrencySymbol = settings.CurrencySymbol;
    r.AmountSent = AmountToSend(*typed, row, screen.AmountPicture);
    if (const TPayTypeItem *item = screen.Current()) {
        r.Field5 = item->Field(5);
        r.Field6 = item->Field(6);
    }
    r.MerchantId = view.MerchantId();
    r.TerminalId = view.TerminalId();
    return r;
}

// The reader is called when the program ended by itself and left a file. Fields is written on
// approval alone, so on false the caller's copy is unchanged.
bool RunAndRead(const QString &title, const QString &program, const QStringList &arguments, const QString &answerFile,
                const TOutsidePaymentSettings &settings, IOutsidePaymentView &view,
                const std::function<std::optional<TOutsidePaymentFields>(QString &)> &read,
                TOutsidePaymentFields &fields) {
    auto progress = [&](int left) { view.ShowProgress(S("%1: waiting for the answer ... %2 s").arg(title).arg(left)); };
    const TOutsideRun run = RunOutsideProgram(program, arguments, answerFile, settings.TimeoutSeconds, progress);
    // Closes the count-down before a message can come up.
    view.ShowProgress(QString());
    if (!run.Answered()) {
        Show(view, title, run.Message);
        return false;
    }
    QString message;
    const std::optional<TOutsidePaymentFields> answer = read(message);
    if (!answer) {
        // A plain refusal was shown by the program itself.
        Show(view, title, message);
        return false;
    }
    fields = *answer;
    return true;
}

} // namespace

// A refused amount returns before the pause. The pause is slept in slices of at most a second:
// 2500 ms become 1000, 1000 and 500, and zero or less skips it. The filled row is left for the
// conclusion to post.
bool RunCardTerminal(TPaymentScreen &screen, const TOutsidePaymentSettings &settings, IOutsidePaymentView &view) {
    const QString title = S("EDC");
    const std::optional<TOutsidePaymentRequest> r = Request(screen, settings, view, false, title);
    if (!r) return false;
    // The terminal takes a moment after the last key of the tender screen.
    for (int waited = 0; waited < settings.CardTerminalPauseMs; waited += 1000)
        QThread::msleep(std::min(1000, settings.CardTerminalPauseMs - waited));
    TOutsidePaymentFields fields;
    const QString answer = settings.CardTerminalAnswer;
    if (!RunAndRead(
            title, settings.CardTerminalProgram, CardTerminalArguments(*r), answer, settings, view,
            [&answer](QString &message) { return ReadCardTerminalAnswer(answer, message); }, fields))
        return false;
    FillPaymentRow(screen.Sale().tblsPymt, fields);
    return true;
}

// The e-wallet switch chooses title, program, arguments and the form of the reference, while both
// programs answer into the same file. The amount is capped by the row's amount due.
bool RunEPayment(TPaymentScreen &screen, const TOutsidePaymentSettings &settings, IOutsidePaymentView &view) {
    const QString title = settings.UseEWallet ? S("E-Wallet") : S("E-pay");
    const std::optional<TOutsidePaymentRequest> r = Request(screen, settings, view, true, title);
    if (!r) return false;
    // Logged ahead of the run, so the amount is on record even when the program fails; without
    // dmFBackEnd the payment goes on unlogged.
    if (dmFBackEnd) dmFBackEnd->WriteTenderLog(S("PAYMENT: AMT SENT  ") + r->AmountSent);
    const QString program = settings.UseEWallet ? settings.EWalletProgram : settings.EPaymentProgram;
    const QStringList arguments =
        settings.UseEWallet ? EWalletArguments(*r, settings.EWalletQuery) : EPaymentArguments(*r);
    TOutsidePaymentFields fields;
    const QString answer = settings.EPaymentAnswer;
    const bool eWallet = settings.UseEWallet;
    const QString field5 = r->Field5;
    if (!RunAndRead(
            title, program, arguments, answer, settings, view,
            [&](QString &message) { return ReadEPaymentAnswer(answer, eWallet, field5, message); }, fields))
        return false;
    FillPaymentRow(screen.Sale().tblsPymt, fields);
    return true;
}

} // namespace payment
