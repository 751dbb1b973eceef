#pragma once
#include <QObject>
#include <QStringList>
#include <functional>

class QSettings;
class QWidget;

// Keeps a window's placement and a few stored properties in the settings
// file, in the window's own section. Restoring a check box acts as the user
// ticking it would: its handler runs when the state changes.
class FormStorage : public QObject {
    Q_OBJECT
public:
    FormStorage(QWidget* form, const QString& section, const QStringList& storedProps);

    void restore();
    void save();

    // Extra values of the window, kept beside the placement.
    std::function<void(QSettings&)> onRestorePlacement;
    std::function<void(QSettings&)> onSavePlacement;

private:
    QWidget* form_;
    QString section_;
    QStringList props_;
};
