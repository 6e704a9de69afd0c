#pragma once

#include "core/reports/archiveverifier.h"

#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace provixm::labarchive {

// One stand's chain as the laboratory archive holds it.
struct StandChain {
    QString stand;
    reports::ChainReport report;
};

// Checks every stand's chain in the laboratory archive: the links as forwarded, each test's
// content rebuilt from the server's rows with the stand's own keys. A link of a test deleted at
// the stand through the editor came with its tombstone; a link whose test is not on the server
// (not forwarded yet, or removed there) breaks the chain.
class ServerChainCheck {
public:
    // Every stand that forwarded a chain, by name; false with the server's message.
    static bool Check(const QSqlDatabase& server, std::vector<StandChain>* chains, QString* error);
};

} // namespace provixm::labarchive
