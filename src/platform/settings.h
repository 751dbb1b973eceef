#pragma once
#include "platform/settingsfile.h"

#include <QSettings>
#include <memory>

// The settings file opened for reading and writing. Failures stay silent.
std::unique_ptr<QSettings> openSettings();
