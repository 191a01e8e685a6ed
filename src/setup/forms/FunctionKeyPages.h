#pragma once
// The "Function Key Setup" pages of the POS setup: one shortcut field per
// function of the sales and tender screens ("Page 1 Setup" with its BIR and
// "Search By Order" panels, "Page 2 Setup", "Page 3 Setup : Tender") and
// the four multi-currency fields of the POS group, with "Apply All",
// "Reset All", "Set Default" and "Print" on each page. A field takes the key
// combination pressed in it; Backspace or Delete alone clears it; a key that
// cannot be stored is refused with a beep. Leaving a field whose shortcut is
// already used on its screen says "Duplicate Key Detected !" and puts the
// caret back.
//
// The pages and the multi-currency fields are made without a parent: the
// setup form places them (which gives them their owner); any it leaves out
// go with this object.
#include "setup/FunctionKeySetup.h"

#include <QFrame>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QKeyEvent;
class QWidget;
class TIniFile;

// A field that shows a shortcut as the setup prints it and takes a new one
// from the keyboard.
class TShortcutEdit : public QLineEdit {
    Q_OBJECT
public:
    TShortcutEdit(int field, QWidget *parent);

    int Field() const { return m_field; }
    int Value() const { return m_value; }
    void SetValue(int value);

signals:
    // A key typed in changed the value.
    void Edited(int field, int value);
    void Left(int field, Qt::FocusReason reason);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int m_field;
    int m_value = 0;
};

class TFunctionKeyPages : public QObject {
    Q_OBJECT
public:
    // home: the program's home, whose Kelv.ini "Apply All" and "Set Default"
    // use and whose Log folder keeps the printed list.
    TFunctionKeyPages(const QString &home, QWidget *parent);
    ~TFunctionKeyPages() override;

    int PageCount() const { return int(m_pages.size()); }
    QWidget *Page(int i) const { return m_pages.value(i); }
    QString PageCaption(int i) const;
    // The fields of the "Cambodia Multi Currency Change Setup" page.
    QWidget *MultiCurrencyFields() const { return m_multiCurrency; }

    // The fields from Kelv.ini (the form's creation and "Set Default").
    void LoadFunctionKeys(const TIniFile &kelv);
    // The fields written into Kelv.ini as the setup's OK saves it.
    void Apply(TIniFile &kelv) const;

    // The BIR panel with the BIR receipt option; the "Search By Order"
    // panel with "Allow Stock Order Pay in POS".
    void SetBirShown(bool shown);
    void SetStockOrderShown(bool shown);

    // The field of a function (FunctionKeyFields() order).
    TShortcutEdit *ShortcutEdit(int field) const { return m_edits.value(field); }
    const TFunctionKeySetup &Keys() const { return m_keys; }

private:
    QWidget *MakePage(int page);
    void AddButtons(QWidget *page);
    TShortcutEdit *MakeEdit(int field, QWidget *parent);
    void ShowValues();
    void FieldLeft(int field, Qt::FocusReason reason);
    void CheckLeftField(int field);
    QString KelvFile() const;

    void bbtnApplyClick();
    void bbtnResetClick();
    void bbtnDefaultClick();
    void bbtnPrintClick();

    QString m_home;
    TFunctionKeySetup m_keys;
    QList<QPointer<QWidget>> m_pages;
    QPointer<QWidget> m_multiCurrency;
    QList<TShortcutEdit *> m_edits;
    QPointer<QFrame> m_birPanel, m_stockOrderPanel;
    // The caret is being put back into a refused field: the field it leaves
    // is not checked for that.
    bool m_returning = false;
};
