// The tax reference numbers the customer module hands out.
#include "payment/TaxNumbers.h"

#include "promotions/dm_FCustomer.h"

namespace payment {

QString TCustomerModuleTaxNumbers::NextGstRefNo() { return dmFCustomer ? dmFCustomer->NextGstRefNo() : QString(); }

ITaxNumbers &CustomerModuleTaxNumbers() {
    static TCustomerModuleTaxNumbers numbers;
    return numbers;
}

} // namespace payment
