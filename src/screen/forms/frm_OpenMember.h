#pragma once
// The open member of the sale: a card swiped (or keyed) into the card edit
// is read by the card format of OpenMemb.ini into the sale header's card
// type, number and holder's name; the number and name may also be typed.
// The form edits the header in place: the caller keeps the three fields and
// puts them back unless the form closes with OK.
#include "screen/OpenMemberCard.h"
#include "platform/forms/TouchDialog.h"

class QLineEdit;
class QPushButton;
class TDataSet;
class TdmKELV;

class TfrmOpenMember : public TTouchDialog {
    Q_OBJECT
public:
    // openMembIni: the card formats; sale: its header is in edit.
    TfrmOpenMember(QWidget *parent, TdmKELV &sale, const QString &openMembIni);
    ~TfrmOpenMember() override;

    QLineEdit *cedAmount = nullptr; // "Swipe Card"
    QLineEdit *edType = nullptr, *edCode = nullptr, *edName = nullptr;
    QPushButton *pnlClear = nullptr;

    // The track counter of the swipe being read.
    const screen::TTrackCounter &Tracks() const { return m_tracks; }

    void OkClicked() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CardEntered();
    void Clear();
    void ShowHeader();
    void Store(const char *field, const QString &value);

    TdmKELV &m_sale;
    TDataSet &m_header;
    QString m_iniPath;
    screen::TOpenMemberFormat m_format;
    screen::TTrackCounter m_tracks{1};
};
