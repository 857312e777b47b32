/*
 * Looks up interface texts by key and fills in their placeholders. The tables are read from the
 * program's resources on first use and kept in one shared object, which setLanguage() changes in
 * place. A lookup tries the chosen language, then English, and finally returns the key itself, so
 * a missing text shows up as its key.
 */
#include "platform/foundation/LocalizedString.h"

#include "platform/foundation/Resources.h"

#include <QFile>
#include <QHash>
#include <QLocale>

namespace {

QString unescape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A backslash at the very end has nothing to escape and is kept. Elsewhere it is dropped
        // and the next character taken literally, except that "n" becomes a line break.
        if (c != u'\\' || i + 1 == text.size()) {
            out.append(c);
            continue;
        }
        const QChar next = text.at(++i);
        out.append(next == u'n' ? QChar(u'\n') : next);
    }
    return out;
}

// Lines of "key = value"; "#" starts a comment line; "\n" in a value is a line break.
QHash<QString, QString> readTable(const QString& language) {
    QHash<QString, QString> table;
    QFile file(QStringLiteral(":/strings/%1.strings").arg(language));
    if (!file.open(QIODevice::ReadOnly))
        return table;
    const QString content = QString::fromUtf8(file.readAll());
    for (const QString& rawLine : content.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Only the first "=" separates, so a value may contain more of them. Lines without one, or
        // with nothing before it, are skipped.
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        // Trimming comes before unescaping, so a line break written as "\n" at the end of a value
        // survives.
        table.insert(line.left(eq).trimmed(), unescape(line.mid(eq + 1).trimmed()));
    }
    return table;
}

struct Tables {
    QString language;
    QHash<QString, QString> chosen;
    QHash<QString, QString> english;
};

Tables& tables() {
    static Tables t = [] {
        initResources();
        Tables made;
        made.english = readTable(QStringLiteral("en"));
        // Keeps the part before the underscore, so "de_DE" selects "de". If that table is missing
        // or empty, the language stays English.
        const QString system = QLocale::system().name().section(u'_', 0, 0);
        made.language = QStringLiteral("en");
        if (!system.isEmpty() && system != made.language) {
            QHash<QString, QString> table = readTable(system);
            if (!table.isEmpty()) {
                made.language = system;
                made.chosen = std::move(table);
            }
        }
        return made;
    }();
    return t;
}

} // namespace

QString LocalizedString(const QString& key) {
    const Tables& t = tables();
    auto it = t.chosen.constFind(key);
    if (it != t.chosen.constEnd())
        return *it;
    it = t.english.constFind(key);
    if (it != t.english.constEnd())
        return *it;
    return key;
}

QString formatString(const QString& text, const QStringList& arguments) {
    QString out;
    qsizetype next = 0;
    qsizetype from = 0;
    while (true) {
        // The search runs over the original text, so a "%@" inside an argument is not replaced.
        // "%@ of %@" with the single argument "3" gives "3 of (null)", and surplus arguments are
        // ignored.
        const qsizetype at = text.indexOf(QStringLiteral("%@"), from);
        if (at < 0)
            break;
        out.append(QStringView(text).mid(from, at - from));
        out.append(next < arguments.size() ? arguments.at(next) : QStringLiteral("(null)"));
        ++next;
        from = at + 2;
    }
    out.append(QStringView(text).mid(from));
    return out;
}

namespace LocalizedStrings {

QString language() {
    return tables().language;
}

void setLanguage(const QString& language) {
    Tables& t = tables();
    t.language = language;
    // English needs no chosen table because lookups fall back to it. A language without a table is
    // still reported by language(), but its texts come out in English.
    t.chosen = language == QStringLiteral("en") ? QHash<QString, QString>() : readTable(language);
}

} // namespace LocalizedStrings
