/*
 * Keeps a window's placement and chosen yes-or-no properties in one section of the settings.
 * restore reads the numbers, has PlacementOnScreens fit them to the present screens, then sets the
 * maximised state and the properties; save writes the same keys back. Both resolve "Name.Property"
 * through storedObject and call their callback while the section is still open, so its keys land
 * in the same group.
 */
#include "widgets/formstorage.h"

#include "platform/settings.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QScreen>
#include <QWidget>

#include <algorithm>

FormStorage::FormStorage(QWidget* form, const QString& section, const QStringList& storedProps)
    : QObject(form), form_(form), section_(section), props_(storedProps)
{
}

namespace {
// "Name.Property": the window's component of that name, and the property.
QObject* storedObject(QWidget* form, const QString& prop, QString* field)
{
    const int dot = int(prop.indexOf(QLatin1Char('.')));
    *field = prop.mid(dot + 1);
    return form->findChild<QObject*>(prop.left(dot));
}

// A yes-or-no property of a component that is no check box (an option of
// a dialog that the window keeps).
bool isStoredSwitch(const QObject* o, const QString& field)
{
    const QMetaObject* meta = o->metaObject();
    // Property names are case-sensitive here, which is why the callers handle a button's "Checked"
    // separately: Qt's own property is "checked".
    const int at = meta->indexOfProperty(field.toLatin1().constData());
    return at >= 0 && meta->property(at).metaType().id() == QMetaType::Bool && meta->property(at).isWritable();
}

// A number from the settings file, clamped, or nothing when it is none.
bool storedInt(const QSettings& s, const QString& key, int lowest, int highest, int* out)
{
    bool ok = false;
    // Read as 64 bits and clamped before narrowing, so 5000000000 becomes the highest value
    // allowed instead of wrapping to some other int. A missing key fails the conversion as well.
    const qlonglong n = s.value(key).toLongLong(&ok);
    if (!ok)
        return false;
    *out = int(std::clamp<qlonglong>(n, lowest, highest));
    return true;
}

QList<QRect> availableScreens()
{
    QList<QRect> out;
    for (const QScreen* s : QGuiApplication::screens())
        out.append(s->availableGeometry());
    return out;
}

// Before the desktop has framed the window its frame is not known; a title
// bar and a thin border are a fair guess.
QMargins frameOf(const QWidget* form)
{
    const QRect frame = form->frameGeometry();
    const QRect client = form->geometry();
    const QMargins m(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                     frame.bottom() - client.bottom());
    // All four margins at zero means that no frame is known yet.
    if (m.isNull())
        return QMargins(4, 28, 4, 4);
    return m;
}
} // namespace

QRect PlacementOnScreens(const QRect& wanted, const QMargins& frame, const QList<QRect>& screens)
{
    if (screens.isEmpty() || wanted.isEmpty())
        return wanted;
    // The screen is chosen by the window with its frame: first the one holding its centre, then
    // the one with the largest overlap, and last the first in the list.
    const QRect outer = wanted.marginsAdded(frame);
    const QRect* screen = nullptr;
    for (const QRect& s : screens)
        if (s.contains(outer.center())) {
            screen = &s;
            break;
        }
    if (!screen) {
        qint64 best = 0;
        for (const QRect& s : screens) {
            const QRect common = s.intersected(outer);
            // Rectangles that do not meet give an area of 0, which never beats best, so screen
            // stays null for the fallback below.
            const qint64 area = qint64(common.width()) * common.height();
            if (area > best) {
                best = area;
                screen = &s;
            }
        }
    }
    if (!screen)
        screen = &screens.first();
    // What is left for the client area once the frame is taken off. On a 1920 x 1080 screen at 0,0
    // with margins 4, 28, 4, 4 it starts at 4,28 and measures 1912 x 1048.
    const QRect room = screen->marginsRemoved(frame);
    if (room.isEmpty())
        return wanted;
    QRect r = wanted;
    // The size is cut first, so that the upper limits below cannot fall under the lower ones,
    // which std::clamp requires. In the room above, an 800 x 600 window at 1900,-50 has its left
    // limited to 4..1116 and its top to 28..476, and lands at 1116,28.
    r.setWidth(std::min(r.width(), room.width()));
    r.setHeight(std::min(r.height(), room.height()));
    r.moveLeft(std::clamp(r.left(), room.left(), room.left() + room.width() - r.width()));
    r.moveTop(std::clamp(r.top(), room.top(), room.top() + room.height() - r.height()));
    return r;
}

void FormStorage::restore()
{
    auto s = openSettings();
    s->beginGroup(section_);
    const QRect designed = form_->geometry();
    QRect r = designed;
    int left, top, width, height;
    // All four numbers must be present and the size positive; otherwise the designed placement is
    // kept whole rather than mixed with stored parts.
    if (storedInt(*s, QStringLiteral("Left"), -MaxStoredCoordinate, MaxStoredCoordinate, &left)
        && storedInt(*s, QStringLiteral("Top"), -MaxStoredCoordinate, MaxStoredCoordinate, &top)
        && storedInt(*s, QStringLiteral("Width"), 0, MaxStoredCoordinate, &width)
        && storedInt(*s, QStringLiteral("Height"), 0, MaxStoredCoordinate, &height) && width > 0 && height > 0)
        r = QRect(left, top, width, height);
    r = PlacementOnScreens(r, frameOf(form_), availableScreens());
    // The designed place is left to the window's own positioning unless it
    // has to move onto a screen.
    if (r != designed)
        form_->setGeometry(r);
    // Set after the geometry, so that leaving the maximised state returns to the restored place.
    if (s->value(QStringLiteral("Maximized"), false).toBool())
        form_->setWindowState(form_->windowState() | Qt::WindowMaximized);
    for (const QString& prop : props_) {
        QString field;
        QObject* o = storedObject(form_, prop, &field);
        // A property that was never stored keeps its present value, as does one whose component is
        // not found.
        if (!o || !s->contains(prop))
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(o); b && field == QLatin1String("Checked"))
            b->setChecked(s->value(prop).toBool());
        else if (isStoredSwitch(o, field))
            o->setProperty(field.toLatin1().constData(), s->value(prop).toBool());
    }
    // Runs last, with placement and properties already in place.
    if (onRestorePlacement)
        onRestorePlacement(*s);
    s->endGroup();
}

void FormStorage::save()
{
    auto s = openSettings();
    s->beginGroup(section_);
    // The normal placement, also while maximised, so that the next start
    // brings back both.
    const QRect g = form_->normalGeometry();
    s->setValue(QStringLiteral("Left"), g.left());
    s->setValue(QStringLiteral("Top"), g.top());
    s->setValue(QStringLiteral("Width"), g.width());
    s->setValue(QStringLiteral("Height"), g.height());
    s->setValue(QStringLiteral("Maximized"), form_->isMaximized());
    for (const QString& prop : props_) {
        QString field;
        QObject* o = storedObject(form_, prop, &field);
        // An entry that fits neither case writes nothing, and a value stored earlier under its key
        // stays.
        if (auto* b = qobject_cast<QAbstractButton*>(o); b && field == QLatin1String("Checked"))
            s->setValue(prop, b->isChecked());
        else if (o && isStoredSwitch(o, field))
            s->setValue(prop, o->property(field.toLatin1().constData()).toBool());
    }
    if (onSavePlacement)
        onSavePlacement(*s);
    s->endGroup();
    // Writes the values out now instead of leaving it to a later moment.
    s->sync();
}
