/*
 * Keeps the movie list as comma-text lines, with a played mark and an id for every line and the
 * index of the current entry. Lines, marks and ids sit in three parallel containers that must keep
 * the same length and order, so single lines go in and out through one insert and one remove
 * helper. A field is edited by splitting its line into a shared work list, changing it there and
 * joining it again. Rewriting or deleting the current entry first asks the host to pause or stop;
 * the refreshes follow once the list has changed.
 */
#include "model/movielistmodel.h"

#include "model/commatext.h"
#include "model/mlsfile.h"
#include "model/moviebatch.h"
#include "model/moviepaths.h"
#include "model/playlistfile.h"
#include "platform/exception.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

namespace {

// One host whose calls do nothing, shared by the models that were given none, so that m_host is
// never null and its calls need no test.
MovieListHost& silentHost() {
    static MovieListHost host;
    return host;
}

}  // namespace

// The name a"b gives the line "a""b". The reserve covers the two outer quotes; doubled ones make
// the line grow past it.
QByteArray QuotedNameLine(const QByteArray& name) {
    QByteArray line;
    line.reserve(name.size() + 2);
    line += '"';
    // Quotes cannot occur in names on the system the format comes from;
    // here they can, and doubling them keeps the name one field.
    for (char c : name) {
        line += c;
        if (c == '"')
            line += '"';
    }
    line += '"';
    return line;
}

bool CanStoreMovieField(const QByteArray& value) {
    return !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

MovieListModel::MovieListModel(MovieListHost* host)
    : m_host(host ? host : &silentHost()),
      m_random(static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count())) {}

void MovieListModel::SetHost(MovieListHost* host) {
    m_host = host ? host : &silentHost();
}

QByteArray MovieListModel::GetMovieField(int index, MovieField field) const {
    QByteArray text;
    if (index >= 0 && index < m_movies.size())
        text = CommaTextField(m_movies[index], field);
    // An empty title is replaced by one made from the file field. The inner call asks for mfFile,
    // so the recursion ends after one step.
    if (field == mfTitle && text.isEmpty())
        text = DefaultTitle(GetMovieField(index, mfFile));
    return text;
}

// The comparison is with the text GetMovieField shows, so writing back a default title changes
// nothing and the stored title stays empty.
void MovieListModel::SetMovieField(int index, MovieField field, const QByteArray& value) {
    if (loadFields(index, field) == value)
        return;
    storeField(index, field, value);
}

QByteArray MovieListModel::loadFields(int index, MovieField field) {
    // The fields stay in the work list for storeField.
    if (index >= 0 && index < m_movies.size())
        SplitCommaText(m_movies[index], m_workList);
    else
        m_workList.clear();
    QByteArray old = field < m_workList.size() ? m_workList[field] : QByteArray();
    if (field == mfTitle && old.isEmpty())
        old = DefaultTitle(GetMovieField(index, mfFile));
    return old;
}

void MovieListModel::storeField(int index, MovieField field, const QByteArray& value) {
    // Checked before anything happens: the line must read back as written.
    if (!CanStoreMovieField(value))
        throw Exception("A movie list entry cannot hold a line break: the text was not stored");
    if (index == m_currentIndex)
        m_host->PauseCommand();
    // Tested after the pause, because the host's code has run by then and may have changed the
    // list. An index out of range from the start also ends here, as loadFields merely gives empty
    // fields for it.
    if (index < 0 || index >= m_movies.size())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    // A line may hold fewer fields than the one written. Writing mfStart (3) to a line with only a
    // file adds fields 1 to 3, of which 1 and 2 stay empty.
    while (m_workList.size() <= field)
        m_workList.emplace_back();
    m_workList[field] = value;
    m_movies[index] = JoinCommaText(m_workList);

    // While AddMovies resolves paths, a field stored from a host call makes no refresh of its own:
    // AddMovies refreshes once at its end.
    if (!m_batchUpdate) {
        m_host->UpdateControls();
        m_host->UpdateList(true);
    }
}

void MovieListModel::ClearMovies() {
    if (m_movies.isEmpty())
        return;
    // The host stops play while the entries are still there. m_lastId is not reset below, so the
    // ids of cleared entries are not given out again.
    m_host->StopCommand();
    m_movies.clear();
    m_marks.clear();
    m_ids.clear();
    m_marked = 0;
    m_currentIndex = -1;
    m_host->ClearPreviewPicture();
    m_host->UpdateControls();
    m_host->ShowCoverPreview();
    m_host->UpdateList(true);
}

void MovieListModel::AddMovies(const QList<QByteArray>& names, bool changeDir) {
    // Relative names and the lists' folders are taken from where we stand;
    // the entries of lists read without changeDir, from where we then stand.
    const QByteArray startDir = CurrentDirectory();
    // Only the first name decides the new directory. startDir was taken before this, so relative
    // names still open from the old one.
    if (changeDir && !names.isEmpty())
        ChangeToFolderOf(names.first());
    AddMovies(ReadMovieBatch(names, changeDir, startDir, CurrentDirectory()));
}

void MovieListModel::AddMovies(MovieBatch batch) {
    QList<QByteArray> refused;
    QList<ListNotice> notices;
    for (const MovieBatch::Part& part : batch.parts)
        if (part.isList && (part.leftOut > 0 || part.broken))
            notices.append({part.name, part.leftOut, part.broken});
    // Told after the refreshes, however the add ends.
    auto tell = [&] {
        if (!refused.isEmpty())
            m_host->RefuseNames(refused);
        if (!notices.isEmpty())
            m_host->ReportListNotices(notices);
    };
    try {
        // The lines of the batch's lists come resolved; the others are
        // resolved here, the entries already in the list among them.
        struct Span {
            qsizetype first, end;
        };
        QList<Span> resolved;
        // Every part comes with its lines made, the names of plain files
        // among them: they are taken as they are, a million at once.
        for (MovieBatch::Part& part : batch.parts) {
            refused.append(part.refused);
            const qsizetype first = m_movies.size();
            if (m_movies.isEmpty())
                m_movies = std::move(part.lines);
            else
                m_movies.append(std::move(part.lines));
            // Marks and ids are brought to the new length right after the lines, before any host
            // call can look at the list. New lines start unplayed.
            m_marks.resize(size_t(m_movies.size()), 0);
            giveNewIds();
            resolved.append({first, m_movies.size()});
        }

        m_batchUpdate = true;
        try {
            // Read once: nothing in the loop changes the directory.
            const QByteArray cwd = CurrentDirectory();
            qsizetype span = 0;
            // Resolved spans are jumped over. With 5 old entries and parts of 3 and 2 lines the
            // spans are 5 to 8 and 8 to 10: entries 0 to 4 are resolved, i goes from 5 to 7, the
            // loop steps to 8, and the second span ends the walk. An empty part has first equal to
            // end and is passed by.
            for (qsizetype i = 0; i < m_movies.size(); ++i) {
                while (span < resolved.size() && i >= resolved[span].end)
                    ++span;
                if (span < resolved.size() && i >= resolved[span].first) {
                    i = resolved[span].end - 1;
                    continue;
                }
                if (i != m_currentIndex) {
                    ResolveEntryPaths(m_movies[i], cwd, m_workList);
                    continue;
                }
                // Rewriting the current entry pauses it first, as SetMovieField does.
                QByteArray line = m_movies[i];
                if (ResolveEntryPaths(line, cwd, m_workList)) {
                    m_host->PauseCommand();
                    if (i < m_movies.size())
                        m_movies[i] = std::move(line);
                }
            }
        } catch (...) {
            // Left set, the flag would keep later calls of SetMovieField from refreshing.
            m_batchUpdate = false;
            throw;
        }
        m_batchUpdate = false;

        if (m_currentIndex < 0 && !m_movies.isEmpty()) {
            m_currentIndex = 0;
            m_host->ShowCoverPreview();
        }
    } catch (...) {
        // Lines added before the failure stay in the list, so the windows are refreshed and the
        // user is told before the exception goes on.
        m_host->UpdateControls();
        m_host->UpdateList(true);
        tell();
        throw;
    }
    m_host->UpdateControls();
    m_host->UpdateList(true);
    tell();
}

void MovieListModel::SaveMovies(const QByteArray& fileName) const {
    WriteMovieListFile(fileName, m_movies);
}

void MovieListModel::SaveMovies(const QByteArray& fileName, ListFormat format, bool relative) const {
    WriteListFile(fileName, m_movies, format, relative);
}

void MovieListModel::DeleteMovie(int index) {
    if (index < 0 || index >= MovieCount())
        return;
    const bool wasCurrent = index == m_currentIndex;
    if (wasCurrent) {
        m_host->StopCommand();
        // The host may have removed entries while stopping.
        if (index >= MovieCount())
            return;
    }
    removeLine(index);
    const int count = MovieCount();
    // If the current entry is deleted, the index stays and so names the entry that followed.
    // Deleting the last of 4 gives count 3 and index 2; deleting the only entry gives -1.
    if (m_currentIndex >= count)
        m_currentIndex = count - 1;
    else if (index < m_currentIndex)
        --m_currentIndex;
    m_host->UpdateControls();
    if (wasCurrent)
        m_host->ShowCoverPreview();
    m_host->UpdateList(true);
}

int MovieListModel::MoveMovie(int from, int to) {
    try {
        const int count = MovieCount();
        if (count < 2)
            return -1;
        from = std::clamp(from, 0, count - 1);
        to = std::clamp(to, 0, count);
        // to is a gap between entries, counted before the move, so the gaps before and after the
        // entry both mean that it stays.
        if (to == from + 1)
            to = from;
        if (from == to)
            return from;

        // How the current index must follow is worked out from the old positions, before the list
        // changes.
        enum { Stays, Moves, Up, Down } shift = Stays;
        const int c = m_currentIndex;
        if (c == from)
            shift = Moves;
        else if (from < c && c < to)
            shift = Up;
        else if (to <= c && c < from)
            shift = Down;

        m_host->PauseCommand();
        if (MovieCount() != count)
            return -1;
        // Inserted first, then removed at its old place, which lies one further on if the new line
        // went in before it. From 1 to gap 4: insert at 4, remove 1, ends at 3. From 3 to gap 1:
        // insert at 1, remove 4, ends at 1. Passing the old id lets the entry keep its identity.
        const QByteArray line = m_movies[from];
        insertLine(to, line, m_marks[from], m_ids[from]);
        removeLine(to < from ? from + 1 : from);
        const int moved = to < from ? to : to - 1;

        if (shift == Moves)
            m_currentIndex = moved;
        else if (shift == Up)
            --m_currentIndex;
        else if (shift == Down)
            ++m_currentIndex;

        m_host->UpdateControls();
        m_host->UpdateList(true);
        return moved;
    } catch (const std::exception&) {
        return -1;
    }
}

int MovieListModel::CopyMovie(int index) {
    if (index < 0 || index >= MovieCount())
        return -1;
    const QByteArray line = m_movies[index];
    insertLine(m_movies.size(), line, m_marks[index]);
    m_host->UpdateControls();
    m_host->UpdateList(true);
    return MovieCount() - 1;
}

void MovieListModel::ClearPlayedMarks() {
    // Runs on every change of entry: free when nothing is marked.
    if (m_marked == 0)
        return;
    std::fill(m_marks.begin(), m_marks.end(), quint8(0));
    m_marked = 0;
}

int MovieListModel::RandomUnplayedIndex() {
    const auto unplayed = std::count(m_marks.begin(), m_marks.end(), quint8(0));
    if (unplayed == 0)
        return -1;
    std::uniform_int_distribution<long> pick(0, long(unplayed) - 1);
    long r = pick(m_random);
    // r counts down on unplayed entries only, as the mark is tested first. With marks 1 0 1 0 0
    // and r = 1, index 1 lowers r to 0 and index 3 is returned.
    for (size_t i = 0; i < m_marks.size(); ++i) {
        if (m_marks[i] == 0 && r-- == 0)
            return int(i);
    }
    return -1;
}

bool MovieListModel::IsPlayed(int index) const {
    return index >= 0 && size_t(index) < m_marks.size() && m_marks[index] != 0;
}

void MovieListModel::SetPlayed(int index, bool played) {
    if (index < 0 || size_t(index) >= m_marks.size())
        return;
    // Adds 1, 0 or -1, so setting a mark twice does not count it twice. ClearPlayedMarks relies on
    // this count to skip its work.
    m_marked += qsizetype(played) - qsizetype(m_marks[index] != 0);
    m_marks[index] = played ? 1 : 0;
}

quint64 MovieListModel::EntryId(int index) const {
    return index >= 0 && size_t(index) < m_ids.size() ? m_ids[index] : 0;
}

void MovieListModel::insertLine(qsizetype at, const QByteArray& line, quint8 mark, quint64 id) {
    m_movies.insert(at, line);
    m_marks.insert(m_marks.begin() + at, mark);
    // An id of 0 asks for a new one. Counting up before use makes the first id 1, which leaves 0
    // free to mean no entry.
    m_ids.insert(m_ids.begin() + at, id != 0 ? id : ++m_lastId);
    if (mark != 0)
        ++m_marked;
}

void MovieListModel::removeLine(qsizetype at) {
    if (m_marks[at] != 0)
        --m_marked;
    m_movies.removeAt(at);
    m_marks.erase(m_marks.begin() + at);
    m_ids.erase(m_ids.begin() + at);
}

void MovieListModel::giveNewIds() {
    // In one piece: a million lines may come at once.
    size_t at = m_ids.size();
    // Only indexes past the old end get new ids; the max keeps the ids from being cut if there
    // were more of them than lines.
    m_ids.resize(std::max(at, size_t(m_movies.size())));
    for (; at < m_ids.size(); ++at)
        m_ids[at] = ++m_lastId;
}
