#pragma once
#include <QSettings>
#include <QString>
#include <memory>

// The one settings file of the program (window placement, options, device
// choices), an INI file under $XDG_CONFIG_HOME/Merlo/ whose path mirrors the
// key Software\Merlo\MerloDisc\1.0. Failures to read or write stay silent.
QString settingsFilePath();
std::unique_ptr<QSettings> openSettings();
