// The report window offscreen: the template list built from a folder of 50 templates as the
// window is shown, and the preview of a 100-point protocol of three places opened (pages laid
// out in the preview dialog). The template designer has its own bench (designerbench.cpp).
// Run by hand: provixm-bench-reportwindow [runs]
#include "benchsupport.h"
#include "core/data/dbfile.h"
#include "core/data/settingsaccessor.h"
#include "core/execution/standcontroller.h"
#include "core/reports/demoreportdata.h"
#include "core/session/session.h"
#include "gui/app/provixmapp.h"
#include "gui/reports/dialogprotocoloutput.h"
#include "gui/reports/tfinitreport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace provixm;

namespace {

// Taken from nanoseconds, because QElapsedTimer's own elapsed() gives whole milliseconds only.
double ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    // Keeps a platform the caller has chosen. The variable is read when QApplication is
    // constructed, so it is set before that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    gui::ProvixmApp::UseDecimalPoint();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QApplication qapp(argc, argv);

    // 50 templates: the three shipped ones copied over and over, with other names.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Report"));
    const QStringList shipped{QStringLiteral("protocol.html"),
                              QStringLiteral("group_protocol.html"),
                              QStringLiteral("manual_protocol.html")};
    // The two-digit prefix keeps the copies apart: i = 0 gives t00_protocol.html, i = 1 gives
    // t01_group_protocol.html, and i = 49 ends with t49_group_protocol.html. The previews below
    // ask for the first two by name, so a change here must be made there too.
    for (int i = 0; i < 50; ++i)
        QFile::copy(QStringLiteral(PROVIXM_REPORT_DIR "/") + shipped[i % 3],
                    dir.filePath(QStringLiteral("Report/t%1_%2")
                                     .arg(i, 2, 10, QLatin1Char('0'))
                                     .arg(shipped[i % 3])));
    QString error;
    const QString db = dir.filePath(QStringLiteral("ProvixMDB.sqlite"));
    if (!data::DbFile::Init(db, true, &error)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return 1;
    }
    QDir::setCurrent(dir.path());
    // Declared before app, which keeps a pointer to it, so that it is destroyed after app.
    data::SettingsAccessor settings(dir.filePath(QStringLiteral("settings.ini")));
    gui::ProvixmApp::Options options;
    options.databaseFile = db;
    options.settings = &settings;
    gui::ProvixmApp app(options);
    if (!app.Create())
        return 1;
    session::Session& s = app.Controller().Session();
    // The session is set by hand to an automatic verification with all three places in use, since
    // no stand is connected to bring it there.
    s.setWorkingMode(session::WorkingMode::AutoVerification);
    s.Stend.ChannelInUse = {true, true, true};
    s.RBMeasureCH.SetChecked(true);
    gui::TFInitReport* window = app.ReportWindow();
    reports::ReportControl& control = window->control();
    const reports::ReportData data = reports::DemoReportData::Automatic(100);
    // Gives the window ready data in place of a real test's, so the preview figures hold only a
    // copy of it and not its making. The data is captured by reference and has to exist for as
    // long as previews are made.
    control.hooks().BuildReportData = [&data](reports::ReportData& d) {
        d = data;
        return true;
    };
    control.hooks().AutoInc = [] { return false; };

    std::vector<double> list;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        window->show();
        // Only show() is timed. Hiding the window and handling the events still waiting come
        // afterwards, so they do not run into the next pass.
        list.push_back(ms(t));
        window->hide();
        QApplication::processEvents();
    }
    bench::Report("template list of 50 templates (window shown)", list);
    std::printf("  templates offered: %lld\n", qlonglong(control.templates().size()));

    window->show();
    for (int n = 1; n <= 3; ++n)
        control.setMeterNumber(n, QStringLiteral("N%1").arg(n));
    control.setSelectedIndex(
        int(control.templates().indexOf(QStringLiteral("t01_group_protocol.html"))));
    for (const QString& name :
         {QStringLiteral("t00_protocol.html"), QStringLiteral("t01_group_protocol.html")}) {
        control.setSelectedIndex(int(control.templates().indexOf(name)));
        std::vector<double> preview;
        int pages = 0;
        // At least three previews per template: 10 runs give 5, and 4 runs give 3 instead of 2.
        for (int i = 0; i < std::max(3, runs / 2); ++i) {
            QElapsedTimer t;
            // Set anew in each pass because the callback refers to this pass's timer. The work is
            // put off with a zero timer, so it runs from the event loop once the dialog is up, and
            // it is dropped if the dialog is destroyed first.
            window->output().setPreviewShown([&](QPrintPreviewDialog& dialog) {
                QTimer::singleShot(0, &dialog, [&] {
                    auto* w = dialog.findChild<QPrintPreviewWidget*>();
                    // Waits up to 20 s for the first page count above zero. With no preview widget
                    // the wait runs to its end and pages becomes 0.
                    bench::WaitFor([w] { return w && w->pageCount() > 0; }, 20000);
                    preview.push_back(ms(t));
                    pages = w ? w->pageCount() : 0;
                    // Nobody is there to close the dialog, so it is closed here, after the time
                    // has been noted.
                    dialog.reject();
                });
            });
            // Started after the callback is in place, so the time runs from the request for the
            // preview to its pages being laid out.
            t.start();
            control.Preview();
        }
        const QString what = QStringLiteral("preview of 100 points x 3 places, %1").arg(name);
        bench::Report(qPrintable(what), preview);
        // The page count of the last pass. A 0 here shows that the times above are expired waits
        // and not previews.
        std::printf("  pages: %d\n", pages);
    }

    window->hide();
    return 0;
}
