// The sales screen as the sale module's view: the Tender entry, the item
// photos, the purchase-with-purchase action, the receipt copy mark, the
// permissions log and the progress windows. The answers that belong to one
// function of the screen live with it (frm_KELV_Customer.cpp,
// frm_KELV_PriceForms.cpp, frm_KELV_Promotions.cpp ...).
#include "screen/forms/frm_KELV.h"

#include "sale/dm_KElv.h"
#include "screen/LogPermission.h"
#include "screen/SalesScreen.h"

#include <QAction>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>

void TFrmKELV::SetTenderEnabled(bool on) {
    m_screen->TenderEnabled = on;
    if (Tender1) Tender1->setEnabled(on);
}

void TFrmKELV::ClearReceiptCopyMark() { m_screen->ReceiptCopyMark.clear(); }

void TFrmKELV::MarkReceiptCopy(const QString &kind) { m_screen->ReceiptCopyMark = kind; }

QString TFrmKELV::PurchaseInfoText(double netSales) { return m_screen->Settings.GetPurchaseInfoText(netSales); }

void TFrmKELV::ShowItemPhoto(const QString &file, const QByteArray &picture) {
    QPixmap photo;
    if (!file.isEmpty())
        photo.load(file);
    else
        photo.loadFromData(picture);
    ShowItemPicture(photo);
}

void TFrmKELV::ClearItemPhotos() { ShowItemPicture(QPixmap()); }

void TFrmKELV::SetPurchaseWithPurchase(bool on) {
    if (m_screen->PwpActionEnabled) m_screen->PwpActionChecked = on;
    if (QAction *pwp = Action(QStringLiteral("Purchase With Purchase")); pwp && pwp->isCheckable())
        pwp->setChecked(m_screen->PwpActionChecked);
    // What was taken under the mode counts only while it is on.
    if (!on && m_sale->cdsWithPurchase.Active()) m_sale->cdsWithPurchase.EmptyDataSet();
}

void TFrmKELV::LogPermission(const QString &code, const QString &text, const QString &userId) {
    ::LogPermission(*m_sale, userId, code, text);
}

// "# Rcpt": the receipts of the counter since its first normal sale.
void TFrmKELV::ShowReceiptCount(int count) {
    for (QLabel *l : {dbRcptCount, dbTS_RcptCount})
        if (l) l->setText(QString::number(count));
}

void TFrmKELV::ShowStartLoad(const QString &text) { ShowProgress(text); }

// A slot's bar shows while its update walks the rows.
void TFrmKELV::StkProgress(int slot, int maximum, int position) {
    if (slot < 1 || slot > 2) return;
    QProgressBar *bar = pbStkUpdate[slot - 1];
    if (!bar) return;
    bar->setRange(0, qMax(0, maximum));
    bar->setValue(qBound(0, position, qMax(0, maximum)));
    bar->setVisible(maximum > 0 && position < maximum);
}
