#pragma once
// The closing report on the receipt printer, which the day end and the end
// of shift print alike once their readings are made. What they do alike
// with files is in shell/FileRoutines.h.
#include <QString>

namespace closing {

// The closing text of the file on the receipt printer: no re-print heading,
// no copy heading, no logo, no question first. False when it was not
// printed (the printer has said why).
bool PrintClosingText(const QString &file);

} // namespace closing
