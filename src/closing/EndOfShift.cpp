#include "closing/EndOfShift.h"

#include "devices/TillContext.h"

// Placeholder until the run lands: makes a screen that can show but never closes a shift.
TEndOfShift::TEndOfShift(const TTillContext &till, IEndOfShiftView &view) : m_till(till), m_view(view) {}
TEndOfShift::~TEndOfShift() = default;
QString TEndOfShift::UserName(const QString &) const { return {}; }
TEosDeclaration TEndOfShift::NewDeclaration() const {
    return TEosDeclaration(m_settings.withDecimals, m_settings.multiCurrency);
}
TEndOfShiftOutcome TEndOfShift::Run(const TEndOfShiftChoice &, bool) { return TEndOfShiftOutcome::NotStarted; }
bool TEndOfShift::Reprint(bool, bool) { return false; }
