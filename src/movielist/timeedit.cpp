#include "movielist/timeedit.h"

#include "strings/ui/formtextregistry.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include <utility>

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
    loneDigitAt_ = -1;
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

void TTimeEdit::mousePressEvent(QMouseEvent* event)
{
    loneDigitAt_ = -1;
    QLineEdit::mousePressEvent(event);
}

void TTimeEdit::keyPressEvent(QKeyEvent* event)
{
    // The shift that a separator may need is no key of its own.
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        QLineEdit::keyPressEvent(event);
        return;
    default:
        break;
    }
    const int loneDigitAt = std::exchange(loneDigitAt_, -1);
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
    // The mask would only step over the separator and leave the field's
    // old second digit after the one typed.
    if (loneDigitAt >= 0 && event->text() == QString(TimeFormat::system().separator) && !hasSelectedText()
        && cursorPosition() == loneDigitAt + 1) {
        setEditText(EndLinkTimeField(EditText(), loneDigitAt));
        setModified(true);
        setCursorPosition(loneDigitAt + 3);
        event->accept();
        return;
    }
    const int at = hasSelectedText() ? selectionStart() : cursorPosition();
    QLineEdit::keyPressEvent(event);
    const bool digit = event->text().size() == 1 && event->text()[0].isDigit();
    if (digit && (at == 0 || at == 3 || at == 6) && cursorPosition() == at + 1)
        loneDigitAt_ = at;
}
