/*
 * Shows modal question and error boxes, unless a hook is set, which then answers in their place.
 */
#include "platform/widgets/messagebox.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace {
MessageBox::Hook& hook()
{
    static MessageBox::Hook h;
    return h;
}

QString applicationTitle(QWidget* parent)
{
    QWidget* top = parent ? parent->window() : QApplication::activeWindow();
    return top ? top->windowTitle() : QApplication::applicationName();
}
}

namespace MessageBox {

void setHook(Hook h)
{
    hook() = std::move(h);
}

Answer show(QWidget* parent, Kind kind, const QString& text, const QString& caption)
{
    // The hook gets no caption, and its answer is returned as it is, whatever the kind.
    if (hook())
        return hook()(kind, text);
    const QString title = caption.isEmpty() ? applicationTitle(parent) : caption;
    // Anything but Yes, such as closing the box with Escape, counts as No.
    if (kind == Question)
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes ? Yes : No;
    QMessageBox::critical(parent, title, text);
    return Ok;
}

}
