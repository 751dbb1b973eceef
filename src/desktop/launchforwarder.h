#pragma once
#include "desktop/forwardedlaunch.h"

#include <QString>

// Hands a launch to the copy that runs under `busName`. The copy may still be
// starting, and other launches may have started a moment before this one: it
// waits for the copy's name and for those launches, so the copy gets them in
// the order they were started. False, and nothing handed over, without a
// session bus or when no copy took the launch within `budgetMs`.
bool ForwardLaunch(const QString& busName, const ForwardedLaunch& launch, int budgetMs = 2000);
