/*
 * Runs an open or save dialog set up from a filter string, options and a starting name, and hands
 * back the chosen names as bytes. Execute asks the hook if one is set; otherwise it builds a Qt
 * dialog and copies the choice into Files, FileName and FilterIndex once it is accepted. Filters
 * travel as numbered pairs, so that a filter text coming back from Qt can be turned into its
 * number again. Both ways end in the same change of folder.
 */
#include "widgets/filedialogs.h"

#include "widgets/messagebox.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

#include <unistd.h>

namespace {
// One hook serves all dialogs. The static is built on first use, so it is ready however early a
// caller sets it.
TFileDialog::Hook& hook()
{
    static TFileDialog::Hook h;
    return h;
}

void changeToFolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return;
    // "/m/a.avi" gives "/m". For "/a.avi" the part before the slash is empty, so the root is named
    // outright.
    const QByteArray folder = slash == 0 ? QByteArray("/") : path.left(slash);
    if (::chdir(folder.constData()) != 0) {
        // A folder that cannot be entered leaves the current one.
    }
}

// Qt's dialog takes a name in any folder, there or not; this one says at
// once that the folder is missing and stays open for another name.
class PathCheckingDialog : public QFileDialog {
public:
    PathCheckingDialog(QWidget* parent, const QString& title, bool pathMustExist, const QString& pathMissing)
        : QFileDialog(parent, title), pathMustExist_(pathMustExist), pathMissing_(pathMissing)
    {
    }

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (pathMustExist_ && !files.isEmpty()) {
            // Only the first name's folder is tested. Returning without the base class's accept is
            // what keeps the dialog open.
            const QString folder = QFileInfo(files.first()).absolutePath();
            if (!QFileInfo(folder).isDir()) {
                QString text = pathMissing_;
                text.replace(QLatin1String("%s"), folder);
                MessageBox::error(this, text);
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    bool pathMustExist_;
    QString pathMissing_;
};
} // namespace

namespace {
// Qt's name filter of each pair that has patterns, with the pair's number.
QList<QPair<int, QString>> nameFilterEntries(const QString& filter)
{
    QList<QPair<int, QString>> out;
    if (filter.isEmpty())
        return out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString text = parts[i];
        // A last text without a partner serves as its own patterns: "*.avi" alone becomes "*.avi
        // (*.avi)".
        const QString patterns = i + 1 < parts.size() ? parts[i + 1] : text;
        QStringList list;
        for (QString p : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            p = p.trimmed();
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
            if (!p.isEmpty() && !list.contains(p))
                list.append(p);
        }
        if (list.isEmpty())
            continue;
        // Qt reads the patterns from the parentheses at the end, so the
        // text's own list of them gives way to ours.
        QString shown = text;
        shown.remove(trailingPatterns);
        // The number counts skipped pairs too. "Video (*.avi)|*.avi;*.mpg|None||All|*.*" gives 1
        // "Video (*.avi *.mpg)" and 3 "All (*)"; pair 2 has no patterns and is left out.
        out.append({int(i / 2 + 1), shown.trimmed() + QLatin1String(" (") + list.join(QLatin1Char(' ')) + QLatin1Char(')')});
    }
    return out;
}

// The extension of a pair whose first pattern is "*.ext" with a plain
// extension; empty otherwise ("*.*", "*").
QString filterExtension(const QString& filter, int index)
{
    const QStringList patterns = FilterPatterns(filter, index);
    if (patterns.isEmpty() || !patterns.first().startsWith(QLatin1String("*.")))
        return {};
    const QString ext = patterns.first().mid(2);
    // "*.avi" gives "avi". "*.tar.gz" leaves "tar.gz", whose dot rules it out, as the star does
    // for "*.*".
    for (const QChar c : ext)
        if (!c.isLetterOrNumber())
            return {};
    return ext;
}
} // namespace

QStringList QtNameFilters(const QString& filter)
{
    QStringList out;
    for (const auto& entry : nameFilterEntries(filter))
        out.append(entry.second);
    return out;
}

QStringList FilterPatterns(const QString& filter, int index)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Pair 1 has its patterns at place 1, pair 2 at place 3. A lone last text has none here,
    // though nameFilterEntries makes a filter of it.
    const qsizetype at = qsizetype(index) * 2 - 1;
    if (index < 1 || at >= parts.size())
        return {};
    QStringList out;
    for (const QString& p : parts[at].split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!p.trimmed().isEmpty())
            out.append(p.trimmed());
    return out;
}

TFileDialog::TFileDialog(QObject* parent, const char* name, Kind kind, Options options)
    : QObject(parent), kind_(kind), options_(options)
{
    setObjectName(QString::fromLatin1(name));
}

void TFileDialog::setHook(Hook h)
{
    hook() = std::move(h);
}

void TFileDialog::customize(QFileDialog&)
{
}

bool TFileDialog::Execute(QWidget* parent)
{
    bool confirmed = false;
    if (hook()) {
        // The hook's answer is taken as it is, and the folder change at the end applies to its
        // FileName too.
        confirmed = hook()(*this);
    } else {
        PathCheckingDialog dialog(parent, title_, options_.testFlag(PathMustExist), pathMissingMessage_);
        dialog.setAcceptMode(kind_ == Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // AllowMultiSelect counts only when opening; a save dialog takes one name, which need not
        // exist yet.
        dialog.setFileMode(kind_ == Save                     ? QFileDialog::AnyFile
                           : options_.testFlag(AllowMultiSelect) ? QFileDialog::ExistingFiles
                                                                 : QFileDialog::ExistingFile);
        const QList<QPair<int, QString>> filters = nameFilterEntries(filter_);
        QStringList shown;
        for (const auto& entry : filters)
            shown.append(entry.second);
        dialog.setNameFilters(shown);
        // This has to follow setNameFilters, since Qt can only select a filter it already has. If
        // FilterIndex belongs to a skipped pair, nothing is selected here.
        for (const auto& entry : filters)
            if (entry.first == FilterIndex)
                dialog.selectNameFilter(entry.second);
        if (!defaultExt_.isEmpty()) {
            dialog.setDefaultSuffix(defaultExt_);
            // A name typed without an extension takes the chosen filter's,
            // as the designed dialog gave it.
            auto follow = [&dialog, filters, this](const QString& shown) {
                // The texts are compared to get back to the pair's number, from which the
                // extension is read. Without a plain extension, as with "*.*", DefaultExt applies
                // again.
                for (const auto& entry : filters)
                    if (entry.second == shown) {
                        const QString ext = filterExtension(filter_, entry.first);
                        dialog.setDefaultSuffix(ext.isEmpty() ? defaultExt_ : ext);
                    }
            };
            // Called once by hand, because the signal only reports later changes. The dialog is
            // also the connection's context, so the connection ends with it.
            follow(dialog.selectedNameFilter());
            QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, follow);
        }
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !options_.testFlag(OverwritePrompt));
        if (!FileName.isEmpty())
            dialog.selectFile(QFile::decodeName(FileName));
        // Comes after the stock settings, so that a derived dialog can change any of them.
        customize(dialog);
        if (dialog.exec() == QDialog::Accepted) {
            // Reached only on acceptance: a cancelled dialog leaves the earlier names and
            // FilterIndex as they were.
            Files.clear();
            for (const QString& f : dialog.selectedFiles())
                Files.append(QFile::encodeName(f));
            FileName = Files.value(0);
            confirmed = !Files.isEmpty();
            for (const auto& entry : filters)
                if (entry.second == dialog.selectedNameFilter())
                    FilterIndex = entry.first;
        }
    }
    if (confirmed && !options_.testFlag(NoChangeDir))
        changeToFolderOf(FileName);
    return confirmed;
}
