/*
 * Runs a chain of coroutines and callbacks that fetches a JSON manifest, checks cached previews
 * against its hashes, downloads the others one after another and hands one weighted random entry
 * to a panel. Control goes from LoadManifest to Verifyfile, which its own digest callbacks
 * re-enter until the list ends, then to OnLoadGif, which starts LoadGif; FinishPreview leads back
 * to OnLoadGif. The steps share mMoreGameData, whose Completed and GaveUp flags record progress,
 * and mGeneration, which exposes stale results. The host must be set before the first Instance
 * call. Show needs one Completed entry, not a finished chain.
 */
#include "game/promo/VXMoreGame.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <climits>
#include <fstream>
#include <random>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/AppInfo.h"
#include "engine/platform/WebRequest.h"
#include "engine/render/GifDecoder.h"
#include "game/core/GameApplication.h"
#include "game/promo/VXMoreGameView.h"
#include "game/services/CryptUtils.h"
#include "game/services/VXUtils.h"

namespace crumble::VX {

ENG_REGISTER_COMPONENT(VXMoreGame);

eng::Handle<VXMoreGame> VXMoreGame::sInstance;

namespace {
// A function-local static is built on first use, so the host can be set at any point of start-up
// without depending on the initialisation order of source files.
std::string& HostSettingValue() {
    static std::string host;
    return host;
}

// The text becomes a folder in the manifest URL, so changing a spelling changes the address asked
// for. A value without a name falls out of the switch to nullptr, which ManifestUrl turns into
// nullopt.
const char* ChannelName(VXApplication::Channel c) {
    switch (c) {
        case VXApplication::Channel::ios_appstore:
            return "ios_appstore";
        case VXApplication::Channel::android_googleplay:
            return "android_googleplay";
        case VXApplication::Channel::oppo:
            return "oppo";
        case VXApplication::Channel::vivo:
            return "vivo";
        case VXApplication::Channel::m4399:
            return "m4399";
        case VXApplication::Channel::lumora:
            return "lumora";
        case VXApplication::Channel::oppo_mini:
            return "oppo_mini";
        case VXApplication::Channel::unknown:
            break;
    }
    return nullptr;
}

// Digests as hexadecimal text: a manifest may write its hash in either case.
bool SameDigest(const std::string& a, const std::string& b) {
    // Equal lengths are settled first, which keeps b[i] in range in the loop; a 32-digit digest
    // against an empty gifHash already fails here. The casts to unsigned char are needed because
    // toupper is undefined for negative char values.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// An https URL with a host part: the only kind the promotion downloads from.
bool IsHttpsUrl(const std::string& url) {
    // The prefix takes indexes 0 to 7, so asking for more than 8 characters makes url[8] valid in
    // the last test. A slash at that index would mean an empty host.
    if (!StartsWith(url, "https://") || url.size() <= 8) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return url[8] != '/';
}

// Reaching maxBytes is what TooLarge reports to LoadManifest, and that ends the chain for this run
// instead of scheduling a retry.
eng::WebRequestOptions ManifestOptions() {
    eng::WebRequestOptions o;
    o.maxBytes = VXMoreGame::MAX_MANIFEST_BYTES;
    o.timeoutSeconds = 30;
    o.httpsOnly = true;
    return o;
}

eng::WebRequestOptions GifOptions() {
    eng::WebRequestOptions o;
    o.maxBytes = VXMoreGame::MAX_GIF_BYTES;
    o.timeoutSeconds = 120;
    o.httpsOnly = true;
    return o;
}
}  // namespace

// Has no effect on an instance that already exists: it keeps the copy it took in OnCreate.
void VXMoreGame::SetHostSetting(std::string host) {
    HostSettingValue() = std::move(host);
}

const std::string& VXMoreGame::HostSetting() {
    return HostSettingValue();
}

ENG_REGISTER_RESET("VXMoreGame", &VXMoreGame::ResetStatics);

void VXMoreGame::ResetStatics() {
    sInstance.Reset();
    VXMoreGameView::ResetStatics();
}

VXMoreGame* VXMoreGame::Instance() {
    if (auto* live = sInstance.Get()) return live;
    eng::SceneObject* go = eng::SceneObject::Create(OBJECT_NAME);
    auto* c = go->AddComponent<VXMoreGame>();
    eng::MakePersistent(go);
    sInstance = c;
    return c;
}

void VXMoreGame::OnCreate() {
    mHost = HostSetting();
}

// No slash is added after the host, so it must end in one; LoadManifest checks that before it uses
// the result. For channel vivo and package id "com.x.y" the host is followed by
// "vivo/com.x.y/moregame.json".
std::optional<std::string> VXMoreGame::ManifestUrl(const std::string& host,
                                                   VXApplication::Channel channel,
                                                   const std::string& packageId, bool inEditor) {
    if (inEditor) return host + "editor/com.lumora.moregame/moregame.json";
    const char* name = ChannelName(channel);
    if (!name) return std::nullopt;
    return host + name + "/" + packageId + "/moregame.json";
}

void VXMoreGame::Fetch() {
    // Nothing in this class sets the state back to none, so a second call cannot start a parallel
    // chain, even after a failure. Retries enter through OnLoadManifest, which has no such test.
    if (mCurrentState != MoreGameState::none) return;
    mCurrentState = MoreGameState::fetching;
    StartRoutine(LoadManifest());
}

void VXMoreGame::OnLoadManifest() {
    StartRoutine(LoadManifest());
}

void VXMoreGame::RetryLater(const char* method) {
    // The names registered here are the strings that callers pass in, so renaming one means
    // changing both places. Both are registered together, which is why testing for one is enough.
    if (!HasMethod(method)) {
        RegisterMethod("OnLoadManifest", [this] { OnLoadManifest(); });
        RegisterMethod("OnLoadGif", [this] { OnLoadGif(); });
    }
    // The current delay is used first and doubled afterwards: the first failure waits 8 seconds,
    // the next 16. The counter does not go back down after a success, so if the manifest failed
    // twice, the first failing preview waits 32.
    Invoke(method, static_cast<float>(mNextReloadTime));
    // No upper bound, but no overflow either: past about 68 years the delay stays there.
    mNextReloadTime = mNextReloadTime > INT_MAX / 2 ? INT_MAX : mNextReloadTime * 2;
}

eng::Routine VXMoreGame::LoadManifest() {
    mMoreGameData.reset();
    // Raising the number in the same step that drops the old data lets pending work from an
    // earlier attempt notice the change. Each coroutine or callback keeps the value it started
    // with and compares it after its wait.
    const std::uint64_t generation = ++mGeneration;
    auto channel = GameApplication::Instance()->channel();
    auto url = ManifestUrl(mHost, channel, eng::AppInfo::Identifier(), eng::AppInfo::IsEditor());
    if (!url) co_return;  // unknown channel: nothing to ask for, ever
    // An empty host is refused by IsHttpsUrl, so back() is not called on an empty string.
    if (!IsHttpsUrl(mHost) || mHost.back() != '/') {
        eng::Log::Warn(
            "more games: the content server '{}' is not an https URL ending in '/'; "
            "no manifest this run",
            mHost);
        co_return;
    }
    auto req = eng::WebRequest::Get(*url, {}, ManifestOptions());
    co_await std::static_pointer_cast<eng::AsyncOperation>(req);
    // The component may have begun another attempt while this one was suspended; only the newest
    // may touch the shared state.
    if (generation != mGeneration) co_return;
    // Tested before Succeeded so that an over-size body cannot end up on the retry path below.
    if (req->TooLarge()) {
        // Not network trouble: asking again gets the same body.
        eng::Log::Error("more games: manifest {}: {}; nothing to promote this run", *url,
                        req->Error());
        co_return;
    }
    if (!req->Succeeded()) {
        // Network trouble is normal on a phone: retried quietly.
        eng::Log::Debug("more games: manifest {}: {}", *url, req->Error());
        mCurrentState = MoreGameState::fetchfailed;
        RetryLater("OnLoadManifest");
        co_return;
    }
    std::string error;
    std::vector<std::string> warnings;
    auto data = VXMoreGameData::Parse(req->Text(), error, &warnings);
    // Logged before the result is tested, so warnings gathered ahead of a fatal error still show
    // up.
    for (auto& w : warnings) eng::Log::Warn("more games: manifest {}: {}", *url, w);
    if (!data) {
        eng::Log::Error("more games: manifest {}: {}; nothing to promote this run", *url, error);
        co_return;
    }
    mMoreGameData = std::move(data);
    // An empty or disabled manifest is kept for Data() but ends the chain here, with no hashing
    // and no download.
    if (!mMoreGameData->info.empty() && mMoreGameData->enable) Verifyfile();
}

// Resumable walk over the entries. mVerifyIndex moves on before the hash starts, so the callback's
// call back into this method continues with the next entry. An entry that has no file, or whose
// hash cannot be started, stays incomplete and is left for OnLoadGif to download.
void VXMoreGame::Verifyfile() {
    if (!mMoreGameData) return;
    auto& info = mMoreGameData->info;
    while (mVerifyIndex < static_cast<int>(info.size())) {
        const std::size_t index = static_cast<std::size_t>(mVerifyIndex++);
        MoreGameInfo& entry = info[index];
        auto local = entry.GifLocalPath();
        if (local.empty()) continue;
        std::error_code ec;
        // A download cut short by a killed app leaves its temporary file; it is never used.
        std::filesystem::path temp = local;
        temp += ".part";
        // The error_code overloads report trouble through ec instead of throwing, and a file that
        // does not exist is not an error for remove.
        std::filesystem::remove(temp, ec);
        if (!std::filesystem::is_regular_file(local, ec)) continue;
        // The digest arrives later, when the component may be gone, so the callback holds a handle
        // and not a bare this.
        eng::Handle<VXMoreGame> self(this);
        const std::uint64_t generation = mGeneration;
        bool started = CryptUtils::Md5FromFileAsyn(
            local, [self, generation, index](const std::string& digest) {
                VXMoreGame* me = self.Get();
                if (!me || generation != me->mGeneration || !me->mMoreGameData) return;
                // The index is still right here: an unchanged generation means the same list, and
                // its entries are not added or removed after parsing.
                MoreGameInfo& e = me->mMoreGameData->info[index];
                // A mismatch leaves the old file where it is. LoadGif later downloads a new one,
                // and the rename in FinishPreview replaces it.
                if (SameDigest(digest, e.gifHash)) e.Completed = true;
                me->Verifyfile();
            });
        if (started) return;  // the digest continues the walk
    }
    OnLoadGif();
}

// Finds the first entry that still needs a download and starts just that one. The search begins at
// index 0 each time, so the flags alone move it forward: after a network failure neither is set,
// and the retry takes the same entry again before any later one.
void VXMoreGame::OnLoadGif() {
    if (!mMoreGameData) return;
    auto& info = mMoreGameData->info;
    for (std::size_t i = 0; i < info.size(); ++i) {
        if (info[i].Completed || info[i].GaveUp || !info[i].HasUsableFileName()) continue;
        StartRoutine(LoadGif(i));
        return;
    }
    // Reached when nothing is left to try, which also covers entries that were given up or have an
    // unusable name. It does not promise that a preview exists; CanShow looks at Completed for
    // that.
    mCurrentState = MoreGameState::fetchsucceed;
}

eng::Routine VXMoreGame::LoadGif(std::size_t index) {
    const std::uint64_t generation = mGeneration;
    // A copy, because a reference into the list would dangle if the manifest were dropped while
    // the download is awaited. Flags must therefore be written through mMoreGameData and not
    // through this copy.
    MoreGameInfo entry = mMoreGameData->info[index];
    if (!IsHttpsUrl(entry.gif)) {
        eng::Log::Error(
            "more games: info[{}] \"gif\" '{}' is not an absolute https URL; "
            "later previews wait for the next run",
            index, entry.gif);
        co_return;
    }
    auto req = eng::WebRequest::Get(entry.gif, {}, GifOptions());
    co_await std::static_pointer_cast<eng::AsyncOperation>(req);
    if (generation != mGeneration || !mMoreGameData) co_return;
    if (req->TooLarge()) {
        // A bad entry, not a network error: retrying would fetch the same megabytes again
        // and hold back the entries after it.
        eng::Log::Error("more games: preview {}: {}; skipped this run", entry.gif, req->Error());
        // Without this flag OnLoadGif would choose the same entry again at once and the chain
        // would loop on it.
        mMoreGameData->info[index].GaveUp = true;
        OnLoadGif();
        co_return;
    }
    if (!req->Succeeded()) {
        eng::Log::Debug("more games: preview {}: {}", entry.gif, req->Error());
        RetryLater("OnLoadGif");
        co_return;
    }
    const auto& body = req->Bytes();
    // A request can succeed and still deliver something else, such as an HTML page. Looking at the
    // signature first avoids writing and hashing such a body.
    if (!eng::GifDecoder::HasGifSignature(body.data(), body.size())) {
        eng::Log::Error("more games: preview {} is not a GIF file; skipped this run", entry.gif);
        mMoreGameData->info[index].GaveUp = true;
        OnLoadGif();
        co_return;
    }
    // The download goes to a temporary name first: the cached file is either the old one
    // or a verified new one, never half of one.
    auto local = entry.GifLocalPath();
    std::filesystem::path temp = local;
    // += appends to the file name itself, so "tt.gif" becomes "tt.gif.part" in the same directory.
    // Verifyfile builds the same name to find leftovers, so the two suffixes must stay equal.
    temp += ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(body.data()),
                  static_cast<std::streamsize>(body.size()));
        // Closed before the test because buffered bytes may fail to reach the disk only at this
        // point. The file also has to be complete before it is read back for its digest.
        out.close();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            eng::Log::Error("more games: cannot write {}; later previews wait for the next run",
                            temp.string());
            co_return;
        }
    }
    eng::Handle<VXMoreGame> self(this);
    // The digest is taken from the file and not from the bytes in memory, so damage during writing
    // is caught too.
    bool started = CryptUtils::Md5FromFileAsyn(
        temp, [self, generation, index, temp](const std::string& digest) {
            VXMoreGame* me = self.Get();
            // FinishPreview uses mMoreGameData without testing it, so the test has to happen here.
            // When the result is no longer wanted, the temporary file is removed, since nobody
            // else will rename it.
            if (!me || generation != me->mGeneration || !me->mMoreGameData) {
                std::error_code ec;
                std::filesystem::remove(temp, ec);
                return;
            }
            me->FinishPreview(index, temp, digest);
        });
    if (!started) {
        eng::Log::Error("more games: cannot read back {}; later previews wait for the next run",
                        temp.string());
    }
}

// Last step for one preview. A wrong digest costs only this entry and the chain goes on; a failed
// rename ends the chain, because OnLoadGif is not called.
void VXMoreGame::FinishPreview(std::size_t index, const std::filesystem::path& temp,
                               const std::string& digest) {
    MoreGameInfo& entry = mMoreGameData->info[index];
    std::error_code ec;
    if (!SameDigest(digest, entry.gifHash)) {
        std::filesystem::remove(temp, ec);
        eng::Log::Error(
            "more games: preview {} has MD5 {} but the manifest says '{}'; skipped this run",
            entry.gif, digest, entry.gifHash);
        entry.GaveUp = true;
        OnLoadGif();
        return;
    }
    std::filesystem::rename(temp, entry.GifLocalPath(), ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        eng::Log::Error(
            "more games: cannot move the preview into {}: {}; later previews wait for the next run",
            entry.GifLocalPath().string(), ec.message());
        return;
    }
    // Set only after the rename, because Show hands GifLocalPath to the panel for entries with
    // this flag.
    entry.Completed = true;
    OnLoadGif();
}

// One finished preview is enough, even while others are still downloading. A panel that still
// exists blocks a second one.
bool VXMoreGame::CanShow() const {
    if (!mMoreGameData || mMoreGameData->info.empty() || !mMoreGameData->enable) return false;
    bool anyComplete = false;
    for (auto& e : mMoreGameData->info) anyComplete = anyComplete || e.Completed;
    return anyComplete && !VXMoreGameView::LastMoreGameView.Get();
}

// Each complete entry owns a stretch of the number line as long as its priority. With complete
// priorities 3 and 2 and an incomplete entry between them, the running sum is 3, then 5, so r = 4
// fails 4 < 3, passes 4 < 5 and gives index 2. A priority of 0 adds no stretch, so the walk does
// not stop at such an entry.
std::size_t VXMoreGame::ChooseEntry(const VXMoreGameData& data, std::int64_t r) {
    std::int64_t running = 0;
    for (std::size_t i = 0; i < data.info.size(); ++i) {
        if (!data.info[i].Completed) continue;
        running += data.info[i].priority;
        if (r < running) return i;
    }
    return 0;
}

VXMoreGameView* VXMoreGame::Show(const std::string& path, eng::SceneObject* parent) {
    if (!CanShow()) return nullptr;
    eng::SceneObject* go = VXUtils::Instantiate(path, parent);
    if (!go) return nullptr;  // logged by the loader
    auto* view = go->AddComponent<VXMoreGameView>();

    // 64 bits, because several 32-bit priorities can add up to more than 32 bits hold. The filter
    // on Completed must match the one in ChooseEntry, or some draws would fall outside its
    // stretches.
    std::int64_t sum = 0;
    for (auto& e : mMoreGameData->info)
        if (e.Completed) sum += e.priority;
    std::int64_t r = 0;
    if (sum > 0) {
        auto gen = eng::Random::MakeGenerator();
        // Both bounds are inclusive, hence sum - 1; with a sum of 0 the range would be invalid, so
        // the draw is skipped. Priorities 3 and 1 give r from 0 to 3, and the first entry wins
        // three times out of four.
        r = std::uniform_int_distribution<std::int64_t>(0, sum - 1)(gen);
    }
    const MoreGameInfo& chosen = mMoreGameData->info[ChooseEntry(*mMoreGameData, r)];
    view->SetInformation(chosen.GifLocalPath().string(), chosen.name, chosen.title,
                         chosen.buttonText, chosen.url);
    return view;
}

void VXMoreGame::Hide() {
    // Destroys the object that carries the view, so the whole panel goes and not just the
    // component.
    if (auto* view = VXMoreGameView::LastMoreGameView.Get()) eng::Destroy(view->Owner());
}

void VXMoreGame::DumpState(nlohmann::json& out) const {
    // Indexed by the numeric value of MoreGameState, so the order must follow the enum and a new
    // state needs a string here.
    static const char* states[] = {"none", "fetching", "fetchsucceed", "fetchfailed"};
    out["state"] = states[static_cast<int>(mCurrentState)];
    out["nextReloadTime"] = mNextReloadTime;
    out["verifyIndex"] = mVerifyIndex;
    auto entries = nlohmann::json::array();
    if (mMoreGameData)
        for (auto& e : mMoreGameData->info)
            entries.push_back({{"name", e.name}, {"completed", e.Completed}, {"gaveUp", e.GaveUp}});
    out["entries"] = entries;
}

}  // namespace crumble::VX
