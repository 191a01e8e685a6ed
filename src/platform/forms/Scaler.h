#pragma once
// Sizes a form for the screen it runs on: keeps the window between its
// smallest and largest size, scales a form laid out for a design screen to
// the real one, and places a secondary form just below the main form.
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <optional>

// The screen rectangles a form is fitted to.
struct TScreenArea {
    QRect Geometry;  // the whole screen
    QRect Available; // less what panels and docks reserve
};

// Whether something (a panel or task bar) reserves the bottom edge of the
// screen. Linux desktops have no task bar query; a panel that stays on screen
// reserves its strip, so the available area ends above the screen's bottom.
// An auto-hiding panel reserves nothing and so does not count.
bool BottomEdgeReserved(const TScreenArea &screen);
// Room kept under a placed form: 32 pixels above a bottom panel, otherwise 3.
int BottomMargin(const TScreenArea &screen);

class TScaler : public QObject {
    Q_OBJECT
public:
    // Attaches to the form and lives as long as it.
    explicit TScaler(QWidget *form);
    ~TScaler() override;

    QWidget *Form() const { return m_form; }

    bool Scaled = false;
    int DesignX = 640;
    int DesignY = 480;
    int MinFormHeight = 30;
    int MinFormWidth = 128;
    int MaxFormHeight = 480;
    int MaxFormWidth = 640;

    // Puts the limits on the form's client area. When the largest size is
    // the design size the form may grow to the whole screen (maximised).
    // Called at attaching, at Loaded and whenever the form is shown; call it
    // after changing a limit by hand.
    void ApplyLimits();
    // Scales the built form to the screen and places it. Runs by itself
    // when the form is first shown; later calls do nothing.
    void Loaded();
    bool IsLoaded() const { return m_loaded; }

    // The form secondary forms are placed under (the program sets it).
    static void SetMainForm(QWidget *form);
    static QWidget *MainForm();

    // The screen the form is on; tests give a fixed one.
    TScreenArea Screen() const;
    void SetScreenForTesting(const TScreenArea &screen) { m_testScreen = screen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ScaleToScreen(const TScreenArea &screen);
    void PlaceBelowMainForm(const TScreenArea &screen);

    QPointer<QWidget> m_form;
    bool m_loaded = false;
    std::optional<TScreenArea> m_testScreen;
};
