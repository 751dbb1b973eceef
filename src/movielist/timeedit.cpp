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

void TTimeEdit::completeEntry()
{
    const QString text = EditText();
    const QString done = CompleteLinkTime(text);
    if (done.isNull() || done == text)
        return;
    const bool modified = isModified();
    setEditText(done);
    setModified(modified);
}

void TTimeEdit::focusInEvent(QFocusEvent* event)
{
    loneDigitAt_ = -1;
    if (!reentering_)
        textAtFocus_ = EditText();
    QLineEdit::focusInEvent(event);
    switch (event->reason()) {
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
        // Coming back to the window: the cursor stays where it was.
        break;
    case Qt::MouseFocusReason:
        // The press that follows would put the cursor at the click.
        typingNewTime_ = false;
        selectOnPress_ = true;
        break;
    default:
        // The masked edit would put the cursor on the first place, where
        // a digit typed makes "5" into fifty hours.
        typingNewTime_ = false;
        selectAll();
        break;
    }
}

void TTimeEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Switching to another window or opening a menu is no leaving.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        typingNewTime_ = false;
        completeEntry();
        emit exited();
    }
}

void TTimeEdit::mousePressEvent(QMouseEvent* event)
{
    loneDigitAt_ = -1;
    typingNewTime_ = false;
    QLineEdit::mousePressEvent(event);
    if (std::exchange(selectOnPress_, false) && event->button() == Qt::LeftButton)
        selectAll();
}

bool TTimeEdit::typeNewTime(QKeyEvent* event)
{
    const QString key = event->text();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (typingNewTime_ && event->key() == Qt::Key_Backspace && mods == Qt::NoModifier) {
        typed_.chop(1);
        setEditText(PlaceLinkTimeEntry(typed_));
        setModified(true);
        setCursorPosition(displayText().size());
        event->accept();
        return true;
    }
    const bool printable = mods == Qt::NoModifier && key.size() == 1 && key[0].isPrint();
    const bool timeKey = printable
                         && ((key[0] >= QLatin1Char('0') && key[0] <= QLatin1Char('9'))
                             || key[0] == TimeFormat::system().separator);
    if (!typingNewTime_) {
        const bool wholeTime = hasSelectedText() && selectionStart() == 0
                               && selectionLength() == displayText().size();
        // An emptied edit takes a new time as a selected one does.
        QString places = EditText();
        places.remove(TimeFormat::system().separator);
        const bool emptied = places.trimmed().isEmpty();
        // A blank over the whole time is the designed blank hour digit.
        if (!printable || !(wholeTime || emptied) || key == QLatin1String(" "))
            return false;
        typed_.clear();
    } else if (!printable) {
        // Any other key gives the cursor back to the user.
        typingNewTime_ = false;
        return false;
    }
    // Other characters are not taken, as the mask takes none.
    if (timeKey) {
        const QString shown = PlaceLinkTimeEntry(typed_ + key);
        if (!shown.isNull()) {
            typed_ += key;
            typingNewTime_ = true;
            setEditText(shown);
            setModified(true);
            setCursorPosition(displayText().size());
        }
    }
    event->accept();
    return true;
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
    selectOnPress_ = false;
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
        typingNewTime_ = false;
        setEditText(textAtFocus_);
        setModified(false);
        event->accept();
        return;
    }
    if (typeNewTime(event))
        return;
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
