// The sales screen's item searches: the item selection list and the search
// actions that fill the code entry from it.
#include "screen/forms/frm_KELV.h"

#include "sale/dm_KElv.h"
#include "screen/ItemSearch.h"
#include "screen/SalesScreen.h"
#include "platform/data/LookupRoutines.h"
#include "platform/forms/LookupComp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <memory>

void TFrmKELV::WireItemSearch() {
    m_itemSearch = std::make_unique<screen::TItemSearch>(*m_screen, *this);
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

QString TFrmKELV::BusyLabelText() const { return LabelErr ? LabelErr->text() : QString(); }
