/*
 * Races several processes that save documents of one date and counts the distinct numbers they
 * were given. `runClerkRace` starts the processes, waits until each has reported or timed out,
 * sends each a line and collects what they print. `runClerk` is the other end of those pipes: it
 * opens its record sets, says it is ready, blocks on standard input and then saves through
 * `saveOne`. Both sides must agree on the "ready" and "error: " prefixes, since other non-empty
 * lines are taken as document numbers.
 */
#include "clerk_race.h"

#include "bench_data.h"
#include "document_tasks.h"

#include <QProcess>
#include <QSet>
#include <QTextStream>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace redeem::bench {
namespace {

const QString raceDate = QStringLiteral("2031/07/01");
// Ten minutes, allowed for each single wait on a process and not for the race as a whole.
constexpr int waitMilliseconds = 600000;

// A document of one ticked line, saved; its number.
QString saveOne(DocumentDesk &desk, int note)
{
    data::RecordSet &master = desk.master();
    data::RecordSet &lines = desk.lines();
    desk.beginDocument(raceDate);
    master.setValue(QStringLiteral("ACNT_ID"), benchAccount);
    lines.append();
    lines.setValue(QStringLiteral("CHK_ID"), QString::number(note));
    lines.setValue(QStringLiteral("EXPDATE"), raceDate);
    lines.setValue(QStringLiteral("ADVDATE"), raceDate);
    lines.setValue(QStringLiteral("AMOUNT"), 1.0);
    lines.setValue(QStringLiteral("RATE"), 30.0);
    lines.setValue(QStringLiteral("CURRAMT"), 30.0);
    lines.setValue(QStringLiteral("CHECKED"), QStringLiteral("T"));
    // The line is posted before the header, and the number is read from the header once its post
    // is done.
    lines.post();
    master.post();
    return master.asString(QStringLiteral("MASTERBILLID"));
}

} // namespace

int runClerk(const sql::ConnectionParams &params, int documents)
{
    QTextStream out(stdout);
    try {
        DocumentDesk desk(params);
        desk.sets().open();
        // The flush matters: the parent waits for this line before it sends the one this process
        // blocks on next.
        out << "ready" << Qt::endl;
        std::string go;
        std::getline(std::cin, go);
        for (int document = 0; document < documents; ++document) {
            // A failed save costs one document and leaves the exit code at 0; the printed line is
            // what makes the parent count it.
            try {
                out << saveOne(desk, document) << '\n';
            } catch (const std::exception &failure) {
                out << "error: " << QString::fromUtf8(failure.what()) << '\n';
                if (desk.master().isEditing())
                    desk.master().cancel();
            }
        }
        for (const QString &message : desk.messages())
            out << "error: " << message << '\n';
    } catch (const std::exception &failure) {
        out << "error: " << QString::fromUtf8(failure.what()) << Qt::endl;
        return 1;
    }
    out.flush();
    return 0;
}

RaceResult runClerkRace(const QString &program, const sql::ConnectionParams &params, int clerks,
                        int documents)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int clerk = 0; clerk < clerks; ++clerk) {
        auto process = std::make_unique<QProcess>();
        // Clerks' standard error passes straight through, so their standard output carries only
        // the lines parsed below.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(program, {QStringLiteral("--clerk"), params.database, QString::number(documents)});
        processes.push_back(std::move(process));
    }
    RaceResult result;
    for (auto &process : processes) {
        // A clerk that cannot connect counts as two errors: its first line is not "ready", and
        // later its exit code is 1.
        if (!process->waitForReadyRead(waitMilliseconds) || !process->readLine().startsWith("ready"))
            ++result.errors;
    }
    // The clock starts after this waiting, so starting the processes and connecting are not in the
    // result.
    const auto start = std::chrono::steady_clock::now();
    for (auto &process : processes)
        process->write("go\n");
    for (auto &process : processes) {
        process->closeWriteChannel();
        if (!process->waitForFinished(waitMilliseconds) || process->exitCode() != 0)
            ++result.errors;
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    QSet<QByteArray> numbers;
    for (auto &process : processes)
        for (const QByteArray &line : process->readAllStandardOutput().split('\n')) {
            if (line.startsWith("error: ")) {
                ++result.errors;
                std::fprintf(stderr, "clerk %s\n", line.constData());
            } else if (!line.isEmpty() && !line.startsWith("ready")) {
                // A number handed to two clerks is kept once, so 3 clerks with 10 documents each
                // give 30 only if no number was repeated and no save failed.
                numbers.insert(line);
            }
        }
    result.distinctNumbers = int(numbers.size());
    return result;
}

} // namespace redeem::bench
