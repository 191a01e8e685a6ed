/*
 * Passes a transaction void to the CRM program through an exchange built for that one call, and
 * hands back only the message of its answer.
 */
#include "screen/forms/SaleFunctionPrograms.h"

#include "payment/CrmChoice.h"
#include "payment/CrmExchange.h"
#include "sale/dm_KElv.h"
#include "screen/forms/CrmAnswers.h"
#include "shell/u_SysUtil.h"

QString TSaleFunctionCrmPrograms::ReportVoidToCrm(const screen::TVoidTarget &t) {
    const QString chosen = m_sale.CrmChosenPath;
    payment::TCrmExchange crm(
        chosen.isEmpty() ? payment::CrmProgramPath(m_sale.Settings, SysSettings().Paths.AppPath) : chosen, 60);
    return crm.ReportVoid(screen::CrmSaleOf(t)).Message;
}
