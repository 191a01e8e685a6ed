/*
 * Stands in for a user: it records each box and prompt and answers from queues, oldest answer
 * first. Each object restores the service it found, so nested ones must be destroyed in reverse
 * order.
 */
#include "platform/ui/ScriptedUi.h"

namespace ui {

ScriptedUi::ScriptedUi() : m_previous(Install(this)) {}

ScriptedUi::~ScriptedUi() { Install(m_previous); }

Button ScriptedUi::MessageBox(const QString &text, MsgType type, Buttons buttons, const QString &caption) {
    messages.push_back({text, type, buttons, caption});
    if (!m_buttons.empty()) {
        // A queued button is returned as it is, even if the box does not offer it.
        Button b = m_buttons.front();
        m_buttons.pop_front();
        return b;
    }
    for (Button b : {mbOK, mbYes, mbRetry, mbIgnore, mbNo, mbCancel, mbAbort})
        if (buttons & b) return b;
    return mbOK;
}

std::optional<Currency> ScriptedUi::EnterAmount(const QString &caption, const QString &prompt, Currency) {
    prompts << (prompt.isEmpty() ? caption : prompt);
    // An empty queue answers like a cancelled box; the initial amount is not used.
    if (m_amounts.empty()) return std::nullopt;
    auto a = m_amounts.front();
    m_amounts.pop_front();
    return a;
}

std::optional<QString> ScriptedUi::EnterText(const QString &caption, const QString &prompt, const QString &, bool) {
    prompts << (prompt.isEmpty() ? caption : prompt);
    if (m_texts.empty()) return std::nullopt;
    const QueuedText t = m_texts.front();
    m_texts.pop_front();
    // QueueText(std::nullopt) scripts a cancel, distinct from an empty text.
    if (!t.given) return std::nullopt;
    return t.text;
}

QStringList ScriptedUi::Texts() const {
    QStringList l;
    for (const auto &m : messages) l << m.text;
    return l;
}

} // namespace ui
