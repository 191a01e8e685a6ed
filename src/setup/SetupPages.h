#pragma once
// Where each Kelv.ini setting stands on the POS setup form: its group, its
// page (and the page's own tab), its caption, for a choice the entries
// offered, and any warning shown with it. The form is laid out from this
// table, one control per key of the key table (shell/KelvKeys.h), so the
// setup loads and saves exactly those keys and no key is shown twice.
#include <QString>
#include <QStringList>

#include <span>

// The six groups of pages, chosen by the icons above them.
enum class TSetupGroup { PosReceipt, FunctionKeys, Report, Email, Edc, Epay };

// How a field is edited. Auto follows the key's kind: flags and T/F flags a
// box; multi-line texts a memo; an index a choice list whose position is
// stored; ports and serial settings a choice list whose text is stored; a
// time of day a time edit; milliseconds a spin box of whole seconds;
// integers, colours and count texts a number edit; texts a line edit, or a
// choice list whose text is stored when the field has choices, or a number
// edit whose digits are stored when it has spin limits.
enum class TSetupEditor {
    Auto,
    // A masked line edit (mail and FTP passwords).
    Password,
    // A line edit of an amount; a blank edit becomes "0" when left.
    Amount,
    // A line edit with a browse button; Choices holds the dialog's filter
    // ("Bitmaps (*.bmp)|*.bmp").
    FilePicker,
    // A choice list of the sales screen's action captions, stored as the
    // caption (the function buttons of "Other Setup").
    FunctionButton,
    // No control: loaded and written back as it was read ("PRINT LOGO", the
    // card-number mask sections).
    Hidden,
    // A choice list of the key names of [DRAWER SETTING] (read at load),
    // stored as the name.
    DrawerType,
    // A box on an integer key: ticked only when it holds exactly 1, written
    // 1 or 0.
    IntegerBox,
    // A memo on an integer key holding the number of lines; each line is
    // kept under the key's name followed by the line's number from 0.
    NumberedLines,
    // No control: an older switch that the load carries over into the
    // setting that replaced it; always written back as its default.
    Superseded,
    // A slider on an integer key, from Minimum (its end marked "Lowest") to
    // Maximum (marked "Highest"); the position is stored.
    Slider,
};

// The marks at the two ends of a slider.
inline constexpr const char *kSetupSliderLowest = "Lowest";
inline constexpr const char *kSetupSliderHighest = "Highest";

struct TSetupField {
    const char *Section;
    const char *Key;
    // The form's caption: the label beside the control, or the box's text.
    const char *Caption;
    // Choice lists: the entries separated by "|" (by position for an index,
    // the stored text otherwise). FilePicker: the file dialog's filter.
    const char *Choices = nullptr;
    TSetupEditor Editor = TSetupEditor::Auto;
    // Spin limits where the form has them, in the units shown (seconds for
    // milliseconds keys); both 0: none; a minimum with a maximum of 0: no
    // upper limit.
    int Minimum = 0;
    int Maximum = 0;
    // A warning the form shows under the field, or nullptr.
    const char *Warning = nullptr;
};

struct TSetupPage {
    TSetupGroup Group;
    // The page's caption.
    const char *Page;
    // The page's own tab ("Setting", "Promotion/Discount", "CRM", "Others" of
    // "POS Option"; "Second Display" of "Customer Display"), or nullptr.
    const char *Tab;
    // Empty where the form fills the page itself (the shortcut pages, the
    // second display's settings).
    std::span<const TSetupField> Fields;
    // The caption of the menu panel that brings the page up: nullptr when it
    // is the page's own; empty for a page that no panel of its own brings up
    // (it shows beside another page, or not at all).
    const char *Panel = nullptr;
};

// Every page in the form's order, each group's first page first.
std::span<const TSetupPage> SetupPages();

// The caption of the menu panel that brings the page up, or empty when none
// of its own does.
QString SetupPanelCaption(const TSetupPage &page);

// The field's entries in order (empty when it has none).
QStringList SetupFieldChoices(const TSetupField &field);

// The field of that section and key (both ignoring case), or nullptr; page:
// where it stands, when asked for.
const TSetupField *FindSetupField(const QString &section, const QString &key, const TSetupPage **page = nullptr);
