#pragma once
// The search-and-pick window over any open dataset. A query is searched by
// rewriting its SQL with a case-blind LIKE on the search field (the typed
// text bound as a parameter); any other dataset by locating.
#include "platform/data/DataSetModel.h"
#include "platform/data/LookupRoutines.h"

#include <QDialog>
#include <QStringList>
#include <QVariantList>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class TQuery;
class TGridColumnFitter;

class TfrmLookupDlg : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLookupDlg(QWidget *parent = nullptr);
    ~TfrmLookupDlg() override;

    QLineEdit *edtSearchChr;
    QTableView *grdLookup;
    QComboBox *cboSearchBy;
    QRadioButton *rbBeginMatch, *rbPartialMatch;
    QPushButton *btnUser1, *btnUser2, *btnOK, *btnCancel;

    TDataSet *DataSet() const { return m_dataSet; }
    TDataSetModel *Model() const { return m_model; }
    QString BaseSQL;
    QString SearchField;
    QString SearchCondition;
    // The field the search starts by when the window shows, when it is one
    // of the columns; otherwise the first column.
    QString InitialSearchField;
    TLookupDialogEvent OnUserButton1Click, OnUserButton2Click, OnInitDialog, OnCloseDialog;

    // Binds the grid; a query's current SQL becomes the base SQL.
    void SetDataSet(TDataSet *dataSet);
    // Grid columns and the search-by list from column entries. A "~" in a
    // title breaks it into lines in the grid's header.
    void SetColumns(const QStringList &columns);
    // What the grid shows in a cell: the field's text, or a number by the
    // field's display format when it has one.
    QString CellText(const QModelIndex &index) const;
    // Runs the search for the edit's text (what Enter in the edit does).
    void Search();
    void ChooseSearchBy(int index);
    void PressOK();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void done(int r) override;

private:
    void RunQuery(const QString &pattern);
    void SyncGridRow(int row);
    QWidget *MakeBottom();

    TDataSet *m_dataSet = nullptr;
    TQuery *m_query = nullptr;
    TDataSetModel *m_model;
    TGridColumnFitter *m_fitter;
    QString m_pattern;
    bool m_firstShow = true;
    bool m_searched = false; // Enter was pressed at least once
    bool m_changedSinceEnter = true;
    bool m_closing = false;
};

// Shows the window over the dataset. On a pick fills keyList with every field
// name in upper case and result with every field's value and returns true.
// A query is put back to its base SQL and former open state afterwards, and
// when open positioned on the picked record.
bool RunLookupForm(TDataSet *dataSet, const TLookupSettings &settings, QVariantList &result, QStringList &keyList,
                   QWidget *parent = nullptr);
