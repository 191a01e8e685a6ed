#include "screen/forms/frm_KELV.h"
#include "platform/Latin1.h"
#include "screen/CashierFunctions.h"
#include "screen/ItemSearch.h"
#include "screen/LineDiscounts.h"
#include "screen/Loans.h"
#include "screen/SaleFunctions.h"
#include "screen/StockOrder.h"
#include "payment/forms/frm_PaymtClose.h"
#include "screen/forms/dlg_TSPicture.h"

#include "devices/MediaScreen.h"
#include "devices/PoleDisplay.h"
#include "devices/TextPrinter.h"
#include "screen/forms/SaleOnMediaScreen.h"
#include "payment/forms/u_80ColRc.h"
#include "platform/Errors.h"
#include "platform/data/DataSetModel.h"
#include "platform/forms/GridColumnFitter.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "platform/forms/TouchDialog.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "screen/CloseTrace.h"
#include "screen/ScreenCodeEntry.h"
#include "shell/FunctionGate.h"
#include "screen/forms/SaleLinesView.h"
#include "screen/forms/SaleSlipPrinter.h"
#include "screen/PriceLevelChange.h"
#include "screen/SaleTotals.h"
#include "screen/SalesScreen.h"
#include "screen/ScreenDisplay.h"
#include "shell/ScreenFunctionKeys.h"
#include "shell/DataRoutines.h"
#include "shell/RightsCheck.h"
#include "shell/dm_FBackend.h"
#include "platform/forms/FormRoutines.h"
#include "shell/forms/dlg_ProgressLog.h"
#include "platform/forms/frm_LookupDlg.h"
#include "shell/forms/frm_MainMenu.h"
#include "shell/u_SysUtil.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QWindow>
#include <QRegularExpression>
#include <QSet>
#include <QMenu>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleFactory>
#include <QStatusBar>
#include <QTableView>
#include <QThread>
#include <QTreeWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

TFrmKELV *FrmKELV = nullptr;

namespace {

// The captions of the functions this screen runs itself; the others say
// they are not available yet.
const QStringList &WorkingActions() {
    static const QStringList list = {S("Tender"), S("Void Item"),     S("Void All"), S("New Sales"), S("Exit"),
                                     S("Refund"), S("Re-Login User"), S("Log Off"),  S("Get Weight")};
    return list;
}

// The plain style for widgets painted anew at every scan, owned by owner.
void PlainStyle(QWidget *owner, std::initializer_list<QWidget *> widgets) {
    QStyle *plain = QStyleFactory::create(S("Windows"));
    if (!plain) return;
    plain->setParent(owner);
    for (QWidget *w : widgets) w->setStyle(plain);
}

QLabel *MakeLabel(const QString &name, const QString &text = QString()) {
    auto *l = new QLabel(text);
    l->setObjectName(name);
    return l;
}

// A label whose text changes at every scan paints the screen's background
// under it itself, in the colour its panels and the window show there: the
// window and its panels are then not painted again beneath it each time.
void PaintsOwnBackground(std::initializer_list<QLabel *> labels) {
    for (QLabel *l : labels)
        if (l) l->setAutoFillBackground(true);
}

// A line of the screen's customer display: green on black, as the display
// itself; by palette, which paints far quicker on each line than a style
// sheet.
QLabel *AddCustomerDisplayLine(QBoxLayout *layout, const QString &name) {
    QLabel *l = MakeLabel(name);
    layout->addWidget(l);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, QColor(0x00, 0xff, 0x66));
    l->setPalette(p);
    l->setAutoFillBackground(true);
    l->setMargin(2);
    return l;
}

int EntryKeyOf(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return screen::KeyEnter;
    case Qt::Key_Escape: return screen::KeyEsc;
    case Qt::Key_Up: return screen::KeyUp;
    case Qt::Key_Down: return screen::KeyDown;
    default: return 0;
    }
}

} // namespace

// ---------------------------------------------------------------- loading window

TfrmStartLoad::TfrmStartLoad(QWidget *parent) : QDialog(parent) {
    setObjectName(S("frmStartLoad"));
    setWindowTitle(S("Loading"));
    auto *lay = new QVBoxLayout(this);
    MemoLoad = new QPlainTextEdit(this);
    MemoLoad->setObjectName(S("MemoLoad"));
    MemoLoad->setReadOnly(true);
    lay->addWidget(MemoLoad);
    resize(420, 220);
}

void TfrmStartLoad::AddLine(const QString &line) {
    MemoLoad->appendPlainText(line);
    MemoLoad->repaint();
}

QStringList TfrmStartLoad::Lines() const { return MemoLoad->toPlainText().split(QLatin1Char('\n')); }

// ---------------------------------------------------------------- creation

TFrmKELV::TFrmKELV(QWidget *parent, bool touchLayout) : QDialog(parent), m_touch(touchLayout) {
    setObjectName(S("FrmKELV"));
    setWindowTitle(S("Point Of Sales"));
    FrmKELV = this;
    SetTouchDialogCover(this);
    try {
        FormCreate();
    } catch (...) {
        FreeModules();
        if (FrmKELV == this) FrmKELV = nullptr;
        throw;
    }
}

TFrmKELV::~TFrmKELV() {
    FreeModules();
    if (FrmKELV == this) FrmKELV = nullptr;
}

void TFrmKELV::LoadStep(const QString &what) {
    const QString line = S(" * KELV * ") + what + S("...");
    m_loadLines << line;
    if (m_load) m_load->AddLine(line);
}

void TFrmKELV::FormCreate() {
    m_keyClock.start();
    m_load = new TfrmStartLoad(this);

    // Settings first: the function keys are seeded on the first start.
    const QString home = SysSettings().Paths.AppPath;
    TIniFile setup(SysUtil ? SysUtil->SetupIni : home + S("Setup.ini"));
    TSalesScreenSettings settings = TSalesScreenSettings::Read(*SysSettings().Paths.KelvIniFile, setup, home);
    const TFunctionKeys keys = EnsureFunctionKeySection(*SysSettings().Paths.KelvIniFile);

    m_load->show();
    LoadStep(S("Stock Data File"));
    if (!dmFCustomer) {
        m_customer = std::make_unique<TdmFCustomer>(SysSettings());
        m_customer->DataModuleCreate(settings.ItemSearchPartial(), home);
    }
    TdmKELV::RebuildTaxIni();

    LoadStep(S("Sales Data File"));
    // The sale module asks this screen, its slip printer and its progress
    // windows; the payment screen answers for the tender while it is open.
    m_printer = std::make_unique<TSaleSlipPrinter>();
    static TNullTenderView noTenderScreen;
    m_sale = std::make_unique<TdmKELV>(TSaleViews{this, &noTenderScreen, m_printer.get(), this, this}, SysSettings());
    m_sale->NewSalesDisc = settings.NewSalesDisc;
    m_sale->DollarWord = settings.DollarWord;
    m_sale->CentsWord = settings.CentsWord;
    m_sale->ItemDescField = settings.ItemDescription;
    m_sale->DataModuleCreate();
    m_sale->SyncTransVoidNo();
    m_screen = std::make_unique<screen::TSalesScreen>(*m_sale, settings, *this, *this);
    m_screen->PwpActionEnabled = WithPurchaseActionEnabled(settings.PurchaseWithPurchase, m_sale->Settings.CalculatePwp,
                                                           settings.NewSalesDisc, m_sale->RefundMode);

    m_screen->PwpHasShortcut = keys.ShortcutOf(S("Purchase With Purchase")) != 0;
    // Column lists, then the code columns by DEFAULT CODE.
    const TScreenFieldLists lists = LoadScreenFieldLists(home, m_touch);
    m_codeColumns = PruneCodeColumns(settings.DefaultCode, lists.grid.columns, lists.combo.columns);
    if (m_codeColumns.known) {
        m_screen->SearchField = m_codeColumns.comboLookupField;
        m_screen->SearchCaption = m_codeColumns.searchCaption;
    }
    LoadStep(S("Payment File"));
    // The ports again (the setup may have changed them) and the receipt
    // printer's: the cashier hears of a dead printer now, not at the first
    // receipt.
    devices::LoadPortSettings();
    devices::ClaimReceiptPrinter();

    // Layout.
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    BuildMenu();
    if (!settings.HideMainMenu) root->setMenuBar(m_menu);
    ApplicationName = MakeLabel(S("ApplicationName"),
                                ScreenTitleText(QApplication::applicationName(),
                                                SysUtil ? SysUtil->ReportHeader : QString(), settings.EnableBir));
    root->addWidget(ApplicationName);
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(S("PageControl1"));
    PageControl1->addWidget(BuildKeyboardPage());
    PageControl1->addWidget(BuildTouchPage());
    PageControl1->setCurrentIndex(m_touch ? 1 : 0);
    // The layout not in use asks for no room: the screen fits the display
    // by the one the cashier sees.
    PageControl1->widget(m_touch ? 0 : 1)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    root->addWidget(PageControl1, 1);
    StbPos = new QStatusBar(this);
    StbPos->setObjectName(S("StbPos"));
    StbPosClock = MakeLabel(S("StbPosPanel1"));
    StbPos->addWidget(StbPosClock);
    StatusPanel4 = MakeLabel(S("StbPosPanel4"));
    StatusPanel4->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StbPos->addWidget(StatusPanel4, 1);
    for (int i = 0; i < 2; ++i) {
        pbStkUpdate[i] = new QProgressBar;
        pbStkUpdate[i]->setObjectName(S("pbStkUpdate%1").arg(i + 1));
        pbStkUpdate[i]->setMaximumWidth(120);
        pbStkUpdate[i]->setTextVisible(false);
        pbStkUpdate[i]->hide();
        StbPos->addPermanentWidget(pbStkUpdate[i]);
    }
    root->addWidget(StbPos);
    ShowDeviceSwitches();
    if (QAction *printer = m_actions.value(S("Printer On/Off")))
        connect(printer, &QAction::toggled, sbPrinter, &QToolButton::setChecked);

    // Without the tax system the tax rows go, captions and all.
    for (int i = 0; i < 4; ++i) {
        dbTax[i]->setVisible(settings.TaxSystemEnabled);
        dbTaxCaption[i]->setVisible(settings.TaxSystemEnabled);
    }
    for (int i = 0; i < 2; ++i) {
        dbTS_Tax[i]->setVisible(settings.TaxSystemEnabled);
        dbTS_TaxCaption[i]->setVisible(settings.TaxSystemEnabled);
    }
    PanelPicture->setVisible(settings.ShowItemPhotoPanel);
    for (QLabel *picture : {imItem, imTS_Item}) {
        picture->setScaledContents(settings.StretchItemPhoto);
        picture->setAlignment(Qt::AlignCenter);
    }
    m_sale->DisplayItemPhoto = settings.DisplayItemPhoto;
    m_sale->PrintPackagingItemOnReceipt = settings.PrintPackagingItemOnReceipt;
    ApplyFonts();
    for (const QString &problem : settings.Problems + lists.grid.problems + lists.combo.problems)
        StbPos->showMessage(problem, 10000);

    // Short cuts from the settings.
    const QStringList &captions = ScreenActionCaptions();
    for (int i = 0; i < captions.size() && i < keys.shortcuts.size(); ++i) {
        const TShortcut sc = DecodeShortcut(keys.shortcuts[i]);
        if (QAction *a = m_actions.value(captions[i]); a && !sc.IsEmpty()) a->setShortcut(QKeySequence(sc.Combined()));
    }

    // The receipt printer driver reads its input from the home's log folder.
    TIniFile(home + S("PrinterDrv.ini")).WriteString(S("SETTINGS"), S("PRINT_FILE"), home + S("Log/TempRcptDrv.Txt"));

    WireView();
    // The customer's second screen shows the lines and totals too.
    devices::LoadMediaGridColumns();
    devices::ShowMediaGrid(true);
    BindMediaScreen(m_sale.get());
    WireSaleHooks();
    WireNonFoundItem();
    WireSerialNumbers();
    WireColourSize();
    WireLineTexts();
    WireSalesPerson();
    WireSearchAndHelp();
    WireItemSearch();
    WireCustomer();
    WireMembers();
    WireCashFunctions();
    WireCustomerPayments();
    WireRedemption();
    WireReprint();
    Wire80ColReceipts();
    WirePromotions();
    WireSalesDiscount();
    WireNewSalesDisc();
    WireLineDiscounts();
    WireSaleFunctions();
    WireItemFunctions();
    WireCashierFunctions();
    WireOrdersAndLoans();
    // The designed size; the window fills the display when it shows.
    resize(qMax(settings.ScreenWidth, 640), qMax(settings.ScreenHeight, 480));

    // The cashier's greeting on the pole display.
    m_screen->ShowCashierAndShift();
    m_screen->ShowPole(screen::PoleGreeting(m_screen->CashierName));

    m_burstTimer = new QTimer(this);
    m_burstTimer->setSingleShot(true);
    connect(m_burstTimer, &QTimer::timeout, this, [this] { FeedBurst(m_burst.Flush(m_keyClock.elapsed())); });
    WireIdleTimers();
    VisibleKeyMap();
}

namespace {

// Where an action stands in the menu bar: its menu and, where the menu item
// is captioned otherwise than the action, the item's own caption and name.
struct TMenuPlace {
    const char *action;
    const char *menu;
    const char *item = nullptr;     // the action's caption when null
    const char *itemName = nullptr; // that item's object name
};

const char *const kMenuOrder[] = {"&Sales",           "&Receipt",  "&Item",    "&Customer",
                                  "Cash &Management", "S&tock",    "&Enquiry", "&User",
                                  "&Hardware",        "&Function", "&Help"};

const TMenuPlace kMenuPlaces[] = {
    {"New Sales", "&Sales", nullptr, "NewSales1"},
    {"Select Price Level", "&Sales", nullptr, "SelectPriceLevel1"},
    {"Recall", "&Receipt", "Recall Receipt", "Recallreceipt1"},
    {"Reprint Receipt", "&Receipt", nullptr, "Reprint1"},
    {"Search By Code", "&Item", nullptr, "SearchBy1"},
    {"Price Change", "&Item", nullptr, "PriceChange1"},
    {"Refund", "&Item", nullptr, "Refund1"},
    {"Validate", "&Item", "Item Validate", "ItemValidate1"},
    {"Non Found PLU", "&Item", "Non Found SKU", "NonFoundPLU1"},
    {"Add/Edit Item Remark", "&Item", "Enter Item Remark", "EnterItemRemark1"},
    {"Select Customer", "&Customer", nullptr, "SelectCustomer1"},
    {"Reset Customer Details", "&Customer", "Reset Customer", "ResetCustomer1"},
    {"Customer Payment", "&Customer", nullptr, "CustomerPayment1"},
    {"Customer Redemption", "&Customer", nullptr, "CustomerRedemption1"},
    {"Customer Details", "&Customer", nullptr, "CustomerMaintenance1"},
    {"No Sales (O.Drawer)", "Cash &Management", "No Sales", "OpenDrawer1"},
    {"Receive Amount", "Cash &Management", nullptr, "Receive1"},
    {"Paid Out", "Cash &Management", nullptr, "PaidOut1"},
    {"Safe Drop", "Cash &Management", nullptr, "SafeDrop1"},
    {"Search Qty By PLU/Desc", "S&tock", nullptr, nullptr},
    {"Search Qty By PLU/Desc", "&Enquiry", nullptr, nullptr},
    {"Re-Login User", "&User", nullptr, "ReLoginUser1"},
    {"Log Off", "&User", nullptr, "LogOff1"},
    {"Printer On/Off", "&Hardware", nullptr, "PrinterOnOff1"},
    {"Hardware Status", "&Hardware", nullptr, "HardwareStatus1"},
    {"Help Screen", "&Help", nullptr, "HelpScreen1"},
};

// Functions reached by their key only: their menu items are hidden, or they
// have none.
const char *const kNoMenuItem[] = {"Eject Page", "Calculator", "Customer Maintenance"};

// A menu item captioned otherwise than its action: it runs the action and
// follows its state.
QAction *MenuItemFor(QAction *action, const QString &caption, QObject *owner) {
    auto *item = new QAction(caption, owner);
    const auto follow = [item, action] {
        item->setEnabled(action->isEnabled());
        item->setVisible(action->isVisible());
        item->setCheckable(action->isCheckable());
        item->setChecked(action->isChecked());
    };
    follow();
    QObject::connect(action, &QAction::changed, item, follow);
    QObject::connect(action, &QAction::toggled, item, follow);
    QObject::connect(item, &QAction::triggered, action, [action, item] {
        // The action's own check mark follows the function, not the click.
        item->setChecked(action->isChecked());
        action->trigger();
    });
    return item;
}

} // namespace

void TFrmKELV::BuildMenu() {
    m_menu = new QMenuBar(this);
    m_menu->setObjectName(S("MainMenu1"));
    QMap<QString, QMenu *> menus;
    for (const char *title : kMenuOrder) {
        QMenu *menu = m_menu->addMenu(S(title));
        menu->setObjectName(QString(S(title)).remove(QLatin1Char('&')).remove(QLatin1Char(' ')) + S("1"));
        menus.insert(S(title), menu);
    }
    for (const QString &caption : ScreenActionCaptions()) {
        auto *a = new QAction(caption, this);
        a->setObjectName(S("ac") + QString(caption).remove(QRegularExpression(S("[^A-Za-z0-9]"))));
        a->setShortcutContext(Qt::WindowShortcut);
        // The window holds every action, so its key works whatever menu
        // shows it, or none.
        addAction(a);
        m_actions.insert(caption, a);
        connect(a, &QAction::triggered, this, [this, caption] { RunAction(caption); });
    }
    // Customer Details is a menu item without an action of the list (touch
    // code 0403 names it too); it takes no function key.
    for (const QString &caption : ScreenMenuOnlyCaptions()) {
        auto *a = new QAction(caption, this);
        m_actions.insert(caption, a);
        connect(a, &QAction::triggered, this, [this, caption] { RunAction(caption); });
    }
    QSet<QString> placed;
    for (const char *caption : kNoMenuItem) placed.insert(S(caption));
    for (const TMenuPlace &p : kMenuPlaces) {
        QAction *action = m_actions.value(S(p.action));
        QMenu *menu = menus.value(S(p.menu));
        if (!action || !menu) continue;
        placed.insert(S(p.action));
        if (!p.item) {
            menu->addAction(action);
            continue;
        }
        QAction *item = MenuItemFor(action, S(p.item), this);
        if (p.itemName) item->setObjectName(S(p.itemName));
        menu->addAction(item);
    }
    // The other functions, in the order of the action list.
    QMenu *functions = menus.value(S("&Function"));
    for (const QString &caption : ScreenActionCaptions())
        if (!placed.contains(caption)) functions->addAction(m_actions.value(caption));
    Tender1 = m_actions.value(S("Tender"));
}

QTableView *TFrmKELV::MakeGrid(const QString &name, const QList<TColumnDef> &columns) {
    auto *view = new TSaleLinesView;
    view->setObjectName(name);
    auto *model = new TDataSetModel(view);
    QList<TDataSetModel::Column> cols;
    for (const TColumnDef &c : columns) cols.append({c.field, c.title, c.width});
    model->SetColumns(cols);
    // Only the grid of the layout in use follows the lines: a grid reads
    // every line again on each change, and two of them set each other off.
    if ((name == QLatin1String("wwTS_DBGPos")) == m_touch) model->SetDataSet(&m_sale->TblSalesDtl);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    // A whole line is selected, so every column title would be highlighted
    // always, and the titles painted again at each line the cursor moves to.
    view->horizontalHeader()->setHighlightSections(false);
    // Plain scroll bars: the shaded ones are painted anew at every line a
    // sale grows by, at a cost the cashier would feel on each scan.
    PlainStyle(view, {view->verticalScrollBar(), view->horizontalScrollBar()});
    view->setFocusPolicy(Qt::ClickFocus);
    // The description takes the width the codes, the quantity and the
    // amounts leave; an amount column has room for the amounts of most
    // lines from the start, so the columns seldom move as the sale grows.
    auto *fitter = new TGridColumnFitter(view, model, {S("SDTL_SHORTDESC")});
    const QString amount = FormatFloat(SysSettings().Formats.AmtPicture, 999.99);
    for (const char *field : {"SDTL_SELLPRICE", "SDTL_DISCBYMNY", "SDTL_NETPRICE"}) fitter->SetSample(S(field), amount);
    connect(model, &TDataSetModel::currentRowChanged, view, [view](int row) {
        if (row >= 0) view->selectRow(row);
    });
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, model](const QModelIndex &current) {
                if (current.isValid() && current.row() != model->CurrentRow()) model->SetCurrentRow(current.row());
                RowChanged();
            });
    // Another line in the row the cursor stands on, as when a recalled sale
    // takes the place of one of as many lines, is a row change as well.
    connect(model, &QAbstractItemModel::dataChanged, this, [this] {
        if (m_sale && CurrentLineKey() != m_rowChangedLine) RowChanged();
    });
    view->installEventFilter(this);
    if (name == QLatin1String("wwDBGPos"))
        m_lines = model;
    else
        m_tsLines = model;
    return view;
}

QWidget *TFrmKELV::MakeTotals(bool touch) {
    auto *box = new QWidget;
    box->setObjectName(S(touch ? "PanelTS_Totals" : "PanelTotals"));
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setVerticalSpacing(1);
    auto add = [&](int row, int col, const QString &caption, QLabel *value) {
        auto *c = new QLabel(caption);
        grid->addWidget(c, row, col);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(value, row, col + 1);
        return c;
    };
    auto taxCaption = [](int n) { return KelvString(S("TAX"), S("TAX %1").arg(n), S("TAX %1").arg(n)); };
    const QString tax1 = taxCaption(1), tax2 = taxCaption(2);
    auto big = [](QLabel *l, int grow) {
        QFont f = l->font();
        f.setPointSize(f.pointSize() + grow);
        f.setBold(true);
        l->setFont(f);
    };
    if (touch) {
        dbTS_NetSales = MakeLabel(S("dbTS_NetSales"));
        dbTS_SubTotal = MakeLabel(S("dbTS_SubTotal"));
        dbTS_Gross = MakeLabel(S("dbTS_Gross"));
        dbTS_Discount = MakeLabel(S("dbTS_Discount"));
        dbTS_Tax[0] = MakeLabel(S("dbTS_Tax1"));
        dbTS_Tax[1] = MakeLabel(S("dbTS_Tax2"));
        dbTS_RcptCount = MakeLabel(S("dbTS_RcptCount"));
        dbTS_ItemCount = MakeLabel(S("dbTS_ItemCount"));
        dbTS_Qty = MakeLabel(S("dbTS_Qty"));
        add(0, 0, S("Sub Total"), dbTS_SubTotal);
        add(1, 0, S("Gross"), dbTS_Gross);
        add(2, 0, S("Discount"), dbTS_Discount);
        dbTS_TaxCaption[0] = add(0, 2, tax1, dbTS_Tax[0]);
        dbTS_TaxCaption[1] = add(1, 2, tax2, dbTS_Tax[1]);
        add(0, 4, S("Receipts"), dbTS_RcptCount);
        add(1, 4, S("Items"), dbTS_ItemCount);
        add(2, 4, S("Qty"), dbTS_Qty);
        add(3, 0, S("Total"), dbTS_NetSales);
        grid->addWidget(dbTS_NetSales, 3, 1, 1, 5);
        big(dbTS_NetSales, 8);
        PaintsOwnBackground({dbTS_NetSales, dbTS_SubTotal, dbTS_Gross, dbTS_Discount, dbTS_Tax[0], dbTS_Tax[1],
                             dbTS_RcptCount, dbTS_ItemCount, dbTS_Qty});
        return box;
    }
    // The total the customer pays heads the panel in large type.
    grid->addWidget(MakeLabel(S("lblTotalRound"), S("TOTAL ROUND")), 0, 0, 1, 2);
    dbNetSales = MakeLabel(S("dbNetSales"));
    dbNetSales->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    big(dbNetSales, 10);
    grid->addWidget(dbNetSales, 1, 0, 1, 2);
    dbGross = MakeLabel(S("dbGross"));
    dbDiscount = MakeLabel(S("dbDiscount"));
    dbTaxAmt = MakeLabel(S("dbTaxAmt"));
    dbSubTotal = MakeLabel(S("dbSubTotal"));
    add(2, 0, S("Gross Sales"), dbGross);
    add(3, 0, S("Item Discount"), dbDiscount);
    add(4, 0, S("Tax"), dbTaxAmt);
    add(5, 0, S("Sub Total"), dbSubTotal);
    const QString captions[4] = {tax1, tax2, S("Tax 3"), S("Tax 4")};
    for (int i = 0; i < 4; ++i) {
        dbTax[i] = MakeLabel(S("dbTax%1").arg(i + 1));
        dbTaxCaption[i] = MakeLabel(S("lblTax%1").arg(i + 1), captions[i]);
        dbTax[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Tax 3 and 4 stand in the item bar.
    for (int i = 0; i < 2; ++i) {
        grid->addWidget(dbTaxCaption[i], 6 + i, 0);
        grid->addWidget(dbTax[i], 6 + i, 1);
    }
    dbRcptCount = MakeLabel(S("dbRcptCount"));
    dbItemCount = MakeLabel(S("dbItemCount"));
    dbQty = MakeLabel(S("dbQty"));
    add(8, 0, S("# Rcpt"), dbRcptCount);
    add(9, 0, S("# Item"), dbItemCount);
    add(10, 0, S("# Qty"), dbQty);
    PaintsOwnBackground({dbNetSales, dbGross, dbDiscount, dbTaxAmt, dbSubTotal, dbTax[0], dbTax[1], dbTax[2], dbTax[3],
                         dbRcptCount, dbItemCount, dbQty});
    return box;
}

// The item bar below the lines: the loaded customer's balances, the open
// member, tax 3 and 4 and the device switches.
QWidget *TFrmKELV::MakeItemBar() {
    sbItem = new QWidget;
    sbItem->setObjectName(S("sbItem"));
    auto *bar = new QHBoxLayout(sbItem);
    bar->setContentsMargins(2, 0, 2, 0);
    bar->setSpacing(4);
    auto pair = [&](const QString &caption, const QString &name) {
        bar->addWidget(new QLabel(caption));
        QLabel *value = MakeLabel(name);
        bar->addWidget(value);
        return value;
    };
    dbCustLimit = pair(S("Limit"), S("dbCustLimit"));
    dbCustPrepaid = pair(S("Prepaid"), S("dbCustPrepaid"));
    dbCustDebt = pair(S("Debt"), S("dbCustDebt"));
    dbCustPoint = pair(S("Points"), S("dbCustPoint"));
    dbCustBalance = pair(S("Balance"), S("dbCustBalance"));
    bar->addSpacing(8);
    bar->addWidget(new QLabel(S("Member")));
    dbOpenMemberCode = MakeLabel(S("dbOpenMemberCode"));
    dbOpenMemberName = MakeLabel(S("dbOpenMemberName"));
    bar->addWidget(dbOpenMemberCode);
    // A long name is cut, never widens the screen.
    dbOpenMemberName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    dbOpenMemberName->setMinimumWidth(40);
    bar->addWidget(dbOpenMemberName, 1);
    for (int i = 2; i < 4; ++i) {
        bar->addWidget(dbTaxCaption[i]);
        bar->addWidget(dbTax[i]);
    }
    auto device = [&](const QString &name, const QString &text) {
        auto *b = new QToolButton;
        b->setObjectName(name);
        b->setText(text);
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        // The buttons show the switches; the cashier changes the printer
        // through its function.
        b->setAttribute(Qt::WA_TransparentForMouseEvents);
        bar->addWidget(b);
        return b;
    };
    sbPrinter = device(S("sbPrinter"), S("Printer"));
    sbDisplay = device(S("sbDisplay"), S("Display"));
    sbDrawer = device(S("sbDrawer"), S("Drawer"));
    return sbItem;
}

void TFrmKELV::ShowDeviceSwitches() {
    const auto &d = SysSettings().Devices;
    sbPrinter->setChecked(d.DirectToPrinter);
    sbDisplay->setChecked(d.EnableCustomerDisplay);
    sbDrawer->setChecked(d.KickDrawer);
}

QWidget *TFrmKELV::BuildKeyboardPage() {
    auto *page = new QWidget;
    page->setObjectName(S("TabSheet1"));
    auto *lay = new QVBoxLayout(page);
    lblDispDesc = AddCustomerDisplayLine(lay, S("lblDispDesc"));
    lblDispQty = AddCustomerDisplayLine(lay, S("lblDispQty"));
    // The counter panel: receipt number, counter, price level, shift and
    // cashier.
    auto *info = new QHBoxLayout;
    lblRcptNo = MakeLabel(S("lblRcptNo"));
    lblPriceLevel = MakeLabel(S("lblPriceLevel"));
    lblClerk = MakeLabel(S("lblClerk"));
    lblSt = MakeLabel(S("lblSt"));
    lblCtr = MakeLabel(S("lblCtr"));
    lblSalesShift = MakeLabel(S("lblSalesShift"));
    for (QLabel *l : {lblRcptNo, lblSt, lblCtr, lblPriceLevel, lblSalesShift, lblClerk}) info->addWidget(l);
    lblRefund = MakeLabel(S("lblRefund"));
    lblRefund->hide();
    info->addWidget(lblRefund);
    lblCustomer = MakeLabel(S("lblCustomer"));
    info->addWidget(lblCustomer);
    LabelErr = MakeLabel(S("LabelErr"));
    PaintsOwnBackground({LabelErr});
    info->addWidget(LabelErr, 1);
    lay->addLayout(info);
    auto *entry = new QHBoxLayout;
    lblSearch = MakeLabel(S("lblSearch"), m_screen->SearchCaption);
    lcdSearchCode = new QLineEdit;
    lcdSearchCode->setObjectName(S("lcdSearchCode"));
    if (m_codeColumns.comboMaxLength > 0) lcdSearchCode->setMaxLength(m_codeColumns.comboMaxLength);
    lcdSearchCode->installEventFilter(this);
    // A plain frame: the shaded one is painted anew at every code entered.
    PlainStyle(lcdSearchCode, {lcdSearchCode});
    entry->addWidget(lblSearch);
    entry->addWidget(lcdSearchCode, 1);
    const auto picture = [&](const QString &name, QStyle::StandardPixmap icon, const QString &hint) {
        auto *b = new QToolButton;
        b->setObjectName(name);
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(hint);
        b->setAutoRaise(true);
        // The cashier goes on typing in the code field.
        b->setFocusPolicy(Qt::NoFocus);
        entry->addWidget(b);
        return b;
    };
    Image2 = picture(S("Image2"), QStyle::SP_FileDialogContentsView, S("Search Item By Long Desc"));
    Image9x2 = picture(S("Image9x2"), QStyle::SP_FileDialogInfoView, S("Item Photo"));
    Image9x3 = MakeLabel(S("Image9x3"));
    Image9x3->setPixmap(style()->standardIcon(QStyle::SP_DesktopIcon).pixmap(16, 16));
    entry->addWidget(Image9x3);
    lay->addLayout(entry);
    auto *body = new QHBoxLayout;
    wwDBGPos = MakeGrid(S("wwDBGPos"), m_codeColumns.known ? m_codeColumns.grid : DesignedGridColumns());
    body->addWidget(wwDBGPos, 3);
    auto *side = new QVBoxLayout;
    side->addWidget(MakeTotals(false));
    PanelPicture = new QWidget;
    PanelPicture->setObjectName(S("PanelPicture"));
    auto *pictureLay = new QVBoxLayout(PanelPicture);
    pictureLay->setContentsMargins(0, 0, 0, 0);
    imItem = MakeLabel(S("imItem"));
    pictureLay->addWidget(imItem);
    side->addWidget(PanelPicture, 1);
    body->addLayout(side, 1);
    lay->addLayout(body, 1);
    lay->addWidget(MakeItemBar());
    lvResult = MakeOfferList(S("lvResult"));
    lay->addWidget(lvResult);
    return page;
}

QWidget *TFrmKELV::BuildTouchPage() {
    auto *page = new QWidget;
    page->setObjectName(S("TabSheet2"));
    auto *lay = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    lblTS_DispDesc = AddCustomerDisplayLine(left, S("lblTS_DispDesc"));
    lblTS_DispChange = AddCustomerDisplayLine(left, S("lblTS_DispChange"));
    auto *info = new QHBoxLayout;
    lblTS_Clerk = MakeLabel(S("lblTS_Clerk"));
    lblTS_Ctr = MakeLabel(S("lblTS_Ctr"));
    lblTS_SalesShift = MakeLabel(S("lblTS_SalesShift"));
    lblTS_RcptNo = MakeLabel(S("lblTS_RcptNo"));
    lblTS_PriceLevel = MakeLabel(S("lblTS_PriceLevel"));
    lblTS_Refund = MakeLabel(S("lblTS_Refund"));
    lblTS_Refund->hide();
    // "Customer" stands before the sale's customer while there is one.
    lblCust = MakeLabel(S("lblCust"), S("Customer"));
    lblCust->hide();
    lblTS_Customer = MakeLabel(S("lblTS_Customer"));
    for (QLabel *l : {lblTS_RcptNo, lblTS_Ctr, lblTS_PriceLevel, lblTS_SalesShift, lblTS_Clerk, lblTS_Refund, lblCust,
                      lblTS_Customer})
        info->addWidget(l);
    left->addLayout(info);
    wwTS_DBGPos = MakeGrid(S("wwTS_DBGPos"), m_codeColumns.known ? m_codeColumns.grid : DesignedGridColumns());
    left->addWidget(wwTS_DBGPos, 1);
    lvResult_TS = MakeOfferList(S("lvResult_TS"));
    left->addWidget(lvResult_TS);
    left->addWidget(MakeTotals(true));
    lay->addLayout(left, 3);

    auto *right = new QVBoxLayout;
    edInputValue = new QLineEdit;
    edInputValue->setObjectName(S("edInputValue"));
    edInputValue->installEventFilter(this);
    PlainStyle(edInputValue, {edInputValue});
    right->addWidget(edInputValue);
    imTS_Item = MakeLabel(S("imTS_Item"));
    imTS_Item->setMinimumHeight(96);
    imTS_Item->installEventFilter(this);
    right->addWidget(imTS_Item);
    right->addWidget(BuildTouchFunctionKeys());
    right->addStretch(1);
    lay->addLayout(right, 1);
    return page;
}

void TFrmKELV::ApplyFonts() {
    const TSalesScreenSettings &s = m_screen->Settings;
    QFont cd(s.CustomerDisplayFont);
    cd.setStyleHint(QFont::Monospace);
    cd.setPointSize(qBound(8, s.CustomerDisplayFontSize, 72));
    cd.setBold(s.CustomerDisplayBold);
    for (QLabel *l : {lblDispDesc, lblDispQty, lblTS_DispDesc, lblTS_DispChange}) l->setFont(cd);
    QFont gf(s.GridFont);
    gf.setPointSize(qBound(6, s.GridFontSize, 48));
    gf.setBold(s.CustomerDisplayBold);
    wwDBGPos->setFont(gf);
    wwTS_DBGPos->setFont(gf);
}

QLineEdit *TFrmKELV::EntryField() const { return m_touch ? edInputValue : lcdSearchCode; }
QTableView *TFrmKELV::Grid() const { return m_touch ? wwTS_DBGPos : wwDBGPos; }

// The refund mode's label twinkles in red while the mode is on.
static void PaintRefundLabel(QLabel *l, const QColor &colour) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
}

void TFrmKELV::WireView() {
    m_refundBlink = new QTimer(this);
    m_refundBlink->setInterval(500);
    connect(m_refundBlink, &QTimer::timeout, this, [this] {
        QLabel *l = m_touch ? lblTS_Refund : lblRefund;
        const bool red = l->palette().color(QPalette::WindowText) == QColor(Qt::red);
        PaintRefundLabel(l, red ? l->palette().color(QPalette::Window) : QColor(Qt::red));
    });
    // A dialog that comes up or goes while the progress window shows (the
    // supervisor, then the price to type) moves it out of its way or back.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] {
        if (m_progressShown) KeepProgressLogOff(DialogInFront());
    });
}

QString TFrmKELV::EntryText() const { return EntryField()->text(); }
void TFrmKELV::SetEntryText(const QString &text) { EntryField()->setText(text); }
void TFrmKELV::SelectEntryText() { EntryField()->selectAll(); }

void TFrmKELV::FocusEntry() {
    if (isVisible()) EntryField()->setFocus();
}

void TFrmKELV::ShowDisplayLines(const screen::TDisplayLines &l) {
    if (m_entryDepth > 0) {
        m_displayNoted = l;
        NoteLabels();
        return;
    }
    PutDisplayLines(l);
}

void TFrmKELV::NoteLabels() {
    if (m_notedArmed) return;
    m_notedArmed = true;
    QTimer::singleShot(0, this, [this] {
        m_notedArmed = false;
        ShowNotedLabels();
    });
}

void TFrmKELV::ShowNotedLabels() {
    if (const std::optional<QString> busy = std::exchange(m_busyNoted, std::nullopt); busy && LabelErr)
        LabelErr->setText(*busy);
    if (const std::optional<screen::TDisplayLines> lines = std::exchange(m_displayNoted, std::nullopt))
        PutDisplayLines(*lines);
}

void TFrmKELV::PutDisplayLines(const screen::TDisplayLines &l) {
    lblDispDesc->setText(l.line1);
    lblDispQty->setText(l.line2);
    // The change due of the tender may have aligned them otherwise.
    lblTS_DispDesc->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblTS_DispChange->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblTS_DispDesc->setText(l.line1);
    lblTS_DispChange->setText(l.line2);
}

void TFrmKELV::ShowStatus(const QString &text) { StatusPanel4->setText(text); }

void TFrmKELV::ShowRefund(bool on) {
    QLabel *l = m_touch ? lblTS_Refund : lblRefund;
    l->setText(on ? S("* REFUND *") : QString());
    PaintRefundLabel(l, on ? QColor(Qt::red) : QColor(Qt::white));
    QFont f = l->font();
    f.setBold(on);
    l->setFont(f);
    l->setVisible(on);
    if (on)
        m_refundBlink->start();
    else
        m_refundBlink->stop();
    if (QAction *a = m_actions.value(S("Refund"))) {
        a->setCheckable(true);
        a->setChecked(on);
    }
}

// A new sale starts with an empty offer list.
void TFrmKELV::ClearOfferList() { m_sale->OfferList.Clear(); }

void TFrmKELV::ClearItemPictures() { ShowItemPicture(QPixmap()); }

void TFrmKELV::SetGridEnabled(bool on) {
    wwDBGPos->setEnabled(on);
    wwTS_DBGPos->setEnabled(on);
}

void TFrmKELV::CloseScreen() {
    QTimer::singleShot(0, this, [this] { reject(); });
}

// The shift check at login asks for the opening cash through the function
// itself, so that its entry and its right apply as on its key.
void TFrmKELV::ReceiveAmount() { RunAction(S("Receive Amount")); }

void TFrmKELV::ShowLoginDetails(const QString &cashier, const QString &store, const QString &counter,
                                const QString &shift) {
    lblClerk->setText(cashier);
    lblTS_Clerk->setText(cashier);
    lblSt->setText(store);
    lblCtr->setText(counter);
    lblTS_Ctr->setText(counter);
    lblSalesShift->setText(shift);
    lblTS_SalesShift->setText(shift);
}

constexpr int kEntryProgressDelayMs = 300;

// A dialog a function of the screen opened (a question, a price to type),
// which the progress window must leave in sight.
QWidget *TFrmKELV::DialogInFront() const {
    QWidget *modal = QApplication::activeModalWidget();
    return modal && modal != this && modal != dlgProgressLog && modal->isVisible() ? modal : nullptr;
}

void TFrmKELV::ShowProgress(const QString &text) {
    if (text == screen::kEntryProgressText) {
        // Shown only when the entry is still running once the screen's events
        // run again (a look-up list, a question, a slow device).
        if (!m_entryProgressDelay) {
            m_entryProgressDelay = new QTimer(this);
            m_entryProgressDelay->setSingleShot(true);
            m_entryProgressDelay->setInterval(kEntryProgressDelayMs);
            connect(m_entryProgressDelay, &QTimer::timeout, this, [this] {
                KeepProgressLogOff(DialogInFront());
                ShowProgressLog(screen::kEntryProgressText, false);
                m_progressShown = true;
            });
        }
        m_entryProgressDelay->start();
        return;
    }
    if (!text.isEmpty()) {
        KeepProgressLogOff(DialogInFront());
        ShowProgressLog(text, false);
        m_progressShown = true;
        return;
    }
    if (m_entryProgressDelay) m_entryProgressDelay->stop();
    if (!m_progressShown) return;
    m_progressShown = false;
    CloseProgressLog();
    // The window only reported progress: the keyboard goes back to the
    // screen (the next scan), unless a dialog of its own is up.
    const QWidget *modal = QApplication::activeModalWidget();
    if (isVisible() && (!modal || modal == this)) activateWindow();
}

void TFrmKELV::WireSaleHooks() {
    // The header changes field by field while a line is posted; the totals
    // are shown once, when the event loop next runs.
    m_salesObserver = m_sale->tblSales.AddObserver([this](TDataEvent) {
        if (m_totalsPending) return;
        m_totalsPending = true;
        QTimer::singleShot(0, this, [this] {
            m_totalsPending = false;
            if (m_sale) RefreshTotals();
        });
    });
}

// The photo goes to both layouts' pictures; an empty one clears them.
void TFrmKELV::ShowItemPicture(const QPixmap &picture) {
    for (QLabel *l : {imItem, imTS_Item}) {
        // No photo where none shows already leaves the label unpainted: a
        // sale of items without photos clears it at every line.
        if (picture.isNull() && l->pixmap().isNull() && l->text().isEmpty() && !l->property("photo").isValid())
            continue;
        if (picture.isNull())
            l->clear();
        else
            l->setPixmap(
                picture.scaled(l->size().expandedTo(QSize(96, 96)), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        l->setProperty("photo", picture.isNull() ? QVariant() : QVariant(picture));
    }
}

// A click on the touch layout's photo shows it enlarged.
void TFrmKELV::OpenPhotoWindow() {
    const QVariant photo = imTS_Item->property("photo");
    TdlgTSPicture dlg(this);
    dlg.SetPicture(photo.isValid() ? photo.value<QPixmap>() : QPixmap());
    dlg.exec();
}

void TFrmKELV::RefreshTotals() {
    TDataSet &h = m_sale->tblSales;
    if (!h.Active() || (h.IsEmpty() && h.State() != TDataSetState::dsInsert)) return;
    const QString &amtPicture = SysSettings().Formats.AmtPicture;
    auto amount = [&](double value) { return FormatFloat(amtPicture, value); };
    auto setText = [](std::initializer_list<QLabel *> labels, const QString &text) {
        for (QLabel *l : labels)
            if (l && l->text() != text) l->setText(text);
    };
    // A weighed line's grams count in the sale's quantity and show in it.
    const QString qty = FormatQuantity(SysSettings().Formats.QtyPicture, h.FieldByName(S("SALES_QTY"))->AsFloat());
    setText({dbQty, dbTS_Qty}, qty);
    const TDataSet &lines = m_sale->TblSalesDtl;
    setText({dbItemCount, dbTS_ItemCount}, QString::number(lines.Active() ? lines.RecordCount() : 0));
    const screen::TSaleTotals totals = screen::SaleTotals(h, SysSettings().Formats.AmtDecimals);
    setText({dbGross, dbTS_Gross}, amount(totals.Gross.ToDouble()));
    setText({dbDiscount, dbTS_Discount}, amount(totals.Discount.ToDouble()));
    setText({dbTaxAmt}, amount(totals.Tax.ToDouble()));
    setText({dbSubTotal, dbTS_SubTotal}, amount(totals.SubTotal.ToDouble()));
    for (int i = 0; i < 4; ++i) {
        const QString tax = amount(h.FieldByName(S("SALES_TAX%1").arg(i + 1))->AsFloat());
        setText({dbTax[i], i < 2 ? dbTS_Tax[i] : nullptr}, tax);
    }
    // The rounding of the payment is known once the sale is paid; until
    // then the total is the net.
    setText({dbNetSales, dbTS_NetSales}, m_screen->Settings.AmountPrefix() + amount(totals.Total.ToDouble()));
    setText({lblRcptNo, lblTS_RcptNo}, h.FieldByName(S("RcptNo"))->AsString());
    setText({lblPriceLevel, lblTS_PriceLevel}, h.FieldByName(S("SALES_PRICELVL"))->AsString().trimmed());
    setText({dbOpenMemberCode}, h.FieldByName(S("SALES_OPENMEMB_CODE"))->AsString().trimmed());
    setText({dbOpenMemberName}, h.FieldByName(S("SALES_OPENMEMB_NAME"))->AsString().trimmed());
    ShowCustomerBalances();
}

// The sale and line the lines' cursor stands on; empty without one.
QString TFrmKELV::CurrentLineKey() const {
    TDataSet &l = m_sale->TblSalesDtl;
    if (!l.Active() || l.IsEmpty()) return QString();
    return l.FieldByName(S("SDTL_CTRNO"))->AsString() + QLatin1Char('|') +
           l.FieldByName(S("SDTL_TRANSNO"))->AsString() + QLatin1Char('|') + l.FieldByName(S("SDTL_SEQNO"))->AsString();
}

// A line became current: its kind in the status bar and on the display.
void TFrmKELV::RowChanged() {
    if (!m_screen || m_screen->TenderFormOpen) return;
    TDataSet &l = m_sale->TblSalesDtl;
    if (!l.Active() || l.IsEmpty() || l.State() != TDataSetState::dsBrowse) return;
    m_rowChangedLine = CurrentLineKey();
    QString kind;
    if (!l.FieldByName(S("SDTL_WITHPURCHASE"))->AsString().isEmpty())
        kind = S("Purchase With Purchase");
    else if (l.FieldByName(S("SDTL_MIXMATCH"))->AsString() == QLatin1String("T"))
        kind = S("Mix And Match");
    else if (!l.FieldByName(S("SDTL_ALTBARCODE"))->AsString().isEmpty())
        kind = S("Alternative Bar Code");
    StatusPanel4->setText(kind);
    if (m_sale->DisplayItemPhoto && dmFCustomer)
        m_sale->ShowItemPhoto(true, dmFCustomer->qryItemPhoto, l.FieldByName(S("SDTL_PLULINKID"))->AsString());
    m_screen->ShowCustomerDisplay(l.FieldByName(S("SDTL_SHORTDESC"))->AsString(),
                                  l.FieldByName(S("SDTL_NETPRICE"))->AsFloat(),
                                  l.FieldByName(S("SDTL_QTY"))->AsFloat());
}

// ---------------------------------------------------------------- actions

QAction *TFrmKELV::Action(const QString &caption) const { return m_actions.value(caption); }

void TFrmKELV::AddRunner(const QString &caption, std::function<void()> run) {
    Q_ASSERT(m_actions.contains(caption));
    m_runners.insert(caption, std::move(run));
}

void TFrmKELV::NotAvailable(const QString &caption) { ui::ShowInfo(caption + S(" is not available in this version.")); }

// A function of the screen runs to its end here: its refusals are silent
// aborts, its failures a message; nothing reaches the event loop.
void TFrmKELV::Guarded(const std::function<void()> &run) {
    ui::RunReportingFailures(run);
    if (isVisible() && !m_closed) EntryField()->setFocus();
}

bool TFrmKELV::RunAction(const QString &caption) {
    if (!m_actions.contains(caption)) return false;
    // While a void runs every other function is swallowed.
    if (m_screen->Busy() || ActionsBlocked) return true;
    // A greyed-out function stays out of reach of its keys and touch codes.
    if (const QAction *action = m_actions.value(caption); action && !action->isEnabled()) return true;
    if (const auto runner = m_runners.constFind(caption); runner != m_runners.constEnd()) {
        const std::function<void()> run = *runner;
        Guarded(run);
        return true;
    }
    if (!WorkingActions().contains(caption)) {
        NotAvailable(caption);
        return true;
    }
    Guarded([this, caption] {
        screen::TSalesScreen &s = *m_screen;
        if (caption == QLatin1String("Tender")) {
            if (!Tender1->isEnabled()) return;
            s.TenderKey(true);
        } else if (caption == QLatin1String("Void Item")) {
            s.VoidItem(true);
        } else if (caption == QLatin1String("Void All")) {
            s.VoidAll(true);
        } else if (caption == QLatin1String("New Sales")) {
            s.NewSales();
        } else if (caption == QLatin1String("Get Weight")) {
            s.GetWeight(true);
        } else if (caption == QLatin1String("Exit")) {
            close();
        } else if (caption == QLatin1String("Refund")) {
            screen::RefundKey(s, true);
        } else if (caption == QLatin1String("Re-Login User")) {
            ReLoginUser(true);
        } else if (caption == QLatin1String("Log Off")) {
            LogOff(true);
        }
    });
    return true;
}

// ---------------------------------------------------------------- keys

void TFrmKELV::FeedBurst(const QList<screen::TScanBurst::Output> &outputs) {
    for (const auto &o : outputs) {
        if (o.kind == screen::TScanBurst::Output::Kind::Code) {
            // The entry is handed the code with what was typed before it;
            // the field only shows it.
            QLineEdit *field = EntryField();
            const QString entry =
                screen::EntryWithScannedCode(field->text(), field->cursorPosition(), field->selectionStart(),
                                             int(field->selectedText().size()), field->maxLength(), o.text);
            field->insert(o.text);
            TypedKey(Qt::Key_Return, S("\r"), entry);
        } else {
            TypedKey(o.key, o.text);
        }
    }
    if (m_burst.Holding()) m_burstTimer->start(int(qMax<qint64>(1, m_burst.FlushDue() - m_keyClock.elapsed())));
}

void TFrmKELV::TypedKey(int qtKey, const QString &text, const std::optional<QString> &entry) {
    const int key = EntryKeyOf(qtKey);
    if (key != 0) {
        struct Noting {
            TFrmKELV &form;
            explicit Noting(TFrmKELV &f) : form(f) { ++form.m_entryDepth; }
            ~Noting() {
                if (--form.m_entryDepth == 0) form.ShowNotedLabels();
            }
            Noting(const Noting &) = delete;
            Noting &operator=(const Noting &) = delete;
        } noting(*this);
        Guarded([this, key, entry] {
            if (m_screen->Busy()) return;
            if (entry)
                m_screen->EntryKey(key, *entry);
            else
                m_screen->EntryKey(key);
        });
        return;
    }
    if (qtKey == Qt::Key_Backspace) {
        EntryField()->backspace();
        return;
    }
    if (!text.isEmpty() && text.at(0).isPrint()) EntryField()->insert(text);
}

bool TFrmKELV::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        watched->objectName().startsWith(QLatin1String("lbl_TS_KeyMap_"))) {
        funcPadClick(qobject_cast<QLabel *>(watched));
        return true;
    }
    if (watched == imTS_Item && event->type() == QEvent::MouseButtonRelease) {
        OpenPhotoWindow();
        return true;
    }
    // Keys restart the idle timers, a function key too (it reaches the
    // focused control first as a short-cut override); touches do not.
    if (event->type() == QEvent::ShortcutOverride) {
        ResetIdleTimers();
        // A character the code field types is its own, never a short-cut:
        // the field is told so here, as the line edit would answer itself
        // after checking the key against every standard short-cut.
        auto *k = static_cast<QKeyEvent *>(event);
        auto *field = qobject_cast<QLineEdit *>(watched);
        const Qt::KeyboardModifiers mods = k->modifiers();
        if ((watched == lcdSearchCode || watched == edInputValue) && field && !field->isReadOnly() &&
            k->key() < Qt::Key_Escape &&
            (mods == Qt::NoModifier || mods == Qt::ShiftModifier || mods == Qt::KeypadModifier)) {
            k->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        ResetIdleTimers();
        if (watched == lcdSearchCode || watched == edInputValue) {
            const bool plain = !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            const bool printable = plain && !k->text().isEmpty() && k->text().at(0).isPrint();
            if (printable || EntryKeyOf(k->key()) != 0 || k->key() == Qt::Key_Backspace) {
                FeedBurst(m_burst.Key(k->key(), k->text(), m_keyClock.elapsed()));
                return true;
            }
            return false;
        }
        if (watched == wwDBGPos || watched == wwTS_DBGPos) return GridKey(k);
    }
    return QDialog::eventFilter(watched, event);
}

bool TFrmKELV::GridKey(QKeyEvent *event) {
    if (m_screen->TenderFormOpen) return true;
    TDataSet &l = m_sale->TblSalesDtl;
    switch (event->key()) {
    case Qt::Key_Escape: LeaveGrid(); return true;
    case Qt::Key_Up:
        if (l.RecNo() <= 1) {
            LeaveGrid();
            return true;
        }
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_screen->Settings.SalesItemNotEditable) LeaveGrid();
        return true;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        if (event->modifiers() & Qt::KeypadModifier)
            Guarded([this, event] { m_screen->StepLineQty(event->key() == Qt::Key_Plus ? 1 : -1); });
        return true;
    default: return false;
    }
}

void TFrmKELV::LeaveGrid() {
    Guarded([this] { m_sale->TblSalesDtl.CheckBrowseMode(); });
}

void TFrmKELV::keyPressEvent(QKeyEvent *event) {
    ResetIdleTimers();
    // Esc does not close the screen: the close goes through Exit.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------- timers

// ---------------------------------------------------------------- show and close

void TFrmKELV::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // The cashier works on the whole display, whatever its size: the
    // screen fills what the display offers, maximised.
    if (!m_placed) {
        m_placed = true;
        if (const QScreen *display = screen()) setGeometry(display->availableGeometry());
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    if (m_load) {
        LoadStep(S("Initialize Screen"));
        m_load->close();
        m_load->deleteLater();
        m_load = nullptr;
    }
    Guarded([this] {
        m_screen->Show();
        RefreshTotals();
    });
}

void TFrmKELV::closeEvent(QCloseEvent *event) {
    if (m_closed) {
        event->accept();
        return;
    }
    bool canClose = false;
    const bool stopping = frmMainMenu && frmMainMenu->StopRequested();
    Guarded([this, &canClose, stopping] { canClose = m_screen->CloseQuery(stopping); });
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
    ShutDownScreen();
}

// The screen's end: the sale closed, its timers stopped, its modules freed.
void TFrmKELV::ShutDownScreen() {
    m_closed = true;
    Guarded([this] { m_screen->Close(); });
    m_idle.Stop();
    m_idleTimer->stop();
    tmPos->stop();
    m_burstTimer->stop();
    FreeModules();
}

void TFrmKELV::done(int r) {
    // Every way out (Exit, Esc, the window's close button) asks the close
    // query first.
    if (!m_closed && !close()) return;
    QDialog::done(r);
}

void TFrmKELV::FreeModules() {
    if (m_sale) {
        if (m_salesObserver >= 0) m_sale->tblSales.RemoveObserver(m_salesObserver);
        m_salesObserver = -1;
        if (m_lines) m_lines->SetDataSet(nullptr);
        if (m_tsLines) m_tsLines->SetDataSet(nullptr);
        // The second screen shows the same lines: it lets go before they do.
        devices::ShowMediaGrid(false);
        BindMediaScreen(nullptr);
    }
    if (!m_screen && !m_sale && !m_customer) return;
    screen::WriteCloseTrace(S("3 )Frezing lstPackaging"));
    screen::WriteCloseTrace(S("4 )Frezing lstSearch"));
    screen::WriteCloseTrace(S("5 )Frezing lstGrid"));
    screen::WriteCloseTrace(S("6 )Frezing lstValidate"));
    screen::WriteCloseTrace(S("8 )"));
    screen::WriteCloseTrace(S("9 )Frezing frmTendrClose"));
    m_tender.reset();
    m_lineDiscounts.reset();
    // The other functions of the screen stay until the window goes: one that
    // closes the screen (a log off nobody answers) still runs to its end on
    // its own object.
    screen::WriteCloseTrace(S("10 )Frezing fm_Login"));
    screen::WriteCloseTrace(S("11 )Frezing dmKELV"));
    m_screen.reset();
    m_promotionEngine.reset();
    m_sale.reset();
    screen::WriteCloseTrace(S("12 )Frezing dmFCustomer"));
    m_customer.reset();
    screen::WriteCloseTrace(S("13 )Frezing fm_80 Column Receipt"));
    if (u80ColRc && u80ColRc->parent() == this) delete u80ColRc;
    screen::WriteCloseTrace(S("14 )Frezing FmPos"));
    screen::WriteCloseTrace(S("16 ) FormClose -> Normal End"));
}
