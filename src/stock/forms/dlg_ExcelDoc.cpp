#include "stock/forms/dlg_ExcelDoc.h"

#include "devices/TillContext.h"
#include "platform/ui/UiService.h"
#include "shell/forms/frm_MainMenu.h"
#include "shell/u_SysUtil.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString ExcelDocText(const char *s) { return QString::fromUtf8(s); }

QPushButton *ExcelDocButton(QWidget *parent, const char *name, const char *caption) {
    auto *b = new QPushButton(ExcelDocText(caption), parent);
    b->setObjectName(ExcelDocText(name));
    b->setAutoDefault(false);
    return b;
}

// "Loading ... " and the row in a small window while the import looks the
// rows up. Only painting is let through meanwhile: a click on the screen
// behind waits until the import is done.
class TExcelInProgress : public IStockPasteProgress {
public:
    explicit TExcelInProgress(QWidget *over) : m_label(over, Qt::Tool | Qt::FramelessWindowHint) {
        m_label.setObjectName(ExcelDocText("lblExcelInProgress"));
        m_label.setMinimumWidth(360);
        m_label.setMargin(12);
        m_label.setFrameStyle(QFrame::Panel | QFrame::Raised);
    }
    void Loading(const QString &text) override {
        m_label.setText(text);
        if (!m_label.isVisible()) m_label.show();
        m_label.repaint();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    QLabel m_label;
};

} // namespace

TdlgExcelDoc::TdlgExcelDoc(const QString &rowFile, QWidget *parent) : QDialog(parent), m_rowFile(rowFile) {
    setObjectName(ExcelDocText("dlgExcelDoc"));
    setWindowTitle(ExcelDocText("Open Excel"));

    imgClose = new QToolButton(this);
    imgClose->setObjectName(ExcelDocText("imgClose"));
    imgClose->setText(ExcelDocText("X"));
    imgClose->setFocusPolicy(Qt::NoFocus);
    auto *title = new QLabel(ExcelDocText("Open Excel"), this);
    auto *top = new QHBoxLayout;
    top->addWidget(imgClose);
    top->addWidget(title, 1);

    mmoRows = new QPlainTextEdit(this);
    mmoRows->setObjectName(ExcelDocText("mmoRows"));
    // A row per line as the spreadsheet gave it: long rows are not wrapped
    // into what would look like two.
    mmoRows->setLineWrapMode(QPlainTextEdit::NoWrap);

    btnOpen = ExcelDocButton(this, "btnOpen", "Open");
    btnOK = ExcelDocButton(this, "btnOK", "OK");
    btnClose = ExcelDocButton(this, "btnClose", "Close");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnOpen);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(mmoRows, 1);
    layout->addLayout(buttons);

    connect(btnOpen, &QPushButton::clicked, this, [this] { OpenClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { reject(); });
    connect(imgClose, &QToolButton::clicked, this, [this] { reject(); });
    resize(800, 600);
    mmoRows->setFocus();
}

TdlgExcelDoc::~TdlgExcelDoc() = default;

void TdlgExcelDoc::OpenClick() {
    const QString path = QFileDialog::getOpenFileName(this, ExcelDocText("Open"), QString(),
                                                      ExcelDocText("Comma Separate Format (*.csv);;All Files (*.*)"));
    if (!path.isEmpty()) LoadFile(path);
}

bool TdlgExcelDoc::LoadFile(const QString &path) {
    if (!QFileInfo::exists(path)) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ui::ShowError(ExcelDocText("Cannot open %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    mmoRows->setPlainText(QString::fromUtf8(file.readAll()));
    return true;
}

bool TdlgExcelDoc::RemoveRowFile() {
    if (!QFileInfo::exists(m_rowFile) || QFile::remove(m_rowFile)) return true;
    ui::ShowError(ExcelDocText("Cannot delete %1").arg(QDir::toNativeSeparators(m_rowFile)));
    return false;
}

void TdlgExcelDoc::OKClick() {
    // An old paste must never be taken for this one: the dialog stays open
    // when the old file cannot go or the new one cannot be written.
    if (!RemoveRowFile()) return;
    QString text = mmoRows->toPlainText();
    if (!text.isEmpty()) {
        if (!text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
        QDir().mkpath(QFileInfo(m_rowFile).absolutePath());
        QSaveFile file(m_rowFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
            ui::ShowError(
                ExcelDocText("Cannot write %1: %2").arg(QDir::toNativeSeparators(m_rowFile), file.errorString()));
            return;
        }
    }
    accept();
}

void TdlgExcelDoc::reject() {
    RemoveRowFile();
    QDialog::reject();
}

void TdlgExcelDoc::showEvent(QShowEvent *event) {
    // As large as the main menu, over the window it was opened from when
    // there is no menu (a screen run on its own).
    QWidget *over = frmMainMenu;
    if (!over && parentWidget()) over = parentWidget()->window();
    if (over) setGeometry(over->geometry());
    QDialog::showEvent(event);
}

TPasteResult RunExcelIn(QWidget *parent, const TTillContext &till, TStockDocuments &docs, TStockHeader &header,
                        TPasteTarget target, const QString &priceLevel) {
    const QString rowFile = ExcelRowFilePath(till.Settings.Paths.AppPath);
    int answer = QDialog::Rejected;
    {
        TdlgExcelDoc dialog(rowFile, parent);
        answer = dialog.exec();
    }
    // Only rows just confirmed with "OK": a file the dialog could not
    // delete on "Close" is no paste.
    if (answer != QDialog::Accepted || !QFileInfo::exists(rowFile)) return {};
    QFile file(rowFile);
    if (!file.open(QIODevice::ReadOnly)) {
        ui::ShowError(ExcelDocText("Cannot open %1: %2").arg(QDir::toNativeSeparators(rowFile), file.errorString()));
        return {};
    }
    const std::vector<TPasteRow> rows = ParsePasteRows(QString::fromUtf8(file.readAll()));
    file.close();

    TPasteResult result;
    {
        TExcelInProgress progress(parent ? parent->window() : nullptr);
        TStockPaste paste(docs, progress);
        result = paste.Import(header, target, rows, priceLevel);
    }
    if (!result.Error.isEmpty())
        ui::ShowError(result.Error);
    else if (result.Imported)
        ui::ShowInfo(ExcelDocText("[Excel In] Done !"));
    return result;
}
