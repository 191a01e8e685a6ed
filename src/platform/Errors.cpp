/*
 * Keeps the message as UTF-8 for what() and unchanged for Message().
 */
#include "platform/Errors.h"

EPosError::EPosError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

void Abort() { throw EAbort(); }
