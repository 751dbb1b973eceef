#include "platform/settingsfile.h"

#include <QStandardPaths>

QString settingsFile()
{
    // GenericConfigLocation follows XDG_CONFIG_HOME and Qt's test mode.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Merlo/MerloDisc/1.0.ini");
}
