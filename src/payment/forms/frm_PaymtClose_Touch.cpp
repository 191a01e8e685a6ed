// The touch keys of the touch layout: up to 21 function keys in seven rows
// from the key map file, and the two fixed keys "Cancel" and "PAID". A key
// shows itself pressed for a moment, then runs its function as the
// function's shortcut does.
#include "payment/TenderTouchKeys.h"
#include "payment/forms/frm_PaymtClose.h"
#include "platform/Latin1.h"
#include "platform/forms/KeyCaption.h"

#include "shell/u_SysUtil.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Time in milliseconds that a key looks sunken before its function runs.
constexpr int kPressedMs = 50;
constexpr int kRowHeight = 56;
const char *const kHintProperty = "keyHint";

// Builds one style sheet declaration, or an empty string when the text gives no colour, so that
// callers can join the results freely. The number is padded to six hex digits because a colour
// needs them: 255 with "color" gives "color: #0000ff;".
QString ColourCss(const QString &text, const char *property) {
    const std::optional<unsigned> rgb = payment::KeyMapColour(text);
    if (!rgb) return QString();
    return QStringLiteral("%1: #%2;").arg(QLatin1String(property)).arg(*rgb, 6, 16, QLatin1Char('0'));
}

// The key panels and their labels, and the press that runs them.
class TTouchKeys : public QObject {
public:
    // The owner deletes this object as its Qt parent, and a run still waiting on the timer is
    // dropped with it.
    TTouchKeys(QObject *owner, std::function<void(const QString &hint)> run) : QObject(owner), m_run(std::move(run)) {}

    void Watch(QWidget *w) { w->installEventFilter(this); }

    // Presses on enabled widgets are consumed here; other events, the release included, go on to
    // the widget.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::MouseButtonPress) return false;
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || !w->isEnabled()) return false;
        Press(w);
        return true;
    }

private:
    // One press at a time: a second tap before the first has run is the same
    // press.
    void Press(QWidget *w) {
        if (m_pending) return;
        m_pending = w;
        // The label is what gets tapped, but the frame around it is what shows the press, so a
        // label is swapped for its parent.
        QWidget *panel = qobject_cast<QLabel *>(w) ? w->parentWidget() : w;
        if (auto *f = qobject_cast<QFrame *>(panel)) f->setFrameShadow(QFrame::Sunken);
        QTimer::singleShot(kPressedMs, this, [this, panel] {
            // The pending key is cleared before the run, so a function that opens a dialog and
            // stays in it does not block the keys meanwhile. The hint is read only now, from the
            // key as it is laid out at this moment.
            QPointer<QWidget> key = m_pending;
            m_pending = nullptr;
            if (auto *f = qobject_cast<QFrame *>(panel)) f->setFrameShadow(QFrame::Raised);
            if (key) m_run(key->property(kHintProperty).toString());
        });
    }

    std::function<void(const QString &)> m_run;
    // Goes null by itself if the key is deleted before the timer fires; nothing is run then.
    QPointer<QWidget> m_pending;
};

// Starts from the font the face has now, so an empty font name keeps its family while size and
// weight come from the key map.
QFont KeyFont(const QWidget *face, const payment::TKeyMapKey &key) {
    QFont font = face->font();
    if (!key.FontName.isEmpty()) font.setFamily(key.FontName);
    font.setPointSize(key.FontSize);
    font.setBold(key.Bold);
    return font;
}

// The panel takes the colour and the face carries the hint that a press reads. The style sheet is
// replaced, not extended, so further declarations must be added after this call.
void ApplyKeyLook(QWidget *panel, QWidget *face, const payment::TKeyMapKey &key) {
    panel->setStyleSheet(ColourCss(key.Colour, "background-color"));
    face->setProperty(kHintProperty, key.Hint());
}

} // namespace

void TfrmPaymtClose::WireTouchKeys() {
    // Common end of touch keys and fixed keys: the code of the hint chooses the work. Fast cash
    // needs a ready payment and a parameter that yields an amount, otherwise the press does
    // nothing.
    const auto RunTouchHint = [this](const QString &hint) {
        const payment::TKeyHint h = payment::SplitKeyHint(hint);
        const payment::TTenderTouchFunction f = payment::TenderTouchFunction(h.Code);
        using K = payment::TTenderTouchFunction::TKind;
        switch (f.Kind) {
        case K::Action: RunAction(f.Action); break;
        case K::FastCash:
            if (!m_screen.PaymentReady) break;
            if (const std::optional<Currency> amount = payment::FastCashAmount(h.Param)) FastTender(*amount);
            break;
        case K::Close: btnCloseClick(); break;
        case K::Conclude: ConcludeClick(); break;
        case K::None: break;
        }
    };
    auto *keys = new TTouchKeys(this, [RunTouchHint](const QString &hint) { RunTouchHint(hint); });

    // The seven rows, three key panels each, beside the keypad.
    auto *area = new QFrame(this);
    area->setObjectName(S("panelTS_KeyMap"));
    area->setFixedWidth(333);
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QFrame *rows[payment::kTenderKeyRows] = {};
    QFrame *panels[payment::kTenderKeys] = {};
    QLabel *labels[payment::kTenderKeys] = {};
    for (int r = 0; r < payment::kTenderKeyRows; ++r) {
        rows[r] = new QFrame(area);
        rows[r]->setObjectName(QStringLiteral("panel_TS_KeyMap_P%1").arg(r + 1, 2, 10, QLatin1Char('0')));
        rows[r]->setFixedSize(333, kRowHeight);
        column->addWidget(rows[r]);
        for (int i = 0; i < 3; ++i) {
            // Keys are numbered across the rows from 0, their object names from 01: the middle key
            // of the third row is 3 * 2 + 1 = 7 and is named with "08".
            const int k = 3 * r + i;
            const QString nn = QStringLiteral("%1").arg(k + 1, 2, 10, QLatin1Char('0'));
            // The key panels are in no layout of their row; the layout step below places them by
            // the spans of the key map.
            panels[k] = new QFrame(rows[r]);
            panels[k]->setObjectName(S("panel_TS_KeyMap_P_") + nn);
            panels[k]->setFrameShape(QFrame::Panel);
            panels[k]->setFrameShadow(QFrame::Raised);
            labels[k] = new QLabel(panels[k]);
            labels[k]->setObjectName(S("lbl_TS_KeyMap_P_") + nn);
            labels[k]->setAlignment(Qt::AlignCenter);
            labels[k]->setWordWrap(true);
            auto *fill = new QVBoxLayout(panels[k]);
            fill->setContentsMargins(2, 2, 2, 2);
            fill->addWidget(labels[k]);
            // Only the label is watched, so it has to fill its panel, and the hint must be set on
            // it rather than on the panel.
            keys->Watch(labels[k]);
        }
    }
    column->addStretch(1);
    // Into the row of the keypad, before it.
    if (auto *root = qobject_cast<QBoxLayout *>(layout()))
        for (int i = 0; i < root->count(); ++i)
            if (auto *row = qobject_cast<QBoxLayout *>(root->itemAt(i)->layout());
                row && row->indexOf(panelTS_FuncB) >= 0) {
                row->insertWidget(row->indexOf(panelTS_FuncB), area);
                break;
            }
    area->setVisible(m_touch);

    // The fixed keys keep their own work until a key map names theirs.
    QPushButton *fixed[2] = {panel_TS_KeyMap_P_98, panel_TS_KeyMap_P_99};
    const QString fixedDefault[2] = {S("0998|"), S("0999|")};

    // Kept as a show step after this method has returned, so the arrays of widget pointers are
    // captured by copy.
    auto layOut = [=, this] {
        const payment::TTenderKeyLayout l = payment::LoadTenderKeyLayout(
            SysSettings().Paths.AppPath, payment::FunctionBarFor(Links.EdcTerminalChecked, m_useEdc));
        for (int r = 0; r < payment::kTenderKeyRows; ++r) {
            rows[r]->setProperty(kHintProperty, l.Rows[size_t(r)].Entry);
            rows[r]->setVisible(l.Rows[size_t(r)].Shown);
        }
        for (int k = 0; k < payment::kTenderKeys; ++k) {
            const payment::TKeyMapKey &key = l.Keys[size_t(k)];
            // The transparent background lets the panel's colour show through, as a plain
            // declaration on the panel would otherwise apply to its label too.
            labels[k]->setStyleSheet(ColourCss(key.CaptionColour, "color") + S("background: transparent;"));
            ApplyKeyLook(panels[k], labels[k], key);
            SetKeyCaption(labels[k], key.Caption, KeyFont(labels[k], key));
            const payment::TKeySpan span = l.Spans[size_t(k)];
            panels[k]->setGeometry(span.Left, 0, span.Width, kRowHeight);
            panels[k]->setVisible(l.Visible[size_t(k)]);
        }
        const payment::TKeyMapKey *fixedKeys[2] = {&l.Cancel, &l.Paid};
        for (int i = 0; i < 2; ++i) {
            // With no section in the key map only the default hints are put back; text, font and
            // colours of the fixed keys stay as they are.
            if (!l.SectionFound) {
                fixed[i]->setProperty(kHintProperty, fixedDefault[i]);
                continue;
            }
            const payment::TKeyMapKey &key = *fixedKeys[i];
            if (!key.Caption.isEmpty()) fixed[i]->setText(key.Caption);
            ApplyKeyLook(fixed[i], fixed[i], key);
            fixed[i]->setFont(KeyFont(fixed[i], key));
            // Appended, because ApplyKeyLook has just set the background colour in the same style
            // sheet.
            fixed[i]->setStyleSheet(fixed[i]->styleSheet() + ColourCss(key.CaptionColour, "color"));
        }
    };
    // The fixed keys run at once through the code of their hint: a key map
    // may give them other work, or none.
    for (int i = 0; i < 2; ++i) {
        QPushButton *b = fixed[i];
        // Drops every earlier connection of the click, so a key does not run twice. Whatever is
        // connected before this method is called is lost.
        disconnect(b, &QPushButton::clicked, nullptr, nullptr);
        // Set here as well as in the layout step, since that step does not run without the touch
        // layout and the fixed keys still need a hint.
        b->setProperty(kHintProperty, fixedDefault[i]);
        connect(b, &QPushButton::clicked, this,
                [b, RunTouchHint] { RunTouchHint(b->property(kHintProperty).toString()); });
    }
    if (!m_touch) return;
    layOut();
    // Rights and the card terminal may differ at the next sale.
    AddShowStep(layOut);
}
