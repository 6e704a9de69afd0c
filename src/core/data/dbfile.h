#pragma once

#include <QString>
#include <QStringList>

namespace provixm::data {

// Whole-file operations of the database tool: create a new file, check an existing one.
class DbFile {
public:
    // Creates `file` with every table and, when `sample` is set, the sample rows. Refuses an
    // existing file. False with a message in `error` on failure (a half-made file is removed).
    static bool Init(const QString& file, bool sample, QString* error);

    // The schema problems of `file` (see Schema::Check); a missing or unreadable file gives one
    // line saying so. The file is opened read-only and nothing in it or beside it changes.
    static QStringList Check(const QString& file);

    // Check, and the file and its folder writable: what a test run needs before the stand is
    // touched, as its archive is written at the end.
    static QStringList CheckForWork(const QString& file);
    // The file and its folder writable (the folder holds the engine's journal files); the
    // problems, empty when both are.
    static QStringList CheckWritable(const QString& file);
};

} // namespace provixm::data
