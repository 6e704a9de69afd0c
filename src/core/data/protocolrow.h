#pragma once

#include <QString>

namespace provixm::data {

class Dataset;

// The TProtocol row: the header data printed on protocols.
struct ProtocolRow {
    int PIndex = 0;
    bool AutoInc = false; // NumProtocol goes up by one after each protocol preview
    int NumProtocol = 0;
    QString PrPoveritel;
    QString PovProizvel;
    QString NumUstanovki;
    QString SvidOPoverke;
    QString SvidFrom;
    QString SvidTo;

    static ProtocolRow FromDataset(const Dataset& protocol, int row);
};

} // namespace provixm::data
