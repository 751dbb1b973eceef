#include "playback/discnavigator.h"

#include <QTimer>

#include <atomic>

namespace {
std::atomic<int> secondMs{1000};

// Lists that lead to one another without anything played in between: a
// disc that goes round like that shows nothing, and is followed no longer.
constexpr int mostHops = 16;

const char* targetName(DiscNavigator::Target target)
{
    switch (target) {
    case DiscNavigator::Target::Previous:
        return "Previous";
    case DiscNavigator::Target::Next:
        return "Next";
    case DiscNavigator::Target::Return:
        break;
    }
    return "Return";
}
} // namespace

void DiscNavigator::SetSecondMs(int ms)
{
    secondMs = ms > 0 ? ms : 1000;
}

DiscNavigator::DiscNavigator(Host& host, QObject* parent) : QObject(parent), host_(host)
{
    waitTimer_ = new QTimer(this);
    waitTimer_->setSingleShot(true);
    // A wait is never cut short.
    waitTimer_->setTimerType(Qt::PreciseTimer);
    connect(waitTimer_, &QTimer::timeout, this, [this] {
        heldRemainingMs_ = -1;
        if (!active_)
            return;
        const int target = waitTarget_;
        if (target == DiscListRef::none) {
            if (waitEnds_)
                finish();
            return;
        }
        enter(target);
    });
    digitTimer_ = new QTimer(this);
    digitTimer_->setSingleShot(true);
    connect(digitTimer_, &QTimer::timeout, this, [this] { takeTyped(); });
}

DiscNavigator::~DiscNavigator() = default;

bool DiscNavigator::Begin(const DiscMenus& menus)
{
    End();
    menus_ = menus;
    said_.clear();
    // Whether anything at all can be shown from the first list on: a disc
    // that cannot is played by its tracks instead.
    const DiscList* first = menus_.control.list(menus_.control.start);
    if (!first || first->kind == DiscList::End) {
        sayOnce(QStringLiteral("the disc's menus open on nothing to play; its tracks are played instead"));
        return false;
    }
    active_ = true;
    played_ = false;
    hops_ = 0;
    beginning_ = true;
    enter(menus_.control.start);
    beginning_ = false;
    return active_;
}

void DiscNavigator::End()
{
    active_ = false;
    playing_ = false;
    itemStill_ = false;
    list_ = 0;
    typed_.clear();
    stopTimers();
}

void DiscNavigator::stopTimers()
{
    waitTimer_->stop();
    digitTimer_->stop();
    heldRemainingMs_ = -1;
}

const DiscList* DiscNavigator::CurrentList() const
{
    return active_ ? menus_.control.list(list_) : nullptr;
}

QList<int> DiscNavigator::ChoiceNumbers() const
{
    QList<int> numbers;
    const DiscList* l = CurrentList();
    if (!l || l->kind != DiscList::Selection)
        return numbers;
    for (qsizetype i = 0; i < l->choices.size(); ++i)
        numbers.append(l->base + int(i));
    return numbers;
}

QString DiscNavigator::listName(const DiscList& list) const
{
    switch (list.kind) {
    case DiscList::Play:
        return QStringLiteral("play list %1").arg(list.id);
    case DiscList::Selection:
        return QStringLiteral("menu %1").arg(list.id);
    case DiscList::End:
        break;
    }
    return QStringLiteral("end list %1").arg(list.id);
}

void DiscNavigator::sayOnce(const QString& text)
{
    if (said_.contains(text))
        return;
    said_.insert(text);
    qWarning("merlodisc: %s", qPrintable(text));
}

void DiscNavigator::enter(int list)
{
    if (!active_)
        return;
    const DiscList* l = menus_.control.list(list);
    if (!l) {
        finish();
        return;
    }
    if (++hops_ > mostHops) {
        sayOnce(QStringLiteral("the disc's lists lead from one to another without playing anything; "
                               "its menus are followed no further"));
        finish();
        return;
    }
    stopTimers();
    typed_.clear();
    list_ = list;
    itemIndex_ = 0;
    loopsPlayed_ = 0;
    pendingChoice_ = DiscListRef::none;
    playing_ = false;
    switch (l->kind) {
    case DiscList::End:
        finish();
        return;
    case DiscList::Play:
        host_.DiscListChanged();
        playFrom(0);
        return;
    case DiscList::Selection:
        host_.DiscListChanged();
        showSelection();
        return;
    }
}

void DiscNavigator::playItem(const DiscItemRef& item)
{
    playing_ = true;
    itemStill_ = item.kind == DiscItemRef::Segment && menus_.control.segment(item.number)
        && menus_.control.segment(item.number)->still;
    host_.PlayDiscItem(menus_.nameOf(item), menus_.startOf(item), itemStill_);
    // Something of the disc shows, unless it was not there at all.
    if (playing_)
        played_ = true;
}

void DiscNavigator::playFrom(qsizetype index)
{
    const DiscList& l = *CurrentList();
    for (; index < l.items.size(); ++index) {
        if (menus_.nameOf(l.items[index]).isEmpty()) {
            sayOnce(QStringLiteral("%1 of the disc names an item the disc does not have").arg(listName(l)));
            continue;
        }
        itemIndex_ = index;
        playItem(l.items[index]);
        return;
    }
    // Its items are played: the wait on the last picture, then Next; a
    // list without a Next ends the disc.
    afterWait(l.waitSeconds, l.next.list, true);
}

void DiscNavigator::showSelection()
{
    const DiscList& l = *CurrentList();
    if (!l.items.isEmpty()) {
        if (!menus_.nameOf(l.items.first()).isEmpty()) {
            playItem(l.items.first());
            return;
        }
        sayOnce(QStringLiteral("%1 of the disc names a picture the disc does not have").arg(listName(l)));
    }
    startTimeout();
}

void DiscNavigator::startTimeout()
{
    const DiscList& l = *CurrentList();
    if (l.timeoutSeconds == waitForever || l.timeout.list == DiscListRef::none)
        return;
    if (l.timeout.list == DiscListRef::invalid) {
        sayOnce(QStringLiteral("%1 of the disc names a time-out list the disc does not have").arg(listName(l)));
        return;
    }
    afterWait(l.timeoutSeconds, l.timeout.list, false);
}

void DiscNavigator::afterWait(int seconds, int target, bool endsWithoutTarget)
{
    if (target == DiscListRef::invalid) {
        sayOnce(QStringLiteral("%1 of the disc names a list the disc does not have").arg(listName(*CurrentList())));
        target = DiscListRef::none;
    }
    waitTarget_ = target;
    waitEnds_ = endsWithoutTarget;
    // Forever is until the user chooses, or for a play list, until the disc
    // is stopped.
    if (seconds == waitForever)
        return;
    // Through the event loop also without a wait: lists that lead to one
    // another keep the windows answering.
    waitTimer_->start(seconds * secondMs);
}

void DiscNavigator::finish()
{
    const bool was = active_;
    End();
    // A disc that ends as it begins has not begun: Begin tells.
    if (was && !beginning_)
        host_.DiscMenusEnded();
}

void DiscNavigator::ItemEnded()
{
    if (!active_ || !playing_)
        return;
    playing_ = false;
    hops_ = 0;
    const DiscList& l = *CurrentList();
    if (l.kind == DiscList::Play) {
        playFrom(itemIndex_ + 1);
        return;
    }
    if (pendingChoice_ != DiscListRef::none) {
        const int target = pendingChoice_;
        pendingChoice_ = DiscListRef::none;
        enter(target);
        return;
    }
    ++loopsPlayed_;
    // A still is shown once; a motion item as often as the list says, and
    // the time-out runs from the end of its last play (of its first, when
    // it plays over and over).
    if (!itemStill_ && (l.loops == 0 || loopsPlayed_ < l.loops)) {
        if (l.loops == 0 && loopsPlayed_ == 1)
            startTimeout();
        playItem(l.items.first());
        return;
    }
    if (l.loops != 0 || itemStill_)
        startTimeout();
}

void DiscNavigator::ItemMissing()
{
    if (!active_ || !playing_)
        return;
    playing_ = false;
    const DiscList& l = *CurrentList();
    sayOnce(QStringLiteral("%1 of the disc names an item that cannot be opened").arg(listName(l)));
    // Taken as played, after a turn of the event loop: the next list may
    // lead back here.
    QTimer::singleShot(0, this, [this, list = list_] {
        if (!active_ || list_ != list)
            return;
        const DiscList& current = *CurrentList();
        if (current.kind == DiscList::Play)
            playFrom(itemIndex_ + 1);
        else
            startTimeout();
    });
}

void DiscNavigator::SetHeld(bool held)
{
    if (held) {
        if (waitTimer_->isActive()) {
            heldRemainingMs_ = waitTimer_->remainingTime();
            waitTimer_->stop();
        }
    } else if (heldRemainingMs_ >= 0) {
        waitTimer_->start(heldRemainingMs_);
        heldRemainingMs_ = -1;
    }
}

void DiscNavigator::follow(const DiscListRef& ref, const char* what)
{
    const DiscList& l = *CurrentList();
    if (ref.list == DiscListRef::none) {
        sayOnce(QStringLiteral("%1 of the disc has no %2 list").arg(listName(l), QLatin1String(what)));
        return;
    }
    if (ref.list == DiscListRef::invalid) {
        sayOnce(QStringLiteral("%1 of the disc names a %2 list the disc does not have")
                    .arg(listName(l), QLatin1String(what)));
        return;
    }
    // The user's move: whatever went round before, this is new.
    hops_ = 0;
    enter(ref.list);
}

void DiscNavigator::Follow(Target target)
{
    const DiscList* l = CurrentList();
    if (!l)
        return;
    const DiscListRef& ref = target == Target::Previous ? l->previous : target == Target::Next ? l->next : l->back;
    follow(ref, targetName(target));
}

void DiscNavigator::Choose(int number)
{
    const DiscList* l = CurrentList();
    if (!l)
        return;
    if (l->kind != DiscList::Selection) {
        sayOnce(QStringLiteral("%1 of the disc has no choices").arg(listName(*l)));
        return;
    }
    const qsizetype index = number - l->base;
    if (index < 0 || index >= l->choices.size()) {
        sayOnce(QStringLiteral("%1 of the disc has no choice %2").arg(listName(*l)).arg(number));
        return;
    }
    const DiscListRef ref = l->choices[index];
    if (ref.list == DiscListRef::none || ref.list == DiscListRef::invalid) {
        sayOnce(QStringLiteral("choice %1 of %2 of the disc leads to a list the disc does not have")
                    .arg(number)
                    .arg(listName(*l)));
        return;
    }
    // A delayed choice waits for the end of the item that plays.
    if (l->delayed && playing_ && !itemStill_) {
        pendingChoice_ = ref.list;
        return;
    }
    hops_ = 0;
    enter(ref.list);
}

void DiscNavigator::Digit(int digit)
{
    const QList<int> numbers = ChoiceNumbers();
    if (numbers.isEmpty() || digit < 0 || digit > 9) {
        if (const DiscList* l = CurrentList())
            sayOnce(QStringLiteral("%1 of the disc has no choices").arg(listName(*l)));
        return;
    }
    typed_ += QChar(u'0' + digit);
    // Another digit could make a choice of more digits: a moment for it.
    for (int n : numbers) {
        const QString text = QString::number(n);
        if (text.size() > typed_.size() && text.startsWith(typed_)) {
            digitTimer_->start(secondMs);
            return;
        }
    }
    takeTyped();
}

void DiscNavigator::takeTyped()
{
    digitTimer_->stop();
    if (typed_.isEmpty())
        return;
    const int number = typed_.toInt();
    typed_.clear();
    Choose(number);
}
