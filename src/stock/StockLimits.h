#pragma once
// How much one line of a stock document may hold, whichever way it came: typed,
// pasted or read from a transfer file. A line moves at most 999,999 units
// either way, far beyond any delivery, count or transfer of a shop and whole
// in the quantity columns of the slips; a unit costs or sells for at most
// 99,000,000.00, the largest amount the till takes anywhere. A line's value
// then stays well inside what its columns keep to the cent.
#include <QString>

#include <optional>

namespace stock {

inline constexpr double kMostLineQty = 999999;
inline constexpr double kMostUnitAmount = 99000000;

// The limits as the messages name them: "999,999", "99,000,000.00".
QString MostLineQtyText();
QString MostUnitAmountText();

// Why the quantity cannot stand on a line ("is not a number" for infinity
// too, "is more than 999,999", "is less than -999,999"), or empty when it
// can. Whether a
// quantity may be 0 or below is the document's own rule.
QString LineQtyProblem(double qty);
// A cost or a price: "is not a number", "is more than 99,000,000.00", "is
// less than -99,000,000.00". Whether it may be below 0 is the caller's rule.
QString UnitAmountProblem(double amount);

// A value typed on a line as the messages show it: 2147483647, 99000000.01.
QString LineValueText(double value);

// The message that refuses a line typed with a value it cannot hold ("Line
// 3: the quantity 2147483647 is more than 999,999."), naming the first such
// of its quantity, actual (sent) quantity and price; empty when it holds
// them all.
QString TypedLineProblem(int seqNo, const std::optional<double> &qty, const std::optional<double> &sentQty = {},
                         const std::optional<double> &price = {});

} // namespace stock
