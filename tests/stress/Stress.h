#pragma once
// The multi-process stress test: several processes run the real saves on one database at once,
// then the figures the saves keep are checked against each other.
//
//   varnock_stress run      makes a database, starts the workers, waits, checks (ctest runs this)
//   varnock_stress worker   one process running one role's operations until its time is up
//
// VARNOCK_STRESS_SECONDS (default 15) is how long the workers save; VARNOCK_STRESS_SCALE
// (default 1) how many processes each role gets; VARNOCK_STRESS_DB keeps the database in that
// file instead of a temporary folder. With VARNOCK_TEST_ENGINE=postgresql the processes share a
// schema of their own on the test server instead.

#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>

namespace stress {

// ---- The engine: the one place that knows which database the processes share.
// Opens (and creates) the shared database as this process's connection: an SQLite file, or
// a server's connection text.
void openDatabase(const QString &target);
// With VARNOCK_TEST_ENGINE=postgresql and the test server's VARNOCK_TEST_PG_* variables, the
// connection text of that server; empty otherwise.
QString serverTarget();
// A schema of the test database of this run's own, made and dropped by the coordinator.
void makeServerSchema();
void dropServerSchema();
// The engine's own consistency check: empty when it holds, else what it reported.
QString engineCheck();

// ---- The data every run starts from (the coordinator writes it before the workers start).
void seed();
inline const QStringList kLocations{QStringLiteral("A"), QStringLiteral("B")};
inline const QStringList kCustomers{QStringLiteral("Acme"), QStringLiteral("Bolt")};

// ---- Operations. Each runs one save as a window would: it reads what the window reads, waits
// a moment (the user typing, another workstation saving meanwhile), then saves. A refusal the
// save is expected to give under concurrency (another workstation changed the document, nothing
// left to ship, a scanned batch already taken) is counted, anything else is a failure.
enum class Outcome { Saved, Refused, NothingToDo };
struct Worker {
    QRandomGenerator rng;
    int bounded(int lowest, int highest) { return lowest + int(rng.bounded(quint32(highest - lowest + 1))); }
    bool chance(int percent) { return bounded(1, 100) <= percent; }
    void pause(); // 0 to 20 ms: the window open while others save
};
using Operation = std::function<Outcome(Worker &)>;
// The operations by name. Adding one: a function in Operations.cpp and its line in this table.
const std::map<QString, Operation> &operations();
// The roles: each process runs one role, picking among its operations by weight.
struct Role {
    QString name;
    std::vector<std::pair<QString, int>> operations; // name, weight
};
const std::vector<Role> &roles();
// True for the titles of refusals that concurrency is expected to cause.
bool expectedRefusal(const QString &title);

// ---- The invariants, checked after every worker has ended: empty when all hold, else the
// first one broken.
QString firstBrokenInvariant();

} // namespace stress
