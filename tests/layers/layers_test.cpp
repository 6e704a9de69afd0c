// The core's folders form layers: link below data and session, those below execution and
// results, those below reports, and the protocol renderer and the database editor's catalog on
// top. A file may include its own layer and the layers below it, never one above.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

const std::map<QString, int>& LayerRanks() {
    static const std::map<QString, int> ranks = {
        {"link", 0},    {"data", 1},    {"session", 1},        {"execution", 2},
        {"results", 2}, {"reports", 3}, {"reports_render", 4}, {"catalog", 4},
    };
    return ranks;
}

std::optional<int> RankOf(const QString& folder) {
    const auto it = LayerRanks().find(folder);
    return it == LayerRanks().end() ? std::nullopt : std::optional<int>(it->second);
}

// The include against the direction, as "file -> include", or nothing when it is allowed.
std::optional<QString> Violation(const QString& folder, const QString& file,
                                 const QString& include) {
    const int slash = include.indexOf('/');
    if (slash < 0)
        return std::nullopt; // a file of the same folder
    const std::optional<int> from = RankOf(folder);
    const std::optional<int> to = RankOf(include.left(slash));
    if (!from || !to || *to <= *from)
        return std::nullopt;
    return folder + '/' + file + " -> " + include;
}

QStringList ViolationsIn(const QString& root, const QString& folder) {
    static const QRegularExpression includeLine(R"re(^\s*#\s*include\s+"([^"]+)")re",
                                                QRegularExpression::MultilineOption);
    QStringList found;
    QDirIterator it(root + '/' + folder, {"*.h", "*.cpp"}, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = includeLine.globalMatch(text); m.hasNext();)
            if (const auto v = Violation(folder, it.fileName(), m.next().captured(1)))
                found << *v;
    }
    return found;
}

TEST(Layers, TheRuleFindsAnIncludeAgainstTheDirection) {
    struct Case {
        const char* folder;
        const char* include;
        bool violates;
    };
    const Case cases[] = {
        {"link", "session/session.h", true},       {"session", "execution/runcontrol.h", true},
        {"results", "reports/reportdata.h", true}, {"reports", "reports_render/x.h", true},
        {"session", "link/commandqueue.h", false}, {"session", "data/testpoint.h", false},
        {"data", "session/tstend.h", false},       {"execution", "results/verdict.h", false},
        {"reports", "results/verdict.h", false},   {"link", "conversions.h", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Violation(c.folder, "f.h", c.include).has_value(), c.violates)
            << c.folder << " includes " << c.include;
}

TEST(Layers, NoCoreFileIncludesAHigherLayer) {
    const QString src = QStringLiteral(PROVIXM_SOURCE_DIR "/src");
    ASSERT_TRUE(QFile::exists(src + "/core/link/standlink.h")) << src.toStdString();
    QStringList found;
    for (const auto& [folder, rank] : LayerRanks())
        found << ViolationsIn(folder == "reports_render" ? src : src + "/core", folder);
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}

} // namespace
