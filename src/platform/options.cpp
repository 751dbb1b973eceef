/*
 * Answers questions about the program's settings by looking up single values in the options file.
 * The readers ask OptionsFileName for the path, which is the override when one is set and
 * otherwise follows the executable, then go through ReadProfileString. The readers for particular
 * options turn a std::exception into false or an empty string, so a failed lookup acts like an
 * unset option.
 */
#include "platform/options.h"

#include "platform/application.h"
#include "platform/commandline.h"
#include "platform/profilefile.h"
#include "platform/sharedbytes.h"

#include <exception>
#include <limits>

namespace {

SharedBytes& optionsOverride()
{
    // Allocated once and never deleted, so it stays usable while other static objects are being
    // destroyed at exit.
    static SharedBytes& path = *new SharedBytes;
    return path;
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // "/opt/app/run" gives "/opt/app" and "/run" gives "/", keeping the root's slash; a name
    // without a slash gives an empty folder.
    return slash < 0 ? QByteArray() : path.left(slash == 0 ? 1 : slash);
}

} // namespace

QByteArray OptionsFileName()
{
    const QByteArray path = optionsOverride().get();
    return path.isEmpty() ? Application::exeNameWithExtension(".ini") : path;
}

void SetOptionsFileName(const QByteArray& path)
{
    optionsOverride().set(path);
}

qint32 ParseOptionInteger(const QByteArray& text, qint32 fallback)
{
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        quint64 value = 0;
        for (qsizetype i = 2; i < text.size(); ++i) {
            const char c = text[i];
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return fallback;
            value = value * 16 + quint64(digit);
            // Tested after every digit, so value stays far below the 64-bit limit however long the
            // text is. 0xFFFFFFFF passes and becomes -1; leading zeros do no harm.
            if (value > 0xFFFFFFFFu)
                return fallback;
        }
        return qint32(quint32(value));   // eight digits wrap into the sign, as 32-bit hexadecimal does
    }
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i >= text.size())
        return fallback;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return fallback;
        value = value * 10 + (c - '0');
        // One more than the maximum is let through because the sign is applied later: -2147483648
        // is valid, while +2147483648 is turned down by the check after the negation.
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            return fallback;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<qint32>::max())
        return fallback;
    return qint32(value);
}

qint32 ReadOptionInteger(const QByteArray& section, const QByteArray& key, qint32 fallback)
{
    return ParseOptionInteger(ReadProfileString(OptionsFileName(), section, key), fallback);
}

bool ReadBreakOnError()
{
    try {
        return ReadOptionInteger("Options", "BreakOnError", 0) != 0;
    } catch (const std::exception&) {
        return false;
    }
}

bool RunDriverInstaller()
{
    try {
        const QByteArray commandLine = ReadProfileString(OptionsFileName(), "AMovie Setup", "CmdLine");
        if (commandLine.isEmpty())
            return false;
        return ExecuteCommandLine(commandLine, folderOf(Application::exeName()));
    } catch (const std::exception&) {
        return false;
    }
}

QByteArray ReadVideoCDList()
{
    try {
        return ReadProfileString(OptionsFileName(), "Options", "VideoCDList");
    } catch (const std::exception&) {
        return QByteArray();
    }
}

bool VideoCDAutoEnabled(bool ownDriveIsCdRom)
{
    if (!ownDriveIsCdRom)
        return false;
    try {
        return ReadOptionInteger("Options", "VideoCDAuto", 0) != 0;
    } catch (const std::exception&) {
        return false;
    }
}
