#pragma once
// The choice of the outside CRM (membership) program for the member
// functions of the sale. Up to four programs are set up as slots of
// [FRONT POS SETTING] (CRM_INTEGRATION_n, CRM_APPS_PATH_n, CRM_NAME_n). The
// cashier picks one only when slots 1 and 2 are both in use; otherwise the
// first slot in use is taken, else the loyalty integration's own program
// when that is on. The chosen program stays in TdmKELV::CrmChosenPath until
// it is chosen again; empty there means no CRM program.
#include <QString>
#include <array>
#include <functional>

class TIniFile;
class TdmKELV;
struct TSaleSettings;

namespace payment {

struct TCrmSlot {
    bool InUse = false;
    QString Path, Name;
};
// The four slots as Kelv.ini holds them now.
std::array<TCrmSlot, 4> ReadCrmSlots(const TIniFile &kelv);

// The program the CRM functions start without asking: the path of the first
// CRM slot that is on, else the loyalty integration's own program in the
// program folder; empty when no CRM integration is on.
QString CrmProgramPath(const TSaleSettings &sale, const QString &home);

// The cashier is asked only when slots 1 and 2 are both in use.
bool CrmChoiceAsked(const TSaleSettings &settings);

struct TCrmChoice {
    QString Path;    // the program to use; empty: none
    QString Problem; // why a chosen program cannot be used (Path is then empty)
    bool Asked = false;
};

// The choice by the rule above. ask shows the cashier the slots and gives
// the chosen path (empty for Cancel). A chosen path that is not an
// executable file is dropped with a message; the sale goes on without CRM.
TCrmChoice ChooseCrmProgram(const TSaleSettings &settings, const QString &home, const std::function<QString()> &ask);

// ChooseCrmProgram on the sale module: the choice goes to its
// CrmChosenPath and a problem is shown in an error box. Gives the path.
QString ChooseCrmProgramFor(TdmKELV &sale, const QString &home, const std::function<QString()> &ask);

} // namespace payment
