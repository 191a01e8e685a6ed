#include "shell/forms/ScreenSettings.h"

#include "shell/u_SysUtil.h"

namespace {

std::optional<int> ScreenSetting(const char *key) {
    // A key not in the file leaves the form on the whole screen; once the
    // setup is confirmed it holds the setup's 1024 x 768.
    const auto &kelv = SysSettings().Paths.KelvIniFile;
    const QString section = QStringLiteral("FRONT POS SETTING"), name = QString::fromLatin1(key);
    if (!kelv || !kelv->ValueExists(section, name)) return std::nullopt;
    bool ok = false;
    const int value = kelv->ReadString(section, name, QString()).trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

TScreenSettings ReadScreenSettings() {
    return {ScreenSetting("SCREEN_RESOLUTION_LEFT"), ScreenSetting("SCREEN_RESOLUTION_TOP"),
            ScreenSetting("SCREEN_RESOLUTION_WIDTH"), ScreenSetting("SCREEN_RESOLUTION_HEIGHT")};
}
