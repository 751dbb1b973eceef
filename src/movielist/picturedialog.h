#pragma once
#include "widgets/filedialogs.h"

// The cover picture's open dialog: the stock file list with a preview of
// the picture under the cursor beside it, drawn by our picture control.
class TOpenPictureDialog : public TFileDialog {
    Q_OBJECT
public:
    TOpenPictureDialog(QObject* parent, const char* name);

protected:
    void customize(QFileDialog& dialog) override;
};
