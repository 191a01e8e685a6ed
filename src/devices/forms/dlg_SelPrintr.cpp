/*
 * Edits the printer codes kept in two ini files, one page for the codes of a receipt printer model
 * and one for those of the printer driver. Both pages are generated from field tables, and their
 * widgets are filed under the field's key, so loading and saving meet through the same keys.
 * ShowPage() selects a page and fills it; OK collects that page's values, has them checked and
 * saves them. A refused check shows its message and leaves the dialog open with the entries as
 * typed.
 */
#include "devices/forms/dlg_SelPrintr.h"

#include "platform/Latin1.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "shell/u_SysUtil.h"
#include "shell/KelvKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

using K = devices::TPrinterCodeField::TKind;

} // namespace

TdlgSelPrintr::TdlgSelPrintr(QWidget *parent, TIniFile &kelv, TIniFile &drv)
    : QDialog(parent), m_kelv(kelv), m_drv(drv) {
    setObjectName(S("dlgSelPrintr"));
    setWindowTitle(S("Receipt Printer's Print Code"));
    auto *lay = new QVBoxLayout(this);

    pgModel = new QWidget(this);
    pgModel->setObjectName(S("pgModel"));
    auto *modelLay = new QVBoxLayout(pgModel);
    modelLay->setContentsMargins(0, 0, 0, 0);
    cbPrinterType = new QComboBox(pgModel);
    cbPrinterType->setObjectName(S("cbPrinterType"));
    cbPrinterType->setEditable(true); // a new model may be typed
    modelLay->addWidget(cbPrinterType);
    // The rows are built once, for an empty model name, and serve every model. Saving asks for the
    // fields of the model chosen, so a key that has no widget here is left out by Values().
    modelLay->addWidget(BuildPage(devices::PrinterModelFields(QString()), false));
    // This fires on each keystroke as well as on a pick, so typing a name loads codes for each
    // partial name on the way. Codes typed before the name is changed may therefore be replaced.
    connect(cbPrinterType, &QComboBox::currentTextChanged, this,
            [this](const QString &model) { LoadPrinterModelCodes(model); });
    lay->addWidget(pgModel);

    pgDriver = BuildPage(devices::PrinterDriverFields(), true);
    pgDriver->setObjectName(S("pgDriver"));
    lay->addWidget(pgDriver);

    auto *buttons = new QHBoxLayout;
    bbtnok = new QPushButton(S("OK"), this);
    bbtnok->setObjectName(S("bbtnok"));
    bbtnCancel = new QPushButton(S("Cancel"), this);
    bbtnCancel->setObjectName(S("bbtnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(bbtnok);
    buttons->addWidget(bbtnCancel);
    lay->addLayout(buttons);
    connect(bbtnok, &QPushButton::clicked, this, [this] { bbtnokClick(); });
    connect(bbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Both pages stay hidden until the caller selects one; OK in this state only closes the
    // dialog.
    ShowPage(TPage::None);
}

// Makes one row per field and files its widget in m_boxes or m_edits. The two pages share these
// maps, so a key used by both field tables would leave only the later widget reachable.
QWidget *TdlgSelPrintr::BuildPage(const std::vector<devices::TPrinterCodeField> &fields, bool driver) {
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    for (const devices::TPrinterCodeField &f : fields) {
        // This driver field gets a check box whatever its kind says, and Values() writes it as
        // True or False where the other flags use 1 or 0.
        if (driver && f.Key == QLatin1String("Cut_Paper_TrueFalse")) {
            auto *box = new QCheckBox(S("Cut Paper"), page);
            box->setObjectName(f.Key);
            m_boxes.insert(f.Key, box);
            form->addRow(QString(), box);
            continue;
        }
        if (f.Kind == K::Flag) {
            auto *box = new QCheckBox(f.Caption, page);
            box->setObjectName(f.Key);
            m_boxes.insert(f.Key, box);
            form->addRow(QString(), box);
            continue;
        }
        auto *edit = new QLineEdit(page);
        edit->setObjectName(f.Key);
        m_edits.insert(f.Key, edit);
        // The slip's line counts take any whole number.
        if (f.Key == QLatin1String("SLIP INITIAL FEED LINE") || f.Key == QLatin1String("SLIP TOTAL LINE"))
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(S("-?[0-9]*")), edit));
        if (driver && f.Key == QLatin1String("Printer_Driver_Name")) {
            auto *row = new QHBoxLayout;
            row->addWidget(edit, 1);
            btnPrinterName = new QPushButton(S("..."), page);
            btnPrinterName->setObjectName(S("btnPrinterName"));
            connect(btnPrinterName, &QPushButton::clicked, this, [this] { PickPrinter(); });
            row->addWidget(btnPrinterName);
            form->addRow(f.Caption, row);
            continue;
        }
        form->addRow(f.Caption, edit);
    }
    return page;
}

void TdlgSelPrintr::ShowPage(TPage page) {
    m_page = page;
    pgModel->setVisible(page == TPage::Model);
    pgDriver->setVisible(page == TPage::Driver);
    if (page == TPage::Model) {
        // Clearing and refilling the list would otherwise send text changes and load codes for
        // models merely passed through. With signals blocked, the codes are loaded once, by the
        // explicit call below.
        const QSignalBlocker block(cbPrinterType);
        cbPrinterType->clear();
        cbPrinterType->addItems(devices::PrinterModels(m_kelv));
        const QString inUse = m_kelv.ReadString(S("RECEIPT SETTING"), S("RECEIPT PRINTER"), QString());
        // The box is editable, so a model in use that is missing from the list still appears as
        // its text.
        cbPrinterType->setCurrentText(inUse);
        LoadPrinterModelCodes(inUse);
    } else if (page == TPage::Driver) {
        DisplayPrinterDriverCode();
    }
}

// Keys and Values run in parallel, one value per key. A key without a widget is passed over, and a
// widget whose key is not in the list keeps its content.
void TdlgSelPrintr::Show(const devices::TPrinterCodeValues &values) {
    for (qsizetype i = 0; i < values.Keys.size(); ++i) {
        const QString &key = values.Keys.at(i);
        const QString &value = values.Values.at(i);
        if (QLineEdit *e = m_edits.value(key)) e->setText(value);
        // Both spellings of "on" are accepted, since the flags are stored in two ways. The match
        // is exact: "true", "0" or an empty value clears the box.
        if (QCheckBox *b = m_boxes.value(key))
            b->setChecked(value == QLatin1String("1") || value == QLatin1String("True"));
    }
}

void TdlgSelPrintr::LoadPrinterModelCodes(const QString &model) {
    // A blank name leaves the fields as they are instead of looking up codes for no model.
    if (model.trimmed().isEmpty()) return;
    Show(devices::LoadPrinterModelCodes(m_kelv, model));
}

void TdlgSelPrintr::DisplayPrinterDriverCode() { Show(devices::LoadPrinterDriverCodes(m_drv)); }

// The reverse of Show(): reads the widgets back in the order of the field table, whose keys must
// be those the page was built with.
devices::TPrinterCodeValues TdlgSelPrintr::Values(const std::vector<devices::TPrinterCodeField> &fields) const {
    devices::TPrinterCodeValues v;
    for (const devices::TPrinterCodeField &f : fields) {
        if (QCheckBox *b = m_boxes.value(f.Key)) {
            const bool on = b->isChecked();
            v.Set(f.Key, f.Key == QLatin1String("Cut_Paper_TrueFalse") ? (on ? S("True") : S("False"))
                                                                       : (on ? S("1") : S("0")));
        } else if (QLineEdit *e = m_edits.value(f.Key)) {
            v.Set(f.Key, e->text());
        }
    }
    return v;
}

void TdlgSelPrintr::bbtnokClick() {
    if (m_page == TPage::Model) {
        const QString model = cbPrinterType->currentText().trimmed();
        // Without a model name there is no place to save the codes, so OK just closes the dialog.
        if (model.isEmpty()) {
            accept();
            return;
        }
        const devices::TPrinterCodeValues v = Values(devices::PrinterModelFields(model));
        // The check also depends on whether a logo is printed on receipts, read at this moment. An
        // empty answer means the codes may be saved.
        const QString refusal = devices::CheckPrinterModelCodes(
            v, ReadKelvBool(&m_kelv, S("RECEIPT SETTING"), S("PRINT LOGO ON RECEIPT"), false));
        if (!refusal.isEmpty()) {
            ui::ShowError(refusal);
            return;
        }
        devices::SavePrinterModelCodes(m_kelv, model, v);
    } else if (m_page == TPage::Driver) {
        const devices::TPrinterCodeValues v = Values(devices::PrinterDriverFields());
        const QString refusal = devices::CheckPrinterDriverCodes(v);
        if (!refusal.isEmpty()) {
            ui::ShowError(refusal);
            return;
        }
        devices::SavePrinterDriverCodes(m_drv, v);
    }
    accept();
}

void TdlgSelPrintr::PickPrinter() {
    const QStringList queues = devices::SystemPrintQueues();
    if (queues.isEmpty()) {
        ui::ShowInfo(S("No print queue was found on this computer."));
        return;
    }
    QLineEdit *name = Edit(S("Printer_Driver_Name"));
    bool ok = false;
    // A name that is not among the queues gives -1, and the list then opens on its first entry.
    const qsizetype at = queues.indexOf(name->text().trimmed());
    const QString picked =
        QInputDialog::getItem(this, S("Printer"), S("Printer"), queues, at < 0 ? 0 : int(at), false, &ok);
    // Cancel leaves the name as it was. A picked name only goes into the field; it is saved with
    // the rest on OK.
    if (ok && !picked.isEmpty()) name->setText(picked);
}

void ShowPrinterCodeDialog(const QString &buttonName, QWidget *parent) {
    if (!SysSettings().Paths.KelvIniFile || !SysUtil) return;
    // Declared before the dialog so that it outlives it: the dialog reads and saves the driver
    // codes through this object.
    TIniFile drv(SysUtil->PrinterDrvIni);
    TdlgSelPrintr dlg(parent, *SysSettings().Paths.KelvIniFile, drv);
    if (buttonName.compare(S("bbtnPrnCode"), Qt::CaseInsensitive) == 0)
        dlg.ShowPage(TdlgSelPrintr::TPage::Model);
    else if (buttonName.compare(S("bbtnPrnDrvCode"), Qt::CaseInsensitive) == 0)
        dlg.ShowPage(TdlgSelPrintr::TPage::Driver);
    else
        ui::ShowError(S("Class Not Define !"));
    dlg.exec();
}
