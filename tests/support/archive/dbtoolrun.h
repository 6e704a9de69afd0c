#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace provixm::labarchive::test {

// provixm-db run as a program: its exit status (-1 after a crash or a run past `ms`) and output.
struct ToolRun {
    int code = -1;
    QString out;
    QString err;
};

inline ToolRun Tool(const QStringList& args, int ms = 120000) {
    QProcess p;
    p.start(QStringLiteral(PROVIXM_DB_TOOL), args);
    ToolRun r;
    if (!p.waitForFinished(ms))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace provixm::labarchive::test
