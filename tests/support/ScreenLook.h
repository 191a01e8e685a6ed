#pragma once
// A screen as the cashier sees it on the till's small displays: the window
// at a screen's size, what of it is cut or out of reach, the texts it shows
// anywhere (to look for a caption or for a secret), and a picture of it in
// the folder POS_SCREEN_SHOTS names (none taken when it is not set).
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QWidget>

namespace screenlook {

// A screen of the tills, named by its size ("800x600").
struct TScreenSize {
    int width, height;
    QSize Size() const { return {width, height}; }
    QString Name() const { return QStringLiteral("%1x%2").arg(width).arg(height); }
};

inline QString Name(const QWidget *w) {
    QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    if (const auto *b = qobject_cast<const QAbstractButton *>(w); b && !b->text().isEmpty())
        name += QStringLiteral(" \"") + b->text() + QLatin1Char('"');
    if (const auto *l = qobject_cast<const QLabel *>(w); l && !l->text().isEmpty())
        name += QStringLiteral(" \"") + l->text() + QLatin1Char('"');
    return name;
}

// Shows the window at that size, as a full screen of the till gives it.
inline void ShowAt(QWidget *window, const QSize &size) {
    window->show();
    window->resize(size);
    QApplication::processEvents();
}

// What is wrong with the shown window at the size it was given: the window
// grew past it (its layout needs more), or a shown control lies outside the
// window or is narrower or lower than its text needs.
inline QStringList Faults(const QWidget *window, const QSize &size) {
    QStringList faults;
    if (window->width() > size.width() || window->height() > size.height())
        faults << QStringLiteral("the window needs %1x%2 on a screen of %3x%4")
                      .arg(window->width())
                      .arg(window->height())
                      .arg(size.width())
                      .arg(size.height());
    const QRect inside = window->rect();
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->window() != window) continue;
        const bool control = qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLabel *>(w) ||
                             qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w);
        if (!control || qobject_cast<const QAbstractItemView *>(w->parentWidget())) continue;
        // The edit inside a date or a combo box is the box's.
        if (qobject_cast<const QAbstractSpinBox *>(w->parentWidget()) ||
            qobject_cast<const QComboBox *>(w->parentWidget()))
            continue;
        // A control inside a list (a scrolled area) is seen by scrolling.
        bool scrolled = false;
        for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
            scrolled = scrolled || qobject_cast<const QAbstractScrollArea *>(p);
        if (scrolled) continue;
        const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!inside.contains(at)) faults << Name(w) + QStringLiteral(" lies outside the window");
        const QSize needs = w->minimumSizeHint();
        if (w->width() < needs.width() || w->height() < needs.height())
            faults << Name(w) + QStringLiteral(" is %1x%2 of the %3x%4 it needs")
                                    .arg(w->width())
                                    .arg(w->height())
                                    .arg(needs.width())
                                    .arg(needs.height());
    }
    // A column's caption is read whole.
    for (const QTreeWidget *tree : window->findChildren<QTreeWidget *>()) {
        if (!tree->isVisible()) continue;
        const QHeaderView *header = tree->header();
        for (int c = 0; c < tree->columnCount(); ++c) {
            const QString caption = tree->headerItem()->text(c);
            const int needs = header->fontMetrics().horizontalAdvance(caption) + 8;
            if (header->sectionSize(c) < needs)
                faults << QStringLiteral("the column \"%1\" is %2 wide of the %3 it needs")
                              .arg(caption)
                              .arg(header->sectionSize(c))
                              .arg(needs);
            // Its rows too, but for the last column, which runs on to the
            // list's edge.
            if (c + 1 == tree->columnCount()) continue;
            const int rowsNeed = static_cast<const QAbstractItemView *>(tree)->sizeHintForColumn(c);
            if (header->sectionSize(c) < rowsNeed)
                faults << QStringLiteral("the rows of the column \"%1\" are cut: %2 wide of the %3 they need")
                              .arg(caption)
                              .arg(header->sectionSize(c))
                              .arg(rowsNeed);
        }
    }
    return faults;
}

// Every text the window shows: its caption, labels, buttons, the edits as
// they display them, lists, columns and text areas.
inline QStringList Texts(const QWidget *window) {
    QStringList texts{window->windowTitle()};
    for (const QLabel *l : window->findChildren<QLabel *>()) texts << l->text();
    for (const QAbstractButton *b : window->findChildren<QAbstractButton *>()) texts << b->text();
    for (const QLineEdit *e : window->findChildren<QLineEdit *>()) texts << e->displayText();
    for (const QComboBox *c : window->findChildren<QComboBox *>()) texts << c->currentText();
    for (const QPlainTextEdit *t : window->findChildren<QPlainTextEdit *>()) texts << t->toPlainText();
    for (const QListWidget *list : window->findChildren<QListWidget *>())
        for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    for (const QTreeWidget *tree : window->findChildren<QTreeWidget *>()) {
        for (int c = 0; c < tree->columnCount(); ++c) texts << tree->headerItem()->text(c);
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            for (int c = 0; c < tree->columnCount(); ++c) texts << tree->topLevelItem(i)->text(c);
    }
    return texts;
}

// The picture of the window, kept as <name>.png in the folder of
// POS_SCREEN_SHOTS when that is set.
inline void Shot(QWidget *window, const QString &name) {
    const QString folder = qEnvironmentVariable("POS_SCREEN_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace screenlook
