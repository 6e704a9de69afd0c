// provixm-db: creates a database file with the schema and sample data, or checks a file.
#include "data/dbfile.h"

#include <QCoreApplication>
#include <QTextStream>

using provixm::data::DbFile;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    const QString usage =
        QStringLiteral("usage: provixm-db init FILE   create FILE with the tables "
                       "and sample data (never overwrites)\n"
                       "       provixm-db check FILE  list what FILE lacks (read only, changes "
                       "nothing)\n");
    if (args.size() != 3) {
        err << usage;
        return 2;
    }
    const QString& command = args[1];
    const QString& file = args[2];
    if (command == QLatin1String("init")) {
        QString error;
        if (!DbFile::Init(file, true, &error)) {
            err << "provixm-db: " << error << "\n";
            return 1;
        }
        out << file << ": created\n";
        return 0;
    }
    if (command == QLatin1String("check")) {
        const QStringList problems = DbFile::Check(file);
        for (const QString& p : problems)
            err << p << "\n";
        if (!problems.isEmpty())
            return 1;
        out << file << ": ok\n";
        return 0;
    }
    err << usage;
    return 2;
}
