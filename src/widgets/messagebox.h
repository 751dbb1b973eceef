#pragma once
#include <QString>
#include <functional>

class QWidget;

// Message boxes run their own event loop, so timers keep firing while one is
// open. Tests replace the box with a hook that records the text and answers.
namespace MessageBox {
enum Kind { Error, Question };
enum Answer { Ok, Yes, No };

Answer show(QWidget* parent, Kind kind, const QString& text, const QString& caption = QString());
inline void error(QWidget* parent, const QString& text) { show(parent, Error, text); }
inline bool askYesNo(QWidget* parent, const QString& text) { return show(parent, Question, text) == Yes; }

using Hook = std::function<Answer(Kind, const QString& text)>;
void setHook(Hook hook);   // an empty hook restores the real boxes
}
