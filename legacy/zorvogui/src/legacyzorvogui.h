#pragma once
// The older GUI library (namespace legacy::zorvogui): component base and look-and-feels, the
// scene plane with its listener interface, and the two-plane multi-view.
#include "component/ZorvoGuiComponent.h"
#include "component/ZorvoGuiLookAndFeels.h"
#include "plane/ZorvoGuiPlaneBase.h"
#include "plane/ZorvoGuiPlaneComponent.h"
#include "plane/ZorvoGuiPlaneIcons.h"
#include "plane/ZorvoGuiPlaneListener.h"
#include "plane/ZorvoGuiPlaneMultiView.h"
