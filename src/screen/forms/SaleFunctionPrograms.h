#pragma once
// The outside programs the sales screen's sale functions tell, as the
// program runs them: the CRM program chosen for the sale (or, before any
// choice, the one the settings name) learns of a transaction void.
#include "screen/SaleFunctions.h"

class TdmKELV;

class TSaleFunctionCrmPrograms final : public screen::ISaleFunctionPrograms {
public:
    explicit TSaleFunctionCrmPrograms(TdmKELV &sale) : m_sale(sale) {}
    // Waits at most a minute for the program.
    QString ReportVoidToCrm(const screen::TVoidTarget &t) override;

private:
    TdmKELV &m_sale;
};
