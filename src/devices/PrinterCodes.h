#pragma once
// The receipt printer's command codes as the POS setup edits them: the codes
// of each printer model in Kelv.ini (the model in use is [RECEIPT SETTING]
// RECEIPT PRINTER) and the codes of the outside printer driver program in
// PrinterDrv.ini. Codes are kept in the "#$hh" notation the printer driver
// decodes; a code it would not decode is refused before anything is written.
#include <QString>
#include <QStringList>
#include <vector>

class TIniFile;

namespace devices {

// One edited setting: the caption the cashier sees, the section and key it
// is stored under, and whether it is a command code (checked) or a plain
// value (a number, a result text, a printer name).
struct TPrinterCodeField {
    QString Caption, Section, Key, Default;
    enum class TKind { Code, FeedFormat, Flag, Text } Kind = TKind::Code;
};

// The model page's settings of a model, in the order OK writes them.
std::vector<TPrinterCodeField> PrinterModelFields(const QString &model);
// The driver page's settings, in the order OK writes them (after
// [Settings] Print_Source).
const std::vector<TPrinterCodeField> &PrinterDriverFields();

// Values by key, as the page shows them. A flag holds "1" or "0".
struct TPrinterCodeValues {
    QStringList Keys, Values;
    QString Value(const QString &key) const;
    void Set(const QString &key, const QString &value);
};

// The models offered: the key names of [PRINTER TYPE].
QStringList PrinterModels(const TIniFile &kelv);
// The model's values with the defaults of a missing section.
TPrinterCodeValues LoadPrinterModelCodes(const TIniFile &kelv, const QString &model);
TPrinterCodeValues LoadPrinterDriverCodes(const TIniFile &drv);

// Why the values cannot be saved, naming the field; empty when they can.
// printLogoOn: [RECEIPT SETTING] PRINT LOGO ON RECEIPT.
QString CheckPrinterModelCodes(const TPrinterCodeValues &values, bool printLogoOn);
QString CheckPrinterDriverCodes(const TPrinterCodeValues &values);

// Writes the model as the one in use and its values in the page's order; an
// empty model name writes nothing.
void SavePrinterModelCodes(TIniFile &kelv, const QString &model, const TPrinterCodeValues &values);
void SavePrinterDriverCodes(TIniFile &drv, const TPrinterCodeValues &values);

// The print queues of this computer (lpstat -e, within a few seconds); empty
// when there are none or the print system does not answer.
QStringList SystemPrintQueues();

} // namespace devices
