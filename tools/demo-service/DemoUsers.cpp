/*
 * Loads demo accounts from a JSON file and checks passwords against their stored PBKDF2 hashes.
 * fromFile() keeps the usable entries and the iteration count; verify() finds the account, derives
 * a hash with that count and compares the two in constant time.
 */
#include "tools/demo-service/DemoUsers.h"

#include "tools/demo-service/DemoService.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPasswordDigestor>

namespace {

// In bytes, the size of a SHA-256 digest. It sets both the derived length and the length a stored
// hash must have to be accepted.
constexpr quint64 hashLength = 32;

// A missing or unrecognised status counts as Active.
DemoUsers::Status statusOf(const QString& text) {
    if (text == QLatin1String("suspended"))
        return DemoUsers::Status::Suspended;
    if (text == QLatin1String("unverified"))
        return DemoUsers::Status::Unverified;
    if (text == QLatin1String("locked"))
        return DemoUsers::Status::Locked;
    return DemoUsers::Status::Active;
}

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

} // namespace

DemoUsers DemoUsers::fromFile(const QString& path, QString* error) {
    DemoUsers users;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot read %1").arg(path));
        return users;
    }
    // Malformed JSON yields an empty object here, and is therefore reported below as a file that
    // lists no users.
    const QJsonObject document = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonArray list = document.value(QStringLiteral("users")).toArray();
    if (list.isEmpty()) {
        setError(error, QStringLiteral("%1 lists no users").arg(path));
        return users;
    }
    // The count applies to all accounts in the file; if it is absent or not an integer, the
    // built-in default stays.
    users.m_iterations = document.value(QStringLiteral("iterations")).toInt(users.m_iterations);
    for (const QJsonValue& entry : list) {
        const QJsonObject object = entry.toObject();
        User user;
        user.email = object.value(QStringLiteral("email")).toString();
        user.salt =
            QByteArray::fromBase64(object.value(QStringLiteral("salt")).toString().toLatin1());
        user.hash =
            QByteArray::fromBase64(object.value(QStringLiteral("hash")).toString().toLatin1());
        user.subscription = object.value(QStringLiteral("subscription")).toString();
        user.status = statusOf(object.value(QStringLiteral("status")).toString());
        // Incomplete entries are skipped without setting the error, so a caller may get fewer
        // users than the file lists.
        if (user.email.isEmpty() || user.salt.isEmpty() ||
            user.hash.size() != qsizetype(hashLength))
            continue;
        users.m_users.append(user);
    }
    return users;
}

// If an email occurs twice, the first entry wins. The pointer leads into the user list and is
// valid only while that list lives unchanged.
const DemoUsers::User* DemoUsers::find(const QString& email) const {
    for (const User& user : m_users) {
        if (user.email.compare(email, Qt::CaseInsensitive) == 0)
            return &user;
    }
    return nullptr;
}

// Returns null for an unknown email and a wrong password alike. The account's status is not
// considered, so a suspended user with the right password is still returned and the caller must
// look at the status.
const DemoUsers::User* DemoUsers::verify(const QString& email, const QString& password) const {
    const User* found = find(email);
    static const QByteArray unknownSalt(16, '\0');
    // The derivation also runs for an unknown email, so that the response time does not reveal
    // which accounts exist.
    const QByteArray derived =
        hashPassword(password, found ? found->salt : unknownSalt, m_iterations);
    if (!found || !DemoService::constantTimeEquals(derived, found->hash))
        return nullptr;
    return found;
}

// The result matches a stored hash only if that was made with the same salt, iteration count and
// UTF-8 form of the password.
QByteArray DemoUsers::hashPassword(const QString& password, const QByteArray& salt,
                                   int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, hashLength);
}
