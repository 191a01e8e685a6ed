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

// The screen shows no receipt count.
void TFrmKELV::ShowReceiptCount(int) {}

void TFrmKELV::ShowStartLoad(const QString &text) { ShowProgress(text); }

// The screen shows no stock progress bars.
void TFrmKELV::StkProgress(int, int, int) {}
