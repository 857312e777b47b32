/*
 * Plants two made-up secrets in a temporary folder, in different forms and at different depths,
 * and checks that the scan reports exactly those places.
 */
#include "tests/app/road/SecretScan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The road's secrets check finds what it looks for: a check that finds nothing proves nothing.

namespace {

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A fatal assertion in a helper returns from the helper only; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(SecretScan, FindsEachFormInFilesAtAnyDepthAndSkipsOnlyTheSkipped) {
    QTemporaryDir folder;
    const QList<SecretScan::Secret> secrets{{QStringLiteral("password"), "p@ss word=1"},
                                            {QStringLiteral("token"), "tok3n-0123456789"}};
    write(folder.filePath("a/b/c/plain.ini"), "user=x\npassword=p@ss word=1\n");
    write(folder.filePath("form.txt"), "username=x&password=p%40ss%20word%3D1");
    // Lies in a hidden folder, so it is found only if the listing includes hidden entries.
    write(folder.filePath(".hidden/header"),
          "Authorization: Basic " + QByteArray("tok3n-0123456789").toBase64());
    // The token without its last digit, so it must not match. The length is 1 + 15 + 1 = 17 and
    // has to be given, since without it the text would end at the leading null byte.
    write(folder.filePath("clean.bin"), QByteArray("\0tok3n-012345678\0", 17));
    // Holds the token as written, so only the skip list keeps it out of the findings.
    write(folder.filePath("input.ini"), "token=tok3n-0123456789");

    const QList<SecretScan::Finding> found =
        SecretScan::inFolder(secrets, folder.path(), {folder.filePath("input.ini")});
    QStringList seen;
    for (const SecretScan::Finding& finding : found)
        seen.append(QDir(folder.path()).relativeFilePath(finding.where) + u' ' + finding.secret +
                    u' ' + finding.form);
    seen.sort();
    EXPECT_EQ(seen,
              QStringList({".hidden/header token in Base64", "a/b/c/plain.ini password as written",
                           "form.txt password percent-encoded"}));
    EXPECT_FALSE(SecretScan::describe(found).contains(QStringLiteral("p@ss")))
        << "the report names secrets, never shows them";
    EXPECT_TRUE(SecretScan::inText(secrets, "nothing here", QStringLiteral("output")).isEmpty());
}
