// The POS setup from the keyboard alone, offscreen: Tab and Space bring up
// each group by its icon and each page by its menu panel, the arrow keys a
// page's tabs; Tab then reaches every field of the page and the OK, and
// whatever has the focus shows it. Each icon carries its group's caption.
#include "support/TillHarness.h"

#include "devices/TillContext.h"
#include "platform/ui/ScriptedUi.h"
#include "setup/SetupPages.h"
#include "setup/forms/dlg_POSSetup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class PosSetupKeys : public ::testing::Test {
protected:
    PosSetupKeys() : till(TillOptions().DemoCashier()), context{*till.be, *till.su, till.su->Settings, noDevices} {
        form = std::make_unique<Tfm_Rcpt>(context);
        form->show();
        QApplication::setActiveWindow(form.get());
    }

    static QWidget *Focus() { return QApplication::focusWidget(); }
    void Press(Qt::Key key) { QTest::keyClick(Focus() ? Focus() : form.get(), key); }

    static QString Name(const QWidget *w) {
        if (!w) return QStringLiteral("nothing");
        const QString text =
            qobject_cast<const QAbstractButton *>(w) ? static_cast<const QAbstractButton *>(w)->text() : QString();
        return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName() +
               (text.isEmpty() ? QString() : QStringLiteral(" \"") + text + QLatin1Char('"'));
    }

    // Tab until the widget has the focus; false when a whole round of the
    // form never reached it.
    bool TabTo(const QWidget *target) {
        for (int i = 0; i < 600 && Focus() != target; ++i) Press(Qt::Key_Tab);
        return Focus() == target;
    }

    // The focused control looks otherwise than it does without the focus.
    bool ShowsFocus(QWidget *w) {
        const QImage focused = w->grab().toImage();
        w->clearFocus();
        const QImage unfocused = w->grab().toImage();
        w->setFocus(Qt::TabFocusReason);
        return focused != unfocused;
    }

    // One round of Tab from where the focus is: every control met, each
    // checked once for its focus mark.
    QSet<QWidget *> Round(QStringList &unmarked) {
        QSet<QWidget *> met;
        QWidget *start = Focus();
        for (int i = 0; i < 600; ++i) {
            QWidget *w = Focus();
            if (!w) break;
            if (!met.contains(w) && !marked.contains(w)) {
                if (ShowsFocus(w))
                    marked.insert(w);
                else
                    unmarked << Name(w);
            }
            met.insert(w);
            Press(Qt::Key_Tab);
            if (Focus() == start) break;
        }
        return met;
    }

    // The controls of the page shown that a user works with.
    static QList<QWidget *> Controls(QWidget *page) {
        QList<QWidget *> out;
        for (QWidget *w : page->findChildren<QWidget *>())
            if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isVisible() && w->isEnabled()) out << w;
        return out;
    }

    // Every control of what the group shows now is met by a round of Tab
    // from the panel (or tab) that brought it up, and the OK too.
    void ExpectRoundReachesAll(const QString &where, QWidget *shown) {
        QStringList unmarked;
        const QSet<QWidget *> met = Round(unmarked);
        EXPECT_TRUE(unmarked.isEmpty()) << where.toStdString() << ": no focus mark on "
                                        << unmarked.join(", ").toStdString();
        QStringList missed;
        for (QWidget *w : Controls(shown))
            if (!met.contains(w)) missed << Name(w);
        EXPECT_TRUE(missed.isEmpty()) << where.toStdString() << ": Tab never reaches "
                                      << missed.join(", ").toStdString();
        EXPECT_TRUE(met.contains(form->findChild<QPushButton *>(QStringLiteral("bbtnok")))) << where.toStdString();
        ++rounds;
    }

    ui::ScriptedUi script;
    TillHarness till;
    TdmDeviceMgR *noDevices = nullptr;
    TTillContext context;
    std::unique_ptr<Tfm_Rcpt> form;
    QSet<QWidget *> marked;
    int rounds = 0;
};

const std::pair<TSetupGroup, const char *> kGroups[] = {
    {TSetupGroup::PosReceipt, "POS / Receipt Setup"},
    {TSetupGroup::FunctionKeys, "Function Key Setup"},
    {TSetupGroup::Report, "POS Report Setup"},
    {TSetupGroup::Email, "Internet E-mail Settings"},
    {TSetupGroup::Edc, "EDC Terminal"},
    {TSetupGroup::Epay, "Epay"},
};

TEST_F(PosSetupKeys, EachIconCarriesItsGroupsCaptionWhole) {
    for (const auto &[group, caption] : kGroups) {
        auto *icon = qobject_cast<QToolButton *>(form->GroupIcon(group));
        ASSERT_NE(icon, nullptr) << caption;
        EXPECT_EQ(icon->text(), QString::fromUtf8(caption));
        EXPECT_EQ(icon->toolButtonStyle(), Qt::ToolButtonTextUnderIcon) << caption;
        EXPECT_GE(icon->width(), icon->fontMetrics().horizontalAdvance(icon->text())) << caption;
        EXPECT_TRUE(icon->isVisible()) << caption;
    }
}

TEST_F(PosSetupKeys, EveryPageItsFieldsAndTheOkAreReachedByKeysAndShowTheFocus) {
    Press(Qt::Key_Tab); // the keyboard is in use from here
    for (const auto &[group, caption] : kGroups) {
        ASSERT_TRUE(TabTo(form->GroupIcon(group))) << caption << ": the focus is on " << Name(Focus()).toStdString();
        Press(Qt::Key_Space);
        ASSERT_EQ(form->CurrentGroup(), group) << caption;
        QStringList panels;
        for (const TSetupPage &p : SetupPages())
            if (p.Group == group && !SetupPanelCaption(p).isEmpty() && !panels.contains(SetupPanelCaption(p)))
                panels << SetupPanelCaption(p);
        for (const QString &panel : panels) {
            const QString where = QString::fromUtf8(caption) + QStringLiteral(" / ") + panel;
            auto *button = form->findChild<QPushButton *>(QStringLiteral("panel:") + panel);
            ASSERT_NE(button, nullptr) << where.toStdString();
            ASSERT_TRUE(TabTo(button)) << where.toStdString() << ": the focus is on " << Name(Focus()).toStdString();
            Press(Qt::Key_Space);
            ASSERT_EQ(form->CurrentPage(), panel) << where.toStdString();
            auto *stack = qobject_cast<QStackedWidget *>(
                button->parentWidget()->findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly));
            ASSERT_NE(stack, nullptr);
            QWidget *page = stack->currentWidget();
            auto *tabs = qobject_cast<QTabWidget *>(page);
            if (!tabs) {
                ExpectRoundReachesAll(where, page);
                continue;
            }
            // The page's own tabs, one after the other by the arrow key.
            ASSERT_TRUE(TabTo(tabs->tabBar())) << where.toStdString();
            for (int t = 0; t < tabs->count(); ++t) {
                if (!tabs->isTabVisible(t)) continue;
                while (tabs->currentIndex() != t) {
                    const int was = tabs->currentIndex();
                    Press(Qt::Key_Right);
                    ASSERT_NE(tabs->currentIndex(), was) << where.toStdString();
                }
                ExpectRoundReachesAll(where + QStringLiteral(" / ") + tabs->tabText(t), tabs->currentWidget());
                ASSERT_TRUE(TabTo(tabs->tabBar())) << where.toStdString();
            }
        }
    }
    EXPECT_GE(rounds, 25);
    // Space on the OK saves, as a click does.
    ASSERT_TRUE(TabTo(form->findChild<QPushButton *>(QStringLiteral("bbtnok"))));
    Press(Qt::Key_Space);
    EXPECT_TRUE(form->Saved()) << script.Texts().join(" | ").toStdString();
}

} // namespace
