/*
 * Tells which texts of a window and its components can be read and replaced, and how.
 * FormComponents() lists the objects, parents before children, and propertiesOf() gives the named
 * getters and setters of one object, which exchange bytes and convert QString texts as UTF-8. They
 * come from properties with a capital first letter and from rules registered for a class or a
 * single object, a later source overriding an earlier one of the same name. The shared registry
 * adds the rules for Qt's own widgets when first used.
 */
#include "strings/ui/formtextregistry.h"

#include <QAbstractButton>
#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QErrorMessage>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTextEdit>

QString FormText(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

QByteArray FormBytes(const QString& text)
{
    return text.toUtf8();
}

namespace {

QList<QByteArray> bytesList(const QStringList& list)
{
    QList<QByteArray> out;
    out.reserve(list.size());
    for (const QString& s : list)
        out.append(FormBytes(s));
    return out;
}

QStringList textList(const QList<QByteArray>& list)
{
    QStringList out;
    out.reserve(list.size());
    for (const QByteArray& s : list)
        out.append(FormText(s));
    return out;
}

// Designed properties are told by a capital first letter, while Qt's own start small: Strings
// passes, windowTitle does not. Name is left out here, and propertiesOf() drops it again at the
// end because registered rules do not come through this test.
bool isDesignedName(const char* name)
{
    return name && *name >= 'A' && *name <= 'Z' && qstrcmp(name, "Name") != 0;
}

bool isTextType(int type)
{
    return type == QMetaType::QString || type == QMetaType::QByteArray;
}

bool isListType(int type)
{
    return type == QMetaType::QStringList || type == QMetaType::QByteArrayList;
}

// The Qt property `name` as a designed property of the same name.
FormTextProperty qtText(const QByteArray& name)
{
    // The name is captured by value, because the accessors outlive this call. The getter looks the
    // property up afresh and gives nothing once it has gone.
    return {[name](const QObject* o) -> std::optional<QByteArray> {
                const QVariant v = o->property(name.constData());
                if (!v.isValid())
                    return std::nullopt;
                return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : FormBytes(v.toString());
            },
            [name](QObject* o, const QByteArray& value) {
                // The current type decides how to write: a dynamic property takes the type of
                // whatever is stored, so a QString over a QByteArray would change what its reader
                // finds.
                const QVariant v = o->property(name.constData());
                if (v.typeId() == QMetaType::QByteArray)
                    o->setProperty(name.constData(), value);
                else
                    o->setProperty(name.constData(), FormText(value));
            }};
}

// The list counterpart of qtText(): byte lists pass through unchanged, string lists are converted
// line by line, and the setter again keeps the type the property has now.
FormListProperty qtList(const QByteArray& name)
{
    return {[name](const QObject* o) -> std::optional<QList<QByteArray>> {
                const QVariant v = o->property(name.constData());
                if (!v.isValid())
                    return std::nullopt;
                if (v.typeId() == QMetaType::QByteArrayList)
                    return v.value<QList<QByteArray>>();
                return bytesList(v.toStringList());
            },
            [name](QObject* o, const QList<QByteArray>& lines) {
                const QVariant v = o->property(name.constData());
                if (v.typeId() == QMetaType::QByteArrayList)
                    o->setProperty(name.constData(), QVariant::fromValue(lines));
                else
                    o->setProperty(name.constData(), textList(lines));
            }};
}

// Wraps a getter and setter of T as a property. The casts are unchecked, so the result may only be
// registered for T, a class derived from it, or an object of such a class.
template <class T>
FormTextProperty text(QString (T::*getter)() const, void (T::*setter)(const QString&))
{
    return {[getter](const QObject* o) -> std::optional<QByteArray> {
                return FormBytes((static_cast<const T*>(o)->*getter)());
            },
            [setter](QObject* o, const QByteArray& value) { (static_cast<T*>(o)->*setter)(FormText(value)); }};
}

// Splitting an empty text would give one empty line, but an empty editor has to read as no lines.
// A closing line break does yield a last empty line, which joinedLines() turns back into the
// break.
QList<QByteArray> plainLines(const QString& text)
{
    return text.isEmpty() ? QList<QByteArray>() : bytesList(text.split(QLatin1Char('\n')));
}

QString joinedLines(const QList<QByteArray>& lines)
{
    return textList(lines).join(QLatin1Char('\n'));
}

// A window's caption: the dynamic property "Caption" that the window reads,
// and its title, which most windows show as it stands.
FormTextProperty widgetCaption()
{
    return {[](const QObject* o) -> std::optional<QByteArray> {
                const QVariant v = o->property("Caption");
                if (v.isValid())
                    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : FormBytes(v.toString());
                const auto* w = static_cast<const QWidget*>(o);
                if (w->isWindow())
                    return FormBytes(w->windowTitle());
                return std::nullopt;
            },
            [](QObject* o, const QByteArray& value) {
                auto* w = static_cast<QWidget*>(o);
                // A byte property stays bytes, any other existing one is written as text, and a
                // window without one gets it created. A child widget without the property is left
                // untouched.
                if (o->property("Caption").typeId() == QMetaType::QByteArray)
                    o->setProperty("Caption", value);
                else if (o->property("Caption").isValid() || w->isWindow())
                    o->setProperty("Caption", FormText(value));
                if (w->isWindow())
                    w->setWindowTitle(FormText(value));
            }};
}

} // namespace

FormTextRegistry& FormTextRegistry::instance()
{
    static FormTextRegistry registry;
    return registry;
}

// Classes may be registered in any order, since propertiesOf() applies them from base to derived.
// That is how a label's Caption means its text although QWidget's rule applies to it too.
FormTextRegistry::FormTextRegistry()
{
    registerText(QWidget::staticMetaObject, "Caption", widgetCaption());
    registerText(QWidget::staticMetaObject, "Hint", text(&QWidget::toolTip, &QWidget::setToolTip));
    registerText(QAbstractButton::staticMetaObject, "Caption", text(&QAbstractButton::text, &QAbstractButton::setText));
    registerText(QLabel::staticMetaObject, "Caption", text(&QLabel::text, &QLabel::setText));
    registerText(QGroupBox::staticMetaObject, "Caption", text(&QGroupBox::title, &QGroupBox::setTitle));
    registerText(QMenu::staticMetaObject, "Caption", text(&QMenu::title, &QMenu::setTitle));
    registerText(QAction::staticMetaObject, "Caption", text(&QAction::text, &QAction::setText));
    registerText(QAction::staticMetaObject, "Hint", text(&QAction::statusTip, &QAction::setStatusTip));
    registerText(QLineEdit::staticMetaObject, "Text", text(&QLineEdit::text, &QLineEdit::setText));
    registerText(QLineEdit::staticMetaObject, "EditMask", text(&QLineEdit::inputMask, &QLineEdit::setInputMask));
    // A rule without accessors takes the name away: file dialogs drop the Caption inherited from
    // QWidget and offer the window title as Title instead.
    registerText(QFileDialog::staticMetaObject, "Caption", FormTextProperty{});
    registerText(QFileDialog::staticMetaObject, "Title", text(&QWidget::windowTitle, &QWidget::setWindowTitle));
    registerText(QFileDialog::staticMetaObject, "DefaultExt",
                 text(&QFileDialog::defaultSuffix, &QFileDialog::setDefaultSuffix));

    registerList(QPlainTextEdit::staticMetaObject, "Lines",
                 {[](const QObject* o) -> std::optional<QList<QByteArray>> {
                      return plainLines(static_cast<const QPlainTextEdit*>(o)->toPlainText());
                  },
                  [](QObject* o, const QList<QByteArray>& lines) {
                      static_cast<QPlainTextEdit*>(o)->setPlainText(joinedLines(lines));
                  }});
    registerList(QTextEdit::staticMetaObject, "Lines",
                 {[](const QObject* o) -> std::optional<QList<QByteArray>> {
                      return plainLines(static_cast<const QTextEdit*>(o)->toPlainText());
                  },
                  [](QObject* o, const QList<QByteArray>& lines) {
                      static_cast<QTextEdit*>(o)->setPlainText(joinedLines(lines));
                  }});
    // Lines are replaced in place, so the items keep their other data.
    registerList(QListWidget::staticMetaObject, "Items",
                 {[](const QObject* o) -> std::optional<QList<QByteArray>> {
                      const auto* list = static_cast<const QListWidget*>(o);
                      QList<QByteArray> lines;
                      for (int i = 0; i < list->count(); ++i)
                          lines.append(FormBytes(list->item(i)->text()));
                      return lines;
                  },
                  [](QObject* o, const QList<QByteArray>& lines) {
                      auto* list = static_cast<QListWidget*>(o);
                      // Extra lines become new items, but fewer lines than items leave the rest as
                      // they are: two lines for three items change the first two.
                      for (int i = 0; i < lines.size(); ++i) {
                          if (i < list->count())
                              list->item(i)->setText(FormText(lines[i]));
                          else
                              list->addItem(FormText(lines[i]));
                      }
                  }});
    registerList(QComboBox::staticMetaObject, "Items",
                 {[](const QObject* o) -> std::optional<QList<QByteArray>> {
                      const auto* box = static_cast<const QComboBox*>(o);
                      QList<QByteArray> lines;
                      for (int i = 0; i < box->count(); ++i)
                          lines.append(FormBytes(box->itemText(i)));
                      return lines;
                  },
                  [](QObject* o, const QList<QByteArray>& lines) {
                      auto* box = static_cast<QComboBox*>(o);
                      // Changing the text in place keeps the item data and the current index;
                      // surplus items stay here too.
                      for (int i = 0; i < lines.size(); ++i) {
                          if (i < box->count())
                              box->setItemText(i, FormText(lines[i]));
                          else
                              box->addItem(FormText(lines[i]));
                      }
                  }});

    // These classes build child widgets of their own, such as the line edit in an editable combo
    // box. Sealing keeps those children out of FormComponents(), while the object itself is still
    // listed if it has a name.
    for (const QMetaObject* cls : {&QFileDialog::staticMetaObject, &QMessageBox::staticMetaObject,
                                   &QInputDialog::staticMetaObject, &QColorDialog::staticMetaObject,
                                   &QFontDialog::staticMetaObject, &QProgressDialog::staticMetaObject,
                                   &QErrorMessage::staticMetaObject, &QComboBox::staticMetaObject})
        registerSealed(*cls);
}

// Rules are keyed by the address of the class's static meta-object, which propertiesOf() meets
// again among the object's superclasses. Registering a name twice keeps the last rule and moves it
// to the end of the class's list.
void FormTextRegistry::registerText(const QMetaObject& cls, const QByteArray& name, FormTextProperty property)
{
    auto& texts = classes_[&cls].texts;
    texts.removeIf([&](const auto& p) { return p.first == name; });
    texts.append({name, std::move(property)});
}

void FormTextRegistry::registerList(const QMetaObject& cls, const QByteArray& name, FormListProperty property)
{
    auto& lists = classes_[&cls].lists;
    lists.removeIf([&](const auto& p) { return p.first == name; });
    lists.append({name, std::move(property)});
}

void FormTextRegistry::registerText(QObject* object, const QByteArray& name, FormTextProperty property)
{
    // Connected once, before the first rule of either kind makes the entry. Without the clean-up a
    // new object at the same address would inherit the rules of the dead one.
    if (!objects_.contains(object))
        QObject::connect(object, &QObject::destroyed, [this, object] { forget(object); });
    auto& texts = objects_[object].texts;
    texts.removeIf([&](const auto& p) { return p.first == name; });
    texts.append({name, std::move(property)});
}

void FormTextRegistry::registerList(QObject* object, const QByteArray& name, FormListProperty property)
{
    if (!objects_.contains(object))
        QObject::connect(object, &QObject::destroyed, [this, object] { forget(object); });
    auto& lists = objects_[object].lists;
    lists.removeIf([&](const auto& p) { return p.first == name; });
    lists.append({name, std::move(property)});
}

// Runs while the object is being destroyed, so the pointer serves only as a key and is not
// followed.
void FormTextRegistry::forget(QObject* object)
{
    objects_.remove(object);
}

void FormTextRegistry::registerSealed(const QMetaObject& cls)
{
    if (!sealed_.contains(&cls))
        sealed_.append(&cls);
}

// Superclasses count as well, so a program class derived from QComboBox is sealed without being
// registered.
bool FormTextRegistry::isSealed(const QObject* object) const
{
    for (const QMetaObject* m = object->metaObject(); m; m = m->superClass())
        if (sealed_.contains(m))
            return true;
    return false;
}

// Builds the lists in layers: declared properties, dynamic ones, class rules from base to derived,
// then the object's own rules. The layers all go through putText and putList, so the most specific
// rule for a name wins.
FormTexts FormTextRegistry::propertiesOf(const QObject* object) const
{
    QList<QPair<QByteArray, FormTextProperty>> texts;
    QList<QPair<QByteArray, FormListProperty>> lists;
    // A later rule replaces an earlier one of the same name in its place,
    // so the order stays that of the first rule.
    auto putText = [&](const QByteArray& name, const FormTextProperty& p) {
        // A name is either a text or a list, so a text rule ousts a list of the same name. This
        // holds even for a rule without a getter, which thereby hides the name altogether.
        lists.removeIf([&](const auto& e) { return e.first == name; });
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (texts[i].first == name) {
                if (p.get)
                    texts[i].second = p;
                else
                    texts.removeAt(i);
                return;
            }
        }
        if (p.get)
            texts.append({name, p});
    };
    auto putList = [&](const QByteArray& name, const FormListProperty& p) {
        texts.removeIf([&](const auto& e) { return e.first == name; });
        for (qsizetype i = 0; i < lists.size(); ++i) {
            if (lists[i].first == name) {
                if (p.get)
                    lists[i].second = p;
                else
                    lists.removeAt(i);
                return;
            }
        }
        if (p.get)
            lists.append({name, p});
    };

    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (!isDesignedName(p.name()) || !p.isReadable() || !p.isWritable())
            continue;
        if (isTextType(p.typeId()))
            putText(p.name(), qtText(p.name()));
        else if (isListType(p.typeId()))
            putList(p.name(), qtList(p.name()));
    }
    for (const QByteArray& name : object->dynamicPropertyNames()) {
        if (!isDesignedName(name.constData()))
            continue;
        // A dynamic property has no declared type; the value it holds now decides whether it
        // counts as text or list.
        const int type = object->property(name.constData()).typeId();
        if (isTextType(type))
            putText(name, qtText(name));
        else if (isListType(type))
            putList(name, qtList(name));
    }

    // Prepending puts QObject first and the object's own class last. For a QCheckBox, QWidget's
    // Caption is put first and QAbstractButton's then replaces it.
    QList<const QMetaObject*> chain;
    for (const QMetaObject* m = meta; m; m = m->superClass())
        chain.prepend(m);
    for (const QMetaObject* m : chain) {
        const auto it = classes_.constFind(m);
        if (it == classes_.constEnd())
            continue;
        for (const auto& [name, p] : it->texts)
            putText(name, p);
        for (const auto& [name, p] : it->lists)
            putList(name, p);
    }
    const auto it = objects_.constFind(object);
    if (it != objects_.constEnd()) {
        for (const auto& [name, p] : it->texts)
            putText(name, p);
        for (const auto& [name, p] : it->lists)
            putList(name, p);
    }
    texts.removeIf([](const auto& e) { return e.first == "Name"; });
    lists.removeIf([](const auto& e) { return e.first == "Name"; });
    return {texts, lists};
}

namespace {

// Qt gives these prefixes to parts it builds into its widgets, such as the viewport of a scroll
// area. They are not listed, yet collect() still looks inside them, because a viewport can hold
// the program's own widgets.
bool isQtPart(const QObject* o)
{
    const QString name = o->objectName();
    return name.startsWith(QLatin1String("qt_")) || name.startsWith(QLatin1String("_q_"));
}

// Walks the tree depth first, adding a parent ahead of its children. An unnamed child is not
// listed but is still searched, so a nameless container does not hide the named widgets in it.
void collect(QObject* parent, QList<QObject*>& out, const FormTextRegistry& registry)
{
    for (QObject* child : parent->children()) {
        const bool named = !child->objectName().isEmpty() && !isQtPart(child);
        if (named)
            out.append(child);
        if (registry.isSealed(child))
            continue;
        // Another window keeps its own components, menus excepted: a popup
        // menu is a window to Qt but holds this window's items.
        if (child->isWidgetType() && static_cast<QWidget*>(child)->isWindow() && !qobject_cast<QMenu*>(child))
            continue;
        collect(child, out, registry);
    }
}

} // namespace

// The window comes first even if it has no name, and its children are walked even if its class is
// sealed, since collect() tests only children. A null window gives an empty list.
QList<QObject*> FormComponents(QObject* window)
{
    QList<QObject*> out;
    if (!window)
        return out;
    out.append(window);
    collect(window, out, FormTextRegistry::instance());
    return out;
}
