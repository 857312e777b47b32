/*
 * Wraps one QSettings file in the config directory, shared by the process through
 * standardUserDefaults(). Getters read through QSettings, so a missing key gives an invalid
 * variant, a null string or false. Changes may stay in memory until QSettings writes them;
 * synchronize() forces that and reports whether it worked.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Paths.h"

#include <QSettings>

namespace {

// The file exists, for its owner only, before the settings first write it: they keep the mode of
// the file they replace.
std::unique_ptr<QSettings> openSettings() {
    const QString path = Paths::configDir() + QStringLiteral("/defaults.ini");
    Paths::makeOwnerOnlyFile(path);
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

} // namespace

UserDefaults::UserDefaults()
    : m_settings(openSettings()) {}

UserDefaults::~UserDefaults() = default;

UserDefaults& UserDefaults::standardUserDefaults() {
    static UserDefaults defaults;
    return defaults;
}

QVariant UserDefaults::objectForKey(const QString& key) const {
    return m_settings->value(key);
}

QString UserDefaults::stringForKey(const QString& key) const {
    const QVariant value = m_settings->value(key);
    if (!value.isValid() || !value.canConvert<QString>())
        return {};
    return value.toString();
}

bool UserDefaults::boolForKey(const QString& key) const {
    return m_settings->value(key).toBool();
}

void UserDefaults::setObject(const QVariant& value, const QString& key) {
    // Storing an invalid variant means removing the key, so a later read finds nothing.
    if (!value.isValid()) {
        removeObjectForKey(key);
        return;
    }
    m_settings->setValue(key, value);
}

void UserDefaults::removeObjectForKey(const QString& key) {
    m_settings->remove(key);
}

bool UserDefaults::synchronize() {
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

void UserDefaults::resetForTesting() {
    // The new settings are opened before the old object is destroyed, and the old one still writes
    // its pending changes to its own file.
    m_settings = openSettings();
}
