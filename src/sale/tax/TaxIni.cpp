// Tax.ini: the tax slots as the tax master sets them, made again from the
// master and checked before the tax engine takes a slot from it, and the
// reading of a master status (its header form and its rate).
#include "sale/tax/TaxIni.h"

#include <array>
#include <memory>
#include <optional>
#include <sys/stat.h>

#include "platform/Errors.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "promotions/dm_FCustomer.h"
#include "sale/tax/TaxRound.h"
#include "shell/KwbLib.h"
#include "shell/u_SysUtil.h"

#include <QFile>

using namespace taxcalc;

namespace {

const QString kTaxSetting = QStringLiteral("TAX SETTING");

QString N(const char *prefix, int n, const char *suffix = "") {
    return QString::fromLatin1(prefix) + QString::number(n) + QString::fromLatin1(suffix);
}

const QString kTaxError = QStringLiteral("TAX Configuration Error !");

// ---------------------------------------------------------------- Tax.ini check

// The keys of one slot as the file holds them.
struct SlotKeys {
    bool hasDescription = false, hasActive = false, hasStatus = false;
    QString description, active, status;
    bool operator==(const SlotKeys &) const = default;
};
using FileSlots = std::array<SlotKeys, 5>; // slots 1 to 4

// The file's identity, size and times: any write changes one of them.
struct FileStamp {
    bool taken = false, exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    qint64 mtime = 0, ctime = 0; // nanoseconds
    bool operator==(const FileStamp &) const = default;
};

FileStamp StampOf(const QString &path) {
    FileStamp f;
    f.taken = true;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return f;
    f.exists = true;
    f.dev = st.st_dev;
    f.ino = st.st_ino;
    f.size = st.st_size;
    f.mtime = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    f.ctime = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return f;
}

FileSlots ReadSlots(const QString &path) {
    const TIniFile ini(path);
    FileSlots file;
    for (int n = 1; n <= 4; ++n) {
        SlotKeys &k = file[size_t(n)];
        auto read = [&](const char *key, bool &has, QString &value) {
            has = ini.ValueExists(kTaxSetting, N("TAX", n, key));
            value = ini.ReadString(kTaxSetting, N("TAX", n, key), QString());
        };
        read(" DESCRIPTION", k.hasDescription, k.description);
        read(" ACTIVE", k.hasActive, k.active);
        read(" STATUS", k.hasStatus, k.status);
    }
    return file;
}

// What is known of the file beyond its text: whether the last rebuild of
// this run made it (and what it wrote), or did not finish.
enum class Origin { Unknown, Rebuilt, RebuildFailed };

struct TaxIniState {
    QString path;
    FileStamp stamp;
    FileSlots read;
    Origin origin = Origin::Unknown;
    FileSlots written;
};

TaxIniState &State(const QString &path) {
    static TaxIniState state;
    if (state.path != path) {
        state = TaxIniState{};
        state.path = path;
    }
    return state;
}

// Reads the file again when it changed since the last check.
void Refresh(TaxIniState &s) {
    const FileStamp now = StampOf(s.path);
    if (now == s.stamp) return;
    s.stamp = now;
    s.read = ReadSlots(s.path);
}

// A value fit for a message: control characters shown as "?", long ones cut.
QString Shown(const QString &value) {
    QString v = value.left(24);
    for (QChar &c : v)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char('?');
    return QLatin1Char('"') + v + (value.size() > 24 ? QStringLiteral("...\"") : QStringLiteral("\""));
}

std::optional<bool> ActiveValue(const QString &v) {
    static const QStringList on = {QStringLiteral("1"), QStringLiteral("T"), QStringLiteral("TRUE")};
    static const QStringList off = {QStringLiteral("0"), QStringLiteral("F"), QStringLiteral("FALSE")};
    if (on.contains(v, Qt::CaseInsensitive)) return true;
    if (off.contains(v, Qt::CaseInsensitive)) return false;
    return std::nullopt;
}

// A master status as the tax engine reads it: the mode digit, one of the
// rounding codes, the method, six digits of rate and the basis. Anything
// after position 12 is not read, but may not be control characters.
bool ValidStatus(const QString &st) {
    if (st.size() < 12) return false;
    for (int i = 0; i < 12; ++i)
        if (st.at(i) < QLatin1Char('0') || st.at(i) > QLatin1Char('9')) return false;
    for (qsizetype i = 12; i < st.size(); ++i)
        if (st.at(i).unicode() < 0x20 || st.at(i).unicode() == 0x7F) return false;
    static const QStringList codes = {QStringLiteral("000"), QStringLiteral("004"), QStringLiteral("500"),
                                      QStringLiteral("504"), QStringLiteral("900"), QStringLiteral("904")};
    const QChar mode = st.at(0), method = st.at(4), basis = st.at(11);
    return mode >= QLatin1Char('1') && mode <= QLatin1Char('3') && codes.contains(st.mid(1, 3)) &&
           method >= QLatin1Char('2') && method <= QLatin1Char('4') && basis <= QLatin1Char('3');
}

// Why the tax engine cannot use slot n as the file holds it; empty when it
// can. A slot without any of its keys is one the master does not have.
QString SlotProblem(int n, const SlotKeys &k) {
    if (!k.hasActive && !k.hasStatus && !k.hasDescription) return QString();
    if (!k.hasActive) return N("TAX", n, " ACTIVE is missing");
    if (!k.hasStatus) return N("TAX", n, " STATUS is missing");
    const std::optional<bool> active = ActiveValue(k.active);
    if (!active) return N("TAX", n, " ACTIVE ") + Shown(k.active) + QStringLiteral(" is not 1 or 0");
    if (*active && !ValidStatus(k.status))
        return N("TAX", n, " STATUS ") + Shown(k.status) + QStringLiteral(" is not a tax status");
    return QString();
}

// Why the file as a whole is not to be trusted; empty when it is. Values
// the last rebuild wrote are the master's own: they are not made again.
QString FileProblem(const TaxIniState &s) {
    if (s.origin == Origin::RebuildFailed) return QStringLiteral("Tax.ini was not made whole from the tax master");
    if (s.origin == Origin::Rebuilt && s.read == s.written) return QString();
    for (int n = 1; n <= 4; ++n) {
        const QString p = SlotProblem(n, s.read[size_t(n)]);
        if (!p.isEmpty()) return p;
    }
    if (s.origin == Origin::Rebuilt) {
        for (int n = 1; n <= 4; ++n) {
            const SlotKeys &now = s.read[size_t(n)], &made = s.written[size_t(n)];
            if (now == made) continue;
            if (!now.hasDescription && !now.hasActive && !now.hasStatus) return N("TAX", n, " is missing");
            const char *key = now.hasDescription != made.hasDescription || now.description != made.description
                                  ? " DESCRIPTION"
                              : now.hasActive != made.hasActive || now.active != made.active ? " ACTIVE"
                                                                                             : " STATUS";
            return N("TAX", n, key) + QStringLiteral(" is not as made from the tax master");
        }
    }
    return QString();
}

} // namespace

// ---------------------------------------------------------------- settings

void TTaxIni::Rebuild() {
    TdmFCustomer::TaxMode = 0;
    if (!SysUtil) throw EPosError(QStringLiteral("The system object is not running"));
    if (!dmFCustomer) throw EPosError(QStringLiteral("The customer module is not running"));
    // Until the rebuild ends the file is not the master's: the tax engine
    // uses none of it.
    TaxIniState &state = State(SysUtil->TaxIni);
    state.origin = Origin::RebuildFailed;
    // Deleted first, so a slot taken off the master leaves no keys behind.
    QFile::remove(SysUtil->TaxIni);
    TTable &tax = dmFCustomer->tblTax;
    tax.Close();
    tax.Open();
    tax.ApplyFilter();
    struct CloseAtEnd {
        TTable &t;
        ~CloseAtEnd() {
            try {
                t.Close();
            } catch (const std::exception &) {
                // Closing only drops the rows read.
            }
        }
    } closeAtEnd{tax};
    TIniFile ini(SysUtil->TaxIni);
    int reference = -1;
    for (tax.First(); !tax.Eof(); tax.Next()) {
        const QString code = tax.FieldByName(QStringLiteral("M_CODE"))->AsString().trimmed().toUpper();
        const QString status = tax.FieldByName(QStringLiteral("M_STATUS"))->AsString();
        const bool active = tax.FieldByName(QStringLiteral("M_ACTIVE"))->AsString().trimmed() == QLatin1String("T");
        for (int n = 1; n <= 4; ++n) {
            if (code != N("TAX", n)) continue;
            ini.WriteString(kTaxSetting, N("TAX", n, " DESCRIPTION"),
                            tax.FieldByName(QStringLiteral("M_DESC"))->AsString());
            ini.WriteBool(kTaxSetting, N("TAX", n, " ACTIVE"), active);
            ini.WriteString(kTaxSetting, N("TAX", n, " STATUS"), status);
        }
        if (!active) continue;
        const int digit = status.isEmpty() ? -1 : DigitAt(status, 1);
        if (digit < 0)
            throw EConvertError(QStringLiteral("TAX Configuration Error !") + QLatin1Char('\n') +
                                QStringLiteral("'%1' is not a valid tax mode of %2").arg(status.left(1), code));
        if (reference < 0) {
            reference = digit;
        } else if (digit != reference) {
            TdmFCustomer::TaxMode = 0;
            ui::MessageBox(QStringLiteral("TAX Configuration Error !") + QLatin1Char('\n') +
                               QStringLiteral("Please Contact Your Program Vendor !"),
                           ui::MsgType::Error, ui::mbOK);
        }
        TdmFCustomer::TaxMode = digit;
    }
    state.stamp = StampOf(state.path);
    state.read = ReadSlots(state.path);
    state.written = state.read;
    state.origin = Origin::Rebuilt;
}

std::optional<TTaxIni::TSlot> TTaxIni::CheckedSlot(int n) {
    if (!SysUtil || n < 1 || n > 4) return TSlot{};
    TaxIniState &s = State(SysUtil->TaxIni);
    Refresh(s);
    const QString problem = FileProblem(s);
    if (!problem.isEmpty()) {
        ui::ShowError(kTaxError + QLatin1Char('\n') + problem + QLatin1Char('\n') +
                      QStringLiteral("Tax.ini is made again from the tax master."));
        QString failure;
        try {
            Rebuild();
        } catch (const EAbort &) {
            throw;
        } catch (const EPosError &e) {
            failure = e.Message();
        } catch (const std::exception &e) {
            failure = QString::fromLocal8Bit(e.what());
        }
        if (!failure.isEmpty()) {
            if (!failure.startsWith(kTaxError)) failure = kTaxError + QLatin1Char('\n') + failure;
            ui::ShowError(failure + QLatin1Char('\n') + QStringLiteral("Please Contact Your Program Vendor !"));
            return std::nullopt;
        }
        Refresh(s);
    }
    const SlotKeys &k = s.read[size_t(n)];
    const QString own = SlotProblem(n, k);
    if (!own.isEmpty()) {
        ui::ShowError(kTaxError + QLatin1Char('\n') + own + QLatin1Char('\n') +
                      QStringLiteral("Please Contact Your Program Vendor !"));
        return std::nullopt;
    }
    return TSlot{ActiveValue(k.active).value_or(false), k.status};
}

QString TTaxIni::Read(const QString &section, const QString &key) {
    if (!SysUtil) return QString();
    // Read at every line posted: the file is kept and read again from disk
    // only when it changes.
    static std::unique_ptr<TIniFile> kept;
    if (!kept || kept->FileName() != SysUtil->TaxIni) kept = std::make_unique<TIniFile>(SysUtil->TaxIni);
    return kept->ReadString(section, key, QString());
}

QString TTaxIni::HeaderStatus(const QString &masterStatus, const QString &exemptAddIn) {
    const QString m = masterStatus.leftJustified(12, QLatin1Char('0'));
    const QString addIn = exemptAddIn.isEmpty() ? QStringLiteral("0") : exemptAddIn.left(1);
    return m.left(5) + m.mid(11, 1) + addIn + QStringLiteral("000");
}

Currency TTaxIni::MasterRate(const QString &masterStatus) {
    const QString digits = masterStatus.mid(5, 6);
    bool ok = false;
    const qint64 v = digits.toLongLong(&ok);
    if (!ok || digits.size() != 6) return Currency();
    // Ten-thousandths of a percent are the raw fixed-point form of the rate.
    return Currency::FromRaw(v);
}
