// merlodisc-strings FILE: adds the texts of every window of the program to
// FILE, a strings file to translate and put beside the program with the
// extension ".str". Only keys that FILE lacks are added, with the designed
// texts; everything FILE holds (translations, comments, order, bytes) stays
// as it is, so running it again after an update of the program only brings
// in what is new.
#include "app/appforms.h"
#include "model/moviepaths.h"
#include "platform/profilefile.h"
#include "platform/safefile.h"
#include "strings/fatalmessages.h"
#include "strings/stringcontainer.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "Usage: %s FILE\nAdds the texts of every window to FILE (a .str file).\n",
                     argc > 0 ? argv[0] : "merlodisc-strings");
        return 2;
    }
    const QByteArray file = AbsolutePath(QByteArray(argv[1]), CurrentDirectory());
    // The windows are made only to read their texts and are never shown:
    // the tool needs no screen, so it takes the offscreen platform whatever
    // the environment names (a session's display, or none on a build
    // machine), and its file is the same everywhere.
    char platformOption[] = "-platform";
    char platform[] = "offscreen";
    char* qtArgv[] = {argv[0], platformOption, platform, nullptr};
    int qtArgc = 3;
    QApplication app(qtArgc, qtArgv);
    try {
        ProfileDocument document;
        if (!ProfileDocument::readForUpdate(file, document))
            throw Exception(("Cannot read file " + file).toStdString());
        // No strings file is named, so the windows keep their designed texts.
        PutBuiltInFatalMessages(StringContainer);
        CreateApplicationForms();
        for (qint32 n : {fmDriverMissing, fmCannotCreateForms, fmInstallerFailed}) {
            const QByteArray key = QByteArray::number(n);
            const QByteArray text = StringContainer.GetString(n);
            if (!text.isEmpty() && !document.hasKey(FatalErrorsSection, key)
                && !document.writeString(FatalErrorsSection, key, text))
                throw Exception(("Cannot write file " + file).toStdString());
        }
        for (QWidget* form : ApplicationForms())
            AddMissingFormTexts(form, document);
        int reason = 0;
        if (!document.save(file, &reason))
            throw Exception(("Cannot write file " + file + (reason ? ": " + SystemReason(reason) : QByteArray()))
                                .toStdString());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        DestroyApplicationForms();
        return 1;
    }
    DestroyApplicationForms();
    return 0;
}
