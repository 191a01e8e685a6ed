/*
 * Checks the helpers that find, open, close and restore forms, call a form's slot by name, read
 * the taskbar's edge and turn keys into characters. OpenForm blocks while its form is up, so a
 * test that gets a form shown first queues CloseModalSoon, which notes the modal form and the
 * cursor in a TModalSeen and closes the form; the test looks at the notes afterwards. The override
 * cursor and the main form held by TScaler are shared by the whole process, so the tests check
 * that the cursor is gone, and MainFormGuard clears the main form.
 */
#include "platform/forms/FormRoutines.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QMainWindow>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {
// A form with a published method and an unpublished one.
class TCountingForm : public QDialog {
    Q_OBJECT
public:
    explicit TCountingForm(QWidget *owner = nullptr) : QDialog(owner) {}
    // Refresh and Takes both raise this counter, so a wrongly made call of Takes shows up in the
    // same check.
    int refreshed = 0;
    int hidden = 0;
    bool refuseClose = false;
public slots:
    void Refresh() { ++refreshed; }
    void Takes(int) { ++refreshed; }
signals:
    // Signals stand in the meta-object beside the slots, so a lookup by name alone would find this
    // one too.
    void Changed();

protected:
    // An ignored close event leaves the form visible, which is how a form refuses to close.
    void closeEvent(QCloseEvent *e) override {
        if (refuseClose)
            e->ignore();
        else
            QDialog::closeEvent(e);
    }
private slots:
    // A private slot is listed in the meta-object as well; only a check of its access keeps it
    // from being called by name.
    void Hidden() { ++hidden; }
};

// What the modal form saw while it was up.
struct TModalSeen {
    // Stays null when no modal form was up. The form may be deleted later, so compare this pointer
    // but do not follow it.
    QWidget *modal = nullptr;
    bool waitCursor = false;
};

// Closes the modal form once the event loop runs, noting what was shown.
void CloseModalSoon(TModalSeen &seen) {
    // The timer fires in the event loop that OpenForm starts, and the notes are taken before the
    // close ends that loop. It holds a reference, so the TModalSeen must live until then.
    QTimer::singleShot(0, [&seen] {
        seen.modal = QApplication::activeModalWidget();
        seen.waitCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        if (seen.modal) seen.modal->close();
    });
}

// Declare it after the window it is given: it is then destroyed first, and TScaler never keeps a
// pointer to a dead window.
struct MainFormGuard {
    explicit MainFormGuard(QWidget *main) { TScaler::SetMainForm(main); }
    ~MainFormGuard() { TScaler::SetMainForm(nullptr); }
};
} // namespace

TEST(FormRoutines, FindFormByNameIgnoresCase) {
    QDialog form;
    form.setObjectName("frmFindMe");
    // The form was never shown, so a hidden form is found as well.
    EXPECT_EQ(FindFormByName("FRMFINDME"), &form);
    EXPECT_EQ(FindFormByName("frmOther"), nullptr);
    EXPECT_EQ(FindFormByName(""), nullptr);
}

TEST(FormRoutines, OpenFormCreatesShowsModallyUnderWaitCursor) {
    QWidget owner;
    int made = 0;
    auto factory = [&made](QWidget *o) {
        ++made;
        return new TCountingForm(o);
    };
    TModalSeen seen;
    CloseModalSoon(seen);
    QWidget *form = OpenForm(&owner, factory, "frmOpenNew");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(form->parent(), &owner);
    EXPECT_EQ(form->objectName(), "frmOpenNew");
    EXPECT_EQ(seen.modal, form);
    EXPECT_TRUE(seen.waitCursor);
    // Closing only hides the form: it stays alive as the owner's child and can be opened again.
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(FormRoutines, OpenFormShowsAnOpenFormAgainInsteadOfASecond) {
    QWidget owner;
    int made = 0;
    auto factory = [&made](QWidget *o) {
        ++made;
        return new TCountingForm(o);
    };
    TModalSeen first, second;
    CloseModalSoon(first);
    QWidget *a = OpenForm(&owner, factory, "frmOnce");
    CloseModalSoon(second);
    // The closed form still exists under the owner and its name matches in any case, so the
    // factory is not asked again and made stays 1.
    QWidget *b = OpenForm(&owner, factory, "FRMONCE");
    EXPECT_EQ(made, 1);
    EXPECT_EQ(a, b);
    EXPECT_EQ(second.modal, a);
    EXPECT_TRUE(second.waitCursor);
}

TEST(FormRoutines, OpenFormRunsAMainWindowModallyUntilClosed) {
    auto owned = std::make_unique<QMainWindow>();
    TModalSeen seen;
    CloseModalSoon(seen);
    // A QMainWindow has no exec of its own, so OpenForm has to make it modal and wait for its
    // closing. The test keeps the ownership, so the window must outlive the call.
    QWidget *form = OpenForm(
        nullptr, [&owned](QWidget *) { return owned.get(); }, "frmMainLike");
    EXPECT_EQ(form, owned.get());
    EXPECT_EQ(seen.modal, owned.get());
    EXPECT_FALSE(owned->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(FormRoutines, OpenFormRestoresTheCursorWhenTheFactoryThrows) {
    // No closing is queued here, since the exception leaves OpenForm before any form is up.
    EXPECT_THROW(OpenForm(
                     nullptr, [](QWidget *) -> QWidget * { throw std::runtime_error("no form"); }, "frmBroken"),
                 std::runtime_error);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(FindFormByName("frmBroken"), nullptr);
}

TEST(FormRoutines, OpenFormOfAFormThatDeletesItselfOnClose) {
    TModalSeen seen;
    CloseModalSoon(seen);
    QWidget *form = OpenForm(
        nullptr,
        [](QWidget *) {
            auto *d = new QDialog;
            d->setAttribute(Qt::WA_DeleteOnClose);
            return d;
        },
        "frmGone");
    // A form that went through deleteLater waits for this event; sending it now makes sure the
    // form is gone before it is looked up by name.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(seen.modal, nullptr);
    EXPECT_EQ(FindFormByName("frmGone"), nullptr);
    (void)form; // may already be deleted: only its absence is checked
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(FormRoutines, CallPublishedMethod) {
    TCountingForm form;
    EXPECT_TRUE(CallPublishedMethod(&form, "Refresh"));
    EXPECT_EQ(form.refreshed, 1);
    // Unknown, needing arguments, a signal, not public, no form: nothing.
    for (const char *name : {"NoSuchMethod", "Takes", "Changed", "Hidden", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(CallPublishedMethod(&form, name));
    }
    // Still 1 from the one good call, so Takes did not run either.
    EXPECT_EQ(form.refreshed, 1);
    EXPECT_EQ(form.hidden, 0);
    EXPECT_FALSE(CallPublishedMethod(nullptr, "Refresh"));
}

TEST(FormRoutines, CloseChildFormsKeepsTheMainForm) {
    QMainWindow main;
    MainFormGuard guard(&main);
    TCountingForm child, stubborn;
    stubborn.refuseClose = true;
    main.show();
    child.show();
    stubborn.show();
    // The call has to return although one form stays open, so it cannot wait until all are closed.
    CloseChildForms();
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(child.isVisible());
    EXPECT_TRUE(stubborn.isVisible()); // a form may refuse to close
}

// Relies on no main form being left over from another test; the QMainWindow is then spared and the
// plain dialog closed.
TEST(FormRoutines, CloseChildFormsWithoutASetMainFormKeepsTheMainWindow) {
    QMainWindow main;
    QDialog child;
    main.show();
    child.show();
    CloseChildForms();
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(child.isVisible());
}

TEST(FormRoutines, ShowRestoredUnminimises) {
    QWidget form;
    form.showMinimized();
    ShowRestored(&form);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.windowState() & Qt::WindowMinimized);
    // A null form has to be tolerated.
    ShowRestored(nullptr);
}

// The edge is where the available area falls short of the screen: a height of 728 out of 768
// leaves 40 pixels at the bottom, and a top of 28 leaves a strip above. With strips at the top and
// the left, the top wins.
TEST(FormRoutines, TaskbarEdgeFromTheReservedStrip) {
    const QRect screen(0, 0, 1024, 768);
    struct Case {
        const char *name;
        QRect available;
        int edge;
        unsigned state;
    } cases[] = {
        {"none", screen, kTaskbarEdgeUnknown, 0},
        {"bottom", QRect(0, 0, 1024, 728), kTaskbarEdgeBottom, kTaskbarAlwaysOnTop},
        {"top", QRect(0, 28, 1024, 740), kTaskbarEdgeTop, kTaskbarAlwaysOnTop},
        {"left", QRect(60, 0, 964, 768), kTaskbarEdgeLeft, kTaskbarAlwaysOnTop},
        {"right", QRect(0, 0, 964, 768), kTaskbarEdgeRight, kTaskbarAlwaysOnTop},
        {"top and left", QRect(60, 28, 964, 740), kTaskbarEdgeTop, kTaskbarAlwaysOnTop},
        {"no screen", QRect(), kTaskbarEdgeUnknown, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TScreenArea area{screen, c.available};
        EXPECT_EQ(TaskbarEdgeOf(area), c.edge);
        EXPECT_EQ(TaskbarStateOf(area), c.state);
    }
    // The real taskbar differs from one desktop to the next, so only the agreement of the two
    // calls is checked: the state is 0 exactly when the edge is unknown.
    EXPECT_EQ(TaskbarState() == 0, TaskbarEdge() == kTaskbarEdgeUnknown);
}

// Shift picks the case of a letter, the keypad flag changes nothing, and Ctrl with a letter gives
// its place in the alphabet, so Ctrl+C is 3. Alt, function, arrow, modifier and dead keys give an
// empty text.
TEST(FormRoutines, KeyToChar) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
    } cases[] = {
        {Qt::Key_A, Qt::NoModifier, "a"},
        {Qt::Key_A, Qt::ShiftModifier, "A"},
        {Qt::Key_5, Qt::NoModifier, "5"},
        {Qt::Key_Percent, Qt::ShiftModifier, "%"},
        {Qt::Key_Period, Qt::KeypadModifier, "."},
        {Qt::Key_Space, Qt::ShiftModifier, " "},
        {Qt::Key_Adiaeresis, Qt::NoModifier, QString(QChar(0xe4))},
        {Qt::Key_Adiaeresis, Qt::ShiftModifier, QString(QChar(0xc4))},
        {Qt::Key_Return, Qt::NoModifier, "\r"},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r"},
        {Qt::Key_Backspace, Qt::NoModifier, "\b"},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b"},
        {Qt::Key_C, Qt::ControlModifier, "\x03"},
        {Qt::Key_C, Qt::AltModifier, ""},
        {Qt::Key_F1, Qt::NoModifier, ""},
        {Qt::Key_Left, Qt::ShiftModifier, ""},
        {Qt::Key_Shift, Qt::ShiftModifier, ""},
        {Qt::Key_Dead_Acute, Qt::NoModifier, ""},
    };
    for (const auto &c : cases) {
        // The trace shows the key without its modifiers, so two cases of one key look alike there.
        SCOPED_TRACE(c.key);
        EXPECT_EQ(KeyToChar(c.key, c.mods), c.text);
    }
}

#include "FormRoutinesTest.moc"
