/*
 * Searches bytes for each secret in up to three spellings. inFolder takes its paths from
 * filesUnder, reads each file whole and passes it to inText, which adds one finding per secret and
 * form, however often that form occurs. Findings carry names and places but not values, so
 * describe has no secret to print.
 */
#include "tests/app/road/SecretScan.h"

#include <QDirIterator>
#include <QFile>
#include <QUrl>

namespace SecretScan {

namespace {

QList<std::pair<QString, QByteArray>> formsOf(const QByteArray& value) {
    QList<std::pair<QString, QByteArray>> forms{{QStringLiteral("as written"), value}};
    const QByteArray encoded = QUrl::toPercentEncoding(QString::fromUtf8(value));
    // A value of unreserved characters only encodes to itself; leaving that form out keeps one hit
    // from being reported twice.
    if (encoded != value)
        forms.append({QStringLiteral("percent-encoded"), encoded});
    forms.append({QStringLiteral("in Base64"), value.toBase64()});
    return forms;
}

} // namespace

QList<Finding> inText(const QList<Secret>& secrets, const QByteArray& text, const QString& where) {
    QList<Finding> findings;
    for (const Secret& secret : secrets) {
        // contains() is true for an empty needle, so an empty secret would turn up in every text.
        if (secret.value.isEmpty())
            continue;
        for (const auto& [form, bytes] : formsOf(secret.value)) {
            if (text.contains(bytes))
                findings.append({secret.name, where, form});
        }
    }
    return findings;
}

QStringList filesUnder(const QString& folder, const QStringList& skipped) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Compared as text, so a skipped path has to be spelled as the iterator gives it, starting
        // with the folder as passed in.
        if (!skipped.contains(path))
            files.append(path);
    }
    files.sort();
    return files;
}

QList<Finding> inFolder(const QList<Secret>& secrets, const QString& folder,
                        const QStringList& skipped) {
    QList<Finding> findings;
    for (const QString& path : filesUnder(folder, skipped)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            // A file that cannot be read may still hold a secret, so it counts as a finding.
            findings.append({QStringLiteral("(unreadable file)"), path, QString()});
            continue;
        }
        findings.append(inText(secrets, file.readAll(), path));
    }
    return findings;
}

QString describe(const QList<Finding>& findings) {
    QStringList lines;
    for (const Finding& finding : findings)
        lines.append(
            QStringLiteral("%1 (%2) in %3").arg(finding.secret, finding.form, finding.where));
    return lines.join(u'\n');
}

} // namespace SecretScan
