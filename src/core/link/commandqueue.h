#pragma once

#include "ttrans.h"

#include <QList>
#include <functional>

namespace provixm::link {

// The first-in, first-out queue of stand commands and the command now current.
// Plain data: the sender of the stand link takes commands from it, the command programs fill it.
class CommandQueue {
public:
    void Enqueue(const TTrans& t) {
        entries_.append(t);
        if (onEnqueue_)
            onEnqueue_();
    }

    // The stand link wakes its sender when a command program fills the queue directly.
    void setOnEnqueue(std::function<void()> f) { onEnqueue_ = std::move(f); }

    // Makes the oldest entry current; false (and nothing current) when the queue is empty.
    bool NextCommand();

    // Empties the queue and forgets the current command.
    void ClearQueue();

    const QByteArray& CurrentCommand() const { return current_.command; }
    const QByteArray& AwaitedKey() const { return current_.key; }
    const QList<TTrans>& entries() const { return entries_; }
    bool isEmpty() const { return entries_.isEmpty(); }

private:
    QList<TTrans> entries_;
    TTrans current_;
    std::function<void()> onEnqueue_;
};

} // namespace provixm::link
