#pragma once
// A Video CD's menus followed: the lists of its playback control played as
// the disc's author made them. A play list plays its items in order, waits
// its wait on the last picture and goes on to its Next list; a selection
// list shows its picture (a motion item played as often as its loop count
// says) and waits for a choice, the digit keys or the Choices menu, or for
// its time-out; an end list ends the disc. Previous, Next and Return go
// where the list says. The player opens what the navigator names and tells
// it when that has played; the navigator knows no device and no window.
//
// What the disc names but does not have does nothing, and is told on
// standard error once for each disc.
#include "disc/discmenus.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>

class QTimer;

class DiscNavigator : public QObject {
    Q_OBJECT
public:
    class Host {
    public:
        virtual ~Host() = default;
        // Opens name and plays it from startMs to its end; still: it is a
        // still picture, which stays on screen after it.
        virtual void PlayDiscItem(const QByteArray& name, std::uint32_t startMs, bool still) = 0;
        // The disc is done: what follows it plays, as after its last track.
        virtual void DiscMenusEnded() = 0;
        // Another list shows, or none.
        virtual void DiscListChanged() = 0;
    };
    explicit DiscNavigator(Host& host, QObject* parent = nullptr);
    ~DiscNavigator() override;

    // Begins the disc at the list it opens on. False, and nothing begun,
    // when the disc can play nothing from there: it then plays its tracks.
    bool Begin(const DiscMenus& menus);
    // Follows the disc no longer, without a word to the host.
    void End();
    bool Active() const { return active_; }
    // Something of the disc has been played since Begin.
    bool PlayedAnything() const { return played_; }

    // The list that shows, and what it shows; null when none does.
    const DiscList* CurrentList() const;
    bool ShowsStill() const { return active_ && itemStill_; }
    // The numbers of the choices the list that shows offers, ascending.
    QList<int> ChoiceNumbers() const;

    // The player's news: the item played to its end, or could not be opened.
    void ItemEnded();
    void ItemMissing();
    // Paused: waits and time-outs stand still meanwhile.
    void SetHeld(bool held);

    // The user's commands.
    enum class Target { Previous, Next, Return };
    void Follow(Target target);
    void Choose(int number);
    // A digit key: a number that more digits could lengthen into another
    // choice waits a moment for them.
    void Digit(int digit);

    // How long a second of the disc's waits and time-outs lasts, and the
    // pause for a second digit: tests make them short.
    static void SetSecondMs(int ms);

private:
    void enter(int list);
    void playFrom(qsizetype index);
    void showSelection();
    void startTimeout();
    void afterWait(int seconds, int target, bool endsWithoutTarget);
    void follow(const DiscListRef& ref, const char* what);
    void finish();
    void takeTyped();
    void playItem(const DiscItemRef& item);
    QString listName(const DiscList& list) const;
    void sayOnce(const QString& text);
    void stopTimers();

    Host& host_;
    DiscMenus menus_;
    bool active_ = false;
    int list_ = 0;
    qsizetype itemIndex_ = 0;      // the play list's item that plays
    bool playing_ = false;         // an item plays, or is being opened
    bool itemStill_ = false;
    int loopsPlayed_ = 0;
    int pendingChoice_ = DiscListRef::none;   // a choice that waits for the item's end
    int hops_ = 0;                 // lists entered since an item last played
    bool played_ = false;          // an item was there to play since Begin
    bool beginning_ = false;
    QString typed_;                // digits waiting for more
    QTimer* waitTimer_ = nullptr;
    QTimer* digitTimer_ = nullptr;
    int waitTarget_ = DiscListRef::none;
    bool waitEnds_ = false;        // the wait ends the disc when it has no target
    int heldRemainingMs_ = -1;     // what was left of a wait when it was held
    QSet<QString> said_;
};
