#include "movielist/timeedit.h"

#include "strings/ui/formtextregistry.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

namespace {
constexpr QChar blankChar = QLatin1Char('_');

// The mask and the text depend on the user's locale, not on the language:
// a strings file must not carry them from one machine to another.
void hideFromStringsFile()
{
    static const bool done = [] {
        FormTextRegistry& registry = FormTextRegistry::instance();
        registry.registerText(TTimeEdit::staticMetaObject, "EditMask", FormTextProperty{});
        registry.registerText(TTimeEdit::staticMetaObject, "Text", FormTextProperty{});
        return true;
    }();
    (void)done;
}
} // namespace

TTimeEdit::TTimeEdit(QWidget* parent) : QLineEdit(parent)
{
    hideFromStringsFile();
    setInputMask(LinkTimeMask());
    setMaxLength(8);
}

QString TTimeEdit::EditText() const
{
    QString text = displayText();
    text.replace(blankChar, QLatin1Char(' '));
    return text;
}

void TTimeEdit::setEditText(const QString& text)
{
    // The mask takes a blank place only as its blank character.
    QString masked = text;
    masked.replace(QLatin1Char(' '), blankChar);
    setText(masked);
}

void TTimeEdit::refocus()
{
    reentering_ = true;
    setFocus();
    reentering_ = false;
}

void TTimeEdit::focusInEvent(QFocusEvent* event)
{
    if (!reentering_)
        textAtFocus_ = EditText();
    QLineEdit::focusInEvent(event);
}

void TTimeEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Switching to another window or opening a menu is no leaving.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        emit exited();
}

void TTimeEdit::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && mods == Qt::AltModifier && QApplication::mouseButtons() == Qt::NoButton) {
        emit altEnterPressed();
        event->accept();
        return;
    }
    // The mask takes no blank for the optional hour digit by itself.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier
        && (hasSelectedText() ? selectionStart() : cursorPosition()) == 0) {
        del();
        setCursorPosition(1);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && isModified()) {
        setEditText(textAtFocus_);
        setModified(false);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
