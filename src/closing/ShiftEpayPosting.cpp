#include "closing/ShiftEpayPosting.h"

// Placeholder until the posting lands: posts nothing.
QString EpayTotalLine(double, double) { return {}; }
TShiftEpayPosting PostShiftEpaySales(TDatabase &, TDatabase &, const TShiftEpayInput &) { return {}; }
