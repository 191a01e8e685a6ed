#pragma once
// The sale under way on the customer's second screen: the sales screen gives
// the second screen its sale module's lines and header, whose totals it
// shows.
class TdmKELV;

// The sale's lines and totals on the second screen, now and on any screen
// made later; null takes them off (before the sale module goes).
void BindMediaScreen(TdmKELV *sale);
