#pragma once
#include <QByteArray>

class TStringContainer;

// The numbered messages shown when the program cannot go on, and the
// section of the strings file that replaces them.
enum FatalMessage : qint32 {
    fmDriverMissing = 0,   // the Yes/No question before running the driver installer
    fmCannotCreateForms = 1,
    fmInstallerFailed = 2,
};
inline constexpr const char* FatalErrorsSection = "Fatal Errors";

// Start-up: the built-in texts, then FileName := `strFileName` and the
// "Fatal Errors" section merged over them. Errors of the last two steps are
// ignored: the built-in texts stay.
void PutBuiltInFatalMessages(TStringContainer& container);
void OpenStringsFile(TStringContainer& container, const QByteArray& strFileName);
