#pragma once
#include <QByteArray>

// Opening and replacing files named by outside input (lists, covers, the
// strings and options files, settings) without ever blocking on them.
//
// Only regular files are opened: a pipe, a device or a link to one is
// refused before it is read, and the open itself cannot wait (O_NONBLOCK,
// then the descriptor is checked). Paths are bytes, as the file system has
// them.

// A read-only descriptor of a regular file (-1 and errno otherwise). The
// caller closes it; it is blocking again, for ordinary reads.
int OpenRegularFile(const QByteArray& path);

// A descriptor closed on every way out of a scope.
struct ScopedFd {
    int fd = -1;
    ScopedFd() = default;
    explicit ScopedFd(int descriptor) : fd(descriptor) {}
    ScopedFd(const ScopedFd&) = delete;
    ScopedFd& operator=(const ScopedFd&) = delete;
    ~ScopedFd();
};

enum class ReadResult { Ok, Missing, NotRegular, TooLarge, Failed };
// The whole file, when it is a regular file of at most maxBytes bytes.
ReadResult ReadRegularFile(const QByteArray& path, qint64 maxBytes, QByteArray& bytes);

// Replacing a file as a whole: the content goes to a temporary file in the
// same folder that then takes the file's place, so a failed or killed save
// leaves the old file as it was. A link is kept and its final target is
// replaced (created, when the link dangles). The temporary file has a short
// hidden name of our own for that target (".merlo-save-<digest>.XXXXXX"),
// and those that a killed save left behind are removed by the next save of
// the same file.
//
// A link is followed only where the system itself follows one for us
// (fs.protected_symlinks): a link of our own, one whose owner also owns its
// folder, or one in a folder that is not both sticky and writable by all.
// Another user's link in /tmp could otherwise make a save write our own
// file with lines that user chose.
enum class ReplaceResult {
    Ok,
    BadName,         // empty, or a byte 0
    LinkLoop,        // a link that never ends (a loop, or too deep)
    ForeignLink,     // another user's link in a shared folder, not followed
    IsFolder,
    NotWritable,     // the file itself may not be written
    FolderNotWritable,   // no new file can be made in its folder
    CannotCreate,    // the temporary file could not be made (other reasons)
    CannotWrite,     // writing or committing the content failed
};
// reason, when given: the system's error number of the call that failed
// (0 for a failure of our own finding: a bad name, a loop, a foreign link).
ReplaceResult ReplaceFileContent(const QByteArray& path, const QByteArray& content, int* reason = nullptr);

// The system's own words for the reason of a failed save ("No space left
// on device"); empty for 0.
QByteArray SystemReason(int reason);

// The path a save writes to: the final target of a link chain (which may not
// exist yet), following links as above.
struct LinkTarget {
    enum Kind { Found, Loop, Foreign } kind = Found;
    QByteArray path;   // of Found; of Foreign, the link that is not followed
};
LinkTarget FinalLinkTarget(const QByteArray& path);
// The name prefix of the temporary files for that target (no folder).
QByteArray SaveTempPrefix(const QByteArray& target);
