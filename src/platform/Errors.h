#pragma once
// Exceptions used by the logic. A failure inside logic is an EPosError
// carrying a message with context; the silent abort that cancels the
// operation under way is EAbort. Both are caught at the edge (a form's
// action handler, a command-line run).
#include <QString>
#include <stdexcept>

class EPosError : public std::runtime_error {
public:
    explicit EPosError(const QString &message);
    QString Message() const { return m_message; }

private:
    QString m_message;
};

// Raised by a failed database statement or connection.
class EDatabaseError : public EPosError {
public:
    using EPosError::EPosError;
};

// A conversion of text to a number or a date failed.
class EConvertError : public EPosError {
public:
    using EPosError::EPosError;
};

// The silent abort: cancels the current operation without a message.
class EAbort : public std::exception {
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] void Abort();
