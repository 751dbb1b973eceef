/*
 * Rethrows the exception being handled so that its type can be caught here, and logs its text;
 * without one in flight, the bare throw ends the program.
 */
#include "platform/warnings.h"

#include <QtGlobal>

#include <exception>

void WarnOfCaughtException(const char* doing) noexcept
{
    try {
        throw;
    } catch (const std::exception& e) {
        qWarning("%s: %s", doing, e.what());
    } catch (...) {
        qWarning("%s: an error of unknown kind", doing);
    }
}
