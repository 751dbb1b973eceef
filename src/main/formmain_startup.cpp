// Creation, first show and close of the main window.
#include "main/formmain.h"

#include "playback/player.h"
#include "widgets/systemmenu.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QStackedWidget>

void TFormMain::FormCreate()
{
    // A message the code formats, kept as a property so that the strings
    // file translates it.
    setProperty("RefusedNameText",
                QStringLiteral("Can not add \"%s\": a movie list cannot keep a name that holds a line break"));
    TranslateOwnTexts();
    player_.SetMessageTexts(ItemPlayPause->statusTip(), property("RefusedNameText").toString());
    ApplyDiscMenuTexts();
    PageControl->setCurrentWidget(TabSheetMovie);
    BitBtnPause->setGeometry(BitBtnPlay->geometry());
    CheckSpacingRatio = float(double(PanelChecks->width()) / double(CheckBoxShuffle->x() - CheckBoxFullScreen->x()));
    BindRuntimeEvents();
    AcceptDroppedFiles();
    // About goes after the standard entries, apart from them.
    systemMenu->insertSeparator(SystemAboutPlace);
    systemMenu->insertCommand(SystemAboutPlace + 1, SystemAboutCommand,
                              ItemAbout->text() + QLatin1Char('\t') + ItemAbout->shortcut().toString(QKeySequence::NativeText));
    RegisterFileType();
}

void TFormMain::FormShow()
{
    if (shownOnce_)
        return;
    shownOnce_ = true;
    PageControl->setCurrentWidget(TabSheetPreview);
    ShowSound();
}

void TFormMain::FormClose()
{
    BitBtnStopClick();
}

void TFormMain::FormDestroy()
{
}
