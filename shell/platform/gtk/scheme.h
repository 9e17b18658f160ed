// Serves the page bundle to the web view on the shell's own scheme.
#pragma once

#include <webkit2/webkit2.h>

#include "bundle.h"

namespace zelvor::gtk {

void registerBundleScheme(WebKitWebContext* context, const Bundle& bundle);

}  // namespace zelvor::gtk
