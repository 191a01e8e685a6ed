// The sale's line grid repaints only the rows a sale grows by, and what it
// shows on the screen (its window's pixels) is what the same grid painted
// whole shows: rows added at the end with room below them, rows added to a
// full grid that scrolls to them, and the changes that repaint the grid
// whole (a row put in between, a row taken out, a new sale); and on the
// sales screen itself, a sale scanned past what its grid holds, and the
// totals that paint their own background look as the screen under them.
#include "screen/forms/SaleLinesView.h"
#include "support/ScreenFormFixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QScrollBar>
#include <QScreen>
#include <QStandardItemModel>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The parts of the viewport painted since it was last asked.
class PaintedParts : public QObject {
public:
    explicit PaintedParts(QWidget *viewport) { viewport->installEventFilter(this); }
    QRegion Take() { return std::exchange(m_painted, QRegion()); }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint) m_painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }

private:
    QRegion m_painted;
};

QList<QStandardItem *> Line(int n) {
    return {new QStandardItem(QStringLiteral("ITEM %1").arg(n)), new QStandardItem(QString::number(n)),
            new QStandardItem(QStringLiteral("%1.00").arg(n * 3))};
}

void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// The viewport as its window shows it, and as it paints whole now.
std::pair<QImage, QImage> ShownAndWhole(QAbstractItemView &view) {
    QWidget *window = view.window();
    const QPoint at = view.viewport()->mapTo(window, QPoint());
    const QSize size = view.viewport()->size();
    return {window->screen()
                ->grabWindow(window->winId(), at.x(), at.y(), size.width(), size.height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32),
            view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32)};
}

struct Case {
    const char *name;
    int linesBefore;
    std::function<void(QStandardItemModel &)> change;
    bool whole;             // the viewport is repainted whole
    bool toLastLine = true; // the last line becomes the current one, as on the screen
};

class SaleLinesView : public ::testing::TestWithParam<Case> {};

TEST_P(SaleLinesView, ShowsWhatAGridPaintedWholeShows) {
    const Case &c = GetParam();
    QStandardItemModel model(0, 3);
    for (int i = 0; i < c.linesBefore; ++i) model.appendRow(Line(i));
    TSaleLinesView view;
    view.setModel(&model);
    view.verticalHeader()->hide();
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.resize(320, 240);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.scrollToBottom();
    Settle();
    PaintedParts painted(view.viewport());

    c.change(model);
    // As the screen does: the new last line becomes the current one.
    if (c.toLastLine) view.selectRow(model.rowCount() - 1);
    Settle();

    const QRegion parts = painted.Take();
    const QRect all = view.viewport()->rect();
    if (c.whole) {
        EXPECT_EQ(parts.boundingRect(), all);
    } else {
        EXPECT_FALSE(parts.isEmpty());
        // The rows above the added ones were not painted again (a scroll
        // moves them): well under half the viewport was.
        qint64 area = 0;
        for (const QRect &r : parts) area += qint64(r.width()) * r.height();
        QString painted;
        for (const QRect &r : parts) painted += QStringLiteral(" %1..%2").arg(r.top()).arg(r.bottom());
        EXPECT_LT(area, qint64(all.width()) * all.height() / 2) << "painted:" << painted.toStdString();
    }

    // What the screen shows is what the same grid shows painted whole.
    const auto [shown, whole] = ShownAndWhole(view);
    ASSERT_EQ(shown.size(), whole.size());
    EXPECT_TRUE(shown == whole) << "the grid shows other pixels than when painted whole";
}

const Case kCases[] = {
    {"OneLineWithRoomBelow", 3, [](QStandardItemModel &m) { m.appendRow(Line(3)); }, false},
    {"OneLineOnAFullGrid", 40, [](QStandardItemModel &m) { m.appendRow(Line(40)); }, false},
    {"TwoLinesOnAFullGrid", 40,
     [](QStandardItemModel &m) {
         m.appendRow(Line(40));
         m.appendRow(Line(41));
     },
     false},
    {"TheFirstLine", 0, [](QStandardItemModel &m) { m.appendRow(Line(0)); }, false},
    {"OneLineOnAFullGridAwayFromTheCurrent", 40, [](QStandardItemModel &m) { m.appendRow(Line(40)); }, false, false},
    {"ALineInBetween", 3, [](QStandardItemModel &m) { m.insertRow(1, Line(9)); }, true},
    {"ALineTakenOut", 3, [](QStandardItemModel &m) { m.removeRow(1); }, true},
    {"ALineAddedAndOneTakenOut", 3,
     [](QStandardItemModel &m) {
         m.appendRow(Line(3));
         m.removeRow(0);
     },
     true},
    {"ANewSale", 3,
     [](QStandardItemModel &m) {
         m.removeRows(0, m.rowCount());
         m.appendRow(Line(7));
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Changes, SaleLinesView, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

class SaleLinesOnTheScreen : public ScreenFormFixture {};

TEST_F(SaleLinesOnTheScreen, AScannedSaleShowsAsTheGridPaintedWhole) {
    QTableView *grid = form->wwDBGPos;
    ASSERT_TRUE(qobject_cast<TSaleLinesView *>(grid));
    // Room for three lines: the sale scrolls from the fourth on.
    grid->setFixedHeight(grid->horizontalHeader()->height() + 3 * grid->verticalHeader()->defaultSectionSize() + 10);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    Settle();
    const char *codes[] = {"9555000010012", "9555000010029", "9555000010036", "9555000010043",
                           "9555000010050", "9555000010074", "9555000010081", "9555000010012"};
    int scans = 0, scrolled = 0;
    // The last code is the first line's item again: the grid goes back up.
    for (const char *code : codes) {
        SCOPED_TRACE(code);
        Scan(QString::fromLatin1(code));
        ++scans;
        ASSERT_EQ(grid->model()->rowCount(), std::min(scans, 7)) << Messages().toStdString();
        scrolled = std::max(scrolled, grid->verticalScrollBar()->value());
        const auto [shown, whole] = ShownAndWhole(*grid);
        ASSERT_EQ(shown.size(), whole.size());
        EXPECT_TRUE(shown == whole) << "after " << scans << " scans the grid shows other pixels than painted whole";
    }
    EXPECT_GT(scrolled, 0) << "the sale never scrolled";
}

TEST_F(SaleLinesOnTheScreen, TotalsPaintingTheirBackgroundLookAsTheScreenUnderThem) {
    Scan(QStringLiteral("9555000010012"));
    Scan(QStringLiteral("9555000010029"));
    ASSERT_EQ(Lines().RecordCount(), 2) << Messages().toStdString();
    const QColor window = form->palette().color(QPalette::Window);
    QList<QLabel *> own;
    for (QLabel *l : form->findChildren<QLabel *>())
        if (l->autoFillBackground() && l->palette().color(QPalette::Window) == window) own << l;
    for (QLabel *l : {form->dbNetSales, form->dbGross, form->dbQty, form->dbItemCount, form->LabelErr})
        EXPECT_TRUE(own.contains(l)) << l->objectName().toStdString() << " paints no background of its own";
    const QImage opaque = form->grab().toImage();
    for (QLabel *l : own) l->setAutoFillBackground(false);
    const QImage seeThrough = form->grab().toImage();
    EXPECT_TRUE(opaque == seeThrough) << "the screen looks otherwise with the labels painting their background";
}

} // namespace
