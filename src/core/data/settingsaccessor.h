#pragma once

#include <QAnyStringView>
#include <QString>
#include <memory>

class QSettings;

namespace provixm::data {

// The program's one settings accessor. Every value is kept as a string: integers as decimal text,
// booleans as "0" or "1". A missing value, or an integer whose text is not a decimal number,
// reads as the caller's default; a boolean is an integer tested for non-zero.
// On Windows the values live in the current user's registry under "SoftWare\ProvixM v2.0\",
// elsewhere in the user's configuration file of that name.
class SettingsAccessor {
public:
    // The current user's settings of the program.
    SettingsAccessor();
    // Settings kept in an INI file (tests, or a profile of one's own).
    explicit SettingsAccessor(const QString& iniFile);
    // Over settings owned by the caller.
    explicit SettingsAccessor(QSettings& settings);
    ~SettingsAccessor();
    SettingsAccessor(const SettingsAccessor&) = delete;
    SettingsAccessor& operator=(const SettingsAccessor&) = delete;

    int ReadInteger(QAnyStringView section, QAnyStringView name, int defaultValue) const;
    bool ReadBool(QAnyStringView section, QAnyStringView name, bool defaultValue) const;
    QString ReadString(QAnyStringView section, QAnyStringView name,
                       const QString& defaultValue = {}) const;
    bool ValueExists(QAnyStringView section, QAnyStringView name) const;

    void WriteInteger(QAnyStringView section, QAnyStringView name, int value);
    void WriteBool(QAnyStringView section, QAnyStringView name, bool value);
    void WriteString(QAnyStringView section, QAnyStringView name, const QString& value);

    // Writes what is pending to the store; false when it could not be written.
    bool Sync();
    // Where the values are kept: a file path or a registry path.
    QString Location() const;

private:
    static QString Key(QAnyStringView section, QAnyStringView name);

    std::unique_ptr<QSettings> owned_;
    QSettings& settings_;
};

} // namespace provixm::data
