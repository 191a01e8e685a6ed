#pragma once
// The short-cut help of the sales screen: three pages of functions, each
// with the key that runs it as Kelv.ini holds it. The sales screen's
// functions read [P.O.S FUNCTION KEY], the tender screen's (and the vouchers
// the tender screen takes) [TENDER FUNCTION KEY]; the key value is encoded as
// in ScreenFunctionKeys.h.
#include "shell/KelvKeys.h"

#include <QList>
#include <QString>

class TIniFile;

namespace screen {

using ::kTenderFunctionKeySection;

enum class HelpKeySection { Sales, Tender };

struct THelpField {
    QString label;   // what the page shows beside the key
    QString keyName; // the function's name in its section; empty: a reserved place
    HelpKeySection section = HelpKeySection::Sales;
    bool operator==(const THelpField &) const = default;
};

struct THelpPage {
    QString title;
    QList<THelpField> fields;
};

// "Page 1 Setup", "Page 2 Setup" and "Tender Screen", each with its fields in
// the order they are laid out.
const QList<THelpPage> &ShortCutHelpPages();

// The section a field reads.
QString HelpKeySectionName(HelpKeySection section);

// The key a field shows, as the toolkit names it ("F5", "Ctrl+P"), read as
// the screens read it (a function without an entry shows its default); empty
// for a reserved place, 0, or a value that names no key.
QString HelpKeyText(const TIniFile &kelv, const THelpField &field);

} // namespace screen
