/*
 * Times protocol rendering on sample data, with no database involved: the full way from template
 * to PDF for two templates, then HTML filling and page layout separately for the individual one.
 * Data and templates are loaded before the timing loops, so file reading and sample building are
 * not counted. main() creates the Qt application before any benchmark runs, because text layout
 * needs its fonts.
 */
#include "core/reports/protocoltemplate.h"
#include "reports_render/protocolrenderer.h"
#include "sampledata.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextDocument>
#include <benchmark/benchmark.h>

using namespace provixm::reports;
using provixm::reports_render::ProtocolRenderer;

namespace {

ProtocolTemplate Load(const char* name) {
    ProtocolTemplate t;
    t.load(QStringLiteral(PROVIXM_REPORT_DIR "/") + QString::fromUtf8(name));
    return t;
}

// The whole way of one protocol: the template filled from 100 points × 3 places, laid out on A4
// and written as PDF.
void ProtocolToPdf(benchmark::State& state, const char* templateName) {
    const ReportData data = sample::AutomaticData(100);
    const ProtocolTemplate t = Load(templateName);
    QTemporaryDir dir;
    // Every iteration writes to this one path; the folder goes when the function returns.
    const QString pdf = dir.filePath("protocol.pdf");
    for (auto _ : state) {
        const auto html = t.render(data);
        if (!html || !ProtocolRenderer::Export(*html, pdf, ProtocolRenderer::Format::Pdf))
            state.SkipWithError("rendering failed");
    }
}

void RenderHtmlOnly(benchmark::State& state) {
    const ReportData data = sample::AutomaticData(100);
    const ProtocolTemplate t = Load("protocol.html");
    for (auto _ : state)
        benchmark::DoNotOptimize(t.render(data));
}

void LayoutOnly(benchmark::State& state) {
    // The HTML is made once, outside the loop, so that filling the template does not count as
    // layout time.
    const auto html = Load("protocol.html").render(sample::AutomaticData(100));
    for (auto _ : state) {
        auto doc = ProtocolRenderer::Layout(*html);
        // A page count needs the whole document laid out, so reading it keeps work that Qt may
        // postpone inside the timed part.
        benchmark::DoNotOptimize(doc->pageCount());
    }
}

} // namespace

BENCHMARK_CAPTURE(ProtocolToPdf, individual_100x3, "protocol.html")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProtocolToPdf, group_100x3, "group_protocol.html")->Unit(benchmark::kMillisecond);
BENCHMARK(RenderHtmlOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(LayoutOnly)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QGuiApplication is constructed, so this must come first.
    // A value already set by the caller wins; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt removes the arguments it knows from argc and argv, and the benchmark library then parses
    // what is left.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
