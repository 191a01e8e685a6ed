/*
 * Drops refused characters before a line edit sees the key press. The filter set by
 * TakeOnlyCharacters asks RefusedCharacter, which gets the character from TypedCharacter and
 * passes it to the caller's predicate.
 */
#include "platform/forms/FieldKeys.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

class TCharacterFilter : public QObject {
public:
    TCharacterFilter(QLineEdit *edit, std::function<bool(QChar)> takes) : QObject(edit), m_takes(std::move(takes)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        return RefusedCharacter(event, m_takes) || QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QChar)> m_takes;
};

} // namespace

QChar TypedCharacter(const QKeyEvent *key) {
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return QChar();
    const QString text = key->text();
    // BackSpace, Enter and Esc can carry a control character as their text; isPrint turns those
    // into null.
    return text.size() == 1 && text.at(0).isPrint() ? text.at(0) : QChar();
}

bool RefusedCharacter(const QEvent *event, const std::function<bool(QChar)> &takes) {
    if (event->type() != QEvent::KeyPress) return false;
    const QChar c = TypedCharacter(static_cast<const QKeyEvent *>(event));
    return !c.isNull() && !takes(c);
}

void TakeOnlyCharacters(QLineEdit *edit, std::function<bool(QChar)> takes) {
    // The edit is the filter's parent and destroys it. A second call adds another filter, and a
    // character must then pass both.
    edit->installEventFilter(new TCharacterFilter(edit, std::move(takes)));
}

bool IsDigitCharacter(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool IsWholeNumberCharacter(QChar c) { return IsDigitCharacter(c) || c == QLatin1Char('-'); }
