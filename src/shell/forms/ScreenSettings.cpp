#include "shell/forms/ScreenSettings.h"

#include "shell/u_SysUtil.h"

namespace {

std::optional<int> ScreenSetting(const char *key) {
    bool ok = false;
    const int value =
        KelvString(QStringLiteral("FRONT POS SETTING"), QString::fromLatin1(key), QString()).trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

TScreenSettings ReadScreenSettings() {
    return {ScreenSetting("SCREEN_RESOLUTION_LEFT"), ScreenSetting("SCREEN_RESOLUTION_TOP"),
            ScreenSetting("SCREEN_RESOLUTION_WIDTH"), ScreenSetting("SCREEN_RESOLUTION_HEIGHT")};
}
