#pragma once
#include <QString>

// The one INI file that holds the program's stored settings:
// $XDG_CONFIG_HOME/Merlo/MerloDisc/1.0.ini (the path mirrors the key
// Software\Merlo\MerloDisc\1.0). Open it with QSettings(settingsFile(),
// QSettings::IniFormat).
QString settingsFile();
