#pragma once
// Where the tax reference numbers of sales come from: the customer module
// hands out the next one from the stock database's reference counter. The
// forms and the after-sale change that give a sale its number take one of
// these; a till without the customer module passes the null version.
#include <QString>

namespace payment {

class ITaxNumbers {
public:
    virtual ~ITaxNumbers() = default;

    // The next tax reference number; empty when none could be taken (its
    // message was shown).
    virtual QString NextGstRefNo() = 0;
};

// The customer module's counter, as the program takes the numbers.
class TCustomerModuleTaxNumbers : public ITaxNumbers {
public:
    QString NextGstRefNo() override;
};

// None is handed out: a sale that would get one keeps its reference blank.
class TNoTaxNumbers : public ITaxNumbers {
public:
    QString NextGstRefNo() override { return {}; }
};

// The program's: the customer module's counter.
ITaxNumbers &CustomerModuleTaxNumbers();

} // namespace payment
