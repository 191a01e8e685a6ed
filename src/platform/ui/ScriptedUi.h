#pragma once
// A cashier that follows a script: records every message and answers from
// queues filled by the test (or by an unattended command-line run).
#include "platform/ui/UiService.h"

#include <QStringList>
#include <deque>
#include <vector>

namespace ui {

struct RecordedMessage {
    QString text;
    MsgType type;
    Buttons buttons;
    QString caption;
};

class ScriptedUi : public IUiService {
public:
    ScriptedUi();           // installs itself
    ~ScriptedUi() override; // puts back the previous service

    Button MessageBox(const QString &text, MsgType type, Buttons buttons, const QString &caption) override;
    std::optional<Currency> EnterAmount(const QString &caption, const QString &prompt, Currency initial) override;
    std::optional<QString> EnterText(const QString &caption, const QString &prompt, const QString &initial,
                                     bool password) override;
    void Beep() override { ++beeps; }

    // Answers for the next boxes, in order; an empty queue answers with the
    // box's first button (OK, Yes ...).
    void QueueButton(Button b) { m_buttons.push_back(b); }
    void QueueAmount(std::optional<Currency> a) { m_amounts.push_back(a); }
    void QueueText(std::optional<QString> t) { m_texts.push_back({t.has_value(), t.value_or(QString())}); }

    QStringList Texts() const;
    QString LastText() const { return messages.empty() ? QString() : messages.back().text; }
    void Clear() {
        messages.clear();
        prompts.clear();
        beeps = 0;
    }

    std::vector<RecordedMessage> messages;
    QStringList prompts;
    int beeps = 0;

private:
    IUiService *m_previous;
    std::deque<Button> m_buttons;
    std::deque<std::optional<Currency>> m_amounts;
    struct QueuedText {
        bool given;
        QString text;
    };
    std::deque<QueuedText> m_texts;
};

} // namespace ui
