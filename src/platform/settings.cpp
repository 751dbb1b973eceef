#include "platform/settings.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {
// Settings that go nowhere: read from and written to a scratch folder of
// their own that goes with them.
struct ScratchFolder {
    QTemporaryDir dir;
};
class ScratchSettings : private ScratchFolder, public QSettings {
public:
    ScratchSettings() : QSettings(dir.path() + QStringLiteral("/settings.ini"), QSettings::IniFormat) {}
};
} // namespace

QString settingsFile()
{
    // GenericConfigLocation follows XDG_CONFIG_HOME and Qt's test mode.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Merlo/MerloDisc/1.0.ini");
}

std::unique_ptr<QSettings> openSettings()
{
    const QString path = settingsFile();
    // QSettings opens the file itself and would wait for ever on a pipe, or
    // read a device without end: anything but a regular file of a sane size
    // in its place is left alone, and the settings are neither read nor kept.
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0
        && (!S_ISREG(st.st_mode) || st.st_size > MaxSettingsFileBytes))
        return std::make_unique<ScratchSettings>();
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}
