/*
 * Saves a window's position, size, maximized state and listed check states under one settings
 * section, and puts them back. Both directions open the settings anew and resolve the listed names
 * through the same lookup, so restoring reads the keys that saving wrote. The two callbacks run
 * while the section's group is still open, so their keys land in it too.
 */
#include "platform/widgets/formstorage.h"

#include "platform/settings.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

FormStorage::FormStorage(QWidget* form, const QString& section, const QStringList& storedProps)
    : QObject(form), form_(form), section_(section), props_(storedProps)
{
}

namespace {
QAbstractButton* checkable(QWidget* form, const QString& prop, QString* field)
{
    // Splits "sound.Checked" into the object name "sound" and the field "Checked". Without a dot,
    // indexOf gives -1 and both parts are the whole string.
    const int dot = int(prop.indexOf(QLatin1Char('.')));
    *field = prop.mid(dot + 1);
    return form->findChild<QAbstractButton*>(prop.left(dot));
}

bool fitsOnAScreen(const QRect& r)
{
    // Only the top-left corner has to lie on the screen: with 1920x1080 available, an 800x600
    // window at 1800,900 passes though it hangs over the edge.
    for (const QScreen* s : QGuiApplication::screens())
        if (s->availableGeometry().contains(r.topLeft()) && s->availableGeometry().intersects(r)
            && r.width() <= s->availableGeometry().width() && r.height() <= s->availableGeometry().height())
            return true;
    return false;
}
}

void FormStorage::restore()
{
    auto s = openSettings();
    s->beginGroup(section_);
    const QRect r(s->value(QStringLiteral("Left"), -1).toInt(), s->value(QStringLiteral("Top"), -1).toInt(),
                  s->value(QStringLiteral("Width"), 0).toInt(), s->value(QStringLiteral("Height"), 0).toInt());
    // With nothing stored, width and height default to 0 and the form keeps its present placement.
    if (r.width() > 0 && r.height() > 0 && fitsOnAScreen(r)) {
        form_->move(r.topLeft());
        form_->resize(r.size());
    }
    if (s->value(QStringLiteral("Maximized"), false).toBool())
        form_->setWindowState(form_->windowState() | Qt::WindowMaximized);
    for (const QString& prop : props_) {
        QString field;
        QAbstractButton* b = checkable(form_, prop, &field);
        if (b && field == QLatin1String("Checked") && s->contains(prop))
            b->setChecked(s->value(prop).toBool());
    }
    if (onRestorePlacement)
        onRestorePlacement(*s);
    s->endGroup();
}

void FormStorage::save()
{
    auto s = openSettings();
    s->beginGroup(section_);
    const QRect g = form_->isMaximized() ? form_->normalGeometry() : form_->geometry();
    // move() places the frame but resize() sets the size inside it, hence the two rectangles.
    const QRect frame = form_->frameGeometry();
    s->setValue(QStringLiteral("Left"), frame.left());
    s->setValue(QStringLiteral("Top"), frame.top());
    s->setValue(QStringLiteral("Width"), g.width());
    s->setValue(QStringLiteral("Height"), g.height());
    s->setValue(QStringLiteral("Maximized"), form_->isMaximized());
    for (const QString& prop : props_) {
        QString field;
        QAbstractButton* b = checkable(form_, prop, &field);
        if (b && field == QLatin1String("Checked"))
            s->setValue(prop, b->isChecked());
    }
    if (onSavePlacement)
        onSavePlacement(*s);
    s->endGroup();
    s->sync();
}
