#pragma once
// The layout of a Nero image (".nrg"): its sectors come first, then a
// chunked footer that tells where each track's sectors are, then a trailer
// naming where the footer starts. Every size and place is checked against
// the file before it is believed, so that the disc libraries, which believe
// them, are never handed an image whose footer lies.
#include "disc/imagelayout.h"

#include <optional>

// The layout of the image open at fd, read as the disc libraries read it;
// nullopt for a file that is no Nero image or whose footer does not fit it.
std::optional<ImageLayout> ReadNrgLayout(int fd);
