#pragma once
#include <QList>
#include <QString>

#include <optional>
#include <variant>

// The formats that translatable texts hold ("%d/%d", "%.0n KB", "version %s"),
// applied the way the program's texts expect: %s takes text, %d an integer,
// %n a number with the user's thousands separator, %% a percent sign, each
// with an optional "-", width and ".precision". A format that asks for more
// arguments than given, or for another kind than the one given, or that
// holds anything else after a "%", gives nothing, so a translated text can
// never read past its arguments.
using FormatArgument = std::variant<qint64, double, QString>;

std::optional<QString> FormatText(const QString& format, const QList<FormatArgument>& arguments);
