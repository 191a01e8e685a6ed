// A touch key's caption in a key too small for its font: the font is made
// smaller until every word and the lines fit, never below its floor, and a
// caption that fits keeps the font the key map gave it, also when its key
// grows again.
#include "platform/forms/KeyCaption.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <climits>

namespace {

QFont KcFont(int points, bool bold = false) {
    QFont f(QStringLiteral("Sans Serif"));
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

// What the text needs in that font, broken at its blanks within the width.
QRect KcNeed(const QFont &font, const QString &text, int width) {
    return QFontMetrics(font).boundingRect(QRect(0, 0, width, INT_MAX / 2), Qt::AlignCenter | Qt::TextWordWrap, text);
}

bool KcFitsIn(const QFont &font, const QString &text, const QSize &room) {
    const QRect need = KcNeed(font, text, room.width());
    return need.width() <= room.width() && need.height() <= room.height();
}

TEST(KeyCaption, TheFontShrinksOnlyAsFarAsTheKeyNeeds) {
    const struct {
        const char *text;
        QFont wanted;
        QSize room;
        bool shrinks;
    } cases[] = {
        {"PAY", KcFont(12), QSize(100, 50), false},
        {"CUSTOMER", KcFont(14, true), QSize(60, 50), true},          // one word wider than the key
        {"CUSTOMER ADDRESS", KcFont(12), QSize(200, 50), false},      // one line is enough
        {"SUBTOTAL DISC VOID NOW", KcFont(24), QSize(100, 40), true}, // the lines taller than the key
    };
    for (const auto &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        ASSERT_EQ(KcFitsIn(c.wanted, text, c.room), !c.shrinks) << c.text << ": the case does not show it";
        const QFont got = FittedCaptionFont(c.wanted, text, c.room);
        EXPECT_TRUE(KcFitsIn(got, text, c.room)) << c.text << " at " << got.pointSize();
        EXPECT_EQ(got.bold(), c.wanted.bold()) << c.text;
        EXPECT_EQ(got.family(), c.wanted.family()) << c.text;
        if (!c.shrinks) {
            EXPECT_EQ(got.pointSize(), c.wanted.pointSize()) << c.text;
        } else {
            EXPECT_LT(got.pointSize(), c.wanted.pointSize()) << c.text;
            QFont larger = got;
            larger.setPointSize(got.pointSize() + 1);
            EXPECT_FALSE(KcFitsIn(larger, text, c.room)) << c.text << ": one point larger would fit too";
        }
    }
    // Nothing fits a key that small: the floor.
    EXPECT_EQ(FittedCaptionFont(KcFont(12), QStringLiteral("TRANSACTION"), QSize(8, 8)).pointSize(),
              kKeyCaptionMinPoints);
}

TEST(KeyCaption, ALabelKeepsItsCaptionFittedAsItsKeyChangesSize) {
    QFrame key;
    auto *lay = new QVBoxLayout(&key);
    lay->setContentsMargins(2, 2, 2, 2);
    auto *face = new QLabel(&key);
    lay->addWidget(face);
    const QString text = QStringLiteral("CUSTOMER");
    const QFont wanted = KcFont(16, true);
    key.resize(300, 60);
    key.show();
    SetKeyCaption(face, text, wanted);
    QApplication::processEvents();
    EXPECT_EQ(face->text(), text);
    EXPECT_TRUE(face->wordWrap());
    EXPECT_EQ(face->alignment(), Qt::AlignCenter);
    EXPECT_EQ(face->font().pointSize(), 16) << "room enough";

    key.resize(70, 60);
    QApplication::processEvents();
    EXPECT_LT(face->font().pointSize(), 16);
    EXPECT_TRUE(KcFitsIn(face->font(), text, face->contentsRect().size()));

    key.resize(300, 60);
    QApplication::processEvents();
    EXPECT_EQ(face->font().pointSize(), 16) << "the key map's font again once there is room";

    // A new caption on the same label is fitted by the same rule.
    key.resize(70, 60);
    SetKeyCaption(face, QStringLiteral("OK"), wanted);
    QApplication::processEvents();
    EXPECT_EQ(face->font().pointSize(), 16);
}

} // namespace
