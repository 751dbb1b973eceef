// The player as the other windows and the media interface see it: the main
// window's answers to PlayerControl.
#include "main/formmain.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

// Lets callers work the player through the main window: commands go to the form's own handlers and
// check boxes, and queries read the form's fields. Nothing is stored here but the pointer to the
// form, so the answers always follow the window's present state. Changes come back as signals,
// forwarded from the form and from two of its check boxes. Those boxes must exist before a Control
// is made, because the constructor connects to them.
class TFormMain::Control final : public PlayerControl {
public:
    explicit Control(TFormMain* form) : form_(form)
    {
        connect(form, &TFormMain::ControlsUpdated, this, &PlayerControl::Changed);
        // Shuffle and Full change nothing else of the window.
        connect(form->CheckBoxShuffle, &QCheckBox::toggled, this, &PlayerControl::Changed);
        connect(form->CheckBoxFullScreen, &QCheckBox::toggled, this, &PlayerControl::Changed);
        connect(form, &TFormMain::ListChanged, this, &PlayerControl::ListChanged);
        connect(form, &TFormMain::PositionJumped, this, &PlayerControl::PositionJumped);
    }

    MovieListModel& Movies() override { return form_->model; }
    int CurrentEntry() const override { return form_->CurrentIndex(); }
    void SelectEntry(int index) override
    {
        form_->SetCloseAtEnd(false);
        form_->SelectMovie(index);
    }
    void AddMovies(const QList<QByteArray>& names) override { form_->AddMoviesThen(names, false); }
    void AddDroppedFiles(const QMimeData* drop) override { form_->AddDroppedFiles(drop); }
    void PlayDroppedFiles(const QMimeData* drop) override { form_->WMDropFiles(drop); }
    void AddFiles(const QList<QByteArray>& files) override { form_->AddFiles(files); }
    void PlayFiles(const QList<QByteArray>& files) override { form_->PlayFiles(files); }
    void ClearMovies() override { form_->ClearMovies(); }
    // True whenever the timer is not running, which includes the time before it is first started.
    bool CommandLineOpened() const override { return !form_->TimerOpen->isActive(); }

    bool CanPress(PlayerButton button) const override
    {
        // isVisibleTo asks whether the button would show within its panel, so a hidden window does
        // not make its buttons unpressable as isVisible would.
        const QPushButton* b = buttonOf(button);
        return b->isVisibleTo(form_->PanelButtons) && b->isEnabled();
    }
    void Press(PlayerButton button) override
    {
        // A modal window disables the main window, and with it the keys.
        if (!form_->isEnabled() || !CanPress(button))
            return;
        switch (button) {
        case PlayerButton::Play:
            form_->BitBtnPlayClick();
            break;
        case PlayerButton::Pause:
            form_->BitBtnPauseClick();
            break;
        case PlayerButton::Stop:
            form_->BitBtnStopClick();
            break;
        case PlayerButton::Prior:
        case PlayerButton::Next:
            // Both share one handler, which reads the direction from the button's Tag; a null
            // sender there would mean the automatic move on.
            form_->BitBtnSkipClick(buttonOf(button));
            break;
        }
    }
    // Goes through the shortcut's handler and so does nothing while the window is disabled; Pause
    // below has no such check.
    void PressPlayPause() override { form_->ItemButtonsClick(form_->ItemPlayPause); }
    void Pause() override { form_->BitBtnPauseClick(); }

    TPlayerState State() const override { return form_->PlayerState; }
    bool Opening() const override { return form_->Opening(); }
    PlaySpan Selection() const override
    {
        // The start is kept in seconds and the stop in milliseconds, and negative values count as
        // 0: a start of 12 and a stop of 45000 give {12000, 45000}, while -1 and -1 give {0, 0}.
        return {std::uint32_t(std::max(form_->SelStartSec, 0)) * 1000u, std::uint32_t(std::max(form_->SelStopMs, 0))};
    }
    std::uint32_t PositionMs() override { return form_->DevicePlaceMs(); }
    int PositionSec() const override { return form_->PositionSec; }
    void SeekTo(std::uint32_t placeMs) override { form_->SeekTo(placeMs); }
    QList<std::uint32_t> EntryPoints() const override { return form_->EntryPoints(); }
    void NextEntryPoint() override { form_->NextEntryPoint(); }
    void PriorEntryPoint() override { form_->PriorEntryPoint(); }

    bool FullScreen() const override { return form_->CheckBoxFullScreen->isChecked(); }
    // The box emits toggled only when its state changes, so a request for the state it already has
    // must call the handler directly to place the picture again.
    void SetFullScreen(bool on) override
    {
        // A change of the box acts by itself.
        if (form_->CheckBoxFullScreen->isChecked() != on)
            form_->CheckBoxFullScreen->setChecked(on);
        else
            form_->CheckBoxFullScreenClick();
    }
    bool Loop() const override { return form_->CheckBoxLoop->isChecked(); }
    void SetLoop(bool on) override { form_->CheckBoxLoop->setChecked(on); }
    bool Shuffle() const override { return form_->CheckBoxShuffle->isChecked(); }
    void SetShuffle(bool on) override { form_->CheckBoxShuffle->setChecked(on); }

    QByteArray DeviceType() const override { return form_->DeviceName; }
    quint32 PlayingDevice() const override { return form_->DeviceID(); }

private:
    // Next is returned after the switch, so every path yields a button.
    QPushButton* buttonOf(PlayerButton button) const
    {
        switch (button) {
        case PlayerButton::Play: return form_->BitBtnPlay;
        case PlayerButton::Pause: return form_->BitBtnPause;
        case PlayerButton::Stop: return form_->BitBtnStop;
        case PlayerButton::Prior: return form_->BitBtnPrior;
        case PlayerButton::Next: break;
        }
        return form_->BitBtnNext;
    }

    // Not owned: the form holds this object through its player_.
    TFormMain* form_;
};

void TFormMain::CreatePlayerControl()
{
    // A second call destroys the earlier control, leaving pointers to it dangling.
    player_ = std::make_unique<Control>(this);
}
