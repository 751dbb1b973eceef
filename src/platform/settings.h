#pragma once
#include <QSettings>
#include <QString>
#include <memory>

// The one INI file that holds the program's stored settings:
// $XDG_CONFIG_HOME/Merlo/MerloDisc/1.0.ini (the path mirrors the key
// Software\Merlo\MerloDisc\1.0). Failures to read or write stay silent.
QString settingsFile();
// A settings file that is not a regular file, or larger than this, is
// neither read nor written: the settings of the run start empty.
inline constexpr qint64 MaxSettingsFileBytes = 1 << 20;
std::unique_ptr<QSettings> openSettings();
