#pragma once
#include <QByteArray>
#include <QString>

// The single-instance guard: one copy of the program runs per executable path.
extern QByteArray InstanceName;
extern bool FirstInstance;
// Why the guard could not be made, when it could not; the program then runs
// without it (FirstInstance is true) and says so.
extern QByteArray InstanceGuardProblem;

QByteArray MakeInstanceName(const QByteArray& exePath);
// The lock's file name: the instance name, readable, and a digest of the
// exact path, since paths that differ only in letter case are different
// programs here.
QByteArray InstanceLockName(const QByteArray& exePath);
// The session bus name under which the running copy takes the launches of
// later starts: one per executable path, as the lock.
QString InstanceBusName(const QByteArray& exePath);
void AlterEgoSetUp();
void AlterEgoCleanUp();
