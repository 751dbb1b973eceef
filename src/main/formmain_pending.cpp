// Start-up steps of the main window that belong to other concerns.
#include "main/formmain.h"

void TFormMain::TranslateOwnTexts()
{
}

void TFormMain::BindRuntimeEvents()
{
}

bool TFormMain::ReadOptionBreakOnError()
{
    return false;
}

void TFormMain::RegisterFileType()
{
}

bool TFormMain::VideoCDAutoStart()
{
    return false;
}
