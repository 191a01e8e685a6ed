#pragma once
// The POS setup form: six groups of pages chosen by the icons above them,
// each with its column of menu panels, one control per setting laid out
// from the page table (setup/SetupPages.h), named "<SECTION>/<KEY>" after
// the setting it edits. The values, the option rules, the checks and the
// save are the setup's (setup/PosSetup.h); the form shows them and passes
// the user's changes on.
#include "setup/PosSetup.h"
#include "setup/SetupPages.h"
#include "setup/SettingsFileSave.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <array>
#include <memory>

class QAbstractButton;
class QEvent;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QWidget;
class TFunctionKeyPages;
struct TTillContext;

class Tfm_Rcpt : public QDialog {
    Q_OBJECT
public:
    // Loads every settings file; the till's front POS database takes the
    // pay-code descriptions, its application database offers the shifts.
    explicit Tfm_Rcpt(const TTillContext &till, QWidget *parent = nullptr);
    ~Tfm_Rcpt() override;

    // The OK saved the settings.
    bool Saved() const { return m_saved; }

    // Opens the news file of the second screen beside the setup (given the
    // file as its one argument).
    static QString FileViewerProgram;

    // The control of a setting ("SECTION/KEY"; the second screen's
    // "SECOND_DISPLAY/KEY", the declaration's "CURRENCY1/KEY"), or null.
    QWidget *Control(const QString &name) const;
    // The values as the controls now hold them.
    const TPosSetupModel &Model();

    // The six icons: each shows its group on the page its menu last chose.
    QAbstractButton *GroupIcon(TSetupGroup group) const;
    void ImageReceiptClick(TSetupGroup group);
    // A menu panel of the group shown: its page comes up. False when the
    // group has no such panel.
    bool MenuPanelClick(const QString &caption);
    // The page on top of the group shown and the group shown.
    QString CurrentPage() const;
    TSetupGroup CurrentGroup() const { return m_group; }
    // A tab of a page ("BIR Receipt Setup" beside "Receipt Setup") offered.
    bool TabOffered(const QString &page, const QString &tab) const;

    void bbtnokClick();

    // The form's own pieces (dlg_POSSetup_Parts.h).
    struct TPageView;
    struct TBinding;
    struct TFileControls;

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Layout (dlg_POSSetup_Layout.cpp).
    void BuildForm();
    QWidget *BuildGroup(TSetupGroup group);
    QWidget *BuildFieldsPage(std::span<const TSetupField> fields);
    // A page whose content scrolls, with room under it for panels.
    QWidget *ScrolledPage(QWidget *inner);
    QWidget *BuildField(const TSetupField &field, QWidget *parent);
    QWidget *BuildSecondDisplayTab();
    QWidget *BuildDeclarationPanel();
    QWidget *BuildPrinterButtons();
    // The device tests, outside programs and editors of a page
    // (dlg_POSSetup_Actions.cpp), or null.
    QWidget *BuildPageButtons(const QString &page);

    // Values (dlg_POSSetup_Values.cpp).
    void ModelToControls();
    void ControlsToModel();
    void ShowEnabledStates();
    void RuleClicked(const QString &section, const QString &key);
    void ShowPageTabs();
    void ShowMsrMaskSections();
    TBinding *Binding(const QString &section, const QString &key) const;

    // Small actions.
    void PickFile(QLineEdit *edit, const QString &filter);
    void LookUpShift(QLineEdit *edit);
    void Label65Click();
    void Label302Click();

    const TTillContext &m_till;
    TDiskSettingsFiles m_disk;
    TPosSetup m_setup;
    TPosSetupModel m_model;
    std::unique_ptr<TFunctionKeyPages> m_functionKeys;

    QHash<QString, TBinding *> m_bindings; // by "SECTION/KEY"
    std::vector<std::unique_ptr<TBinding>> m_bindingList;
    QHash<QString, QWidget *> m_controls; // every named control

    std::array<QAbstractButton *, 6> m_icons{};
    std::array<QWidget *, 6> m_groupViews{};
    std::vector<std::unique_ptr<TPageView>> m_pageViews;
    QStackedWidget *m_groups = nullptr;
    TSetupGroup m_group = TSetupGroup::PosReceipt;
    QTabWidget *m_receiptTabs = nullptr, *m_optionTabs = nullptr;
    QWidget *m_birPage = nullptr, *m_multiCurrencyPage = nullptr;
    std::unique_ptr<TFileControls> m_files; // declaration and second display
    QList<QCheckBox *> m_maskBoxes;
    QLineEdit *m_shiftEdit = nullptr;
    bool m_loading = false;
    bool m_saved = false;
};

// The setup over the main menu, with the till's modules: true when its OK
// saved the settings.
bool ExecPosSetup(const TTillContext &till, QWidget *menu);
