#pragma once
#include "platform/exception.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <memory>

class QObject;
class ProfileDocument;

// Raised when a window is to be translated or stored while no strings file
// is named.
class EStringContainerError : public Exception {
public:
    EStringContainerError();
};

// The replaceable words of the program: the numbered fatal messages and the
// ".str" file that replaces them and the texts of the windows.
class TStringContainer {
public:
    TStringContainer();
    ~TStringContainer();
    TStringContainer(const TStringContainer&) = delete;
    TStringContainer& operator=(const TStringContainer&) = delete;

    QByteArray FileName() const { return fileName_; }
    // A missing file is not an error: it reads as empty.
    void SetFileName(const QByteArray& fileName);

    QByteArray GetString(qint32 number) const;
    void SetString(qint32 number, const QByteArray& text);
    // Merges the numbered entries of one section into the table; a key that
    // is not a whole number ends the loading with an Exception, the entries
    // before it staying applied.
    void LoadSection(const QByteArray& section);

    // Replace the texts of a window and its components from the window's
    // section, and write them there (form walk, strings/ui/formtranslation.cpp).
    void TranslateForm(QObject* window);
    void StoreForm(QObject* window);

private:
    void requireFile() const;
    ProfileDocument readFile() const;

    QByteArray fileName_;
    QList<QPair<qint32, QByteArray>> strings_;
};

extern TStringContainer StringContainer;

// Translates a window from the strings file. A window whose texts cannot be
// read keeps its own, with a warning on standard error: an untranslated
// window still works.
void TranslateWindow(QObject* window);

// Adds to `document` the keys of the window's texts (in the layout StoreForm
// writes) that it does not hold yet, with the window's current texts. What
// the document holds stays as it is: its order, comments, bytes and values.
// Throws Exception when a text cannot be written as a value.
void AddMissingFormTexts(QObject* window, ProfileDocument& document);

// Converts a key as the program's integer conversion does (decimal, optional
// sign, 32 bits); throws Exception "'x' is not a valid integer value".
qint32 StrToInt(const QByteArray& text);
