#include "BenchSupport.h"

#include "db/Database.h"

#include <QApplication>
#include <benchmark/benchmark.h>

BenchDatabase::BenchDatabase()
{
    db::open(m_dir.filePath(QStringLiteral("bench.db")));
}

BenchDatabase::~BenchDatabase()
{
    db::close();
}

int main(int argc, char **argv)
{
    // Windows are measured without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
