#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <functional>
#include <optional>

class QObject;
struct QMetaObject;

// How the designed text and list properties (Caption, Hint, Text, Filter,
// Title, ...; Strings, Items, Lines) are read and written on Qt objects.
//
// Every object takes part with its own capitalised Q_PROPERTYs and dynamic
// properties of text type (QString, QByteArray) or list type (QStringList,
// QByteArrayList), the way published properties did; Qt's own properties are
// all lower-case and so stay out. On top of that, registrations per class
// (the most derived one wins, property by property) map designed names onto
// Qt's properties, and single objects can be registered too. "Name" never
// takes part.
struct FormTextProperty {
    // No value: this object has no such property.
    std::function<std::optional<QByteArray>(const QObject*)> get;
    std::function<void(QObject*, const QByteArray&)> set;
};

struct FormListProperty {
    // No value: the property holds no list.
    std::function<std::optional<QList<QByteArray>>(const QObject*)> get;
    std::function<void(QObject*, const QList<QByteArray>&)> set;
};

struct FormTexts {
    QList<QPair<QByteArray, FormTextProperty>> texts;
    QList<QPair<QByteArray, FormListProperty>> lists;
};

class FormTextRegistry {
public:
    static FormTextRegistry& instance();

    // A property with an empty `get` hides what a base class or the generic
    // rule would give the same name.
    void registerText(const QMetaObject& cls, const QByteArray& name, FormTextProperty property);
    void registerList(const QMetaObject& cls, const QByteArray& name, FormListProperty property);
    void registerText(QObject* object, const QByteArray& name, FormTextProperty property);
    void registerList(QObject* object, const QByteArray& name, FormListProperty property);
    // Stock components whose children are Qt's own parts, not designed ones.
    void registerSealed(const QMetaObject& cls);

    FormTexts propertiesOf(const QObject* object) const;
    bool isSealed(const QObject* object) const;

private:
    FormTextRegistry();
    struct Entry {
        QList<QPair<QByteArray, FormTextProperty>> texts;
        QList<QPair<QByteArray, FormListProperty>> lists;
    };
    void forget(QObject* object);

    QHash<const QMetaObject*, Entry> classes_;
    QHash<const QObject*, Entry> objects_;
    QList<const QMetaObject*> sealed_;
};

// The window and the components it holds, in the order the walk visits
// them: the window first, then its descendants parent before child and
// siblings in creation order. Only named objects are listed; Qt's own parts
// ("qt_" names, the insides of sealed components and of other windows) are
// left out.
QList<QObject*> FormComponents(QObject* window);

// Text for the widgets from the bytes of a strings file, and back.
QString FormText(const QByteArray& bytes);
QByteArray FormBytes(const QString& text);
