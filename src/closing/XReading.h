#pragma once
// The end of shift's X reading: the 40-column text of one shift (or of all
// shifts) of the chosen counter, with the cashier's cash declaration and
// the over or short. It reads the shift's pay codes, which the run has
// brought up to date (the server's procedure and the shift totalisers),
// and the payment, voucher and receipt queries of the selection; it writes
// only the rounding total row the rounding section keeps.
#include "closing/DayEndSettings.h"
#include "closing/ShiftTotalisers.h"
#include "closing/dm_EODClose.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct TTillContext;
class TIniFile;

// The day end's settings that the shift reading shares, and its own.
struct TXReadingSettings {
    TDayEndSettings common;
    bool PrintSections = false;  // [FRONT POS SETTING] EOS_PRINT_XZ
    bool HideTaxSummary = false; // [FRONT POS SETTING] EOS_HIDE_TAXSUMMARY
};
TXReadingSettings ReadXReadingSettings(const TIniFile &kelv, const QString &home);
// Whether the logged-in user's group sees only the payments and the cash
// declaration: EOS_HIDE_SHOWONLY_DECLARATION on and the group found inside
// EOS_SHOWONLY_DECLARATION_GROUP, both in upper case; no group never does.
bool ShowOnlyDeclaration(const TIniFile &kelv, const QString &userGroup);

// The cash declaration as the cashier left it: the rows shown of each
// group, the group's subtotal (converted to local money for the foreign
// ones) and the declared total.
struct TDeclarationRow {
    QString desc;
    double count = 0;
    double amount = 0;
};
struct TDeclarationGroup {
    bool shown = false;
    QString heading; // the foreign groups' currency heading
    std::vector<TDeclarationRow> rows;
    double subtotal = 0;
};
struct TCashDeclaration {
    TDeclarationGroup local, foreign1, foreign2;
    double declared = 0;
};

struct TXReadingInput {
    TShiftSelection selection;
    // The operator as the screen shows it, untrimmed: the header names it
    // also when the figures cover every operator (no operator selected).
    QString operatorText;
    QString operatorName;     // shown after the operator's text
    QString shiftDescription; // of the chosen shift; no shift shows "[ALL]"
    QDate reportDate;
    int xNumber = 0;
    QString shopLine; // shop name and registration line
    QString userName; // PRINTED BY
    bool showOnlyDeclaration = false;
    bool printEdc = false; // the "EDC" box
    QString epayLine;      // the shift's e-payment line, blank when none
    // The run's figures of the shift.
    double gross = 0, discount = 0, premium = 0, taxTotal = 0, rounding = 0, vatAmount = 0;
    double itemCount = 0;
    TCashDeclaration declaration;
    // The rounding of the selection as the run brought its total row up to
    // date; without it the reading brings the row up to date itself.
    std::optional<TdmEODClose::TRounding> rounded;
};

struct TXReading {
    QStringList lines;
    double netSales = 0, cashCollection = 0, cashInDrawer = 0;
    QString text() const; // every entry followed by CR LF
};

class TXReadingBuilder {
public:
    TXReadingBuilder(const TTillContext &till, const TXReadingSettings &settings);
    TXReading Build(const TXReadingInput &input);

private:
    // The net sales and rounding of the counter's normal sales of the shifts
    // before the chosen one, in the shift master's order (numeric codes by
    // their value, so shift 10 comes after shift 9).
    double PriorShiftSales(const TXReadingInput &input);

    const TTillContext &m_till;
    const TXReadingSettings &m_settings;
};
