/*
 * Turns a Mustache HTML template and the report datasets into a finished protocol. A loaded or
 * directly set text first passes the size and nesting bounds, then the parser, and only then is it
 * rendered against a tree of objects and lists built from the datasets. Dataset values are
 * HTML-escaped while that tree is built, so the renderer's own escaping is switched off. One tag
 * scanner serves both the nesting check and the listing of section names, and it needs no
 * successful parse.
 */
#include "core/reports/protocoltemplate.h"

#include <QFile>
#include <kainjow/mustache.hpp>

#include <functional>
#include <string>

namespace provixm::reports {

namespace mu = kainjow::mustache;

namespace {

// Escapes the five characters that matter in HTML text and quoted attributes, so `a<b` becomes
// `a&lt;b`. The ampersand is handled in the same single pass, so the entities written here are not
// escaped again.
std::string HtmlEscape(const QString& s) {
    QString out;
    out.reserve(s.size() + 8);
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out.toStdString();
}

// Mustache trims tag names, so a field is offered under its alias without outer blanks.
std::string Key(const QString& alias) {
    return alias.trimmed().toStdString();
}

// Declared ahead because rows and lists call each other: a row holds the lists of its details, and
// each list holds rows.
mu::data RowObject(const ReportData& data, const ReportDataset& ds, int row, QStringList& path);

// The rows of `ds` listed under one key: all of them, or those of one master row.
mu::data RowList(const ReportData& data, const ReportDataset& ds, const QList<int>& rows,
                 QStringList& path) {
    mu::data list{mu::data::type::list};
    for (const int r : rows)
        list.push_back(RowObject(data, ds, r, path));
    return list;
}

// Builds one row with its visible, named fields and, below them, the detail rows that belong to
// it. `path` holds the names of the datasets being expanded above this row. A detail already on it
// is left out, so master links that form a circle cannot recurse without end.
mu::data RowObject(const ReportData& data, const ReportDataset& ds, int row, QStringList& path) {
    mu::data obj{mu::data::type::object};
    const auto& fields = ds.fields();
    for (int f = 0; f < fields.size(); ++f)
        if (!fields[f].hidden && !fields[f].alias.trimmed().isEmpty())
            obj.set(Key(fields[f].alias), mu::data(HtmlEscape(ds.text(row, f))));
    // A detail's key is always set, so a master row without children shows none of them.
    path.append(ds.name());
    // A detail without matching rows still gets an empty list. Mustache looks a name up from the
    // innermost object outwards, so without that list the section would find the root entry of the
    // same name and print the rows of every master.
    for (const ReportDataset* detail : data.details(ds.name()))
        if (!path.contains(detail->name()))
            obj.set(Key(detail->name()),
                    RowList(data, *detail, data.detailRows(*detail, row), path));
    // Undoes the append above, so that sibling rows and datasets start from the same path.
    path.removeLast();
    return obj;
}

// Puts every dataset at the top level with all its rows, details included. A detail's section
// outside its master therefore lists all rows, while inside the master the narrower list is found
// first.
mu::data RootObject(const ReportData& data) {
    mu::data root{mu::data::type::object};
    QStringList path;
    for (const auto& ds : data.datasets()) {
        QList<int> rows;
        for (int r = 0; r < ds.rowCount(); ++r)
            rows.append(r);
        root.set(Key(ds.name()), RowList(data, ds, rows, path));
    }
    return root;
}

// Calls `visit` with every tag of the template (trimmed, without its delimiters), following
// delimiter changes ({{=<% %>=}}), until it returns false.
void ForEachTag(const QString& text, const std::function<bool(const QString&)>& visit) {
    QString open = QStringLiteral("{{");
    QString close = QStringLiteral("}}");
    qsizetype pos = 0;
    while (true) {
        const qsizetype start = text.indexOf(open, pos);
        if (start < 0)
            break;
        // For `{{{a}}}` the third brace is skipped and the end becomes three braces, giving the
        // tag `a`. This applies only while the default delimiters are in force.
        qsizetype from = start + open.size();
        QString end = close;
        if (open == QLatin1String("{{") && from < text.size() && text[from] == QLatin1Char('{')) {
            end = QStringLiteral("}}}");
            ++from;
        }
        const qsizetype stop = text.indexOf(end, from);
        // An unclosed tag ends the scan without being visited; reporting it is left to the parser.
        if (stop < 0)
            break;
        const QString tag = text.mid(from, stop - from).trimmed();
        pos = stop + end.size();
        // Five characters is the shortest change, such as `=a b=`. The tag `=<% %>=` loses its
        // equals signs and splits into `<%` and `%>`, which are used from the next search on.
        // Anything but two parts leaves the delimiters as they are.
        if (tag.startsWith(QLatin1Char('=')) && tag.endsWith(QLatin1Char('=')) && tag.size() >= 5) {
            const QStringList parts =
                tag.mid(1, tag.size() - 2).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (parts.size() == 2) {
                open = parts[0];
                close = parts[1];
            }
        }
        if (!visit(tag))
            break;
    }
}

} // namespace

// Clears the old text and size first, so a failed load leaves nothing of the previous template.
// True means only that the file was found and opened: an oversized one also gives true and is
// refused later by boundsError().
bool ProtocolTemplate::load(const QString& path) {
    text_.clear();
    fileSize_ = 0;
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > MaxBytes) {
        fileSize_ = file.size();
        return true;
    }
    // The read is capped as well, so a file that grows after the size check cannot fill memory.
    text_ = QString::fromUtf8(file.read(MaxBytes + 1));
    return true;
}

void ProtocolTemplate::setText(const QString& text) {
    text_ = text;
    fileSize_ = 0;
}

bool ProtocolTemplate::isValid() const {
    return errorText().isEmpty();
}

QString ProtocolTemplate::boundsError() const {
    // `fileSize_` is set only for a file that was too large to read, whose text is empty.
    // Otherwise the length of the text in UTF-16 units is measured.
    const qint64 size = fileSize_ ? fileSize_ : qint64(text_.size());
    if (size > MaxBytes)
        return QStringLiteral("шаблон больше %1 МБ").arg(MaxBytes / (1024 * 1024));
    // The parser recurses once per open section.
    int depth = 0;
    bool tooDeep = false;
    // Normal and inverted sections both add a level. With a limit of 32, the 33rd section open at
    // once stops the scan, and a stray closing tag cannot take the depth below zero.
    ForEachTag(text_, [&](const QString& tag) {
        if (tag.startsWith(QLatin1Char('#')) || tag.startsWith(QLatin1Char('^')))
            tooDeep = ++depth > MaxDepth;
        else if (tag.startsWith(QLatin1Char('/')) && depth > 0)
            --depth;
        return !tooDeep;
    });
    if (tooDeep)
        return QStringLiteral("вложенность разделов больше %1").arg(MaxDepth);
    return QString();
}

QString ProtocolTemplate::errorText() const {
    // The bounds come first because the parser must not be started on nesting it would recurse too
    // deeply into.
    if (const QString bounds = boundsError(); !bounds.isEmpty())
        return bounds;
    const mu::mustache tmpl{text_.toStdString()};
    return QString::fromStdString(tmpl.error_message());
}

QStringList ProtocolTemplate::sectionNames() const {
    QStringList names;
    ForEachTag(text_, [&names](const QString& tag) {
        if (tag.startsWith(QLatin1Char('#')) || tag.startsWith(QLatin1Char('^'))) {
            const QString name = tag.mid(1).trimmed();
            if (!name.isEmpty() && !names.contains(name))
                names.append(name);
        }
        return true;
    });
    return names;
}

std::optional<QString> ProtocolTemplate::render(const ReportData& data) const {
    if (!boundsError().isEmpty())
        return std::nullopt;
    mu::mustache tmpl{text_.toStdString()};
    if (!tmpl.is_valid())
        return std::nullopt;
    // Values are escaped while the data are built, so triple braces cannot bypass it.
    tmpl.set_custom_escape([](const std::string& s) { return s; });
    // The identity escape set above also keeps values from being escaped twice, which would turn
    // `&lt;` into `&amp;lt;`. Validity is asked again afterwards because rendering can fail too.
    const std::string html = tmpl.render(RootObject(data));
    if (!tmpl.is_valid())
        return std::nullopt;
    return QString::fromStdString(html);
}

} // namespace provixm::reports
