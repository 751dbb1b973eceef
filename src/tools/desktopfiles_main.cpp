// merlodisc-desktopfiles FOLDER EXE: writes the desktop entry, the MIME
// package and the icons for the player installed at EXE into FOLDER (a data
// folder such as share/), for a system-wide install. Run by the build.
#include "desktop/desktopfiles.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3 || argv[1][0] != '/' || argv[2][0] != '/') {
        std::fprintf(stderr, "Usage: %s FOLDER EXE (absolute paths)\n", argc > 0 ? argv[0] : "merlodisc-desktopfiles");
        return 2;
    }
    const QList<DesktopFile> files = MovieListDesktopFiles(".mls", QByteArray(argv[2]));
    DesktopRegistration where;
    where.dataHome = QByteArray(argv[1]);
    where.refreshDatabases = false;
    WriteDesktopFiles(files, where);
    // Every file must be there afterwards, whether written now or before.
    for (const DesktopFile& f : files) {
        const QByteArray path = where.dataHome + '/' + f.path;
        if (std::FILE* check = std::fopen(path.constData(), "rb"))
            std::fclose(check);
        else {
            std::fprintf(stderr, "cannot write %s\n", path.constData());
            return 1;
        }
    }
    return files.size() == 4 ? 0 : 1;
}
