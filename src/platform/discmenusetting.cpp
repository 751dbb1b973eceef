/*
 * Reads and stores one on/off switch through the settings file on each call, and keeps the caption
 * of its check box in memory behind a mutex.
 */
#include "platform/discmenusetting.h"

#include "platform/settings.h"

#include <QSettings>

#include <mutex>

namespace {
const QString key = QStringLiteral("Playback/DiscMenus");

struct Caption {
    std::mutex mutex;
    QString text = QString::fromLatin1(DiscMenusSettingCaption);
};

Caption& caption()
{
    // Never deleted, so the caption and its mutex stay usable while other statics are destroyed at
    // exit.
    static Caption& c = *new Caption;
    return c;
}
} // namespace

bool ReadDiscMenusSetting()
{
    const auto settings = openSettings();
    // Anything but a plain "false" or "0" a user may have written keeps it on.
    const QString value = settings->value(key, true).toString().trimmed().toLower();
    // A stored " FALSE " arrives here as "false" and reads as off; "no" reads as on.
    return value != QLatin1String("false") && value != QLatin1String("0");
}

bool StoreDiscMenusSetting(bool on)
{
    const auto settings = openSettings();
    settings->setValue(key, on);
    // setValue alone only changes memory; status() can tell about the write after this.
    settings->sync();
    return settings->status() == QSettings::NoError;
}

QString DiscMenusSettingText()
{
    std::lock_guard lock(caption().mutex);
    return caption().text;
}

void SetDiscMenusSettingText(const QString& text)
{
    std::lock_guard lock(caption().mutex);
    caption().text = text;
}
