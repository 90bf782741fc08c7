/*
 * Builds the layers around their view; Lasso lets clicks through entirely, while Areas and Multis
 * still offer them to their children.
 */
#include "newviewer/ViewerLayers.h"

#include "newviewer/ViewerComponent.h"

namespace viewer
{

Lasso::Lasso(ViewerComponent& v) : viewer(v) { setInterceptsMouseClicks(false, false); }

Areas::Areas(ViewerComponent& v) : viewer(v) { setInterceptsMouseClicks(false, true); }

Multis::Multis(ViewerComponent& v) : viewer(v) { setInterceptsMouseClicks(false, true); }


} // namespace viewer
