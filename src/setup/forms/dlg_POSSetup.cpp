/*
 * Builds and runs the POS setup form: a row of group icons, a column of panels for each group and
 * the pages they open. The constructor loads the model, builds the pages from the SetupPages table
 * and copies the model into the controls; OK takes the opposite way and saves. One TPageView for
 * each panel ties its button, page and stack together, and m_group says which group's views a
 * panel click looks through. The function key pages are kept apart from the model and join the
 * save as a contribution of their own.
 */
#include "setup/forms/dlg_POSSetup.h"

#include "devices/TillContext.h"
#include "devices/forms/dlg_MediaScreen.h"
#include "devices/forms/dlg_SelPrintr.h"
#include "platform/Errors.h"
#include "platform/ini/IniFile.h"
#include "platform/process/Process.h"
#include "platform/ui/UiService.h"
#include "setup/forms/FunctionKeyPages.h"
#include "setup/forms/dlg_POSSetup_Parts.h"
#include "shell/dm_FBackend.h"
#include "shell/u_SysUtil.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One icon of the top row. Hint serves as both its text and its tooltip, Name as its object name.
struct TRcptGroup {
    TSetupGroup Group;
    const char *Hint;
    const char *Name;
    QStyle::StandardPixmap Icon;
};

// The order here is the order of the icons and also the order in which the groups are built.
const TRcptGroup kRcptGroups[] = {
    {TSetupGroup::PosReceipt, "POS / Receipt Setup", "ImageReceipt", QStyle::SP_ComputerIcon},
    {TSetupGroup::FunctionKeys, "Function Key Setup", "ImageFunctionKey", QStyle::SP_DialogHelpButton},
    {TSetupGroup::Report, "POS Report Setup", "ImageReport", QStyle::SP_FileDialogDetailedView},
    {TSetupGroup::Email, "Internet E-mail Settings", "ImageEmail", QStyle::SP_DriveNetIcon},
    {TSetupGroup::Edc, "EDC Terminal", "ImageEDC", QStyle::SP_DriveHDIcon},
    {TSetupGroup::Epay, "Epay", "ImageEpay", QStyle::SP_DialogApplyButton},
};

// The function keys go into Kelv.ini with the rest of the save.
class TRcptFunctionKeysSave final : public IKelvContribution {
public:
    // Keeps only a reference, so the pages must outlive it; bbtnokClick holds it just for one
    // save.
    explicit TRcptFunctionKeysSave(const TFunctionKeyPages &pages) : m_pages(pages) {}
    void WriteTo(TIniFile &kelv) override { m_pages.Apply(kelv); }

private:
    const TFunctionKeyPages &m_pages;
};

// "Bitmaps (*.bmp)|*.bmp|All files (*.*)|*.*" as Qt's file dialog takes it.
QString RcptDialogFilter(const QString &filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList names;
    // Names stand at the even places and bare patterns at the odd ones. The filter above gives
    // "Bitmaps (*.bmp);;All files (*.*)", since Qt reads the patterns from the brackets.
    for (int i = 0; i < parts.size(); i += 2) names << parts[i];
    return names.join(QStringLiteral(";;"));
}

} // namespace

Tfm_Rcpt::Tfm_Rcpt(const TTillContext &till, QWidget *parent)
    : QDialog(parent), m_till(till), m_setup(till.BackEnd.DBGavo, till.System, till.Settings, m_disk),
      m_files(std::make_unique<TFileControls>()) {
    setWindowTitle(QStringLiteral("POS Setup"));
    setObjectName(QStringLiteral("fm_Rcpt"));
    // As wide as the menu it opens over, 768 high.
    resize(parent ? parent->width() : 1024, 768);

    // Made and loaded before BuildForm, because BuildGroup takes its pages and the multi-currency
    // fields from it.
    m_functionKeys = std::make_unique<TFunctionKeyPages>(m_setup.Files().Home, nullptr);
    m_functionKeys->LoadFunctionKeys(TIniFile(m_setup.Files().Kelv));

    // Stays true while the controls are built and filled by code rather than by the user;
    // bbtnokClick sets it again for its own refill.
    m_loading = true;
    m_model = m_setup.Load();
    BuildForm();
    // Needs both the model from Load and the controls from BuildForm, so it comes after the two.
    ModelToControls();
    ShowEnabledStates();
    m_loading = false;
    ImageReceiptClick(TSetupGroup::PosReceipt);
    // Opens the first page of each group in advance, so that whichever icon is clicked later, its
    // group already has a page and a bold panel. m_group is set directly because MenuPanelClick
    // searches only the current group, and the visible group need not change for this.
    for (const TRcptGroup &g : kRcptGroups) {
        m_group = g.Group;
        for (const auto &v : m_pageViews)
            if (v->Group == g.Group) {
                MenuPanelClick(v->Panel);
                break;
            }
    }
    // The loop leaves m_group on the last group of the table; this brings it back in step with the
    // group on screen.
    ImageReceiptClick(TSetupGroup::PosReceipt);
}

Tfm_Rcpt::~Tfm_Rcpt() = default;

void Tfm_Rcpt::BuildForm() {
    auto *outer = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    for (const TRcptGroup &g : kRcptGroups) {
        auto *icon = new QToolButton(this);
        icon->setObjectName(QString::fromLatin1(g.Name));
        icon->setIcon(style()->standardIcon(g.Icon));
        icon->setIconSize(QSize(40, 40));
        icon->setText(QString::fromUtf8(g.Hint));
        icon->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        icon->setToolTip(QString::fromUtf8(g.Hint));
        icon->setAutoRaise(true);
        const TSetupGroup group = g.Group;
        connect(icon, &QToolButton::clicked, this, [this, group] { ImageReceiptClick(group); });
        // Indexed by the enum's value, not by the place in the table, as are the group views; both
        // must have room for any group added.
        m_icons[size_t(g.Group)] = icon;
        bar->addWidget(icon);
    }
    bar->addStretch();
    outer->addLayout(bar);

    m_groups = new QStackedWidget(this);
    for (const TRcptGroup &g : kRcptGroups) {
        QWidget *view = BuildGroup(g.Group);
        m_groupViews[size_t(g.Group)] = view;
        m_groups->addWidget(view);
    }
    outer->addWidget(m_groups, 1);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("bbtnok"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("bbtnCancel"));
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    // The OK is the form's default: the style draws it as it draws a button
    // with the focus, so the focus needs a mark of its own.
    buttons->setStyleSheet(QStringLiteral("QPushButton:focus { border: 2px solid palette(highlight); border-radius: "
                                          "3px; padding: 3px 12px; }"));
    connect(ok, &QPushButton::clicked, this, &Tfm_Rcpt::bbtnokClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    outer->addWidget(buttons);

    // From the icons the focus goes to the menu panels, then to the page.
    QWidget *previous = m_icons.back();
    for (const auto &v : m_pageViews)
        if (v->PanelButton) {
            // Links the panels into one chain, each after the one before, across the groups in the
            // order they were built.
            QWidget::setTabOrder(previous, v->PanelButton);
            previous = v->PanelButton;
        }
}

// Goes through SetupPages once and builds a content widget for each page of the group. That widget
// ends up in one of three places: as a tab beside another page, as a tab in the tab widget of its
// caption, or alone in the stack. The last two are reached through a TPageView, and the loop at
// the end gives each of those its panel button.
QWidget *Tfm_Rcpt::BuildGroup(TSetupGroup group) {
    auto *view = new QWidget;
    auto *row = new QHBoxLayout(view);
    auto *menu = new QVBoxLayout;
    auto *stack = new QStackedWidget(view);
    row->addLayout(menu);
    row->addWidget(stack, 1);

    // Pages of one caption (its tabs) make one page; a page without a panel
    // of its own is a tab beside the page it shows with.
    QHash<QString, QTabWidget *> tabs;
    for (const TSetupPage &p : SetupPages()) {
        if (p.Group != group) continue;
        const QString caption = QString::fromUtf8(p.Page);
        QWidget *content = nullptr;
        // A function key page without fields of its own is looked up by caption among the key
        // pages; if none has that caption, the page is left out.
        if (p.Fields.empty() && group == TSetupGroup::FunctionKeys) {
            for (int i = 0; i < m_functionKeys->PageCount(); ++i)
                if (m_functionKeys->PageCaption(i) == caption) content = ScrolledPage(m_functionKeys->Page(i));
            if (!content) continue;
        } else if (p.Fields.empty() && p.Tab) {
            // A tab without fields stands for the second display's settings, which have a builder
            // of their own.
            content = ScrolledPage(BuildSecondDisplayTab());
        } else {
            content = BuildFieldsPage(p.Fields);
        }
        if (caption == QLatin1String("Printer Setup")) content->layout()->addWidget(BuildPrinterButtons());
        // Only a page that is not a tab is asked for extra buttons, and there may be none.
        if (!p.Tab)
            if (QWidget *buttons = BuildPageButtons(caption)) content->layout()->addWidget(buttons);
        if (caption == QLatin1String("Cambodia Multi Currency Change Setup")) {
            // Under the settings, inside their scroll: the page must fit the
            // form's 768 pixels.
            auto *column = qobject_cast<QVBoxLayout *>(content->findChild<QScrollArea *>()->widget()->layout());
            // Inserted before the column's last item, which stays last. With 5 items the keys go
            // to index 4; the declaration panel then goes to index 5, below them.
            if (QWidget *keys = m_functionKeys->MultiCurrencyFields()) column->insertWidget(column->count() - 1, keys);
            column->insertWidget(column->count() - 1, BuildDeclarationPanel());
            // Remembered, like the BIR page below, so that ShowPageTabs can show or hide its tab
            // later.
            m_multiCurrencyPage = content;
        }
        if (caption == QLatin1String("BIR Receipt Setup")) m_birPage = content;

        const QString panel = SetupPanelCaption(p);
        if (panel.isEmpty()) {
            // Shown beside another page, or never (the customer page).
            QTabWidget *host = caption == QLatin1String("BIR Receipt Setup")   ? m_receiptTabs
                               : caption.startsWith(QLatin1String("Cambodia")) ? m_optionTabs
                                                                               : nullptr;
            if (host) {
                host->addTab(content, caption);
            } else {
                // Given a parent although it is not shown, so it is deleted with the view and its
                // controls exist as long as the form does.
                content->setParent(view);
                content->hide();
            }
            continue;
        }
        QTabWidget *tabWidget = tabs.value(caption);
        // "Receipt Setup" gets a tab widget even without tabs of its own, which lets the BIR page
        // be added beside it.
        const bool wantsTabs =
            p.Tab || caption == QLatin1String("Receipt Setup") || caption == QLatin1String("Customer Display");
        // Only the first page of a caption makes the tab widget and its view. Later ones find it
        // in the hash and just add a tab, so three tabs still give one panel.
        if (!tabWidget && wantsTabs) {
            tabWidget = new QTabWidget;
            tabWidget->setObjectName(caption);
            tabs.insert(caption, tabWidget);
            if (caption == QLatin1String("Receipt Setup")) m_receiptTabs = tabWidget;
            if (caption == QLatin1String("POS Option")) m_optionTabs = tabWidget;
            stack->addWidget(tabWidget);
            auto v = std::make_unique<TPageView>();
            v->Group = group;
            v->Panel = panel;
            v->Page = tabWidget;
            v->Stack = stack;
            m_pageViews.push_back(std::move(v));
        }
        if (tabWidget) {
            // A page without a tab name puts its page caption on the tab.
            tabWidget->addTab(content, QString::fromUtf8(p.Tab ? p.Tab : p.Page));
            continue;
        }
        content->setObjectName(caption);
        stack->addWidget(content);
        auto v = std::make_unique<TPageView>();
        v->Group = group;
        v->Panel = panel;
        v->Page = content;
        v->Stack = stack;
        m_pageViews.push_back(std::move(v));
    }
    for (const auto &v : m_pageViews) {
        // m_pageViews gathers the views of all groups built so far, so those of earlier groups are
        // passed over.
        if (v->Group != group) continue;
        auto *button = new QPushButton(v->Panel, view);
        button->setObjectName(QStringLiteral("panel:") + v->Panel);
        button->setFlat(true);
        button->setAutoDefault(false);
        button->setStyleSheet(QStringLiteral("text-align: left; padding: 6px; background: #dfe8f5;"));
        // A copy for the lambda, which runs long after this loop has ended.
        const QString caption = v->Panel;
        connect(button, &QPushButton::clicked, this, [this, caption] { MenuPanelClick(caption); });
        v->PanelButton = button;
        menu->addWidget(button);
    }
    menu->addStretch();
    return view;
}

QAbstractButton *Tfm_Rcpt::GroupIcon(TSetupGroup group) const { return m_icons[size_t(group)]; }

void Tfm_Rcpt::ImageReceiptClick(TSetupGroup group) {
    m_group = group;
    m_groups->setCurrentWidget(m_groupViews[size_t(group)]);
}

// Opens the page behind a panel of the current group and returns false, changing nothing, when the
// group has no such panel. The same caption in another group is not found, so m_group has to be
// right before the call.
bool Tfm_Rcpt::MenuPanelClick(const QString &caption) {
    TPageView *chosen = nullptr;
    for (const auto &v : m_pageViews)
        if (v->Group == m_group && v->Panel == caption) chosen = v.get();
    if (!chosen) return false;
    for (const auto &v : m_pageViews) {
        if (v->Group != m_group || !v->PanelButton) continue;
        QFont f = v->PanelButton->font();
        f.setBold(v.get() == chosen);
        v->PanelButton->setFont(f);
    }
    // Decided afresh at each panel click, so a tab switched on or off by a setting follows at the
    // next click at the latest.
    ShowPageTabs();
    if (auto *tabs = qobject_cast<QTabWidget *>(chosen->Page)) tabs->setCurrentIndex(0);
    chosen->Stack->setCurrentWidget(chosen->Page);
    return true;
}

// Gives the panel caption of the page on top in the current group, or an empty string when no view
// matches.
QString Tfm_Rcpt::CurrentPage() const {
    for (const auto &v : m_pageViews)
        if (v->Group == m_group && v->Stack->currentWidget() == v->Page) return v->Panel;
    return {};
}

// Looks through all groups, not just the current one. A page that is unknown or has no tabs, and a
// tab that is not there, count as not offered.
bool Tfm_Rcpt::TabOffered(const QString &page, const QString &tab) const {
    for (const auto &v : m_pageViews) {
        auto *tabs = qobject_cast<QTabWidget *>(v->Page);
        if (v->Panel != page || !tabs) continue;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == tab) return tabs->isTabVisible(i);
    }
    return false;
}

void Tfm_Rcpt::ShowPageTabs() {
    auto offer = [](QTabWidget *tabs, QWidget *page, bool on) {
        if (!tabs || !page) return;
        const int at = tabs->indexOf(page);
        // Hiding keeps the page and its index in the tab widget, so it comes back in the same
        // place. indexOf gives -1 for a page that was never added, which is skipped.
        if (at >= 0) tabs->setTabVisible(at, on);
    };
    const TPosSetupModel &m = Model();
    offer(m_receiptTabs, m_birPage, m.Ticked(QStringLiteral("FRONT POS SETTING"), QStringLiteral("ENABLE_BIR")));
    offer(m_optionTabs, m_multiCurrencyPage,
          m.Ticked(QStringLiteral("FRONT POS SETTING"), QStringLiteral("ENABLE_MULTI_CURRENCY_CHANGE")));
}

QWidget *Tfm_Rcpt::BuildPrinterButtons() {
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    for (const auto &[name, caption] :
         {std::pair{"bbtnPrnCode", "Printer Controller"}, std::pair{"bbtnPrnDrvCode", "Printer Driver Controller"}}) {
        auto *button = new QPushButton(QString::fromLatin1(caption), box);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, button] {
            // The object name tells the dialog which of the two buttons was pressed.
            ui::RunReportingFailures([&] { ShowPrinterCodeDialog(button->objectName(), this); });
        });
        row->addWidget(button);
    }
    row->addStretch();
    return box;
}

// Copies the controls into the model, saves it together with the function keys and closes only if
// Save returns true. On false or an EPosError the form stays open, so the user can correct the
// values and press OK again.
void Tfm_Rcpt::bbtnokClick() {
    ControlsToModel();
    TRcptFunctionKeysSave functionKeys(*m_functionKeys);
    IKelvContribution *more[] = {&functionKeys};
    try {
        const bool saved = m_setup.Save(m_model, more);
        // A check may have ticked a mask section.
        m_loading = true;
        // Done before the result is looked at, so a refused save shows the changed model too.
        ModelToControls();
        m_loading = false;
        if (!saved) return;
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return;
    }
    // Set only after a successful save; ExecPosSetup returns it to its caller.
    m_saved = true;
    accept();
}

void Tfm_Rcpt::done(int result) {
    // The second screen shows its panels as the setup left them.
    if (dlgMediaScreen) dlgMediaScreen->ApplyPanelSettings();
    QDialog::done(result);
}

bool Tfm_Rcpt::eventFilter(QObject *watched, QEvent *event) {
    // A mouse press in the shift edit opens the list instead of placing the cursor, and returning
    // true keeps the press from the edit. While the edit is disabled, the press takes its normal
    // course.
    if (watched == m_shiftEdit && event->type() == QEvent::MouseButtonPress && m_shiftEdit->isEnabled()) {
        LookUpShift(m_shiftEdit);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tfm_Rcpt::PickFile(QLineEdit *edit, const QString &filter) {
    // The dialog starts at the file already entered, or in the home folder when the edit is blank.
    const QString start = edit->text().trimmed().isEmpty() ? m_setup.Files().Home : edit->text().trimmed();
    const QString chosen = QFileDialog::getOpenFileName(this, QString(), start, RcptDialogFilter(filter));
    // A name typed into the dialog that is no file changes nothing.
    if (!chosen.isEmpty() && QFileInfo(chosen).isFile()) edit->setText(chosen);
}

void Tfm_Rcpt::LookUpShift(QLineEdit *edit) {
    std::vector<TSetupShift> shifts;
    try {
        shifts = ReadSetupShifts(m_till.BackEnd.dbGavAppData);
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
        return;
    }
    QStringList items;
    int current = 0;
    for (const TSetupShift &s : shifts) {
        // The shift already entered is preselected; a code that is not in the list leaves the
        // first one selected.
        if (s.Code == edit->text().trimmed()) current = int(items.size());
        items << s.Code + QStringLiteral(" - ") + s.Desc;
    }
    if (items.isEmpty()) return;
    bool ok = false;
    // The list is not editable, so the answer is one of the items and indexOf finds it. Items and
    // shifts share their order, so the index leads back to the bare code: "A - Morning" puts "A"
    // in the edit.
    const QString item =
        QInputDialog::getItem(this, QStringLiteral("Shift"), QStringLiteral("Shift"), items, current, false, &ok);
    if (ok) edit->setText(shifts[size_t(items.indexOf(item))].Code);
}

void Tfm_Rcpt::Label65Click() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // Qt gives the size in device-independent pixels: a screen 3840 wide at a scale of 2 counts as
    // 1920.
    const QRect desktop = screen->geometry();
    // Both settings must stay bound to spin boxes, as the casts do not check it. A setting without
    // a binding is skipped, and a value outside the box's range is held to its limit.
    if (TBinding *w = Binding(QStringLiteral("FRONT POS SETTING"), QStringLiteral("SCREEN_RESOLUTION_WIDTH")))
        static_cast<QSpinBox *>(w->Widget)->setValue(desktop.width());
    if (TBinding *h = Binding(QStringLiteral("FRONT POS SETTING"), QStringLiteral("SCREEN_RESOLUTION_HEIGHT")))
        static_cast<QSpinBox *>(h->Widget)->setValue(desktop.height());
}

// Shared by all instances and not constant, so an assignment changes the viewer for every form.
QString Tfm_Rcpt::FileViewerProgram = QStringLiteral("xdg-open");

void Tfm_Rcpt::Label302Click() {
    const QString file = m_files->NewsFile->text().trimmed();
    if (file.isEmpty() || !QFileInfo(file).isFile()) return;
    QString error;
    // The path is made absolute, so the viewer finds the file whatever folder it works in. It runs
    // detached, and the form does not wait for it to close.
    if (!process::StartDetached(FileViewerProgram, {QFileInfo(file).absoluteFilePath()}, {}, &error))
        ui::ShowError(error);
}

// Returns whether something was saved, not the dialog's result; the form is destroyed on return.
bool ExecPosSetup(const TTillContext &till, QWidget *menu) {
    Tfm_Rcpt form(till, menu);
    form.exec();
    return form.Saved();
}
