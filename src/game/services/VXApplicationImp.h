#pragma once
// The platform-selected implementation of the services facade: the phone one, on every
// platform (the desktop stands in for the phone's native side behind the same bridge).

#include "game/services/VXApplicationAndroidImp.h"

namespace crumble::VX {

class VXApplicationImp : public VXApplicationAndroidImp {};

}  // namespace crumble::VX
