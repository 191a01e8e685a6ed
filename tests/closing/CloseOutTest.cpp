// The close-out's pieces that need no database: which codes may name a file,
// and the steps the screen shows and a failure names.
#include "closing/CloseOut.h"
#include "shell/FileRoutines.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(CloseOut, OnlyPlainCodesNameAFile) {
    struct {
        const char *code;
        bool safe;
    } const cases[] = {
        {"S01", true},  {"C-1_b", true}, {"", false},     {"..", false},   {"../S01", false},
        {"a/b", false}, {"a\\b", false}, {"C 01", false}, {"C01*", false}, {"C01\n", false},
    };
    for (const auto &c : cases) EXPECT_EQ(files::IsSafeFileCode(QString::fromLatin1(c.code)), c.safe) << c.code;
}

// The screen tells the steps apart by their texts (and so does a till that
// is stopped in the middle of one).
TEST(CloseOut, EveryStepShowsItsOwnTextAndNamesAFailure) {
    QSet<QString> texts;
    for (const TCloseOutStep &s : CloseOutSteps()) {
        EXPECT_FALSE(s.label.isEmpty()) << s.progress.toStdString();
        EXPECT_FALSE(texts.contains(s.progress)) << s.progress.toStdString();
        texts.insert(s.progress);
    }
    EXPECT_EQ(CloseOutSteps().front().progress, QStringLiteral("E-Payment Sales..."));
    EXPECT_EQ(CloseOutSteps().back().progress, QStringLiteral("Saving Day End..."));
}

} // namespace
