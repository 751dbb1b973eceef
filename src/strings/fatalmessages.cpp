#include "strings/fatalmessages.h"

#include "strings/stringcontainer.h"

#include <exception>

void PutBuiltInFatalMessages(TStringContainer& container)
{
    container.SetString(fmDriverMissing, "Active Movie driver is not installed. Do you want to install it?");
    container.SetString(fmCannotCreateForms, "Can not create program's forms");
    container.SetString(fmInstallerFailed, "Can not find/execute Active Movie installer.");
}

void OpenStringsFile(TStringContainer& container, const QByteArray& strFileName)
{
    try {
        container.SetFileName(strFileName);
        container.LoadSection(FatalErrorsSection);
    } catch (const std::exception&) {
        // A broken strings file must not stop the program: the texts loaded
        // so far and the built-in ones stay.
    }
}
