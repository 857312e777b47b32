/*
 * Builds the texts and picture names of one help section, either the blank first one or a question
 * from the help document.
 */
#include "screens/help/QVRHelpInfo.h"

QVRHelpInfo QVRHelpInfo::spacer() {
    const QString background = QStringLiteral("bg_main-Portrait");
    return {QString(QLatin1String("")), background, background, {}};
}

QVRHelpInfo QVRHelpInfo::fromItem(const QVariantMap& item) {
    QVRHelpInfo info;
    info.sectionTitle = item.value(QStringLiteral("question")).toString();
    info.openTitle = QStringLiteral("settings_arrow_down");
    info.closeTitle = QStringLiteral("settings_arrow_up");
    // With "question" and two paragraphs the item has three keys, so the numbers 1 and 2 are
    // looked up.
    for (int number = 1; number < item.size(); ++number) {
        const QVariant paragraph = item.value(QStringLiteral("answerpara%1").arg(number));
        if (paragraph.isValid())
            info.sectionRows.append(paragraph.toString());
    }
    return info;
}
