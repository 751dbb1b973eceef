// Compiled into every test program, whatever its main(): as the player's
// own main() does, numbers are the C way's, as the playback engine needs,
// from the moment the application object has taken the environment's
// locale and before the test starts any thread of its own.
#include <QCoreApplication>

#include <clocale>

namespace {
void useCNumbers()
{
    std::setlocale(LC_NUMERIC, "C");
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(useCNumbers)
