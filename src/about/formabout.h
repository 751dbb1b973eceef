#pragma once
#include "strings/formattext.h"

#include <QDialog>

#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class TPanel;
class TSecretPanel;
class TStrHolder;

// The About window: the program's name, version and legal notice from the
// executable's version data, the home page, the machine's memory figures and
// the scrolling credits.
class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent = nullptr);

    TPanel* PanelIcon;
    QLabel* ImageIcon;
    TPanel* PanelMain;
    QLabel* LabelPrgName;
    QLabel* LabelPrgVersion;
    QLabel* LabelCopyright;
    QLabel* ReklamaName;
    QLabel* URLName;
    TSecretPanel* SecretPanel;
    QFrame* Bevel;
    QLabel* LabelMemory;
    QLabel* LabelResources;
    TPanel* PanelValues;
    QLabel* LabelMemFree;
    QLabel* LabelResFree;
    QPushButton* ButtonOK;
    TStrHolder* StrHolder;

    void FormCreate();
    void FormShow();
    void FormHide();
    void ImageIconDblClick();
    // Opens the caption of URLName in the desktop's browser when it is a web
    // address; true when it was handed on.
    bool URLNameClick();

    double TotalPhysicalKB() const;
    int MemoryLoadPercent() const;
    // The free system resources: no such figure here, so always nothing.
    std::optional<int> FreeResourcesPercent() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    // Text index of StrHolder formatted with one argument; the designed text
    // when a translated one does not fit the argument.
    QString formatted(int index, const FormatArgument& argument) const;
};
