#pragma once

#include "runoptions.h"

#include <QString>
#include <QStringList>

namespace provixm::runner {

// The files a run writes (the JSON file, the protocols' PDF files), checked before the port is
// opened: none may be the database or its -wal/-shm/-journal, a protocol template or a file of
// the Report folder, the port, or another output (compared after following links); each folder
// must exist and be writable, and an existing file must be a writable plain file.
class OutputPaths {
public:
    // Empty when every output may be written, else why not. `templatePaths` are the templates
    // the protocols are printed from.
    static QString Check(const RunOptions& options, const QStringList& templatePaths);

    // `path` with every link followed, also a link whose target does not exist yet.
    static QString Resolved(const QString& path);
};

} // namespace provixm::runner
