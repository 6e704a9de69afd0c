#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace provixm::link {

// The byte line to the stand as the link sees it: TMyComm in the program, an in-memory port in
// unit tests. Reads never block: the link reads what readyRead announced.
class StandPort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QString ComNo() const = 0;
    // A different name closes an open port; the port is not reopened here.
    virtual void SetComNo(const QString& name) = 0;

    virtual bool Connected() const = 0;
    // Silent on failure: the caller tests Connected().
    virtual void Open() = 0;
    // Emits OnDeActivate first, also when the port was never opened.
    virtual void Close() = 0;
    // Discards whatever is pending in either direction.
    virtual void Flush() = 0;

    virtual qint64 Write(const QByteArray& bytes) = 0;
    // Every byte received and not yet read.
    virtual QByteArray readAll() = 0;

signals:
    void readyRead();
    void OnActivate();
    void OnDeActivate();
    // The line went away under an open port (a device unplugged, a hung-up pty): the port has
    // been closed and nothing more can be sent or read on it.
    void lineLost();
};

} // namespace provixm::link
