#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QFileDialog;
class QWidget;

// An open or save dialog as a component of its window: the texts are
// properties the strings file can replace (Title, Filter in the form
// "Text|patterns|Text|patterns", DefaultExt), and the chosen names are bytes
// as the file system has them. Tests replace the dialog with a hook.
class TFileDialog : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Title MEMBER title_)
    Q_PROPERTY(QString Filter MEMBER filter_)
    Q_PROPERTY(QString DefaultExt MEMBER defaultExt_)
    Q_PROPERTY(QString PathMissingMessage MEMBER pathMissingMessage_)
public:
    enum Kind { Open, Save };
    enum Option {
        AllowMultiSelect = 0x1,
        OverwritePrompt = 0x2,
        // Without it, a confirmed choice makes the chosen file's folder the
        // current one, as relative names in a chosen list expect.
        NoChangeDir = 0x4,
        // A name in a folder that is not there is refused while the dialog
        // is open, with PathMissingMessage ("%s" for the folder).
        PathMustExist = 0x8,
    };
    Q_DECLARE_FLAGS(Options, Option)

    TFileDialog(QObject* parent, const char* name, Kind kind, Options options);

    QString Title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }
    QString Filter() const { return filter_; }
    void setFilter(const QString& filter) { filter_ = filter; }
    QString DefaultExt() const { return defaultExt_; }
    void setDefaultExt(const QString& ext) { defaultExt_ = ext; }
    QString PathMissingMessage() const { return pathMissingMessage_; }
    void setPathMissingMessage(const QString& text) { pathMissingMessage_ = text; }

    Kind kind() const { return kind_; }
    Options options() const { return options_; }

    // The chosen name (the first one), and all of them in the dialog's order.
    QByteArray FileName;
    QList<QByteArray> Files;
    // The filter the dialog starts with and the one the user left it on,
    // counted from 1 in Filter's pairs.
    int FilterIndex = 1;

    // Runs the dialog over parent; true when the user confirmed a choice.
    bool Execute(QWidget* parent);

    // The hook fills FileName and Files and answers for the user.
    using Hook = std::function<bool(TFileDialog& dialog)>;
    static void setHook(Hook hook);   // an empty hook restores the dialogs

protected:
    // Lets a kind of dialog add to the stock one before it runs.
    virtual void customize(QFileDialog& dialog);

private:
    QString title_;
    QString filter_;
    QString defaultExt_;
    QString pathMissingMessage_;
    Kind kind_;
    Options options_;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(TFileDialog::Options)

// A filter of the form "Text|*.a;*.b|..." as Qt's name filters,
// "Text (*.a *.b)"; "*.*" means every file, with an extension or without.
QStringList QtNameFilters(const QString& filter);

// The patterns of pair number index (from 1) of such a filter ("*.a",
// "*.b"); none when there is no such pair.
QStringList FilterPatterns(const QString& filter, int index);
