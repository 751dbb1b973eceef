#pragma once
// What the other windows and the media interface ask of the player: the
// movie list and its current entry, the commands as the player's buttons
// give them, the state and the place in the movie, full screen and the
// options. The main window answers; nothing else of it is reached.
#include "model/movielistmodel.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <cstdint>

class QMimeData;

enum TPlayerState { psClosed, psPaused, psPlaying, psPositioned };

// The player's buttons.
enum class PlayerButton { Play, Pause, Stop, Prior, Next };

// The part of the open movie that plays, in milliseconds from its start:
// from the selection's start, rounded to its second, to its stop.
struct PlaySpan {
    std::uint32_t startMs = 0;
    std::uint32_t stopMs = 0;
};

class PlayerControl : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The list; windows change it through its own operations, and the
    // player follows.
    virtual MovieListModel& Movies() = 0;
    virtual int CurrentEntry() const = 0;
    // The user's choice of the current entry: a movie that plays, or is
    // being opened, goes on with the chosen one.
    virtual void SelectEntry(int index) = 0;
    // The window's own adds: large lists are read in the background.
    virtual void AddMovies(const QList<QByteArray>& names) = 0;
    // The local files of a drop, added to the list as it stands.
    virtual void AddDroppedFiles(const QMimeData* drop) = 0;
    // The local files of a drop in place of the list, played.
    virtual void PlayDroppedFiles(const QMimeData* drop) = 0;
    // The same for files already found to be plain files, off the window's
    // thread (a launch can name a million): they are not looked at again.
    virtual void AddFiles(const QList<QByteArray>& files);
    virtual void PlayFiles(const QList<QByteArray>& files);
    virtual void ClearMovies() = 0;
    // The player's own command line is in the list, or being read into it:
    // files that come later go after it.
    virtual bool CommandLineOpened() const = 0;

    // A button as its key presses it: only while it is shown and enabled.
    virtual bool CanPress(PlayerButton button) const = 0;
    virtual void Press(PlayerButton button) = 0;
    // Play when Play shows, else Pause: the Play/Pause key.
    virtual void PressPlayPause() = 0;
    // The Pause command itself, whatever the buttons show.
    virtual void Pause() = 0;

    virtual TPlayerState State() const = 0;
    // A movie is being opened: it plays once it is open.
    virtual bool Opening() const = 0;
    virtual PlaySpan Selection() const = 0;
    // Where the device stands, finer than the track bar's seconds.
    virtual std::uint32_t PositionMs() = 0;
    // The position the status tick saw last: whole seconds, plus one.
    virtual int PositionSec() const = 0;
    // A jump of the playing or paused movie, as the track bar makes it.
    virtual void SeekTo(std::uint32_t placeMs) = 0;

    // The playing track's entry points inside the selection, in ms from the
    // track's start: none for a movie that has none.
    virtual QList<std::uint32_t> EntryPoints() const { return {}; }
    // Page Down and Page Up: the next entry point (past the last, the next
    // movie); the start of this one, or within its first two seconds the
    // one before. Nothing for a movie without entry points.
    virtual void NextEntryPoint() {}
    virtual void PriorEntryPoint() {}

    // The keys every player's user reaches for: a jump by ms, the volume
    // by per cent, mute, the next channel choice, the next sound stream,
    // and the selection's start while a resumed movie offers it.
    virtual void SeekBy(int ms) { (void)ms; }
    virtual void ChangeVolume(int by) { (void)by; }
    virtual void ToggleMute() {}
    virtual void CycleChannels() {}
    virtual void NextAudioStream() {}
    virtual void StartOver() {}

    virtual bool FullScreen() const = 0;
    // Full screen on or off; the picture goes where that says, also when
    // it said so before.
    virtual void SetFullScreen(bool on) = 0;
    virtual bool Loop() const = 0;
    virtual void SetLoop(bool on) = 0;
    virtual bool Shuffle() const = 0;
    virtual void SetShuffle(bool on) = 0;

    // The device type that plays, or is tried first.
    virtual QByteArray DeviceType() const = 0;
    // The device the movie plays on (0: none); another open is another one.
    virtual quint32 PlayingDevice() const = 0;

signals:
    // The state, the list, the current entry or an option may have changed.
    void Changed();
    // The list's entries (reload) or only its marks changed: redraw.
    void ListChanged(bool reload);
    // The movie's position jumped other than by playing.
    void PositionJumped();
    // What an add of other players' playlists left out, to be told once.
    void ListNoticesFound(const QList<ListNotice>& notices);
};
