#pragma once
#include <QStringList>
#include <QTimer>
#include <QWidget>

// A panel that, while Active, scrolls its Lines upwards, one pixel every
// Interval milliseconds, and starts again from below once they are through.
// The lines are names, not words, and stay out of translation: their leading
// empty lines could not come back from a strings file, which counts only
// filled entries.
class TSecretPanel : public QWidget {
    Q_OBJECT
public:
    explicit TSecretPanel(QWidget* parent);

    QStringList Lines() const { return lines_; }
    void SetLines(const QStringList& lines);
    int Interval() const { return timer_.interval(); }
    void SetInterval(int ms) { timer_.setInterval(ms); }
    bool Active() const { return active_; }
    void SetActive(bool on);
    int Offset() const { return offset_; }   // pixels scrolled since the start

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void step();
    QStringList lines_;
    QTimer timer_;
    bool active_ = false;
    int offset_ = 0;
};
