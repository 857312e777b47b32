/*
 * Registers the compiled-in resources on the first call; later calls do nothing.
 */
#include "platform/foundation/Resources.h"

#include <QtGlobal>

static void initQvrResources() {
    Q_INIT_RESOURCE(resources);
}

void initResources() {
    static const bool done = [] {
        initQvrResources();
        return true;
    }();
    Q_UNUSED(done);
}
