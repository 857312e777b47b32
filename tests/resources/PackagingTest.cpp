/*
 * Checks what the program ships with: the font files in the Qt resources must load as Open Sans,
 * and the desktop entry in the source tree must parse and name the program and its icon. The two
 * tests share no state.
 */
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHash>

#include <gtest/gtest.h>

// The title face and the faces standing for the system's and "Helvetica Neue" are shipped.
TEST(Packaging, FontsLoadAsOpenSans) {
    const char* const fonts[] = {"OpenSans-Semibold.ttf", "OpenSans-Regular.ttf",
                                 "OpenSans-Light.ttf"};
    for (const char* font : fonts) {
        const QString path = QStringLiteral(":/fonts/%1").arg(QString::fromLatin1(font));
        const int id = QFontDatabase::addApplicationFont(path);
        // addApplicationFont gives -1 for a file it can't load, and stopping here keeps first()
        // below from running on an empty list.
        ASSERT_GE(id, 0) << font;
        EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).first().startsWith("Open Sans"))
            << font;
    }
}

TEST(Packaging, DesktopEntryStartsTheAppWithItsIcon) {
    QFile file(QStringLiteral(QVR_SOURCE_DIR "/resources/qvr.desktop"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("[Desktop Entry]"));
    QHash<QString, QString> entry;
    // Past the header, a line is cut at its first equals sign: "Exec=qvr" has it at 4, which gives
    // the key "Exec" and the value "qvr". A line without one, or with nothing before it, ends the
    // test.
    for (const QString& line : lines.mid(1)) {
        const qsizetype eq = line.indexOf(u'=');
        ASSERT_GT(eq, 0) << qPrintable(line);
        EXPECT_FALSE(entry.contains(line.left(eq))) << qPrintable(line);
        entry.insert(line.left(eq), line.mid(eq + 1));
    }
    EXPECT_EQ(entry.value("Type"), "Application");
    EXPECT_EQ(entry.value("Name"), "QVR");
    EXPECT_EQ(entry.value("Exec"), "qvr");
    EXPECT_TRUE(entry.value("Categories").endsWith(u';'));
    // The icon theme name is the installed file's name; the same picture is in the resources.
    EXPECT_EQ(entry.value("Icon"), "qvr");
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/images/qvr.svg")));
    EXPECT_TRUE(QFile::exists(QStringLiteral(QVR_SOURCE_DIR "/resources/images/qvr.svg")));
}
