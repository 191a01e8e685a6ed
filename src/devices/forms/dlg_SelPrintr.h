#pragma once
// "Receipt Printer's Print Code": the POS setup's editor of the receipt
// printer's command codes, on one of two pages - a printer model's codes in
// Kelv.ini, or the outside printer driver's codes in PrinterDrv.ini.
#include "devices/PrinterCodes.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;
class TIniFile;

class TdlgSelPrintr : public QDialog {
    Q_OBJECT
public:
    // kelv and drv stay owned by the caller and live as long as the dialog.
    TdlgSelPrintr(QWidget *parent, TIniFile &kelv, TIniFile &drv);

    enum class TPage { None, Model, Driver };
    void ShowPage(TPage page);
    TPage Page() const { return m_page; }

    // Fills the model page from the model's section (nothing for a blank
    // name).
    void LoadPrinterModelCodes(const QString &model);
    void DisplayPrinterDriverCode();

    QComboBox *cbPrinterType = nullptr;
    QWidget *pgModel = nullptr, *pgDriver = nullptr;
    QPushButton *bbtnok = nullptr, *bbtnCancel = nullptr, *btnPrinterName = nullptr;
    // The edits and boxes by key.
    QLineEdit *Edit(const QString &key) const { return m_edits.value(key); }
    QCheckBox *Box(const QString &key) const { return m_boxes.value(key); }

    // OK: checks and writes the page shown; a refusal keeps the dialog open.
    void bbtnokClick();
    // "...": the print queues of this computer (devices::SystemPrintQueues);
    // the pick becomes the printer name.
    void PickPrinter();

private:
    QWidget *BuildPage(const std::vector<devices::TPrinterCodeField> &fields, bool driver);
    devices::TPrinterCodeValues Values(const std::vector<devices::TPrinterCodeField> &fields) const;
    void Show(const devices::TPrinterCodeValues &values);

    TIniFile &m_kelv, &m_drv;
    TPage m_page = TPage::None;
    QHash<QString, QLineEdit *> m_edits;
    QHash<QString, QCheckBox *> m_boxes;
};

// Opens the dialog for the setup's button by its name: "bbtnPrnCode" the
// model page, "bbtnPrnDrvCode" the driver page (any case); any other name
// shows "Class Not Define !" and then the dialog with neither page.
void ShowPrinterCodeDialog(const QString &buttonName, QWidget *parent = nullptr);
