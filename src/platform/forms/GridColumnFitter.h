#pragma once
// Keeps the columns of a grid over a dataset fitted to the grid's width, so
// that what the columns show reads whole at any screen size: each column
// has at least the room of its title (every line of it) and of the widest
// text it shows. With a column named to stretch (a description), the others
// take only what they need and the stretching one takes what is left; with
// none, the columns ask their designed widths and give back, down to what
// they need, when the grid is narrower. The grid scrolls only when even
// that does not fit.
#include <QFont>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

class QTableView;
class TDataSetModel;

class TGridColumnFitter : public QObject {
    Q_OBJECT
public:
    // The view shows the model; the fitter lives as long as the view.
    TGridColumnFitter(QTableView *view, TDataSetModel *model, const QStringList &stretchFields = {});

    // A text the field's column always has room for, beyond what its rows
    // show now (the widest amount a line may come to), so that the column
    // does not widen at each line.
    void SetSample(const QString &fieldName, const QString &text);
    // The fewest characters a stretching column is given before the grid
    // scrolls.
    void SetStretchLeast(int characters);

    // The width the columns ask for together, the frame of the grid aside.
    int WantedWidth() const;
    void Fit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Need {
        int title = 0;   // the title's widest line, with the header's margins
        int content = 0; // the widest text of the rows and the sample, with the cell's margins
        int wanted = 0;
        bool stretch = false;
    };
    QList<Need> Needs() const;
    // The widest text of rows first..last by column, into m_widest.
    void Measure(int first, int last);
    void MeasureAll();
    void FitSoon();

    QTableView *m_view;
    TDataSetModel *m_model;
    QStringList m_stretch;             // upper case
    QHash<QString, QString> m_samples; // by upper-case field name
    int m_stretchLeast = 12;
    QList<int> m_widest; // by column, in pixels of the cells' font
    bool m_fitPending = false;
    // The widths of texts in the cells' and the header's fonts, as measured
    // before: a line's codes, amounts and the titles come again and again.
    int CellWidth(const QString &text) const;
    int TitleWidth(const QString &text) const;
    struct Widths {
        QFont font;
        QHash<QString, int> byText;
        int Of(const QFont &now, const QString &text);
    };
    mutable Widths m_cellWidths, m_titleWidths;
};
