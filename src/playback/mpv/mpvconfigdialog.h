#pragma once
#include "playback/mpv/mpvsettings.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

// The settings dialog a libmpv device shows for MCI_CONFIGURE.
class MpvConfigDialog : public QDialog {
    Q_OBJECT
public:
    // audioDevices: the sound devices to offer, "auto" first.
    MpvConfigDialog(const QByteArray& deviceType, const QString& product, const QList<MpvAudioDevice>& audioDevices,
                    QWidget* parent = nullptr);

    void setSettings(const MpvSettings& settings);
    MpvSettings settings() const;

    // Loads the type's settings, shows the dialog and, when the user
    // accepts, stores them, which hands them to the movies of that type that
    // are open. Returns when the dialog is closed.
    static void configure(const QByteArray& deviceType, const QString& product,
                          const QList<MpvAudioDevice>& audioDevices);

    // Tests answer here instead of a modal run: the hook gets the filled-in
    // dialog and returns the dialog result.
    static std::function<int(MpvConfigDialog&)> execHook;

    QSpinBox* volume() const { return m_volume; }
    QCheckBox* mute() const { return m_mute; }
    QComboBox* audioOutput() const { return m_audio; }
    QCheckBox* hardwareDecoding() const { return m_hwdec; }
    QCheckBox* deinterlace() const { return m_deinterlace; }
    QCheckBox* keepAspect() const { return m_keepAspect; }
    // The player's memory, for every device type: whether it keeps where
    // each movie was left, and the word to forget every movie.
    QCheckBox* rememberPositions() const { return m_remember; }
    QPushButton* forget() const { return m_forget; }
    // The player's own setting, shown here with the devices': whether a
    // Video CD's menus are followed.
    QCheckBox* discMenus() const { return m_discMenus; }

private:
    QSpinBox* m_volume;
    QCheckBox* m_mute;
    QComboBox* m_audio;
    QCheckBox* m_hwdec;
    QCheckBox* m_deinterlace;
    QCheckBox* m_keepAspect;
    QCheckBox* m_remember;
    QPushButton* m_forget;
    QCheckBox* m_discMenus;
};
