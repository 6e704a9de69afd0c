#pragma once

#include <QtGlobal>

namespace provixm::link {

// An exclusive hold on an open port device, so that no second program (or second name of the
// same device) can drive the stand at once. Released when the device is closed.
class PortLock {
public:
    // False when another opener holds the device already.
    static bool Lock(qintptr handle);
};

} // namespace provixm::link
