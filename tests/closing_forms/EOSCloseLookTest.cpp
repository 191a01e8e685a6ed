// The end-of-shift screen as the cashier sees it on the till's screens
// (800x600, 1024x768 and 1366x768): every field and button whole and in
// reach, one caption a field, the shift's log file named by its whole path
// and no other path of the machine anywhere, and the screen keeps its size
// when OK has closed the shift.
#include "EosFormFixture.h"
#include "support/ScreenLook.h"

#include "closing/forms/EosDeclarationPanel.h"
#include "shell/u_SysUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace closingforms;

namespace {

using screenlook::TScreenSize;

class EOSCloseLook : public EosFormFixture, public ::testing::WithParamInterface<TScreenSize> {
protected:
    // The captions of the screen's own labels, as they stand beside fields.
    static QStringList Captions(const QWidget *window) {
        QStringList captions;
        for (const QLabel *l : window->findChildren<QLabel *>())
            if (l->isVisibleTo(window) && !l->text().isEmpty()) captions << l->text();
        return captions;
    }
    QStringList Faults(const TfrmEOSClose &f) const {
        QStringList faults = screenlook::Faults(&f, GetParam().Size());
        QStringList texts = screenlook::Texts(&f);
        texts.removeOne(f.LabelLogFileName->text());
        for (const QString &text : texts)
            if (text.contains(Home()) || text.contains(QDir::toNativeSeparators(Home())))
                faults << S("a path of the machine shows: ") + text;
        return faults;
    }
    // The log file's name read whole: every line of it within the label.
    static bool ShownWhole(const QLabel *label) {
        const int needs = label->hasHeightForWidth() ? label->heightForWidth(label->contentsRect().width())
                                                     : label->fontMetrics().height();
        const int wide = label->wordWrap() ? 0 : label->fontMetrics().horizontalAdvance(label->text());
        return label->contentsRect().height() >= needs && label->contentsRect().width() >= wide;
    }
};

} // namespace

TEST_P(EOSCloseLook, EveryFieldShowsWholeOnceCaptionedAndTheSizeStaysAfterOk) {
    till->ConcludeCashSale({12.50}, 20.00);
    TfrmEOSClose &f = Make();
    screenlook::ShowAt(&f, GetParam().Size());
    const QSize before = f.size();
    // The size the screen asks for when it opens on its own (as the main
    // menu opens it), and the least it takes.
    const QSize asks = f.sizeHint(), least = f.minimumSizeHint();
    screenlook::Shot(&f, S("frmEOSClose-") + GetParam().Name());
    QStringList faults = Faults(f);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(S("\n")).toStdString();

    // The prefix of the shift's log file, with the folder it is written in.
    EXPECT_EQ(f.LabelLogFileName->text(), Home() + S("Log/EOS/2026M12/C01_EOS14_"));
    EXPECT_TRUE(ShownWhole(f.LabelLogFileName))
        << f.LabelLogFileName->size().width() << "x" << f.LabelLogFileName->size().height();
    // One operator, one caption: the staff card and the operator's code
    // stand side by side on its row.
    const QStringList captions = Captions(&f);
    for (const char *caption : {"Date", "Store ID", "Terminal ID", "Enter Shift", "Operator ID", "Print Format"})
        EXPECT_EQ(captions.count(S(caption)), 1) << caption << ": " << captions.join(S(" | ")).toStdString();
    const int cardRow = f.EditSC->mapTo(&f, QPoint(0, f.EditSC->height() / 2)).y();
    const QRect operatorBox(f.dblcOperID->mapTo(&f, QPoint(0, 0)), f.dblcOperID->size());
    EXPECT_TRUE(cardRow >= operatorBox.top() && cardRow <= operatorBox.bottom());

    // OK closes the shift; the screen keeps its size and stays whole.
    f.Declaration().CountEdit(1, 7)->setText(S("1"));
    f.CheckBox1->setChecked(false);
    f.dxButton1->click();
    QApplication::processEvents();
    ASSERT_TRUE(f.EndOfShift().ShiftClosed()) << script.Texts().join(S(" | ")).toStdString();
    screenlook::Shot(&f, S("frmEOSClose-") + GetParam().Name() + S("-closed"));
    EXPECT_EQ(f.size(), before);
    EXPECT_EQ(f.sizeHint().width(), asks.width()) << "the screen would grow wider";
    EXPECT_EQ(f.minimumSizeHint().width(), least.width());
    faults = Faults(f);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(S("\n")).toStdString();
    f.btnCancel->click();
}

INSTANTIATE_TEST_SUITE_P(Screens, EOSCloseLook,
                         ::testing::Values(TScreenSize{800, 600}, TScreenSize{1024, 768}, TScreenSize{1366, 768}),
                         [](const ::testing::TestParamInfo<TScreenSize> &info) {
                             return info.param.Name().toStdString();
                         });
