#pragma once
// The two ways a form offers the lookup window: TLookupDialog, run from code
// with Execute, and TLookupComboDg, an edit whose drop-down button runs the
// window and takes one field of the picked record as its text (and writes it
// to its bound field).
#include "platform/forms/frm_LookupDlg.h"

#include <QLineEdit>
#include <QObject>
#include <QPointer>

class QToolButton;

// The last pick: the dataset's field names in upper case and one value per
// field. A cancelled run leaves it as it was.
class TLookupResult {
public:
    // The picked value of the field (name compared in upper case); invalid
    // when nothing was picked or the field is unknown.
    QVariant ResultValue(const QString &fieldName) const;
    QStringList KeyList;
    QVariantList Result;
};

// The lookup properties both components carry, with their defaults.
class TLookupProps {
public:
    TLookupProps() { m_settings.Caption = QStringLiteral("Lookup"); }
    TDataSet *LookupTable = nullptr;
    const QStringList &Selected() const { return m_settings.Selected; }
    // Entries are normalised to "FIELD\tWIDTH\tTITLE".
    void SetSelected(const QStringList &entries);
    QString Caption() const { return m_settings.Caption; }
    // An empty caption keeps "Lookup".
    void SetCaption(const QString &c) { m_settings.Caption = c.isEmpty() ? QStringLiteral("Lookup") : c; }
    TLookupSettings &Settings() { return m_settings; }
    QVariant ResultValue(const QString &fieldName) const { return m_last.ResultValue(fieldName); }

protected:
    TLookupSettings m_settings;
    TLookupResult m_last;
};

class TLookupDialog : public QObject, public TLookupProps {
    Q_OBJECT
public:
    explicit TLookupDialog(QObject *parent = nullptr) : QObject(parent) {}

    // False with an error when there is no lookup table, or when nothing was
    // picked.
    bool Execute(QWidget *parent = nullptr);
};

// Runs a data module's lookup; true when a record was picked (it is then
// current). An unset dataset is reported.
bool RunLookupSpec(const TLookupSpec &spec, QWidget *parent = nullptr);

class TLookupComboDg : public QLineEdit, public TLookupProps {
    Q_OBJECT
public:
    explicit TLookupComboDg(QWidget *parent = nullptr);

    // Bound field: the dataset standing for the data source and the field.
    TDataSet *DataSource = nullptr;
    QString DataField;
    QString LookupField;
    void SetReadOnly(bool ro);

    std::function<void(TLookupComboDg *)> OnDropDown;
    // sender, the data source's dataset (or none), whether a record was picked
    std::function<void(TLookupComboDg *, TDataSet *fillTable, bool modified)> OnCloseUp;

    bool IsDroppedDown() const { return m_droppedDown; }
    bool Typed() const { return m_typed; }
    QToolButton *Button() const { return m_button; }

    // The drop-down button's action: runs the lookup window.
    void DropDown();
    // Writes the text into the bound field.
    void UpdateData();

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    bool Editable() const;
    bool LookupSet() const { return LookupTable && !LookupField.isEmpty(); }
    TField *BoundField() const;
    void CloseUp(bool accept);

    QToolButton *m_button;
    bool m_droppedDown = false;
    bool m_typed = false;
    bool m_modified = false;
};
