/*
 * Checks that a sentence gets a capital first letter and lower case for everything after it,
 * including non-ASCII text.
 */
#include "core/ui/NSStringQVR.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(NSStringQVR, SentenceCapitalization) {
    struct Case {
        QString text;
        QString expected;
    };
    // The Deseret letters take two UTF-16 units each, so case has to be mapped by code point, not
    // by QChar.
    const Case cases[] = {
        {"", ""},
        {"a", "A"},
        {"hELLO wORLD", "Hello world"},
        {"THE NEWS AT TEN", "The news at ten"},
        {"élan VITAL", "Élan vital"},
        {"1ST PLACE", "1st place"},
        {QString::fromUtf8("\xF0\x90\x90\xA8\xF0\x90\x90\x80"), // Deseret small then capital
         QString::fromUtf8("\xF0\x90\x90\x80\xF0\x90\x90\xA8")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NSStringQVR::sentenceCapitalizedString(c.text), c.expected)
            << c.text.toStdString();
    EXPECT_TRUE(NSStringQVR::sentenceCapitalizedString(QString()).isEmpty());
}
