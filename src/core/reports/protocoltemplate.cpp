#include "reports/protocoltemplate.h"

#include <QFile>
#include <kainjow/mustache.hpp>

#include <string>

namespace provixm::reports {

namespace mu = kainjow::mustache;

namespace {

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

mu::data RowObject(const ReportData& data, const ReportDataset& ds, int row, QStringList& path);

// The rows of `ds` listed under one key: all of them, or those of one master row.
mu::data RowList(const ReportData& data, const ReportDataset& ds, const QList<int>& rows,
                 QStringList& path) {
    mu::data list{mu::data::type::list};
    for (const int r : rows)
        list.push_back(RowObject(data, ds, r, path));
    return list;
}

mu::data RowObject(const ReportData& data, const ReportDataset& ds, int row, QStringList& path) {
    mu::data obj{mu::data::type::object};
    const auto& fields = ds.fields();
    for (int f = 0; f < fields.size(); ++f)
        if (!fields[f].hidden && !fields[f].alias.trimmed().isEmpty())
            obj.set(Key(fields[f].alias), mu::data(HtmlEscape(ds.text(row, f))));
    // A detail's key is always set, so a master row without children shows none of them.
    path.append(ds.name());
    for (const ReportDataset* detail : data.details(ds.name()))
        if (!path.contains(detail->name()))
            obj.set(Key(detail->name()),
                    RowList(data, *detail, data.detailRows(*detail, row), path));
    path.removeLast();
    return obj;
}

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

} // namespace

bool ProtocolTemplate::load(const QString& path) {
    text_.clear();
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    text_ = QString::fromUtf8(file.readAll());
    return true;
}

void ProtocolTemplate::setText(const QString& text) {
    text_ = text;
}

bool ProtocolTemplate::isValid() const {
    return errorText().isEmpty();
}

QString ProtocolTemplate::errorText() const {
    const mu::mustache tmpl{text_.toStdString()};
    return QString::fromStdString(tmpl.error_message());
}

QStringList ProtocolTemplate::sectionNames() const {
    QStringList names;
    QString open = QStringLiteral("{{");
    QString close = QStringLiteral("}}");
    qsizetype pos = 0;
    while (true) {
        const qsizetype start = text_.indexOf(open, pos);
        if (start < 0)
            break;
        qsizetype from = start + open.size();
        QString end = close;
        if (open == QLatin1String("{{") && from < text_.size() && text_[from] == QLatin1Char('{')) {
            end = QStringLiteral("}}}");
            ++from;
        }
        const qsizetype stop = text_.indexOf(end, from);
        if (stop < 0)
            break;
        const QString tag = text_.mid(from, stop - from).trimmed();
        pos = stop + end.size();
        if (tag.startsWith(QLatin1Char('=')) && tag.endsWith(QLatin1Char('=')) && tag.size() >= 5) {
            // {{=<% %>=}} changes the delimiters for the rest of the template.
            const QStringList parts =
                tag.mid(1, tag.size() - 2).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (parts.size() == 2) {
                open = parts[0];
                close = parts[1];
            }
        } else if (tag.startsWith(QLatin1Char('#')) || tag.startsWith(QLatin1Char('^'))) {
            const QString name = tag.mid(1).trimmed();
            if (!name.isEmpty() && !names.contains(name))
                names.append(name);
        }
    }
    return names;
}

std::optional<QString> ProtocolTemplate::render(const ReportData& data) const {
    mu::mustache tmpl{text_.toStdString()};
    if (!tmpl.is_valid())
        return std::nullopt;
    // Values are escaped while the data are built, so triple braces cannot bypass it.
    tmpl.set_custom_escape([](const std::string& s) { return s; });
    const std::string html = tmpl.render(RootObject(data));
    if (!tmpl.is_valid())
        return std::nullopt;
    return QString::fromStdString(html);
}

} // namespace provixm::reports
