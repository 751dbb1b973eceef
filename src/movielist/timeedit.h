#pragma once
#include "movielist/linktime.h"

#include <QLineEdit>

// The masked edit of a link's start or stop. Its text comes back with an
// unfilled first hour digit as a blank, as list lines keep it, and a blank
// typed there leaves it unfilled. Escape undoes the user's changes since
// the edit got the focus; Enter with Alt alone asks for the player's
// position. A separator typed after one digit of a field ends that field,
// so "1:30:00" typed from the start gives " 1:30:00".
class TTimeEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TTimeEdit(QWidget* parent = nullptr);

    QString EditText() const;                 // " 0:01:30"
    void setEditText(const QString& text);    // as EditText gives it
    LinkTimeEntry Entry() const { return CheckLinkTime(EditText()); }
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
    // The field start where the last key put a digit, -1 after any other key.
    int loneDigitAt_ = -1;
    QString textAtFocus_;
    bool reentering_ = false;
};
