/*
 * Shows the function keys as read-only fields on up to three pages, with a row of labels in place
 * of tabs. The constructor builds each page through MakePage, which reads the key texts from the
 * ini file once and records the fields in m_fields. A page has the same index in m_pages, m_fields
 * and lblPage, and ShowPage, KeyField and the key and mouse handlers rely on that.
 */
#include "screen/forms/dlg_ShortCutHelp.h"

#include "platform/ini/IniFile.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The key field's name: the tender screen's fields are told apart by
// "hkPymt" in their names.
QString FieldName(const screen::THelpField &f) {
    QString base = f.keyName;
    base.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
    // A key name "Void Item" gives hkVoidItem, or hkPymtVoidItem on the tender screen; a name
    // without letters or digits gives hkReserved.
    if (base.isEmpty()) base = QStringLiteral("Reserved");
    return (f.section == screen::HelpKeySection::Tender ? QStringLiteral("hkPymt") : QStringLiteral("hk")) + base;
}

QWidget *MakePage(const TIniFile &kelv, const screen::THelpPage &page, QList<QLineEdit *> &fields) {
    auto *w = new QWidget;
    auto *grid = new QGridLayout(w);
    // Two functions a row, as the pages are laid out.
    for (int i = 0; i < page.fields.size(); ++i) {
        const screen::THelpField &f = page.fields[i];
        auto *label = new QLabel(f.label, w);
        auto *key = new QLineEdit(w);
        key->setObjectName(FieldName(f));
        key->setReadOnly(true);
        // The fields take no focus, so key presses go on reaching the dialog, where keyPressEvent
        // handles the page keys.
        key->setFocusPolicy(Qt::NoFocus);
        // The tool tip is also what KeyField searches by, so it must stay the exact key name.
        key->setToolTip(f.keyName);
        key->setText(screen::HelpKeyText(kelv, f));
        label->setBuddy(key);
        // Each function takes two columns, label then key: i = 3 stands in row 1 with its label in
        // column 2 and its key in column 3.
        const int row = i / 2, col = (i % 2) * 2;
        grid->addWidget(label, row, col);
        grid->addWidget(key, row, col + 1);
        fields << key;
    }
    grid->setRowStretch(grid->rowCount(), 1);
    return w;
}

} // namespace

TdlgShortCutHelp::TdlgShortCutHelp(const TIniFile &kelv, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgShortCutHelp"));
    setWindowTitle(QStringLiteral("Help | Short Cut Button"));
    setWindowFlag(Qt::FramelessWindowHint, true);
    // Its design size; the window is made smaller on a smaller screen.
    resize(1016, 573);
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    Heading = new QLabel(QStringLiteral("Help | Short Cut Button"), this);
    Heading->setObjectName(QStringLiteral("lblHeading"));
    Heading->setStyleSheet(QStringLiteral("QLabel{background:navy;color:white;font-weight:bold;padding:6px}"));
    // A QLabel has no clicked signal, so clicks on the heading and the page labels are caught in
    // eventFilter.
    Heading->installEventFilter(this);
    top->addWidget(Heading, 1);
    imgClose = new QToolButton(this);
    imgClose->setObjectName(QStringLiteral("imgClose"));
    imgClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    imgClose->setFocusPolicy(Qt::NoFocus);
    connect(imgClose, &QToolButton::clicked, this, &QDialog::reject);
    top->addWidget(imgClose);
    root->addLayout(top);

    auto *tabs = new QHBoxLayout;
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    const QList<screen::THelpPage> &pages = screen::ShortCutHelpPages();
    // lblPage has room for three labels; with fewer pages the rest stay null, which ShowPage
    // allows for.
    for (int i = 0; i < 3 && i < pages.size(); ++i) {
        lblPage[i] = new QLabel(pages[i].title, this);
        lblPage[i]->setObjectName(QStringLiteral("lblPage%1").arg(i + 1));
        lblPage[i]->setCursor(Qt::PointingHandCursor);
        lblPage[i]->installEventFilter(this);
        tabs->addWidget(lblPage[i]);
        // The empty list goes in first because MakePage fills it in place through the reference
        // from last().
        m_fields.append(QList<QLineEdit *>());
        m_pages->addWidget(MakePage(kelv, pages[i], m_fields.last()));
    }
    tabs->addStretch(1);
    root->addLayout(tabs);
    root->addWidget(m_pages, 1);
    // Called once the labels exist, so that the first one starts in bold.
    ShowPage(0);
}

// A page number out of range is ignored and the page on show stays.
void TdlgShortCutHelp::ShowPage(int page) {
    if (page < 0 || page >= m_pages->count()) return;
    m_pages->setCurrentIndex(page);
    for (int i = 0; i < 3; ++i) {
        if (!lblPage[i]) continue;
        QFont f = lblPage[i]->font();
        f.setBold(i == page);
        lblPage[i]->setFont(f);
    }
}

int TdlgShortCutHelp::CurrentPage() const { return m_pages->currentIndex(); }

// Returns the first field whose key name matches exactly, case included.
QLineEdit *TdlgShortCutHelp::KeyField(int page, const QString &keyName) const {
    if (page < 0 || page >= m_fields.size()) return nullptr;
    for (QLineEdit *f : m_fields[page])
        if (f->toolTip() == keyName) return f;
    return nullptr;
}

void TdlgShortCutHelp::keyPressEvent(QKeyEvent *event) {
    // Ctrl+F1 to Ctrl+F3 show the pages.
    const int page = event->key() - Qt::Key_F1;
    // Qt numbers the function keys in sequence, so F1 gives 0 and F3 gives 2, while other keys
    // fall outside the range. The modifiers must be Ctrl alone: Ctrl+Shift+F1 goes on to QDialog,
    // as does Esc, which closes the dialog there.
    if (event->modifiers() == Qt::ControlModifier && page >= 0 && page < 3) {
        ShowPage(page);
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TdlgShortCutHelp::eventFilter(QObject *watched, QEvent *event) {
    // The release of the button counts as the click; true ends the event here, before the label
    // gets it.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Heading) {
            reject();
            return true;
        }
        for (int i = 0; i < 3; ++i)
            if (watched == lblPage[i]) {
                ShowPage(i);
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}
