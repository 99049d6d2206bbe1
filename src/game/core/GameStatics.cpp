#include "game/core/GameStatics.h"

#include "game/core/PoolManager.h"
#include "game/core/TolvaUtils.h"

namespace crumble {

void ResetGameStatics() {
    TolvaUtils::ResetStatics();
    Singleton<PoolManager>::ResetStatics();
}

}  // namespace crumble
