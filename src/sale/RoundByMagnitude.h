#pragma once
// The rounding of a second currency's amount, kept with the sale's receipts.
#include "sale/receipt/RoundByMagnitude.h"
