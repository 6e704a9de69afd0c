// One appended result of manual mode on the shown result page, offscreen: a row added to a
// channel table and painted, a point added to the chart and painted, and one stand result
// message through the core's handler to the shown page updated and painted. Each is measured on
// fresh pages and again after many values, to show that the cost does not grow with the run.
// Run by hand: provixm-bench-results [appends] [values of the long run]
#include "benchsupport.h"
#include "core/data/settingsaccessor.h"
#include "core/execution/standcontroller.h"
#include "core/results/resultdispatcher.h"
#include "core/session/session.h"
#include "gui/app/dialogoperator.h"
#include "gui/widgets/resultchart.h"
#include "gui/widgets/resultpages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace provixm;

namespace {

// Lets the pages take in the change and paint what it dirtied, as the event loop would.
void settle() {
    QApplication::processEvents();
    QApplication::processEvents();
}

// A value shown on the page is one frame of work at most.
constexpr const char* kFrame = "p99 < 16 ms (no dropped frame)";

std::vector<double> measure(int runs, const std::function<void(int)>& append) {
    std::vector<double> ms;
    ms.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        append(i);
        settle();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return ms;
}

// The two pages as the test window holds them: one page shown at a time.
class Pages {
public:
    Pages(session::Session& s, data::SettingsAccessor& settings)
        : results(new gui::ResultPages(s)), chart(new gui::ResultChart(s, settings)) {
        window.addTab(results, QStringLiteral("Результат"));
        window.addTab(chart, QStringLiteral("Диаграма"));
        window.resize(1000, 500);
        window.show();
        settle();
    }
    void Show(QWidget* page) {
        window.setCurrentWidget(page);
        settle();
    }
    QTabWidget window;
    gui::ResultPages* results;
    gui::ResultChart* chart;
};

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(10, std::atoi(argv[1])) : 500;
    const int longRun = argc > 2 ? std::max(0, std::atoi(argv[2])) : 2000;

    QTemporaryDir dir;
    data::SettingsAccessor settings(dir.filePath(QStringLiteral("settings.ini")));
    // Channel 1 and the tolerance lines shown, value data.
    settings.WriteBool("confGraf", "ch1", true);
    settings.WriteBool("confGraf", "Dopusk", true);
    gui::DialogOperator ui;
    execution::StandController c(ui, settings);
    session::Session& s = c.Session();
    s.setWorkingMode(session::WorkingMode::Manual);
    s.setCurrentPointMode(data::PointKind::CountingDevice);
    s.Stend.ChannelInUse = {true, true, true};
    s.resizeResults(1);
    s.ResetAllResults();
    s.StandState.ErrorMax = 1;
    s.StandState.ErrorMin = -1;
    s.RBMeasureCH.SetChecked(true);
    s.LayoutGridTestWithHeaders();
    s.setResultKind(session::ResultKind::MeterError);

    Pages pages(s, settings);
    auto row = [&s](int i) {
        const double v = 0.001 * (i % 997) - 0.4;
        s.RXchan1.Append({s.RXchan1.RowCount() + 1, v, v / 2, 0.1, 1.0, -1.0});
    };
    auto point = [&s](int i) {
        s.Chart1.Series(1).Add(s.Chart1.Series(1).Count() + 1, 0.001 * (i % 997) - 0.4,
                               session::kOrange);
    };
    auto message = [&c](int i) {
        const QByteArray payload = "C1 " + QByteArray::number(0.001 * (i % 1500) - 0.7);
        c.Results().HandleResultMessage(payload);
    };

    std::printf("result pages shown offscreen at 1000 x 500, %d appends per line\n", runs);
    pages.Show(pages.results);
    bench::Report("page \"Результат\": one row appended and painted", measure(runs, row), kFrame);
    s.ClearChart();
    bench::Report("page \"Результат\": stand result message", measure(runs, message), kFrame);
    s.ClearChart();
    pages.Show(pages.chart);
    bench::Report("page \"Диаграма\": one point appended and painted", measure(runs, point),
                  kFrame);
    s.ClearChart();
    bench::Report("page \"Диаграма\": stand result message (5 lines)", measure(runs, message),
                  kFrame);

    // The same after a long run.
    if (longRun == 0)
        return 0;
    for (int i = 0; i < longRun; ++i) {
        row(i);
        point(i);
    }
    settle();
    const QByteArray table = QByteArray("page \"Результат\" after ") +
                             QByteArray::number(longRun + runs) + " rows: one more row";
    const QByteArray chart = QByteArray("page \"Диаграма\" after ") +
                             QByteArray::number(longRun + runs) + " points: one more point";
    bench::Report(chart.constData(), measure(runs, point), kFrame);
    pages.Show(pages.results);
    bench::Report(table.constData(), measure(runs, row), kFrame);
    return 0;
}
