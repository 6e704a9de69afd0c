#pragma once

#include "core/reports/protocoloutput.h"

#include <QStringList>

namespace provixm::testsupport {

// The printer and preview of the report window: records each protocol handed over and answers
// as scripted.
class RecordingOutput : public reports::ProtocolOutput {
public:
    reports::OutputResult print(const QString& html) override {
        printed.append(html);
        return outcome();
    }
    reports::OutputResult preview(const QString& html) override {
        previewed.append(html);
        return outcome();
    }

    QStringList printed;
    QStringList previewed;
    // false: the printer or preview fails.
    bool works = true;
    // The operator closes the printer or preview dialog without printing.
    bool cancelled = false;

private:
    reports::OutputResult outcome() const {
        if (cancelled)
            return reports::OutputResult::Cancelled;
        return works ? reports::OutputResult::Done : reports::OutputResult::Failed;
    }
};

} // namespace provixm::testsupport
