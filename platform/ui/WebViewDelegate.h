#pragma once

#include "platform/foundation/Error.h"
#include "platform/net/URLRequest.h"

class WebView;

// Why a web view is about to load something.
enum class WebViewNavigationType {
    LinkClicked,
    FormSubmitted,
    BackForward,
    Reload,
    FormResubmitted,
    Other,
};

// What a web view tells about its loads. Every method is optional.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;

    // Asked before every load; false leaves the view as it is.
    virtual bool shouldStartLoadWithRequest(WebView& webView, const URLRequest& request,
                                            WebViewNavigationType navigationType) {
        return true;
    }
    virtual void webViewDidStartLoad(WebView& webView) {}
    virtual void webViewDidFinishLoad(WebView& webView) {}
    virtual void didFailLoadWithError(WebView& webView, const Error& error) {}
};
