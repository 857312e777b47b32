#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// One question of the help document: its title, the disclosure pictures and the answer's
// paragraphs.
class QVRHelpInfo {
public:
    QString sectionTitle;
    QString openTitle;
    QString closeTitle;
    QStringList sectionRows;

    // The empty section above the questions.
    static QVRHelpInfo spacer();
    // An item of "helpText": "question" and the paragraphs "answerpara1", "answerpara2", … The
    // numbers looked up stay below the item's number of keys; a missing number is skipped.
    static QVRHelpInfo fromItem(const QVariantMap& item);
};
