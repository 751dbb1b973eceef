#pragma once
class QMenu;

// An open menu takes every key, as the desktop's menus do: the program's
// single-letter shortcuts would otherwise act behind the menu and steal the
// letters of its items (C for Configure).
void KeepKeysInMenu(QMenu* menu);
