// The sales screen's offer list and its promotion routines.
#include "platform/Latin1.h"
#include "screen/forms/frm_KELV.h"

#include "platform/data/DataSet.h"
#include "sale/dm_KElv.h"
#include "screen/SalesScreen.h"

#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>
#include <functional>
#include <optional>

namespace {

// The eleven columns of an entry; only Description, Promotion and the first
// Balance are shown.
enum OfferColumn {
    colBarcode,
    colDescription,
    colPromotion,
    colBalance,
    colPluLinkId,
    colType,
    colTargetValue,
    colMnmType,
    colHiddenBalance,
    colUnitPrice,
    colSeq,
    colCount
};

// An entry of the list; a header click orders the entries by their caption
// and hidden balance, ignoring case.
class TOfferItem : public QTreeWidgetItem {
public:
    explicit TOfferItem(const TOfferEntry &e) : QTreeWidgetItem(Texts(e)) {}
    static QStringList Texts(const TOfferEntry &e) {
        return {e.Barcode,     e.Description, e.Promotion,     e.Balance,   e.PluLinkId, e.Type,
                e.TargetValue, e.MnmType,     e.HiddenBalance, e.UnitPrice, e.Seq};
    }
    // The item shows the entry, in every column.
    static bool Shows(const QTreeWidgetItem &item, const TOfferEntry &e) {
        const QStringList texts = Texts(e);
        for (int c = 0; c < texts.size(); ++c)
            if (item.text(c) != texts[c]) return false;
        return true;
    }
    bool operator<(const QTreeWidgetItem &other) const override {
        auto key = [](const QTreeWidgetItem &i) { return i.text(colBarcode) + i.text(colHiddenBalance); };
        return key(*this).compare(key(other), Qt::CaseInsensitive) < 0;
    }
};

// Any key on the list hands the focus back to the code field.
class TFocusBack : public QObject {
public:
    TFocusBack(QObject *parent, std::function<void()> back) : QObject(parent), m_back(std::move(back)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::KeyPress) m_back();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_back;
};

} // namespace

QTreeWidget *TFrmKELV::MakeOfferList(const QString &name) {
    auto *list = new QTreeWidget;
    list->setObjectName(name);
    list->setColumnCount(colCount);
    list->setHeaderLabels({S("Barcode"), S("Description"), S("Promotion"), S("Balance"), S("PluLinkID"), S("Type"),
                           S("TargetValue"), S("MNMType"), S("Balance"), S("UnitPrice"), S("Seq")});
    for (int c = 0; c < colCount; ++c)
        list->setColumnHidden(c, c != colDescription && c != colPromotion && c != colBalance);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setFocusPolicy(Qt::ClickFocus);
    list->setMaximumHeight(list->fontMetrics().height() * 7);
    list->header()->setSectionsClickable(true);
    connect(list->header(), &QHeaderView::sectionClicked, list,
            [list](int column) { list->sortItems(column, Qt::AscendingOrder); });
    connect(list, &QTreeWidget::itemClicked, this, [this, list] { lvResultClick(list); });
    list->installEventFilter(new TFocusBack(list, [this] {
        if (isVisible()) EntryField()->setFocus();
    }));
    return list;
}

// Both layouts show the sale module's list as it stands. A list that shows
// the very entries already, in their order, none of them picked (most often
// none at all, after a line without offers), is left as it is: a list
// filled again repaints whole.
void TFrmKELV::ShowOfferList() {
    const QList<TOfferEntry> &entries = m_sale->OfferList.Entries;
    for (QTreeWidget *list : {lvResult, lvResult_TS}) {
        if (!list) continue;
        // An entry the cashier picked goes, as the list is filled again.
        bool same = list->topLevelItemCount() == entries.size() && !list->currentItem();
        for (int i = 0; same && i < entries.size(); ++i) same = TOfferItem::Shows(*list->topLevelItem(i), entries[i]);
        if (same) continue;
        list->clear();
        QList<QTreeWidgetItem *> items;
        for (const TOfferEntry &e : entries) items << new TOfferItem(e);
        list->addTopLevelItems(items);
    }
}

// The lines go to the line of the clicked entry (the last line when its
// position is unreadable); the focus goes back to the code field.
void TFrmKELV::lvResultClick(QTreeWidget *list) {
    if (m_screen->Settings.NewSalesDisc) return;
    Guarded([this, list] {
        QTreeWidgetItem *item = list->currentItem();
        if (!item || !item->isSelected()) return;
        TDataSet &lines = m_sale->TblSalesDtl;
        if (!lines.Active() || lines.IsEmpty()) return;
        bool ok = false;
        const int position = item->text(colSeq).trimmed().toInt(&ok);
        if (!ok) {
            lines.Last();
            return;
        }
        lines.First();
        lines.MoveBy(position - 1);
    });
}

void TFrmKELV::WirePromotions() {
    m_sale->OfferList.Changed = [this] { ShowOfferList(); };
}

// ---- the screen logic's calls into the offer list

std::optional<screen::TPwpOffer> TFrmKELV::FindPwpOffer(const QString &pluLinkId, const QString &level) {
    int limit = 0;
    double price = 0;
    QString code;
    if (!m_sale->FindPwpOffer(pluLinkId, level, limit, price, code)) return std::nullopt;
    return screen::TPwpOffer{code, double(limit), price};
}

void TFrmKELV::AddPwpItemLines(const QString &code, const TStockItem &item, double limit, double qty) {
    m_sale->AddPwpItemLines(code, item, int(limit), qty);
}

// Refusals abort the entry after their message.
std::optional<double> TFrmKELV::GetPwpPurchasePrice(const QString &code, const QString &pluCode, double qty,
                                                    const QString &level, const QString &pluLinkId) {
    return m_sale->GetPwpPurchasePrice(code, pluCode, false, qty, level, pluLinkId);
}

double TFrmKELV::SplitOffPwpQuantity(const TStockItem &item, double qty) {
    return m_sale->OfferList.ApplyPwpToMixMatchQty(item, qty);
}

void TFrmKELV::ShowItemOffers() { m_sale->OfferList.ShowItemOffers(); }
void TFrmKELV::RecalcOfferBalance() { m_sale->OfferList.RecalcOfferBalance(); }
void TFrmKELV::RefreshPeriodOffers() { m_sale->RefreshPeriodOffers(); }

void TFrmKELV::RemoveOffer(const QString &pluLinkId, const QString &kind) {
    m_sale->OfferList.RemoveOffer(pluLinkId, kind);
}

std::optional<double> TFrmKELV::OfferRegularPrice(const QString &kind, const QString &pluLinkId, int position) {
    return m_sale->OfferList.RegularPrice(kind, pluLinkId, position);
}
