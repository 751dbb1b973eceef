#pragma once
#include <QByteArray>
#include <QString>

#include <cstdint>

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
// Takes the guard. Starts of the same executable made just before this one
// take their part first: the first of them runs, the others hand over.
void AlterEgoSetUp();
void AlterEgoCleanUp();
// Until `deadlineMs` (MonotonicMs): the starts made before this one that hand
// their files to the running copy have done so, or given up. True when they all have.
bool EarlierStartsHandedOver(std::int64_t deadlineMs);
