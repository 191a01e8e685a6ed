#pragma once
// Tax.ini, the tax slots of the sale as the tax master sets them: the file
// made again from the master, one slot checked before any tax is taken from
// it, a plain value read, and a master status read as the sale's header
// holds it and as a rate. Knows nothing of the sale itself; the sale module
// and its receipts read their tax settings here.
#include "platform/money/Currency.h"

#include <QString>
#include <optional>

class TTaxIni {
public:
    // Tax.ini [TAX SETTING] rebuilt from the customer module's tax table
    // (TAXn DESCRIPTION, ACTIVE, STATUS) and TdmFCustomer::TaxMode set from
    // the active rows.
    static void Rebuild();
    // A slot as the tax engine uses it; a slot the tax master does not have
    // is inactive with an empty status.
    struct TSlot {
        bool active = false;
        QString status;
    };
    // Slot n (1 to 4), checked before any tax is taken from it. A file that
    // is not as the last rebuild made it, or a value that does not parse (a
    // status cut short or not of digits, an ACTIVE other than 1 or 0, a
    // missing key), is reported as "TAX Configuration Error !", the file is
    // made again from the tax master and read again. None, after a second
    // message, when the slot still cannot be used: no tax is guessed.
    static std::optional<TSlot> CheckedSlot(int n);
    // One value of Tax.ini; "" when the file or key is missing.
    static QString Read(const QString &section, const QString &key);
    // A header slot's status made from a master status (mode, rounding code,
    // method, basis) and the exempt add-in flag ("0" or "1").
    static QString HeaderStatus(const QString &masterStatus, const QString &exemptAddIn);
    // The rate of a master status in percent (positions 6-11 / 10000).
    static Currency MasterRate(const QString &masterStatus);
};
