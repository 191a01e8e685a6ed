/*
 * Both calls ignore their sale and return false, opening no window.
 */
#include "devices/forms/AfterSaleDialogs.h"

bool OpenCustGstChange(QWidget *, const TFoundSale &) { return false; }
bool OpenPaymentTypeChange(QWidget *, const TFoundSale &) { return false; }
