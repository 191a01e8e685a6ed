/*
 * Prints a closing text through PrintTextReceipt with fixed options, returning its result.
 */
#include "closing/ClosingFiles.h"

#include "devices/TextPrinter.h"

namespace closing {

bool PrintClosingText(const QString &file) {
    return devices::PrintTextReceipt(false, file, true, true, false, QString(), true, true, true, true, false, 0);
}

} // namespace closing
