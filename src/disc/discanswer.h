#pragma once
// The answer of the disc reader, the short-lived process that reads a
// disc's structure for the player. A few lines of text:
//
//   merlodisc-disc 1
//   file path=/MPEGAV/AVSEQ01.DAT lsn=450 sectors=297 form2=1 size=690228 offset=1058424 stride=2352
//   end
//
// or one line "error NAME" in place of the file lines. A path is its bytes,
// percent-encoded where they are not plain; numbers are decimal. More to
// tell about a file is more keys on its line: "entries=2011,4000" for the
// entry points of a movie track, when it has any and they were asked for.
// After the files, the lines of a disc's playback control, when it has one
// (disc/controlanswer.h).
//
// The player trusts the answer no more than the disc: it is read strictly,
// and anything but an answer of this very form is no answer.
#include "disc/disccontrol.h"
#include "disc/discfile.h"

#include <QByteArray>
#include <QList>

#include <optional>

struct DiscAnswer {
    DiscError error = DiscError::None;
    QList<DiscFile> files;
    std::optional<DiscControl> control;
    bool operator==(const DiscAnswer&) const = default;
};

// The longest answer and the most files a disc reader may give.
constexpr qsizetype maxDiscAnswerBytes = 1024 * 1024;
constexpr qsizetype maxDiscAnswerFiles = 4096;
constexpr qsizetype maxDiscEntryTimes = 500;

QByteArray WriteDiscAnswer(const DiscAnswer& answer);
std::optional<DiscAnswer> ParseDiscAnswer(const QByteArray& text);
