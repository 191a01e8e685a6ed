#pragma once
// The sale module's receipt printer and slip station on a till with windows:
// the validation slips and the blocks printed at once go to the
// text printer, the 80-column receipts and slips to the page templates when
// the till prints on them.
#include "payment/forms/u_80ColRc.h"
#include "sale/SaleViews.h"

#include <QPointer>

class TSaleSlipPrinter : public ISalePrinter {
public:
    // The 80-column templates (owned by the sales screen); without them the
    // 80-column prints answer false and the receipt is composed in 40.
    void Use80ColumnTemplates(Tu80ColRc *templates) { m_templates = templates; }
    bool Has80ColumnTemplates() const { return !m_templates.isNull(); }

    void PrintValidationSlip(const QString &path) override;
    void PrintTextBlock(const QStringList &lines) override;
    bool Print80ColReceipt(int source, bool reprint, const QString &store, const QString &ctrNo, const QString &transNo,
                           const QString &customerId, bool preview) override;
    bool Print80ColSlip(const QString &title1, const QString &title2, const QString &title3, const QString &rcptNo,
                        const QString &shift, const QString &operId, const QString &ctrNo) override;
    bool Print80ColRedeemReceipt(int source, const QString &store, const QString &ctrNo, const QString &transNo,
                                 const QString &customerId, bool reprint) override;

private:
    QPointer<Tu80ColRc> m_templates;
};
