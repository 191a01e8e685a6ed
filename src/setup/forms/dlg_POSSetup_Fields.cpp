// The POS setup form's controls: one per setting of the page table, the
// second screen's tab and the cash declaration's currencies, and how their
// values pass to and from the setup's model.
#include "setup/forms/FunctionKeyPages.h"
#include "setup/forms/dlg_POSSetup.h"
#include "setup/forms/dlg_POSSetup_Parts.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace {

using TRcptControl = Tfm_Rcpt::TBinding::TControl;

// The options whose click runs a rule.
bool FieldsRunsRule(const QString &key) {
    // Each key here has its branch in RuleClicked. A key added only here would still pass all
    // values through the model and back on a click, but no rule would run. The currency boxes are
    // not listed, as BuildDeclarationPanel connects them itself.
    static const QStringList keys = {"ENABLE_BIR",
                                     "ENABLE_MULTI_CURRENCY_CHANGE",
                                     "ENABLE_ORDER_PURCHASE",
                                     "TAX_EXEMPT_ZONE",
                                     "CALCULATE_PWP",
                                     "NEW_SALES_DISC",
                                     "PRINT TOTAL SAVING ON RECEIPT",
                                     "SHOW DISC% ON RECEIPT",
                                     "AUTO_EOD_AFTER_EOS",
                                     "CRM_INTEGRATION_1",
                                     "CRM_INTEGRATION_2",
                                     "CRM_INTEGRATION_3",
                                     "CRM_INTEGRATION_4",
                                     "MIRBLE_VOUCHER_CUSTOMERID",
                                     "EXECUTE BATCH AFTER EOD",
                                     "ENABLE_GAVO_LIVE",
                                     "ENABLE_GAVO_LIVE_LOGFILE",
                                     "DRAWER1 TYPE",
                                     "DRAWER2 TYPE",
                                     "DRAWER3 TYPE",
                                     "DRAWER4 TYPE"};
    // Ignores case, which is why RuleClicked turns the key to upper case before comparing.
    return keys.contains(key, Qt::CaseInsensitive);
}

// The options the live-data panel holds.
bool FieldsInLivePanel(const QString &key) {
    // Looks at the key alone and minds its case; ShowEnabledStates adds the check that the section
    // is SEND_MAIL.
    return key.startsWith(QLatin1String("GAVO_LIVE_SEND_")) || key == QLatin1String("ENABLE_GAVO_LIVE_LOGFILE") ||
           key == QLatin1String("ENABLE_GAVO_LIVE_DATA_FILENAME");
}

QString FieldsCaption(const TSetupField &f) { return QString::fromUtf8(f.Caption); }

// A slider with its two ends marked under it.
QWidget *FieldsSlider(const TSetupField &f, QWidget *row, QSlider *&slider) {
    // Hands back the holder for the layout and the slider itself through the reference, since the
    // binding needs the slider to read and set the value.
    auto *scale = new QWidget(row);
    auto *grid = new QGridLayout(scale);
    grid->setContentsMargins(0, 0, 0, 0);
    slider = new QSlider(Qt::Horizontal, scale);
    slider->setRange(f.Minimum, f.Maximum);
    // One step for a click beside the handle or a Page key, in place of Qt's default of ten, which
    // could jump across a short range.
    slider->setPageStep(1);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    // Spans both columns, so the two labels in the row below sit under its left and right ends.
    grid->addWidget(slider, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QString::fromUtf8(kSetupSliderLowest), scale), 1, 0, Qt::AlignLeft);
    grid->addWidget(new QLabel(QString::fromUtf8(kSetupSliderHighest), scale), 1, 1, Qt::AlignRight);
    return scale;
}

// Puts the text in the list, adding it when the list lacks it.
void FieldsChooseText(QComboBox *list, const QString &text) {
    // The match is exact, case included. If "com1" were taken for a listed "COM1", the next
    // ControlsToModel would change the stored spelling without the user touching the field.
    int at = list->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (at < 0) {
        // A stored value outside the offered choices is kept as a further entry, so reading the
        // control back gives the same text. A later call with that text finds the entry and adds
        // no second one.
        list->addItem(text);
        at = list->count() - 1;
    }
    list->setCurrentIndex(at);
}

} // namespace

// Lays the fields out in the order of the table. Those for which BuildField returns null take no
// row; the hidden mask boxes among them still belong to the inner widget.
QWidget *Tfm_Rcpt::BuildFieldsPage(std::span<const TSetupField> fields) {
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    for (const TSetupField &f : fields)
        if (QWidget *row = BuildField(f, inner)) column->addWidget(row);
    // Pushes the rows to the top when the page is taller than its settings.
    column->addStretch();
    return ScrolledPage(inner);
}

QWidget *Tfm_Rcpt::ScrolledPage(QWidget *inner) {
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    // The fields take the focus, not the area around them.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The scroll area takes ownership of the inner widget, whose layout must be set before this
    // call.
    scroll->setWidget(inner);
    // Extra panels (buttons, fields of others) go under the settings.
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    // Only the scroll area stretches, so a panel added below it later takes just the height it
    // needs.
    outer->addWidget(scroll, 1);
    return page;
}

// Builds the row of one setting and records its binding, through which ModelToControls and
// ControlsToModel move the value. The key's kind and the field's editor together choose the
// control. Null means there is no row to lay out: the key is unknown, superseded or hidden.
QWidget *Tfm_Rcpt::BuildField(const TSetupField &f, QWidget *parent) {
    const TKelvKey *key = FindKelvKey(QString::fromUtf8(f.Section), QString::fromUtf8(f.Key));
    if (!key) return nullptr;
    const QString name = QString::fromUtf8(f.Section) + QLatin1Char('/') + QString::fromUtf8(f.Key);
    auto binding = std::make_unique<TBinding>();
    // Only the address is kept, so the table entry has to outlive the form.
    binding->Field = &f;
    binding->Key = key;

    if (f.Editor == TSetupEditor::Superseded) return nullptr;
    if (f.Editor == TSetupEditor::Hidden) {
        // Carried from load to save by the model; the card-number mask
        // sections still have their boxes, captioned, never shown.
        if (QString::fromUtf8(f.Key).startsWith(QLatin1String("MSR MASK SECTION"))) {
            auto *box = new QCheckBox(parent);
            box->setObjectName(name);
            box->hide();
            binding->Control = TRcptControl::Box;
            // Row and Widget being the same marks a box without a row; ShowEnabledStates skips
            // bindings by this test.
            binding->Widget = binding->Row = box;
            m_maskBoxes << box;
            m_controls.insert(name, box);
            m_bindings.insert(name.toUpper(), binding.get());
            // The hash above keeps a plain pointer and this list owns the binding. The object
            // stays where it is on the heap when the list grows, so the pointer stays good.
            m_bindingList.push_back(std::move(binding));
        }
        return nullptr;
    }

    auto *row = new QWidget(parent);
    auto *rows = new QVBoxLayout(row);
    rows->setContentsMargins(0, 0, 0, 0);
    auto *line = new QHBoxLayout;
    rows->addLayout(line);
    // The warning goes into the outer column, under the line that holds caption and control, and
    // is enabled or disabled with the row.
    if (f.Warning) {
        auto *warning = new QLabel(QString::fromUtf8(f.Warning), row);
        warning->setObjectName(name + QStringLiteral("/Warning"));
        warning->setStyleSheet(QStringLiteral("color: red;"));
        rows->addWidget(warning);
    }
    QWidget *control = nullptr;
    const QStringList choices = SetupFieldChoices(f);
    // A field with both bounds 0 counts as having no limits. This also decides below whether a
    // Text key gets a number box or a plain edit.
    const bool limits = f.Minimum != 0 || f.Maximum != 0;
    auto spin = [&](QWidget *owner) {
        auto *s = new QSpinBox(owner);
        // A maximum of 0 means no upper bound: bounds 5 and 0 give 5 up to the largest int, and 0
        // and 0 leave both ends open. A spin box forces values into its range, and Qt's default of
        // 0 to 99 would cut larger numbers.
        s->setRange(limits ? f.Minimum : std::numeric_limits<int>::min() + 1,
                    f.Maximum != 0 ? f.Maximum : std::numeric_limits<int>::max());
        return s;
    };

    // The order of the tests from here on matters, as a field can meet several of them. Yes/no
    // kinds and IntegerBox come first, and their caption is part of the box, so they get no label
    // of their own.
    if (key->Kind == TKelvKind::Flag || key->Kind == TKelvKind::TFFlag || f.Editor == TSetupEditor::IntegerBox) {
        auto *box = new QCheckBox(FieldsCaption(f), row);
        binding->Control = TRcptControl::Box;
        control = box;
        line->addWidget(box);
    } else {
        line->addWidget(new QLabel(FieldsCaption(f), row), 1);
        if (f.Editor == TSetupEditor::NumberedLines || key->Kind == TKelvKind::MultiLine) {
            auto *memo = new QPlainTextEdit(row);
            memo->setMaximumHeight(90);
            // Tab goes on to the next field; Enter starts a new line.
            memo->setTabChangesFocus(true);
            // Both use the same widget but pass their text differently: Lines goes to the model's
            // RemarkLines, Memo to the setting's own value.
            binding->Control = f.Editor == TSetupEditor::NumberedLines ? TRcptControl::Lines : TRcptControl::Memo;
            control = memo;
        } else if (key->Kind == TKelvKind::Index) {
            auto *list = new QComboBox(row);
            list->addItems(choices);
            binding->Control = TRcptControl::IndexList;
            control = list;
        } else if (key->Kind == TKelvKind::Port || key->Kind == TKelvKind::SerialSetting ||
                   f.Editor == TSetupEditor::DrawerType || f.Editor == TSetupEditor::FunctionButton ||
                   !choices.isEmpty()) {
            auto *list = new QComboBox(row);
            // An empty stored port shows an empty choice.
            if (key->Kind == TKelvKind::Port || f.Editor == TSetupEditor::FunctionButton) list->addItem(QString());
            // The drawer types come from the model, so they must be loaded there before the form
            // is built.
            list->addItems(f.Editor == TSetupEditor::DrawerType ? m_model.DrawerTypes : choices);
            binding->Control = TRcptControl::TextList;
            control = list;
        } else if (f.Editor == TSetupEditor::Slider) {
            QSlider *slider = nullptr;
            line->addWidget(FieldsSlider(f, row, slider), 2);
            binding->Control = TRcptControl::Slider;
            control = slider;
        } else if (key->Kind == TKelvKind::TimeOfDay) {
            auto *time = new QTimeEdit(row);
            time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
            binding->Control = TRcptControl::Time;
            control = time;
        } else if (key->Kind == TKelvKind::Milliseconds || key->Kind == TKelvKind::Integer ||
                   key->Kind == TKelvKind::Colour || key->Kind == TKelvKind::CountText ||
                   (key->Kind == TKelvKind::Text && limits)) {
            binding->Control = TRcptControl::Number;
            control = spin(row);
        } else {
            auto *edit = new QLineEdit(row);
            binding->Control = TRcptControl::Edit;
            if (f.Editor == TSetupEditor::Password) edit->setEchoMode(QLineEdit::Password);
            if (f.Editor == TSetupEditor::Amount)
                connect(edit, &QLineEdit::editingFinished, this, [edit] {
                    if (edit->text().trimmed().isEmpty()) edit->setText(QStringLiteral("0"));
                });
            control = edit;
        }
        // The slider is already in the line inside its holder; adding it again would pull it out
        // of the grid and away from its end labels.
        if (binding->Control != TRcptControl::Slider) line->addWidget(control, 2);
        if (f.Editor == TSetupEditor::FilePicker) {
            auto *browse = new QToolButton(row);
            browse->setText(QStringLiteral("..."));
            // The cast holds only if the control is the line edit of the last branch, so a
            // FilePicker field must not have a kind, limits or choices that lead to another
            // control.
            auto *edit = static_cast<QLineEdit *>(control);
            // For a file picker, Choices holds the filter of the file dialog, not entries of a
            // list.
            const QString filter = QString::fromUtf8(f.Choices ? f.Choices : "All files (*.*)|*.*");
            connect(browse, &QToolButton::clicked, this, [this, edit, filter] { PickFile(edit, filter); });
            line->addWidget(browse);
        }
        if (QString::fromUtf8(f.Key) == QLatin1String("SCREEN_RESOLUTION_HEIGHT")) {
            auto *desktop = new QPushButton(QStringLiteral("Desktop"), row);
            desktop->setObjectName(QStringLiteral("Label65"));
            desktop->setAutoDefault(false);
            connect(desktop, &QPushButton::clicked, this, &Tfm_Rcpt::Label65Click);
            line->addWidget(desktop);
        }
        // The form watches this field through its own event filter. If the key's kind led to
        // another control, the cast gives null and no filter is installed.
        if (QString::fromUtf8(f.Key) == QLatin1String("EOS_SHIFT")) {
            m_shiftEdit = qobject_cast<QLineEdit *>(control);
            if (m_shiftEdit) m_shiftEdit->installEventFilter(this);
        }
    }
    control->setObjectName(name);
    binding->Widget = control;
    // Row is what gets enabled or disabled, so the caption, the warning and any button beside the
    // control follow the setting.
    binding->Row = row;

    // Uses clicked and activated, which only the user's action sends. Values set by
    // ModelToControls therefore do not start a rule, as toggled or currentIndexChanged could.
    if (FieldsRunsRule(QString::fromUtf8(f.Key))) {
        const QString section = QString::fromUtf8(f.Section), k = QString::fromUtf8(f.Key);
        if (auto *box = qobject_cast<QCheckBox *>(control))
            connect(box, &QCheckBox::clicked, this, [this, section, k] { RuleClicked(section, k); });
        if (auto *list = qobject_cast<QComboBox *>(control))
            connect(list, &QComboBox::activated, this, [this, section, k] { RuleClicked(section, k); });
    }
    // The control is filed under its name as written and the binding under the name in upper case;
    // Control() relies on both.
    m_controls.insert(name, control);
    m_bindings.insert(name.toUpper(), binding.get());
    m_bindingList.push_back(std::move(binding));
    return row;
}

// These controls have no binding. They are reachable through m_controls and m_files, and
// ModelToControls and ControlsToModel copy each one by hand, so a new field needs a line in both
// as well as here.
QWidget *Tfm_Rcpt::BuildSecondDisplayTab() {
    TFileControls &c = *m_files;
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    outer->addLayout(form);
    // Names the widget, files it for Control() and returns it, so it can be used directly as the
    // field of a form row.
    auto named = [this](QWidget *w, const char *key) {
        const QString name = QStringLiteral("SECOND_DISPLAY/") + QString::fromLatin1(key);
        w->setObjectName(name);
        m_controls.insert(name, w);
        return w;
    };
    // These helpers take the m_files pointer by reference and fill it in, so the pointer is set by
    // the same call that adds the row.
    auto box = [&](QCheckBox *&b, const char *caption, const char *key) {
        b = new QCheckBox(QString::fromUtf8(caption), page);
        form->addRow(named(b, key));
    };
    auto edit = [&](QLineEdit *&e, const char *caption, const char *key) {
        e = new QLineEdit(page);
        form->addRow(QString::fromUtf8(caption), named(e, key));
    };
    auto number = [&](QSpinBox *&s, const char *caption, const char *key, int low, int high) {
        s = new QSpinBox(page);
        s->setRange(low, high);
        form->addRow(QString::fromUtf8(caption), named(s, key));
    };
    auto sizes = [&](QComboBox *&l, const char *caption, const char *key) {
        // The sizes are texts, not numbers, like the setting; a stored size missing from this list
        // is added by FieldsChooseText.
        l = new QComboBox(page);
        l->addItems({"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"});
        form->addRow(QString::fromUtf8(caption), named(l, key));
    };
    // Colours use the whole int range, negative numbers included, because the spin box would
    // otherwise clamp a stored colour to its bounds and pass back the changed number.
    constexpr int lowColour = std::numeric_limits<int>::min() + 1, highColour = std::numeric_limits<int>::max();
    box(c.AutoStart, "Auto Start", "SD_AUTO_START");
    edit(c.VideoFolder, "Video Folder :", "DIRECTORY_VIDEO");
    edit(c.PictureFolder, "Picture Folder :", "DIRECTORY_PICTURE");
    // A stored 0 shows as 1 and a stored 90 as 60, and the number shown is what goes back to the
    // model.
    number(c.PictureInterval, "Picture Interval (Sec) :", "PICTURE_INTERVAL_TIME", 1, 60);
    c.NewsFile = new QLineEdit(page);
    auto *news = new QPushButton(QStringLiteral("News FileName :"), page);
    news->setObjectName(QStringLiteral("Label302"));
    news->setAutoDefault(false);
    connect(news, &QPushButton::clicked, this, &Tfm_Rcpt::Label302Click);
    form->addRow(news, named(c.NewsFile, "NEWS_FILENAME"));
    box(c.ViewDetail, "View Detail", "PANEL_VIEW_DETAIL");
    box(c.ViewVideo, "View Video", "PANEL_VIEW_VIDEO");
    box(c.ViewPicture, "View Picture", "PANEL_VIEW_PICTURE");
    box(c.ViewNews, "View News", "PANEL_VIEW_NEWS");
    box(c.ViewPhoto, "View Photo", "PANEL_VIEW_PHOTO");
    number(c.ColorVideo, "Video Colour :", "PANEL_COLOR_VIDEO", lowColour, highColour);
    number(c.ColorPicture, "Picture Colour :", "PANEL_COLOR_PICTURE", lowColour, highColour);
    number(c.ColorNews, "News Colour :", "PANEL_COLOR_NEWS", lowColour, highColour);
    number(c.ColorPhoto, "Photo Colour :", "PANEL_COLOR_PHOTO", lowColour, highColour);
    edit(c.NewsFont, "News Font :", "PANEL_NEWS_FONTSTYLE");
    sizes(c.NewsFontSize, "News Font Size :", "PANEL_NEWS_FONTSIZE");
    number(c.NewsFontColor, "News Font Colour :", "PANEL_NEWS_FONTCOLOR", lowColour, highColour);
    edit(c.DetailFont, "Detail Font :", "PANEL_DETAIL_FONTSTYLE");
    sizes(c.DetailFontSize, "Detail Font Size :", "PANEL_DETAIL_FONTSIZE");
    number(c.DetailFontColor, "Detail Font Colour :", "PANEL_DETAIL_FONTCOLOR", lowColour, highColour);
    outer->addStretch();
    return page;
}

// Builds the two currency groups side by side. Like the second screen's controls they have no
// binding and are copied by hand through m_files.
QWidget *Tfm_Rcpt::BuildDeclarationPanel() {
    auto *panel = new QWidget;
    auto *row = new QHBoxLayout(panel);
    for (int i = 0; i < 2; ++i) {
        TFileControls::TCurrency &c = m_files->Currency[size_t(i)];
        // The section counts from 1 but the caption from 2: i = 0 is CURRENCY1 with the caption
        // "Currency Code 2", and i = 1 is CURRENCY2 with "Currency Code 3".
        const QString section = QStringLiteral("CURRENCY%1/").arg(i + 1);
        auto *group = new QGroupBox(panel);
        auto *column = new QVBoxLayout(group);
        auto *head = new QHBoxLayout;
        c.Enabled = new QCheckBox(QStringLiteral("Currency Code %1").arg(i + 2), group);
        c.Code = new QLineEdit(group);
        c.Code->setMaxLength(20);
        head->addWidget(c.Enabled);
        head->addWidget(c.Code);
        column->addLayout(head);
        // One holder for all the notes, so ShowEnabledStates can switch them together. The tick
        // box stays outside it and can still be clicked when the rest is off.
        c.Notes = new QWidget(group);
        auto *grid = new QGridLayout(c.Notes);
        grid->addWidget(new QLabel(QStringLiteral("Description"), c.Notes), 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Amount"), c.Notes), 0, 2);
        for (int n = 0; n < TEosCurrencySettings::Notes; ++n) {
            // Row 0 holds the headings, so note n sits in row n + 1, the same number that ends its
            // caption and its key.
            grid->addWidget(new QLabel(QStringLiteral("Money Note %1").arg(n + 1), c.Notes), n + 1, 0);
            c.Desc[size_t(n)] = new QLineEdit(c.Notes);
            c.Amt[size_t(n)] = new QLineEdit(c.Notes);
            for (QLineEdit *e : {c.Desc[size_t(n)], c.Amt[size_t(n)]}) e->setMaxLength(20);
            grid->addWidget(c.Desc[size_t(n)], n + 1, 1);
            grid->addWidget(c.Amt[size_t(n)], n + 1, 2);
            c.Desc[size_t(n)]->setObjectName(section + QStringLiteral("EOS_CURRENCY_NOTE_DESC%1").arg(n + 1));
            c.Amt[size_t(n)]->setObjectName(section + QStringLiteral("EOS_CURRENCY_NOTE_AMT%1").arg(n + 1));
            m_controls.insert(c.Desc[size_t(n)]->objectName(), c.Desc[size_t(n)]);
            m_controls.insert(c.Amt[size_t(n)]->objectName(), c.Amt[size_t(n)]);
        }
        column->addWidget(c.Notes);
        c.Enabled->setObjectName(section + QStringLiteral("ENABLE_EOS_CURRENCY"));
        c.Code->setObjectName(section + QStringLiteral("EOS_CURRENCY_CODE"));
        m_controls.insert(c.Enabled->objectName(), c.Enabled);
        m_controls.insert(c.Code->objectName(), c.Code);
        // Sends the section "CURRENCY" without a number and no key, which RuleClicked tests before
        // any key. One rule serves both groups.
        connect(c.Enabled, &QCheckBox::clicked, this, [this] { RuleClicked(QStringLiteral("CURRENCY"), QString()); });
        row->addWidget(group);
    }
    return panel;
}

Tfm_Rcpt::TBinding *Tfm_Rcpt::Binding(const QString &section, const QString &key) const {
    // Ignores case, as the hash holds names in upper case. Null when the setting has no binding,
    // which is so for the second screen and the currencies.
    return m_bindings.value((section + QLatin1Char('/') + key).toUpper());
}

QWidget *Tfm_Rcpt::Control(const QString &name) const {
    // Tries the name as written first. The fallback through the bindings ignores case but knows
    // only the settings of the page table, so names under SECOND_DISPLAY and CURRENCY1 or
    // CURRENCY2 must match exactly.
    if (QWidget *w = m_controls.value(name)) return w;
    const TBinding *b = m_bindings.value(name.toUpper());
    return b ? b->Widget : nullptr;
}

const TPosSetupModel &Tfm_Rcpt::Model() {
    // While m_loading is set the controls may hold only part of the new values, and reading them
    // would overwrite the model with old ones.
    if (!m_loading) ControlsToModel();
    return m_model;
}

// Fills every control from the model and is the counterpart of ControlsToModel: a control kind
// handled in one needs its case in the other, with the same conversion. Edits not yet in the model
// are lost, so RuleClicked calls ControlsToModel first.
void Tfm_Rcpt::ModelToControls() {
    for (const auto &b : m_bindingList) {
        const QString s = b->Section(), k = b->Name();
        const QString v = m_model.Value(s, k);
        QWidget *w = b->Widget;
        // Keeps the widget silent while it is set, so nothing connected to its change signals runs
        // in the middle of the loading.
        const QSignalBlocker block(w);
        switch (b->Control) {
        case TRcptControl::Box: static_cast<QCheckBox *>(w)->setChecked(m_model.Ticked(s, k)); break;
        case TRcptControl::Memo:
            // The model separates lines with "\r\n" and the text widget with "\n". ControlsToModel
            // turns them back, so the text comes through the round trip unchanged.
            static_cast<QPlainTextEdit *>(w)->setPlainText(
                QString(v).replace(QLatin1String("\r\n"), QLatin1String("\n")));
            break;
        case TRcptControl::Lines:
            static_cast<QPlainTextEdit *>(w)->setPlainText(m_model.RemarkLines.join(QLatin1Char('\n')));
            break;
        case TRcptControl::IndexList: {
            bool ok = false;
            const int at = v.toInt(&ok);
            auto *list = static_cast<QComboBox *>(w);
            // Text that is no number, or a position outside the list, selects nothing: with five
            // entries, "4" picks the last and "5" leaves the list blank.
            list->setCurrentIndex(ok && at >= 0 && at < list->count() ? at : -1);
            break;
        }
        case TRcptControl::TextList: FieldsChooseText(static_cast<QComboBox *>(w), v); break;
        case TRcptControl::Time:
            // The display format and ControlsToModel use the same pattern, so a time such as
            // "08:30:00" is read back as it was stored.
            static_cast<QTimeEdit *>(w)->setTime(QTime::fromString(v, QStringLiteral("HH:mm:ss")));
            break;
        // Text that is no number counts as 0, and the spin box then moves the value into its
        // range.
        case TRcptControl::Number: static_cast<QSpinBox *>(w)->setValue(v.toInt()); break;
        case TRcptControl::Slider: static_cast<QSlider *>(w)->setValue(v.toInt()); break;
        case TRcptControl::Edit: static_cast<QLineEdit *>(w)->setText(v); break;
        }
    }
    // The box texts follow their ticks, so they are refreshed once all ticks are set.
    ShowMsrMaskSections();

    const TEosDeclarationSettings &d = m_model.Declaration;
    for (int i = 0; i < 2; ++i) {
        const TEosCurrencySettings &s = i == 0 ? d.Currency1 : d.Currency2;
        TFileControls::TCurrency &c = m_files->Currency[size_t(i)];
        // No blocker is needed here: the rule hangs on clicked, which setChecked does not send.
        c.Enabled->setChecked(s.Enabled);
        c.Code->setText(s.Code);
        for (size_t n = 0; n < size_t(TEosCurrencySettings::Notes); ++n) {
            c.Desc[n]->setText(s.NoteDesc[n]);
            c.Amt[n]->setText(s.NoteAmt[n]);
        }
    }
    const devices::TSecondDisplaySetup &sd = m_model.SecondDisplay;
    TFileControls &c = *m_files;
    c.AutoStart->setChecked(sd.AutoStart);
    c.VideoFolder->setText(sd.VideoFolder);
    c.PictureFolder->setText(sd.PictureFolder);
    c.PictureInterval->setValue(sd.PictureIntervalSeconds);
    c.NewsFile->setText(sd.NewsFile);
    c.ViewDetail->setChecked(sd.ViewDetail);
    c.ViewVideo->setChecked(sd.ViewVideo);
    c.ViewPicture->setChecked(sd.ViewPicture);
    c.ViewNews->setChecked(sd.ViewNews);
    c.ViewPhoto->setChecked(sd.ViewPhoto);
    c.ColorVideo->setValue(sd.ColorVideo);
    c.ColorPicture->setValue(sd.ColorPicture);
    c.ColorNews->setValue(sd.ColorNews);
    c.ColorPhoto->setValue(sd.ColorPhoto);
    c.NewsFont->setText(sd.NewsFont);
    FieldsChooseText(c.NewsFontSize, sd.NewsFontSize);
    c.NewsFontColor->setValue(sd.NewsFontColor);
    c.DetailFont->setText(sd.DetailFont);
    FieldsChooseText(c.DetailFontSize, sd.DetailFontSize);
    c.DetailFontColor->setValue(sd.DetailFontColor);
}

// Reads every bound control, the disabled and hidden ones included, so a setting that is switched
// off keeps its value. Settings that have no control keep what the model already holds.
void Tfm_Rcpt::ControlsToModel() {
    for (const auto &b : m_bindingList) {
        const QString s = b->Section(), k = b->Name();
        QWidget *w = b->Widget;
        switch (b->Control) {
        case TRcptControl::Box: m_model.SetTicked(s, k, static_cast<QCheckBox *>(w)->isChecked()); break;
        case TRcptControl::Memo:
            m_model.SetValue(
                s, k,
                static_cast<QPlainTextEdit *>(w)->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")));
            break;
        case TRcptControl::Lines: {
            const QString text = static_cast<QPlainTextEdit *>(w)->toPlainText();
            // Splitting an empty text would give one empty line, so an emptied box is turned into
            // an empty list. "A\nB" gives two lines.
            m_model.RemarkLines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
            break;
        }
        case TRcptControl::IndexList:
            // Stores the position, counted from 0, where TextList below stores the text of the
            // entry.
            m_model.SetValue(s, k, QString::number(static_cast<QComboBox *>(w)->currentIndex()));
            break;
        case TRcptControl::TextList: m_model.SetValue(s, k, static_cast<QComboBox *>(w)->currentText()); break;
        case TRcptControl::Time:
            m_model.SetValue(s, k, static_cast<QTimeEdit *>(w)->time().toString(QStringLiteral("HH:mm:ss")));
            break;
        case TRcptControl::Number: m_model.SetValue(s, k, QString::number(static_cast<QSpinBox *>(w)->value())); break;
        case TRcptControl::Slider: m_model.SetValue(s, k, QString::number(static_cast<QSlider *>(w)->value())); break;
        case TRcptControl::Edit: m_model.SetValue(s, k, static_cast<QLineEdit *>(w)->text()); break;
        }
    }
    // A reference, so the values go straight into the model; the same holds for the second screen
    // below.
    TEosDeclarationSettings &d = m_model.Declaration;
    for (int i = 0; i < 2; ++i) {
        TEosCurrencySettings &s = i == 0 ? d.Currency1 : d.Currency2;
        const TFileControls::TCurrency &c = m_files->Currency[size_t(i)];
        s.Enabled = c.Enabled->isChecked();
        s.Code = c.Code->text();
        for (size_t n = 0; n < size_t(TEosCurrencySettings::Notes); ++n) {
            s.NoteDesc[n] = c.Desc[n]->text();
            s.NoteAmt[n] = c.Amt[n]->text();
        }
    }
    devices::TSecondDisplaySetup &sd = m_model.SecondDisplay;
    const TFileControls &c = *m_files;
    sd.AutoStart = c.AutoStart->isChecked();
    sd.VideoFolder = c.VideoFolder->text();
    sd.PictureFolder = c.PictureFolder->text();
    sd.PictureIntervalSeconds = c.PictureInterval->value();
    sd.NewsFile = c.NewsFile->text();
    sd.ViewDetail = c.ViewDetail->isChecked();
    sd.ViewVideo = c.ViewVideo->isChecked();
    sd.ViewPicture = c.ViewPicture->isChecked();
    sd.ViewNews = c.ViewNews->isChecked();
    sd.ViewPhoto = c.ViewPhoto->isChecked();
    sd.ColorVideo = c.ColorVideo->value();
    sd.ColorPicture = c.ColorPicture->value();
    sd.ColorNews = c.ColorNews->value();
    sd.ColorPhoto = c.ColorPhoto->value();
    sd.NewsFont = c.NewsFont->text();
    sd.NewsFontSize = c.NewsFontSize->currentText();
    sd.NewsFontColor = c.NewsFontColor->value();
    sd.DetailFont = c.DetailFont->text();
    sd.DetailFontSize = c.DetailFontSize->currentText();
    sd.DetailFontColor = c.DetailFontColor->value();
}

void Tfm_Rcpt::ShowMsrMaskSections() {
    // "XXXX" for a masked group of the card number, "9999" for one shown.
    for (QCheckBox *box : m_maskBoxes) box->setText(box->isChecked() ? QStringLiteral("XXXX") : QStringLiteral("9999"));
}

// Sets what can be used from the model alone, so the model must be up to date before the call;
// RuleClicked calls this after its rule has run.
void Tfm_Rcpt::ShowEnabledStates() {
    const bool live = m_model.AreaEnabled(TSetupArea::GavoLivePanel);
    for (const auto &b : m_bindingList) {
        if (b->Row == b->Widget) continue; // the hidden mask boxes
        bool on = m_model.Enabled(b->Section(), b->Name());
        // A live-data option needs both its own rule and the panel: with the panel off it is
        // disabled even if the model enables the option itself. The section is checked because the
        // helper looks only at the key.
        if (FieldsInLivePanel(b->Name()) && b->Section() == QLatin1String("SEND_MAIL")) on = on && live;
        b->Row->setEnabled(on);
    }
    // The page pointer starts as null and is tested, while m_functionKeys and m_files are used
    // untested below and must exist before this runs.
    if (m_birPage) m_birPage->setEnabled(m_model.AreaEnabled(TSetupArea::BirReceiptPanel));
    m_functionKeys->SetBirShown(m_model.AreaEnabled(TSetupArea::BirShortcutPanel));
    m_functionKeys->SetStockOrderShown(m_model.AreaEnabled(TSetupArea::SearchByOrderPanel));
    // Only the code and the notes are switched. The group's tick box stays usable, as it is the
    // way to turn the currency on again.
    m_files->Currency[0].Code->setEnabled(m_model.AreaEnabled(TSetupArea::Currency1Panel));
    m_files->Currency[0].Notes->setEnabled(m_model.AreaEnabled(TSetupArea::Currency1Panel));
    m_files->Currency[1].Code->setEnabled(m_model.AreaEnabled(TSetupArea::Currency2Panel));
    m_files->Currency[1].Notes->setEnabled(m_model.AreaEnabled(TSetupArea::Currency2Panel));
    ShowPageTabs();
}

// Takes a click through the model: controls to model, the one rule that fits, then model to
// controls and the enabled states. A rule can thus change any other setting and the form shows it,
// without the rule knowing the widgets.
void Tfm_Rcpt::RuleClicked(const QString &section, const QString &key) {
    // Stops a rule from starting another while the controls are being refilled.
    if (m_loading) return;
    m_loading = true;
    // Has to come before the rule, which would otherwise see the values from before the click. It
    // also saves the user's other edits, since ModelToControls rewrites every field at the end.
    ControlsToModel();
    TPosSetupModel &m = m_model;
    const QString k = key.toUpper();
    if (section == QLatin1String("CURRENCY")) {
        TPosSetup::CurrencyRule(m);
    } else if (k == QLatin1String("ENABLE_BIR")) {
        TPosSetup::BirRule(m);
    } else if (k == QLatin1String("ENABLE_MULTI_CURRENCY_CHANGE")) {
        TPosSetup::MultiCurrencyRule(m);
    } else if (k == QLatin1String("ENABLE_ORDER_PURCHASE")) {
        TPosSetup::OrderPurchaseRule(m, true);
    } else if (k == QLatin1String("TAX_EXEMPT_ZONE")) {
        TPosSetup::TaxExemptZoneRule(m, true);
    } else if (k == QLatin1String("CALCULATE_PWP")) {
        TPosSetup::CalculatePwpRule(m, true);
    } else if (k == QLatin1String("NEW_SALES_DISC")) {
        // This rule and GavoLiveRule are called on m_setup, the form's own setup object; the
        // others are static and get by with the model.
        m_setup.NewSalesDiscRule(m);
    } else if (k == QLatin1String("PRINT TOTAL SAVING ON RECEIPT") || k == QLatin1String("SHOW DISC% ON RECEIPT")) {
        TPosSetup::TotalSavingRule(m);
    } else if (k == QLatin1String("AUTO_EOD_AFTER_EOS")) {
        TPosSetup::AutoEodRule(m);
    } else if (k.startsWith(QLatin1String("CRM_INTEGRATION_"))) {
        // The last character is the number: "CRM_INTEGRATION_3" passes 3. This works for single
        // digits only.
        TPosSetup::CrmRule(m, k.right(1).toInt());
    } else if (k == QLatin1String("MIRBLE_VOUCHER_CUSTOMERID")) {
        TPosSetup::VoucherMemberRule(m);
    } else if (k == QLatin1String("EXECUTE BATCH AFTER EOD")) {
        TPosSetup::BatchAfterEodRule(m);
    } else if (k == QLatin1String("ENABLE_GAVO_LIVE") || k == QLatin1String("ENABLE_GAVO_LIVE_LOGFILE")) {
        m_setup.GavoLiveRule(m);
    } else if (k.startsWith(QLatin1String("DRAWER")) && k.endsWith(QLatin1String(" TYPE"))) {
        // The number stands right after the six letters of DRAWER: "DRAWER2 TYPE" passes 2.
        TPosSetup::DrawerTypeRule(m, k.mid(6, 1).toInt());
    }
    // Runs for every click, also when no branch matched, and before the enabled states, so the
    // controls already show what the rule changed.
    ModelToControls();
    ShowEnabledStates();
    // Cleared last, after which clicks run rules again and Model() reads the controls again.
    m_loading = false;
}
