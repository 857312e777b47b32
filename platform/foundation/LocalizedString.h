#pragma once

#include <QString>
#include <QStringList>

// Texts of the application's string tables (resources/strings/<language>.strings). A key
// without an entry shows as the key itself.
QString LocalizedString(const QString& key);

// Fills each "%@" of the text, in order, with the next argument.
QString formatString(const QString& text, const QStringList& arguments);

namespace LocalizedStrings {
// The language whose table is used; the system's language when a table exists for it, else "en".
QString language();
// Tests and the settings may choose the table.
void setLanguage(const QString& language);
} // namespace LocalizedStrings
