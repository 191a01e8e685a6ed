#pragma once
// A till of the demo home (store S01, cashier C01) with a stock document
// screen over it, the user's answers recorded, and the user's keys and
// typing given to the screen as the window system gives them.
#include "devices/TillContext.h"
#include "platform/data/Database.h"
#include "platform/ui/ScriptedUi.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "stock/StockDocument.h"
#include "stock/forms/frm_StockDocument.h"
#include "support/TillHarness.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// The recorded answers, noting whether the screen took input when the
// posting asked its question, and trying a key on it then.
class PostingWatchUi : public ui::ScriptedUi {
public:
    ui::Button MessageBox(const QString &text, ui::MsgType type, ui::Buttons buttons, const QString &caption) override {
        if (screen && text == QStringLiteral("Are you sure want to [UPDATE]?")) {
            enabledWhilePosting = screen->isEnabled();
            QTest::keyClick(screen, Qt::Key_F3);
        }
        return ui::ScriptedUi::MessageBox(text, type, buttons, caption);
    }
    QWidget *screen = nullptr;
    std::optional<bool> enabledWhilePosting;
};

// The list of a drop-down, opened: every entry shows whole.
inline void ExpectListShowsEveryEntryWhole(QComboBox *box) {
    ASSERT_GT(box->count(), 0);
    box->showPopup();
    QApplication::processEvents();
    QAbstractItemView *list = box->view();
    ASSERT_TRUE(list->isVisible());
    const QFontMetrics fm(list->font());
    for (int i = 0; i < box->count(); ++i) {
        EXPECT_GE(list->viewport()->width(), fm.horizontalAdvance(box->itemText(i)))
            << box->itemText(i).toStdString() << " in a list " << list->viewport()->width() << " wide";
    }
    box->hidePopup();
    QApplication::processEvents();
}

// The chosen entry shows whole in the closed box.
inline void ExpectBoxShowsItsEntryWhole(QComboBox *box) {
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.editable = box->isEditable();
    opt.currentText = box->currentText();
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
    EXPECT_GE(field.width(), box->fontMetrics().horizontalAdvance(box->currentText()))
        << box->currentText().toStdString() << " in a box of " << field.width();
}

// Each entry as its code "=" its text.
inline QStringList Entries(QComboBox *box) {
    QStringList all;
    for (int i = 0; i < box->count(); ++i) all << box->itemData(i).toString() + QStringLiteral("=") + box->itemText(i);
    return all;
}

class StockFormsFixture : public ::testing::Test {
public:
    StockFormsFixture()
        : till([] {
              TillOptions o = TillOptions().DemoCashier();
              o.clock = QDateTime(QDate(2026, 3, 10), QTime(10, 15, 0));
              return o;
          }()),
          context{*till.be, *till.su, till.su->Settings, noDevices} {
        LeaveOutDemoStockDocuments(Stock());
    }

    TDatabase &Stock() { return till.be->dbGavStkData; }

    template <typename Screen>
    Screen &Open() {
        auto *s = new Screen(context);
        screen.reset(s);
        ui.screen = s;
        s->show();
        return *s;
    }
    // The window active, as the keys of focus (Tab, Enter) need it.
    void Activate(QWidget &s) {
        s.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&s));
    }
    // Shift+Tab, times over, lands each time where the focus shows: a
    // visible field, a list or grid with its current row.
    void ExpectShiftTabShowsTheFocus(int times) {
        for (int i = 1; i <= times; ++i) {
            SCOPED_TRACE(i);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            QApplication::processEvents();
            QWidget *at = QApplication::focusWidget();
            ASSERT_NE(at, nullptr);
            EXPECT_TRUE(at->isVisible()) << at->metaObject()->className();
            if (auto *view = qobject_cast<QAbstractItemView *>(at)) {
                EXPECT_TRUE(view->currentIndex().isValid()) << at->metaObject()->className() << " shows no current row";
            }
        }
    }
    void Key(int key) {
        QTest::keyClick(screen.get(), Qt::Key(key));
        QApplication::processEvents();
    }
    // Typing into a cell of the line grid, as the grid's editor ends.
    void Type(int row, int column, const QString &text) {
        QTableWidgetItem *item = screen->grdLines->item(row, column);
        ASSERT_NE(item, nullptr) << "no cell " << row << "," << column;
        item->setText(text);
        QApplication::processEvents();
    }
    // Picks the supplier on the header (F4, the drop-down, F5).
    void PickSupplier(const QString &code) {
        Key(Qt::Key_F4);
        const int at = screen->cbSupplier->findData(code);
        ASSERT_GE(at, 0) << code.toStdString();
        screen->cbSupplier->setCurrentIndex(at);
        Key(Qt::Key_F5);
    }
    double Balance(const QString &item) {
        return Stock()
            .SelectValue("select coalesce(sum(S_BALANCE), 0) from STK_MOVEMENT where S_STORE = 'S01' and "
                         "S_PLULINKID = ?",
                         {item})
            .toDouble();
    }
    QString Messages() const { return ui.Texts().join(QStringLiteral(" | ")); }

    PostingWatchUi ui;
    TillHarness till;
    TdmDeviceMgR *noDevices = nullptr;
    TTillContext context;
    std::unique_ptr<TfrmStockDocument> screen;
};
