/*
 * Answers a sound key from its SoundTemplate row, fetched through one lookup that logs a missing
 * key.
 */
#include "game/audio/Sound2DKey2AudioProxy.h"

#include "engine/core/Log.h"
#include "game/config/SoundTemplate.h"

namespace crumble {

namespace {
SoundTemplate::RowPtr Row(const std::string& key) {
    auto row = SoundTemplate::Tem(key);
    if (!row) eng::Log::Error("SoundTemplate has no row for key {}", key);
    return row;
}
}  // namespace

void Sound2DKey2AudioProxy::OnKey2Audio(const std::string& key, std::string& clipResName,
                                        bool& isLoop, float& delay, float& volume) {
    auto row = Row(key);
    // The outputs keep what the caller put in them, so they have to be initialised beforehand;
    // SampleSound2D passes an empty path, no loop, and 0 for delay and volume.
    if (!row) return;
    clipResName = row->ClipPath;
    isLoop = row->IsLoop;
    delay = row->Delay;
    volume = row->volume;
}

void Sound2DKey2AudioProxy::OnKey2AudioNoParam(const std::string& key, std::string& clipResName) {
    auto row = Row(key);
    if (!row) return;
    clipResName = row->ClipPath;
}

}  // namespace crumble
