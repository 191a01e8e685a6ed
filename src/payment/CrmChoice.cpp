/*
 * Turns the CRM settings into the path of one program that can be run. ChooseCrmProgram takes a
 * path from the callback or from CrmProgramPath and tests it on disk; ChooseCrmProgramFor then
 * stores the result in the sale module and shows any problem. ReadCrmSlots stands apart: it reads
 * the ini file itself, while the others use the settings passed to them.
 */
#include "payment/CrmChoice.h"

#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"
#include "shell/KelvKeys.h"

#include <QDir>
#include <QFileInfo>

namespace payment {

std::array<TCrmSlot, 4> ReadCrmSlots(const TIniFile &kelv) {
    const QString section = QStringLiteral("FRONT POS SETTING");
    std::array<TCrmSlot, 4> crmSlots;
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i + 1);
        crmSlots[i].InUse = ReadKelvBool(&kelv, section, QStringLiteral("CRM_INTEGRATION_") + n, false);
        crmSlots[i].Path = ReadKelvString(&kelv, section, QStringLiteral("CRM_APPS_PATH_") + n, QString());
        crmSlots[i].Name = ReadKelvString(&kelv, section, QStringLiteral("CRM_NAME_") + n, QString());
    }
    return crmSlots;
}

QString CrmProgramPath(const TSaleSettings &sale, const QString &home) {
    // The first slot in use ends the search even when its path is empty: with only slot 3 on,
    // CrmAppsPath[2] is returned and the loyalty program is not considered.
    for (int i = 0; i < 4; ++i)
        if (sale.CrmIntegration[i]) return sale.CrmAppsPath[i];
    if (sale.MirbleIntegration) return QDir(home).filePath(QStringLiteral("Mirble/MirbleIntegration.exe"));
    return QString();
}

bool CrmChoiceAsked(const TSaleSettings &settings) { return settings.CrmIntegration[0] && settings.CrmIntegration[1]; }

TCrmChoice ChooseCrmProgram(const TSaleSettings &settings, const QString &home, const std::function<QString()> &ask) {
    TCrmChoice choice;
    choice.Asked = CrmChoiceAsked(settings);
    // A missing callback counts as Cancel: the path stays empty and no Problem is set.
    const QString path = choice.Asked ? (ask ? ask() : QString()) : CrmProgramPath(settings, home);
    if (path.isEmpty()) return choice;
    const QFileInfo program(path);
    if (!program.isFile() || !program.isExecutable()) {
        choice.Problem = QStringLiteral("The CRM program cannot be run:\n%1\n\nThe sale goes on without CRM.")
                             .arg(QDir::toNativeSeparators(path));
        return choice;
    }
    choice.Path = path;
    return choice;
}

QString ChooseCrmProgramFor(TdmKELV &sale, const QString &home, const std::function<QString()> &ask) {
    const TCrmChoice choice = ChooseCrmProgram(sale.Settings, home, ask);
    // Stored even when empty, so a Cancel or a dropped program clears the earlier choice.
    sale.CrmChosenPath = choice.Path;
    if (!choice.Problem.isEmpty()) ui::ShowError(choice.Problem);
    return choice.Path;
}

} // namespace payment
