/*
 * Times three stages of reporting on one finished test of 100 points at three places: saving it to
 * the archive, building its report data, and taking it all the way to a PDF. FinishedRun supplies
 * a fresh database, a session holding the test and the selected places, and ReportAssembly works
 * on these. Build fills a ReportData that WriteArchive or the template's render then reads, so it
 * has to run first. Setup stands before the timing loops and stays out of the results.
 */
#include "core/data/dbfile.h"
#include "core/data/tdm.h"
#include "core/reports/protocoltemplate.h"
#include "core/reports/reportassembly.h"
#include "core/session/operatorinterface.h"
#include "core/session/session.h"
#include "finishedtest.h"
#include "reports_render/protocolrenderer.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace provixm;
using namespace provixm::reports;

namespace {

// Answers at once, so a prompt cannot hold up a run. The using line keeps the base's other
// showMessage overloads visible, which the override would otherwise hide.
class QuietUi : public session::OperatorInterface {
public:
    using session::OperatorInterface::showMessage;
    void showMessage(const QString&, const QString&, session::MessageIcon) override {}
    bool askYesNo(const QString&, const QString&, session::MessageIcon) override { return false; }
    std::optional<std::array<double, 3>> askReadings(const session::ReadingsRequest& r) override {
        return r.Previous;
    }
};

// A finished automatic test of 100 error points on three places, over a fresh sample file.
struct FinishedRun {
    // Members are built in the order they are declared below: ui must precede session and dm,
    // which take it, and dir precedes dm so that the folder is removed after dm is gone.
    FinishedRun() : session(ui), dm(ui) {
        file = dir.filePath("ProvixMDB.sqlite");
        QString error;
        // Each step needs the one before it; the first failure ends the chain and leaves ok false.
        ok = data::DbFile::Init(file, true, &error) && dm.DataModuleCreate(file) &&
             dm.ADOTest1().first() && dm.ADOTipStend1().first();
        sample::LoadFinishedTest(session, 100, {true, true, true});
        selection.Checked = {true, true, true};
        selection.Numbers = {"0112004731", "0112004762", "0112004793"};
    }
    QTemporaryDir dir;
    QString file;
    QuietUi ui;
    session::Session session;
    data::TDM dm;
    ReportSelection selection;
    bool ok = false;
};

// One save of the test: the length checks and the transaction of 1 + 3 + 300 rows.
void ArchiveWrite_100x3(benchmark::State& state) {
    FinishedRun run;
    ReportAssembly assembly(run.session, run.dm);
    ReportData data;
    assembly.Build(run.selection, data);
    // An error set before the loop gives it zero iterations, so no save is tried without a
    // database.
    if (!run.ok)
        state.SkipWithError("no database");
    for (auto _ : state)
        if (!assembly.WriteArchive(data))
            state.SkipWithError("archive write failed");
}

void BuildReportData_100x3(benchmark::State& state) {
    FinishedRun run;
    ReportAssembly assembly(run.session, run.dm);
    ReportData data;
    for (auto _ : state) {
        assembly.Build(run.selection, data);
        benchmark::DoNotOptimize(data.datasets().size());
    }
}

// The whole way of a protocol from the finished test: datasets, template, A4 layout, PDF.
void BuiltProtocolToPdf(benchmark::State& state, const char* templateName) {
    FinishedRun run;
    ReportAssembly assembly(run.session, run.dm);
    ProtocolTemplate t;
    t.load(QStringLiteral(PROVIXM_REPORT_DIR "/") + QString::fromUtf8(templateName));
    // PROVIXM_PROTOCOL_OUT=folder keeps the PDF for a look.
    const QString out = qEnvironmentVariable("PROVIXM_PROTOCOL_OUT", run.dir.path());
    // The template name stays in the file name, as in protocol.html.pdf, so the two captures do
    // not overwrite each other in a shared folder.
    const QString pdf = out + QLatin1Char('/') + QString::fromUtf8(templateName) + ".pdf";
    ReportData data;
    for (auto _ : state) {
        // Build is inside the loop on purpose: the time covers the data as well as the rendering.
        assembly.Build(run.selection, data);
        const auto html = t.render(data);
        if (!html || !reports_render::ProtocolRenderer::Export(
                         *html, pdf, reports_render::ProtocolRenderer::Format::Pdf))
            state.SkipWithError("rendering failed");
    }
}

} // namespace

BENCHMARK(ArchiveWrite_100x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildReportData_100x3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuiltProtocolToPdf, individual_100x3, "protocol.html")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuiltProtocolToPdf, group_100x3, "group_protocol.html")
    ->Unit(benchmark::kMillisecond);
