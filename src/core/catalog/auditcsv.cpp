/*
 * Turns a list of audit events into CSV text and stores it in a file. Write passes the events to
 * Build, which puts the captions from Header on the first row and then adds one row per event, in
 * the order given. Captions and values alike go through ArchiveCsv::Field, so the form of a cell
 * is decided in one place. Nothing is kept between calls.
 */
#include "core/catalog/auditcsv.h"

#include "core/catalog/archivecsv.h"

#include <QFile>
#include <QSaveFile>

namespace provixm::catalog {

// Captions and values meet by position only: a column added here needs its value at the same place
// in the list inside Build.
QStringList AuditCsv::Header() {
    return {QStringLiteral("Время (UTC)"),
            QStringLiteral("Пользователь"),
            QStringLiteral("Пользователь ОС"),
            QStringLiteral("Компьютер"),
            QStringLiteral("Действие"),
            QStringLiteral("Объект"),
            QStringLiteral("Ключ"),
            QStringLiteral("Наименование"),
            QStringLiteral("Было"),
            QStringLiteral("Стало")};
}

QString AuditCsv::ObjectName(const QString& table) {
    static const QList<std::pair<QString, QString>> names = {
        {QStringLiteral("TTip"), QStringLiteral("Типы приборов")},
        {QStringLiteral("TTest"), QStringLiteral("Программы испытаний")},
        {QStringLiteral("TProtocol"), QStringLiteral("Данные для протокола")},
        {QStringLiteral("THand"), QStringLiteral("Ручной режим")},
        {QStringLiteral("TMeasure"), QStringLiteral("Архив")},
        {QStringLiteral("TAccount"), QStringLiteral("Пользователи")},
        {QStringLiteral("TReferenceStandard"), QStringLiteral("Эталоны")},
    };
    for (const auto& [t, name] : names)
        if (t == table)
            return name;
    return table;
}

QByteArray AuditCsv::Build(const QList<data::AuditEntry>& events) {
    QStringList lines;
    QStringList header;
    for (const QString& h : Header())
        header << ArchiveCsv::Field(h);
    lines << header.join(QLatin1Char(';'));
    for (const data::AuditEntry& e : events) {
        QStringList f;
        // The text carries no zone, so the time is turned to UTC first to agree with its caption:
        // 15:00 at UTC+3 is written as 12:00:00.
        for (const QString& v : {e.Time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                 e.User, e.OsUser, e.Host, data::AuditTrail::ActionName(e.What),
                                 ObjectName(e.Table), e.Key, e.Name, e.Before, e.After})
            f << ArchiveCsv::Field(v);
        lines << f.join(QLatin1Char(';'));
    }
    // The byte-order mark lets spreadsheet programs recognise UTF-8 and show the Cyrillic text.
    // The last row is closed with a line break too, and an empty list of events still gives the
    // header row.
    return QByteArray("\xEF\xBB\xBF") + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

bool AuditCsv::Write(const QList<data::AuditEntry>& events, const QString& path, QString* error) {
    QSaveFile file(path);
    // QSaveFile replaces the target only in commit(), so a failure at an earlier step leaves a
    // file already at `path` as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(Build(events)) < 0 || !file.commit()) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace provixm::catalog
