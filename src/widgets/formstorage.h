#pragma once
#include <QList>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QStringList>
#include <functional>

class QSettings;
class QWidget;

// Keeps a window's placement and a few stored properties in the settings
// file, in the window's own section: "Name.Checked" of a check box, or a
// yes-or-no property of another component ("SaveDialog.RelativePaths").
// Restoring a check box acts as the user ticking it would: its handler runs
// when the state changes.
//
// The placement is the window's normal (not maximised) client area, so that
// what is restored is exactly what was saved, whatever frame the desktop
// draws around it; a maximised window is stored as maximised beside it.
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

// Stored coordinates are clamped to this range (and sizes to 0 ... this)
// before any arithmetic: a settings file is outside input.
inline constexpr int MaxStoredCoordinate = 1 << 16;

// The client rectangle `wanted` moved (and shrunk where it must be) so that
// it and its frame lie on one of the screens' available areas: the screen
// that holds its centre, else the one it overlaps most, else the first.
// A rectangle that already lies on a screen comes back unchanged.
QRect PlacementOnScreens(const QRect& wanted, const QMargins& frame, const QList<QRect>& screens);
