#include "model/xspffile.h"

#include "model/displaytext.h"
#include "model/fileuri.h"
#include "model/moviepaths.h"
#include "platform/safefile.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <unistd.h>

namespace {

const QString xspfNamespace = QStringLiteral("http://xspf.org/ns/0/");
const QString vlcNamespace = QStringLiteral("http://www.videolan.org/vlc/playlist/ns/0/");
const QString vlcApplication = QStringLiteral("http://www.videolan.org/vlc/playlist/0");

// An element of the playlist itself: XSPF's namespace, or none from a
// writer that left it out.
bool isXspf(const QXmlStreamReader& xml, const char* name)
{
    return xml.name() == QLatin1String(name)
           && (xml.namespaceUri() == xspfNamespace || xml.namespaceUri().isEmpty());
}

// The text of the element the reader stands on, to its end, up to limit
// characters: the reader's own text is looked at, not copied whole. cut
// tells whether there was more.
QByteArray elementText(QXmlStreamReader& xml, qsizetype limit, bool* cut = nullptr)
{
    QString text;
    if (cut)
        *cut = false;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (depth == 1) {
                const QStringView part = xml.text();
                const qsizetype room = limit - text.size();
                if (cut && part.size() > room)
                    *cut = true;
                text += part.first(std::min(part.size(), room));
            }
            break;
        default:
            break;
        }
    }
    return text.trimmed().toUtf8();
}

// VLC's options inside an <extension> the reader stands on, to its end.
void readVlcOptions(QXmlStreamReader& xml, PlaylistEntry& entry)
{
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("option") && xml.namespaceUri() == vlcNamespace) {
                const QByteArray option = elementText(xml, 64);
                if (const auto start = VlcOptionSeconds(option, "start-time"))
                    entry.startSeconds = start;
                else if (const auto stop = VlcOptionSeconds(option, "stop-time"))
                    entry.stopSeconds = stop;
            } else {
                ++depth;
            }
        }
    }
}

void readTrack(QXmlStreamReader& xml, PlaylistEntry& entry)
{
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement)
            return;
        if (token != QXmlStreamReader::StartElement)
            continue;
        // An address longer than the limit holds no path a file can have.
        bool cut = false;
        if (isXspf(xml, "location")) {
            QByteArray location = elementText(xml, PlaylistLocationBytes, &cut);
            if (cut || location.isEmpty())
                continue;
            if (entry.location.isEmpty())
                entry.location = std::move(location);
            else
                entry.otherLocations.append(std::move(location));
        } else if (isXspf(xml, "title")) {
            entry.title = elementText(xml, PlaylistTitleBytes + 4);
        } else if (isXspf(xml, "image")) {
            entry.image = elementText(xml, PlaylistLocationBytes, &cut);
            if (cut)
                entry.image.clear();
        } else if (isXspf(xml, "extension")) {
            readVlcOptions(xml, entry);
        } else {
            xml.skipCurrentElement();
        }
    }
}

// Text XML 1.0 can hold: control characters other than tab are none.
QString xmlText(QString text)
{
    for (QChar& c : text)
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            c = QLatin1Char(' ');
    return text;
}

QString location(const QByteArray& path, const QByteArray& relativeFolder)
{
    const std::optional<QByteArray> relative = PathUnderFolder(path, relativeFolder);
    return QString::fromLatin1(relative ? RelativeUriReference(*relative) : FileUri(path));
}

} // namespace

XspfRead ReadXspfFile(const QByteArray& fileName, PlaylistLines& out)
{
    const int fd = OpenRegularFile(fileName);
    if (fd < 0)
        return XspfRead::Unreadable;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return XspfRead::Unreadable;
    }
    // Qt's stream reader, read from the file as it goes: it resolves no
    // external entity (we give it no resolver), but it would expand the
    // entities that a document type declares inside the file, so a file
    // that declares one is refused before anything in it is expanded. A
    // playlist has no need of one; billion laughs and the like need it.
    QXmlStreamReader xml(&file);
    bool inPlaylist = false;
    while (!xml.atEnd() && !out.cancelled()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD)
            return XspfRead::Broken;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (!inPlaylist) {
            if (!isXspf(xml, "playlist"))
                return XspfRead::Broken;
            inPlaylist = true;
        } else if (isXspf(xml, "trackList")) {
            // The tracks are read where they stand.
        } else if (isXspf(xml, "track")) {
            PlaylistEntry entry;
            entry.isUri = true;
            readTrack(xml, entry);
            if (xml.hasError())
                break;
            out.add(entry);
        } else {
            xml.skipCurrentElement();
        }
    }
    if (out.cancelled())
        return XspfRead::Whole;
    if (xml.hasError())
        return file.error() == QFileDevice::NoError ? XspfRead::Broken : XspfRead::Unreadable;
    if (!inPlaylist)
        return XspfRead::Broken;
    return XspfRead::Whole;
}

QByteArray XspfText(const QList<QByteArray>& lines, const QByteArray& relativeFolder)
{
    QByteArray text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(-1);   // a tab, as VLC writes it
    xml.writeStartDocument();
    xml.writeDefaultNamespace(xspfNamespace);
    xml.writeNamespace(vlcNamespace, QStringLiteral("vlc"));
    xml.writeStartElement(xspfNamespace, QStringLiteral("playlist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    xml.writeStartElement(xspfNamespace, QStringLiteral("trackList"));
    const QByteArray cwd = CurrentDirectory();
    for (const QByteArray& line : lines) {
        const SavedLink link = SavedLinkOf(line);
        if (link.file.isEmpty())
            continue;
        xml.writeStartElement(xspfNamespace, QStringLiteral("track"));
        xml.writeTextElement(xspfNamespace, QStringLiteral("location"),
                             location(AbsolutePath(link.file, cwd), relativeFolder));
        if (!link.title.isEmpty())
            xml.writeTextElement(xspfNamespace, QStringLiteral("title"), xmlText(DisplayText(link.title)));
        if (!link.cover.isEmpty())
            xml.writeTextElement(xspfNamespace, QStringLiteral("image"),
                                 location(AbsolutePath(link.cover, cwd), relativeFolder));
        if (link.startSeconds > 0 || link.stopSeconds > 0) {
            xml.writeStartElement(xspfNamespace, QStringLiteral("extension"));
            xml.writeAttribute(QStringLiteral("application"), vlcApplication);
            if (link.startSeconds > 0)
                xml.writeTextElement(vlcNamespace, QStringLiteral("option"),
                                     QStringLiteral("start-time=%1").arg(link.startSeconds));
            if (link.stopSeconds > 0)
                xml.writeTextElement(vlcNamespace, QStringLiteral("option"),
                                     QStringLiteral("stop-time=%1").arg(link.stopSeconds));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndDocument();
    return text;
}
