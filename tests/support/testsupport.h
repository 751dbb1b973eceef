#pragma once
#include <QString>

// Folder of the generated clips and pictures.
inline QString mediaDir() { return QStringLiteral(MERLO_MEDIA_DIR); }
inline QString binDir() { return QStringLiteral(MERLO_BIN_DIR); }
