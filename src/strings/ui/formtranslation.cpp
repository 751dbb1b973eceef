// The form walk of the string container: a window's texts from and to its
// section of the strings file.
#include "strings/stringcontainer.h"

#include "platform/profilefile.h"
#include "platform/safefile.h"
#include "platform/warnings.h"
#include "strings/ui/formtextregistry.h"

#include <QObject>
#include <QPointer>

namespace {

// Weak handles to the walked components. A QPointer turns null when its object is destroyed, so
// the walk can go on after a property setter has deleted a component that comes later in the list.
QList<QPointer<QObject>> guarded(const QList<QObject*>& objects)
{
    QList<QPointer<QObject>> out;
    out.reserve(objects.size());
    for (QObject* o : objects)
        out.append(o);
    return out;
}

// Lines of a list from the section named by `listSection`: entries 0 to n-1,
// n being the number of entries with a value.
QList<QByteArray> translatedLines(const ProfileDocument& file, const QByteArray& listSection,
                                  QList<QByteArray> lines)
{
    // With own lines X, Y and a section holding 0=A, 1=B, 2=C, n is 3 and the result is A, B, C.
    // With only 0=A, n is 1 and the result is A, Y: lines the section does not reach keep their
    // own text.
    int n = 0;
    for (const QByteArray& key : file.readKeyNames(listSection))
        if (!file.readString(listSection, key).isEmpty())
            ++n;
    for (int i = 0; i < n; ++i) {
        const QByteArray value = file.readString(listSection, QByteArray::number(i));
        // Past the window's own lines a value is appended even when empty, so that line i stays at
        // index i. Within them an empty value leaves the own line alone.
        if (i >= lines.size())
            lines.append(value);
        else if (!value.isEmpty())
            lines[i] = value;
    }
    return lines;
}

// The texts a window's components hold now, under their keys in the
// window's section: text(key, value) for each text that is not empty,
// list(key, lines) for each list property (no lines where it has none).
template <typename Text, typename List>
void forEachFormText(QObject* window, Text text, List list)
{
    const FormTextRegistry& registry = FormTextRegistry::instance();
    for (QObject* object : FormComponents(window)) {
        // Keys read "component.property": a component named Ok with a Caption gives "Ok.Caption".
        // The window is walked too, so its own texts carry its name as prefix.
        const QByteArray prefix = FormBytes(object->objectName()) + '.';
        const FormTexts properties = registry.propertiesOf(object);
        for (const auto& [name, property] : properties.texts) {
            const std::optional<QByteArray> value = property.get(object);
            if (value && !value->isEmpty())
                text(prefix + name, *value);
        }
        // Called for lists without a value as well: StoreForm needs the key to erase the section
        // such a list may have left behind.
        for (const auto& [name, property] : properties.lists)
            list(prefix + name, property.get(object));
    }
}

} // namespace

void TranslateWindow(QObject* window)
{
    // Without a strings file there is nothing to translate from.
    if (StringContainer.FileName().isEmpty())
        return;
    try {
        StringContainer.TranslateForm(window);
    } catch (...) {
        // Texts set before the exception stay translated, since TranslateForm sets them one by one
        // during its walk and nothing is rolled back.
        WarnOfCaughtException("A window keeps its own texts");
    }
}

void TStringContainer::TranslateForm(QObject* window)
{
    // Checked before the window, so an unnamed strings file is reported even for a window that
    // would then be passed over silently.
    requireFile();
    if (!window || window->objectName().isEmpty())
        return;
    const QByteArray section = FormBytes(window->objectName());
    const ProfileDocument file = readFile();
    const FormTextRegistry& registry = FormTextRegistry::instance();
    for (const QPointer<QObject>& object : guarded(FormComponents(window))) {
        if (!object)
            continue;   // a setter before this one freed it
        const QByteArray prefix = FormBytes(object->objectName()) + '.';
        const FormTexts properties = registry.propertiesOf(object);
        for (const auto& [name, property] : properties.texts) {
            const QByteArray value = file.readString(section, prefix + name);
            // The object is tested again for each text because the setter just run may have
            // deleted it. A get without a value means the object lacks the property; an empty
            // current text still counts as one and is replaced.
            if (!value.isEmpty() && object && property.get(object))
                property.set(object, value);
        }
        for (const auto& [name, property] : properties.lists) {
            if (!object)
                break;
            const std::optional<QList<QByteArray>> lines = property.get(object);
            if (!lines)
                continue;
            // For a list, the value under its key is not a text but the name of the section that
            // holds the lines.
            const QByteArray listSection = file.readString(section, prefix + name);
            if (listSection.isEmpty())
                continue;
            const QList<QByteArray> translated = translatedLines(file, listSection, *lines);
            if (translated != *lines)
                property.set(object, translated);
        }
    }
}

void TStringContainer::StoreForm(QObject* window)
{
    requireFile();
    const QByteArray file = fileName_;
    if (!window || window->objectName().isEmpty())
        throw Exception(("Cannot store the texts of a window without a name in file " + file).toStdString());
    // All changes are made to this copy in memory and reach the file only through save() at the
    // end, so an exception before that leaves the file's contents alone.
    ProfileDocument document;
    if (!ProfileDocument::readForUpdate(file, document))
        throw Exception(("Cannot read file " + file).toStdString());

    // Everything is gathered first and the old sections go before anything
    // is written, so the new sections follow one another.
    const QByteArray section = FormBytes(window->objectName());
    QList<QByteArray> erased{section};
    struct Entry {
        QByteArray section, key, value;
    };
    QList<Entry> entries;
    forEachFormText(
        window, [&](const QByteArray& key, const QByteArray& value) { entries.append({section, key, value}); },
        [&](const QByteArray& key, const std::optional<QList<QByteArray>>& lines) {
            // For window Main and list Box.Items, section "Main" gets Box.Items=Main.Box.Items,
            // and section "Main.Box.Items" gets the lines under 0, 1 and so on. The section is
            // marked for erasing before the empty check, so a list that is empty now leaves no old
            // lines behind.
            const QByteArray listSection = section + '.' + key;
            erased.append(listSection);
            if (!lines || lines->isEmpty())
                return;
            entries.append({section, key, listSection});
            for (int i = 0; i < lines->size(); ++i)
                entries.append({listSection, QByteArray::number(i), lines->at(i)});
        });
    for (const QByteArray& name : erased)
        document.eraseSection(name);
    for (const Entry& e : entries)
        if (!document.writeString(e.section, e.key, e.value))
            throw Exception(("Cannot write " + e.key + " to file " + file
                             + ": a name or a text holds a line break or a character the file cannot keep")
                                .toStdString());
    int reason = 0;
    if (!document.save(file, &reason))
        throw Exception(("Cannot write file " + file + (reason ? ": " + SystemReason(reason) : QByteArray()))
                            .toStdString());
}

// Changes only the document in memory; saving is left to the caller. Keys added before an
// exception stay in it.
void AddMissingFormTexts(QObject* window, ProfileDocument& document)
{
    if (!window || window->objectName().isEmpty())
        return;
    const QByteArray section = FormBytes(window->objectName());
    auto add = [&](const QByteArray& sect, const QByteArray& key, const QByteArray& value) {
        if (document.hasKey(sect, key))
            return;
        if (!document.writeString(sect, key, value))
            throw Exception(("Cannot write " + key
                             + ": a name or a text holds a line break or a character the file cannot keep")
                                .toStdString());
    };
    forEachFormText(
        window, [&](const QByteArray& key, const QByteArray& value) { add(section, key, value); },
        [&](const QByteArray& key, const std::optional<QList<QByteArray>>& lines) {
            if (!lines || lines->isEmpty())
                return;
            // A list section the translator named stays theirs.
            QByteArray listSection = document.readString(section, key);
            if (listSection.isEmpty()) {
                listSection = section + '.' + key;
                if (!document.hasKey(section, key))
                    add(section, key, listSection);
            }
            // Missing lines are filled in one by one: if the section already holds 0 and 1 and the
            // window's list has three lines, only 2 is added.
            for (int i = 0; i < lines->size(); ++i)
                add(listSection, QByteArray::number(i), lines->at(i));
        });
}
