// The template designer on the sample protocol with a 100-point test of three places, offscreen:
// a keystroke to its preview shown, ten seconds of typing in bursts with the window's event loop
// watched for its longest stall and every preview timed from the last keystroke before it, and
// the preview made alone (off the window's thread in the designer).
// Run by hand: provixm-bench-designer [keystroke runs] [typing seconds]
#include "benchsupport.h"
#include "core/reports/demoreportdata.h"
#include "core/reports/protocoltemplate.h"
#include "core/reports/templatefolder.h"
#include "gui/app/provixmapp.h"
#include "gui/designer/previewpages.h"
#include "gui/designer/templatedesigner.h"
#include "reports_render/protocolpreview.h"
#include "reports_render/protocolrenderer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace provixm;

namespace {

constexpr const char* kStallGoal = "max < 16 ms (the editor never blocks)";
constexpr const char* kPreviewGoal = "< 150 ms after the last keystroke";

double ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// CPU time of the calling thread: the window's own work, without the time the system gave to
// other programs meanwhile.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A keystroke at the end of the text, as the keyboard sends it.
void typeKey(QPlainTextEdit* editor, int n) {
    const QChar c = QLatin1Char(char('a' + n % 26));
    QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    gui::ProvixmApp::UseDecimalPoint();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int typingSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    QApplication qapp(argc, argv);

    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Report"));
    QFile::copy(QStringLiteral(PROVIXM_REPORT_DIR "/protocol.html"),
                dir.filePath(QStringLiteral("Report/protocol.html")));
    reports::TemplateFolder folder(dir.path());
    gui::TemplateDesigner designer(folder, [] { return reports::DemoReportData::All(100); });
    bool rendered = false;
    QObject::connect(&designer, &gui::TemplateDesigner::previewRendered,
                     [&rendered] { rendered = true; });
    designer.Open(QStringLiteral("protocol.html"));
    designer.show();
    if (!QTest::qWaitForWindowExposed(&designer) ||
        !bench::WaitFor([&rendered] { return rendered; }, 10000)) {
        std::fprintf(stderr, "the designer showed no preview\n");
        return 1;
    }
    auto* editor = designer.findChild<QPlainTextEdit*>(QStringLiteral("Editor"));
    auto* pages = designer.findChild<gui::PreviewPages*>(QStringLiteral("Preview"));
    // The page count follows once the whole protocol is laid out.
    bench::WaitFor([pages] { return pages->PageCount() > 2; }, 5000);
    std::printf("template designer offscreen, protocol.html with 100 points x 3 places: %d pages\n",
                pages->PageCount());
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);

    // One keystroke, then nothing until its preview is shown.
    std::vector<double> key;
    for (int i = 0; i < runs; ++i) {
        rendered = false;
        QElapsedTimer t;
        t.start();
        typeKey(editor, i);
        if (!bench::WaitFor([&rendered] { return rendered; }, 10000))
            return 1;
        key.push_back(ms(t));
    }
    bench::Report("one keystroke to its preview shown", key, kPreviewGoal);

    // Typing in bursts of five keys 90 ms apart with a pause of 450 ms after each, while a
    // 1 ms timer notes every gap in the window's event loop.
    std::vector<double> gaps;
    std::vector<double> ownWork;
    std::vector<double> afterLastKey;
    QElapsedTimer clock;
    clock.start();
    double lastBeat = 0;
    double lastCpu = threadCpuMs();
    double lastKey = -1;
    int typed = 0;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(1);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const double now = ms(clock);
        const double cpu = threadCpuMs();
        gaps.push_back(now - lastBeat);
        ownWork.push_back(cpu - lastCpu);
        lastBeat = now;
        lastCpu = cpu;
    });
    // Only the preview of the text as it is now is ever shown: it follows the last keystroke.
    const auto shown = QObject::connect(&designer, &gui::TemplateDesigner::previewRendered, [&] {
        if (lastKey >= 0)
            afterLastKey.push_back(ms(clock) - lastKey);
        lastKey = -1;
    });
    QTimer typist;
    typist.setTimerType(Qt::PreciseTimer);
    typist.setSingleShot(true);
    QObject::connect(&typist, &QTimer::timeout, [&] {
        typeKey(editor, typed);
        lastKey = ms(clock);
        ++typed;
        typist.start(typed % 5 == 0 ? 450 : 90);
    });
    lastBeat = ms(clock);
    lastCpu = threadCpuMs();
    beat.start();
    typist.start(0);
    QTimer::singleShot(typingSeconds * 1000, &typist, &QTimer::stop);
    bench::WaitFor([&] { return !typist.isActive() && lastKey < 0; }, typingSeconds * 1000 + 5000);
    beat.stop();
    QObject::disconnect(shown);
    const QByteArray what = "typing for " + QByteArray::number(typingSeconds) + " s (" +
                            QByteArray::number(typed) + " keys): ";
    bench::Report((what + "event loop gaps").constData(), gaps, kStallGoal);
    // On a busy machine a gap also holds time the system gave to other programs.
    bench::Report((what + "the window thread's CPU per gap").constData(), ownWork, kStallGoal);
    bench::Report((what + "preview after the last key").constData(), afterLastKey, kPreviewGoal);

    // The preview made alone, as the designer's thread makes it: its first step, the protocol
    // laid out as far as the two pages in view and these painted (what the window shows
    // first), then the whole protocol laid out and every page painted with its footer.
    // The designer's last preview finishes its other pages first, not beside these runs.
    bench::WaitFor([] { return false; }, 1500);
    const reports::ReportData all = reports::DemoReportData::All(100);
    std::vector<double> mustache;
    std::vector<double> inView;
    std::vector<double> rest;
    for (int i = 0; i < std::max(3, runs / 4); ++i) {
        reports::ProtocolTemplate t;
        t.setText(designer.Text());
        QElapsedTimer r;
        r.start();
        const auto html = t.render(all);
        mustache.push_back(ms(r));
        r.start();
        std::unique_ptr<QTextDocument> doc;
        const auto preview = reports_render::ProtocolPreview::Render(
            designer.Text(), all, 0, 1, [] { return false; }, &doc);
        inView.push_back(ms(r));
        r.start();
        const int pages = doc->pageCount();
        for (int page = 0; page < pages; ++page)
            reports_render::ProtocolRenderer::PageImage(*doc, page, pages);
        rest.push_back(ms(r));
    }
    bench::Report("preview made alone: template rendered to HTML", mustache);
    bench::Report("preview made alone: laid out to and painted the 2 pages in view", inView);
    bench::Report("preview made alone: then laid out whole, every page with its footer", rest);
    editor->document()->setModified(false);
    return 0;
}
