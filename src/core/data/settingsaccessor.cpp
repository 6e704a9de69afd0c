/*
 * Reads and writes settings through one QSettings reference, bound either to an object the
 * accessor owns or to one the caller lends. Readers and writers both build the entry name in Key,
 * so they meet on the same entry. Integers and booleans pass through text in both directions, and
 * ReadBool relies on the parsing in ReadInteger.
 */
#include "core/data/settingsaccessor.h"

#include <QSettings>

namespace provixm::data {

namespace {

// "SoftWare\ProvixM v2.0" on the registry of Windows (whose key names ignore case); the file
// "ProvixM v2.0.conf" in the user's configuration folder elsewhere.
const QString kProgramKey = QStringLiteral("ProvixM v2.0");

} // namespace

// owned_ must stay declared before settings_: members are initialised in declaration order, and
// the reference is taken from the pointer.
SettingsAccessor::SettingsAccessor()
    : owned_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                         kProgramKey)),
      settings_(*owned_) {}

SettingsAccessor::SettingsAccessor(const QString& iniFile)
    : owned_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)), settings_(*owned_) {}

// owned_ stays empty, so destruction leaves the caller's object alone; that object has to outlive
// the accessor.
SettingsAccessor::SettingsAccessor(QSettings& settings) : settings_(settings) {}

SettingsAccessor::~SettingsAccessor() = default;

QString SettingsAccessor::Key(QAnyStringView section, QAnyStringView name) {
    return section.toString() + QLatin1Char('/') + name.toString();
}

int SettingsAccessor::ReadInteger(QAnyStringView section, QAnyStringView name, int defaultValue) const {
    const QVariant value = settings_.value(Key(section, name));
    if (!value.isValid())
        return defaultValue;
    bool ok = false;
    // " 12 " reads as 12, while "12.5", "0x10", an empty string or a number beyond the int range
    // leaves ok false and gives the default.
    const int number = value.toString().trimmed().toInt(&ok, 10);
    return ok ? number : defaultValue;
}

// "2" and "-1" read as true; the word "true" is not a number and gives the default.
bool SettingsAccessor::ReadBool(QAnyStringView section, QAnyStringView name, bool defaultValue) const {
    return ReadInteger(section, name, defaultValue ? 1 : 0) != 0;
}

QString SettingsAccessor::ReadString(QAnyStringView section, QAnyStringView name,
                                     const QString& defaultValue) const {
    const QVariant value = settings_.value(Key(section, name));
    // An entry stored as an empty string is still valid and comes back empty, not as the default.
    return value.isValid() ? value.toString() : defaultValue;
}

bool SettingsAccessor::ValueExists(QAnyStringView section, QAnyStringView name) const {
    return settings_.contains(Key(section, name));
}

void SettingsAccessor::WriteInteger(QAnyStringView section, QAnyStringView name, int value) {
    settings_.setValue(Key(section, name), QString::number(value));
}

void SettingsAccessor::WriteBool(QAnyStringView section, QAnyStringView name, bool value) {
    settings_.setValue(Key(section, name), value ? QStringLiteral("1") : QStringLiteral("0"));
}

void SettingsAccessor::WriteString(QAnyStringView section, QAnyStringView name, const QString& value) {
    settings_.setValue(Key(section, name), value);
}

bool SettingsAccessor::Sync() {
    settings_.sync();
    return settings_.status() == QSettings::NoError;
}

QString SettingsAccessor::Location() const {
    return settings_.fileName();
}

} // namespace provixm::data
