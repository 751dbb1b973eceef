#include "platform/settings.h"

#include <QStandardPaths>

QString settingsFile()
{
    // GenericConfigLocation follows XDG_CONFIG_HOME and Qt's test mode.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Merlo/MerloDisc/1.0.ini");
}

std::unique_ptr<QSettings> openSettings()
{
    return std::make_unique<QSettings>(settingsFile(), QSettings::IniFormat);
}
