// The entry a scanned code makes is handed to the sales screen as a value
// while the code field shows the same code: what the entry holds must be
// what the field shows, wherever the cashier left the cursor or a
// selection, and however full the field is.
#include "screen/ScreenCodeEntry.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

struct FieldCase {
    const char *name;
    QString typed;
    int cursor;
    int selectionStart, selectionLength; // no selection: length 0
    int maxLength;                       // 0: the field's own
};
void PrintTo(const FieldCase &c, std::ostream *os) { *os << c.name; }

const QString kCode = QStringLiteral("9555000010012");

class ScannedEntryText : public ::testing::TestWithParam<FieldCase> {};

TEST_P(ScannedEntryText, TheEntryIsWhatTheFieldShows) {
    const FieldCase c = GetParam();
    QLineEdit field;
    if (c.maxLength > 0) field.setMaxLength(c.maxLength);
    field.setText(c.typed);
    if (c.selectionLength > 0)
        field.setSelection(c.selectionStart, c.selectionLength);
    else
        field.setCursorPosition(c.cursor);

    const QString entry = screen::EntryWithScannedCode(field.text(), field.cursorPosition(), field.selectionStart(),
                                                       int(field.selectedText().size()), field.maxLength(), kCode);
    field.insert(kCode);
    EXPECT_EQ(entry, field.text());
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ScannedEntryText,
    ::testing::Values(FieldCase{"Empty", QString(), 0, 0, 0, 0},
                      FieldCase{"QuantityTypedFirst", QStringLiteral("2*"), 2, 0, 0, 0},
                      FieldCase{"CursorInFrontOfTheTyping", QStringLiteral("2*"), 0, 0, 0, 0},
                      FieldCase{"OverASelection", QStringLiteral("12*345"), 0, 3, 3, 0},
                      FieldCase{"OverTheWholeSelectedEntry", QStringLiteral("4006381333931"), 0, 0, 13, 0},
                      FieldCase{"CutToTheCodeColumn", QStringLiteral("2*"), 2, 0, 0, 10},
                      FieldCase{"FullField", QStringLiteral("1234567890"), 10, 0, 0, 10},
                      FieldCase{"SelectionInAFullField", QStringLiteral("1234567890"), 0, 2, 5, 10}),
    [](const ::testing::TestParamInfo<FieldCase> &info) { return std::string(info.param.name); });

} // namespace
