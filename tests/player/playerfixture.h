#pragma once
// A main window playing on the scripted device, with message boxes and the
// immediate end of the program recorded instead of shown.
#include "platform/application.h"
#include "playback/mci/mcidevice.h"
#include "playerwindow.h"
#include "scripteddevice.h"
#include "widgets/messagebox.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFile>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

inline QString mciName(std::uint32_t message)
{
    switch (message) {
    case MCI_OPEN: return QStringLiteral("OPEN");
    case MCI_CLOSE: return QStringLiteral("CLOSE");
    case MCI_PLAY: return QStringLiteral("PLAY");
    case MCI_SEEK: return QStringLiteral("SEEK");
    case MCI_PAUSE: return QStringLiteral("PAUSE");
    case MCI_RESUME: return QStringLiteral("RESUME");
    case MCI_SET: return QStringLiteral("SET");
    case MCI_STATUS: return QStringLiteral("STATUS");
    case MCI_WHERE: return QStringLiteral("WHERE");
    case MCI_PUT: return QStringLiteral("PUT");
    case MCI_WINDOW: return QStringLiteral("WINDOW");
    case MCI_GETDEVCAPS: return QStringLiteral("GETDEVCAPS");
    case MCI_INFO: return QStringLiteral("INFO");
    default: return QString::number(message, 16);
    }
}

// Counts the close events a window receives.
class CloseCounter : public QObject {
public:
    int closes = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            ++closes;
        return QObject::eventFilter(watched, event);
    }
};

struct PlayerFixture {
    struct Box {
        MessageBox::Kind kind;
        QString text;
    };
    static QList<Box>& boxes()
    {
        static QList<Box> b;
        return b;
    }
    static MessageBox::Answer& answer()
    {
        static MessageBox::Answer a = MessageBox::No;
        return a;
    }
    static int& terminations()
    {
        static int n = 0;
        return n;
    }
    // A hook run when a box opens, to act as the status tick would meanwhile.
    static std::function<void()>& whileBoxOpen()
    {
        static std::function<void()> f;
        return f;
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ScriptedMci> mci;
    PlayerWindow window;
    Player* player = nullptr;
    TFormMain* form = nullptr;

    static void initTestCase()
    {
        isolateUserFolders();
        installHook();
        Application::setTerminateHook([] { ++terminations(); });
    }

    // Boxes are recorded instead of shown.
    static void installHook()
    {
        MessageBox::setHook([](MessageBox::Kind kind, const QString& text) {
            boxes().append({kind, text});
            if (whileBoxOpen())
                whileBoxOpen()();
            return kind == MessageBox::Question ? answer() : MessageBox::Ok;
        });
    }

    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        mci = std::make_unique<ScriptedMci>("Scripted");
        boxes().clear();
        answer() = MessageBox::No;
        terminations() = 0;
        whileBoxOpen() = nullptr;
        window.make();
        player = window.player.get();
        form = window.form.get();
        // The tests drive the status tick themselves, and start nothing from
        // the (empty) command line.
        player->StopTimers();
        player->SetDeviceType("Scripted");
    }

    void cleanup()
    {
        window.destroy();
        form = nullptr;
        player = nullptr;
        mci.reset();
        dir.reset();
        whileBoxOpen() = nullptr;
        // Tests that stand in for the built-in types put the originals back.
        for (const auto& type : builtinMciDeviceTypes())
            registerMciDeviceType(type.first, type.second);
    }

    // An existing (empty) movie file in the test folder.
    QByteArray file(const char* name)
    {
        const QByteArray path = QFile::encodeName(dir->path()) + '/' + name;
        writeTestFile(path, {});
        return path;
    }
    QByteArray missing(const char* name) { return QFile::encodeName(dir->path()) + "/missing-" + name; }

    void load(const QList<QByteArray>& paths) { player->Movies().AddMovies(paths, false); }
    MovieListModel& movies() const { return player->Movies(); }
    // The device types Update Devices listed, by name.
    QList<QByteArray> deviceNames() const
    {
        QList<QByteArray> names;
        for (const ListedDevice& d : player->Devices())
            names << d.name;
        return names;
    }
    MainWindowShown shown() const { return form->Shown(); }
    template <class T>
    T* part(const char* name) const
    {
        return window.part<T>(name);
    }

    // Lets the event loop run until the device has answered the open under
    // way and the walk over missing files is done: what a user sees a
    // moment after a command.
    void settle() const
    {
        const QDeadlineTimer limit(10000);
        do
            QCoreApplication::processEvents();
        while ((player->Opening() || player->Walking()) && !limit.hasExpired());
        QCoreApplication::sendPostedEvents();
    }
    // Play, as the Play button gives it, and its answer.
    void play() const
    {
        form->BitBtnPlayClick();
        settle();
    }

    // The commands sent, by name, leaving out the placement of the picture.
    QStringList sent() const
    {
        QStringList names;
        for (const MciCommandRecord& r : mci->commands())
            if (r.message != MCI_WINDOW && r.message != MCI_PUT)
                names << mciName(r.message);
        return names;
    }
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const Box& b : boxes())
            texts << b.text;
        return texts;
    }

    // The status tick after the device has moved on by ms; the end of the
    // selection brings the next movie, which opens meanwhile.
    void tick(int times = 1, std::uint32_t ms = 500)
    {
        for (int i = 0; i < times; ++i) {
            mci->advance(ms);
            player->ActiveMovieTimer();
            settle();
        }
    }

    // A user's move of the track bar to value, begun and ended with the mouse.
    void dragTo(int value)
    {
        form->TrackBarMouseDown();
        part<QSlider>("TrackBar")->setSliderPosition(value);
        form->TrackBarMouseUp();
    }
};
