// The sales screen's search code choice, stock quantity search, short-cut
// help, calculator and line colours.
#include "screen/forms/frm_KELV_SearchHelp.h"

#include "devices/TillContext.h"
#include "devices/dm_DeviceMgR.h"
#include "platform/Errors.h"
#include "platform/Latin1.h"
#include "platform/data/DataSetModel.h"
#include "platform/ini/IniFile.h"
#include "platform/process/Process.h"
#include "platform/ui/UiService.h"
#include "shell/FunctionGate.h"
#include "screen/LineColours.h"
#include "screen/SalesScreen.h"
#include "screen/forms/LineColourDelegate.h"
#include "screen/forms/dlg_SchCode.h"
#include "screen/forms/dlg_ShortCutHelp.h"
#include "screen/forms/frm_KELV.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"
#include "stock/forms/dlg_StkBal.h"

#include <QAction>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTableView>
#include <memory>

namespace {

// The grid's columns: the ones shown, then the line marks the colours are
// decided by, kept hidden.
void SetLineGridColumns(QTableView *grid, const QList<TColumnDef> &shown) {
    // The data set is remembered before the model lets go of it, since the columns are exchanged
    // while the model has none and the last call on the model hands the same one back. A grid
    // whose model is of another class is left untouched.
    auto *model = qobject_cast<TDataSetModel *>(grid->model());
    if (!model) return;
    TDataSet *lines = model->DataSet();
    model->SetDataSet(nullptr);
    QList<TDataSetModel::Column> columns;
    for (const TColumnDef &c : shown) columns.append({c.field, c.title, c.width});
    // The marks go after the shown columns, and the loop below relies on that order: with 6 shown
    // columns, index 6 and up are marks and get hidden. Their title is just the field name.
    for (const QString &mark : TLineColourDelegate::LineMarkFields()) columns.append({mark, mark, 0});
    model->SetColumns(columns);
    model->SetDataSet(lines);
    const int digit = grid->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int i = 0; i < model->columnCount(); ++i) {
        const bool mark = i >= shown.size();
        grid->setColumnHidden(i, mark);
        // Widths are given in characters and turned into pixels by the width of a zero plus 8 of
        // margin: 20 characters at 7 pixels make 148. A width of 0 or less leaves the column as
        // the grid has it.
        if (!mark && columns[i].Width > 0) grid->setColumnWidth(i, digit * columns[i].Width + 8);
    }
}

// Connected to each grid model's reset, so that mark columns that have come back into view are
// hidden again. A mark the model has no column for gives a negative index and is passed over.
void HideLineMarks(QTableView *grid) {
    auto *model = qobject_cast<TDataSetModel *>(grid->model());
    if (!model) return;
    for (const QString &mark : TLineColourDelegate::LineMarkFields())
        if (const int i = model->ColumnOfField(mark); i >= 0 && !grid->isColumnHidden(i))
            grid->setColumnHidden(i, true);
}

// The calculator of Kelv.ini, or the desktop's own. A program named
// without a folder is looked for on the path; one with a folder is taken
// from the program folder unless the path is absolute.
void StartCalculator() {
    const QString setting = SysSettings().Paths.KelvIniFile
                                ? SysSettings().Paths.KelvIniFile->ReadString(S("FRONT POS SETTING"), S("CALCULATOR"),
                                                                              S("gnome-calculator"))
                                : S("gnome-calculator");
    QStringList words = process::SplitCommandLine(setting.trimmed());
    // A blank setting splits into no words, and takeFirst needs at least one.
    if (words.isEmpty()) words = QStringList{S("gnome-calculator")};
    // Taking the program off the front leaves only its arguments in words, which are passed on
    // when it is started.
    const QString program = words.takeFirst();
    QString path;
    if (program.contains(QLatin1Char('/')) || program.contains(QLatin1Char('\\')))
        path = ScreenHomeFile(SysSettings().Paths.AppPath, program);
    else
        path = QStandardPaths::findExecutable(program);
    // findExecutable answers an empty path for a program it does not find, so one check covers
    // that case as well as a folder or a file without execute permission.
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile() || !file.isExecutable()) {
        ui::ShowError(S("The calculator program \"%1\" cannot be found.").arg(program));
        return;
    }
    QString error;
    if (!process::StartDetached(file.absoluteFilePath(), words, QString(), &error))
        ui::ShowError(S("The calculator program \"%1\" cannot be started: %2").arg(program, error));
}

// The stock balance enquiry over the till's databases.
class TStockBalanceDialog final : public IStockBalanceEnquiry {
public:
    // The enquiry reports itself available even before the databases are open; that condition is
    // tested in ChooseItem, which throws.
    bool Available() const override { return true; }
    std::optional<screen::TItemCodes> ChooseItem(QWidget *owner, const QString &caption) override {
        if (!dmFBackEnd || !SysUtil)
            throw EPosError(S("The stock balance enquiry needs the till's databases, which are not open."));
        const TTillContext till{*dmFBackEnd, *SysUtil, SysUtil->Settings, dmDeviceMgR};
        const std::optional<TStkBalChoice> chosen = TdlgStkBal::ChooseItem(till, owner, caption);
        if (!chosen) return std::nullopt;
        return screen::TItemCodes{chosen->PluCode, chosen->BarCode, chosen->Alu};
    }
};

} // namespace

void TFrmKELV::WireSearchAndHelp() {
    // Static because the runners added below reach the enquiry through tools long after this call
    // has returned. It keeps no state of its own between calls.
    static TStockBalanceDialog stockBalance;
    auto *tools = new TSearchHelpTools(this, stockBalance);
    // The kind starts as the configured default and is replaced by each completed Search By Code;
    // the stock quantity search reads it to decide which of an item's codes to enter.
    tools->SearchCodeKind = m_screen->Settings.DefaultCode;
    const TScreenFieldLists lists = LoadScreenFieldLists(SysSettings().Paths.AppPath, m_touch);
    tools->ItemListColumns = lists.combo.columns;
    tools->LineGridColumns = lists.grid.columns;

    // Line colours on both grids.
    const QList<TColumnDef> shown = m_codeColumns.known ? m_codeColumns.grid : DesignedGridColumns();
    for (QTableView *grid : {wwDBGPos, wwTS_DBGPos}) {
        SetLineGridColumns(grid, shown);
        connect(grid->model(), &QAbstractItemModel::modelReset, grid, [grid] { HideLineMarks(grid); });
        auto *colours = new TLineColourDelegate(*this, grid);
        colours->StockIndicator = m_screen->Settings.ItemIndicatorBelowStock;
        // The grid's own setting has to be read before the next line switches it off, or the
        // delegate would be told that there are no lines.
        colours->GridLines = grid->showGrid();
        grid->setShowGrid(false);
        grid->setItemDelegate(colours);
        // Stock figures held by the delegate are dropped when the rows are reloaded or some are
        // removed.
        connect(grid->model(), &QAbstractItemModel::modelReset, colours, &TLineColourDelegate::ForgetStock);
        connect(grid->model(), &QAbstractItemModel::rowsRemoved, colours, &TLineColourDelegate::ForgetStock);
        (grid == wwDBGPos ? tools->GridColours : tools->TouchGridColours) = colours;
    }

    AddRunner(S("Search By Code"), [this, tools] {
        // Nothing happens while either busy text is showing.
        if (!BusyLabelText().trimmed().isEmpty() || !m_screen->BusyLabel.trimmed().isEmpty()) return;
        EnterScreenFunction({S("Search By Code"), QString()}, true);
        const int choice = TdlgSchCode::ChooseSearchCode(tools->SearchCodeKind, this);
        const std::optional<screen::TSearchCode> code = screen::SearchCodeOf(choice);
        // A choice that stands for no search code ends here, before anything has changed, so the
        // earlier code stays in force.
        if (!code) return;
        lblSearch->setText(code->caption);
        m_screen->SearchField = code->lookupField;
        m_screen->SearchCaption = code->caption;
        const screen::TSearchCodeColumns columns =
            screen::SearchCodeColumns(choice, tools->ItemListColumns, tools->LineGridColumns);
        // This replaces the whole record, so the assignments that follow must come after it or
        // they would be lost.
        m_codeColumns = PruneCodeColumns(choice, tools->LineGridColumns, tools->ItemListColumns);
        m_codeColumns.combo = columns.itemList;
        m_codeColumns.grid = columns.grid;
        m_codeColumns.searchCaption = code->caption;
        m_codeColumns.comboLookupField = code->lookupField;
        m_codeColumns.comboMaxLength = code->maxLength;
        lcdSearchCode->setMaxLength(code->maxLength);
        SetLineGridColumns(Grid(), columns.grid);
        tools->SearchCodeKind = choice;
        // The code field is entered afresh: emptied, its prompt on the pole.
        EntryField()->clear();
        m_screen->ShowPole({S("Enter ") + code->caption, S(" ")});
    });

    AddRunner(S("Search Qty By PLU/Desc"), [this, tools] {
        const QString caption = S("Search Qty By PLU/Desc");
        IStockBalanceEnquiry &enquiry = tools->StockBalance();
        if (!enquiry.Available()) {
            NotAvailable(caption);
            return;
        }
        EnterScreenFunction({caption, QString()}, true);
        const std::optional<screen::TItemCodes> item = enquiry.ChooseItem(this, caption);
        if (!item) return;
        // The cashier confirms the code with Enter.
        QLineEdit *entry = EntryField();
        // The item's code is entered in the kind last chosen for searching, so that the lookup on
        // Enter matches the field it searches.
        entry->setText(screen::ItemCodeByKind(*item, tools->SearchCodeKind));
        entry->setFocus();
        entry->setCursorPosition(0);
    });

    AddRunner(S("Help Screen"), [this] {
        EnterScreenFunction({S("Help Screen"), QString()}, true);
        // Declared outside the condition because the dialog works on a reference to it: the file
        // opened here must live until exec returns. It stays empty when the program's shared
        // Kelv.ini is already open.
        std::unique_ptr<TIniFile> own;
        if (!SysSettings().Paths.KelvIniFile)
            own = std::make_unique<TIniFile>(SysSettings().Paths.AppPath + S("Kelv.ini"));
        auto *help =
            new TdlgShortCutHelp(SysSettings().Paths.KelvIniFile ? *SysSettings().Paths.KelvIniFile : *own, this);
        // The dialog deletes itself when exec ends, so it has to be created with new and help must
        // not be used afterwards.
        help->setAttribute(Qt::WA_DeleteOnClose);
        help->exec();
    });

    AddRunner(S("Calculator"), [] { StartCalculator(); });
}

// The colours show while the sale is rung up (its Tender action enabled).
bool TFrmKELV::LineColoursActive() const { return Tender1 && Tender1->isEnabled(); }

// Without SysUtil the levels are read with an empty store code, so the call does not depend on
// that object existing.
screen::TStockLevels TFrmKELV::ReadLineStock(const QString &pluLinkId) const {
    return screen::ReadStockLevels(SysUtil ? SysUtil->StoreCode : QString(), pluLinkId);
}
