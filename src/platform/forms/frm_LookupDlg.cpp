/*
 * Lets the user search a dataset and pick one record, and hands its fields back to the caller.
 * RunLookupForm opens the dataset, binds it to the dialog, runs the dialog and afterwards puts a
 * query's SQL back. Enter in the edit leads to Search, which reruns a query through RunQuery or
 * moves the record of another dataset by locating. The current record lives in m_model, and the
 * grid follows it and reports back to it. SetDataSet has to come before SetColumns, and both
 * before the first show, which chooses the search field and runs the first query.
 */
#include "platform/forms/frm_LookupDlg.h"

#include "platform/Errors.h"
#include "platform/data/DBDataSet.h"
#include "platform/ui/UiService.h"
#include "platform/data/LookupRoutines.h"
#include "platform/forms/FormRoutines.h"
#include "platform/forms/GridColumnFitter.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

// Builds the widgets first and connects them afterwards: MakeBottom creates the combo box, the
// radio buttons and the push buttons, so the connections to them have to stay below that call.
TfrmLookupDlg::TfrmLookupDlg(QWidget *parent) : QDialog(parent), m_model(new TDataSetModel(this)) {
    InstallFormBehaviour();
    setWindowTitle(QStringLiteral("Lookup"));
    setMinimumSize(183, 338);
    auto *lay = new QVBoxLayout(this);
    auto *lblSearch = new QLabel(QStringLiteral("&Search Characters"), this);
    edtSearchChr = new QLineEdit(this);
    edtSearchChr->setObjectName(QStringLiteral("edtSearchChr"));
    edtSearchChr->setMaxLength(200);
    lblSearch->setBuddy(edtSearchChr);
    lay->addWidget(lblSearch);
    lay->addWidget(edtSearchChr);

    grdLookup = new QTableView(this);
    grdLookup->setObjectName(QStringLiteral("grdLookup"));
    grdLookup->setModel(m_model);
    grdLookup->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdLookup->setSelectionMode(QAbstractItemView::SingleSelection);
    grdLookup->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdLookup->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_fitter = new TGridColumnFitter(grdLookup, m_model);
    grdLookup->verticalHeader()->setDefaultSectionSize(grdLookup->fontMetrics().height() + 4);
    lay->addWidget(grdLookup, 1);
    lay->addWidget(MakeBottom());

    edtSearchChr->installEventFilter(this);
    grdLookup->installEventFilter(this);
    // textEdited reports only what the user types. A text set from code with setText does not
    // raise the flag, so the next Enter may pick instead of searching.
    connect(edtSearchChr, &QLineEdit::textEdited, this, [this] { m_changedSinceEnter = true; });
    connect(grdLookup, &QTableView::doubleClicked, this, [this] { PressOK(); });
    connect(m_model, &TDataSetModel::currentRowChanged, this, [this](int row) { SyncGridRow(row); });
    // A row clicked or moved to in the grid is the record OK takes.
    connect(grdLookup->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // The row comparison ends the loop between grid and model: a row the model has
                // just announced comes back here and is already its current one.
                if (current.isValid() && current.row() != m_model->CurrentRow()) m_model->SetCurrentRow(current.row());
            });
    // A reset clears the view's current index and selection. This connection is made after
    // setModel, so it runs after the view's own reset and can select the row again.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { SyncGridRow(m_model->CurrentRow()); });
    connect(cboSearchBy, &QComboBox::activated, this, [this](int i) { ChooseSearchBy(i); });
    // Another match mode is another search: the next Enter runs it.
    for (QRadioButton *rb : {rbBeginMatch, rbPartialMatch})
        connect(rb, &QRadioButton::clicked, this, [this] {
            m_changedSinceEnter = true;
            edtSearchChr->setFocus();
        });
    connect(btnOK, &QPushButton::clicked, this, [this] { PressOK(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    // The first user button runs its handler and then picks as OK does; the second only runs its
    // handler, so the dialog stays open unless that handler closes it.
    connect(btnUser1, &QPushButton::clicked, this, [this] {
        if (OnUserButton1Click) OnUserButton1Click(this);
        PressOK();
    });
    connect(btnUser2, &QPushButton::clicked, this, [this] {
        if (OnUserButton2Click) OnUserButton2Click(this);
    });
}

TfrmLookupDlg::~TfrmLookupDlg() {
    // The model outlives this part of the dialog (its widget base deletes it):
    // it must not call back into a dialog that is going away.
    disconnect(m_model, nullptr, this, nullptr);
    // The dialog does not own the dataset, which may live on, so the model lets go of it here.
    m_model->SetDataSet(nullptr);
}

// Sets the member pointers for the controls below the grid and returns their container. Neither
// radio button is checked here; Search looks only at rbPartialMatch, so with both unchecked it
// makes a begin match.
QWidget *TfrmLookupDlg::MakeBottom() {
    auto *w = new QWidget(this);
    auto *grid = new QGridLayout(w);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *lblSearchBy = new QLabel(QStringLiteral("Search &By"), w);
    cboSearchBy = new QComboBox(w);
    cboSearchBy->setObjectName(QStringLiteral("cboSearchBy"));
    lblSearchBy->setBuddy(cboSearchBy);
    rbBeginMatch = new QRadioButton(QStringLiteral("&Begin Match"), w);
    rbPartialMatch = new QRadioButton(QStringLiteral("&Partial Match"), w);
    btnUser1 = new QPushButton(w);
    btnUser2 = new QPushButton(w);
    btnOK = new QPushButton(QStringLiteral("&OK"), w);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), w);
    btnUser1->setObjectName(QStringLiteral("btnUser1"));
    btnUser2->setObjectName(QStringLiteral("btnUser2"));
    // Enter belongs to the search edit and the grid, not to a default button.
    for (QPushButton *b : {btnUser1, btnUser2, btnOK, btnCancel}) b->setAutoDefault(false);
    grid->addWidget(lblSearchBy, 0, 0);
    grid->addWidget(cboSearchBy, 1, 0);
    grid->addWidget(rbBeginMatch, 0, 1);
    grid->addWidget(rbPartialMatch, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnUser1);
    buttons->addWidget(btnUser2);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    return w;
}

// A null dataset unbinds the grid but leaves BaseSQL as it was, because m_query is then null.
// RunLookupForm depends on this: it unbinds first and takes the SQL to put back from BaseSQL
// afterwards.
void TfrmLookupDlg::SetDataSet(TDataSet *dataSet) {
    m_dataSet = dataSet;
    m_query = dynamic_cast<TQuery *>(dataSet);
    if (m_query) BaseSQL = m_query->SQL();
    m_model->SetDataSet(dataSet);
}

void TfrmLookupDlg::SetColumns(const QStringList &columns) {
    QList<TDataSetModel::Column> cols;
    cboSearchBy->clear();
    for (const QString &entry : columns) {
        const TLookupColumn c = ParseLookupColumn(entry);
        cols << TDataSetModel::Column{c.FieldName, QString(c.Title).replace(QLatin1Char('~'), QLatin1Char('\n')),
                                      c.Width};
        // Only columns the dataset has a field for can be searched by, so with no dataset bound
        // the list stays empty. The title "Item~Code" becomes two lines in the grid header and
        // "Item Code" in the list; the field name travels as the entry's data.
        if (m_dataSet && m_dataSet->FindField(c.FieldName))
            cboSearchBy->addItem(QString(c.Title).replace(QLatin1Char('~'), QLatin1Char(' ')), c.FieldName);
    }
    m_model->SetColumns(cols);
}

QString TfrmLookupDlg::CellText(const QModelIndex &index) const { return m_model->data(index).toString(); }

void TfrmLookupDlg::SyncGridRow(int row) {
    if (row < 0 || row >= m_model->rowCount()) {
        grdLookup->clearSelection();
        return;
    }
    // Keeps the column the user is in. Without a current cell the column is -1, and the first one
    // is taken.
    const QModelIndex idx = m_model->index(row, std::max(0, grdLookup->currentIndex().column()));
    if (grdLookup->currentIndex().row() != row) grdLookup->setCurrentIndex(idx);
    grdLookup->selectRow(row);
}

// Needs m_query, which both callers test first. Each search starts from BaseSQL and not from the
// query's present SQL, which may already hold the previous search.
void TfrmLookupDlg::RunQuery(const QString &pattern) {
    try {
        OpenLookupSearch(*m_query, BaseSQL, {SearchCondition, pattern}, SearchField);
    } catch (const EPosError &) {
        // A search the engine refuses leaves the list empty until the next search.
        m_model->Reload();
    }
}

// Makes the list entry the search field and moves its grid column to the front. setCurrentIndex
// does not emit activated, so the call does not come back here. An index outside the list, as 0 is
// for an empty list, changes nothing.
void TfrmLookupDlg::ChooseSearchBy(int index) {
    if (index < 0 || index >= cboSearchBy->count()) return;
    if (cboSearchBy->currentIndex() != index) cboSearchBy->setCurrentIndex(index);
    SearchField = cboSearchBy->itemData(index).toString();
    m_changedSinceEnter = true;
    // The rerun uses the pattern of the last Enter, not text typed since. Before the first Enter
    // that pattern is empty.
    if (m_query) RunQuery(m_pattern);
    m_model->MoveColumn(m_model->ColumnOfField(SearchField), 0);
}

// For a query, Enter on "AB" runs the search and a second Enter picks; typing, another field or
// another match mode makes the next Enter search again. Other datasets are only located in, and
// Enter in the edit never picks there.
void TfrmLookupDlg::Search() {
    if (!m_dataSet) return;
    const QString text = edtSearchChr->text();
    const bool partial = rbPartialMatch->isChecked();
    if (m_query) {
        // Enter again on a text unchanged since the last Enter picks, the
        // empty text too (the whole list, opened and looked at): the row
        // the cashier moved to or clicked, the first one otherwise.
        if (m_searched && !m_changedSinceEnter) {
            PressOK();
            return;
        }
        const TLookupSearch search = LookupSearch(SearchField, text, partial);
        // Condition and pattern are kept in members because ChooseSearchBy runs the query again
        // without reading the edit.
        SearchCondition = search.Condition;
        m_pattern = search.Pattern;
        m_searched = true;
        m_changedSinceEnter = false;
        RunQuery(m_pattern);
        return;
    }
    // Locating needs both a text and a field; without either the record stays where it is.
    if (text.isEmpty() || SearchField.isEmpty()) return;
    try {
        if (!LocateLookupText(*m_dataSet, SearchField, text, partial))
            ui::ShowInfo(cboSearchBy->currentText() + QLatin1Char(' ') + text + QStringLiteral(" Not Found !"));
    } catch (const EPosError &e) {
        ui::ShowError(e.Message());
    }
}

// Accepts only with a record to take. On a closed or empty dataset, for instance after a search
// without hits, OK acts as Cancel.
void TfrmLookupDlg::PressOK() {
    if (m_dataSet && m_dataSet->Active() && !m_dataSet->IsEmpty())
        accept();
    else
        reject();
}

// Accept, reject and closing the window all pass through here. The flag is set before the handler
// is called, so a handler that closes the dialog itself does not get called a second time.
void TfrmLookupDlg::done(int r) {
    if (!m_closing && OnCloseDialog) {
        m_closing = true;
        OnCloseDialog(this);
    }
    QDialog::done(r);
}

void TfrmLookupDlg::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    if (!m_firstShow) return;
    m_firstShow = false;
    // A user button without a caption has no use here.
    for (QPushButton *b : {btnUser1, btnUser2})
        if (b->text().isEmpty()) b->hide();
    if (QScreen *s = screen()) {
        const QRect avail = s->availableGeometry();
        // The maximum is set before the resize, which is then held within the screen.
        setMaximumSize(avail.width() - 16, avail.height() - 16);
        const int width =
            grdLookup->verticalHeader()->sizeHint().width() + 1 + m_fitter->WantedWidth() + m_model->columnCount() + 38;
        // The height is 0.6 of the width, but not below the minimum: a width of 800 gives 480, a
        // width of 500 would give 300 and is raised to 338.
        resize(std::max(width, minimumWidth()), std::max(int(width * 0.6), minimumHeight()));
        move(avail.center() - rect().center());
    }
    if (OnInitDialog) OnInitDialog(this);
    // The init handler may have given the query other SQL, which then becomes the base. SQL that
    // already holds the search parameter is a rewritten search and must not become the base.
    if (m_query && !m_query->SQL().contains(QLatin1String(LookupSearchParam))) BaseSQL = m_query->SQL();
    // Read after the init handler, so the handler can still set InitialSearchField.
    // MatchFixedString ignores case; a field that is not in the list gives -1, which ends up as
    // the first entry.
    const int initial = InitialSearchField.isEmpty()
                            ? -1
                            : cboSearchBy->findData(InitialSearchField, Qt::UserRole, Qt::MatchFixedString);
    ChooseSearchBy(std::max(initial, 0));
    edtSearchChr->setFocus();
}

// Handles the keys before the edit and the grid see them; returning true keeps a key from going
// further, so Enter does not also reach the dialog.
bool TfrmLookupDlg::eventFilter(QObject *watched, QEvent *e) {
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, e);
    auto *k = static_cast<QKeyEvent *>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (watched == edtSearchChr) {
        if (enter && (k->modifiers() & Qt::ControlModifier)) {
            PressOK();
            return true;
        }
        if (enter) {
            Search();
            return true;
        }
        // Only the focus moves: the key is used up, so the row that was current stays current.
        if (k->key() == Qt::Key_PageDown || k->key() == Qt::Key_Down) {
            grdLookup->setFocus();
            return true;
        }
    } else if (watched == grdLookup && enter) {
        PressOK();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

bool RunLookupForm(TDataSet *dataSet, const TLookupSettings &settings, QVariantList &result, QStringList &keyList,
                   QWidget *parent) {
    const bool wasActive = dataSet->Active();
    dataSet->Open();
    if (dataSet->IsEmpty()) {
        ui::ShowInfo(QStringLiteral("No Record Found !"));
        // Closed again only if this call opened it.
        if (!wasActive) dataSet->Close();
        return false;
    }
    TfrmLookupDlg dlg(parent ? parent : QApplication::activeWindow());
    if (!settings.Caption.isEmpty()) dlg.setWindowTitle(settings.Caption);
    (settings.PartialSearch || settings.DefaultMatch == QLatin1String("P") ? dlg.rbPartialMatch : dlg.rbBeginMatch)
        ->setChecked(true);
    dlg.btnUser1->setText(settings.UserButton1Caption);
    dlg.btnUser2->setText(settings.UserButton2Caption);
    dlg.btnUser1->setVisible(!settings.UserButton1Caption.isEmpty());
    dlg.btnUser2->setVisible(!settings.UserButton2Caption.isEmpty());
    // The layout closes the gap of a hidden first button, so the second one
    // takes its place.
    dlg.OnUserButton1Click = settings.OnUserButton1Click;
    dlg.OnUserButton2Click = settings.OnUserButton2Click;
    // The handlers have to be in place before exec, because the first show already calls
    // OnInitDialog.
    dlg.OnInitDialog = settings.OnInitDialog;
    dlg.OnCloseDialog = settings.OnCloseDialog;
    dlg.SetDataSet(dataSet);
    auto *query = dynamic_cast<TQuery *>(dataSet);

    bool picked = false;
    // The pick is gathered in locals, so the caller's lists change only once the dataset has been
    // put back without an exception.
    QStringList newKeys;
    QVariantList newResult;
    // Runs after the dialog has let go of the dataset. A query gets its base SQL back and is
    // reopened only if it was open before; reopening loses the position, so the picked record is
    // looked up again.
    auto restore = [&] {
        if (query) {
            query->Close();
            query->SetSQL(dlg.BaseSQL);
            if (wasActive) query->Open();
        }
        // All fields together serve as the key, joined as in "CODE;NAME". A full match is tried
        // first, and a partial one only if that fails.
        if (picked && dataSet->Active() && !newResult.isEmpty() &&
            !LocateSelected(*dataSet, newKeys.join(QLatin1Char(';')), newResult, loCaseInsensitive))
            LocateSelected(*dataSet, newKeys.join(QLatin1Char(';')), newResult, loCaseInsensitive | loPartialKey);
    };
    try {
        dlg.SetColumns(settings.Selected.isEmpty() ? DefaultLookupColumns(*dataSet) : settings.Selected);
        // Accepted alone is not enough: the close handler runs after PressOK has looked at the
        // dataset and may have closed or emptied it.
        if (dlg.exec() == QDialog::Accepted && dataSet->Active() && !dataSet->IsEmpty()) {
            // The values are copied now, because restore closes the query they come from.
            for (int i = 0; i < dataSet->FieldCount(); ++i) {
                newKeys << dataSet->Fields(i)->FieldName().toUpper();
                newResult << dataSet->Fields(i)->Value();
            }
            picked = true;
        }
        dlg.SetDataSet(nullptr);
        restore();
    } catch (...) {
        dlg.SetDataSet(nullptr);
        // An error while restoring is dropped here so that the first exception is the one the
        // caller gets.
        try {
            restore();
        } catch (...) {}
        throw;
    }
    if (picked) {
        keyList = newKeys;
        result = newResult;
    }
    return picked;
}
