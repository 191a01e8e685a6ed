#pragma once
// The end-of-shift screen: the counter, the shift and the operator to close,
// the print format, and the cashier's cash declaration. The end of shift
// itself (TEndOfShift) decides everything; the screen is its view.
#include "closing/EndOfShift.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QHBoxLayout;
class TEosDeclarationPanel;

class TfrmEOSClose : public QDialog, public IEndOfShiftView {
    Q_OBJECT
public:
    // Makes the end of shift for the till; raises what its making raises (a
    // master table that cannot be read, a log folder that cannot be made).
    explicit TfrmEOSClose(const TTillContext &till, QWidget *parent = nullptr);
    ~TfrmEOSClose() override;

    TEndOfShift &EndOfShift() { return *m_eos; }
    TEosDeclarationPanel &Declaration() { return *m_declaration; }
    // The choice OK hands the run, as the screen shows it now.
    TEndOfShiftChoice Choice() const;

    // ---- IEndOfShiftView
    void SetEpayLine(const QString &line) override;
    void SetOperatorHint(const QString &name) override;
    void ShowReading(const QStringList &lines) override;
    bool PrintShiftReport80(const QString &path) override;
    void EnableButtons(const TEndOfShiftControls &controls) override;

    // ---- handlers
    void FormShow();
    void dxButton1Click(); // OK: the run
    void dxButton2Click(); // the preview of the reading
    void dxButton3Click(); // Re-print
    void EditSCKeyDown();  // Enter in the card field
    void Image8Click();    // the on-screen keyboard

    QFrame *Panel2 = nullptr; // the title lines
    QDateEdit *dtpStr1 = nullptr, *dtpEnd1 = nullptr;
    QLineEdit *dblcStrStore1 = nullptr, *dblcEndStore1 = nullptr;
    QLineEdit *dblcStrWork1 = nullptr, *dblcEndWork1 = nullptr;
    QComboBox *DBLCShift = nullptr;  // the shift, by its description
    QLineEdit *EditSC = nullptr;     // the staff card, masked
    QComboBox *dblcOperID = nullptr; // the operator's code, editable
    QComboBox *Combobox1 = nullptr;  // "40 Column", "80 Column"
    QCheckBox *cbAllShift = nullptr, *cbAllOper = nullptr, *cbPrintEDC = nullptr;
    QCheckBox *CheckBox1 = nullptr;   // "Kick Drawer"
    QPushButton *dxButton1 = nullptr; // "OK"
    QPushButton *btnCancel = nullptr; // "Close"
    QPushButton *dxButton2 = nullptr; // "EOS Preview >>", hidden
    QPushButton *dxButton3 = nullptr; // "Re-print"
    QPushButton *Image8 = nullptr;    // the on-screen keyboard
    QPlainTextEdit *Memo1 = nullptr;  // the reading, hidden
    QLabel *LabelEPAYTRX = nullptr, *LabelLogFileName = nullptr;
    QFrame *Panel4 = nullptr;          // the cash declaration
    QFrame *panel_TS_Numpad = nullptr; // the declaration's pad

public slots:
    // Close leaves the screen; while a run is under way there is nothing to
    // leave it with.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildForm();
    void ShowSelection();
    void BuildDeclaration();
    void SetKeyboardOrder();
    void RunShift(bool preview);

    std::unique_ptr<TEndOfShift> m_eos;
    TEosDeclarationPanel *m_declaration = nullptr;
    QHBoxLayout *m_leftColumn = nullptr; // the selection; the touch pad goes beside it
    bool m_shown = false;
    bool m_running = false;
};
