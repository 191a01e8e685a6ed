#pragma once
// The end of shift's own totalisers: after the server's procedure has
// filled the pay codes of the shift, these overwrite the tax, exemption and
// (BIR) senior-citizen and PWD discount rows from the sale tables, for the
// chosen shift and, where the operator counts, the chosen operator. They
// write the counter's own pay-code rows once it has them (else the store's
// list), inside whatever transaction the caller holds.
#include <QString>

struct TTillContext;

// What an end-of-shift run reads: the store and counter ranges (both ends
// the counter's own at the start), the shift (blank: every shift) and the
// operator (blank: every operator).
struct TShiftSelection {
    QString startStore, endStore;
    QString startCounter, endCounter;
    QString shiftCode;
    QString operatorId;
};

class TShiftTotalisers {
public:
    TShiftTotalisers(const TTillContext &till, bool bir);

    // The exemption total rows and, in BIR mode, the discount rows, where
    // the selection's counter has none.
    void EnsureShiftPayCodeRows(const TShiftSelection &sel);
    void SumShiftTaxExemptions(const TShiftSelection &sel);
    // Writes nothing outside BIR mode.
    void SumShiftSeniorPwdDiscounts(const TShiftSelection &sel);
    // The taxes take the store and counter ranges and every operator.
    void SumShiftTaxTotals(const TShiftSelection &sel);

private:
    void Write(const TShiftSelection &sel, const QString &code, double count, double amount);

    const TTillContext &m_till;
    bool m_bir;
};
