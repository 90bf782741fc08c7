#include "newviewer/ViewerLayers.h"

#include "newviewer/ViewerComponent.h"

namespace viewer
{

BackgroundImage::BackgroundImage(ViewerComponent& v) : viewer(v)
{
    viewer.GetProportions().AddListener(this);
    setInterceptsMouseClicks(false, false);
}

BackgroundImage::~BackgroundImage() { viewer.GetProportions().RemoveListener(this); }

void BackgroundImage::WorldScreenProportionChanged()
{
    if (isVisible())
        repaint();
}

Lasso::Lasso(ViewerComponent& v) : viewer(v) { setInterceptsMouseClicks(false, false); }

Areas::Areas(ViewerComponent& v) : viewer(v) { setInterceptsMouseClicks(false, true); }

Multis::Multis(ViewerComponent& v) : viewer(v) { setInterceptsMouseClicks(false, true); }

SpeakerHull::SpeakerHull(ViewerComponent& v) : viewer(v) { setInterceptsMouseClicks(false, false); }

} // namespace viewer
