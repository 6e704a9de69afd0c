// The program's folders form a stack. In the core: link, data, the outbox, session, results,
// execution, reports, catalog, the laboratory archive's server side. Above the core the protocol
// renderer, then the GUI's folders (resources, bindings, models, widgets, the designer, the port
// dialog, the test window, the report window, the application), then the tools. A file includes
// its own folder and the folders below it, never one beside or above it; its includes name their
// layer ("core/execution/runcontrol.h", "gui/execution/tftest.h"). The core and the renderer
// include no Qt Widgets header, and the core no Qt GUI header either.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

#include <optional>

namespace {

const QStringList& Stack() {
    static const QStringList stack = {
        "core/link",      "core/data",       "core/outbox",   "core/session",
        "core/results",   "core/execution",  "core/reports",  "core/catalog",
        "core/labarchive", "reports_render", "gui/resources", "gui/binding",
        "gui/models",     "gui/widgets",     "gui/designer",  "gui/link",
        "gui/execution",  "gui/reports",     "gui/app",
    };
    return stack;
}

bool IsTool(const QString& layer) {
    return layer.startsWith(QLatin1String("tools/"));
}

// The rank of a layer in the stack; every tool sits on top.
std::optional<int> RankOf(const QString& layer) {
    if (IsTool(layer))
        return int(Stack().size());
    const int i = int(Stack().indexOf(layer));
    return i < 0 ? std::nullopt : std::optional<int>(i);
}

// The layer a project include names: "core/data/x.h" -> "core/data", "tools/runner/x.h" ->
// "tools/runner"; none for a file of the including folder or a library's header.
std::optional<QString> LayerNamed(const QString& include) {
    const QStringList parts = include.split('/');
    if (parts.size() >= 3 && (parts[0] == "core" || parts[0] == "gui"))
        return parts[0] + '/' + parts[1];
    if (parts.size() >= 2 && parts[0] == "reports_render")
        return parts[0];
    if (parts.size() >= 3 && parts[0] == "tools")
        return parts[0] + '/' + parts[1];
    return std::nullopt;
}

// Qt's modules the core may not use, and those the renderer may not.
QStringList ForbiddenModules(const QString& layer) {
    if (layer.startsWith(QLatin1String("core/")))
        return {"QtGui", "QtWidgets", "QtPrintSupport", "QtCharts", "QtSvg"};
    if (layer == "reports_render")
        return {"QtWidgets", "QtCharts"};
    return {};
}

// Whether <name> is a header of one of `modules` and of no module the layer may use.
bool FromForbiddenModule(const QString& name, const QStringList& modules) {
    if (modules.isEmpty())
        return false;
    const QString slash = name.section('/', 0, 0);
    if (name.contains('/'))
        return modules.contains(slash);
    const QString headers = QLibraryInfo::path(QLibraryInfo::HeadersPath);
    for (const char* allowed : {"QtCore", "QtSql", "QtSerialPort", "QtGui"}) {
        if (modules.contains(QLatin1String(allowed)))
            continue;
        if (QFile::exists(headers + '/' + allowed + '/' + name))
            return false;
    }
    for (const QString& m : modules)
        if (QFile::exists(headers + '/' + m + '/' + name))
            return true;
    return false;
}

// The include against the rule, as "file -> include", or nothing when it is allowed.
std::optional<QString> Violation(const QString& layer, const QString& file,
                                 const QString& include, bool angle) {
    const QString where = layer + '/' + file + " -> " + include;
    if (const std::optional<QString> to = LayerNamed(include)) {
        if (*to == layer)
            return std::nullopt;
        const std::optional<int> from = RankOf(layer);
        const std::optional<int> target = RankOf(*to);
        if (!from || !target || IsTool(*to) || *target >= *from)
            return where;
        return std::nullopt;
    }
    if (angle)
        return FromForbiddenModule(include, ForbiddenModules(layer)) ? std::optional(where)
                                                                     : std::nullopt;
    // A quoted include without a layer is a file of the including folder; a folder of the core
    // or the GUI named without its layer is the old, ambiguous form.
    const QString first = include.section('/', 0, 0);
    if (include.contains('/') && !include.startsWith(QLatin1String("../")) &&
        (Stack().contains("core/" + first) || Stack().contains("gui/" + first)))
        return where;
    return std::nullopt;
}

QStringList ViolationsIn(const QString& root, const QString& layer) {
    static const QRegularExpression includeLine(R"re(^\s*#\s*include\s*([<"])([^>"]+)[>"])re",
                                                QRegularExpression::MultilineOption);
    QStringList found;
    QDirIterator it(root + '/' + layer, {"*.h", "*.cpp"}, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = includeLine.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch line = m.next();
            if (const auto v =
                    Violation(layer, it.fileName(), line.captured(2), line.captured(1) == "<"))
                found << *v;
        }
    }
    return found;
}

TEST(Layers, TheRuleFindsAnIncludeAgainstTheStack) {
    struct Case {
        const char* layer;
        const char* include;
        bool angle;
        bool violates;
    };
    const Case cases[] = {
        // Down the stack, or the folder's own files.
        {"core/session", "core/link/commandqueue.h", false, false},
        {"core/session", "core/data/testpoint.h", false, false},
        {"core/reports", "core/outbox/laboutbox.h", false, false},
        {"core/labarchive", "core/catalog/archivesearch.h", false, false},
        {"gui/execution", "core/execution/runcontrol.h", false, false},
        {"gui/app", "gui/execution/tftest.h", false, false},
        {"tools/base", "gui/binding/binding.h", false, false},
        {"core/link", "conversions.h", false, false},
        {"core/data", "QSqlQuery", true, false},
        {"reports_render", "QPdfWriter", true, false},
        {"gui/widgets", "QWidget", true, false},
        // Up the stack, beside it, or into a tool.
        {"core/data", "core/session/tstend.h", false, true},
        {"core/link", "core/session/session.h", false, true},
        {"core/outbox", "core/labarchive/serverschema.h", false, true},
        {"core/reports", "core/catalog/archivesearch.h", false, true},
        {"core/reports", "reports_render/x.h", false, true},
        {"core/execution", "gui/execution/tftest.h", false, true},
        {"gui/execution", "gui/app/tfmain.h", false, true},
        {"tools/base", "tools/runner/runoptions.h", false, true},
        // The old form that names no layer.
        {"gui/app", "execution/runcontrol.h", false, true},
        {"tools/dbtool", "data/dbfile.h", false, true},
        // Widgets or painting in the core, widgets in the renderer.
        {"core/session", "QWidget", true, true},
        {"core/reports", "QtWidgets/QLabel", true, true},
        {"core/reports", "QPainter", true, true},
        {"reports_render", "QLabel", true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Violation(c.layer, "f.h", c.include, c.angle).has_value(), c.violates)
            << c.layer << " includes " << c.include;
}

TEST(Layers, NoFileOfTheProgramIncludesAgainstTheStack) {
    const QString root = QStringLiteral(PROVIXM_SOURCE_DIR);
    ASSERT_TRUE(QFile::exists(root + "/src/core/link/standlink.h")) << root.toStdString();
    QStringList found;
    for (const QString& layer : Stack())
        found << ViolationsIn(root + "/src", layer);
    for (const QString& tool : QDir(root + "/tools").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        found << ViolationsIn(root, "tools/" + tool);
    // Every folder with sources is in the stack.
    for (const char* library : {"core", "gui"})
        for (const QString& folder : QDir(root + "/src/" + library)
                                         .entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (!QDir(root + "/src/" + library + '/' + folder)
                     .entryList({"*.h", "*.cpp"}, QDir::Files)
                     .isEmpty())
                EXPECT_TRUE(Stack().contains(QString::fromLatin1(library) + '/' + folder))
                    << library << '/' << folder.toStdString() << " has no place in the stack";
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}

} // namespace
