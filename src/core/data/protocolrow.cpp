/*
 * Reads one dataset row into a plain struct, looking the columns up by name, so their order in the
 * query does not matter. An empty number field becomes 0 and an empty text field an empty string;
 * any nonzero AutoInc counts as true.
 */
#include "core/data/protocolrow.h"

#include "core/data/dataset.h"

namespace provixm::data {

ProtocolRow ProtocolRow::FromDataset(const Dataset& d, int row) {
    ProtocolRow p;
    p.PIndex = d.value(row, QStringLiteral("PIndex")).toInt();
    p.AutoInc = d.value(row, QStringLiteral("AutoInc")).toInt() != 0;
    p.NumProtocol = d.value(row, QStringLiteral("NumProtocol")).toInt();
    p.PrPoveritel = d.value(row, QStringLiteral("PrPoveritel")).toString();
    p.PovProizvel = d.value(row, QStringLiteral("PovProizvel")).toString();
    p.NumUstanovki = d.value(row, QStringLiteral("NumUstanovki")).toString();
    p.SvidOPoverke = d.value(row, QStringLiteral("SvidOPoverke")).toString();
    p.SvidFrom = d.value(row, QStringLiteral("SvidFrom")).toString();
    p.SvidTo = d.value(row, QStringLiteral("SvidTo")).toString();
    return p;
}

} // namespace provixm::data
