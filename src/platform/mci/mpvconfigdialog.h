#pragma once
#include "platform/mci/mpvsettings.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QSpinBox;

// The settings dialog a libmpv device shows for MCI_CONFIGURE.
class MpvConfigDialog : public QDialog {
    Q_OBJECT
public:
    MpvConfigDialog(const QByteArray& deviceType, const QString& product, QWidget* parent = nullptr);

    void setSettings(const MpvSettings& settings);
    MpvSettings settings() const;

    // Loads the type's settings, shows the dialog and stores them when the
    // user accepts. Returns when the dialog is closed.
    static void configure(const QByteArray& deviceType, const QString& product);

    // Tests answer here instead of a modal run: the hook gets the filled-in
    // dialog and returns the dialog result.
    static std::function<int(MpvConfigDialog&)> execHook;

    QCheckBox* hardwareDecoding() const { return m_hwdec; }
    QComboBox* audioOutput() const { return m_audio; }
    QCheckBox* deinterlace() const { return m_deinterlace; }
    QSpinBox* volume() const { return m_volume; }

private:
    QCheckBox* m_hwdec;
    QComboBox* m_audio;
    QCheckBox* m_deinterlace;
    QSpinBox* m_volume;
};
