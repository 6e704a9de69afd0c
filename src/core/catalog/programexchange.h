#pragma once

#include "core/catalog/testprogram.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace provixm::catalog {

// A test program as a JSON file that stands of one laboratory pass between them (the format is
// described in tools/base/README.md). Points keep their order; keys are not carried.
class ProgramExchange {
public:
    static constexpr int FormatVersion = 1;

    static QByteArray ToJson(const TestProgram& program);
    // The program of a file; none with the reason in `error` (not JSON, another format, a field
    // of the wrong kind). The points are numbered 1..n in the file's order.
    static std::optional<TestProgram> FromJson(const QByteArray& json, QString* error);

    static bool Export(const TestProgram& program, const QString& path, QString* error);
    static std::optional<TestProgram> Import(const QString& path, QString* error);
};

} // namespace provixm::catalog
