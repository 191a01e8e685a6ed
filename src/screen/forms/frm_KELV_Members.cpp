// Open members and the choice of the CRM program.
#include "screen/forms/frm_KELV.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "sale/dm_KElv.h"
#include "shell/FunctionGate.h"
#include "screen/forms/frm_OpenMember.h"
#include "shell/u_SysUtil.h"

#include <array>

// The open member of the sale: the form edits the header's three card
// fields in place; anything but OK puts back what they held before.
void TFrmKELV::WireMembers() {
    AddRunner(QStringLiteral("Open Member"), [this] {
        EnterScreenFunction({QStringLiteral("Open Member"), QString()}, true);
        TDataSet &header = m_sale->tblSales;
        static const std::array<const char *, 3> fields = {"SALES_OPENMEMB_TYPE", "SALES_OPENMEMB_CODE",
                                                           "SALES_OPENMEMB_NAME"};
        std::array<QString, 3> kept;
        for (size_t i = 0; i < fields.size(); ++i) kept[i] = header.FieldByName(fields[i])->AsString();
        if (header.State() != TDataSetState::dsEdit && header.State() != TDataSetState::dsInsert) header.Edit();

        TfrmOpenMember dlg(this, *m_sale,
                           SysUtil ? SysUtil->OpenMembIni
                                   : SysSettings().Paths.AppPath + QStringLiteral("OpenMemb.ini"));
        if (dlg.exec() == QDialog::Accepted) return;
        if (header.State() != TDataSetState::dsEdit && header.State() != TDataSetState::dsInsert) header.Edit();
        for (size_t i = 0; i < fields.size(); ++i) header.FieldByName(fields[i])->SetAsString(kept[i]);
    });
}
