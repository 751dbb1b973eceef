#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>

// Private-profile ("ini") files: the ".str" and ".ini" files beside the
// executable. Lines "[name]" open a section, lines "key=value" are entries;
// section and key names match without regard to letter case, the first of
// duplicate sections or keys wins, lines that are neither (comments starting
// with ";", garbage) are ignored but kept when the file is rewritten.
// Everything is bytes, as on disk.
namespace Profile {
// A value is read through a buffer of 1024 bytes: 1023 and the end zero.
constexpr int MaxValueLength = 1023;
// Key names of a section come through a buffer of 8192 bytes: every name
// with its end zero, and one more zero that ends the list.
constexpr int KeyNamesBufferSize = 8192;
// Larger files are none of ours and are not read: they read as unreadable.
constexpr qint64 MaxFileBytes = 16 << 20;
}

class ProfileDocument {
public:
    ProfileDocument();

    static ProfileDocument fromBytes(const QByteArray& bytes);
    // A missing or unreadable file (a folder, a pipe or device, one larger
    // than MaxFileBytes) reads as empty; nothing here can block.
    static ProfileDocument read(const QByteArray& path);
    // Loading for a change: false when the file exists but cannot be read,
    // so that an update never replaces a file it could not see.
    static bool readForUpdate(const QByteArray& path, ProfileDocument& document);

    QByteArray toBytes() const;
    // Replaces the file atomically: a failed save leaves the old file whole.
    // reason: the system's error number of a failure (safefile.h).
    bool save(const QByteArray& path, int* reason = nullptr) const;

    // The value, trimmed, without one pair of enclosing quotes, at most
    // MaxValueLength bytes; `fallback` when the section or the key is absent.
    QByteArray readString(const QByteArray& section, const QByteArray& key,
                          const QByteArray& fallback = QByteArray()) const;
    // True when the section holds the key (whatever its value).
    bool hasKey(const QByteArray& section, const QByteArray& key) const;
    // Key names in file order, as written, each once; only as many as fit
    // in KeyNamesBufferSize.
    QList<QByteArray> readKeyNames(const QByteArray& section) const;

    // False when the names or the value cannot be written so that they read
    // back as given (a line break, a zero byte, "=" in a key, "]" in a
    // section name): nothing is changed then.
    bool writeString(const QByteArray& section, const QByteArray& key, const QByteArray& value);
    // Removes every section of that name with all its lines.
    void eraseSection(const QByteArray& section);

private:
    struct Line {
        QByteArray text;   // without the line end
        QByteArray end;    // "\n", "\r\n", "\r", or empty for a last line without one
    };
    struct Section {
        QByteArray folded;          // empty for the lines before the first section
        QList<Line> lines;          // lines[0] is the header, except before the first section
        QHash<QByteArray, int> keys;   // folded key -> line of its first entry
    };

    static void indexSection(Section& section);
    void rebuildSectionIndex();
    const Section* findSection(const QByteArray& name) const;

    QList<Section> sections_;
    QHash<QByteArray, int> firstSection_;
    QByteArray newline_;
};

// One-call forms over a file path, as the platform's private-profile
// functions are used: each call reads the file anew.
QByteArray ReadProfileString(const QByteArray& path, const QByteArray& section, const QByteArray& key,
                             const QByteArray& fallback = QByteArray());
QList<QByteArray> ReadProfileKeyNames(const QByteArray& path, const QByteArray& section);
bool WriteProfileString(const QByteArray& path, const QByteArray& section, const QByteArray& key,
                        const QByteArray& value);
bool EraseProfileSection(const QByteArray& path, const QByteArray& section);
