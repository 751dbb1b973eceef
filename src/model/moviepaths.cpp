#include "model/moviepaths.h"

#include <QVarLengthArray>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

QByteArray PathFolderPart(const QByteArray& path) {
    return path.left(path.lastIndexOf('/') + 1);
}

QByteArray PathExtension(const QByteArray& path) {
    const qsizetype dot = path.lastIndexOf('.');
    if (dot < 0 || dot < path.lastIndexOf('/'))
        return {};
    return path.mid(dot);
}

ListFormat ListFormatOf(const QByteArray& path) {
    const QByteArray ext = PathExtension(path);
    static const struct {
        const char* ext;
        ListFormat format;
    } kinds[] = {{".mls", ListFormat::Mls}, {".m3u", ListFormat::M3u}, {".m3u8", ListFormat::M3u},
                 {".pls", ListFormat::Pls}, {".xspf", ListFormat::Xspf}};
    for (const auto& k : kinds)
        if (ext.size() == qsizetype(strlen(k.ext)) && ext.compare(k.ext, Qt::CaseInsensitive) == 0)
            return k.format;
    return ListFormat::None;
}

QByteArray DefaultTitle(const QByteArray& path) {
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? name : name.left(dot);
}

QByteArray CurrentDirectory() {
    std::vector<char> buf(4096);
    for (;;) {
        if (getcwd(buf.data(), buf.size()))
            return QByteArray(buf.data());
        if (errno != ERANGE || buf.size() > (1u << 20))
            return {};
        buf.resize(buf.size() * 2);
    }
}

void ChangeToFolderOf(const QByteArray& path) {
    const QByteArray folder = PathFolderPart(path);
    if (!folder.isEmpty())
        if (::chdir(folder.constData()) != 0) {
            // A folder that cannot be entered leaves the current one.
        }
}

namespace {

// Absolute and free of "//", "/./", "/../" and a final "/." or "/..".
bool isNormalAbsolute(const QByteArray& p) {
    if (p.isEmpty() || p[0] != '/')
        return false;
    const char* s = p.constData();
    const qsizetype n = p.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i] != '/')
            continue;
        // s[i] starts a component: reject empty, "." and "..".
        const qsizetype rest = n - i - 1;
        if (rest == 0)
            return true;  // the final slash of a folder path
        if (s[i + 1] == '/')
            return false;
        if (s[i + 1] == '.') {
            if (rest == 1 || s[i + 2] == '/')
                return false;
            if (s[i + 2] == '.' && (rest == 2 || s[i + 3] == '/'))
                return false;
        }
    }
    return true;
}

}  // namespace

QByteArray AbsolutePath(const QByteArray& path, const QByteArray& cwd) {
    if (path.isEmpty() || isNormalAbsolute(path))
        return path;
    const bool relative = path[0] != '/';
    if (relative && cwd.isEmpty())
        return path;  // nothing to resolve against: better relative than wrong
    // Resolved component by component into one buffer, the folder's first
    // for a relative path; each entry of starts is where a kept component
    // begins, so ".." can drop back to it. This runs for every entry of a
    // list that is added.
    // Each part resolves to at most its size and one slash, and a folder
    // keeps a final slash.
    QByteArray out((relative ? cwd.size() + 1 : 0) + path.size() + 2, Qt::Uninitialized);
    char* const begin = out.data();
    char* o = begin;
    QVarLengthArray<qsizetype, 64> starts;
    auto resolve = [&](const char* s, qsizetype n) {
        qsizetype i = 0;
        while (i < n) {
            while (i < n && s[i] == '/')
                ++i;
            qsizetype j = i;
            while (j < n && s[j] != '/')
                ++j;
            const qsizetype len = j - i;
            if (len == 0 || (len == 1 && s[i] == '.')) {
                // nothing to keep
            } else if (len == 2 && s[i] == '.' && s[i + 1] == '.') {
                if (!starts.isEmpty()) {
                    o = begin + starts.back();
                    starts.pop_back();
                }
            } else {
                starts.push_back(o - begin);
                *o++ = '/';
                memcpy(o, s + i, size_t(len));
                o += len;
            }
            i = j;
        }
    };
    if (relative)
        resolve(cwd.constData(), cwd.size());
    resolve(path.constData(), path.size());
    // A path naming a folder by its final slash keeps it.
    if (o == begin || path.endsWith('/'))
        *o++ = '/';
    out.truncate(o - begin);
    return out;
}

QByteArray WindowsPathVariant(const QByteArray& path) {
    if (!path.contains('\\'))
        return {};
    QByteArray p = path;
    // A drive: a letter and ":\" at the start of a component.
    for (qsizetype k = 0; k + 2 < p.size(); ++k) {
        const char c = p[k];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (letter && p[k + 1] == ':' && p[k + 2] == '\\' && (k == 0 || p[k - 1] == '/')) {
            p.remove(k, 3);
            break;
        }
    }
    p.replace('\\', '/');
    return AbsolutePath(p, CurrentDirectory());
}

QByteArray ResolveMovieFile(const QByteArray& path) {
    struct stat st;
    if (path.isEmpty() || path.contains('\0') || ::stat(path.constData(), &st) == 0)
        return path;
    const QByteArray variant = WindowsPathVariant(path);
    if (!variant.isEmpty() && ::stat(variant.constData(), &st) == 0)
        return variant;
    return path;
}
