#pragma once
// The pieces the POS setup form's files share: how a control stands for its
// setting, and the controls of the two side files.
#include "setup/forms/dlg_POSSetup.h"
#include "shell/KelvKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeEdit>

struct Tfm_Rcpt::TBinding {
    enum class TControl {
        Box,       // flags, T/F flags, a box on an integer
        Memo,      // multi-line text, lines joined with CR LF
        Lines,     // the numbered remark lines
        IndexList, // a choice list whose position is stored
        TextList,  // a choice list whose text is stored
        Time,      // "hh:mm:ss"
        Number,    // a spin box whose number is stored
        Slider,    // a slider whose position is stored
        Edit,      // a line edit
    };
    const TSetupField *Field = nullptr;
    const TKelvKey *Key = nullptr;
    TControl Control = TControl::Edit;
    QWidget *Widget = nullptr; // the control
    QWidget *Row = nullptr;    // the control with its caption and buttons
    QString Section() const { return QString::fromUtf8(Field->Section); }
    QString Name() const { return QString::fromUtf8(Field->Key); }
};

struct Tfm_Rcpt::TPageView {
    TSetupGroup Group;
    QString Panel; // the menu panel's caption
    QPushButton *PanelButton = nullptr;
    QWidget *Page = nullptr;
    QStackedWidget *Stack = nullptr;
};

struct Tfm_Rcpt::TFileControls {
    struct TCurrency {
        QCheckBox *Enabled = nullptr;
        QLineEdit *Code = nullptr;
        QWidget *Notes = nullptr;
        std::array<QLineEdit *, TEosCurrencySettings::Notes> Desc{}, Amt{};
    };
    std::array<TCurrency, 2> Currency;

    QCheckBox *AutoStart = nullptr, *ViewDetail = nullptr, *ViewVideo = nullptr, *ViewPicture = nullptr,
              *ViewNews = nullptr, *ViewPhoto = nullptr;
    QLineEdit *VideoFolder = nullptr, *PictureFolder = nullptr, *NewsFile = nullptr, *NewsFont = nullptr,
              *DetailFont = nullptr;
    QSpinBox *PictureInterval = nullptr, *ColorVideo = nullptr, *ColorPicture = nullptr, *ColorNews = nullptr,
             *ColorPhoto = nullptr, *NewsFontColor = nullptr, *DetailFontColor = nullptr;
    QComboBox *NewsFontSize = nullptr, *DetailFontSize = nullptr;
};
