// The Edit Movie Link dialog's handlers.
#include "movielist/formedit.h"

#include "widgets/usercommand.h"

#include "widgets/imageex.h"
#include "widgets/picturedecode.h"
#include "model/displaytext.h"
#include "model/timetext.h"
#include "playback/playercontrol.h"
#include "movielist/picturedialog.h"
#include "movielist/timeedit.h"
#include "widgets/messagebox.h"
#include "widgets/waitcursor.h"
#include "strings/stringcontainer.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>

namespace {
// Text that is no valid time counts as 0, just like a time of zero; callers that must tell them
// apart ask the edit's Entry().
double timeOf(const TTimeEdit* edit)
{
    return StrToTimeDef(edit->EditText(), 0);
}
} // namespace

TFormEdit::TFormEdit(PlayerControl* player, std::function<int()> entryToEdit, QWidget* parent)
    : QDialog(parent)
    , player_(player)
    , entryToEdit_(std::move(entryToEdit))
{
    // The controls must exist before they are connected, translated and measured.
    createControls();
    bindEvents();
    FormCreate();
}

void TFormEdit::bindEvents()
{
    connect(CheckBoxSelection, &QCheckBox::toggled, this, UserCommand(this, [this] { CheckBoxSelectionClick(); }));
    connect(ButtonClear, &QPushButton::clicked, this, UserCommand(this, [this] { ButtonClearClick(); }));
    connect(ButtonImage, &QPushButton::clicked, this, UserCommand(this, [this] { ButtonImageClick(); }));
    connect(SpeedButtonStart, &QToolButton::clicked, this, UserCommand(this, [this] { SpeedButtonStartClick(); }));
    connect(SpeedButtonStop, &QToolButton::clicked, this, UserCommand(this, [this] { SpeedButtonStopClick(); }));
    connect(EditStart, &TTimeEdit::altEnterPressed, this, UserCommand(this, [this] { EditStartKeyDown(); }));
    connect(EditStop, &TTimeEdit::altEnterPressed, this, UserCommand(this, [this] { EditStopKeyDown(); }));
    connect(EditStart, &TTimeEdit::exited, this, UserCommand(this, [this] { leaveTimeEdit(EditStart); }));
    connect(EditStop, &TTimeEdit::exited, this, UserCommand(this, [this] { leaveTimeEdit(EditStop); }));
    connect(ButtonOK, &QPushButton::clicked, this, UserCommand(this, [this] { ButtonOKClick(); }));
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormEdit::FormCreate()
{
    // The texts are translated first, because the widths set below depend on them.
    TranslateWindow(this);
    for (QLabel* l : findChildren<QLabel*>())
        l->adjustSize();
    fitWidth(CheckBoxSelection);
    fitControlsToTexts();
}

void TFormEdit::showEvent(QShowEvent* event)
{
    // A spontaneous show event comes from the window system, for example when a minimised window
    // is restored. Loading the entry again then would throw away what the user has typed.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

// Loads the entry afresh for each showing. editIndex_ remembers which one it was, so that
// ButtonOKClick writes to the same index; it is -1 when there is no entryToEdit_.
void TFormEdit::FormShow()
{
    WaitCursor wait;
    refusing_ = nullptr;
    const int i = entryToEdit_ ? entryToEdit_() : -1;
    editIndex_ = i;
    if (i == player_->CurrentEntry())
        player_->Pause();

    const MovieListModel& movies = player_->Movies();
    EditFileName->setText(DisplayText(movies.GetMovieField(i, mfFile)));
    EditFileName->setCursorPosition(0);
    // Both the stored bytes and the text made from them are kept, for titleBytes to tell whether
    // the title was changed.
    storedTitle_ = movies.GetMovieField(i, mfTitle);
    shownTitle_ = DisplayText(storedTitle_);
    EditTitle->setText(shownTitle_);
    OpenPictureDialog->FileName = movies.GetMovieField(i, mfCover);

    // Decoded off this thread; a cover that cannot be shown leaves the
    // frame empty.
    ImageLink->Picture()->clear();
    if (!OpenPictureDialog->FileName.isEmpty())
        ImageLink->LoadFromFile(OpenPictureDialog->FileName);

    // The player's position means something for this entry only while the entry is the current one
    // and is playing or paused.
    const bool position = i == player_->CurrentEntry()
                          && (player_->State() == psPaused || player_->State() == psPlaying);
    SpeedButtonStart->setEnabled(position);
    SpeedButtonStop->setEnabled(position);

    // The fields go through a time value and back, so the edits show them in the user's format,
    // and a field that holds no time shows as zero.
    EditStart->setEditText(LinkTimeText(StrToTimeDef(movies.GetMovieField(i, mfStart), 0)));
    EditStop->setEditText(LinkTimeText(StrToTimeDef(movies.GetMovieField(i, mfStop), 0)));
    CheckBoxSelection->setChecked(timeOf(EditStart) > 0 || timeOf(EditStop) > 0);
    // toggled is not emitted when the box already had this state, so the group's visibility is set
    // here in any case.
    CheckBoxSelectionClick();
    EditTitle->setFocus();
}

void TFormEdit::CheckBoxSelectionClick()
{
    GroupBoxSelection->setVisible(CheckBoxSelection->isChecked());
}

void TFormEdit::ButtonClearClick()
{
    OpenPictureDialog->FileName.clear();
    ImageLink->Picture()->clear();
}

void TFormEdit::ButtonImageClick()
{
    // Kept so that a refused picture leaves the earlier cover in place.
    const QByteArray before = OpenPictureDialog->FileName;
    if (!OpenPictureDialog->Execute(this))
        return;
    // Its header is read first: a file that is no picture changes nothing.
    const QString problem = PictureFileProblem(OpenPictureDialog->FileName);
    if (!problem.isEmpty()) {
        // Copied before the old name is put back, since the message names the refused file.
        const QByteArray chosen = OpenPictureDialog->FileName;
        OpenPictureDialog->FileName = before;
        MessageBox::error(this, message("InvalidPictureMessage", QFile::decodeName(chosen)) + QLatin1Char('\n')
                                    + problem);
        return;
    }
    ImageLink->LoadFromFile(OpenPictureDialog->FileName);
}

// The edit just left wins: a start of 0:10:00 with a stop of 0:05:00 moves the stop to 0:10:00. A
// stop of zero sets no end and is left alone.
void TFormEdit::EditStartExit()
{
    const double a = timeOf(EditStart);
    const double b = timeOf(EditStop);
    if (b > 0 && a > b)
        EditStop->setEditText(LinkTimeText(a));
}

// The mirror of EditStartExit: here the stop wins, and a later start is moved back to it.
void TFormEdit::EditStopExit()
{
    const double a = timeOf(EditStart);
    const double b = timeOf(EditStop);
    if (b > 0 && a > b)
        EditStart->setEditText(LinkTimeText(b));
}

void TFormEdit::SpeedButtonStartClick()
{
    // The text holds whole seconds, so a fraction of the position is dropped.
    EditStart->setEditText(LinkTimeText(SecondsToTime(player_->PositionSec())));
    EditStart->setFocus();
}

void TFormEdit::SpeedButtonStopClick()
{
    EditStop->setEditText(LinkTimeText(SecondsToTime(player_->PositionSec())));
    EditStop->setFocus();
}

void TFormEdit::EditStartKeyDown()
{
    // Going through the button's click runs the same command as the mouse does, and the button's
    // enabled state decides for both.
    if (SpeedButtonStart->isEnabled())
        SpeedButtonStart->click();
}

void TFormEdit::EditStopKeyDown()
{
    if (SpeedButtonStop->isEnabled())
        SpeedButtonStop->click();
}

QString TFormEdit::message(const char* name, const QString& value) const
{
    // The message texts are properties of the dialog, looked up by name. Only the first %s is
    // replaced, and an unknown name gives an empty text.
    QString text = property(name).toString();
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0)
        text.replace(at, 2, value);
    return text;
}

void TFormEdit::leaveTimeEdit(TTimeEdit* edit)
{
    // A dialog that is no longer shown must neither move the times nor complain about them.
    if (!isVisible())
        return;
    // A changed edit that holds no time keeps the focus.
    if (edit->isModified() && edit->Entry() != LinkTimeEntry::Valid) {
        refuseLeaving(edit);
        return;
    }
    // Reached with a valid time or an untouched edit; only now may the other edit be adjusted to
    // this one.
    if (edit == EditStart)
        EditStartExit();
    else
        EditStopExit();
}

// Puts the refusal off to the event loop. refusing_ names the edit whose refusal is pending, so a
// later one for the other edit replaces it and timeEditsValid can avoid a second message.
void TFormEdit::refuseLeaving(TTimeEdit* edit)
{
    // After the focus change that is under way has settled.
    refusing_ = edit;
    QTimer::singleShot(0, this, [this, edit] {
        // Another refusal, or a new showing of the dialog, has taken this one's place.
        if (refusing_ != edit)
            return;
        refusing_ = nullptr;
        // By now the dialog may have been closed, or the edit given a valid time, for instance by
        // SpeedButtonStartClick.
        if (!isVisible() || edit->Entry() == LinkTimeEntry::Valid)
            return;
        QApplication::beep();
        MessageBox::error(this, edit->Entry() == LinkTimeEntry::Incomplete
                                    ? message("InvalidInputMessage")
                                    : message("InvalidTimeMessage", edit->EditText().trimmed()));
        edit->refocus();
    });
}

bool TFormEdit::timeEditsValid()
{
    // Without a selection ButtonOKClick stores empty times, so whatever the hidden edits hold does
    // not matter.
    if (!CheckBoxSelection->isChecked())
        return true;
    // The start is checked before the stop, and the first edit without a valid time ends the
    // check, so there is one message at most.
    for (TTimeEdit* edit : {EditStart, EditStop}) {
        // Enter takes OK without leaving the edit.
        edit->completeEntry();
        const LinkTimeEntry entry = edit->Entry();
        if (entry == LinkTimeEntry::Valid)
            continue;
        // A refusal already on its way says it once.
        if (refusing_ != edit) {
            QApplication::beep();
            MessageBox::error(this, entry == LinkTimeEntry::Incomplete
                                        ? message("InvalidInputMessage")
                                        : message("InvalidTimeMessage", edit->EditText().trimmed()));
        }
        // The focus goes back even when the message is left to the pending refusal.
        edit->refocus();
        return false;
    }
    return true;
}

QByteArray TFormEdit::titleBytes() const
{
    // An untouched title goes back as the very bytes it came as, whatever
    // showing them as text made of them.
    const QString text = EditTitle->text();
    // The texts are compared, so a title that was changed and then typed back still counts as
    // untouched.
    return text == shownTitle_ ? storedTitle_ : text.toLocal8Bit();
}

// Every check comes before the first SetMovieField, so an OK that is refused leaves the entry as
// it was.
void TFormEdit::ButtonOKClick()
{
    if (!timeEditsValid())
        return;
    const QByteArray title = titleBytes();
    const QByteArray cover = OpenPictureDialog->FileName;
    if (!CanStoreMovieField(title) || !CanStoreMovieField(cover)) {
        MessageBox::error(this, message("LineBreakMessage"));
        EditTitle->setFocus();
        return;
    }
    const int i = editIndex_;
    MovieListModel& movies = player_->Movies();
    // The index dates from when the dialog was shown. If the list no longer has such an entry, or
    // there was none to edit, the dialog closes as if cancelled.
    if (i < 0 || i >= movies.MovieCount()) {
        reject();
        return;
    }
    movies.SetMovieField(i, mfTitle, title);
    movies.SetMovieField(i, mfCover, cover);
    // A time of zero is stored as an empty field: a start of 0:01:30 without a stop fills only the
    // start. Clearing the check box empties both.
    QByteArray start, stop;
    if (CheckBoxSelection->isChecked()) {
        if (timeOf(EditStart) != 0)
            start = EditStart->EditText().toLocal8Bit();
        if (timeOf(EditStop) != 0)
            stop = EditStop->EditText().toLocal8Bit();
    }
    movies.SetMovieField(i, mfStart, start);
    movies.SetMovieField(i, mfStop, stop);
    if (i == player_->CurrentEntry()) {
        // What the dialog shows may be smaller than the preview, or still
        // on its way: the preview decodes the cover for its own size.
        const QSize own = ImageLink->PictureOwnSize();
        // A cover of 4000 x 3000 decoded to 400 x 300 counts as reduced; when the own size is not
        // known, it does not.
        const bool reduced = own.isValid() && own != ImageLink->Picture()->image().size();
        emit CurrentCoverEdited(ImageLink->Picture(), cover, ImageLink->Loading() || reduced);
    }
    accept();
}
