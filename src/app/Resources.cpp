/*
 * A function-local static means the icons resource is registered only on the first call.
 */
#include "app/Resources.h"

#include <QtGlobal>

static bool registerImages()
{
    Q_INIT_RESOURCE(icons);
    return true;
}

void corvatexInitResources()
{
    static const bool registered = registerImages();
    Q_UNUSED(registered)
}
