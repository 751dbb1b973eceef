#pragma once
#include <QByteArray>

// The single-instance guard: one copy of the program runs per executable path.
extern QByteArray InstanceName;
extern bool FirstInstance;

QByteArray MakeInstanceName(const QByteArray& exePath);
void AlterEgoSetUp();
void AlterEgoCleanUp();
