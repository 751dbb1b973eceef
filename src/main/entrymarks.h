#pragma once
// The small marks under a track bar's groove where the playing track's
// entry points are. Lies over the bar and lets every event through to it.
#include <QList>
#include <QWidget>

class QSlider;

class EntryMarks : public QWidget {
    Q_OBJECT
public:
    explicit EntryMarks(QSlider* bar);

    // Places along the bar: 0 its first value, 1 its last.
    void SetPlaces(const QList<double>& places);
    const QList<double>& Places() const { return places_; }
    // Where the mark of a place is drawn, in the bar's pixels.
    int MarkX(double place) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QSlider* bar_;
    QList<double> places_;
};
