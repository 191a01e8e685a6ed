/*
 * Names the day's sales file for the chosen interface and later writes it. The work has two
 * stages: first the choice and file name are packed into one "choice|name" text and the lines into
 * another, then WriteInterfaceOutput unpacks both and produces the file or starts the gateway
 * program. The name is thus fixed in the first stage, while the folder is worked out again from
 * the settings in the second. Files are built under a hidden name and renamed when complete;
 * failures are raised as exceptions.
 */
#include "closing/InterfaceFiles.h"

#include "closing/DayEnd.h"
#include "closing/InterfaceZip.h"
#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/process/Process.h"
#include "platform/ui/UiService.h"
#include "shell/FileRoutines.h"
#include "shell/u_SysUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#define S QStringLiteral

namespace closing {

namespace {

// Used both to join the recorded lines and to split them again, so the two steps must keep sharing
// it.
const QString kCrLf = S("\r\n");

// The interfaces whose landlord reads a fixed folder of their own.
const QString kParadigmFolder = S("C:\\DUVOVerer\\Upload");
// Written as drive paths like the folder setting; InterfaceHomeFolder turns this one into
// "gatewaysales" under the home.
const QString kGatewayFolder = S("C:\\gatewaysales");

// The file whole under its hidden name first, on the disk before it takes
// its own name.
void WriteInterfaceFile(const QString &path, const QByteArray &data) {
    // The part lies in the target's own folder, which keeps the later rename within one file
    // system.
    const QString part = InterfacePartPath(path);
    QFile f(part);
    QString error;
    // The chain stops at the first failure, and a short write counts as one. flush() must come
    // before fsync(), since fsync() covers only what Qt has already handed to the system.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        error = f.errorString();
    else if (f.write(data) != data.size() || !f.flush())
        error = f.errorString();
    else if (::fsync(f.handle()) != 0)
        error = QString::fromLocal8Bit(std::strerror(errno));
    f.close();
    // Closing can fail too; its error is taken only when no earlier one is held.
    if (error.isEmpty() && f.error() != QFileDevice::NoError) error = f.errorString();
    if (!error.isEmpty()) {
        // A file already standing at path has not been touched at this point, so a failed write
        // leaves it as it was.
        QFile::remove(part);
        throw EPosError(S("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), error));
    }
    CommitInterfacePart(part, path);
}

} // namespace

// "out/day.txt" becomes "out/.day.txt.part".
QString InterfacePartPath(const QString &path) {
    const QFileInfo info(path);
    return info.path() + S("/.") + info.fileName() + S(".part");
}

void CommitInterfacePart(const QString &part, const QString &path) {
    // rename() replaces a file of the name in one step; QFile::rename would
    // have to remove it first and leave a moment without it.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) == 0) return;
    // Read before the remove below, which may change errno.
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    QFile::remove(part);
    throw EPosError(S("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason));
}

// The 6 is the length of "_A.txt": "T_05032024_A.txt" becomes "T_05032024_ZRPT.pdf". A name with
// another ending is kept whole and gets the suffix added.
QString ClosingPdfName(const QString &linesName) {
    QString base = linesName;
    if (base.endsWith(S("_A.txt"))) base.chop(6);
    return base + S("_ZRPT.pdf");
}

// "C:\sales\out\" turns into "C:/sales/out/", then "sales/out", and is placed under the home. An
// empty setting, or one of only a drive or slashes, gives the home itself.
QString InterfaceHomeFolder(const QString &setting) {
    QString p = setting.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression drive(S("^[A-Za-z]:/*"));
    p.remove(drive);
    while (p.startsWith(QLatin1Char('/'))) p.remove(0, 1);
    while (p.endsWith(QLatin1Char('/'))) p.chop(1);
    // Nothing of the setting may lead out of the home.
    QStringList parts;
    // The dot parts are dropped, not resolved, so "a/../b" becomes "a/b" and not "b".
    for (const QString &part : p.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (part != QLatin1String("..") && part != QLatin1String(".")) parts << part;
    return QDir::cleanPath(HomePath(parts.isEmpty() ? S(".") : parts.join(QLatin1Char('/'))));
}

// The date pictures differ by interface: for tenant T on 5 March 2024, choice 1 gives
// "T_05032024_A.txt" and choice 3 "T_240305_D_05.txt". Only choices 4, 6 and 8 use now, and only 7
// and 8 use zNumber.
TInterfaceFile InterfaceFileOf(int choice, const TDayEndSettings &settings, const QDate &day, int zNumber,
                               const QString &counter, const QDateTime &now) {
    const QString tenant = settings.InterfaceTenant;
    const QString folder = InterfaceHomeFolder(settings.InterfaceFolder);
    const QString gateway = InterfaceHomeFolder(kGatewayFolder);
    auto date = [&day](const char *picture) { return day.toString(QLatin1String(picture)); };
    switch (choice) {
    case 1: return {folder, tenant + S("_") + date("ddMMyyyy") + S("_A.txt")};
    case 2: return {InterfaceHomeFolder(kParadigmFolder), tenant + S("_") + date("yyyyMMdd") + S("_A.txt")};
    case 3: return {folder, tenant + S("_") + date("yyMMdd") + S("_D_") + date("dd") + S(".txt")};
    case 4:
    case 6: return {folder, tenant + S("_") + date("yyyyMMdd") + S("_") + now.toString(S("hhmmss")) + S(".txt")};
    case 5: return {folder, tenant + S("_") + date("ddMMyyyy") + S(".txt")};
    case 7: return {gateway, S("D") + tenant + S(".") + S("%1").arg(zNumber % 999, 3, 10, QLatin1Char('0'))};
    case 8:
        return {gateway, tenant + S("_") + counter + S("_") + S("%1").arg(zNumber % 9999, 4, 10, QLatin1Char('0')) +
                             S("_") + date("yyyyMMdd") + now.toString(S("hhmm")) + S(".txt")};
    case 9: return {gateway, tenant + S("-") + date("ddMMyyyy") + S(".csv")};
    default: return {};
    }
}

QString InterfaceOutputParam(int choice, const QString &fileName) {
    return QString::number(choice) + QLatin1Char('|') + fileName;
}

// The clock is read here once. The later write takes the recorded name, so repeating it targets
// the same file even for names that hold a time.
QString InterfaceOutputParam(const TDayEndSettings &settings, const QDate &closeDate, int zNumber,
                             const QString &counter) {
    return InterfaceOutputParam(
        settings.InterfaceTo,
        InterfaceFileOf(settings.InterfaceTo, settings, closeDate, zNumber, counter, Clock::Now()).name);
}

// Every line gets the line end, the last one too; no lines give an empty text.
QString InterfaceOutputText(const QStringList &lines) {
    QString text;
    for (const QString &line : lines) text += line + kCrLf;
    return text;
}

void WriteInterfaceOutput(const TDayEndSettings &settings, const QString &param, const QString &text,
                          const QDate &closeDate, IDayEndView &view, const QString &readingFile) {
    // The first bar separates, so a name may hold further ones. Without a bar, left(-1) returns
    // the whole text, so a bare "10" still reads as choice 10.
    const qsizetype bar = param.indexOf(QLatin1Char('|'));
    const int choice = param.left(bar).toInt();
    const QString name = bar < 0 ? QString() : param.mid(bar + 1);
    if (choice == 10 || choice == 11) {
        const QString program = HomePath(S("Pgateway.exe"));
        // A missing or non-executable program only warns and returns normally, whereas a program
        // that fails to start raises an error.
        if (!files::IsProgramFile(program)) {
            ui::ShowWarning(
                (QFile::exists(program) ? S("Gateway Program Not Executable : ") : S("Gateway Program Not Found : ")) +
                QDir::toNativeSeparators(program));
            return;
        }
        QString error;
        if (!process::StartDetached(program, {S("-A"), S("-D") + closeDate.toString(S("dd/MM/yyyy"))}, QString(),
                                    &error))
            throw EPosError(S("Gateway Program : ") + error);
        return;
    }
    // The name came from the day end; a name that would leave its folder is
    // not one it gave, nor is a hidden one (the upload would never send it).
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.startsWith(QLatin1Char('.')))
        throw EPosError(S("Interface File Name Not Usable : ") + name);
    // Only the folder is used from this call. The 0, the empty counter and the invalid time would
    // affect just the name, which was recorded earlier.
    const TInterfaceFile file = InterfaceFileOf(choice, settings, closeDate, 0, QString(), QDateTime());
    if (file.folder.isEmpty()) return;
    files::MakeFolder(file.folder);
    const QString path = file.folder + QLatin1Char('/') + name;
    if (choice == 1) {
        // The landlord takes the reading as a PDF beside the day's line.
        const QString pdf = file.folder + QLatin1Char('/') + ClosingPdfName(name);
        const QString part = InterfacePartPath(pdf);
        // A part left by an earlier run would otherwise pass the isFile() test below although no
        // new PDF was painted.
        QFile::remove(part);
        if (!view.WriteClosingReportPdf(readingFile, part) || !QFileInfo(part).isFile()) {
            QFile::remove(part);
            Abort();
        }
        // The PDF takes its name before the lines file is written. If that write then fails, the
        // PDF stays and a repeated run replaces it.
        CommitInterfacePart(part, pdf);
    }
    QStringList lines = text.split(kCrLf);
    // Splitting "a\r\nb\r\n" yields "a", "b" and an empty piece, which would come out as a blank
    // line.
    if (text.endsWith(kCrLf)) lines.removeLast();
    // Splitting an empty text still yields one empty piece; clearing it makes the file empty
    // instead of a single line end.
    if (text.isEmpty()) lines.clear();
    // Joining the lines anew gives the last one its line end even when the recorded text lacked
    // it.
    WriteInterfaceFile(path, InterfaceOutputText(lines).toUtf8());
    // Comes last because the archive step is given the finished file under its final name.
    if (choice == 9) ArchiveInterfaceCsv(path);
}

} // namespace closing
