/*
 * Describes printer settings as tables of fields, so that one set of routines can load, check and
 * save them, both for a printer model with an ini section of its own and for the printer driver
 * with its fixed sections. Values travel as text in TPrinterCodeValues under the ini key alone, so
 * a key may stand only once in a table. The checks return an empty string or the message to show;
 * saving does not run them, so a caller has to check first. The last function asks the system for
 * its print queues.
 */
#include "devices/PrinterCodes.h"

#include "devices/TextPrinter.h"
#include "platform/Latin1.h"
#include "platform/ini/IniFile.h"
#include "platform/process/Process.h"

namespace devices {

namespace {

using K = TPrinterCodeField::TKind;

const QString kDrvCmd = QStringLiteral("Printer_Cmd");

bool CodeOk(const TPrinterCodeField &f, const QString &value) {
    const QString v = value.trimmed();
    switch (f.Kind) {
    case K::Code: return IsControlCodeText(v);
    // An empty format passes; any other needs "%s" exactly once. "#$1B#$64#$%s" is checked as
    // "#$1B#$64#$00", while a text with no "%s" or with two is refused.
    case K::FeedFormat:
        // The line count goes in where "%s" stands, as two hexadecimal digits.
        return v.isEmpty() ||
               (v.count(QLatin1String("%s")) == 1 && IsControlCodeText(QString(v).replace(S("%s"), S("00"))));
    // Flags and plain texts are not checked, so a line count such as SLIP TOTAL LINE is accepted
    // whatever it holds.
    default: return true;
    }
}

QString CheckFields(const std::vector<TPrinterCodeField> &fields, const TPrinterCodeValues &values) {
    // Stops at the first bad field in table order, so the user is told of one field at a time.
    for (const TPrinterCodeField &f : fields)
        if (!CodeOk(f, values.Value(f.Key)))
            return S("Invalid printer code in \"") + f.Caption + S("\": ") + values.Value(f.Key).trimmed() +
                   S("\r\nCodes are written as #$ and two hexadecimal digits each (#$1B#$40).");
    return {};
}

TPrinterCodeValues Load(const TIniFile &ini, const std::vector<TPrinterCodeField> &fields) {
    TPrinterCodeValues v;
    for (const TPrinterCodeField &f : fields) {
        QString value = ini.ReadString(f.Section, f.Key, f.Default);
        // Flags are brought to exactly "1" or "0", because the check and the save compare with "1"
        // and would take any other spelling as off.
        if (f.Kind == K::Flag)
            value = ini.ReadBool(f.Section, f.Key, f.Default == QLatin1String("1")) ? S("1") : S("0");
        v.Set(f.Key, value);
    }
    return v;
}

} // namespace

QString TPrinterCodeValues::Value(const QString &key) const {
    // An unknown key gives the same empty text as a key stored empty; callers cannot tell the two
    // apart.
    const qsizetype i = Keys.indexOf(key);
    return i < 0 ? QString() : Values.at(i);
}

void TPrinterCodeValues::Set(const QString &key, const QString &value) {
    const qsizetype i = Keys.indexOf(key);
    // Keys and Values are matched by position, so a new key must be added to both lists together.
    // A known key keeps its place and only its value changes.
    if (i < 0) {
        Keys << key;
        Values << value;
    } else {
        Values[i] = value;
    }
}

std::vector<TPrinterCodeField> PrinterModelFields(const QString &model) {
    // The trimmed model name is itself the ini section of every row, which is why this table is
    // built at each call while the driver's is kept.
    const QString m = model.trimmed();
    return {
        {S("Print Downloaded Image"), m, S("PRINT DOWNLOADED IMAGE"), S("0"), K::Flag},
        {S("Print Downloaded Image Command"), m, S("PRINT DOWNLOADED IMAGE COMMAND"), QString(), K::Code},
        {S("Initial [ 1 ]"), m, S("INITIAL 1"), QString(), K::Code},
        {S("Initial [ 2 ]"), m, S("INITIAL 2"), QString(), K::Code},
        {S("Initial [ 3 ]"), m, S("INITIAL 3"), QString(), K::Code},
        {S("Cut Paper"), m, S("CUT PAPER"), QString(), K::Code},
        {S("Feed Single Line"), m, S("FEED SINGLE LINE"), QString(), K::Code},
        {S("Feed Multi Line"), m, S("FEED MULTI LINE"), QString(), K::FeedFormat},
        {S("Reverse Single Line"), m, S("REVERSE SINGLE LINE"), QString(), K::Code},
        {S("Reverse Multi Line"), m, S("REVERSE MULTI LINE"), QString(), K::FeedFormat},
        {S("Double Width & Height"), m, S("PRINT DOUBLE_HEIGHT DOUBLE WIDTH"), QString(), K::Code},
        {S("Reset Double Width & Height"), m, S("RELEASE DOUBLE HEIGHT DOUBLE WIDTH"), QString(), K::Code},
        {S("Finalise [ 1 ]"), m, S("FINALISE 1"), QString(), K::Code},
        {S("Finalise [ 2 ]"), m, S("FINALISE 2"), QString(), K::Code},
        {S("Slip Printer"), m, S("USE SLIP PRINTER"), S("0"), K::Flag},
        {S("Initial Feed Line"), m, S("SLIP INITIAL FEED LINE"), S("0"), K::Text},
        {S("Total Line Per Page"), m, S("SLIP TOTAL LINE"), S("40"), K::Text},
        {S("Release"), m, S("SLIP RELEASE CODE"), S("#$1B#$71"), K::Code},
        {S("Transmit Paper Out"), m, S("SLIP PAPER OUT CODE"), S("#$10#$04#$05"), K::Code},
        {S("Paper Out Result"), m, S("SLIP PAPER READY"), S("18"), K::Text},
        {S("Eject Cut Sheet"), m, S("SLIP EJECT CUT SHEET"), S("#$0C"), K::Code},
        {S("BOF"), m, S("SLIP BOF"), S("#$1B#$63#$34#$32"), K::Code},
        {S("Check Paper Insertion"), m, S("CHECK SLIP PAPER INSERTION"), S("0"), K::Flag},
    };
}

// Two rows share the caption "Cut Paper" and differ by key: one is the command, the other its
// switch. The switch is of kind Text, not Flag, so that the words "True" and "False" are stored as
// they stand.
const std::vector<TPrinterCodeField> &PrinterDriverFields() {
    // The defaults are whole "#$hh" groups, so a page saved as it opened
    // gives the driver codes it can send.
    static const std::vector<TPrinterCodeField> fields = {
        {S("Printer Name"), S("Com_Driver"), S("Printer_Driver_Name"), QString(), K::Text},
        {S("Initial"), kDrvCmd, S("Printer_Init"), S("#$1B#$40"), K::Code},
        {S("Font 1"), kDrvCmd, S("x1_Font"), S("#$1B#$21#$02"), K::Code},
        {S("Font 2"), kDrvCmd, S("x2_Font"), S("#$1B#$21#$20"), K::Code},
        {S("Font 3"), kDrvCmd, S("x3_Font"), S("#$1B#$21#$18"), K::Code},
        {S("Reset Font"), kDrvCmd, S("Reset_Font"), S("#$1D#$21#$00"), K::Code},
        {S("Initial Feed Line"), kDrvCmd, S("Feedline_Init"), S("#$0A"), K::Code},
        {S("Feed Line Footer"), kDrvCmd, S("Feedline_Footer"), S("#$1B#$64#$07"), K::Code},
        {S("EOF"), kDrvCmd, S("End_Paper"), S("#$1B#$64#$07"), K::Code},
        {S("Cut Paper"), kDrvCmd, S("Cut_Paper"), S("#$1B#$69"), K::Code},
        {S("Cut Paper"), kDrvCmd, S("Cut_Paper_TrueFalse"), S("False"), K::Text},
        {S("Downloaded Image"), kDrvCmd, S("Print_Downloaded_Image"), S("#$1C#$70#$01#$01"), K::Code},
    };
    return fields;
}

QStringList PrinterModels(const TIniFile &kelv) { return kelv.ReadSection(S("PRINTER TYPE")); }

TPrinterCodeValues LoadPrinterModelCodes(const TIniFile &kelv, const QString &model) {
    return Load(kelv, PrinterModelFields(model));
}

TPrinterCodeValues LoadPrinterDriverCodes(const TIniFile &drv) {
    // A missing switch takes the default "False" and stays off. The comparison minds letter case,
    // so a stored "false" comes out as "True".
    TPrinterCodeValues v = Load(drv, PrinterDriverFields());
    // The box is ticked for any stored text but exactly "False".
    v.Set(S("Cut_Paper_TrueFalse"),
          v.Value(S("Cut_Paper_TrueFalse")) == QLatin1String("False") ? S("False") : S("True"));
    return v;
}

QString CheckPrinterModelCodes(const TPrinterCodeValues &values, bool printLogoOn) {
    // These rules span several settings, which the field check below cannot see as it looks at one
    // at a time: the downloaded image and the print logo exclude each other, and the image needs a
    // command.
    if (values.Value(S("PRINT DOWNLOADED IMAGE")) == QLatin1String("1")) {
        if (printLogoOn) return S("Receipt Use Print Logo Already In User !");
        if (values.Value(S("PRINT DOWNLOADED IMAGE COMMAND")).trimmed().isEmpty())
            return S("Invalid Print Downloaded Image Command !");
    }
    // The check uses only the keys, kinds and captions of the table, never its sections, so an
    // empty model name will do.
    return CheckFields(PrinterModelFields(QString()), values);
}

QString CheckPrinterDriverCodes(const TPrinterCodeValues &values) { return CheckFields(PrinterDriverFields(), values); }

void SavePrinterModelCodes(TIniFile &kelv, const QString &model, const TPrinterCodeValues &values) {
    const QString m = model.trimmed();
    // Without a name there would be no section to write to, and the line below would blank the
    // chosen receipt printer.
    if (m.isEmpty()) return;
    // Saving a model's codes also makes that model the receipt printer in use.
    kelv.WriteString(S("RECEIPT SETTING"), S("RECEIPT PRINTER"), m);
    for (const TPrinterCodeField &f : PrinterModelFields(m)) {
        // The values must cover the whole table: a key they lack reads as empty and is written as
        // an empty text or a flag switched off, over what was stored.
        const QString v = values.Value(f.Key);
        if (f.Kind == K::Flag)
            kelv.WriteBool(f.Section, f.Key, v == QLatin1String("1"));
        else
            kelv.WriteString(f.Section, f.Key, v.trimmed());
    }
}

void SavePrinterDriverCodes(TIniFile &drv, const TPrinterCodeValues &values) {
    // Saving the driver's codes also sets the print source to Com_Driver, whatever it was before.
    drv.WriteString(S("Settings"), S("Print_Source"), S("Com_Driver"));
    // The cut command goes before its switch, as the driver program lists them.
    for (const TPrinterCodeField &f : PrinterDriverFields())
        drv.WriteString(f.Section, f.Key, values.Value(f.Key).trimmed());
}

QStringList SystemPrintQueues() {
    process::Options o;
    // Keeps a print service that does not answer from holding up the caller for much longer than
    // five seconds.
    o.timeoutMs = 5000;
    const process::Result r = process::RunAndWait(S("lpstat"), {S("-e")}, o);
    // A failed or timed-out run gives an empty list, the same as a system without queues, and
    // nothing is reported.
    if (!r.Succeeded()) return {};
    QStringList queues;
    // The output has one queue name to a line; the blank piece after the last line break is
    // dropped.
    for (const QString &line : QString::fromLocal8Bit(r.output).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) queues << line.trimmed();
    return queues;
}

} // namespace devices
