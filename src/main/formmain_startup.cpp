// Creation, first show, close and the start-up timer of the main window.
#include "main/formmain.h"

#include "platform/application.h"
#include "model/moviepaths.h"
#include "widgets/systemmenu.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QWidget>

#include <exception>
#include <utility>

void TFormMain::FormCreate()
{
    // A message the code formats, kept as a property so that the strings
    // file translates it.
    setProperty("RefusedNameText",
                QStringLiteral("Can not add \"%s\": a movie list cannot keep a name that holds a line break"));
    TranslateOwnTexts();
    PageControl->setCurrentWidget(TabSheetMovie);
    BitBtnPause->setGeometry(BitBtnPlay->geometry());
    CheckSpacingRatio = float(double(PanelChecks->width()) / double(CheckBoxShuffle->x() - CheckBoxFullScreen->x()));
    model.SetCurrentIndex(-1);
    BindRuntimeEvents();
    AcceptDroppedFiles();
    // About goes after the standard entries, apart from them.
    systemMenu->insertSeparator(SystemAboutPlace);
    systemMenu->insertCommand(SystemAboutPlace + 1, SystemAboutCommand,
                              ItemAbout->text() + QLatin1Char('\t') + ItemAbout->shortcut().toString(QKeySequence::NativeText));
    BreakOnError = ReadOptionBreakOnError();
    RegisterFileType();
}

void TFormMain::FormShow()
{
    if (shownOnce_)
        return;
    shownOnce_ = true;
    PageControl->setCurrentWidget(TabSheetPreview);
}

void TFormMain::FormClose()
{
    BitBtnStopClick();
}

void TFormMain::FormDestroy()
{
}

void TFormMain::TimerOpenTimer()
{
    TimerOpen->stop();
    OpenCommandLine();
    // A large list still being read is no empty start.
    if (model.MovieCount() == 0 && !LoadingMovies() && VideoCDAutoStart())
        BitBtnVideoCDClick();
}

void TFormMain::OpenCommandLine()
{
    QList<QByteArray> list;
    SuppressCover = true;
    struct Restore {
        bool& flag;
        ~Restore() { flag = false; }
    } restore{SuppressCover};

    const QList<QByteArray> args = Application::arguments();
    for (int i = 1; i < args.size(); ++i)
        list.append(args[i]);
    auto isPlay = [](const QByteArray& a) { return a.compare("/play", Qt::CaseInsensitive) == 0; };
    SetCloseAtEnd(std::any_of(list.cbegin(), list.cend(), isPlay));
    if (CloseAtEnd)
        list.removeAt(std::find_if(list.cbegin(), list.cend(), isPlay) - list.cbegin());
    // Names are made absolute against the folder the program was started in:
    // adding them moves the current folder to the first one's folder, which
    // would otherwise send relative names to the wrong place.
    const QByteArray startFolder = CurrentDirectory();
    for (QByteArray& name : list)
        name = AbsolutePath(name, startFolder);
    // Played once the names are in: a large list is read meanwhile.
    AddMoviesThen(list, true, [this] {
        if (CheckBoxShuffle->isChecked()) {
            const int r = model.RandomUnplayedIndex();
            if (r >= 0) {
                const bool suppress = std::exchange(SuppressCover, true);
                SelectMovie(r);
                SuppressCover = suppress;
            }
        }
        SuppressCover = false;
        BitBtnPlayClick();
    });
}

void TFormMain::SetCloseAtEnd(bool flag)
{
    // Only the user's commands clear the flag; counting them tells a walk
    // over missing files that the user has taken over.
    if (!flag)
        ++userCommands_;
    if (CloseAtEnd != flag)
        CloseAtEnd = flag;
}
