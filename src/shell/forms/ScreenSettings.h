#pragma once
// The place and size of the full-screen forms as Kelv.ini sets them.
#include "platform/forms/FormRoutines.h"

// [FRONT POS SETTING] SCREEN_RESOLUTION_LEFT, _TOP, _WIDTH and _HEIGHT of
// Kelv.ini; a key not set (or not a number) is empty.
TScreenSettings ReadScreenSettings();
