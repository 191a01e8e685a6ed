#include "screen/LineDiscounts.h"
