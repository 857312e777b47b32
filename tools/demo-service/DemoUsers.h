#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The made-up accounts of the demo account service, read from a users file (config/demo-users.json)
// that holds salted PBKDF2-HMAC-SHA256 password hashes, never passwords.
class DemoUsers {
public:
    enum class Status { Active, Suspended, Unverified, Locked };
    struct User {
        QString email;
        QByteArray salt;
        QByteArray hash;
        QString subscription; // "weekly", "monthly", "yearly", or empty for none
        Status status = Status::Active;
    };

    // No users, and why, when the file cannot be read.
    static DemoUsers fromFile(const QString& path, QString* error = nullptr);

    // The account whose password this is, or nullptr. An unknown address costs the same work as
    // a known one.
    const User* verify(const QString& email, const QString& password) const;

    // By address, whatever its case.
    const User* find(const QString& email) const;

    qsizetype count() const { return m_users.size(); }

    static QByteArray hashPassword(const QString& password, const QByteArray& salt, int iterations);

private:
    int m_iterations = 20000;
    QList<User> m_users;
};
