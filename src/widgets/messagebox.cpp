/*
 * Shows a modal error or yes-or-no box and translates Qt's button into an Answer, unless a hook is
 * set, which then answers in its place without a window.
 */
#include "widgets/messagebox.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace {
MessageBox::Hook& hook()
{
    // Created on first use, so it exists whenever setHook() or show() is called.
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
    if (hook())
        return hook()(kind, text);
    const QString title = caption.isEmpty() ? applicationTitle(parent) : caption;
    QMessageBox box(kind == Question ? QMessageBox::Question : QMessageBox::Critical, title, text,
                    kind == Question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
    // Texts carry file names, which may look like markup: never rich text.
    box.setTextFormat(Qt::PlainText);
    const int answer = box.exec();
    // Whatever else ends the box, such as Escape, counts as No.
    if (kind == Question)
        return answer == QMessageBox::Yes ? Yes : No;
    return Ok;
}

}
