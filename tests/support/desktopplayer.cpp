/*
 * Takes a test through the player's own start and end. The message box hook is set before
 * InitProgram(), so a box during start-up is already recorded and answered with Ok, and finish()
 * later fails on whatever was collected, joined into one text.
 */
#include "desktopplayer.h"

#include "app/appforms.h"
#include "main/formmain.h"
#include "playback/player.h"
#include "widgets/messagebox.h"

#include <QGuiApplication>
#include <QWindow>

void DesktopPlayer::start()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "needs an X server");
    MessageBox::setHook([this](MessageBox::Kind, const QString& text) {
        boxes << text;
        return MessageBox::Ok;
    });
    InitProgram();
    CreateApplicationForms();
    ShowMainForm();
    form = FormMain;
    player = ApplicationPlayer;
    QVERIFY(form && player);
    QTRY_VERIFY_WITH_TIMEOUT(form->windowHandle() && form->windowHandle()->isExposed(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(player->State(), psPlaying, 20000);
}

void DesktopPlayer::finish()
{
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('|'))));
    if (form)
        form->close();
    DestroyApplicationForms();
}
