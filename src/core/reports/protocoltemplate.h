#pragma once

#include "core/reports/reportdata.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace provixm::reports {

// A protocol template: HTML with Mustache sections. A section names a dataset and repeats for
// its rows ({{#Тип}}…{{/Тип}}); a detail dataset's section inside its master's section shows
// only the master row's rows; a field is named by its alias ({{Номер точки}}). Every value is
// HTML-escaped, also inside triple braces.
class ProtocolTemplate {
public:
    // What a template may be: larger files are not read, deeper nesting is not parsed.
    static constexpr qint64 MaxBytes = 16 * 1024 * 1024;
    static constexpr int MaxDepth = 32;

    // Reads the file as UTF-8; false when it does not exist or cannot be read (the template is
    // then empty). A file above MaxBytes is not read; errorText() then says so.
    bool load(const QString& path);
    void setText(const QString& text);
    const QString& text() const { return text_; }

    // The template parses and keeps within MaxBytes and MaxDepth; errorText() says why not.
    bool isValid() const;
    QString errorText() const;

    // The datasets the template uses: the names of its sections, in order of first use.
    QStringList sectionNames() const;

    // The protocol as HTML, or no value when the template fails to parse or render.
    std::optional<QString> render(const ReportData& data) const;

private:
    // The size or nesting bound the template breaks, empty when it keeps them.
    QString boundsError() const;

    QString text_;
    qint64 fileSize_ = 0; // a file too large to read, else 0
};

} // namespace provixm::reports
