/*
 * Searches for the largest font in which a centred, word-wrapped caption fits its label.
 * SetKeyCaption prepares the label and finds or creates its one fitter child, which stores the
 * wanted font and filters the label's events. A new caption and a resize both end in the same fit,
 * which starts again from the wanted font, so a label that grows gets its larger font back.
 */
#include "platform/forms/KeyCaption.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

#include <climits>

namespace {

constexpr int kCaptionFlags = Qt::AlignCenter | Qt::TextWordWrap;

bool Fits(const QFont &font, const QString &text, const QSize &room) {
    // The rectangle has the room's width but almost endless height, so a word too wide to break
    // shows up as a width beyond the room.
    const QRect need = QFontMetrics(font).boundingRect(QRect(0, 0, room.width(), INT_MAX / 2), kCaptionFlags, text);
    return need.width() <= room.width() && need.height() <= room.height();
}

// Keeps a label's caption fitted to its size; one for each label, its child.
class TCaptionFit : public QObject {
public:
    explicit TCaptionFit(QLabel *label) : QObject(label), m_label(label) {
        setObjectName(QStringLiteral("KeyCaptionFit"));
        label->installEventFilter(this);
    }

    void Show(const QString &text, const QFont &wanted) {
        m_wanted = wanted;
        m_label->setText(text);
        Fit();
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_label && event->type() == QEvent::Resize) Fit();
        return false;
    }

private:
    void Fit() {
        const int margin = m_label->margin();
        const QSize room = m_label->contentsRect().size() - QSize(2 * margin, 2 * margin);
        const QFont font = room.isEmpty() ? m_wanted : FittedCaptionFont(m_wanted, m_label->text(), room);
        if (m_label->font() != font) m_label->setFont(font);
    }

    QLabel *m_label;
    QFont m_wanted;
};

} // namespace

QFont FittedCaptionFont(const QFont &wanted, const QString &text, const QSize &room) {
    if (text.isEmpty() || Fits(wanted, text, room)) return wanted;
    QFont font = wanted;
    // pointSize() is -1 for a font set in pixels; the search then steps in pixels.
    const bool points = wanted.pointSize() > 0;
    // A wanted size of 9 tries 8, 7 and 6, and 6 is returned even if it does not fit; a wanted
    // size of 6 or less comes back unchanged.
    for (int size = points ? wanted.pointSize() : wanted.pixelSize(); size > kKeyCaptionMinPoints;) {
        --size;
        if (points)
            font.setPointSize(size);
        else
            font.setPixelSize(size);
        if (Fits(font, text, room)) return font;
    }
    return font;
}

void SetKeyCaption(QLabel *label, const QString &text, const QFont &wanted) {
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    // Its longest word in the wanted font must not hold the key wide: the
    // key's width is the key map's, and the font gives way to it.
    label->setMinimumWidth(1);
    auto *fit = label->findChild<TCaptionFit *>(QStringLiteral("KeyCaptionFit"), Qt::FindDirectChildrenOnly);
    if (!fit) fit = new TCaptionFit(label);
    fit->Show(text, wanted);
}
