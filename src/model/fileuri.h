#pragma once
#include <QByteArray>

#include <optional>

// Addresses of local files as playlists and the desktop write them. Paths
// are bytes, whatever their encoding: each byte that is not a letter, a
// digit, "-", ".", "_", "~" or "/" is written as %XX.

// "file://" and the escaped absolute path.
QByteArray FileUri(const QByteArray& path);

// A relative path as a relative reference, escaped the same way.
QByteArray RelativeUriReference(const QByteArray& path);

// The scheme an address begins with, in lower case ("file", "http"); empty
// when it begins with none. A single letter and ":" is a Windows drive.
QByteArray UriScheme(const QByteArray& text);

// The path of a file: address of this machine (no host, or "localhost"),
// its escapes undone and any query or fragment dropped; nothing for another
// host, another scheme or an address without a path.
std::optional<QByteArray> FileUriPath(const QByteArray& uri);

// The path of a reference without a scheme (a playlist's relative or
// absolute location): query and fragment dropped, escapes undone.
QByteArray UriReferencePath(const QByteArray& reference);
