#pragma once
#include <QObject>
#include <QStringList>

// A window's list of texts that its code formats at run time; translatable
// as a whole through its Strings list.
class TStrHolder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList Strings READ Strings WRITE SetStrings)
public:
    TStrHolder(QObject* owner, const char* name, const QStringList& strings)
        : QObject(owner), strings_(strings)
    {
        setObjectName(QLatin1String(name));
    }
    QStringList Strings() const { return strings_; }
    void SetStrings(const QStringList& strings) { strings_ = strings; }
    QString text(int index) const { return strings_.value(index); }

private:
    QStringList strings_;
};
