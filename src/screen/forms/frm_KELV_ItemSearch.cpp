// The sales screen's item searches: the item selection list and the search
// actions that fill the code entry from it; and the entry area's own
// controls around them.
#include "screen/forms/frm_KELV.h"

#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"
#include "screen/CashierFunctions.h"
#include "screen/ItemSearch.h"
#include "screen/SalesScreen.h"
#include "screen/ScreenCodeEntry.h"
#include "platform/data/LookupRoutines.h"
#include "platform/forms/LookupComp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <memory>

namespace {

// What the entry area does with the events of its widgets.
//
// The code field counts as entered when the screen's focused control
// changes to it: a click or Tab from another control, or the first focus
// when the screen shows. A window that closes over the screen (a dialog,
// the progress window) gives the focus back to the control that had it,
// which is no new entry; so the sales remark it may open is not asked again
// as it closes.
class TEntryAreaEvents final : public QObject {
public:
    explicit TEntryAreaEvents(TFrmKELV &form) : QObject(&form), m_form(form) {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { FocusChanged(now); });
        form.LabelErr->installEventFilter(this);
        for (QTableView *grid : {form.wwDBGPos, form.wwTS_DBGPos}) grid->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Only clicks count. The screen's widgets also pass here as they go
        // with the screen, when it is no longer a sales screen to look at.
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) return false;
        if (watched == m_form.LabelErr) {
            // A double click frees the searches after an entry that was
            // interrupted with its label still up.
            if (event->type() == QEvent::MouseButtonDblClick) {
                m_form.LabelErr->clear();
                m_form.Screen().BusyLabel.clear();
                return true;
            }
            // Pressed, the label moves the whole screen, as its caption would.
            if (event->type() == QEvent::MouseButtonPress &&
                static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
                if (QWindow *window = m_form.windowHandle()) window->startSystemMove();
                return true;
            }
            return false;
        }
        // A click in a line grid picks its line; the cashier goes on typing
        // codes in the code field.
        if (event->type() == QEvent::MouseButtonPress)
            QTimer::singleShot(0, this, [this] {
                if (m_form.isVisible()) m_form.EntryField()->setFocus(Qt::MouseFocusReason);
            });
        return false;
    }

private:
    void FocusChanged(QWidget *now) {
        if (!now || (now != &m_form && !m_form.isAncestorOf(now))) return;
        if (now == m_focused) return;
        m_focused = now;
        if (now != m_form.EntryField()) return;
        bool askRemark = false;
        ui::RunReportingFailures(
            [this, &askRemark] { askRemark = screen::CodeFieldEntered(m_form.Screen(), m_form.lblSearch->text()); });
        // The remark opens once the focus change is done, not inside it.
        if (askRemark) QTimer::singleShot(0, this, [this] { AskInitialSalesRemark(); });
    }

    // The Sales Remark function on the cashier's behalf: not logged as a
    // function use; it asks nothing on a sale with lines.
    void AskInitialSalesRemark() {
        if (!m_form.isVisible()) return;
        ui::RunReportingFailures([this] { m_form.CashierFunctions().SalesRemark(false); });
    }

    TFrmKELV &m_form;
    QPointer<QWidget> m_focused;
};

} // namespace

void TFrmKELV::WireItemSearch() {
    m_itemSearch = std::make_unique<screen::TItemSearch>(*m_screen, *this);
    m_screen->TouchLayout = m_touch;
    new TEntryAreaEvents(*this);
    screen::TItemSearch *search = m_itemSearch.get();
    for (const screen::TItemSearchKind kind : screen::ItemSearchKinds())
        AddRunner(screen::ItemSearchCaption(kind), [search, kind] { search->Run(kind, true); });

    // "*" typed into the focused control, as a keyboard without one would.
    AddRunner(QStringLiteral("Asterisk"), [] {
        QWidget *target = QApplication::focusWidget();
        if (!target) return;
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QCoreApplication::postEvent(target,
                                        new QKeyEvent(type, Qt::Key_Asterisk, Qt::ShiftModifier, QStringLiteral("*")));
    });
    // The pictures beside the code field.
    connect(Image2, &QToolButton::clicked, this, [this] { RunAction(QStringLiteral("Search Item By Long Desc")); });
    connect(Image9x2, &QToolButton::clicked, this, [this] { PanelPicture->setHidden(!PanelPicture->isHidden()); });
    // The shop's survey asks nothing on this till; on a sale with lines the
    // cashier is put back into the code field.
    AddRunner(QStringLiteral("Survey Dialog"), [this] {
        if (!m_sale->TblSalesDtl.IsEmpty()) EntryField()->setFocus();
    });
    // Kept in the menu for the key layouts that name it; it does nothing.
    AddRunner(QStringLiteral("Copy Item"), [] {});
}

// The item selection list dropped down by an entry "q*": the picked item's
// code, empty when the list was closed without a pick.
QString TFrmKELV::PickItem() {
    screen::TItemSearch search(*m_screen, *this);
    return search.DropDownItemList();
}

// The search-and-pick window of every lookup the screen's functions show.
bool TFrmKELV::PickFromLookup(TLookupSpec &spec) { return RunLookupSpec(spec, this); }

std::optional<QList<TColumnDef>> TFrmKELV::ItemListColumns() const {
    return m_codeColumns.known ? m_codeColumns.combo : DesignedComboColumns();
}

QString TFrmKELV::BusyLabelText() const {
    if (m_busyNoted) return *m_busyNoted;
    return LabelErr ? LabelErr->text() : QString();
}

void TFrmKELV::ShowBusyLabel(const QString &text) {
    if (!LabelErr) return;
    if (m_entryDepth > 0) {
        m_busyNoted = text;
        NoteLabels();
        return;
    }
    LabelErr->setText(text);
}

// The menu bar is out of the layout when the screen was made without it
// (HIDE_SCREEN_MAIN_MENU); shown, it takes its place above the pages.
void TFrmKELV::ToggleMenuBar() {
    if (!m_menu || !layout()) return;
    const bool shown = layout()->menuBar() == m_menu && !m_menu->isHidden();
    if (shown) {
        m_menu->hide();
        return;
    }
    if (layout()->menuBar() != m_menu) layout()->setMenuBar(m_menu);
    m_menu->show();
}
