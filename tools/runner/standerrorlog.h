#pragma once

#include <QJsonArray>
#include <QString>
#include <optional>
#include <vector>

namespace provixm::session {
class Session;
}

namespace provixm::runner {

// The stand's errors of a run, kept per point and place: the line to show when one first
// arrives, and the list for the JSON file.
class StandErrorLog {
public:
    struct Entry {
        int Point = 0; // PNumPoint1 of the current point, 0 without one
        int Place = 0; // 0 when the error names no place
        int Code = 0;
        int Count = 0;
    };

    // Keeps an error the stand sent now; the line to print when it is new for its point and
    // place, else none (a place in error repeats it every measuring period).
    std::optional<QString> Record(const session::Session& session, int code, int channel);

    const std::vector<Entry>& Entries() const { return entries_; }
    // [{point, place, code, text ("Err8"), message (the status text), count}], in the order
    // they first came.
    QJsonArray Json() const;

private:
    std::vector<Entry> entries_;
};

} // namespace provixm::runner
