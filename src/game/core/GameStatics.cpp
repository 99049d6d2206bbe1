/*
 * Clears run-wide static state by handing each class its own reset call, so one function covers
 * the core, audio, promo and service code. A class that gains run-wide statics needs a line here,
 * or its values carry over into the next engine.
 */
#include "game/core/GameStatics.h"

#include "game/audio/SampleSound2D.h"
#include "game/audio/Sound2D.h"
#include "game/audio/Sound3D.h"
#include "game/core/GameApplication.h"
#include "game/core/GameManager.h"
#include "game/core/LoadingScene.h"
#include "game/core/PoolManager.h"
#include "game/core/TolvaUtils.h"
#include "game/promo/VXMoreGame.h"
#include "game/services/VXApplication.h"
#include "game/services/VXPrefsStore.h"
#include "game/services/VXUtils.h"
#include "game/services/WaittingDialog.h"

namespace crumble {

void ResetGameStatics() {
    TolvaUtils::ResetStatics();
    // Each Singleton<T> has its own statics, so each singleton type needs its own line.
    Singleton<PoolManager>::ResetStatics();
    Singleton<GameManager>::ResetStatics();
    GameApplication::ResetStatics();
    LoadingScene::ResetStatics();
    Sound2D::ResetStatics();
    Sound3D::ResetStatics();
    SampleSound2D::ResetStatics();
    VX::VXApplication::ResetStatics();
    VX::VXMoreGame::ResetStatics();
    VX::VXUtils::ResetStatics();
    VX::VXPrefsStore::Clear();
    VX::WaittingDialog::instance = nullptr;
}

}  // namespace crumble
