#pragma once

class WebView;

// Clicks the middle of the web view's first link as the user would; false when the page shows
// no link.
bool tapFirstLink(WebView& webView);
