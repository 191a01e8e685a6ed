/*
 * Checks how a form is limited, scaled and placed for a given screen, measured against a design
 * size of 640 by 480. Each test fixes the screen through Attach, sets the scaler's fields and the
 * form's size, and then calls Loaded, or shows the form, which triggers the same work. Scaling
 * goes by screen width over 640. Placement depends on a main form that all scalers share as static
 * state, so tests that set it must clear it again.
 */
#include "platform/forms/Scaler.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
// The first rectangle is the whole screen, the second the part that panels leave free; here they
// are equal, so no panel takes space.
const TScreenArea kScreen1024{QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768)};

// Puts the form on a fixed screen; the limits follow it.
TScaler *Attach(QWidget &form, const TScreenArea &screen = kScreen1024) {
    auto *s = new TScaler(&form);
    s->SetScreenForTesting(screen);
    // Has to follow the screen setting, since the largest size can depend on the screen.
    s->ApplyLimits();
    return s;
}

// The main form is a static pointer, so it would outlive the widget on the test's stack. Declare
// the guard after that widget: it is then destroyed first and clears the pointer while the widget
// still exists.
struct MainFormGuard {
    explicit MainFormGuard(QWidget *main) { TScaler::SetMainForm(main); }
    ~MainFormGuard() { TScaler::SetMainForm(nullptr); }
};
} // namespace

TEST(Scaler, Limits) {
    struct Case {
        const char *name;
        int maxW, maxH;
        QSize expectedMax;
    } cases[] = {
        // The design size as the largest size lets the form fill the screen.
        {"design size", 640, 480, QSize(1024, 768)},
        {"own largest size", 600, 400, QSize(600, 400)},
        {"only the width at design", 640, 400, QSize(640, 400)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget form;
        TScaler *s = Attach(form);
        s->MaxFormWidth = c.maxW;
        s->MaxFormHeight = c.maxH;
        // Changing the fields does nothing to the form until the limits are applied again. Both
        // must equal the design size for the form to get the whole screen: 640 by 400 stays 640 by
        // 400.
        s->ApplyLimits();
        EXPECT_EQ(form.minimumSize(), QSize(128, 30));
        EXPECT_EQ(form.maximumSize(), c.expectedMax);
        // QWidget clamps the size to the limits: with a maximum of 600 by 400, a request for 2000
        // by 10 ends as 600 by 30.
        form.resize(2000, 10);
        EXPECT_EQ(form.size(), QSize(c.expectedMax.width(), 30));
    }
}

TEST(Scaler, DesignSizeFormMaximisesToTheWholeScreen) {
    QWidget form;
    Attach(form);
    form.resize(640, 480);
    EXPECT_EQ(form.maximumSize(), QSize(1024, 768));
    form.resize(1024, 768);
    EXPECT_EQ(form.size(), QSize(1024, 768));
}

TEST(Scaler, ScalesToTheScreen) {
    QWidget form;
    auto *label = new QLabel(QStringLiteral("PLU"), &form); // placed by hand
    label->setGeometry(10, 20, 100, 30);
    QFont font = form.font();
    font.setPointSize(10);
    form.setFont(font);
    // The factor is 1280 / 640 = 2, so 640 by 400 becomes 1280 by 800 and the minimum 128 by 30
    // becomes 256 by 60. The largest height is 480 * 2 = 960, not cut to the 930 that the panel
    // leaves.
    TScaler *s = Attach(form, {QRect(0, 0, 1280, 960), QRect(0, 0, 1280, 930)});
    s->Scaled = true;
    form.resize(640, 400);
    s->Loaded();
    EXPECT_EQ(form.size(), QSize(1280, 800));
    EXPECT_EQ(s->MinFormWidth, 256);
    EXPECT_EQ(s->MinFormHeight, 60);
    EXPECT_EQ(s->MaxFormWidth, 1280);
    EXPECT_EQ(s->MaxFormHeight, 960);
    EXPECT_EQ(form.minimumSize(), QSize(256, 60));
    EXPECT_EQ(form.maximumSize(), QSize(1280, 960));
    EXPECT_EQ(label->geometry(), QRect(20, 40, 200, 60));
    EXPECT_EQ(form.font().pointSize(), 20);
    EXPECT_FALSE(form.font().fixedPitch());
    // Only once.
    s->Loaded();
    EXPECT_EQ(form.size(), QSize(1280, 800));
}

TEST(Scaler, NoScalingAtTheDesignWidthOrWhenOff) {
    struct Case {
        const char *name;
        bool scaled;
        TScreenArea screen;
    } cases[] = {
        {"off", false, kScreen1024},
        {"design width", true, {QRect(0, 0, 640, 600), QRect(0, 0, 640, 600)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget form;
        TScaler *s = Attach(form, c.screen);
        s->Scaled = c.scaled;
        form.resize(500, 300);
        s->Loaded();
        EXPECT_EQ(form.size(), QSize(500, 300));
        EXPECT_EQ(s->MaxFormWidth, 640);
    }
}

TEST(Scaler, ScaledLimitsShrinkAFormThatNoLongerFits) {
    QWidget form;
    // The factor is 320 / 640 = 0.5, which halves both the limits and the form from 600 by 400 to
    // 300 by 200.
    TScaler *s = Attach(form, {QRect(0, 0, 320, 240), QRect(0, 0, 320, 240)});
    s->Scaled = true;
    s->MaxFormWidth = 600;
    s->MaxFormHeight = 400;
    s->ApplyLimits();
    form.resize(600, 400);
    s->Loaded();
    EXPECT_EQ(form.size(), QSize(300, 200));
    EXPECT_EQ(form.maximumSize(), QSize(300, 200));
}

TEST(Scaler, BottomMargin) {
    struct Case {
        const char *name;
        QRect available;
        bool reserved;
        int margin;
    } cases[] = {
        {"panel at the bottom", QRect(0, 0, 1024, 740), true, 32},
        {"panel at the top", QRect(0, 28, 1024, 740), false, 3},
        {"panel at the left", QRect(48, 0, 976, 768), false, 3},
        {"no panel or one that hides", QRect(0, 0, 1024, 768), false, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TScreenArea screen{QRect(0, 0, 1024, 768), c.available};
        EXPECT_EQ(BottomEdgeReserved(screen), c.reserved);
        EXPECT_EQ(BottomMargin(screen), c.margin);
    }
}

TEST(Scaler, PlacesASecondaryFormBelowTheMainForm) {
    struct Case {
        const char *name;
        int mainTop, mainHeight;
        QRect available;
        QPoint expected;
    } cases[] = {
        {"just below", 0, 100, QRect(0, 0, 1024, 768), QPoint(312, 101)},
        {"moved up above a bottom panel", 500, 100, QRect(0, 0, 1024, 740), QPoint(312, 768 - 32 - 200)},
        {"moved up to the screen edge less 3", 500, 100, QRect(0, 0, 1024, 768), QPoint(312, 768 - 3 - 200)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget main;
        main.setGeometry(0, c.mainTop, 1024, c.mainHeight);
        MainFormGuard guard(&main);
        QWidget form;
        TScaler *s = Attach(form, {QRect(0, 0, 1024, 768), c.available});
        form.resize(400, 200);
        s->Loaded();
        EXPECT_EQ(form.pos(), c.expected);
    }
}

TEST(Scaler, LeavesFormsPlacedElsewhereAlone) {
    QWidget main;
    main.setGeometry(0, 0, 1024, 100);
    MainFormGuard guard(&main);
    {
        // The main form itself.
        TScaler *s = Attach(main);
        s->Loaded();
        EXPECT_EQ(main.pos(), QPoint(0, 0));
    }
    {
        // A form the program has placed.
        QWidget form;
        TScaler *s = Attach(form);
        // setGeometry gives the form a position of its own; the placement test calls resize alone,
        // which leaves the scaler free to place it.
        form.setGeometry(5, 6, 400, 200);
        s->Loaded();
        EXPECT_EQ(form.pos(), QPoint(5, 6));
    }
    {
        // Without a main form nothing is placed.
        TScaler::SetMainForm(nullptr);
        QWidget form;
        TScaler *s = Attach(form);
        form.resize(400, 200);
        const QPoint before = form.pos();
        s->Loaded();
        EXPECT_EQ(form.pos(), before);
    }
}

TEST(Scaler, ActsWhenTheFormIsFirstShown) {
    QWidget main;
    main.setGeometry(0, 0, 1024, 100);
    MainFormGuard guard(&main);
    QWidget form;
    TScaler *s = Attach(form);
    form.resize(400, 200);
    EXPECT_FALSE(s->IsLoaded());
    form.show();
    EXPECT_TRUE(s->IsLoaded());
    // Worked out from the frame because a window system may add borders once the form is shown,
    // which would shift x away from 312.
    const QRect frame = form.frameGeometry();
    EXPECT_EQ(frame.x(), (1024 - frame.width()) / 2);
    EXPECT_EQ(frame.y(), 101);
}
