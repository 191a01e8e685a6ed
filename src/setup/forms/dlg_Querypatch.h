#pragma once
// The query patch: the patch files of the program's "Querypatch/" folder on
// the left, the chosen one's lines in an editable box, "< Run >" to run the
// box's statements on the front POS database after one confirmation. Opens
// only for a user holding POSTOL, whoever opens it.
#include "setup/QueryPatch.h"

#include <QDialog>

class QListWidget;
class QPlainTextEdit;
class QPushButton;
struct TTillContext;

// Whether the user logged in on the till holds POSTOL.
bool HoldsPosToolsRight(const TTillContext &till);

class TdlgQuerypatch : public QDialog {
    Q_OBJECT
public:
    explicit TdlgQuerypatch(const TTillContext &till, QWidget *parent = nullptr);

    // Without POSTOL: "Access Denied !" and Rejected, the dialog unshown.
    int exec() override;

    QListWidget *lstFiles = nullptr;
    QPlainTextEdit *mmoQuery = nullptr;
    QPushButton *btnRun = nullptr;

private:
    void FileClick(const QString &name);
    void RunClick();

    const TTillContext &m_till;
    TQueryPatch m_patch;
    QString m_file; // the file the box was loaded from
};
