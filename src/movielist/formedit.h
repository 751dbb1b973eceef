#pragma once
#include <QDialog>

// The Edit Movie Link dialog.
class TFormEdit : public QDialog {
    Q_OBJECT
public:
    explicit TFormEdit(QWidget* parent = nullptr);
};
