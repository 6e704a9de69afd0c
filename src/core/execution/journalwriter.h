#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

namespace provixm::execution {

// Writes the run journal from a thread of its own, on a connection of its own with every commit
// synced to the disk, so that a slow disk never holds up the stand link. Every call is queued to
// that thread and done in the order given.
class JournalWriter : public QObject {
    Q_OBJECT
public:
    explicit JournalWriter(const QString& databaseFile);
    ~JournalWriter() override;

    // On the writer's thread: a new journal, or the continuation of `journal`.
    void begin(const QJsonObject& setup);
    void adopt(qint64 journal);
    void writePoint(int point, const QJsonObject& record, bool done);
    void addValue(int point, int place, double value);
    void updateSetup(const QJsonObject& setup);
    void closeConnection();

signals:
    // A journal write failed: the test goes on, but may not be continued after a crash.
    void failed(const QString& why);

private:
    bool open();

    QString file_;
    QString connection_;
    qint64 journal_ = 0;
    bool open_ = false;
};

} // namespace provixm::execution
