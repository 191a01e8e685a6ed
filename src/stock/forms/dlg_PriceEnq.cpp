/*
 * Builds the price checker's widgets, places them by hand and turns input into enquiries. Enter in
 * the code field and a touch on the ENTER panel both end in Enquire, which asks m_enquiry and
 * passes the answer to ShowAnswer and, for a found item, on to ShowPhoto. Every enquiry restarts a
 * countdown held by m_reset and driven by tmReset; when it runs out, ShowIdle puts the idle
 * message back and stops the timer. The constructor must build the widgets before placing them,
 * and create the timers before the first ShowIdle.
 */
#include "stock/forms/dlg_PriceEnq.h"

#include "platform/Errors.h"
#include "platform/clock/Clock.h"
#include "platform/ui/UiService.h"
#include "shell/CompanionPrograms.h"

#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

namespace {

QString PriceEnqS(const char *s) { return QString::fromLatin1(s); }

const QColor kBacking(0x00, 0x00, 0x80);
const QColor kPressed(Qt::white);

void SetTextColour(QLabel *label, const QColor &colour) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

// A child widget does not paint its own palette background by default, so without
// autoFillBackground the colour would not show.
void SetBacking(QWidget *panel, const QColor &colour) {
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, colour);
    panel->setPalette(p);
    panel->setAutoFillBackground(true);
}

QLabel *LineLabel(QWidget *parent, const char *name, int pointSize) {
    auto *label = new QLabel(parent);
    label->setObjectName(PriceEnqS(name));
    QFont f = label->font();
    f.setPointSize(pointSize);
    f.setBold(true);
    label->setFont(f);
    SetTextColour(label, Qt::white);
    return label;
}

// A touch panel with its caption: blue, white while pressed.
QFrame *TouchPanel(QWidget *parent, const char *name, const char *caption, QLabel *&label) {
    auto *panel = new QFrame(parent);
    panel->setObjectName(PriceEnqS(name));
    panel->setFrameShape(QFrame::Box);
    SetBacking(panel, kBacking);
    // The label covers nearly the whole panel and so receives most touches itself; that is why
    // Build puts the event filter on both.
    label = LineLabel(panel, "", 16);
    label->setText(PriceEnqS(caption));
    label->setAlignment(Qt::AlignCenter);
    return panel;
}

} // namespace

// m_enquiry is built before the body runs, because Build reads the price level from it and
// ShowIdle the idle message.
TdlgPriceEnq::TdlgPriceEnq(TDatabase &app, const TPriceEnquirySettings &settings, const TPriceEnquirySale &sale,
                           const QSize &screenSize, QWidget *parent)
    : QDialog(parent), m_enquiry(app, settings, sale) {
    setWindowTitle(PriceEnqS("Price Enquiry"));
    Build();
    // A default-built QSize is invalid and gives a window of 1024 x 768.
    Place(screenSize.isValid() ? screenSize : QSize(1024, 768));

    tmClock = new QTimer(this);
    tmClock->setInterval(1000);
    connect(tmClock, &QTimer::timeout, this, &TdlgPriceEnq::ClockTick);
    tmReset = new QTimer(this);
    tmReset->setInterval(1000);
    connect(tmReset, &QTimer::timeout, this, &TdlgPriceEnq::ResetTick);

    edtCode->clear();
    // ShowIdle stops tmReset, so it can run only after that timer exists.
    ShowIdle();
    // Without multi-currency change the foreign line is not there at all.
    lblForeign->setVisible(m_enquiry.Sale().MultiCurrencyChange);
    // The clock stays blank until the first tick, a second after opening.
    lblClock->clear();
    tmClock->start();
}

void TdlgPriceEnq::Build() {
    SetBacking(this, kBacking);

    pnlHeading = new QFrame(this);
    pnlHeading->setObjectName(PriceEnqS("pnlHeading"));
    lblHeading = LineLabel(pnlHeading, "lblHeading", 24);
    lblHeading->setText(PriceEnqS("Scan Item Code Here"));
    lblHeading->setAlignment(Qt::AlignCenter);

    pnlCode = new QFrame(this);
    pnlCode->setObjectName(PriceEnqS("pnlCode"));
    pnlCode->setFrameShape(QFrame::Box);
    edtCode = new QLineEdit(pnlCode);
    edtCode->setObjectName(PriceEnqS("edtCode"));
    QFont codeFont = edtCode->font();
    codeFont.setPointSize(20);
    edtCode->setFont(codeFont);
    connect(edtCode, &QLineEdit::returnPressed, this, &TdlgPriceEnq::Enquire);

    lblDesc = LineLabel(this, "lblDesc", 22);
    lblCode = LineLabel(this, "lblCode", 18);
    lblPrice = LineLabel(this, "lblPrice", 36);
    lblForeign = LineLabel(this, "lblForeign", 24);

    // The error mark is a label with a large yellow "!", hidden until an answer comes back as not
    // found.
    imgError = LineLabel(this, "imgError", 48);
    imgError->setText(PriceEnqS("!"));
    imgError->setAlignment(Qt::AlignCenter);
    SetTextColour(imgError, Qt::yellow);
    imgError->hide();

    pnlPhoto = new QFrame(this);
    pnlPhoto->setObjectName(PriceEnqS("pnlPhoto"));
    pnlPhoto->setFrameShape(QFrame::Box);
    SetBacking(pnlPhoto, Qt::white);
    imgPhoto = new QLabel(pnlPhoto);
    imgPhoto->setObjectName(PriceEnqS("imgPhoto"));
    imgPhoto->setAlignment(Qt::AlignCenter);
    pnlPhoto->hide();

    pnlOk = TouchPanel(this, "pnlOk", "ENTER", lblOk);
    pnlCancel = TouchPanel(this, "pnlCancel", "ESC", lblCancel);
    for (QWidget *w : {static_cast<QWidget *>(pnlOk), static_cast<QWidget *>(lblOk), static_cast<QWidget *>(pnlCancel),
                       static_cast<QWidget *>(lblCancel)})
        w->installEventFilter(this);

    btnKeyboard = new QPushButton(PriceEnqS("Keyboard"), this);
    btnKeyboard->setObjectName(PriceEnqS("btnKeyboard"));
    // Without a focus of its own the button leaves the cursor in the code field, so what is typed
    // next still lands there.
    btnKeyboard->setFocusPolicy(Qt::NoFocus);
    // Enter belongs to the code field, never to this button.
    btnKeyboard->setAutoDefault(false);
    connect(btnKeyboard, &QPushButton::clicked, this, [] { StartOnScreenKeyboardQuietly(); });

    lblClock = LineLabel(this, "lblClock", 14);
    lblPriceLvl = LineLabel(this, "lblPriceLvl", 14);
    // Set once for the life of the window: a level "A" reads "A Price Lvl".
    lblPriceLvl->setText(m_enquiry.Sale().PriceLevel + PriceEnqS(" Price Lvl"));
    lblPriceLvl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// The heading, code field and answer lines hang from the top, the touch panels and clock from the
// bottom. The error mark ends at 450 and the panels start at h - 130, so a height of 580 or more
// keeps them apart.
void TdlgPriceEnq::Place(const QSize &screen) {
    const int w = screen.width(), h = screen.height();
    resize(w, h);
    pnlHeading->setGeometry(8, 8, w - 16, 64);
    lblHeading->setGeometry(2, 2, w - 20, 60);
    pnlCode->setGeometry(8, 80, w - 16, 52);
    edtCode->setGeometry(4, 4, w - 16 - 8, 44);
    // QRect::right() is left + width - 1, hence the + 1. At a width of 1024 the code panel ends at
    // 1016, the photo starts at 840 and the lines are 824 wide, ending 8 pixels before the photo.
    const int photoLeft = pnlCode->geometry().right() + 1 - 176;
    pnlPhoto->setGeometry(photoLeft, 144, 170, 170);
    imgPhoto->setGeometry(2, 2, 166, 166);
    const int lineWidth = photoLeft - 16;
    lblDesc->setGeometry(8, 144, lineWidth, 48);
    lblCode->setGeometry(8, 196, lineWidth, 40);
    lblPrice->setGeometry(8, 240, lineWidth, 70);
    lblForeign->setGeometry(8, 314, lineWidth, 50);
    imgError->setGeometry(8, 370, 80, 80);
    pnlOk->setGeometry(8, h - 130, 160, 64);
    lblOk->setGeometry(2, 2, 156, 60);
    pnlCancel->setGeometry(176, h - 130, 160, 64);
    lblCancel->setGeometry(2, 2, 156, 60);
    btnKeyboard->setGeometry(344, h - 130, 120, 64);
    lblClock->setGeometry(8, h - 48, w / 2, 40);
    lblPriceLvl->setGeometry(w / 2, h - 48, w / 2 - 8, 40);
}

// Leaves edtCode alone, so a code half typed when the countdown ends is kept. The colours are set
// back because a not-found answer turns both lines yellow.
void TdlgPriceEnq::ShowIdle() {
    lblDesc->setText(m_enquiry.Settings().IdleMessage);
    lblCode->clear();
    lblPrice->clear();
    imgError->hide();
    tmReset->stop();
    SetTextColour(lblDesc, Qt::white);
    SetTextColour(lblCode, Qt::white);
    pnlPhoto->hide();
    lblForeign->clear();
}

void TdlgPriceEnq::Enquire() {
    const QString code = edtCode->text();
    try {
        // When the enquiry raises an error ShowAnswer is not reached, so the previous answer's
        // lines stay; the field is still cleared and the countdown still starts.
        ShowAnswer(m_enquiry.Enquire(code, Clock::Now()));
    } catch (const EPosError &e) {
        ui::ShowError(QString::fromUtf8(e.what()));
    }
    edtCode->clear();
    edtCode->setFocus();
    m_reset.Start();
    // start() on a running timer begins a full new second, so a quick second enquiry does not
    // inherit the rest of the last tick.
    tmReset->start();
}

void TdlgPriceEnq::ShowAnswer(const TPriceAnswer &a) {
    // The old photo goes first, since ShowPhoto may return without showing one and the last item's
    // picture would stand beside the new text.
    pnlPhoto->hide();
    imgPhoto->clear();
    lblDesc->setText(a.Description);
    lblCode->setText(a.Code);
    const QColor colour = a.Found ? QColor(Qt::white) : QColor(Qt::yellow);
    SetTextColour(lblDesc, colour);
    SetTextColour(lblCode, colour);
    imgError->setVisible(!a.Found);
    lblPrice->setText(a.Price);
    lblForeign->setText(a.ForeignPrice);
    if (a.Found) ShowPhoto(a);
}

void TdlgPriceEnq::ShowPhoto(const TPriceAnswer &a) {
    if (!a.HasPhoto()) return;
    QPixmap picture;
    // A photo file name takes precedence; the stored bytes are used only when there is none.
    const bool read = a.PhotoFile.isEmpty() ? picture.loadFromData(a.Photo) : picture.load(a.PhotoFile);
    // A file or stored picture that is no picture shows nothing.
    if (!read || picture.isNull()) return;
    // Fitted into the 166 x 166 label with its proportions kept: a picture of 800 x 400 becomes
    // 166 x 83.
    imgPhoto->setPixmap(picture.scaled(imgPhoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pnlPhoto->show();
}

void TdlgPriceEnq::ClockTick() { lblClock->setText(PriceEnquiryClock(Clock::Now())); }

void TdlgPriceEnq::ResetTick() {
    if (m_reset.Tick()) ShowIdle();
}

// Escape works in two steps: with text in the field it clears it, with an empty or blank field it
// closes the window. QDialog's own handling would close at once.
void TdlgPriceEnq::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        if (!edtCode->text().trimmed().isEmpty())
            edtCode->clear();
        else
            reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The code field has looked its text up already.
        return;
    default: QDialog::keyPressEvent(event);
    }
}

// Makes the two panels act like buttons: the press only changes the colour, and the release acts
// if it is still over the panel, so sliding off before letting go cancels the touch.
bool TdlgPriceEnq::eventFilter(QObject *watched, QEvent *event) {
    QFrame *panel = (watched == pnlOk || watched == lblOk)           ? pnlOk
                    : (watched == pnlCancel || watched == lblCancel) ? pnlCancel
                                                                     : nullptr;
    if (!panel) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        SetBacking(panel, kPressed);
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        SetBacking(panel, kBacking);
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The event's own position is relative to the label or the panel, whichever was hit; going
        // through global coordinates gives one test for both.
        const QPoint at = panel->mapFromGlobal(mouse->globalPosition().toPoint());
        if (panel->rect().contains(at)) {
            if (panel == pnlOk)
                Enquire();
            else
                reject();
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
