#pragma once
#include "movielist/linktime.h"

#include <QLineEdit>

// The masked edit of a link's start or stop. Its text comes back with an
// unfilled first hour digit as a blank, as list lines keep it, and a blank
// typed there leaves it unfilled. Escape undoes the user's changes since
// the edit got the focus; Enter with Alt alone asks for the player's
// position.
//
// Getting the focus selects the whole time, and digits typed over it make a
// new time that fills the places from the right, as time and timecode
// fields do: "5" is five seconds, "130" a minute and a half, and a
// separator moves what was typed up a field ("1:2" is 0:01:02). Where the
// user has put the cursor (a click in the focused edit, the arrow keys),
// a digit overwrites the place it stands on, as in any masked edit; there
// a separator typed after one digit of a field ends that field, so
// "1:30:00" typed from the start gives " 1:30:00". Leaving the edit
// completes what is partial (see CompleteLinkTime).
class TTimeEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TTimeEdit(QWidget* parent = nullptr);

    QString EditText() const;                 // " 0:01:30"
    void setEditText(const QString& text);    // as EditText gives it
    LinkTimeEntry Entry() const { return CheckLinkTime(EditText()); }
    // Gives a partial entry the time it means; a time past the day's end
    // is left as typed, for the dialog to refuse.
    void completeEntry();
    // Takes the focus back after a refused leaving; Escape still restores
    // what the edit held before the user's changes.
    void refocus();

signals:
    void altEnterPressed();
    // The focus went to another control of the same window.
    void exited();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool typeNewTime(QKeyEvent* event);

    // The field start where the last key put a digit, -1 after any other key.
    int loneDigitAt_ = -1;
    QString textAtFocus_;
    bool reentering_ = false;
    // The keys of the new time being typed, while one is.
    QString typed_;
    bool typingNewTime_ = false;
    // The click that gave the focus selects the whole time.
    bool selectOnPress_ = false;
};
