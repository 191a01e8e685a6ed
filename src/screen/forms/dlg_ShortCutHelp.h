#pragma once
// The short-cut help: the keys of the sales and tender screens' functions on
// three pages, as Kelv.ini holds them. Ctrl+F1 to Ctrl+F3 or a page's label
// shows that page; Esc, the heading or the close picture closes it.
#include "screen/ShortCutHelp.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class TIniFile;

class TdlgShortCutHelp : public QDialog {
    Q_OBJECT
public:
    TdlgShortCutHelp(const TIniFile &kelv, QWidget *parent = nullptr);

    // Shows page 0, 1 or 2 alone and puts its label in bold.
    void ShowPage(int page);
    int CurrentPage() const;

    // The key field of a function on a page; null when the page has none.
    QLineEdit *KeyField(int page, const QString &keyName) const;

    QLabel *Heading = nullptr;
    QToolButton *imgClose = nullptr;
    QLabel *lblPage[3] = {};

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QStackedWidget *m_pages = nullptr;
    QList<QList<QLineEdit *>> m_fields;
};
