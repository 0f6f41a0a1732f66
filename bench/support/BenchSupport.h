#pragma once
// Shared pieces of the benchmarks: a database in a temporary folder, open as the process's
// connection for the lifetime of the guard. Every benchmark links the shared main.

#include <QTemporaryDir>

class BenchDatabase {
public:
    BenchDatabase();
    ~BenchDatabase();
    BenchDatabase(const BenchDatabase &) = delete;
    BenchDatabase &operator=(const BenchDatabase &) = delete;

private:
    QTemporaryDir m_dir;
};
