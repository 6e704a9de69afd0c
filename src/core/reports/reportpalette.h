#pragma once

#include <QList>
#include <QString>

namespace provixm::reports {

// What a template can name, for the designer's palette: every report dataset with its visible
// fields, the alias a template uses, and a one-line meaning of each.
class ReportPalette {
public:
    struct Field {
        QString alias;  // as a template names it
        QString column; // the dataset's own column
        QString meaning;
    };
    struct Dataset {
        QString name;
        QString master; // the dataset whose section it nests in; empty at the top
        QString meaning;
        QList<Field> fields;
    };

    // The datasets in the order a protocol uses them: automatic, group, manual, protocol data.
    static QList<Dataset> Datasets();

    // The text put into a template for a field ("{{Номер точки}}") and for a dataset's section.
    static QString FieldTag(const QString& alias);
    static QString SectionText(const QString& dataset);
};

} // namespace provixm::reports
