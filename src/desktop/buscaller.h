#pragma once
#include <QDBusConnection>
#include <QDBusMessage>

// Whether a call on the bus comes from a process of the user the player runs
// as. The session bus is the user's own, but a bus that admits other users
// (one reachable over the network, or opened up by its configuration) would
// let them open files, quit the player or read the paths it plays; both of
// the player's services answer such a call with AccessDenied. A sender's
// user is asked of the bus once: a connection's unique name is never given
// to another, so a flood of calls costs one question.
bool CallerIsThisUser(const QDBusConnection& bus, const QDBusMessage& call);

// The error name and text for a caller that is not.
extern const char CallerRefusal[];
