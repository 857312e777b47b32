#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Where secrets turn up in what a program left: its files and its output. Each secret is looked
// for as written, percent-encoded (as in an address or a form) and in Base64 (as in a header).
namespace SecretScan {

struct Secret {
    QString name; // what it is, for the report; the value itself is never printed
    QByteArray value;
};

struct Finding {
    QString secret;
    QString where;
    QString form;
};

QList<Finding> inText(const QList<Secret>& secrets, const QByteArray& text, const QString& where);
// Every file under the folder, at any depth, except the skipped paths.
QList<Finding> inFolder(const QList<Secret>& secrets, const QString& folder,
                        const QStringList& skipped = {});
// The files it read, for the report.
QStringList filesUnder(const QString& folder, const QStringList& skipped = {});

QString describe(const QList<Finding>& findings);

} // namespace SecretScan
