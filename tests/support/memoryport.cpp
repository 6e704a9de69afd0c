/*
 * Both directions of the line are plain byte arrays: Write appends to the public record and calls
 * the hook byte by byte, while inject fills the receive buffer that readAll empties.
 */
#include "memoryport.h"

void MemoryPort::SetComNo(const QString& name) {
    if (name == name_)
        return;
    if (open_)
        Close();
    name_ = name;
}

void MemoryPort::Open() {
    if (!open_ && !missing.contains(name_)) {
        open_ = true;
        emit OnActivate();
    }
}

void MemoryPort::Close() {
    // Directly connected slots still find Connected() true here, because the flag drops
    // afterwards.
    emit OnDeActivate();
    open_ = false;
    rx_.clear();
}

void MemoryPort::Flush() {
    if (!open_)
        return;
    ++flushCount;
    rx_.clear();
}

qint64 MemoryPort::Write(const QByteArray& bytes) {
    if (!open_)
        return 0;
    for (char c : bytes) {
        written.append(c);
        if (onByteWritten)
            onByteWritten(c);
    }
    return bytes.size();
}

QByteArray MemoryPort::readAll() {
    QByteArray out;
    out.swap(rx_);
    return out;
}

void MemoryPort::inject(const QByteArray& bytes) {
    if (!open_)
        return;
    rx_.append(bytes);
    emit readyRead();
}
