#include "screen/forms/LineColourDelegate.h"

#include "platform/data/DataSetModel.h"

#include <QAbstractItemModel>
#include <QStyle>

TLineColourDelegate::TLineColourDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

const QStringList &TLineColourDelegate::LineMarkFields() {
    static const QStringList fields = {QStringLiteral("SDTL_CHANGEPRICE"), QStringLiteral("SDTL_DISCTYPE"),
                                       QStringLiteral("SDTL_WITHPURCHASE"), QStringLiteral("SDTL_MIXMATCH"),
                                       QStringLiteral("SDTL_PLULINKID")};
    return fields;
}

QColor TLineColourDelegate::ColourOf(screen::LineColour colour) {
    switch (colour) {
    case screen::LineColour::Blue: return QColor(0x00, 0x00, 0xff);
    case screen::LineColour::Maroon: return QColor(0x80, 0x00, 0x00);
    case screen::LineColour::Red: return QColor(0xff, 0x00, 0x00);
    case screen::LineColour::Green: return QColor(0x00, 0x80, 0x00);
    default: return QColor();
    }
}

std::optional<QColor> TLineColourDelegate::Foreground(const QModelIndex &index, bool highlighted) const {
    if (highlighted || !index.isValid() || !Active || !Active()) return std::nullopt;
    const auto *model = qobject_cast<const TDataSetModel *>(index.model());
    if (!model) return std::nullopt;
    auto mark = [&](const QString &field) {
        const int column = model->ColumnOfField(field);
        return column < 0 ? QString() : model->index(index.row(), column).data().toString();
    };
    const QStringList &f = LineMarkFields();
    screen::LineColour colour = screen::LineMarkColour({mark(f[0]), mark(f[1]), mark(f[2]), mark(f[3])});
    const bool qtyCell = index.column() == model->ColumnOfField(QStringLiteral("SDTL_QTY")) && model->rowCount() > 0;
    if (StockIndicator && qtyCell && ReadStock) {
        const screen::LineColour stock = screen::StockColour(StockOf(mark(f[4])));
        if (stock != screen::LineColour::None) colour = stock;
    }
    if (colour == screen::LineColour::None) return std::nullopt;
    return ColourOf(colour);
}

screen::TStockLevels TLineColourDelegate::StockOf(const QString &pluLinkId) const {
    if (const auto known = m_stock.constFind(pluLinkId); known != m_stock.constEnd()) return *known;
    const screen::TStockLevels stock = ReadStock(pluLinkId);
    m_stock.insert(pluLinkId, stock);
    if (!m_dropQueued) {
        m_dropQueued = true;
        auto *self = const_cast<TLineColourDelegate *>(this);
        QMetaObject::invokeMethod(
            self,
            [self] {
                self->m_stock.clear();
                self->m_dropQueued = false;
            },
            Qt::QueuedConnection);
    }
    return stock;
}

void TLineColourDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // A stock lookup that fails leaves the cell as the grid paints it: the
    // colours are a hint, never a reason to lose the grid.
    std::optional<QColor> colour;
    try {
        colour = Foreground(index, option->state.testFlag(QStyle::State_Selected));
    } catch (...) {
        colour.reset();
    }
    if (colour) option->palette.setColor(QPalette::Text, *colour);
}
