#pragma once
// The cashier-facing implementation of the ui service, with Qt dialogs.
#include "platform/ui/UiService.h"

namespace ui {

class QtUiService : public IUiService {
public:
    Button MessageBox(const QString &text, MsgType type, Buttons buttons, const QString &caption) override;
    std::optional<Currency> EnterAmount(const QString &caption, const QString &prompt, Currency initial) override;
    std::optional<QString> EnterText(const QString &caption, const QString &prompt, const QString &initial,
                                     bool password) override;
    void Beep() override;
};

} // namespace ui
