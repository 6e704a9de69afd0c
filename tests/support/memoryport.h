#pragma once

#include "core/link/standport.h"

#include <functional>

// An in-memory line for the link's unit tests: records every byte written, lets the test
// deliver stand bytes, and can refuse to open.
class MemoryPort : public provixm::link::StandPort {
    Q_OBJECT
public:
    using StandPort::StandPort;

    QString ComNo() const override { return name_; }
    void SetComNo(const QString& name) override;
    bool Connected() const override { return open_; }
    void Open() override;
    void Close() override;
    void Flush() override;
    qint64 Write(const QByteArray& bytes) override;
    QByteArray readAll() override;

    // Stand bytes arrive: they are readable at once and readyRead is emitted.
    void inject(const QByteArray& bytes);

    QByteArray written;
    // Names that fail to open.
    QStringList missing;
    int flushCount = 0;
    // Called after every byte written.
    std::function<void(char)> onByteWritten;

private:
    QString name_ = QStringLiteral("Com1");
    bool open_ = false;
    QByteArray rx_;
};
