#pragma once
// Paints the text of the sale lines in the colours of their marks (a
// changed price, a promotion) and, in the quantity cell, of the item's
// stock. The marks come from columns of the grid's model that the grid
// keeps hidden (LineMarkFields).
#include "screen/LineColours.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStringList>
#include <QStyledItemDelegate>
#include <optional>

// What the colours ask: whether they are painted now, and an item's stock.
// The sales screen answers both.
class ILineColourSource {
public:
    virtual ~ILineColourSource() = default;
    // Colours are painted only while this answers true.
    virtual bool LineColoursActive() const = 0;
    // The stock of an item by its link id.
    virtual screen::TStockLevels ReadLineStock(const QString &pluLinkId) const = 0;
};

class TLineColourDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TLineColourDelegate(const ILineColourSource &source, QObject *parent = nullptr);

    const ILineColourSource &Source() const { return *m_source; }
    // Another source (a test's, over the screen's) from now on.
    void SetSource(const ILineColourSource &source) { m_source = &source; }

    // The line fields the colours are decided by, in the order the grid's
    // model carries them after its shown columns.
    static const QStringList &LineMarkFields();

    // The cell draws the grid's lines on its right and bottom edges, in the
    // style's grid colour, in place of the grid (whose own lines are turned
    // off): a line drawn as a filled pixel row costs a fraction of the
    // grid's pen-drawn one, and the grid draws them again at every scan.
    bool GridLines = false;
    // The stock indicator of the quantity cell is on.
    bool StockIndicator = true;

    // The text colour of a cell, none when it keeps the grid's own. A
    // highlighted cell keeps it always.
    std::optional<QColor> Foreground(const QModelIndex &index, bool highlighted = false) const;

    static QColor ColourOf(screen::LineColour colour);

    // How long the stock read for an item is painted before it is read
    // again.
    static constexpr qint64 kStockKeptMs = 30000;
    // Forgets the stock read so far: the grid shows another sale (its model
    // reset or lines taken out), whose quantity cells read theirs afresh.
    void ForgetStock() { m_stock.clear(); }

    // A cell of text only is painted as the style paints it, its text laid
    // out once and kept: the grid paints every line again at each scan, and
    // laying the same texts out anew each time is most of what a scan costs.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    const ILineColourSource *m_source;
    void DrawGridLines(QPainter *painter, const QStyleOptionViewItem &option) const;
    screen::TStockLevels StockOf(const QString &pluLinkId) const;

    // The stock of each item as last read, and when (Clock::Ticks). Reading
    // it for every painted cell made each scan of a long sale read the
    // stock of every line in view again; a change made elsewhere (the
    // office, another counter) shows within kStockKeptMs.
    struct KeptStock {
        screen::TStockLevels levels;
        qint64 readAt = 0;
    };
    mutable QHash<QString, KeptStock> m_stock;
    // Texts laid out in the font they were laid out for.
    const QStaticText &LaidOut(const QString &text, const QFont &font) const;
    mutable QHash<QString, QStaticText> m_texts;
    mutable QFont m_textFont;
};
