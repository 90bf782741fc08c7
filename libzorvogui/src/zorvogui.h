// The GUI toolkit layer: component base, peers, shared helpers and widgets over JUCE.
#pragma once

#include "common/ZguiCommon.h"
#include "common/ZguiComponent.h"
#include "common/ZguiMaxPeer.h"
#include "widgets/ZguiWidgetsButtons.h"
#include "widgets/ZguiWidgetsRotarySlider.h"
#include "widgets/ZguiWidgetsValue.h"
#include "widgets/ZguiWidgetsKeyMappingEditor.h"
#include "common/ZguiFiles.h"
#include "common/ZguiDisplay.h"
#include "common/ZguiDocumentWindowBase.h"
#include "widgets/ZguiWidgetsLists.h"
#include "widgets/ZguiWidgetsOscInformation.h"
