#pragma once
// Whether the player follows the menus of a Video CD (its playback control)
// or plays its tracks one after the other: a setting of the program's, kept
// in its settings file under [Playback] as "DiscMenus" (on unless stored
// off), changed in the movie devices' Configure dialog and by a key while a
// disc plays.
#include <QString>

bool ReadDiscMenusSetting();
// False when it could not be stored.
bool StoreDiscMenusSetting(bool on);

// The caption of the setting's check box: as designed, and as the strings
// file gives it.
inline constexpr const char* DiscMenusSettingCaption = "Follow the &menus of Video CDs (playback control)";
QString DiscMenusSettingText();
void SetDiscMenusSettingText(const QString& text);
