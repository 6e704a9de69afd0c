// The run journal's cost: what a result message costs the window's thread (the record taken
// and handed to the writer), how long the writer thread takes to put each write on the disk
// with a synced commit, and how much the file grows per point. Run by hand:
// build/bench/journal/provixm-bench-journal [results]
#include "core/data/dbfile.h"
#include "core/data/tdm.h"
#include "core/execution/runjournal.h"
#include "core/execution/testwindowstate.h"
#include "core/session/operatorinterface.h"
#include "core/session/session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace provixm;

namespace {

// Answers at once in the operator's place, no to questions and the previous values for readings,
// so that nothing can wait for input during the measurement.
class SilentUi : public session::OperatorInterface {
public:
    using session::OperatorInterface::showMessage;
    void showMessage(const QString& text, const QString&, session::MessageIcon) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    bool askYesNo(const QString&, const QString&, session::MessageIcon) override { return false; }
    std::optional<std::array<double, 3>> askReadings(const session::ReadingsRequest& r) override {
        return r.Previous;
    }
};

// Sorts its own copy, so the caller's order stays. With 3000 values p = 0.5 takes index 1500; p =
// 1.0 would give 3000 and is held at 2999, the maximum. The list must not be empty.
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// In write-ahead mode commits land in the -wal file first, so the main file alone would hide the
// growth. A missing file counts as 0 bytes.
qint64 fileBytes(const QString& file) {
    return QFileInfo(file).size() + QFileInfo(file + "-wal").size();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // At least 30 results, which is one complete point.
    const int results = argc > 1 ? std::max(30, atoi(argv[1])) : 3000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ProvixMDB.sqlite"));
    QString error;
    if (!data::DbFile::Init(file, true, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    SilentUi ui;
    session::Session session(ui);
    data::TDM tdm(ui);
    if (!tdm.DataModuleCreate(file))
        return 1;
    execution::TestWindowState window;
    execution::RunJournal journal(session, tdm, window);
    session.setWorkingMode(session::WorkingMode::AutoVerification);
    const int points = results / 30 + 1;
    // Points are numbered from 1 in the loop: 3000 results reach point 1 + 2999 / 30 = 100, well
    // inside the 102 records made here.
    session.PointResults.Resize(points + 1);
    journal.TestStarted();
    // Waits for the records of the test's start to be written, so that they belong to the size
    // before and not to the growth per point.
    journal.Drain();
    const qint64 before = fileBytes(file);

    // Three places, ten values per point: one result message is one record change.
    std::vector<double> uiMs;
    uiMs.reserve(size_t(results));
    QElapsedTimer all;
    all.start();
    for (int i = 0; i < results; ++i) {
        // Results 0 to 29 belong to point 1 and go round the places 0, 1, 2; result 29 marks the
        // point done and result 30 opens point 2.
        const int p = 1 + i / 30;
        session::PointRecord& r = session.PointResults[p];
        const int c = i % 3;
        r.ValueResult[c] = 0.2 + 0.001 * (i % 7);
        r.CountResult[c] += 1;
        r.PointDone = (i % 30) == 29;
        QElapsedTimer t;
        t.start();
        // The timer covers this notice alone; the fields are filled in beforehand, as the record
        // must be complete when its change is announced.
        session.PointResults.RecordChanged(p);
        uiMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    // Taken before the drain, this is the time to hand over the whole run. The later reading comes
    // from the same clock, so it includes this time as well as the remaining writes.
    const double queuedMs = double(all.nsecsElapsed()) / 1e6;
    journal.Drain();
    const double drainedMs = double(all.nsecsElapsed()) / 1e6;
    const qint64 after = fileBytes(file);

    std::printf("run journal, %d result messages (%d points of three places, ten values each)\n",
                results, points);
    std::printf("  window thread per result: median %.4f ms, p99 %.4f ms, max %.4f ms "
                "(goal: median < 1 ms)\n",
                percentile(uiMs, 0.5), percentile(uiMs, 0.99), percentile(uiMs, 1.0));
    std::printf("  writer thread: %.2f ms per result on the disk, synced (all queued in %.1f ms, "
                "written in %.1f ms)\n",
                drainedMs / results, queuedMs, drainedMs);
    // Both sizes were taken with the queue drained, so the difference holds the writes of the
    // loop.
    std::printf("  file growth: %.1f KiB per point\n", double(after - before) / 1024 / points);
    return 0;
}
