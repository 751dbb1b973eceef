#pragma once
#include <QLayout>
#include <QList>

// VCL-style alignment: children dock to the top, bottom, left or right of
// what is left of the parent's client area, in that order of kinds and in
// the order they were added; a Client child fills the rest and a None child
// keeps the place it was given. This keeps the designed pixel layout.
enum class Align { None, Top, Bottom, Left, Right, Client };

class AlignLayout : public QLayout {
    Q_OBJECT
public:
    explicit AlignLayout(QWidget* parent);
    ~AlignLayout() override;

    // Docks w with its current extent (height for Top/Bottom, width for Left/Right).
    void add(QWidget* w, Align align);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    struct Entry {
        QLayoutItem* item;
        Align align;
    };
    QList<Entry> entries_;
};

// Puts an AlignLayout on parent (with no margins) and returns it.
AlignLayout* alignLayout(QWidget* parent);
