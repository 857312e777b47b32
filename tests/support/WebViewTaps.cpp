/*
 * Walks the document block by block and fragment by fragment to the first anchor, scrolls it into
 * view and sends a left click to the browser's viewport.
 */
#include "tests/support/WebViewTaps.h"

#include "platform/ui/WebView.h"

#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

bool tapFirstLink(WebView& webView) {
    QTextBrowser* browser = webView.textBrowser();
    QTextDocument* document = browser->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (!it.fragment().charFormat().isAnchor())
                continue;
            QTextCursor cursor(document);
            cursor.setPosition(it.fragment().position() + it.fragment().length() / 2);
            // Scrolled into sight first, as the user would.
            browser->setTextCursor(cursor);
            browser->ensureCursorVisible();
            // cursorRect() is in viewport coordinates and depends on the scroll position, so it is
            // read only after scrolling.
            const QPoint point = browser->cursorRect(cursor).center();
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, point);
            return true;
        }
    }
    return false;
}
