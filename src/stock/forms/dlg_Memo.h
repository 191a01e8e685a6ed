#pragma once
// A text file shown in an editable memo under its full path, printed twice
// on the receipt printer. The viewer cannot be closed before its text was
// printed: a note read from another store must reach paper. What the user
// types into the memo is never printed; the file on disk is.
#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

class TdlgMemo : public QDialog {
    Q_OBJECT
public:
    explicit TdlgMemo(const QString &fileName, QWidget *parent = nullptr);

    // Shows the file modally; the viewer frees itself once closed.
    static void ShowFile(const QString &fileName, QWidget *parent = nullptr);

    // "Print": both copies; the viewer closes when they were printed.
    void Print();
    bool Printed() const { return m_printed; }

    QPlainTextEdit *Memo = nullptr;
    QPushButton *btnPrint = nullptr;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QString m_fileName;
    // Print was pressed: from then on the viewer may be closed, even when
    // the printer failed (the note stays in the read folder).
    bool m_printed = false;
};
