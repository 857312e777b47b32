/*
 * Each setter notes the visibility, makes its change and lets update() compare, so
 * visibilityChanged is emitted only when the indicator really appears or goes.
 */
#include "platform/net/NetworkActivityIndicatorManager.h"

NetworkActivityIndicatorManager& NetworkActivityIndicatorManager::sharedManager()
{
    static NetworkActivityIndicatorManager manager;
    return manager;
}

void NetworkActivityIndicatorManager::setEnabled(bool enabled)
{
    const bool was = isNetworkActivityIndicatorVisible();
    m_enabled = enabled;
    update(was);
}

void NetworkActivityIndicatorManager::incrementActivityCount()
{
    const bool was = isNetworkActivityIndicatorVisible();
    ++m_count;
    update(was);
}

void NetworkActivityIndicatorManager::decrementActivityCount()
{
    const bool was = isNetworkActivityIndicatorVisible();
    // A surplus decrement stays at 0, so the next increment still gives 1 and shows the indicator.
    m_count = qMax(0, m_count - 1);
    update(was);
}

void NetworkActivityIndicatorManager::update(bool wasVisible)
{
    const bool visible = isNetworkActivityIndicatorVisible();
    if (visible != wasVisible)
        emit visibilityChanged(visible);
}
