#pragma once
#include "widgets/picture.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <functional>

class PlayerControl;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TFileDialog;
class TImageEx;
class TPanel;
class TTimeEdit;
class QWidget;

// Widens a control to what its text needs in the desktop's font.
void fitWidth(QWidget* w);

// The Edit Movie Link dialog: title, cover picture and start/stop of the
// entry selected in the editor, written back through the list operations
// on OK only. While it is open, the current movie stays paused.
class TFormEdit : public QDialog {
    Q_OBJECT
public:
    // entryToEdit: the entry the dialog edits when it is shown.
    TFormEdit(PlayerControl* player, std::function<int()> entryToEdit, QWidget* parent = nullptr);

    // Controls, named as designed.
    QLabel* LabelImage;
    TPanel* PanelImage;
    TImageEx* ImageLink;
    QPushButton* ButtonClear;
    QPushButton* ButtonImage;
    QLabel* LabelFileName;
    QLineEdit* EditFileName;
    QLabel* LabelTitle;
    QLineEdit* EditTitle;
    QCheckBox* CheckBoxSelection;
    QGroupBox* GroupBoxSelection;
    QLabel* LabelStart;
    TTimeEdit* EditStart;
    QToolButton* SpeedButtonStart;
    QLabel* LabelStop;
    TTimeEdit* EditStop;
    QToolButton* SpeedButtonStop;
    TPanel* PanelBottom;
    TPanel* PanelButtons;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
    // Holds the cover's path while the dialog is open.
    TFileDialog* OpenPictureDialog;

    // The entry being edited, as chosen when the dialog was shown.
    int EditIndex() const { return editIndex_; }

    void FormCreate();
    void FormShow();
    void CheckBoxSelectionClick();
    void ButtonClearClick();
    void ButtonImageClick();
    void EditStartExit();
    void EditStopExit();
    void SpeedButtonStartClick();
    void SpeedButtonStopClick();
    void EditStartKeyDown();
    void EditStopKeyDown();
    void ButtonOKClick();

signals:
    // OK gave the current entry this cover: shown, and to be decoded again
    // from file when what the dialog holds is smaller or not there yet.
    void CurrentCoverEdited(const TPicture* picture, const QByteArray& file, bool decodeAgain);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void bindEvents();
    // Buttons as wide as their captions need, at least as designed; the
    // cover's column and the dialog widen for wider ones.
    void fitControlsToTexts();
    QString message(const char* property, const QString& value = QString()) const;
    bool timeEditsValid();
    void leaveTimeEdit(TTimeEdit* edit);
    void refuseLeaving(TTimeEdit* edit);
    QByteArray titleBytes() const;

    PlayerControl* player_;
    std::function<int()> entryToEdit_;
    int editIndex_ = -1;
    QByteArray storedTitle_;   // the title as the list holds it
    QString shownTitle_;       // and as it was shown
    TTimeEdit* refusing_ = nullptr;   // an edit whose refusal is on its way
};
