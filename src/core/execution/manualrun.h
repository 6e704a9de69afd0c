#pragma once

#include "core/execution/pointparameters.h"

namespace provixm::data {
class TDM;
}
namespace provixm::link {
class LinkControl;
}
namespace provixm::session {
class Session;
} // namespace provixm::session

namespace provixm::execution {

class FirstPointPrograms;
class NextPointPrograms;
class RunControl;
class TestWindowState;

// Start/continue in manual mode: the first program of the checked regime, then on each press
// the changes of the manual parameters.
class ManualRun {
public:
    ManualRun(session::Session& session, link::LinkControl& link, data::TDM& tdm,
              TestWindowState& window, FirstPointPrograms& first, NextPointPrograms& next,
              RunControl& run);

    // The manual point `p` under the regime choices.
    void Go(const RegimeChoices& choices, const PointParameters& p);

private:
    session::Session& session_;
    link::LinkControl& link_;
    data::TDM& tdm_;
    TestWindowState& window_;
    FirstPointPrograms& first_;
    NextPointPrograms& next_;
    RunControl& run_;
};

} // namespace provixm::execution
