#pragma once

#include "core/data/testpoint.h"

#include <QString>
#include <QVector>

namespace provixm::catalog {

// One test program: its TTest row and its TTestPoint rows in PNumPoint1 order. The points use
// the working-copy record; PNumPoint1 is the point's place in the program.
struct TestProgram {
    int PIndex = 0; // 0: not stored yet
    QString PNameTable;
    QString PDescription;
    QVector<data::TestPoint> Points;

    // PNumPoint1 := 1, 2, 3 … in the order of Points (and PNumPoint the same).
    void Renumber();
    // A new point for the program: an error point at nominal voltage and current, all phases on.
    static data::TestPoint DefaultPoint();
};

} // namespace provixm::catalog
