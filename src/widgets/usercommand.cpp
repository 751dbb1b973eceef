/*
 * Passes an exception's message through DisplayText to the error message box.
 */
#include "widgets/usercommand.h"

#include "model/displaytext.h"
#include "widgets/messagebox.h"

void TellUserOfError(QWidget* parent, const std::exception& error)
{
    MessageBox::error(parent, DisplayText(error.what()));
}
