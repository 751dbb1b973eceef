/*
 * Turns the player's wish to stay awake into at most one standing hold. SetWanted records the wish
 * and step compares it with the state, again after each answer and when the grace time ends.
 * tryWay walks the ways in order until one holds.
 */
#include "desktop/idleinhibitor.h"

IdleInhibitor::IdleInhibitor(std::vector<std::unique_ptr<IdleHoldWay>> ways, QObject* parent, int graceMs)
    : QObject(parent), ways_(std::move(ways))
{
    grace_.setSingleShot(true);
    grace_.setInterval(graceMs);
    connect(&grace_, &QTimer::timeout, this, [this] { step(); });
}

IdleInhibitor::~IdleInhibitor()
{
    if (held_ >= 0)
        ways_[size_t(held_)]->LetGo();
}

void IdleInhibitor::SetWanted(bool wanted)
{
    if (wanted == wanted_)
        return;
    wanted_ = wanted;
    if (wanted) {
        grace_.stop();
        step();
    } else if (grace_.interval() > 0) {
        grace_.start();
    } else {
        step();
    }
}

void IdleInhibitor::step()
{
    // The answer calls step again, so changes made meanwhile are not lost.
    if (pending_)
        return;
    if (!wanted_)
        tried_ = false;
    if (wanted_ && held_ < 0 && !tried_) {
        tried_ = true;
        tryWay(0);
    } else if (!wanted_ && held_ >= 0 && !grace_.isActive()) {
        const int way = held_;
        // Cleared first, so the state already shows no hold while LetGo runs.
        held_ = -1;
        ways_[size_t(way)]->LetGo();
    }
}

void IdleInhibitor::tryWay(int index)
{
    if (index >= int(ways_.size()))
        return;
    // Set before Hold, which may answer before it returns.
    pending_ = true;
    ways_[size_t(index)]->Hold([this, index](bool held) {
        pending_ = false;
        if (held)
            held_ = index;
        else if (wanted_) {
            tryWay(index + 1);
            return;
        }
        // Play may have stopped while the way answered.
        step();
    });
}
