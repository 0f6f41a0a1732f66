#include "BenchSupport.h"

#include "db/Database.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportPainter.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <ctime>
#include <stdexcept>

BenchDatabase::BenchDatabase()
{
    db::open(m_dir.filePath(QStringLiteral("bench.db")));
}

BenchDatabase::~BenchDatabase()
{
    db::close();
}

QString BenchDatabase::filePath() const
{
    return m_dir.filePath(QStringLiteral("bench.db"));
}

RawQuery::RawQuery(const QString &databaseFile, const char *sql)
{
    if (sqlite3_open_v2(databaseFile.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(m_db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_db));
}

RawQuery::~RawQuery()
{
    sqlite3_finalize(m_stmt);
    sqlite3_close(m_db);
}

long long RawQuery::run(const char *bindText)
{
    sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_reset(m_stmt);
    if (bindText)
        sqlite3_bind_text(m_stmt, 1, bindText, -1, SQLITE_TRANSIENT);
    long long rows = 0;
    long long sink = 0;
    const int columns = sqlite3_column_count(m_stmt);
    while (sqlite3_step(m_stmt) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(m_stmt, c)) {
            case SQLITE_INTEGER: sink += sqlite3_column_int64(m_stmt, c); break;
            case SQLITE_FLOAT: sink += (long long)sqlite3_column_double(m_stmt, c); break;
            case SQLITE_TEXT: sink += sqlite3_column_bytes(m_stmt, c) + (sqlite3_column_text(m_stmt, c) ? 1 : 0); break;
            default: break;
            }
        }
    }
    sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(sink);
    return rows;
}

namespace {
double statusMb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}
} // namespace

double residentMb()
{
    return statusMb("VmRSS");
}

double peakResidentMb()
{
    return statusMb("VmHWM");
}

void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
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

void FirstPageOutput::preview(std::unique_ptr<report::ReportDocument> doc)
{
    const report::PageModel &model = doc->pages();
    pages = model.pageCount();
    if (pages == 0)
        return;
    const double scale = 96.0 / 72.0;
    QImage image((model.pageSize * scale).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    report::paintPage(model, model.pages.front(), painter, scale);
}

void FirstPageOutput::printNow(std::unique_ptr<report::ReportDocument> doc, int, const QString &)
{
    pages = doc->pages().pageCount();
}

QList<int> benchSizes(const char *environmentVariable, const QList<int> &defaults)
{
    const QByteArray value = qgetenv(environmentVariable);
    if (value.isEmpty())
        return defaults;
    QList<int> sizes;
    for (const QByteArray &part : value.split(','))
        if (const int n = part.trimmed().toInt(); n > 0)
            sizes << n;
    return sizes.isEmpty() ? defaults : sizes;
}
