#pragma once
#include <QMenu>
#include <QPointer>

// The window's own system menu. Linux window managers keep their window menu
// to themselves, so a window carries this one: the standard entries act on
// the window, and the program inserts entries by position and handles their
// commands by identifier. Opened with Alt+Space and from the window's
// information panel.
class SystemMenu : public QObject {
    Q_OBJECT
public:
    enum : int { SC_RESTORE = 0xF120, SC_MOVE = 0xF010, SC_SIZE = 0xF000,
                 SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030, SC_CLOSE = 0xF060 };

    explicit SystemMenu(QWidget* window);

    // Inserts a separator (empty text) or a command before the entry at position.
    void insertSeparator(int position);
    void insertCommand(int position, int id, const QString& text);

    QMenu* menu() { return &menu_; }
    QStringList texts() const;            // one entry per item, "" for a separator
    void popup(const QPoint& globalPos);
    void trigger(int id);                 // as if the user chose the entry

signals:
    // After the window's normal handling of the command.
    void command(int id);

private:
    QAction* make(int id, const QString& text);
    void handle(int id);
    QWidget* window_;
    QMenu menu_;
};
