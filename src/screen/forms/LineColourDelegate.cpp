/*
 * Paints grid cells with a text colour taken from the line's marks or the item's stock, and keeps
 * laid-out texts so that repainting is cheap. A paint call first fills the style option, where
 * initStyleOption asks Foreground for the colour; Foreground reads the mark columns and, for the
 * quantity cell, goes through StockOf to the source. Plain one-line cells are then drawn here, and
 * others go to the base class. The stock and text caches are mutable members filled during const
 * painting, without locking, so painting belongs on one thread.
 */
#include "screen/forms/LineColourDelegate.h"

#include "platform/clock/Clock.h"
#include "platform/data/DataSetModel.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QPainter>
#include <QStyle>

// The source is kept as a pointer and not owned, so it must outlive the delegate or be replaced
// through SetSource first.
TLineColourDelegate::TLineColourDelegate(const ILineColourSource &source, QObject *parent)
    : QStyledItemDelegate(parent), m_source(&source) {}

// Foreground uses these by position: the first four decide the mark colour and the fifth is the
// key of the stock lookup, so the order must stay.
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
    if (highlighted || !index.isValid() || !m_source->LineColoursActive()) return std::nullopt;
    const auto *model = qobject_cast<const TDataSetModel *>(index.model());
    if (!model) return std::nullopt;
    // A field the model lacks reads as empty text, so a missing column does not stop the painting.
    auto mark = [&](const QString &field) {
        const int column = model->ColumnOfField(field);
        return column < 0 ? QString() : model->index(index.row(), column).data().toString();
    };
    const QStringList &f = LineMarkFields();
    screen::LineColour colour = screen::LineMarkColour({mark(f[0]), mark(f[1]), mark(f[2]), mark(f[3])});
    const bool qtyCell = index.column() == model->ColumnOfField(QStringLiteral("SDTL_QTY")) && model->rowCount() > 0;
    // A stock colour replaces the mark's colour; without one the mark's colour stays.
    if (StockIndicator && qtyCell) {
        const screen::LineColour stock = screen::StockColour(StockOf(mark(f[4])));
        if (stock != screen::LineColour::None) colour = stock;
    }
    if (colour == screen::LineColour::None) return std::nullopt;
    return ColourOf(colour);
}

screen::TStockLevels TLineColourDelegate::StockOf(const QString &pluLinkId) const {
    const qint64 now = Clock::Ticks();
    // An entry read at tick 1000 serves up to 30999 and is read again from 31000. A negative age,
    // from a clock that went back, also forces a read.
    if (const auto kept = m_stock.constFind(pluLinkId);
        kept != m_stock.constEnd() && now - kept->readAt >= 0 && now - kept->readAt < kStockKeptMs)
        return kept->levels;
    const screen::TStockLevels stock = m_source->ReadLineStock(pluLinkId);
    // Stored only after the read succeeded; if it throws, nothing is kept and the next paint asks
    // again.
    m_stock.insert(pluLinkId, {stock, now});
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

// The key is the text alone, which is why a font change must empty the table. The reference
// returned holds only until the next call, which may clear or grow the table.
const QStaticText &TLineColourDelegate::LaidOut(const QString &text, const QFont &font) const {
    // A grid shows a few hundred texts; the kept ones are dropped when the
    // font changes or when there are far more of them than a sale shows.
    if (font != m_textFont || m_texts.size() > 4096) {
        m_texts.clear();
        m_textFont = font;
    }
    auto it = m_texts.find(text);
    if (it == m_texts.end()) {
        QStaticText laid(text);
        // Without this, text that looks like markup would be drawn as rich text.
        laid.setTextFormat(Qt::PlainText);
        laid.setPerformanceHint(QStaticText::AggressiveCaching);
        laid.prepare(QTransform(), font);
        it = m_texts.insert(text, laid);
    }
    return it.value();
}

void TLineColourDelegate::DrawGridLines(QPainter *painter, const QStyleOptionViewItem &option) const {
    if (!GridLines) return;
    const QWidget *widget = option.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    const QColor colour =
        QColor::fromRgba(static_cast<QRgb>(style->styleHint(QStyle::SH_Table_GridLineColor, &option, widget)));
    const QRect &r = option.rect;
    // right() and bottom() are the last pixels inside the rectangle, so the lines stay within the
    // cell: left 10 and width 50 put the line at 59.
    painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), colour);
    painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
}

void TLineColourDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // The margins and the placing the style gives a cell's text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect room = opt.rect.adjusted(margin, 0, -margin, 0);
    const QStaticText *laid = opt.text.isEmpty() ? nullptr : &LaidOut(opt.text, opt.font);
    const bool wide = laid && laid->size().width() > room.width();
    // Anything but one line of text, and a text the grid would wrap, is
    // left to the style.
    const auto others = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    // The kept layouts are prepared for an unscaled painter, so scaling or rotation also goes to
    // the style.
    if ((opt.features & others) || (wide && (opt.features & QStyleOptionViewItem::WrapText)) ||
        opt.text.contains(QLatin1Char('\n')) || (opt.state & QStyle::State_Editing) ||
        painter->transform().type() > QTransform::TxTranslate) {
        // Takes the original option, as the base class calls initStyleOption itself; the line
        // colours therefore still apply.
        QStyledItemDelegate::paint(painter, option, index);
        DrawGridLines(painter, option);
        return;
    }
    painter->save();
    painter->setClipRect(opt.rect, Qt::IntersectClip);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    if (laid) {
        QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active)) group = QPalette::Inactive;
        painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                      : QPalette::Text));
        painter->setFont(opt.font);
        // Replaces the pointer rather than using the old one, as this call may move or clear the
        // entries.
        if (wide) laid = &LaidOut(opt.fontMetrics.elidedText(opt.text, opt.textElideMode, room.width()), opt.font);
        const QRect place = QStyle::alignedRect(opt.direction, opt.displayAlignment, laid->size().toSize(), room);
        painter->drawStaticText(place.topLeft(), *laid);
    }
    if (opt.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(opt);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &opt, widget);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor =
            opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    DrawGridLines(painter, opt);
    painter->restore();
}
