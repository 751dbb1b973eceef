#pragma once
#include "widgets/filedialogs.h"

// The editor's save dialog: the stock one with the option "Paths relative to
// the list" below it. The option's state is the window's to keep between
// runs (RelativePaths), its text the strings file's (RelativeCaption).
class TSaveListDialog : public TFileDialog {
    Q_OBJECT
    Q_PROPERTY(QString RelativeCaption MEMBER relativeCaption_)
    Q_PROPERTY(bool RelativePaths MEMBER relativePaths_)
public:
    TSaveListDialog(QObject* parent, const char* name);

    bool RelativePaths() const { return relativePaths_; }
    void setRelativePaths(bool on) { relativePaths_ = on; }

protected:
    void customize(QFileDialog& dialog) override;

private:
    QString relativeCaption_ = QStringLiteral("Paths relative to the list");
    bool relativePaths_ = false;
};
