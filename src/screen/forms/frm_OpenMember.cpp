/*
 * Records an open member on the sale header from a swiped card or from a typed code and name. The
 * header fields are the working copy: typing and accepted cards are stored there at once,
 * ShowHeader copies them back to the edits, and OK checks the header's code rather than the edit's
 * text. The card format is read from the ini file when the dialog opens and is used both for
 * reading a swipe and for the check at OK. Changes stay in the header's edit state, as nothing
 * here posts or cancels them.
 */
#include "screen/forms/frm_OpenMember.h"

#include "platform/clock/Clock.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/UiService.h"
#include "sale/dm_KElv.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

const char *const kType = "SALES_OPENMEMB_TYPE";
const char *const kCode = "SALES_OPENMEMB_CODE";
const char *const kName = "SALES_OPENMEMB_NAME";

bool IsEnter(const QKeyEvent *key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

// Keeps a typed edit in upper case without moving the cursor.
void UpperCaseEdit(QLineEdit *edit) {
    // textEdited is emitted for typing but not for setText, so the correction below does not call
    // this handler again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString upper = text.toUpper();
        if (upper == text) return;
        const int at = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(at);
    });
}

// The longest value a header field takes: the card's limit, or the column's
// when that is shorter.
int FieldLimit(TDataSet &header, const char *field, int cardLimit) {
    const int size = header.FieldByName(field)->Size();
    // A column that reports no size leaves the card's limit in force: with a card limit of 30, a
    // size of 20 gives 20 and a size of 0 gives 30.
    return size > 0 ? qMin(size, cardLimit) : cardLimit;
}

} // namespace

TfrmOpenMember::TfrmOpenMember(QWidget *parent, TdmKELV &sale, const QString &openMembIni)
    : TTouchDialog(parent, QStringLiteral("frmOpenMember"), QStringLiteral("Open Member")), m_sale(sale),
      m_header(sale.tblSales), m_iniPath(openMembIni) {
    auto *form = new QFormLayout;
    cedAmount = new QLineEdit(this);
    cedAmount->setObjectName(QStringLiteral("cedAmount"));
    // Keeps the swiped card data from being readable on the screen.
    cedAmount->setEchoMode(QLineEdit::Password);
    cedAmount->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Swipe Card"), cedAmount);
    edType = new QLineEdit(this);
    edType->setObjectName(QStringLiteral("edType"));
    edType->setEnabled(false);
    form->addRow(QStringLiteral("Card Type"), edType);
    edCode = new QLineEdit(this);
    edCode->setObjectName(QStringLiteral("edCode"));
    edCode->setMaxLength(FieldLimit(m_header, kCode, screen::kOpenMemberCodeLength));
    form->addRow(QStringLiteral("Code No."), edCode);
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(FieldLimit(m_header, kName, screen::kOpenMemberNameLength));
    form->addRow(QStringLiteral("Card Name"), edName);
    Body()->addLayout(form);

    pnlClear = new QPushButton(QStringLiteral("Clear\nF12"), this);
    pnlClear->setObjectName(QStringLiteral("pnlClear"));
    pnlClear->setFocusPolicy(Qt::NoFocus);
    // An auto-default button in a dialog can be pressed by Enter, which here would wipe the
    // member.
    pnlClear->setAutoDefault(false);
    pnlClear->setMinimumHeight(pnlOK ? pnlOK->minimumHeight() : 0);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(pnlClear);
    Body()->addLayout(row);
    connect(pnlClear, &QPushButton::clicked, this, [this] { Clear(); });

    // Connected before the Store handlers below. Qt calls slots in the order of connection, so
    // Store reads the text already in upper case.
    UpperCaseEdit(edCode);
    UpperCaseEdit(edName);
    connect(edCode, &QLineEdit::textEdited, this, [this] { Store(kCode, edCode->text()); });
    connect(edName, &QLineEdit::textEdited, this, [this] { Store(kName, edName->text()); });
    for (QLineEdit *e : {cedAmount, edCode, edName}) e->installEventFilter(this);

    // The format of the default card kind names the card type of the sale.
    const TIniFile ini(m_iniPath);
    const QString section = screen::OpenMemberFormatName(ini);
    // Puts the header into edit state as soon as the dialog opens, even if no card follows;
    // OkClicked blanks the type again when there is no code.
    Store(kType, section.toUpper());
    m_format = screen::LoadOpenMemberFormat(ini, section);
    // Needs the loaded format, since the number of tracks comes from it.
    m_tracks = screen::TTrackCounter(m_format.TrackCount);
    ShowHeader();
    cedAmount->setFocus();
}

TfrmOpenMember::~TfrmOpenMember() = default;

// A field can be set only while the record is being edited or inserted, so editing is started when
// needed and a running edit is left alone.
void TfrmOpenMember::Store(const char *field, const QString &value) {
    if (m_header.State() != TDataSetState::dsEdit && m_header.State() != TDataSetState::dsInsert) m_header.Edit();
    m_header.FieldByName(field)->SetAsString(value);
}

// setText does not emit textEdited, so filling the edits does not write back to the header.
void TfrmOpenMember::ShowHeader() {
    edType->setText(m_header.FieldByName(kType)->AsString());
    edCode->setText(m_header.FieldByName(kCode)->AsString());
    edName->setText(m_header.FieldByName(kName)->AsString());
}

// The card type is kept, ready for the next card.
void TfrmOpenMember::Clear() {
    Store(kCode, QString());
    Store(kName, QString());
    ShowHeader();
}

// A refused card leaves the header as it was, so that OK cannot keep the
// number of a card that failed its check.
void TfrmOpenMember::CardEntered() {
    const QString text = cedAmount->text();
    // Emptied before anything else, so the next line from the reader starts in an empty field.
    cedAmount->clear();
    // A card can arrive as several lines, one for each track. Only the line that starts a card is
    // read; the others are just counted.
    if (!m_tracks.StartsCard()) {
        m_tracks.FurtherLine();
        return;
    }
    screen::TOpenMemberCard card = screen::ReadOpenMemberCard(m_format, text, Clock::Today());
    const int codeLimit = FieldLimit(m_header, kCode, screen::kOpenMemberCodeLength);
    // A code too long for the field is refused, because a shortened one would be a different
    // number. With a limit of 20, a code of 21 characters fails, while a long name is merely cut.
    if (card.Accepted && card.Code.size() > codeLimit) {
        card.Accepted = false;
        card.Error = QStringLiteral("Card No. longer than %1 characters !\n\r").arg(codeLimit) + card.Code;
    }
    if (!card.Accepted) {
        ui::ShowError(card.Error);
        cedAmount->setFocus();
        return;
    }
    Store(kCode, card.Code);
    Store(kName, card.Name.left(FieldLimit(m_header, kName, screen::kOpenMemberNameLength)));
    ShowHeader();
    m_tracks.CardAccepted();
}

void TfrmOpenMember::OkClicked() {
    // Done first, so that after a refusal the next swipe goes into the card field.
    cedAmount->setFocus();
    const QString code = m_header.FieldByName(kCode)->AsString();
    // No code means no member: the type is blanked and the dialog still closes as accepted,
    // without the format's check.
    if (code.isEmpty()) {
        Store(kType, QString());
        accept();
        return;
    }
    const QString problem = screen::OpenMemberOkProblem(m_format, code);
    if (!problem.isEmpty()) {
        ui::ShowError(problem);
        return;
    }
    accept();
}

bool TfrmOpenMember::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress) return TTouchDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // In the swipe field F12 clears, and Enter depends on the content: with text it ends a card
    // line, empty it means OK. Other keys return false and reach the edit as usual.
    if (watched == cedAmount) {
        if (key->key() == Qt::Key_F12) {
            Clear();
            return true;
        }
        if (!IsEnter(key)) return false;
        if (cedAmount->text().isEmpty())
            OkClicked();
        else
            CardEntered();
        return true;
    }
    // Enter walks from code to name and then to OK. Returning true stops the key here, so the
    // dialog does not act on the same Enter.
    if (IsEnter(key) && watched == edCode) {
        edName->setFocus();
        return true;
    }
    if (IsEnter(key) && watched == edName) {
        OkClicked();
        return true;
    }
    return TTouchDialog::eventFilter(watched, event);
}
