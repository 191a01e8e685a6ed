#include "screen/forms/frm_KELV.h"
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
#include "devices/forms/dlg_MediaScreen.h"
#include "payment/forms/u_80ColRc.h"
#include "platform/Errors.h"
#include "platform/data/DataSetModel.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "platform/forms/TouchDialog.h"
#include "promotions/dm_FCustomer.h"
#include "sale/dm_KElv.h"
#include "screen/CloseTrace.h"
#include "screen/FunctionGate.h"
#include "screen/forms/SaleSlipPrinter.h"
#include "screen/PriceLevelChange.h"
#include "screen/SalesScreen.h"
#include "screen/ScreenFunctionKeys.h"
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
#include <QPushButton>
#include <QRegularExpression>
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

TFrmKELV *FrmKELV = nullptr;

namespace {

QString S(const char *s) { return QString::fromLatin1(s); }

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
        m_customer = std::make_unique<TdmFCustomer>();
        m_customer->DataModuleCreate(settings.ItemSearchPartial(), home);
    }
    TdmKELV::RebuildTaxIni();

    LoadStep(S("Sales Data File"));
    // The sale module asks this screen, its slip printer and its progress
    // windows; the payment screen answers for the tender while it is open.
    m_printer = std::make_unique<TSaleSlipPrinter>();
    static TNullTenderView noTenderScreen;
    m_sale = std::make_unique<TdmKELV>(TSaleViews{this, &noTenderScreen, m_printer.get(), this, this});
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
    root->addWidget(PageControl1, 1);
    StbPos = new QStatusBar(this);
    StbPos->setObjectName(S("StbPos"));
    StbPosClock = MakeLabel(S("StbPosPanel1"));
    StbPos->addWidget(StbPosClock);
    StatusPanel4 = MakeLabel(S("StbPosPanel4"));
    StbPos->addWidget(StatusPanel4, 1);
    root->addWidget(StbPos);

    for (int i = 0; i < 4; ++i)
        if (!settings.TaxSystemEnabled) dbTax[i]->hide();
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
    const int width = qMax(settings.ScreenWidth, 640), height = qMax(settings.ScreenHeight, 480);
    resize(width, height);

    // The cashier's greeting on the pole display.
    m_screen->ShowCashierAndShift();
    m_screen->ShowPole(screen::PoleGreeting(m_screen->CashierName));

    m_burstTimer = new QTimer(this);
    m_burstTimer->setSingleShot(true);
    connect(m_burstTimer, &QTimer::timeout, this, [this] { FeedBurst(m_burst.Flush(m_keyClock.elapsed())); });
    WireIdleTimers();
    VisibleKeyMap();
}

void TFrmKELV::BuildMenu() {
    m_menu = new QMenuBar(this);
    m_menu->setObjectName(S("MainMenu1"));
    QMenu *functions = m_menu->addMenu(S("&Function"));
    for (const QString &caption : ScreenActionCaptions()) {
        auto *a = new QAction(caption, this);
        a->setObjectName(S("ac") + QString(caption).remove(QRegularExpression(S("[^A-Za-z0-9]"))));
        a->setShortcutContext(Qt::WindowShortcut);
        functions->addAction(a);
        addAction(a);
        m_actions.insert(caption, a);
        connect(a, &QAction::triggered, this, [this, caption] { RunAction(caption); });
    }
    // Customer Details is a menu item without an action of the list (touch
    // code 0403 names it too); it takes no function key.
    for (const QString &caption : ScreenMenuOnlyCaptions()) {
        auto *a = new QAction(caption, this);
        a->setObjectName(S("CustomerMaintenance1"));
        functions->addAction(a);
        m_actions.insert(caption, a);
        connect(a, &QAction::triggered, this, [this, caption] { RunAction(caption); });
    }
    Tender1 = m_actions.value(S("Tender"));
}

QTableView *TFrmKELV::MakeGrid(const QString &name, const QList<TColumnDef> &columns) {
    auto *view = new QTableView;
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
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].Width > 0)
            view->setColumnWidth(i, view->fontMetrics().horizontalAdvance(QLatin1Char('0')) * cols[i].Width + 8);
    connect(model, &TDataSetModel::currentRowChanged, view, [view](int row) {
        if (row >= 0) view->selectRow(row);
    });
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, model](const QModelIndex &current) {
                if (current.isValid() && current.row() != model->CurrentRow()) model->SetCurrentRow(current.row());
                RowChanged();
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
    auto *grid = new QGridLayout(box);
    auto add = [&](int row, const QString &caption, QLabel *value) {
        grid->addWidget(new QLabel(caption), row, 0);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(value, row, 1);
    };
    if (touch) {
        dbTS_Qty = MakeLabel(S("dbTS_Qty"));
        dbTS_Gross = MakeLabel(S("dbTS_Gross"));
        dbTS_NetSales = MakeLabel(S("dbTS_NetSales"));
        add(0, S("Qty"), dbTS_Qty);
        add(1, S("Gross"), dbTS_Gross);
        add(2, S("Total"), dbTS_NetSales);
        QFont f = dbTS_NetSales->font();
        f.setPointSize(f.pointSize() + 8);
        f.setBold(true);
        dbTS_NetSales->setFont(f);
        return box;
    }
    dbQty = MakeLabel(S("dbQty"));
    dbGross = MakeLabel(S("dbGross"));
    dbDiscount = MakeLabel(S("dbDiscount"));
    add(0, S("Qty"), dbQty);
    add(1, S("Gross"), dbGross);
    add(2, S("Discount"), dbDiscount);
    const QString tax1 = SysSettings().Paths.KelvIniFile
                             ? SysSettings().Paths.KelvIniFile->ReadString(S("TAX"), S("TAX 1"), S("Tax 1"))
                             : S("Tax 1");
    const QString tax2 = SysSettings().Paths.KelvIniFile
                             ? SysSettings().Paths.KelvIniFile->ReadString(S("TAX"), S("TAX 2"), S("Tax 2"))
                             : S("Tax 2");
    const QString captions[4] = {tax1, tax2, S("Tax 3"), S("Tax 4")};
    for (int i = 0; i < 4; ++i) {
        dbTax[i] = MakeLabel(S("dbTax%1").arg(i + 1));
        add(3 + i, captions[i], dbTax[i]);
    }
    dbNetSales = MakeLabel(S("dbNetSales"));
    QFont f = dbNetSales->font();
    f.setPointSize(f.pointSize() + 10);
    f.setBold(true);
    dbNetSales->setFont(f);
    add(7, S("Total"), dbNetSales);
    return box;
}

QWidget *TFrmKELV::BuildKeyboardPage() {
    auto *page = new QWidget;
    page->setObjectName(S("TabSheet1"));
    auto *lay = new QVBoxLayout(page);
    lblDispDesc = AddCustomerDisplayLine(lay, S("lblDispDesc"));
    lblDispQty = AddCustomerDisplayLine(lay, S("lblDispQty"));
    auto *info = new QHBoxLayout;
    lblClerk = MakeLabel(S("lblClerk"));
    lblSt = MakeLabel(S("lblSt"));
    lblCtr = MakeLabel(S("lblCtr"));
    lblSalesShift = MakeLabel(S("lblSalesShift"));
    for (QLabel *l : {lblClerk, lblSt, lblCtr, lblSalesShift}) info->addWidget(l);
    lblRefund = MakeLabel(S("lblRefund"));
    lblRefund->hide();
    info->addWidget(lblRefund);
    lblCustomer = MakeLabel(S("lblCustomer"));
    info->addWidget(lblCustomer);
    LabelErr = MakeLabel(S("LabelErr"));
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
    lblTS_Refund = MakeLabel(S("lblTS_Refund"));
    lblTS_Refund->hide();
    // "Customer" stands before the sale's customer while there is one.
    lblCust = MakeLabel(S("lblCust"), S("Customer"));
    lblCust->hide();
    lblTS_Customer = MakeLabel(S("lblTS_Customer"));
    for (QLabel *l : {lblTS_Clerk, lblTS_Ctr, lblTS_SalesShift, lblTS_Refund, lblCust, lblTS_Customer})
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
}

QString TFrmKELV::EntryText() const { return EntryField()->text(); }
void TFrmKELV::SetEntryText(const QString &text) { EntryField()->setText(text); }
void TFrmKELV::SelectEntryText() { EntryField()->selectAll(); }

void TFrmKELV::FocusEntry() {
    if (isVisible()) EntryField()->setFocus();
}

void TFrmKELV::ShowDisplayLines(const screen::TDisplayLines &l) {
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

void TFrmKELV::ShowProgress(const QString &text) {
    if (text.isEmpty())
        CloseProgressLog();
    else
        ShowProgressLog(text, false);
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
    auto amt = [&h](const char *f) {
        return FormatFloat(SysSettings().Formats.AmtPicture, h.FieldByName(S(f))->AsFloat());
    };
    const QString qty = FormatFloat(SysSettings().Formats.QtyPicture, h.FieldByName(S("SALES_QTY"))->AsFloat());
    dbQty->setText(qty);
    dbTS_Qty->setText(qty);
    dbGross->setText(amt("SALES_GROSS"));
    dbTS_Gross->setText(amt("SALES_GROSS"));
    dbDiscount->setText(amt("SALES_SUMDISCBYMNY"));
    for (int i = 0; i < 4; ++i)
        dbTax[i]->setText(
            FormatFloat(SysSettings().Formats.AmtPicture, h.FieldByName(S("SALES_TAX%1").arg(i + 1))->AsFloat()));
    const QString net = m_screen->Settings.AmountPrefix() + amt("SALES_NETSALES");
    dbNetSales->setText(net);
    dbTS_NetSales->setText(net);
}

// A line became current: its kind in the status bar and on the display.
void TFrmKELV::RowChanged() {
    if (!m_screen || m_screen->TenderFormOpen) return;
    TDataSet &l = m_sale->TblSalesDtl;
    if (!l.Active() || l.IsEmpty() || l.State() != TDataSetState::dsBrowse) return;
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
            EntryField()->insert(o.text);
            TypedKey(Qt::Key_Return, S("\r"));
        } else {
            TypedKey(o.key, o.text);
        }
    }
    if (m_burst.Holding()) m_burstTimer->start(int(qMax<qint64>(1, m_burst.FlushDue() - m_keyClock.elapsed())));
}

void TFrmKELV::TypedKey(int qtKey, const QString &text) {
    const int key = EntryKeyOf(qtKey);
    if (key != 0) {
        Guarded([this, key] {
            if (m_screen->Busy()) return;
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
    if (event->type() == QEvent::ShortcutOverride) ResetIdleTimers();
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
