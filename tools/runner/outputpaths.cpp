/*
 * Refuses output paths that would overwrite something the run depends on. Protected files and
 * outputs alike are reduced to a resolved path, which is the key in one map whose value words the
 * refusal. Each output joins the map before the next is looked at, so two outputs cannot share a
 * target.
 */
#include "outputpaths.h"

#include "core/reports/templatefolder.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

namespace provixm::runner {

QString OutputPaths::Resolved(const QString& path) {
    QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    // Followed link by link because canonicalFilePath() is empty when the target does not exist;
    // the limit of 40 ends a circle of links.
    for (int hops = 0; info.isSymLink() && hops < 40; ++hops)
        info = QFileInfo(QDir::cleanPath(QDir(info.absolutePath()).filePath(info.symLinkTarget())));
    // Only the folder is made canonical, so a file still to be created resolves too. A missing
    // folder leaves the absolute path, and Check() refuses it later.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

QString OutputPaths::Check(const RunOptions& options, const QStringList& templatePaths) {
    // What an output must never replace, by its resolved path.
    QMap<QString, QString> kept;
    // The empty suffix is the database file itself.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        kept.insert(Resolved(options.Db + QLatin1String(suffix)),
                    QStringLiteral("файл базы данных"));
    for (const QString& t : templatePaths)
        kept.insert(Resolved(t), QStringLiteral("шаблон протокола"));
    const QDir report(reports::TemplateFolder(QDir::currentPath()).path(QString()));
    for (const QString& name : report.entryList(QDir::Files))
        kept.insert(Resolved(report.filePath(name)), QStringLiteral("файл папки шаблонов"));
    kept.insert(Resolved(options.Port), QStringLiteral("порт установки"));

    QStringList outputs;
    if (!options.Json.isEmpty())
        outputs << options.Json;
    for (const RunOptions::Protocol& p : options.Protocols)
        outputs << p.Pdf;
    for (const QString& out : outputs) {
        const QString target = Resolved(out);
        if (kept.contains(target))
            return QStringLiteral("%1: это %2, он не перезаписывается").arg(out, kept[target]);
        kept.insert(target, QStringLiteral("другой выходной файл этого запуска"));
        const QFileInfo folder(QFileInfo(target).absolutePath());
        if (!folder.isDir() || !folder.isWritable())
            return QStringLiteral("%1: нет папки %2 или в неё нельзя писать")
                .arg(out, folder.filePath());
        const QFileInfo file(target);
        if (file.exists() && (!file.isFile() || !file.isWritable()))
            return QStringLiteral("%1: это не файл, доступный для записи").arg(out);
    }
    return QString();
}

} // namespace provixm::runner
