#pragma once
#include "model/moviebatch.h"

#include <QByteArray>
#include <QList>

// What the movie list asks of the window that owns it. Each call is one of
// the designed commands or refreshes; a host that has not built one yet
// leaves the default, which does nothing.
class MovieListHost {
public:
    virtual ~MovieListHost() = default;
    virtual void StopCommand() {}            // click of the Stop button
    virtual void PauseCommand() {}           // click of the Pause button
    virtual void UpdateControls() {}
    virtual void UpdateList(bool reload) { (void)reload; }
    virtual void ShowCoverPreview() {}
    virtual void ClearPreviewPicture() {}
    // Names that could not be added because a list line cannot hold them
    // (a line break); the host tells the user.
    virtual void RefuseNames(const QList<QByteArray>& names) { (void)names; }
    // What the add's playlists left out, or could not read to their end;
    // said once an add, after its refreshes.
    virtual void ReportListNotices(const QList<ListNotice>& notices) { (void)notices; }
};
