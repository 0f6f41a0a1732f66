#pragma once
// The test's own program started again as another process (a second workstation, a writer):
// a step sent as a line on its standard input, its answer read from the first line of its
// output that starts with the reply mark, as JSON. The process is killed when the handle goes.

#include "platform/core/Refusal.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

namespace fx {

// Whether the process is stopped by a signal (SIGSTOP, its own or sent to it).
inline bool processStopped(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype after = line.lastIndexOf(')');
    return after > 0 && line.mid(after + 2, 1) == "T";
}

class ChildProcess {
public:
    using Environment = QList<QPair<QString, QString>>;
    // `role` is the argument the test's main() starts the child's part with; `env` is added to
    // this process's environment (PGOPTIONS comes along: the test's schema).
    ChildProcess(
        const QString &name, const QString &role, const QByteArray &replyMark, const Environment &env, bool mergeChannels = false)
        : m_name(name), m_reply(replyMark)
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const auto &[key, value] : env)
            e.insert(key, value);
        e.remove(QStringLiteral("VARNOCK_TEST_LOG_DIR"));
        m_process.setProcessEnvironment(e);
        if (mergeChannels)
            m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QCoreApplication::applicationFilePath(), {role});
    }
    ~ChildProcess() { killNow(); }
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    void send(const QString &step, const QString &arg = {})
    {
        m_step = step;
        m_process.write((step + QLatin1Char(' ') + arg + QLatin1Char('\n')).toUtf8());
        // On its way now: the test may next wait on something else than this process.
        m_process.waitForBytesWritten(30000);
    }
    // Whether the answer to the step sent before has come, waiting at most `waitMs` for it (then
    // answer() gives it at once).
    bool answered(int waitMs)
    {
        if (m_answer)
            return true;
        const QDeadlineTimer deadline(waitMs);
        for (;;) {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine();
                m_output += line;
                if (line.startsWith(m_reply)) {
                    m_answer = QJsonDocument::fromJson(line.mid(m_reply.size())).object();
                    return true;
                }
            }
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, 200)));
        }
    }
    // The answer to the step sent before (waits for it; the test fails without one).
    QJsonObject answer()
    {
        if (m_answer)
            return *std::exchange(m_answer, std::nullopt);
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine();
                m_output += line;
                if (line.startsWith(m_reply))
                    return QJsonDocument::fromJson(line.mid(m_reply.size())).object();
            }
            if (m_process.state() == QProcess::NotRunning)
                break;
            m_process.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 200)));
        }
        m_output += m_process.readAll();
        QTest::qFail(
            qPrintable(QStringLiteral("%1 did not answer \"%2\":\n%3").arg(m_name, m_step, output())), __FILE__, __LINE__);
        return {};
    }
    QJsonObject ask(const QString &step, const QString &arg = {})
    {
        send(step, arg);
        return answer();
    }
    // Ends it; true when its own checks all passed.
    bool quit()
    {
        m_process.closeWriteChannel();
        const bool ended = m_process.waitForFinished(30000);
        m_output += m_process.readAll();
        return ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    // Sends it a signal (SIGSTOP stops it where it is, SIGCONT lets it go on).
    void sendSignal(int number) { ::kill(pid_t(m_process.processId()), number); }
    bool stopped() const { return processStopped(m_process.processId()); }
    // SIGKILL: nothing of the process's own ending runs.
    void killNow()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    QString output()
    {
        m_process.waitForReadyRead(100);
        m_output += m_process.readAll();
        return QString::fromUtf8(m_output) + QString::fromUtf8(m_process.readAllStandardError());
    }

private:
    QString m_name, m_step;
    QByteArray m_reply;
    std::optional<QJsonObject> m_answer; // come before answer() was asked
    QProcess m_process;
    QByteArray m_output;
};

// The child's side: each line of standard input is a step and its argument for `run`, whose
// answer goes out as one line after the reply mark, until the input ends.
template <typename Run> void answerSteps(const QByteArray &replyMark, Run &&run)
{
    for (std::string line; std::getline(std::cin, line);) {
        const QString text = QString::fromStdString(line);
        const QJsonObject reply = run(text.section(QLatin1Char(' '), 0, 0), text.section(QLatin1Char(' '), 1));
        std::fprintf(stdout, "%s%s\n", replyMark.constData(), QJsonDocument(reply).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
    }
}

// Another workstation: the test's program started in its "workstation" part, connected through
// the connect text its main() reads from `connectVar`, with its own scratch folder.
inline const QByteArray kWorkstationReply = QByteArrayLiteral("@workstation ");
class Workstation : public ChildProcess {
public:
    Workstation(const QString &name, const char *connectVar, const QString &connectText, const QString &scratch)
        : ChildProcess(name, QStringLiteral("workstation"), kWorkstationReply,
            {{QLatin1String(connectVar), connectText}, {QStringLiteral("TMPDIR"), scratch}})
    {
    }
};

// The workstation's side: each step run by `run(step, arg, out)`, which fills its answer; a
// refusal it throws is answered as "refused" and "title", any other failure as "failed".
template <typename Run> void answerWorkstationSteps(Run &&run)
{
    answerSteps(kWorkstationReply, [&](const QString &step, const QString &arg) {
        QJsonObject out;
        try {
            run(step, arg, out);
        } catch (const Refusal &r) {
            out[QStringLiteral("refused")] = r.text();
            out[QStringLiteral("title")] = r.title();
        } catch (const std::exception &e) {
            out[QStringLiteral("failed")] = QString::fromLocal8Bit(e.what());
        }
        return out;
    });
}

} // namespace fx
