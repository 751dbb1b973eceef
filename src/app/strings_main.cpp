// merlodisc-strings FILE: writes the texts of every window of the program
// into FILE, a strings file to translate and put beside the program with the
// extension ".str". Texts already in FILE are taken over by the windows
// first, so running it again on a translated file only adds what is new.
#include "app/appforms.h"
#include "platform/profilefile.h"
#include "strings/fatalmessages.h"
#include "strings/stringcontainer.h"

#include <QApplication>
#include <QFileInfo>
#include <QWidget>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "Usage: %s FILE\nWrites the texts of every window into FILE (a .str file).\n",
                     argc > 0 ? argv[0] : "merlodisc-strings");
        return 2;
    }
    QApplication app(argc, argv);
    const QByteArray file = QFile::encodeName(QFileInfo(QFile::decodeName(argv[1])).absoluteFilePath());
    try {
        PutBuiltInFatalMessages(StringContainer);
        OpenStringsFile(StringContainer, file);
        CreateApplicationForms();
        for (QWidget* form : ApplicationForms())
            StringContainer.StoreForm(form);

        ProfileDocument document;
        if (!ProfileDocument::readForUpdate(file, document))
            throw Exception(("Cannot read file " + file).toStdString());
        for (qint32 n : {fmDriverMissing, fmCannotCreateForms, fmInstallerFailed}) {
            const QByteArray text = StringContainer.GetString(n);
            if (!text.isEmpty() && !document.writeString(FatalErrorsSection, QByteArray::number(n), text))
                throw Exception(("Cannot write file " + file).toStdString());
        }
        if (!document.save(file))
            throw Exception(("Cannot write file " + file).toStdString());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        DestroyApplicationForms();
        return 1;
    }
    DestroyApplicationForms();
    return 0;
}
