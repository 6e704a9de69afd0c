/*
 * Runs queued writes, waits and calls strictly in order. runNext works through the steps until one
 * has to wait; the timer or the writer's continuation then enters it again, so a writer that never
 * calls back halts the sequence.
 */
#include "linksequence.h"

namespace provixm::link {

LinkSequence::LinkSequence(Writer writer, const TimeScale& time, QObject* parent)
    : QObject(parent), writer_(std::move(writer)), time_(time) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &LinkSequence::runNext);
}

LinkSequence& LinkSequence::write(const QByteArray& command) {
    steps_.push_back({Step::Kind::Write, command, 0, {}});
    return *this;
}

LinkSequence& LinkSequence::wait(int nominalMs) {
    steps_.push_back({Step::Kind::Wait, {}, nominalMs, {}});
    return *this;
}

LinkSequence& LinkSequence::call(std::function<void()> action) {
    steps_.push_back({Step::Kind::Call, {}, 0, std::move(action)});
    return *this;
}

void LinkSequence::start() {
    running_ = true;
    runNext();
}

void LinkSequence::runNext() {
    // A writer that finishes at once calls back inside writer_: continue the loop instead.
    if (inRun_) {
        again_ = true;
        return;
    }
    inRun_ = true;
    while (!steps_.empty()) {
        // Taken off the queue before it runs, so an action may append further steps.
        Step step = std::move(steps_.front());
        steps_.pop_front();
        if (step.kind == Step::Kind::Call) {
            step.action();
            continue;
        }
        if (step.kind == Step::Kind::Wait) {
            emit waitStarted(step.ms);
            // The signal carries the nominal time, the timer the scaled one.
            timer_.start(time_.ms(step.ms));
            inRun_ = false;
            return;
        }
        again_ = false;
        writer_(step.bytes, [this] { runNext(); });
        // Set when the continuation already ran inside writer_; looping here keeps many instant
        // writes from nesting.
        if (again_)
            continue;
        inRun_ = false;
        return;
    }
    // Cleared before the signal, so a slot of finished() may start the sequence again.
    inRun_ = false;
    running_ = false;
    emit finished();
}

} // namespace provixm::link
