#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

// The user's small persistent preferences, in one settings file of the user's config directory
// that only the user can read.
class UserDefaults {
public:
    static UserDefaults& standardUserDefaults();

    QVariant objectForKey(const QString& key) const;
    // A null string when the key is missing or does not hold text.
    QString stringForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    void setObject(const QVariant& value, const QString& key);
    void removeObjectForKey(const QString& key);
    bool synchronize();

    // Re-reads from the current config directory (tests switch directories between cases).
    void resetForTesting();

private:
    UserDefaults();
    ~UserDefaults();
    std::unique_ptr<QSettings> m_settings;
};
