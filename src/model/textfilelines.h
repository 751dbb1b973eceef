#pragma once
#include "model/linesplitter.h"

#include <QByteArray>

#include <functional>

// The lines of a playlist's text file, read piece by piece so that the file
// is never held whole. Lines end as LineSplitter says; a UTF-8 byte-order
// mark is skipped, and a file that begins with a UTF-16 one (as some
// Windows programs write) is read as UTF-16 and handed on as UTF-8.
// stop is asked between pieces: true ends the reading there. Returns false
// when the file cannot be opened or read (missing, no regular file, no
// rights); lines handed on before a failed read stay handed on.
bool ReadTextFileLines(const QByteArray& fileName, const LineSplitter::Sink& sink,
                       const std::function<bool()>& stop = {});
